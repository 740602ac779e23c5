// picture_size_test.cpp: the pixel limit, and the first bytes that can be a picture's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture_size.h"

namespace
{
using Bytes = std::vector<unsigned char>;

// Takes the characters without a closing zero, so the length handed to the signature check is
// exactly that of the text.
Bytes FromString(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
}

// Only a picture with pixels, too many of them, is too large: an empty side is no size.
TEST(PictureSize, LimitRefusesHugeAndEmptyPicturesAndTellsWhichAreTooLarge)
{
    const struct
    {
        // Multiplying the sides isn't enough: 4294967295 squared is about 1.8e19, beyond the
        // 9.2e18 a long long can hold. A negative side gives a negative product, which would pass
        // as being under the limit.
        long long w, h;
        // The flags are not opposites: an empty or negative side is neither allowed nor too large.
        // The limit itself is still allowed, and one pixel more is not.
        bool bAllowed, bTooLarge;
    } cases[] = {
        {6000, 4000, true, false},
        {20000, 2, true, false},
        {10000, 10000, true, false},
        {10000, 10001, false, true},
        {60000, 60000, false, true},
        {MAX_PICTURE_PIXELS + 1, 1, false, true},
        {4294967295LL, 4294967295LL, false, true},
        {0, 100, false, false},
        {100, 0, false, false},
        {-1, 200000000, false, false},
        {200000000, -7, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsPictureSizeAllowed(c.w, c.h), c.bAllowed) << c.w << "x" << c.h;
        EXPECT_EQ(IsPictureTooLarge(c.w, c.h), c.bTooLarge) << c.w << "x" << c.h;
    }
}

TEST(PictureSize, SignatureTellsFilesThatCanBePicturesFromThoseThatPlainlyAreNot)
{
    const struct
    {
        // Heads may be shorter than the signature they begin, like the single 0xFF, or empty,
        // where data() may be null; the length has to be checked before any byte is read.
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
    // The bytes are printed as they are, so a failing binary head may show up as unreadable
    // characters.
    for (const auto& c : cases)
        EXPECT_EQ(HasPictureSignature(c.head.data(), c.head.size()), c.bPicture)
            << std::string(c.head.begin(), c.head.end());
}
