// picture_order_test.cpp: the next picture: start-up patterns, name order without case, round the folder.
#include <clocale>
#include <string>
#include <gtest/gtest.h>

#include "core/picture_order.h"

TEST(PictureOrder, PicturesAreTheStartupSearchsPatternsInAnyCase)
{
    // Only the ending decides, so a name that is nothing but the extension counts too, and so does
    // one with several dots.
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "d.gif", "e.PNG", "f.bmp", "g.tif",
                             "h.TIFF", ".png", "x.y.png"})
        EXPECT_TRUE(IsPictureName(name)) << name;
    // The extension must close the name and keep its dot: "a.jpgx" goes on after it, "a.png.txt"
    // ends in another one, and "png" has no dot.
    for (const char* name : {"Puzzle.ini", "a.jpgx", "a.pcx", "a.wmf", "png", "a.png.txt", ""})
        EXPECT_FALSE(IsPictureName(name)) << name;
}

TEST(PictureOrder, StartsAfterTheCurrentAndGoesRound)
{
    // Unsorted on purpose, with files that aren't pictures. An order by character codes would put
    // "Charlie.gif" before "alpha.jpg".
    const std::vector<wxString> folder = {"delta.PNG", "Puzzle.ini", "alpha.jpg", "Charlie.gif",
                                          "bravo.tif", "notes.txt"};
    struct Case
    {
        // The current picture comes last in the result, after every other one. A name not found in
        // the folder starts the round at the first picture.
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
    // The two names are equal without case, so a second comparison has to settle them; otherwise
    // the result would follow the order of the input, which the two calls below swap.
    const std::vector<wxString> expected = {"A.png", "a.png", "b.png"};
    EXPECT_EQ(NextPictureOrder({"b.png", "a.png", "A.png"}, "b.png"), expected);
    EXPECT_EQ(NextPictureOrder({"a.png", "A.png", "b.png"}, "b.png"), expected);
    EXPECT_TRUE(NextPictureOrder({"Puzzle.ini"}, "").empty());
}

// Under a Turkish locale, I lowers to a dotless i; names are still matched and
// ordered by the letters A to Z alone.
TEST(PictureOrder, TurkishLocaleFindsNamesWithCapitalI)
{
    // Copied into a string because later setlocale calls may overwrite the text that the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A failed call returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        GTEST_SKIP() << "no tr_TR.UTF-8 locale (scripts/deps.sh test makes it)";
    for (const char* name : {"PICTURE.GIF", "SCAN.TIF", "SCAN.TIFF", "IMAGE.JPG", "I.BMP"})
        EXPECT_TRUE(IsPictureName(name)) << name;
    // The position of the matching pattern is checked too, so a match with the wrong one doesn't
    // pass.
    EXPECT_EQ(PicturePatternOf("SCAN.TIFF"), 6);
    EXPECT_EQ(PicturePatternOf("PICTURE.GIF"), 2);
    const std::vector<wxString> order = {"ice.png", "Ink.png", "JAM.png"};
    EXPECT_EQ(NextPictureOrder({"JAM.png", "Ink.png", "ice.png"}, ""), order);
    // The locale belongs to the whole process and would otherwise carry over into the tests that
    // run after this one.
    std::setlocale(LC_ALL, before.c_str());
}
