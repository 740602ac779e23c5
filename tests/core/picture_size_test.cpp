// picture_size_test.cpp: sizes read from picture headers, and the pixel limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture_size.h"

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes FromString(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes Png(unsigned w, unsigned h)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<unsigned char>(v >> s));
    return b;
}

Bytes Jpeg(unsigned w, unsigned h)
{
    // SOI, an APP0 segment to skip, a DHT (not a frame), then SOF2.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xC4, 0, 3, 0,
               0xFF, 0xC2, 0, 11, 8};
    b.push_back(static_cast<unsigned char>(h >> 8));
    b.push_back(static_cast<unsigned char>(h));
    b.push_back(static_cast<unsigned char>(w >> 8));
    b.push_back(static_cast<unsigned char>(w));
    b.insert(b.end(), {3, 1, 0x11, 0});
    return b;
}

Bytes Tiff(bool little, unsigned w, unsigned h)
{
    auto put16 = [&](Bytes& b, unsigned v) {
        if (little)
            b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
        else
            b.insert(b.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    };
    auto put32 = [&](Bytes& b, unsigned v) {
        if (little)
        {
            put16(b, v & 0xFFFF);
            put16(b, v >> 16);
        }
        else
        {
            put16(b, v >> 16);
            put16(b, v & 0xFFFF);
        }
    };
    Bytes b = little ? Bytes{'I', 'I', 42, 0} : Bytes{'M', 'M', 0, 42};
    put32(b, 8);
    put16(b, 2);
    put16(b, 256), put16(b, 4), put32(b, 1), put32(b, w);   // LONG width
    put16(b, 257), put16(b, 3), put32(b, 1), put16(b, h), put16(b, 0);  // SHORT height
    return b;
}
}

TEST(PictureSize, ReadsEveryFormatFromItsHeader)
{
    Bytes gif = FromString("GIF89a");
    gif.insert(gif.end(), {0x60, 0xEA, 0x02, 0x00});  // 60000 x 2
    Bytes bmp(26, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40;
    bmp[18] = 0x10, bmp[19] = 0x27;                           // 10000
    bmp[22] = 0x9C, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0xFF;  // -100: top-down
    Bytes pcx(12, 0);
    pcx[0] = 0x0A, pcx[2] = 1, pcx[8] = 99, pcx[10] = 49;     // 0..99 x 0..49
    struct Case { const char* name; Bytes head; long long w, h; } cases[] = {
        {"png", Png(60000, 60000), 60000, 60000},
        {"jpeg", Jpeg(6000, 4000), 6000, 4000},
        {"gif", gif, 60000, 2},
        {"bmp", bmp, 10000, 100},
        {"pcx", pcx, 100, 50},
        {"pnm", FromString("P6\n# made here\n640 480\n255\n"), 640, 480},
        {"tiff le", Tiff(true, 3000, 2000), 3000, 2000},
        {"tiff be", Tiff(false, 3000, 2000), 3000, 2000},
        {"xpm", FromString("/* XPM */\nstatic char* x[] = {\n\"48 16 2 1\",\n"), 48, 16},
    };
    for (const Case& c : cases)
    {
        long long w = 0, h = 0;
        ASSERT_TRUE(PictureSizeFromHeader(c.head.data(), c.head.size(), w, h)) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

TEST(PictureSize, UnknownOrCutHeadersTellNothing)
{
    const Bytes png = Png(100, 100);
    const Bytes jpeg = Jpeg(100, 100);
    const Bytes cases[] = {
        {},
        FromString("not a picture at all"),
        Bytes(png.begin(), png.begin() + 20),
        Bytes(jpeg.begin(), jpeg.begin() + 12),
        FromString("P6 \n#"),
        Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F},  // directory far past the head
    };
    for (const Bytes& head : cases)
    {
        long long w = -1, h = -1;
        EXPECT_FALSE(PictureSizeFromHeader(head.data(), head.size(), w, h)) << head.size();
    }
}

TEST(PictureSize, LimitRefusesHugeAndEmptyPictures)
{
    EXPECT_TRUE(IsPictureSizeAllowed(6000, 4000));
    EXPECT_TRUE(IsPictureSizeAllowed(20000, 2));
    EXPECT_TRUE(IsPictureSizeAllowed(10000, 10000));
    EXPECT_FALSE(IsPictureSizeAllowed(10000, 10001));
    EXPECT_FALSE(IsPictureSizeAllowed(60000, 60000));
    EXPECT_FALSE(IsPictureSizeAllowed(0, 100));
    EXPECT_FALSE(IsPictureSizeAllowed(4294967295LL, 4294967295LL));
}

TEST(PictureSize, SignatureTellsFilesThatCanBePicturesFromThoseThatPlainlyAreNot)
{
    const struct
    {
        Bytes head;
        bool bPicture;
    } cases[] = {
        {Bytes{0xFF, 0xD8, 0xFF}, true},
        {Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A}, true},
        {FromString("GIF89a"), true},
        {FromString("BM"), true},
        {Bytes{'I', 'I', 42, 0}, true},
        {Bytes{'M', 'M', 0, 42}, true},
        {Bytes{'I', 'I', 43, 0}, true},
        {Bytes{0x0A, 5, 1, 8}, true},
        {FromString("P6\n"), true},
        {FromString("# a comment first\nP3"), true},
        {FromString("/* XPM */"), true},
        {Bytes{}, false},
        {FromString("just words"), false},
        {Bytes{0, 0, 0, 0}, false},
        {Bytes{0xFF}, false},
        {FromString("GIF7"), false},
        {FromString("%PDF-1.4"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasPictureSignature(c.head.data(), c.head.size()), c.bPicture)
            << std::string(c.head.begin(), c.head.end());
}
