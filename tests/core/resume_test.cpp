// resume_test.cpp: the kept game's text read back, and every damaged or foreign text refused.
#include <gtest/gtest.h>

#include <random>

#include "core/resume.h"

namespace
{
// A valid, unsolved game on 3 by 2 cells that the tests copy and then change. The edits in
// DamagedOrForeignTextIsRefused search its text for pieces such as "Cols=3" and "Seconds=3725", so
// a value changed here must be changed there too.
KeptGame Sample()
{
    KeptGame game;
    game.picture.strName = "Sommer am See.jpg";
    game.picture.nBytes = 123456;
    game.picture.nModified = 1765000000;
    game.board.nPieceSize = 80;
    game.board.bSquare = true;
    game.board.nCols = 3;
    game.board.nRows = 2;
    // One entry for each of the 3 * 2 cells: the numbers 0 to 5 once each, with 0 in front. The
    // order must not be 0 to 5, which CanResume would refuse as solved.
    game.map = {0, 4, 2, 5, 1, 3};
    game.nClip = 4;
    game.nSeconds = 3725;
    return game;
}

// Compares field by field, so a field added to KeptGame must be added here, or the tests that read
// a text back would not notice its loss.
bool Same(const KeptGame& a, const KeptGame& b)
{
    return a.picture == b.picture && a.board == b.board && a.map == b.map &&
           a.nClip == b.nClip && a.nSeconds == b.nSeconds && a.undo == b.undo;
}
}

TEST(KeptGame, TextReadsBackTheSameGame)
{
    // -1 is the one value accepted below 1; 1 and 5 are the ends of the range on six cells.
    for (int clip : {-1, 1, 5})
    {
        KeptGame game = Sample();
        game.nClip = clip;
        // Off for -1 and on for 1 and 5, so both states of the flag are written and read.
        game.board.bSquare = clip > 0;
        const wxString text = KeptGameText(game);
        // Empty text is how KeptGameText refuses a game.
        ASSERT_FALSE(text.empty());
        KeptGame read;
        ASSERT_TRUE(ReadKeptGame(text, read)) << text;
        EXPECT_TRUE(Same(game, read)) << text;
    }
}

TEST(KeptGame, SwapsToUndoReadBackAndAFileWithoutThemHasNone)
{
    KeptGame game = Sample();
    const wxString before = KeptGameText(game);
    // A game with nothing to undo is written as before there was undo.
    EXPECT_FALSE(before.Contains("Undo"));
    KeptGame read;
    // Filled beforehand, so the test fails if reading a text without swaps leaves the old ones in
    // place.
    read.undo = {{1, 2}};
    ASSERT_TRUE(ReadKeptGame(before, read));
    EXPECT_TRUE(read.undo.empty());

    // The shortest lists and the longest one allowed.
    for (int n : {1, 2, UNDO_DEPTH})
    {
        game.undo.clear();
        // Gives {1, 3}, {2, 4}, {3, 5}, {4, 1}, {5, 2} and round again: both cells stay within 1
        // to 5 and never meet.
        for (int k = 0; k < n; ++k)
            game.undo.push_back({1 + k % 5, 1 + (k + 2) % 5});
        const wxString text = KeptGameText(game);
        // The swaps come after everything else, so the text without them is the start of the text
        // with them.
        ASSERT_TRUE(text.StartsWith(before)) << text;
        ASSERT_TRUE(ReadKeptGame(text, read)) << text;
        EXPECT_TRUE(Same(game, read)) << text;
    }
}

TEST(KeptGame, SwapsToUndoOutsideThePlayedCellsAreRefused)
{
    const wxString good = KeptGameText(Sample());
    // Each line is added to a good text and breaks a rule: no pair, half a pair, cell 0, a cell
    // past 5, a cell swapped with itself, stray spaces, a second Undo line, or no line end.
    const wxString cases[] = {
        "Undo=\n", "Undo=1\n", "Undo=1 2 3\n", "Undo=0 2\n", "Undo=2 6\n", "Undo=2 2\n",
        "Undo=1  2\n", "Undo=1 2 \n", "Undo=-1 2\n", "Undo=1 2\nUndo=1 2\n", "Undo=1 2",
    };
    for (const wxString& line : cases)
    {
        KeptGame game;
        EXPECT_FALSE(ReadKeptGame(good + line, game)) << line;
    }
    KeptGame deep = Sample();
    // The swap itself is valid, so only the count, one over the depth, can be the reason for
    // refusal.
    deep.undo.assign(UNDO_DEPTH + 1, CellSwap{1, 2});
    EXPECT_TRUE(KeptGameText(deep).empty());
}

TEST(KeptGame, GamesThatBreakTheRulesAreNotWritten)
{
    // Takes a plain function pointer, so the lambdas passed in must not capture anything.
    const auto broken = [](void (*change)(KeptGame&)) {
        KeptGame game = Sample();
        change(game);
        return KeptGameText(game).empty();
    };
    EXPECT_TRUE(broken([](KeptGame& g) { g.picture.strName = "two\nlines.png"; }));
    EXPECT_TRUE(broken([](KeptGame& g) { g.picture.strName = ""; }));
    EXPECT_TRUE(broken([](KeptGame& g) { g.map = {1, 0, 2, 5, 4, 3}; }));  // the eye's piece moved
    EXPECT_TRUE(broken([](KeptGame& g) { g.map = {0, 1, 1, 5, 4, 3}; }));  // not a permutation
    EXPECT_TRUE(broken([](KeptGame& g) { g.map.pop_back(); }));
    EXPECT_TRUE(broken([](KeptGame& g) { g.nClip = 0; }));  // the eye cell
    EXPECT_TRUE(broken([](KeptGame& g) { g.nClip = 6; }));
    EXPECT_TRUE(broken([](KeptGame& g) { g.nSeconds = -1; }));
}

