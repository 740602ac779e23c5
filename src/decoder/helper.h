// helper.h: the decoder helper, forked from the game before its toolkit starts, which forks one confined decoder per picture.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "decoder/decode.h"

// What the processes are called, as the system lists them.
const char HELPER_PROCESS_NAME[] = "puzzle-helper";
const char DECODER_PROCESS_NAME[] = "puzzle-decoder";

// The messages between the game and its helper, over a socket pair of sequenced
// packets; each has one fixed size, and any other is a fault of the side that sent it.
const uint32_t HELPER_MAGIC = 0x48505a50;
// Game to helper: decode a picture. With two descriptors: the picture, then a new,
// empty file in memory for the answer.
struct HelperOrder
{
    uint32_t nMagic;
    uint32_t nSeq;
    int32_t nMaxW; // the request
    int32_t nMaxH;
};
// Helper to game: the decoder of order nSeq started (nPid, and its pidfd as the one
// descriptor; nPid -1 when none could be), or ended (nStatus as waitpid gives it).
enum : int32_t
{
    HELPER_STARTED = 1,
    HELPER_ENDED = 2
};
struct HelperNews
{
    uint32_t nMagic;
    uint32_t nSeq;
    int32_t nKind;
    int32_t nPid;
    int32_t nStatus;
    int32_t nPeakKb; // the decoder's peak resident memory, when ended
};

// Where a decoder finds what it was handed; nothing else is open in it but standard error.
const int DECODER_ANSWER_FD = 3;
const int DECODER_PICTURE_FD = 4;

// What a decoder does, alone with its picture, its answer file and standard error:
// its exit status.
using DecoderBody = int (*)(int picture, int answer, const DecodeRequest& request);

// The game's decoder: confines itself (StartConfinedDecoder), decodes, answers.
int ConfinedDecode(int picture, int answer, const DecodeRequest& request);

// What every decoder needs and its helper makes once, before it forks any: the toolkit's
// image handlers, its messages on standard error, what the confinement needs made first.
// A decoder with no helper makes it itself (StartConfinedDecoder).
void PrepareDecoders();

// What a decoder does before it reads the picture: its limits, the toolkit's image
// handlers and messages on standard error, then the confinement. False when it could
// not be confined: nothing may be read then.
bool StartConfinedDecoder();

// Runs the helper in this process, forked or started for the game `game` (its parent),
// which it serves on the socket sock: never returns. It keeps nothing of the game's
// but that socket and standard error, and no environment; it ends with the game, at
// the game's end of the socket, or at the first message that is not an order.
[[noreturn]] void RunDecoderHelper(int sock, pid_t game, DecoderBody body);
