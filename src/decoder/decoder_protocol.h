// decoder_protocol.h: the messages between the game and the decoder server, which starts one decoder process per picture.
//
// Both sides are built from the same sources, so the layouts are plain structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

// The argument that starts puzzle-decoder as a server: it then reads requests from
// descriptor 3, a socket to the game, and ends when the game closes its end.
#define DECODER_SERVER_ARG "--server"

// Game to server, with one descriptor: the game's channel for this picture. The
// picture's path follows the struct. The server hands the same request on, without
// descriptors, to the decoder process it made for the next picture.
struct DecoderRequest
{
    uint32_t nMagic;
    int32_t nPieceSize;
    int32_t nSquare;
    int32_t nEyeW;
    int32_t nEyeH;
};
const uint32_t DECODER_REQUEST_MAGIC = 0x50444331; // "PDC1"
// A path longer than this is no file name the system takes.
const int DECODER_MAX_PATH_BYTES = 4096;

// Server to game, on the picture's channel: first DECODER_STARTED, with a pidfd of
// the decoder process so that the game can kill it itself and the file in memory
// that takes its answer; DECODER_ANSWERED once the decoder process has said its
// answer is whole, so that the game need not wait for the process to be torn down;
// then DECODER_ENDED with its wait status and peak resident memory.
// The decoder process says DECODER_ANSWERED to the server on its own socket.
enum : int32_t
{
    DECODER_STARTED = 1,
    DECODER_ENDED = 2,
    DECODER_ANSWERED = 3
};
struct DecoderReport
{
    int32_t nKind;
    int32_t nStatus;
    int64_t nPeakKb;
};

// A decoder process is made ahead of its picture and waits for it; once it has its
// picture it takes this name, so that it can be told from one still waiting.
#define DECODER_BUSY_NAME "puzzle-decoding"

// Sends one message made of parts, with up to two descriptors, on a SOCK_SEQPACKET
// socket, never raising SIGPIPE; true when it went whole.
bool SendWhole(int socket, iovec* parts, size_t nParts, const int* fds, size_t nFds, int flags);

// Sends a request with its descriptors, never blocking; true when it went whole.
bool SendDecoderRequest(int socket, const DecoderRequest& head, const char* path,
                        size_t pathBytes, const int* fds, size_t nFds);

// A request received whole, with the path's bytes and nFds descriptors (close-on-exec).
struct ReceivedRequest
{
    DecoderRequest head = {};
    char path[DECODER_MAX_PATH_BYTES + 1] = {};
    int fds[2] = {-1, -1};
    bool bWhole = false; // the magic, a path of its own length, the descriptors asked for
};

// Takes the descriptors a received message carries: the first nWanted into fds,
// the rest closed. How many came.
size_t TakeDescriptors(msghdr& message, int* fds, size_t nWanted);

// Waits for one message; false once the other end has closed. Descriptors past those
// asked for are closed; a message that is not whole keeps none open.
bool ReceiveDecoderRequest(int socket, size_t nFds, ReceivedRequest& received);
