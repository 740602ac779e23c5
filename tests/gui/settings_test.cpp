// settings_test.cpp: Puzzle.ini as read, repaired and written back, and the times the board takes from it.
#include "harness.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/strconv.h>

#include "app/globals.h"
#include "board/canvas.h"
#include "settings/options.h"

namespace
{
// The values go in as raw text, not numbers, so a case can hold what no number could: an empty
// value, "120px" or "yes".
wxString Ini(const char* piece, const char* select, const char* press, const char* square)
{
    return wxString::Format("Piece_Size=%s\nSelect_Time=%s\nPress_Time=%s\nUse_Square=%s\n", piece,
                            select, press, square);
}

// Same text as Ini("80", "2000", "2000", "1"). Both the first start and the repair of an unusable
// Use_Square must produce it byte for byte, line order included.
const char* const defaultFile = "Piece_Size=80\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n";
}

// The settings are prepared before anything reads them; a test builds the
// window itself when it needs the board.
class SettingsTest : public GuiTest
{
protected:
    // Set in the constructor because gtest runs that before SetUp, so the flag is already in place
    // when the fixture is set up.
    SettingsTest() { buildWindow = false; }
};

TEST_F(SettingsTest, FirstStartWritesTheFourDefaultLinesAndTheBoardTakesTheirTimes)
{
    Build();
    EXPECT_EQ(ReadText("Puzzle.ini"), defaultFile);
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
    // IsSquare does not load the file by itself: it still says true here although the file says 0.
    EXPECT_TRUE(MyOptions::IsSquare());
    EXPECT_EQ(ReadText("Puzzle.ini"), Ini("80", "2000", "2000", "0"));
    // Called for its side effect, the result is dropped: asking for the piece size reads the file,
    // and that read also sets the square flag.
    MyOptions::GetPieceSize();
    EXPECT_FALSE(MyOptions::IsSquare());
}

TEST_F(SettingsTest, FileContentsGiveTheseValuesAndAreWrittenBackSo)
{
    // Sizes 40 and 640 are accepted, while 10 and 641 fall back to 80. Leading digits are enough,
    // so "120px" gives 120, but a quote, a dollar sign or a minus in front gives the default. An
    // unusable size or time keeps its text in the file, whereas Use_Square=yes is rewritten as 1.
    // Keys that are absent are appended after the existing lines.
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
        // The settings are static and outlive a case. Emptied strings make the getters go back to
        // the new file, and the flag starts from true instead of the false left by the
        // Use_Square=0 case.
        MyOptions::m_strPieceSize.clear();
        MyOptions::m_strSelect.clear();
        MyOptions::m_strButton.clear();
        MyOptions::m_bUseSquare = true;
        WriteSettings(c.in);
        // This has to come before the IsSquare check, which reports the file's flag only after a
        // getter has caused a read.
        EXPECT_EQ(MyOptions::GetPieceSize(), c.piece);
        EXPECT_EQ(MyOptions::GetSelectTime(), c.select);
        EXPECT_EQ(MyOptions::GetButtonTime(), c.press);
        EXPECT_EQ(MyOptions::IsSquare(), c.square);
        EXPECT_EQ(ReadText("Puzzle.ini"), c.out.empty() ? c.in : c.out);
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
    // The default is stored as text in the static member too, not just returned by the getter.
    EXPECT_EQ(MyOptions::m_strPieceSize, "80");
    EXPECT_TRUE(wxDirExists("Puzzle.ini"));
}

namespace
{
// A file that can't be opened gives an empty string, the same as an empty file. Appending by count
// keeps zero bytes, which UTF-16 text is full of.
std::string Bytes(const char* name)
{
    std::string bytes;
    if (FILE* file = fopen(name, "rb"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file)) > 0)
            bytes.append(buf, n);
        fclose(file);
    }
    return bytes;
}

