// passing.h: one fixed-size message with descriptors over a Unix socket, as the game and
// the decoders' helper speak to each other.
#pragma once

#include <cstddef>
#include <sys/types.h>

// The most descriptors one message carries.
const int MAX_PASSED_FDS = 2;

// Neither function allocates: the helper calls them in what may be a fork of a
// process with threads.

// Sends nBytes of data with fds[0..nFds), again when a signal interrupts it; what
// sendmsg gave (-1, EINVAL, for more than MAX_PASSED_FDS).
ssize_t SendWithDescriptors(int sock, const void* data, size_t nBytes, const int* fds, int nFds,
                            int flags);

struct Received
{
    ssize_t n = -1;        // what recvmsg gave
    int nError = 0;        // its errno when n < 0
    int nFlags = 0;        // the message's flags (MSG_TRUNC, MSG_CTRUNC)
    bool bControl = false; // anything came beside the data
    int nFds = 0;          // how many descriptors came
    // The first of them, open and close-on-exec; any more were closed.
    int fds[MAX_PASSED_FDS] = {-1, -1};

    void CloseDescriptors();
};

// Receives one message of at most nBytes into data, again when a signal interrupts it.
// The first nMaxFds descriptors (at most MAX_PASSED_FDS) are kept and all are counted;
// more than its room holds the kernel closes itself (MSG_CTRUNC).
Received ReceiveWithDescriptors(int sock, void* data, size_t nBytes, int nMaxFds, int flags);
