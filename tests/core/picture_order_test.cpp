// picture_order_test.cpp: the next picture: start-up patterns, name order without case, round the folder.
#include <gtest/gtest.h>

#include "core/picture_order.h"

TEST(PictureOrder, PicturesAreTheStartupSearchsPatternsInAnyCase)
{
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "d.gif", "e.PNG", "f.bmp", "g.tif",
                             "h.TIFF", ".png", "x.y.png"})
        EXPECT_TRUE(IsPictureName(name)) << name;
    for (const char* name : {"Puzzle.ini", "a.jpgx", "a.pcx", "a.wmf", "png", "a.png.txt", ""})
        EXPECT_FALSE(IsPictureName(name)) << name;
}

TEST(PictureOrder, StartsAfterTheCurrentAndGoesRound)
{
    const std::vector<wxString> folder = {"delta.PNG", "Puzzle.ini", "alpha.jpg", "Charlie.gif",
                                          "bravo.tif", "notes.txt"};
    struct Case
    {
        const char* current;
        std::vector<wxString> order;
    } cases[] = {
        {"alpha.jpg", {"bravo.tif", "Charlie.gif", "delta.PNG", "alpha.jpg"}},
        {"Charlie.gif", {"delta.PNG", "alpha.jpg", "bravo.tif", "Charlie.gif"}},
        {"delta.PNG", {"alpha.jpg", "bravo.tif", "Charlie.gif", "delta.PNG"}},
        // A picture not from the folder (pasted, or loaded from elsewhere).
        {"", {"alpha.jpg", "bravo.tif", "Charlie.gif", "delta.PNG"}},
        {"gone.png", {"alpha.jpg", "bravo.tif", "Charlie.gif", "delta.PNG"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextPictureOrder(folder, c.current), c.order) << c.current;
}

TEST(PictureOrder, NamesThatDifferInCaseOnlyKeepAFixedOrder)
{
    const std::vector<wxString> expected = {"A.png", "a.png", "b.png"};
    EXPECT_EQ(NextPictureOrder({"b.png", "a.png", "A.png"}, "b.png"), expected);
    EXPECT_EQ(NextPictureOrder({"a.png", "A.png", "b.png"}, "b.png"), expected);
    EXPECT_TRUE(NextPictureOrder({"Puzzle.ini"}, "").empty());
}
