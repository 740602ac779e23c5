// decoder_process.h: the game's client of the decoder: each picture decoded in a process of its own, heard from the event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <wx/string.h>

#include "decoder/decode.h"

// Longest a picture's decoder process is given; one still busy then is killed.
const int DECODER_WAIT_MS = 10000;
// What the game gives: DECODER_WAIT_MS, shortened only by tests of files that keep a
// decoder busy, whose outcome must not hang on the machine's speed.
extern int g_nDecoderWaitMs;

// How many decoder processes this program has started.
extern int g_nDecodersStarted;

// The decoder program: beside this program's executable, or where the install puts it
// relative to it; empty when neither is there.
wxString DecoderPath();

// A sealed file in memory holding a picture's n bytes (from the clipboard), to be
// handed to a decoder as a file is; -1 when none could be made.
int PictureBytesFile(const void* data, size_t n);

// What comes of a picture: taken, with its pixels, or not; then picture.bTooLarge tells one
// refused for the size its header states, with that size, from one unreadable.
using DecodeDone = std::function<void(bool bTaken, DecodedPicture& picture)>;

// One picture, in the open file fd (the caller keeps its own descriptor), decoded
// in a decoder process of its own for a board that shows it at most at request's
// size. The process is started without a shell, gets nothing of the game's but the
// picture, its answer file and standard error, and is killed past nWaitMs. done is
// called once, from the event loop, never from within the constructor. A picture not
// taken is unreadable (not a picture, the decoder missing, crashed or over a limit,
// past the wait, or an answer that is not exactly a valid picture), save one refused
// for its size by a decoder that ended with that status and answered exactly that.
class PictureDecode
{
public:
    PictureDecode(const wxString& decoder, int fd, const DecodeRequest& request, int nWaitMs,
                  DecodeDone done);
    // A process still at work is killed; done is then never called.
    ~PictureDecode();
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // The decoder process, -1 once it has ended or when none started.
    pid_t Pid() const { return m_pid; }
    // The finished process's peak resident memory, in kB.
    long PeakKb() const { return m_nPeakKb; }

private:
    static int OnEnded(int fd, unsigned condition, void* self);
    static int OnWaitOver(void* self);
    static int OnNotStarted(void* self);
    // Reaps the process and reads its answer; then tells done.
    void Finish(bool bEnded);
    void StopWatching();

    DecodeDone m_done;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_answer = -1;
    unsigned m_endWatch = 0;
    unsigned m_waitWatch = 0;
    long m_nPeakKb = 0;
};

// The same, waited for here by handling the event loop's events meanwhile: for the
// tests and the benchmark. out takes the picture taken, or the size of one refused as
// too large. *pPeakKb, when given, takes the process's peak memory.
bool DecodeAndWait(const wxString& decoder, int fd, const DecodeRequest& request, int nWaitMs,
                   DecodedPicture& out, long* pPeakKb = nullptr);

// Reads and checks a decoder's answer from the file fd: a header, then exactly the pixels
// it announces; or a refusal for size, the header alone (out.bTooLarge, with the size).
// False, with out untouched, for anything else.
bool ReadDecoderAnswer(int fd, DecodedPicture& out);
