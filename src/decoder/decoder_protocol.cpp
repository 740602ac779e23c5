// decoder_protocol.cpp: a request sent and received whole, descriptors and all.
#include "decoder/decoder_protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// Passes one message at a time over a socket, with file descriptors travelling beside the bytes as
// SCM_RIGHTS. A request leaves as two parts, head then path, joined into one message by SendWhole,
// and ReceiveDecoderRequest scatters it back into the same two parts. Descriptors sent stay open
// in the sender; each one that arrives is stored for the caller or closed, so a malformed message
// leaks none.
bool SendWhole(int socket, iovec* parts, size_t nParts, const int* fds, size_t nFds, int flags)
{
    // The control buffer below has room for two descriptors; a third would be copied past its end.
    if (nFds > 2)
        return false;
    msghdr message = {};
    message.msg_iov = parts;
    message.msg_iovlen = nParts;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (nFds > 0)
    {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(nFds * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(nFds * sizeof(int));
        std::memcpy(CMSG_DATA(header), fds, nFds * sizeof(int));
    }
    size_t total = 0;
    for (size_t i = 0; i < nParts; ++i)
        total += parts[i].iov_len;
    ssize_t sent;
    while ((sent = sendmsg(socket, &message, flags | MSG_NOSIGNAL)) < 0 && errno == EINTR)
    {
    }
    return sent == static_cast<ssize_t>(total);
}

bool SendDecoderRequest(int socket, const DecoderRequest& head, const char* path,
                        size_t pathBytes, const int* fds, size_t nFds)
{
    iovec parts[2] = {{const_cast<DecoderRequest*>(&head), sizeof head},
                      {const_cast<char*>(path), pathBytes}};
    return SendWhole(socket, parts, 2, fds, nFds, MSG_DONTWAIT);
}

size_t TakeDescriptors(msghdr& message, int* fds, size_t nWanted)
{
    size_t nReceived = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
        {
            // Counts by cmsg_len, which leaves out the padding: on 64-bit Linux one descriptor
            // gives 20, less 16 for the header, over 4, so 1.
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i)
            {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                if (nReceived < nWanted)
                    fds[nReceived] = fd;
                else
                    close(fd);
                // Counted even when closed: with one wanted and two sent this returns 2, and the
                // caller's comparison fails.
                ++nReceived;
            }
        }
    return nReceived;
}

bool ReceiveDecoderRequest(int socket, size_t nFds, ReceivedRequest& received)
{
    received = ReceivedRequest();
    iovec parts[2] = {{&received.head, sizeof received.head},
                      {received.path, DECODER_MAX_PATH_BYTES}};
    msghdr message = {};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    while ((n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR)
    {
    }
    if (n <= 0)
        return false;
    // Done before any check, as the descriptors are already open here even if the message is bad.
    const size_t nReceived = TakeDescriptors(message, received.fds, std::min<size_t>(nFds, 2));
    const size_t headBytes = sizeof received.head;
    // The min keeps a short message from wrapping the subtraction: 12 bytes give 12 - 12 = 0, an
    // empty path.
    const size_t pathBytes = static_cast<size_t>(n) - std::min(static_cast<size_t>(n), headBytes);
    received.path[pathBytes] = '\0';
    // The strlen test refuses a path with a zero byte inside it, which would otherwise be read as
    // a shorter name.
    received.bWhole = nReceived == nFds && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) &&
                      static_cast<size_t>(n) > headBytes &&
                      received.head.nMagic == DECODER_REQUEST_MAGIC &&
                      std::strlen(received.path) == pathBytes;
    if (!received.bWhole)
        for (int& fd : received.fds)
            if (fd >= 0)
            {
                close(fd);
                fd = -1;
            }
    // True for a malformed message too, so the caller must look at bWhole before using it.
    return true;
}
