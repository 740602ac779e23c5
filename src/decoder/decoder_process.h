// decoder_process.h: picture files decoded in a process of their own, so that no decoder runs in the game's.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>
#include <wx/string.h>

#include "decoder/decode.h"

// Longest the game waits for one picture; a decoder still busy then is killed.
const int DECODER_WAIT_MS = 10000;
// What LoadPicture waits: DECODER_WAIT_MS, shortened only by tests of files
// that keep a decoder busy, whose outcome must not hang on the machine's speed.
extern int g_nDecoderWaitMs;

// The decoder program: beside this program's executable, or where the install puts it
// relative to it; empty when neither is there.
wxString DecoderPath();

// Decodes the picture file at path in the decoder program (started without a shell, with
// limits on its memory and time) and takes its pixels. False, with out untouched, when the
// picture cannot be taken for any reason: not a picture, the decoder missing, killed by a
// signal, over a limit, past nWaitMs, or an answer that is not exactly a valid picture.
// *pPeakKb, when given, takes the decoder's peak resident memory.
bool DecodeInDecoderProcess(const wxString& decoder, const wxString& path,
                            const DecodeRequest& request, int nWaitMs, DecodedPicture& out,
                            long* pPeakKb = nullptr);

// Starts the decoder program with args, without a shell, nFd3 as its descriptor 3 and
// only its standard error besides; -1 when it cannot be started.
pid_t StartDecoderProgram(const wxString& decoder, const std::vector<std::string>& args,
                          int nFd3);

// Reads and checks a decoder's answer from the file fd: a header, then exactly the pixels
// it announces. False, with out untouched, for anything else.
bool ReadDecoderAnswer(int fd, DecodedPicture& out);
