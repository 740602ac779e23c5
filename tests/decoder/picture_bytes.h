// picture_bytes.h: the first bytes of picture files made by hand, for the decoder's tests.
#pragma once

#include <vector>
#include <zlib.h>

using Bytes = std::vector<unsigned char>;

inline void Be32(Bytes& b, unsigned long v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<unsigned char>(v >> s));
}

// A PNG's signature, its IHDR and the start of its first IDAT: all libpng reads of a header.
inline Bytes PngHeader(unsigned long w, unsigned long h)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Be32(b, 13);
    Bytes chunk = {'I', 'H', 'D', 'R'};
    Be32(chunk, w);
    Be32(chunk, h);
    chunk.insert(chunk.end(), {8, 2, 0, 0, 0});
    b.insert(b.end(), chunk.begin(), chunk.end());
    Be32(b, crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
    Be32(b, 0);
    b.insert(b.end(), {'I', 'D', 'A', 'T'});
    return b;
}
