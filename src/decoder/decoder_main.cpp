// decoder_main.cpp: puzzle-decoder, which decodes one picture file for the game and hands back its pixels.
//
// The game starts it without a shell, with the arguments PATH PIECE_SIZE SQUARE EYE_W EYE_H,
// and reads its answer from file descriptor 3 once it has ended with status 0. A decoder that crashes, loops or runs out of
// memory here costs the game nothing but this one picture.
//
// Started with the one argument --server, it loads the toolkit once and then, for each
// picture the game asks for on descriptor 3, forks a decoder process that decodes that
// picture alone under the same limits: the game no longer waits for the program to load.
// The server itself never decodes.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "decoder/decode.h"
#include "decoder/decoder_protocol.h"
#include "decoder/handlers.h"
#include "decoder/memory_limit.h"
#include "decoder/sandbox.h"
#include "core/decode_reply.h"
#include "core/fitting.h"
#include "core/picture_size.h"

#if defined(__SANITIZE_ADDRESS__)
#define PUZZLE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PUZZLE_ASAN 1
#endif
#endif

namespace
{
const int REPLY_FD = 3;
// In server mode: the socket the game's requests come on.
const int SERVER_FD = 3;

// This process's share of the machine's memory, set when it starts.
rlim_t g_nMemoryLimitBytes = DECODER_MEMORY_CEILING;
// Wall-clock time is the game's to enforce; this only ends a loop the game has lost.
const rlim_t CPU_LIMIT_SECONDS = 30;
// The largest answer: the header, RGB and alpha of the largest picture the game takes.
const rlim_t MAX_REPLY_BYTES = REPLY_HEADER_BYTES + 4 * static_cast<rlim_t>(MAX_PICTURE_PIXELS);

#ifdef PUZZLE_ASAN
}
// AddressSanitizer reserves terabytes of address space, so no address-space or data
// limit can hold here; its allocator bounds each allocation, and WatchMemory the whole.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1536:allocator_may_return_null=1";
}
static_assert(DECODER_MEMORY_CEILING == 1536ull << 20, "the sanitizer's bound above");
namespace
{
// Opened before the confinement, which lets no file be opened.
int g_nStatm = -1;

long ResidentKb()
{
    char text[128] = {};
    const ssize_t n = pread(g_nStatm, text, sizeof text - 1, 0);
    long size = 0, resident = 0;
    if (n <= 0 || std::sscanf(text, "%ld %ld", &size, &resident) != 2)
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The sanitizer's own resident-memory limit is kept by a thread it starts with the
// process: the server would fork with it running, and its decoder processes would
// have none. So each decoder process keeps the limit with a thread of its own,
// started once it is confined (a namespace of its own needs a single thread).
void WatchMemory()
{
    std::thread([] {
        for (;;)
        {
            if (ResidentKb() > static_cast<long>(g_nMemoryLimitBytes / 1024))
            {
                static const char message[] = "puzzle-decoder: over the memory limit\n";
                [[maybe_unused]] const ssize_t n = write(2, message, sizeof message - 1);
                _exit(6);
            }
            usleep(20000);
        }
    }).detach();
}
#endif

// Half of what the machine has available now, within the ceiling.
rlim_t MemoryLimit()
{
    char text[8192] = {};
    const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return DECODER_MEMORY_CEILING;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    return n > 0 ? DecoderMemoryLimit(text) : DECODER_MEMORY_CEILING;
}

void LimitResources()
{
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // The answer is a file in memory: it may grow to the largest picture and no further.
    // Past the limit a write fails instead of ending the decoder, so that standard error
    // being a long log file costs nothing.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file = {MAX_REPLY_BYTES, MAX_REPLY_BYTES};
    setrlimit(RLIMIT_FSIZE, &file);
    const rlimit cpu = {CPU_LIMIT_SECONDS, CPU_LIMIT_SECONDS + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    g_nMemoryLimitBytes = MemoryLimit();
#ifndef PUZZLE_ASAN
    const rlimit data = {g_nMemoryLimitBytes, g_nMemoryLimitBytes};
    setrlimit(RLIMIT_DATA, &data);
#else
    g_nStatm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
#endif
}

bool ParseNumber(const char* text, long lo, long hi, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < lo || n > hi)
        return false;
    value = static_cast<int>(n);
    return true;
}

bool WriteAll(const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t done = write(REPLY_FD, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// The toolkit's assertions go to standard error; the decode goes on, as it did
// when the player pressed Continue, and the game checks what comes of it.
void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg)
{
    std::fprintf(stderr, "puzzle-decoder: assertion \"%s\" failed in %s at %s:%d: %s\n",
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(msg.utf8_str()));
}

// The answer file mapped and its pages touched while the decoder process waited
// for its picture: an answer that fits is copied straight into them.
struct ReadyAnswer
{
    unsigned char* data = nullptr;
    size_t nBytes = 0;
};

// Writes the answer from the file's start and cuts the file to it.
bool SendPicture(const DecodedPicture& picture, const ReadyAnswer& ready)
{
    const wxImage& image = picture.image;
    ReplyHeader header;
    header.nWidth = image.GetWidth();
    header.nHeight = image.GetHeight();
    header.nFullW = picture.nFullW;
    header.nFullH = picture.nFullH;
    header.bAlpha = image.HasAlpha();
    header.bMask = image.HasMask();
    if (header.bMask)
    {
        header.nMaskRed = image.GetMaskRed();
        header.nMaskGreen = image.GetMaskGreen();
        header.nMaskBlue = image.GetMaskBlue();
    }
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(header, bytes);
    ReplyHeader check;
    if (!DecodeReplyHeader(bytes, check))
        return false;
    const size_t rgb = static_cast<size_t>(header.nWidth) * header.nHeight * 3;
    const size_t total = sizeof bytes + ReplyPixelBytes(header);
    if (ready.data && total <= ready.nBytes)
    {
        std::memcpy(ready.data, bytes, sizeof bytes);
        std::memcpy(ready.data + sizeof bytes, image.GetData(), rgb);
        if (header.bAlpha)
            std::memcpy(ready.data + sizeof bytes + rgb, image.GetAlpha(), rgb / 3);
    }
    else if (!WriteAll(bytes, sizeof bytes) || !WriteAll(image.GetData(), rgb) ||
             (header.bAlpha && !WriteAll(image.GetAlpha(), rgb / 3)))
        return false;
    return ftruncate(REPLY_FD, static_cast<off_t>(total)) == 0;
}

bool ParseRequest(int nPieceSize, int nSquare, int nEyeW, int nEyeH, DecodeRequest& request)
{
    if (nPieceSize < 1 || nPieceSize > 100000 || nSquare < 0 || nSquare > 1 || nEyeW < 0 ||
        nEyeW > 100000 || nEyeH < 0 || nEyeH > 100000)
        return false;
    request.nPieceSize = nPieceSize;
    request.bSquare = nSquare == 1;
    request.nEyeW = nEyeW;
    request.nEyeH = nEyeH;
    return true;
}

bool ParseRequest(const DecoderRequest& head, DecodeRequest& request)
{
    return ParseRequest(head.nPieceSize, head.nSquare, head.nEyeW, head.nEyeH, request);
}

bool InitToolkit(wxInitializer& initializer)
{
    if (!initializer.IsOk())
        return false;
    wxSetAssertHandler(AssertToStderr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The toolkit's debug chatter (a handler registered twice) would bury what matters.
    wxLog::SetLogLevel(wxLOG_Message);
    RegisterImageHandlers();
    return true;
}

bool SendReport(int channel, const DecoderReport& report, const int* fds = nullptr,
                size_t nFds = 0)
{
    iovec part = {const_cast<DecoderReport*>(&report), sizeof report};
    return SendWhole(channel, &part, 1, fds, nFds, 0);
}

// Decodes one picture into the answer on REPLY_FD; the exit status the game reads.
// With a socket to the server, says there as well when the answer is whole.
int DecodeAndSend(const char* path, const DecodeRequest& request,
                  const ReadyAnswer& ready = ReadyAnswer(), int nServer = -1)
{
    // The one file this process reads, opened before it is confined; a FIFO named
    // like a picture must not keep it waiting.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || !ConfineDecoder())
        return 1;
#ifdef PUZZLE_ASAN
    WatchMemory();
#endif
    DecodedPicture picture;
    if (!DecodePicture(fd, request, picture) || !picture.image.IsOk())
        return 1;
    ScaleForBoard(picture, request);
    if (!SendPicture(picture, ready))
        return 4;
    if (nServer >= 0)
        SendReport(nServer, DecoderReport{DECODER_ANSWERED, 0, 0});
    return close(REPLY_FD) == 0 ? 0 : 4;
}

int ThreadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int n = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++n;
    closedir(tasks);
    return n;
}

// A decoder process made before its picture is asked for, waiting for it on a
// socket of its own.
struct Spare
{
    pid_t pid = -1;
    int socket = -1;
    int answer = -1; // the file in memory its answer goes to
};

// In a waiting decoder process, its socket to the server; its answer file is on REPLY_FD.
const int SPARE_FD = 4;

// A fresh process pays for each page of memory it first touches, and on some
// machines dearly (15 us a page in a virtual machine here, a third of the decode
// of a photo). A waiting decoder process touches this much of its heap beforehand
// and keeps it: the reduced decode of a photo and its scaling fit in it.
const size_t WARM_BYTES = 16u << 20;
const size_t WARM_STEP = 1u << 20;
const size_t PAGE_BYTES = 4096;
// The answer for a picture fitted to the largest board, alpha and all.
const size_t BOARD_ANSWER_BYTES =
    REPLY_HEADER_BYTES + 4 * static_cast<size_t>(BOARD_MAX_WIDTH) * BOARD_MAX_HEIGHT;
// After a picture the game fits and shuffles it, with the window system drawing
// on the other processor; the next decoder process is made and warmed after that.
const int AFTER_PICTURE_QUIET_MS = 100;
// A decoder process that has answered has only to exit.
const int ANSWERED_END_MS = 1000;

void Touch(void* memory, size_t nBytes)
{
    for (size_t at = 0; at < nBytes; at += PAGE_BYTES)
        static_cast<volatile char*>(memory)[at] = 0;
}

bool PictureHasCome()
{
    pollfd picture = {SPARE_FD, POLLIN, 0};
    return poll(&picture, 1, 0) != 0;
}

// Touches heap memory for the decode, and maps the answer file as large as the
// answer for a board and touches that, until both are warm or the picture has come.
ReadyAnswer WarmUp()
{
    // Big blocks from the heap rather than from fresh mappings, and freed memory kept.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (char* block = static_cast<char*>(std::malloc(WARM_BYTES)))
    {
        for (size_t done = 0; done < WARM_BYTES && !PictureHasCome(); done += WARM_STEP)
            Touch(block + done, WARM_STEP);
        std::free(block);
    }
    ReadyAnswer ready;
    if (ftruncate(REPLY_FD, static_cast<off_t>(BOARD_ANSWER_BYTES)) != 0)
        return ready;
    void* data = mmap(nullptr, BOARD_ANSWER_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, REPLY_FD, 0);
    if (data == MAP_FAILED)
        return ready;
    ready.data = static_cast<unsigned char*>(data);
    ready.nBytes = BOARD_ANSWER_BYTES;
    for (size_t done = 0; done < ready.nBytes && !PictureHasCome(); done += WARM_STEP)
        Touch(ready.data + done, std::min(WARM_STEP, ready.nBytes - done));
    return ready;
}

[[noreturn]] void RunSpare(pid_t server, int socket, int answer)
{
    // It dies with the server, which dies with the game: no decoder outlives them.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != server)
        _exit(5);
    std::signal(SIGPIPE, SIG_DFL);
    // Its answer file and its own socket, and nothing else of the server's: not its
    // socket to the game (replaced here), not the channels of other pictures.
    if (dup2(answer, REPLY_FD) != REPLY_FD || dup2(socket, SPARE_FD) != SPARE_FD ||
        close_range(SPARE_FD + 1, ~0U, 0) != 0)
        _exit(4);
    LimitResources();
    const ReadyAnswer ready = WarmUp();
    ReceivedRequest received;
    DecodeRequest request;
    if (!ReceiveDecoderRequest(SPARE_FD, 0, received) || !received.bWhole ||
        !ParseRequest(received.head, request))
        _exit(5);
    prctl(PR_SET_NAME, DECODER_BUSY_NAME);
    _exit(DecodeAndSend(received.path, request, ready, SPARE_FD));
}

Spare MakeSpare()
{
    const pid_t server = getpid();
    const int answer = memfd_create("puzzle-decoder-answer", MFD_CLOEXEC);
    int ends[2];
    if (answer < 0)
        return Spare();
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    {
        close(answer);
        return Spare();
    }
    const pid_t pid = fork();
    if (pid == 0)
        RunSpare(server, ends[1], answer);
    close(ends[1]);
    if (pid < 0)
    {
        close(ends[0]);
        close(answer);
        return Spare();
    }
    return Spare{pid, ends[0], answer};
}

void EndSpare(Spare& spare)
{
    if (spare.socket >= 0)
        close(spare.socket);
    if (spare.answer >= 0)
        close(spare.answer);
    if (spare.pid > 0)
    {
        kill(spare.pid, SIGKILL);
        while (waitpid(spare.pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    spare = Spare();
}

// The picture handed to the waiting decoder process; one that has gone is replaced
// once. The process that took it, with its socket and answer file; pid -1 when none did.
Spare HandOver(Spare& spare, const ReceivedRequest& received)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (spare.pid < 0)
            spare = MakeSpare();
        if (spare.pid > 0 && SendDecoderRequest(spare.socket, received.head, received.path,
                                                std::strlen(received.path), nullptr, 0))
        {
            const Spare taken = spare;
            spare = Spare();
            return taken;
        }
        EndSpare(spare);
    }
    return Spare();
}

// Until the picture's decoder process ends: its word that the answer is whole passed
// on to the game. The game kills the decoder itself at its wait; a game that has
// gone (the channel closed) wants nothing more from it either.
void WatchDecoder(pid_t pid, int pidfd, int decoder, int channel)
{
    pollfd watch[3] = {{pidfd, POLLIN, 0}, {channel, POLLIN, 0}, {decoder, POLLIN, 0}};
    // Once the game has its answer it no longer guards the process: that is left
    // this long to end.
    int nWaitMs = -1;
    for (;;)
    {
        const int ready = poll(watch, 3, nWaitMs);
        if (ready <= 0)
        {
            if (ready < 0 && errno == EINTR)
                continue;
            kill(pid, SIGKILL);
            return;
        }
        if (watch[0].revents & POLLIN)
            return;
        if (watch[1].revents)
        {
            kill(pid, SIGKILL);
            return;
        }
        if (watch[2].revents)
        {
            // One word is all it has to say.
            DecoderReport said = {};
            if (recv(decoder, &said, sizeof said, MSG_DONTWAIT) == sizeof said &&
                said.nKind == DECODER_ANSWERED)
            {
                SendReport(channel, DecoderReport{DECODER_ANSWERED, 0, 0});
                nWaitMs = ANSWERED_END_MS;
            }
            watch[2].fd = -1;
        }
    }
}

// One picture: its decoder process given it, reported to the game, ended and reaped.
// Closing the channel without a report tells the game to decode it some other way.
void ServeRequest(Spare& spare, const ReceivedRequest& received, int channel)
{
    const Spare taken = HandOver(spare, received);
    const pid_t pid = taken.pid;
    if (pid < 0)
        return;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const int fds[2] = {pidfd, taken.answer};
    const bool bStarted =
        pidfd >= 0 && SendReport(channel, DecoderReport{DECODER_STARTED, 0, 0}, fds, 2);
    close(taken.answer);
    if (!bStarted)
        kill(pid, SIGKILL);
    else
        WatchDecoder(pid, pidfd, taken.socket, channel);
    close(taken.socket);
    int status = 0;
    rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }
    if (pidfd >= 0)
        close(pidfd);
    SendReport(channel, DecoderReport{DECODER_ENDED, status, usage.ru_maxrss});
}

// Takes one request; false once the game has closed its end.
bool TakeRequest(Spare& spare)
{
    ReceivedRequest received;
    if (!ReceiveDecoderRequest(SERVER_FD, 1, received))
        return false;
    DecodeRequest request;
    if (received.bWhole && ParseRequest(received.head, request))
        ServeRequest(spare, received, received.fds[0]);
    if (received.fds[0] >= 0)
        close(received.fds[0]);
    return true;
}

int Serve()
{
    // A channel the game has closed fails a send; it does not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    std::setlocale(LC_ALL, "");
    wxInitializer initializer;
    if (!InitToolkit(initializer))
        return 3;
    // A fork copies only the thread that calls it: with another thread running,
    // a decoder process could start with a lock held for ever.
    if (ThreadCount() != 1)
    {
        std::fprintf(stderr, "puzzle-decoder: threads running, no server\n");
        return 5;
    }
    // The next picture's decoder process is made while the game shows this one.
    Spare spare = MakeSpare();
    while (TakeRequest(spare))
    {
        // The next picture's process is made once the game has fitted this one, or
        // when that picture is asked for, whichever comes first.
        pollfd game = {SERVER_FD, POLLIN, 0};
        while (spare.pid < 0 && poll(&game, 1, AFTER_PICTURE_QUIET_MS) < 0 && errno == EINTR)
        {
        }
        if (spare.pid < 0)
            spare = MakeSpare();
    }
    EndSpare(spare);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], DECODER_SERVER_ARG) == 0)
        return Serve();
    LimitResources();
    DecodeRequest request;
    int numbers[4] = {};
    if (argc != 6 || !ParseNumber(argv[2], 1, 100000, numbers[0]) ||
        !ParseNumber(argv[3], 0, 1, numbers[1]) || !ParseNumber(argv[4], 0, 100000, numbers[2]) ||
        !ParseNumber(argv[5], 0, 100000, numbers[3]) ||
        !ParseRequest(numbers[0], numbers[1], numbers[2], numbers[3], request))
    {
        std::fprintf(stderr, "usage: puzzle-decoder PATH PIECE_SIZE SQUARE EYE_W EYE_H\n"
                             "       puzzle-decoder " DECODER_SERVER_ARG "\n");
        return 2;
    }
    // File names are converted as the game converted them, by the user's locale.
    std::setlocale(LC_ALL, "");

    wxInitializer initializer;
    if (!InitToolkit(initializer))
        return 3;
    // Ended at once: the toolkit's clean-up would open files, which the confined
    // process may not.
    _exit(DecodeAndSend(argv[1], request));
}
