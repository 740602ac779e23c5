// decoder_server.h: a decoder program kept loaded, which starts a fresh decoder process for each picture.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <wx/string.h>

#include "decoder/decode.h"

// Starting the decoder program costs tens of milliseconds of loading before any
// decoding; the server pays that once. Each picture is still decoded in a process of its
// own, under the same limits, and the game kills it at the wait as before. Whenever the
// server cannot answer for a picture (not started, gone, refusing), that picture is
// decoded by starting the decoder program for it alone.
class DecoderServer
{
public:
    explicit DecoderServer(const wxString& decoder);
    ~DecoderServer();
    DecoderServer(const DecoderServer&) = delete;
    DecoderServer& operator=(const DecoderServer&) = delete;

    // Starts the server unless it runs; it ends by itself when this object goes.
    void Start();
    // As DecodeInDecoderProcess: false, with out untouched, for any picture not taken.
    bool Decode(const wxString& path, const DecodeRequest& request, int nWaitMs,
                DecodedPicture& out);

    // The server's process, -1 when none runs.
    pid_t Pid();
    // The peak resident memory of the last picture's decoder process, in kB; waits
    // for that process to end where the picture was taken before.
    long LastPeakKb();

private:
    enum class Outcome
    {
        Taken,
        NotTaken,  // the decoder process ended without a picture, or was killed at the wait
        Unanswered // the server gave no verdict: the picture is decoded some other way
    };
    Outcome Ask(const std::string& path, const DecodeRequest& request,
                std::chrono::steady_clock::time_point deadline, DecodedPicture& out);
    bool SendRequest(const std::string& path, const DecodeRequest& request, int channel);
    void StartLocked();
    void StopLocked();
    // Reads the last picture's end from its channel, waiting up to nWaitMs, and closes it.
    void HearEndingLocked(int nWaitMs);

    const wxString m_strDecoder;
    std::mutex m_mutex;
    int m_fdSocket = -1;
    pid_t m_pid = -1;
    // Servers in a row that gave no verdict; past a few, pictures go straight to
    // their own decoder program.
    int m_nFailures = 0;
    long m_nLastPeakKb = 0;
    // The channel of a picture taken before its decoder process had ended.
    int m_fdEnding = -1;
};

// The game's server, for DecoderPath().
DecoderServer& TheDecoderServer();
