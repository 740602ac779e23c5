// clipboard_read.h: the clipboard's picture read over the game's own connection to the X server, from the event loop, a piece at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _GSource;
struct _XDisplay;

// How a read of the clipboard ends.
enum class ClipboardOutcome
{
    Picture,   // the bytes are in the file handed over
    NoPicture, // nothing offered in a type asked for, refused, empty, or an owner gone silent
    TooLarge   // the offer passed the byte limit: never held whole
};

// Told once, from the event loop: for a Picture, fd is a sealed file in memory
// holding the bytes, which the callee closes; -1 otherwise.
using ClipboardDone = std::function<void(ClipboardOutcome outcome, int fd)>;

// Longest the clipboard's owner may stay silent before the read gives up, as
// the toolkit gives up on it: an owner that encodes a large picture first may
// take seconds to answer.
const int CLIPBOARD_WAIT_MS = 30000;
// What the game gives: CLIPBOARD_WAIT_MS, shortened only by tests of owners that never answer.
extern int g_nClipboardWaitMs;

class ClipboardRead
{
public:
    // Reads the clipboard in the first of types (MIME names, in order of
    // preference) that its owner offers and sends; an offer of more than
    // nMaxBytes is refused as soon as its size is told or its bytes pass it.
    // Null when the window system is not X or cannot be reached, for the
    // toolkit's own way. done is never called from here, nor after the read
    // is destroyed.
    static std::unique_ptr<ClipboardRead> Start(const std::vector<std::string>& types,
                                                long long nMaxBytes, ClipboardDone done);
    ~ClipboardRead();
    ClipboardRead(const ClipboardRead&) = delete;
    ClipboardRead& operator=(const ClipboardRead&) = delete;

private:
    struct Connection;
    ClipboardRead(std::unique_ptr<Connection> connection, long long nMaxBytes,
                  ClipboardDone done);
    static int DispatchEvents(_GSource* source, int (*)(void*), void*);
    static unsigned WatchEvents(_XDisplay* dpy, ClipboardRead* read);
    static int OnSilent(void* self);
    static int OnOver(void* self);
    // Handles what the X server has sent; false once the read has ended.
    bool HandleEvents();
    void AskTargets();
    void AskNextType();
    void TakeTargets();
    void TakeAnswer();
    void TakeIncrPiece();
    // Appends the property's bytes to the file, unless they would pass the limit.
    enum class Appended { Some, Empty, TooLarge, Failed };
    Appended AppendProperty();
    void Heard();
    void StopWatching();
    // Ends the read; done hears it on the event loop's next turn.
    void Finish(ClipboardOutcome outcome);

    std::unique_ptr<Connection> m_connection;
    long long m_nMaxBytes;
    ClipboardDone m_done;
    unsigned m_readable = 0, m_silence = 0, m_over = 0;
    ClipboardOutcome m_outcome = ClipboardOutcome::NoPicture;
    enum class Step { Targets, Answer, Incr, Over } m_step = Step::Targets;
    std::vector<unsigned long> m_offered; // types offered that were asked for, in order
    size_t m_nNextType = 0;
    int m_file = -1;
    long long m_nBytes = 0;
};
