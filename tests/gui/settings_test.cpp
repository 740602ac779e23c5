// settings_test.cpp: Puzzle.ini as read, repaired and written back, and the times the board takes from it.
#include "harness.h"

#include <wx/ffile.h>
#include <wx/filefn.h>

#include "app/globals.h"
#include "board/canvas.h"
#include "settings/options.h"

namespace
{
wxString FileText(const wxString& name)
{
    wxFFile file(name, "r");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text);
    return text;
}

wxString Ini(const char* piece, const char* select, const char* press, const char* square)
{
    return wxString::Format("Piece_Size=%s\nSelect_Time=%s\nPress_Time=%s\nUse_Square=%s\n", piece,
                            select, press, square);
}

const char* const defaultFile = "Piece_Size=80\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n";
}

// The settings are prepared before anything reads them; a test builds the
// window itself when it needs the board.
class SettingsTest : public GuiTest
{
protected:
    SettingsTest() { buildWindow = false; }
};

TEST_F(SettingsTest, FirstStartWritesTheFourDefaultLinesAndTheBoardTakesTheirTimes)
{
    Build();
    EXPECT_EQ(FileText("Puzzle.ini"), defaultFile);
    EXPECT_EQ(Canvas()->m_nSelectTime, 2000);
    EXPECT_EQ(Canvas()->m_nPressTime, 2000);
}

TEST_F(SettingsTest, BoardTakesItsTimesFromTheFileWhenBuilt)
{
    WriteSettings("Select_Time=700\nPress_Time=300\n");
    Build();
    EXPECT_EQ(Canvas()->m_nSelectTime, 700);
    EXPECT_EQ(Canvas()->m_nPressTime, 300);
}

TEST_F(SettingsTest, SquareFlagIsTrueUntilTheFileIsRead)
{
    WriteSettings(Ini("80", "2000", "2000", "0"));
    EXPECT_TRUE(MyOptions::IsSquare());
    EXPECT_EQ(FileText("Puzzle.ini"), Ini("80", "2000", "2000", "0"));
    MyOptions::GetPieceSize();
    EXPECT_FALSE(MyOptions::IsSquare());
}

TEST_F(SettingsTest, FileContentsGiveTheseValuesAndAreWrittenBackSo)
{
    struct Case
    {
        wxString in;
        int piece, select, press;
        bool square;
        wxString out; // empty: the file is left as it was
    } cases[] = {
        {Ini("0080", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("40", "1", "1", "1"), 40, 1, 1, true, ""},
        {Ini("640", "2000", "2000", "1"), 640, 2000, 2000, true, ""},
        {Ini("120px", "2000", "2000", "1"), 120, 2000, 2000, true, ""},
        {Ini("80", "2000", "2000", "yes"), 80, 2000, 2000, true, defaultFile},
        {Ini("80", "2000", "2000", "0"), 80, 2000, 2000, false, ""},
        {"Press_Time=500\n", 80, 2000, 500, true,
         "Press_Time=500\nPiece_Size=80\nSelect_Time=2000\nUse_Square=1\n"},
        // Values the game cannot use give the defaults; the player's text stays.
        {Ini("80", "", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("10", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("641", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("-80", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("80", "0", "-5", "1"), 80, 2000, 2000, true, ""},
        {Ini("\"120\"", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {Ini("$HOME", "2000", "2000", "1"), 80, 2000, 2000, true, ""},
        {"# kept by hand\nColour=blue\nPiece_Size=120\n", 120, 2000, 2000, true,
         "# kept by hand\nColour=blue\nPiece_Size=120\nSelect_Time=2000\nPress_Time=2000\n"
         "Use_Square=1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        MyOptions::m_strPieceSize.clear();
        MyOptions::m_strSelect.clear();
        MyOptions::m_strButton.clear();
        MyOptions::m_bUseSquare = true;
        WriteSettings(c.in);
        EXPECT_EQ(MyOptions::GetPieceSize(), c.piece);
        EXPECT_EQ(MyOptions::GetSelectTime(), c.select);
        EXPECT_EQ(MyOptions::GetButtonTime(), c.press);
        EXPECT_EQ(MyOptions::IsSquare(), c.square);
        EXPECT_EQ(FileText("Puzzle.ini"), c.out.empty() ? c.in : c.out);
    }
}

TEST_F(SettingsTest, UnwritableFileLeavesTheDefaultsInMemory)
{
    // Root writes anywhere, but not a file over a folder.
    ASSERT_TRUE(wxMkdir("Puzzle.ini"));
    Build();
    EXPECT_EQ(Canvas()->m_nSelectTime, 2000);
    EXPECT_EQ(Canvas()->m_nPressTime, 2000);
    EXPECT_EQ(MyOptions::GetPieceSize(), 80);
    EXPECT_TRUE(MyOptions::IsSquare());
    EXPECT_EQ(MyOptions::m_strPieceSize, "80");
    EXPECT_TRUE(wxDirExists("Puzzle.ini"));
}
