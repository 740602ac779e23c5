// picture_size_test.cpp: the pixel limit.
#include <gtest/gtest.h>

#include "core/picture_size.h"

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
