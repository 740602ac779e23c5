// decoder_process.h: the game's client of the decoder helper: each picture decoded in a confined process of its own, heard from the event loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

#include "decoder/answer.h"
#include "decoder/decode.h"
#include "decoder/helper.h"

// Longest a picture's decoder process is given; one still busy then is killed.
const int DECODER_WAIT_MS = 10000;
// What the game gives: DECODER_WAIT_MS, shortened only by tests of files that keep a
// decoder busy, whose outcome must not hang on the machine's speed.
extern int g_nDecoderWaitMs;

// How many decoder processes this program's helpers have started for it.
extern int g_nDecodersStarted;

// The first thing main does, before the toolkit starts and before any thread exists:
// forks the decoder helper, whose pages stay the game's own, shared. In this program
// started again as a helper (by the game, when its helper has ended) it runs the helper
// instead and never returns. A program that never calls it has no helper: its pictures
// are unreadable.
void StartDecoderHelper(int argc, char** argv);

// Forks a helper whose decoders run body, in place of the one there was. Here a process
// with threads may fork it, so body must be content with what is safe after such a fork.
void ForkDecoderHelper(DecoderBody body);

// Takes the process pid, serving the game on sock (the game's end of a socket pair of
// sequenced packets, which it now owns), as the helper in place of the one there was.
void UseDecoderHelper(pid_t pid, int sock);

// The helper's process, -1 when there is none now (the next picture starts one).
pid_t DecoderHelperPid();

// Ends the helper and every decoder of its; pictures on their way are unreadable.
void EndDecoderHelper();

// A sealed file in memory holding a picture's n bytes (from the clipboard), to be
// handed to a decoder as a file is; -1 when none could be made.
int PictureBytesFile(const void* data, size_t n);
// The same made a piece at a time: an empty file in memory to write to, -1 when none
// could be made; then sealed once whole, false (fd left open) when it cannot be.
int OpenPictureBytesFile();
bool SealPictureBytesFile(int fd);

// What comes of a picture: taken, with its pixels, or not; then picture.bTooLarge tells one
// refused for the size its header states, with that size, from one unreadable.
using DecodeDone = std::function<void(bool bTaken, DecodedPicture& picture)>;

// One picture, in the open file fd (the caller keeps its own descriptor), decoded in a
// decoder process of its own for a board that shows it at most at request's size. The
// helper forks the process, which gets nothing of the game's but the picture, its answer
// file and standard error, confines itself and is killed past nWaitMs. done is called
// once, from the event loop, never from within the constructor. A picture not taken is
// unreadable (not a picture, no helper, a decoder crashed or over a limit, past the wait,
// or an answer that is not exactly a valid picture), save one refused for its size by a
// decoder that ended with that status and answered exactly that.
class PictureDecode
{
public:
    PictureDecode(int fd, const DecodeRequest& request, int nWaitMs, DecodeDone done);
    // A process still at work is killed; done is then never called.
    ~PictureDecode();
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // The decoder process once the helper has started it; -1 before, and once it has ended.
    pid_t Pid() const { return m_pid; }
    // The finished process's peak resident memory, in kB.
    long PeakKb() const { return m_nPeakKb; }
    // How the finished process ended, as waitpid tells it; -1 when the helper did not say.
    int WaitStatus() const { return m_bHasStatus ? m_status : -1; }

private:
    friend struct HelperNewsReader;
    static int OnEnded(int fd, unsigned condition, void* self);
    static int OnWaitOver(void* self);
    static int OnNotStarted(void* self);
    void Started(pid_t pid, int pidfd);
    void Ended(int status, long nPeakKb);
    // Reads its answer, if it may; then tells done.
    void Finish(bool bEnded);
    void StopWatching();

    // Sends the order to the helper, starting one where there is none; once more to a
    // new helper where that one has ended.
    bool Order();

    DecodeDone m_done;
    DecodeRequest m_request;
    int m_picture = -1; // kept until its decoder has started, to order it again
    bool m_bOrderedAgain = false;
    uint32_t m_nSeq = 0;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_answer = -1;
    unsigned m_endWatch = 0;
    unsigned m_waitWatch = 0;
    bool m_bExited = false;    // the kernel says the process has ended
    bool m_bHasStatus = false; // the helper has told how
    bool m_bKilled = false;
    int m_status = 0;
    long m_nPeakKb = 0;
};

// The same, waited for here by handling the event loop's events meanwhile: for the
// tests and the benchmark. out takes the picture taken, or the size of one refused as
// too large. *pPeakKb and *pStatus, when given, take the process's peak memory and how
// it ended (PeakKb, WaitStatus).
bool DecodeAndWait(int fd, const DecodeRequest& request, int nWaitMs, DecodedPicture& out,
                   long* pPeakKb = nullptr, int* pStatus = nullptr);
