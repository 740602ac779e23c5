// memory_limit.cpp: a decoder's share of the memory available when it starts.
#include "decoder/memory_limit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Walks the text line by line and takes the first complete, in-range match; null, empty or
// unmatched text falls through to the ceiling.
unsigned long long DecoderMemoryLimit(const char* meminfo)
{
    static const char KEY[] = "MemAvailable:";
    for (const char* line = meminfo; line && *line; line = std::strchr(line, '\n'))
    {
        if (*line == '\n')
            ++line;
        unsigned long long kb = 0;
        char unit[4] = {};
        // The bound keeps kb * 1024 from overflowing. 2097152 kB gives 1 GiB; 8388608 kB gives the
        // ceiling.
        if (std::strncmp(line, KEY, sizeof KEY - 1) == 0 &&
            std::sscanf(line + sizeof KEY - 1, "%llu %3s", &kb, unit) == 2 &&
            std::strcmp(unit, "kB") == 0 && kb < (1ull << 50))
            return std::min(DECODER_MEMORY_CEILING, kb * 1024 / 2);
    }
    return DECODER_MEMORY_CEILING;
}
