// passing.cpp: a fixed-size message with descriptors (SCM_RIGHTS) over a Unix socket.
#include "decoder/passing.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// Wraps sendmsg and recvmsg so that one data buffer and a few descriptors travel together, with
// the control data in a buffer on the stack. Sending leaves the caller's own descriptors open.
// Receiving opens new ones that the caller then owns, and CloseDescriptors drops them all at once.
ssize_t SendWithDescriptors(int sock, const void* data, size_t nBytes, const int* fds, int nFds,
                            int flags)
{
    if (nFds < 0 || nFds > MAX_PASSED_FDS)
    {
        errno = EINVAL;
        return -1;
    }
    iovec part = {const_cast<void*>(data), nBytes};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(MAX_PASSED_FDS * sizeof(int))] = {};
    if (nFds > 0)
    {
        message.msg_control = control;
        // The room counts the padding after the last descriptor, cmsg_len below does not: 24
        // against 20 bytes for one descriptor on a 64-bit system.
        message.msg_controllen = CMSG_SPACE(nFds * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(nFds * sizeof(int));
        std::memcpy(CMSG_DATA(header), fds, nFds * sizeof(int));
    }
    ssize_t n;
    while ((n = sendmsg(sock, &message, flags)) < 0 && errno == EINTR)
    {
    }
    return n;
}

void Received::CloseDescriptors()
{
    for (int& fd : fds)
    {
        if (fd >= 0)
            close(fd);
        // Forgotten once closed, so a second call cannot close a number reused since.
        fd = -1;
    }
}

Received ReceiveWithDescriptors(int sock, void* data, size_t nBytes, int nMaxFds, int flags)
{
    Received got;
    // Even a caller asking for none gets room for one, which then lands in fds[0].
    const int nKept = nMaxFds < 1 ? 1 : nMaxFds > MAX_PASSED_FDS ? MAX_PASSED_FDS : nMaxFds;
    iovec part = {data, nBytes};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(MAX_PASSED_FDS * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(nKept * sizeof(int));
    while ((got.n = recvmsg(sock, &message, flags | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR)
    {
    }
    if (got.n < 0)
    {
        got.nError = errno;
        return got;
    }
    got.nFlags = message.msg_flags;
    got.bControl = message.msg_controllen != 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
    {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i, ++got.nFds)
        {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            // Padding can let in one more than asked for: on a 64-bit system the room for one
            // descriptor, 24 bytes less a 16-byte header, holds two. The extra one is closed here
            // or it would leak, yet still counted.
            if (got.nFds < nKept)
                got.fds[got.nFds] = fd;
            else
                close(fd);
        }
    }
    return got;
}