TEST(KeptGame, DamagedOrForeignTextIsRefused)
{
    const wxString good = KeptGameText(Sample());
    // Replaces the first match only. The count must be 1, or the text was not found and the case
    // would test an undamaged game.
    const auto edited = [&](const wxString& from, const wxString& to) {
        wxString text = good;
        EXPECT_EQ(text.Replace(from, to, false), 1u) << from;
        return text;
    };
    // Numbers must stand exactly as they are written: " 3" and "03" are refused although both mean
    // 3. With "Cols=2" there are 4 cells for 6 map entries.
    const wxString cases[] = {
        wxString(),
        "[General]\nPiece_Size=80\n",
        good.Left(good.size() - 1),                        // cut off before its last line end
        good.Left(good.size() / 2),                        // cut off in the middle
        good + "Extra=1\n",
        edited("Puzzle kept game 1", "Puzzle kept game 2"),
        edited("\n", "\r\n"),
        edited("Cols=3", "Cols=2"),                        // the map no longer fits
        edited("Cols=3", "Cols= 3"),
        edited("Cols=3", "Cols=03"),
        edited("Cols=3", "Cols=-3"),
        edited("Rows=2", "Rows=999999999999999999999"),
        edited("Piece_Size=80", "Piece_Size=0"),
        edited("Use_Square=1", "Use_Square=yes"),
        edited("Map=0 4 2 5 1 3", "Map=0 4 2 5 1 3 "),
        edited("Map=0 4 2 5 1 3", "Map=0 4  2 5 1 3"),
        edited("Map=0 4 2 5 1 3", "Map=0 4 2 5 1 6"),
        edited("Map=0 4 2 5 1 3", "Map=0 4 2 5 1"),
        edited("Map=0 4 2 5 1 3", "Map=0 4 2 5 1 3 0"),
        edited("Clip=4", "Clip=-0"),
        edited("Clip=4", "Clip=-2"),
        edited("Seconds=3725", "Seconds=-1"),
        edited("Seconds=3725", "Seconds=3725x"),
        edited("Seconds=3725", "Seconds=99999999999"),
        edited("Picture_Bytes=123456", "Picture_Bytes=-1"),
        edited("Picture=", "Picture_Name="),
    };
    for (const wxString& text : cases)
    {
        KeptGame game = Sample();
        // Differs from the 3725 in the texts, so a reader that fills in the game before it finds
        // the damage is caught.
        game.nSeconds = 7;
        EXPECT_FALSE(ReadKeptGame(text, game)) << text;
        EXPECT_EQ(game.nSeconds, 7) << "changed by a refused text";
    }
}

// Random damage to a good text: never a crash, and whatever is accepted is a
// game the board could play.
TEST(KeptGame, RandomDamageNeverGivesABrokenGame)
{
    // Edited as bytes, so that the damage can also break the UTF-8 itself; the byte \xff in the
    // alphabet never occurs in valid UTF-8.
    const std::string good(KeptGameText(Sample()).utf8_str());
    const char alphabet[] = "0123456789 -=\n\rMapClipSeconds\xff";
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 rng(14);
    for (int round = 0; round < 6000; ++round)
    {
        std::string text = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // The check for empty text keeps the modulo by its size from dividing by zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = rng() % text.size();
            switch (rng() % 3)
            {
            // The - 1 leaves out the terminating null.
            case 0: text[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            case 1: text.erase(at, 1 + rng() % 3); break;
            default: text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
        }
        KeptGame game;
        if (!ReadKeptGame(wxString::FromUTF8(text.data(), text.size()), game))
            continue;
        const int nCells = game.board.nCols * game.board.nRows;
        // Must stop the test on failure, since the next line reads map[0].
        ASSERT_EQ(static_cast<int>(game.map.size()), nCells) << text;
        ASSERT_EQ(game.map[0], 0) << text;
        ASSERT_TRUE(game.nClip == -1 || (game.nClip > 0 && game.nClip < nCells)) << text;
        // Whatever the reader accepts, the writer must accept too.
        ASSERT_FALSE(KeptGameText(game).empty()) << text;
    }
}

TEST(KeptGame, ResumedOnlyForTheSamePictureAndBoardAndWhileUnsolved)
{
    const KeptGame game = Sample();
    EXPECT_TRUE(CanResume(game, game.picture, game.board));

    PictureIdentity picture = game.picture;
    picture.strName = "sommer am see.jpg";
    EXPECT_FALSE(CanResume(game, picture, game.board));
    // Set back before each change, so that a single field is the reason for each refusal.
    picture = game.picture;
    ++picture.nBytes;
    EXPECT_FALSE(CanResume(game, picture, game.board));
    picture = game.picture;
    // An older time is refused as well as a newer one would be: the times must be equal.
    --picture.nModified;
    EXPECT_FALSE(CanResume(game, picture, game.board));

    BoardIdentity board = game.board;
    board.nPieceSize = 81;
    EXPECT_FALSE(CanResume(game, game.picture, board));
    board = game.board;
    board.bSquare = false;
    EXPECT_FALSE(CanResume(game, game.picture, board));
    board = game.board;
    // Still six cells, so the map would fit; comparing the number of cells would not be enough.
    board.nCols = 2;
    board.nRows = 3;
    EXPECT_FALSE(CanResume(game, game.picture, board));

    KeptGame won = game;
    // Every piece in its own cell; picture and board match, so only being solved can refuse it.
    won.map = {0, 1, 2, 3, 4, 5};
    won.nClip = -1;
    EXPECT_FALSE(CanResume(won, won.picture, won.board));
}
