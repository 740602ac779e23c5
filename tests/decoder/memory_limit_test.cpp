// memory_limit_test.cpp: a decoder's share of the memory the machine has available.
#include <gtest/gtest.h>

#include "decoder/memory_limit.h"

// Feeds made-up meminfo texts to DecoderMemoryLimit and compares the limit in bytes: 800000 kB
// available gives 400000 * 1024. Half of 24000000 kB is over the ceiling, so the ceiling is
// expected.
TEST(MemoryLimit, HalfOfWhatIsAvailableWithinTheCeiling)
{
    const struct
    {
        // The text also labels a failed check.
        const char* meminfo;
        // A reading of 0 kB gives 0, unlike a missing or malformed one.
        unsigned long long limit;
    } cases[] = {
        {"MemTotal:        1000000 kB\nMemFree:          500000 kB\nMemAvailable:     800000 kB\n",
         400000ull * 1024},
        {"MemAvailable:   24000000 kB\n", DECODER_MEMORY_CEILING},
        {"MemAvailable:         0 kB\n", 0},
        {"MemTotal: 2000000 kB\nMemAvailable: 2000000 kB\nBuffers: 1 kB\n", 1000000ull * 1024},
        // Nothing to go by: the ceiling.
        {"MemTotal: 2000000 kB\n", DECODER_MEMORY_CEILING},
        {"", DECODER_MEMORY_CEILING},
        {"MemAvailable: lots\n", DECODER_MEMORY_CEILING},
        {"MemAvailable: 800000 MB\n", DECODER_MEMORY_CEILING},
        {"XMemAvailable: 800 kB\n", DECODER_MEMORY_CEILING},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecoderMemoryLimit(c.meminfo), c.limit) << c.meminfo;
}