// Returns void because gtest's ASSERT macros need that. A failed open leaves only this helper; the
// calling test carries on with the failure recorded.
void PutBytes(const char* name, const std::string& bytes)
{
    FILE* file = fopen(name, "wb");
    ASSERT_TRUE(file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A file as it stands on disk: a rewrite shows in the inode and the time
// even when the bytes come out the same.
struct FileState
{
    std::string bytes;
    ino_t inode;
    long long mtimeNs;
    uid_t uid;
    gid_t gid;
    mode_t mode;

    static FileState Of(const char* name)
    {
        // stat follows links, so a link's name gives the state of its target. For a missing file
        // the fields stay zero.
        struct stat st = {};
        stat(name, &st);
        // Seconds and nanoseconds are joined into one number, 2 s and 5 ns becoming 2000000005, so
        // two writes within the same second can still differ.
        return {Bytes(name), st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                st.st_uid, st.st_gid, st.st_mode};
    }
    bool operator==(const FileState& o) const
    {
        return bytes == o.bytes && inode == o.inode && mtimeNs == o.mtimeNs && uid == o.uid &&
               gid == o.gid && mode == o.mode;
    }
};

void ForgetSettings()
{
    MyOptions::m_strPieceSize.clear();
    MyOptions::m_strSelect.clear();
    MyOptions::m_strButton.clear();
    MyOptions::m_bUseSquare = true;
}

// Holds all four keys, so nothing needs appending. The zeros in 0080, the note, the unknown key
// and the extra group would each show up in the bytes if the file were regenerated from the parsed
// values.
const char* const completeFile = "# the player's note\nPiece_Size=0080\nSelect_Time=700\n"
                                 "Press_Time=300\nUse_Square=0\nColour=blue\n[Other]\nkey=1\n";
}

TEST_F(SettingsTest, CompleteFileIsNotTouchedByReadsOrAnUnchangedWrite)
{
    PutBytes("Puzzle.ini", completeFile);
    const FileState before = FileState::Of("Puzzle.ini");
    LogCapture log;
    Build();
    EXPECT_EQ(Canvas()->m_nSelectTime, 700);
    EXPECT_EQ(MyOptions::GetPieceSize(), 80);
    EXPECT_FALSE(MyOptions::IsSquare());
    // As the options dialog reads when it opens, and writes on an OK that
    // changed nothing.
    MyOptions::ReadConfig();
    MyOptions::WriteConfig();
    EXPECT_TRUE(FileState::Of("Puzzle.ini") == before) << Bytes("Puzzle.ini");
    EXPECT_EQ(log.All(), "");
}

TEST_F(SettingsTest, WriteGoesThroughALinkToItsTargetWithOwnerAndModeKept)
{
    ASSERT_TRUE(wxMkdir("real"));
    PutBytes("real/settings.ini", "Piece_Size=120\n");
    ASSERT_EQ(chmod("real/settings.ini", 0640), 0);
    // Giving a file to another owner needs root privileges; without them the test stops here.
    ASSERT_EQ(chown("real/settings.ini", 4321, 4322), 0);
    ASSERT_EQ(symlink("real/settings.ini", "Puzzle.ini"), 0);
    const FileState before = FileState::Of("real/settings.ini");

    EXPECT_EQ(MyOptions::GetPieceSize(), 120);
    struct stat link = {};
    // lstat looks at the link itself, where stat would report the target and hide a link replaced
    // by a plain file.
    ASSERT_EQ(lstat("Puzzle.ini", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    const FileState after = FileState::Of("real/settings.ini");
    EXPECT_EQ(after.bytes, "Piece_Size=120\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n");
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(after.mode, before.mode);
    // Nothing left beside it.
    EXPECT_EQ(wxFindFirstFile("real/*"), "real/settings.ini");
    // Continues the search begun by wxFindFirstFile; an empty name means there was no second
    // match, such as a leftover temporary file.
    EXPECT_EQ(wxFindNextFile(), "");
}

TEST_F(SettingsTest, ReadOnlyFileIsLeftAsItIsAndItsValuesAreUsed)
{
    PutBytes("Puzzle.ini", "Piece_Size=120\n");
    // Mode bits alone don't stop root from writing, so under root the unchanged state checked
    // below doesn't come from the system refusing the write.
    ASSERT_EQ(chmod("Puzzle.ini", 0444), 0);
    const FileState before = FileState::Of("Puzzle.ini");
    LogCapture log;
    Build();
    EXPECT_EQ(MyOptions::GetPieceSize(), 120);
    EXPECT_EQ(Canvas()->m_nSelectTime, 2000);
    MyOptions::m_strSelect = "900";
    MyOptions::WriteConfig();
    EXPECT_TRUE(FileState::Of("Puzzle.ini") == before) << Bytes("Puzzle.ini");
    // The file has no Select_Time line, so 900 can only come from memory: the skipped write did
    // not discard it.
    EXPECT_EQ(MyOptions::GetSelectTime(), 900);
    EXPECT_EQ(log.All(), "");
}

TEST_F(SettingsTest, FileWithAByteOrderMarkKeepsItsValuesAndItsForm)
{
    // The ë is encoded differently in UTF-8 and UTF-16, so a rewrite in the wrong encoding changes
    // the bytes of a line the settings don't use.
    const wxString text = wxString::FromUTF8("Name=Zoë\nPiece_Size=120\nSelect_Time=700\n");
    const wxString written = text + "Press_Time=2000\nUse_Square=1\n";
    struct Form
    {
        const char* label;
        std::string mark;
        std::shared_ptr<wxMBConv> conv;
    } forms[] = {
        {"UTF-16LE", "\xFF\xFE", std::make_shared<wxMBConvUTF16LE>()},
        {"UTF-16BE", "\xFE\xFF", std::make_shared<wxMBConvUTF16BE>()},
        {"UTF-8", "\xEF\xBB\xBF", std::make_shared<wxMBConvUTF8>()},
    };
    auto encode = [](const Form& form, const wxString& s) {
        size_t n = 0;
        // The length is passed on explicitly because UTF-16 puts a zero byte beside each ASCII
        // letter; a string built up to the first zero would end after one byte or none.
        const wxCharBuffer body = form.conv->cWC2MB(s.wc_str(), s.length(), &n);
        return form.mark + std::string(body.data(), n);
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.label);
        PutBytes("Puzzle.ini", encode(form, text));
        // The first read appends the two missing lines, the second starts from that result.
        // Expecting the same bytes both times rules out a second mark or repeated lines.
        for (int read = 0; read < 2; ++read)
        {
            ForgetSettings();
            EXPECT_EQ(MyOptions::GetPieceSize(), 120);
            EXPECT_EQ(MyOptions::GetSelectTime(), 700);
            EXPECT_EQ(MyOptions::GetButtonTime(), 2000);
            EXPECT_EQ(Bytes("Puzzle.ini"), encode(form, written)) << "read " << read;
        }
    }
}

TEST_F(SettingsTest, MalformedLinesRaiseNoBoxAndStayInTheFile)
{
    const std::string lines = "=5\nno equals sign\n = 7\n[unclosed\n";
    // Piece_Size stands first, ahead of the broken lines and outside the unclosed group. Its
    // newline also lets the search for "\n=5\n" match.
    PutBytes("Puzzle.ini", "Piece_Size=120\n" + lines);
    // Both captures start before Build, so they cover the first read of the file as well as the
    // explicit one.
    StderrCapture err;
    LogCapture log;
    Build();
    EXPECT_EQ(MyOptions::GetPieceSize(), 120);
    MyOptions::ReadConfig();
    EXPECT_EQ(log.All(), "");
    // The toolkit's words about them are kept for whoever looks.
    EXPECT_NE(err.Text().find("'=' expected"), std::string::npos) << err.Text();
    // The newlines on both sides make each search match a whole line, so the leading space of " =
    // 7" must survive too.
    for (const char* line : {"\n=5\n", "\nno equals sign\n", "\n = 7\n", "\n[unclosed\n"})
        EXPECT_NE(Bytes("Puzzle.ini").find(line), std::string::npos) << Bytes("Puzzle.ini");
}
