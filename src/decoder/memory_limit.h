// memory_limit.h: how much memory a decoder process may take on this machine.
#pragma once

// The most a decoder process ever takes: the largest picture the game takes
// (100 million pixels) decodes within it, with the handlers' working copies.
const unsigned long long DECODER_MEMORY_CEILING = 1536ull << 20;

// Half of the memory the system reports as available (MemAvailable in the text of
// /proc/meminfo), so that a picture never pushes the machine into swapping, and
// never above the ceiling; the ceiling when the text does not tell.
unsigned long long DecoderMemoryLimit(const char* meminfo);
