// orientation_test.cpp: the orientation tag read from Exif and TIFF headers, and the reduction of a JPEG decode.
#include <gtest/gtest.h>

#include <vector>

#include "core/orientation.h"
#include "core/reduction.h"

namespace
{
using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, bool little, unsigned v)
{
    const unsigned char lo = static_cast<unsigned char>(v), hi = static_cast<unsigned char>(v >> 8);
    b.insert(b.end(), little ? std::initializer_list<unsigned char>{lo, hi}
                             : std::initializer_list<unsigned char>{hi, lo});
}

void Put32(Bytes& b, bool little, unsigned long v)
{
    Put16(b, little, little ? v & 0xFFFF : v >> 16);
    Put16(b, little, little ? v >> 16 : v & 0xFFFF);
}

// A TIFF structure whose first directory holds a width, the orientation tag
// (as a SHORT, or as the given type) and a height.
Bytes TiffBody(bool little, unsigned orientation, unsigned type = 3)
{
    Bytes b = little ? Bytes{'I', 'I', 42, 0} : Bytes{'M', 'M', 0, 42};
    Put32(b, little, 8);
    Put16(b, little, 3);
    Put16(b, little, 256), Put16(b, little, 4), Put32(b, little, 1), Put32(b, little, 640);
    Put16(b, little, 274), Put16(b, little, type), Put32(b, little, 1);
    if (type == 3)
        Put16(b, little, orientation), Put16(b, little, 0);
    else
        Put32(b, little, orientation);
    Put16(b, little, 257), Put16(b, little, 4), Put32(b, little, 1), Put32(b, little, 480);
    Put32(b, little, 0);
    return b;
}

// A JPEG head: SOI, a JFIF segment, the Exif segment, then a frame header.
Bytes JpegHead(const Bytes& tiff)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xE1};
    const size_t length = 2 + 6 + tiff.size();
    b.push_back(static_cast<unsigned char>(length >> 8));
    b.push_back(static_cast<unsigned char>(length));
    b.insert(b.end(), {'E', 'x', 'i', 'f', 0, 0});
    b.insert(b.end(), tiff.begin(), tiff.end());
    b.insert(b.end(), {0xFF, 0xC0, 0, 11, 8, 1, 0xE0, 2, 0x80, 3, 1, 0x11, 0});
    return b;
}
}

TEST(Orientation, ReadsEveryValueFromExifAndTiffInBothByteOrders)
{
    for (unsigned o = 1; o <= 8; ++o)
        for (bool little : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "orientation " << o << (little ? " II" : " MM"));
            const Bytes tiff = TiffBody(little, o);
            const Bytes jpeg = JpegHead(tiff);
            EXPECT_EQ(PictureOrientationFromHeader(tiff.data(), tiff.size()), static_cast<int>(o));
            EXPECT_EQ(PictureOrientationFromHeader(jpeg.data(), jpeg.size()), static_cast<int>(o));
        }
    for (int o = 1; o <= 8; ++o)
        EXPECT_EQ(IsOrientationTurned(o), o >= 5) << o;
}

TEST(Orientation, MissingOddOrCutTagsMeanUpright)
{
    const Bytes full = JpegHead(TiffBody(true, 6));
    const Bytes cases[] = {
        {},
        {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 1, 0xE0, 2, 0x80, 3, 1, 0x11, 0}, // no Exif
        JpegHead(TiffBody(true, 0)),
        JpegHead(TiffBody(false, 9)),
        JpegHead(TiffBody(true, 6, 4)), // a LONG is not the tag's type
        TiffBody(true, 65535),
        {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, // directory far past the head
    };
    for (const Bytes& head : cases)
        EXPECT_EQ(PictureOrientationFromHeader(head.data(), head.size()), 1) << head.size();
    // Every cut of a head is read within its bytes (the sanitizer watches),
    // and tells the value only once the tag is whole.
    for (size_t n = 0; n < full.size(); ++n)
    {
        const Bytes cut(full.begin(), full.begin() + n);
        const int o = PictureOrientationFromHeader(cut.data(), cut.size());
        EXPECT_TRUE(o == 1 || o == 6) << n;
    }
    EXPECT_EQ(PictureOrientationFromHeader(full.data(), full.size()), 6);
}

TEST(Reduction, StrongestThatStillCoversTheScaledSize)
{
    struct Case { long long w, h, needW, needH; int denominator; } cases[] = {
        {6000, 4000, 945, 630, 4},   // 1500x1000; 750x500 would be too small
        {12000, 9000, 840, 630, 8},  // never beyond an eighth
        {65500, 65500, 630, 630, 8},
        {1600, 1200, 839, 630, 1},   // half would be 800 wide
        {1680, 1260, 839, 630, 2},   // 840x630 is just enough
        {6001, 4003, 1501, 1001, 4}, // sides rounded up, as the decoder does
        {100, 100, 630, 630, 1},     // scaled up: the whole picture
        {2000, 100, 950, 47, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegReduction(c.w, c.h, c.needW, c.needH), c.denominator)
            << c.w << "x" << c.h << " for " << c.needW << "x" << c.needH;
    EXPECT_EQ(ReducedSide(6001, 4), 1501);
    EXPECT_EQ(ReducedSide(6000, 4), 1500);
    EXPECT_EQ(ReducedSide(7, 8), 1);
}
