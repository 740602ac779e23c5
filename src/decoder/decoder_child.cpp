// decoder_child.cpp: a picture's decoder, forked by the helper: its limits, its confinement, its decode and answer.
//
// It runs the image handlers already in memory; nothing of the toolkit's windowing is
// started. A decoder that crashes, loops or runs out of memory here costs the game
// nothing but this one picture.
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <wx/log.h>

#include "core/decode_reply.h"
#include "core/picture_size.h"
#include "decoder/answer.h"
#include "decoder/handlers.h"
#include "decoder/helper.h"
#include "decoder/memory_limit.h"
#include "decoder/sandbox.h"

#if defined(__SANITIZE_ADDRESS__)
#define PUZZLE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PUZZLE_ASAN 1
#endif
#endif

namespace
{
// This process's share of the machine's memory, set when it starts.
rlim_t g_nMemoryLimitBytes = DECODER_MEMORY_CEILING;
// Wall-clock time is the game's to enforce; this only ends a loop the game has lost.
const rlim_t CPU_LIMIT_SECONDS = 30;
// The largest answer: the header, RGB and alpha of the largest picture the game takes.
const rlim_t MAX_REPLY_BYTES = REPLY_HEADER_BYTES + 4 * static_cast<rlim_t>(MAX_PICTURE_PIXELS);

#ifdef PUZZLE_ASAN
}
// AddressSanitizer reserves terabytes of address space, so no address-space or data
// limit can hold in a decoder; its allocator bounds each allocation, and WatchMemory the
// whole. The decoders are forked from the game, so the game's processes share this bound.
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

// The sanitizer's allocator bounds one allocation; this thread bounds the whole,
// started once the process is confined (a namespace of its own needs a single thread).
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
}

namespace
{
bool g_bDecodersPrepared = false;
}

void PrepareDecoders()
{
    g_bDecodersPrepared = true;
    // The toolkit's failed checks and messages go to standard error; the decode goes on,
    // as it did when the player pressed Continue, and the game checks what comes of it.
    wxSetAssertHandler(AssertToStderr);
    wxLog::SetActiveTarget(new wxLogStderr);
    // The toolkit's debug chatter (a handler registered twice) would bury what matters.
    wxLog::SetLogLevel(wxLOG_Message);
    RegisterImageHandlers();
    PrepareConfinement();
}

bool StartConfinedDecoder()
{
    LimitResources();
    if (!g_bDecodersPrepared)
        PrepareDecoders();
    // Nothing of the picture has been read yet; from here on no file can be opened.
    if (!ConfineDecoder())
        return false;
#ifdef PUZZLE_ASAN
    WatchMemory();
#endif
    return true;
}

namespace
{
const size_t HUGE_PAGE_BYTES = 2 << 20;
// Room for a large picture's bytes, its decoded pixels and their scaled copy.
const size_t HEAP_ROOM_BYTES = 64 << 20;

// A fresh process faults in every page it writes, one 4-KiB page at a time: on a virtual
// machine some 10 us each, a fifth of a large JPEG's decode. Its allocations are kept on
// the heap, which grows once and lies in huge pages where the kernel gives them. Only
// address space until written; under AddressSanitizer, whose allocator is its own, nothing.
void HeapInHugePages()
{
#ifndef PUZZLE_ASAN
    if (!mallopt(M_MMAP_THRESHOLD, HEAP_ROOM_BYTES / 2) ||
        !mallopt(M_TRIM_THRESHOLD, HEAP_ROOM_BYTES * 2) || !mallopt(M_TOP_PAD, HEAP_ROOM_BYTES / 2))
        return;
    void* room = std::malloc(HEAP_ROOM_BYTES / 2 - HUGE_PAGE_BYTES);
    if (!room)
        return;
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(room) + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(HUGE_PAGE_BYTES - 1);
    std::free(room);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
}

int ConfinedDecode(int picture, int answer, const DecodeRequest& request)
{
    if (!StartConfinedDecoder())
        return 1;
    HeapInHugePages();
    return DecodeToAnswer(picture, answer, request);
}
