// reliability_test.cpp: bad pictures, bad settings files, every board size, and files kept whole when a disk is full.
#include "harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/quantize.h>
#include <wx/statusbr.h>

#include "app/decoder_process.h"
#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/fitting.h"
#include "core/geometry.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// A message the program itself gives about pictures.
bool HasOwnPictureMessage(const LogCapture& log)
{
    return log.HasPrefix("Couldn't load image") || log.HasPrefix("No bitmap data");
}

std::string FileBytes(const wxString& name)
{
    wxFFile file(name, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return bytes;
    char buffer[65536];
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    return bytes;
}

void WriteBytes(const wxString& name, const std::string& bytes)
{
    wxFFile file(name, "wb");
    file.Write(bytes.data(), bytes.size());
}

std::string Encoded(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), out.GetLength());
}

// The names in a folder, sorted, to see that nothing was left behind.
std::vector<wxString> FolderNames(const wxString& path)
{
    std::vector<wxString> names;
    wxDir folder(path);
    wxString name;
    for (bool more = folder.GetFirst(&name); more; more = folder.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPermutation(std::vector<int> map)
{
    std::sort(map.begin(), map.end());
    for (size_t k = 0; k < map.size(); ++k)
        if (map[k] != static_cast<int>(k))
            return false;
    return true;
}

// PNG chunk: length, type, data, and the CRC that libpng checks.
void PutBe32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
    {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

std::string PngChunk(const char* type, const std::string& data)
{
    const std::string body = std::string(type, 4) + data;
    std::string chunk;
    PutBe32(chunk, static_cast<uint32_t>(data.size()));
    chunk += body;
    PutBe32(chunk, Crc32(body));
    return chunk;
}

// A well-formed PNG start whose header claims width x height RGB pixels.
std::string PngClaiming(uint32_t width, uint32_t height)
{
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IEND", std::string());
}

// A GIF of a 16x16 screen whose one frame claims width x height pixels,
// after a comment of about commentBytes.
std::string GifWithFrame(unsigned width, unsigned height, size_t commentBytes = 0)
{
    auto le16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    std::string gif = "GIF89a" + le16(16) + le16(16) + std::string("\x80\0\0", 3);
    gif += std::string(6, '\0'); // two colours
    if (commentBytes > 0)
    {
        gif += "\x21\xFE";
        for (size_t n = 0; n < commentBytes; n += 255)
            gif += char(255) + std::string(255, 'c');
        gif += '\0';
    }
    gif += "," + le16(0) + le16(0) + le16(width) + le16(height) + std::string(1, '\0');
    gif += std::string("\x02\x02\x44\x01\0;", 6); // a little picture data, then the end
    return gif;
}

// picture as a JPEG whose frame header follows more than 256 KB of metadata
// segments; claimed, when not 0, replaces both sides its frame header states.
std::string JpegAfterMetadata(const wxImage& picture, unsigned claimed)
{
    std::string jpeg = Encoded(picture, wxBITMAP_TYPE_JPEG);
    auto be16 = [](size_t v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
    for (size_t i = 2; claimed && i + 9 < jpeg.size();
         i += 2 + (static_cast<unsigned char>(jpeg[i + 2]) << 8 |
                   static_cast<unsigned char>(jpeg[i + 3])))
    {
        const unsigned char marker = jpeg[i + 1];
        if (marker == 0xC0 || marker == 0xC2)
        {
            jpeg.replace(i + 5, 4, be16(claimed) + be16(claimed));
            break;
        }
    }
    std::string metadata;
    for (int k = 0; k < 5; ++k)
        metadata += "\xFF\xE1" + be16(65535) + std::string(65533, 'm');
    return jpeg.substr(0, 2) + metadata + jpeg.substr(2);
}

// A game reading a FIFO would wait for a writer for ever; this opens the far
// end now and then once the wait has gone on too long, so that such a game
// fails the test instead of hanging it.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const std::string& path)
    {
        if (path.empty())
            return;
        m_thread = std::thread([this, path] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_bDone; }))
                return;
            m_bFired = true;
            while (!m_cv.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_bDone; }))
            {
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            }
        });
    }
    ~FifoWatchdog() { Stop(); }

    // True when the game was found waiting on the FIFO.
    bool Stop()
    {
        if (m_thread.joinable())
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bDone = true;
            }
            m_cv.notify_all();
            m_thread.join();
        }
        return m_bFired;
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    std::atomic<bool> m_bFired{false};
};

// Everything a refused picture must leave as it was.
struct Game
{
    const wxBitmap* pBitmap;
    wxImage pixels;
    std::vector<int> map;
    wxRect piece;
    wxString title, status;

    static Game Now()
    {
        return {g_Bitmap, g_Bitmap ? g_Bitmap->ConvertToImage() : wxImage(),
                frame->m_canvas->m_Map, frame->m_canvas->m_rectPiece, frame->GetTitle(),
                frame->GetStatusBar()->GetStatusText(0)};
    }
};

void ExpectSameGame(const Game& before)
{
    const Game now = Game::Now();
    EXPECT_EQ(now.pBitmap, before.pBitmap);
    ASSERT_TRUE(now.pixels.IsOk());
    EXPECT_EQ(now.pixels.GetSize(), before.pixels.GetSize());
    EXPECT_TRUE(SamePixels(now.pixels, wxRect(now.pixels.GetSize()), before.pixels,
                           wxRect(before.pixels.GetSize())));
    EXPECT_EQ(now.map, before.map);
    EXPECT_EQ(now.piece, before.piece);
    EXPECT_EQ(now.title, before.title);
    EXPECT_EQ(now.status, before.status);
}

// A board of at least one whole cell, within 960x640, holding the whole
// scaled picture, shuffled without moving the top-left piece.
void ExpectFittedBoard()
{
    const MyCanvas* canvas = frame->m_canvas;
    ASSERT_TRUE(IsPicture(g_Bitmap));
    const int pw = canvas->m_rectPiece.width, ph = canvas->m_rectPiece.height;
    EXPECT_GE(pw, 1);
    EXPECT_GE(ph, 1);
    EXPECT_GE(canvas->m_nCols, 1);
    EXPECT_GE(canvas->m_nRows, 1);
    EXPECT_EQ(canvas->m_nBoardWidth, pw * canvas->m_nCols);
    EXPECT_EQ(canvas->m_nBoardHeight, ph * canvas->m_nRows);
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(canvas->m_nBoardWidth, canvas->m_nBoardHeight));
    EXPECT_LE(canvas->m_nBoardWidth, BOARD_MAX_WIDTH);
    EXPECT_LE(canvas->m_nBoardHeight, BOARD_MAX_HEIGHT);
    ASSERT_EQ(static_cast<int>(canvas->m_Map.size()), canvas->GetCellCount());
    EXPECT_TRUE(IsPermutation(canvas->m_Map));
    EXPECT_EQ(canvas->m_Map[0], 0);
    EXPECT_EQ(canvas->m_nViewState, 1);
}

void PutOnClipboard(wxDataObject* data)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
}

void ClearClipboard()
{
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}
}

// ---------------------------------------------------------------------------
// Pictures the game may meet at start-up, through the load command, or on the
// clipboard.

enum class Thing
{
    Empty,
    CutPng,
    CutJpegHeader, // cut before the picture data starts
    CutJpegData,   // cut halfway through the picture data
    Text,
    HugeHeader,
    HugeGifFrame,
    HugeLateGifFrame, // after more than 256 KB of comment
    LongJpegMetadata,  // the frame header after more than 256 KB
    HugeJpegAfterMetadata,
    Folder,
    DanglingLink,
    Fifo,
    Picture
};

struct PictureCase
{
    const char* label;
    Thing thing;
    const char* name;
    wxSize size; // of the picture made, where one is
    bool bTaken; // becomes the new game
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.label;
}

class BadPictureTest : public GuiTest, public ::testing::WithParamInterface<PictureCase>
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        Canvas()->m_nShufflePauseMs = 0;
    }

    void TearDown() override
    {
        ClearClipboard();
        GuiTest::TearDown();
    }

    void Make(const PictureCase& c)
    {
        const wxImage picture = PatternImage(300, 200);
        switch (c.thing)
        {
        case Thing::Empty:
            WriteBytes(c.name, "");
            break;
        case Thing::CutPng:
        {
            const std::string png = Encoded(picture, wxBITMAP_TYPE_PNG);
            WriteBytes(c.name, png.substr(0, png.size() / 2));
            break;
        }
        case Thing::CutJpegHeader:
            WriteBytes(c.name, Encoded(picture, wxBITMAP_TYPE_JPEG).substr(0, 100));
            break;
        case Thing::CutJpegData:
        {
            const std::string jpeg = Encoded(picture, wxBITMAP_TYPE_JPEG);
            WriteBytes(c.name, jpeg.substr(0, jpeg.size() / 2));
            break;
        }
        case Thing::Text:
            WriteBytes(c.name, "just words, no picture\n");
            break;
        case Thing::HugeHeader:
            WriteBytes(c.name, PngClaiming(60000, 60000));
            break;
        case Thing::HugeGifFrame:
            WriteBytes(c.name, GifWithFrame(60000, 60000));
            break;
        case Thing::HugeLateGifFrame:
            WriteBytes(c.name, GifWithFrame(60000, 60000, 300 * 1024));
            break;
        case Thing::LongJpegMetadata:
            WriteBytes(c.name, JpegAfterMetadata(picture, 0));
            break;
        case Thing::HugeJpegAfterMetadata:
            WriteBytes(c.name, JpegAfterMetadata(picture, 20000));
            break;
        case Thing::Folder:
            ASSERT_TRUE(wxMkdir(c.name));
            break;
        case Thing::DanglingLink:
            ASSERT_EQ(symlink("nowhere.png", c.name), 0);
            break;
        case Thing::Fifo:
            ASSERT_EQ(mkfifo(c.name, 0600), 0);
            break;
        case Thing::Picture:
        {
            // A GIF holds at most 256 colours.
            wxImage image = PatternImage(c.size.x, c.size.y);
            if (wxString(c.name).EndsWith(".gif"))
            {
                ASSERT_TRUE(wxQuantize::Quantize(image, image, 256, nullptr,
                                                 wxQUANTIZE_FILL_DESTINATION_IMAGE));
            }
            ASSERT_TRUE(image.SaveFile(c.name));
            break;
        }
        }
    }

    // A game under way that a refused picture must leave alone.
    void StartGame()
    {
        FitPicture(PatternImage(300, 100));
        ASSERT_TRUE(IsPicture(g_Bitmap));
        frame->SetTitle("Puzzle from file earlier.png");
        frame->SetStatusText("Size: 960x320", 0);
    }
};

TEST_P(BadPictureTest, IsRefusedWithTheGameLeftAloneOrFittedToWholeCells)
{
    const PictureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Make(c));
    const wxString path = dir + "/" + c.name;

    enum Source
    {
        STARTUP,
        LOAD,
        PASTE
    };
    for (Source source : {STARTUP, LOAD, PASTE})
    {
        // Only a picture can be a bitmap on the clipboard.
        if (source == PASTE && c.thing != Thing::Picture)
            continue;
        SCOPED_TRACE(source == STARTUP ? "start-up" : source == LOAD ? "load" : "paste");
        ASSERT_NO_FATAL_FAILURE(StartGame());
        const Game before = Game::Now();
        if (source == PASTE)
            PutOnClipboard(new wxBitmapDataObject(wxBitmap(PatternImage(c.size.x, c.size.y))));

        LogCapture log;
        bool bResult = false;
        {
            FifoWatchdog watchdog(c.thing == Thing::Fifo ? std::string(path.utf8_str()) : "");
            if (source == STARTUP)
                frame->LoadDefaultImage();
            else if (source == LOAD)
                bResult = frame->LoadPictureFile(path);
            else
                bResult = frame->PastePicture();
            EXPECT_FALSE(watchdog.Stop()) << "the game waited on a FIFO";
        }
        Pump(20);

        if (c.bTaken)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectFittedBoard());
            EXPECT_FALSE(HasOwnPictureMessage(log));
            const wxString size =
                wxString::Format("Size: %ix%i", g_Bitmap->GetWidth(), g_Bitmap->GetHeight());
            if (source == STARTUP)
            {
                EXPECT_EQ(frame->GetTitle(), "Default image ");
            }
            else
            {
                EXPECT_TRUE(bResult);
                EXPECT_EQ(frame->GetTitle(), source == LOAD ? "Puzzle from file " + path
                                                            : "Puzzle from the clipboard ");
                EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), size);
            }
            // The whole board shows; a window is never narrower than its menus.
            EXPECT_TRUE(WaitFor([this] {
                const wxSize shown = Canvas()->GetClientSize();
                return shown.x >= g_Bitmap->GetWidth() && shown.y >= g_Bitmap->GetHeight();
            }));
        }
        else
        {
            ExpectSameGame(before);
            if (source == STARTUP)
            {
                EXPECT_FALSE(HasOwnPictureMessage(log));
            }
            else
            {
                EXPECT_FALSE(bResult);
                EXPECT_TRUE(
                    log.Has(wxLOG_Error, wxString::Format("Couldn't load image from '%s'.", path)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Things, BadPictureTest,
    ::testing::Values(
        PictureCase{"EmptyFile", Thing::Empty, "x.png", {}, false},
        PictureCase{"CutPng", Thing::CutPng, "x.png", {}, false},
        PictureCase{"JpegCutInItsHeader", Thing::CutJpegHeader, "x.jpg", {}, false},
        // The decoder greys out what is missing: the picture is whole enough to play.
        PictureCase{"JpegCutInItsData", Thing::CutJpegData, "x.jpg", {}, true},
        PictureCase{"TextNamedPng", Thing::Text, "x.png", {}, false},
        PictureCase{"HeaderClaims60000x60000", Thing::HugeHeader, "x.png", {}, false},
        PictureCase{"GifFrameClaims60000x60000", Thing::HugeGifFrame, "x.gif", {}, false},
        PictureCase{"LateGifFrameClaims60000x60000", Thing::HugeLateGifFrame, "x.gif", {}, false},
        PictureCase{"JpegAfterLongMetadata", Thing::LongJpegMetadata, "x.jpg", {}, true},
        // Decoded at an eighth, within the pixel limit; what is missing is greyed out.
        PictureCase{"JpegAfterLongMetadataClaims20000x20000", Thing::HugeJpegAfterMetadata,
                    "x.jpg", {}, true},
        PictureCase{"SmallGif", Thing::Picture, "x.gif", {40, 30}, true},
        PictureCase{"FolderNamedJpg", Thing::Folder, "x.jpg", {}, false},
        PictureCase{"DanglingLink", Thing::DanglingLink, "x.png", {}, false},
        PictureCase{"Fifo", Thing::Fifo, "x.png", {}, false},
        PictureCase{"OnePixel", Thing::Picture, "x.png", {1, 1}, true},
        PictureCase{"Wide20000x2", Thing::Picture, "x.png", {20000, 2}, true},
        PictureCase{"Tall2x20000", Thing::Picture, "x.png", {2, 20000}, true}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.label; });

// Files found by fuzzing that crash the toolkit's decoders (segmentation faults, a
// division by zero) or make one loop for ever: each is decoded by the decoder process,
// which takes the blow, and the game only learns that the file is unreadable.
class DecoderFindingTest : public GuiTest, public ::testing::WithParamInterface<wxString>
{
protected:
    wxString Finding() const { return wxString(PUZZLE_FUZZ_DIR) + "/regressions/decode/" + GetParam(); }

    // Some findings keep a decoder busy for seconds rather than for ever (the
    // PCX one ends in about ten under the sanitizers): a short wait makes them
    // time out on any machine, as a true hang would.
    struct ShortWait
    {
        ShortWait() { g_nDecoderWaitMs = 1500; }
        ~ShortWait() { g_nDecoderWaitMs = DECODER_WAIT_MS; }
    };
};

TEST_P(DecoderFindingTest, AtStartUpLeavesTheGameRunningWithoutAPicture)
{
    // Named as a start-up picture of the kind it claims to be or not: content decides.
    ASSERT_TRUE(wxCopyFile(Finding(), "finding.png"));
    LogCapture log;
    {
        ShortWait wait;
        frame->LoadDefaultImage();
    }
    Pump(20);
    EXPECT_FALSE(IsPicture(g_Bitmap));
    EXPECT_FALSE(HasOwnPictureMessage(log));
    EXPECT_NE(frame->GetTitle(), "Default image ");
    // The game goes on: a good picture loaded after it becomes the game.
    ASSERT_TRUE(PatternImage(300, 100).SaveFile("good.png"));
    EXPECT_TRUE(frame->LoadPictureFile("good.png"));
    EXPECT_TRUE(IsPicture(g_Bitmap));
}

TEST_P(DecoderFindingTest, LoadFileKeepsTheRunningGame)
{
    FitPicture(PatternImage(300, 100));
    frame->SetTitle("Puzzle from file earlier.png");
    frame->SetStatusText("Size: 960x320", 0);
    const Game before = Game::Now();
    LogCapture log;
    {
        ShortWait wait;
        EXPECT_FALSE(frame->LoadPictureFile(Finding()));
    }
    Pump(20);
    EXPECT_TRUE(log.Has(wxLOG_Error, wxString::Format("Couldn't load image from '%s'.", Finding())));
    ExpectSameGame(before);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, DecoderFindingTest, ::testing::ValuesIn(FolderNames(wxString(PUZZLE_FUZZ_DIR) +
                                                                     "/regressions/decode")),
                         [](const ::testing::TestParamInfo<wxString>& info) {
                             wxString name = info.param;
                             name.Replace(".", "_");
                             name.Replace("-", "_");
                             return std::string(name.utf8_str());
                         });

// ---------------------------------------------------------------------------
// Settings files the game may find at start-up.

struct SettingsCase
{
    const char* label;
    std::string in;
    int piece, select, press;
    bool square;
    std::string out; // the file afterwards; empty: as it was
};

void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.label;
}

// Random bytes, NULs included, as lines. Line ends are the toolkit's: a lone
// carriage return would come back as a line feed, so none is made.
std::string Garbage()
{
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < 4095)
    {
        const char b = static_cast<char>(random() & 0xFF);
        if (b != '\r')
            bytes += b;
    }
    return bytes + "\n";
}

const char* const DEFAULT_LINES =
    "Piece_Size=80\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n";

// Long, and with the rest of its file still within the largest settings file read.
const std::string LONG_VALUE((1 << 20) - 4096, 'x');

class BadSettingsFileTest : public GuiTest
{
protected:
    BadSettingsFileTest() { buildWindow = false; }
};

class BadSettingsTest : public BadSettingsFileTest,
                        public ::testing::WithParamInterface<SettingsCase>
{
};

TEST_P(BadSettingsTest, GameStartsWithTheReadableValuesAndKeepsTheLinesItDoesNotWrite)
{
    const SettingsCase& c = GetParam();
    WriteBytes("Puzzle.ini", c.in);
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_TRUE(frame);
    EXPECT_EQ(Canvas()->m_nSelectTime, c.select);
    EXPECT_EQ(Canvas()->m_nPressTime, c.press);
    EXPECT_EQ(MyOptions::GetPieceSize(), c.piece);
    EXPECT_EQ(MyOptions::IsSquare(), c.square);
    const std::string after = FileBytes("Puzzle.ini");
    EXPECT_TRUE(after == (c.out.empty() ? c.in : c.out))
        << "file is now " << after.size() << " bytes: " << after.substr(0, 300);

    // The game plays with what it read.
    Canvas()->m_nShufflePauseMs = 0;
    FitPicture(PatternImage(300, 200));
    EXPECT_EQ(Canvas()->m_rectPiece.height, c.piece);
    ASSERT_NO_FATAL_FAILURE(ExpectFittedBoard());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsTest,
    ::testing::Values(
        SettingsCase{"BinaryGarbage", Garbage(), 80, 2000, 2000, true, Garbage() + DEFAULT_LINES},
        SettingsCase{"MegabyteLine",
                     "Note=" + LONG_VALUE + "\nPiece_Size=120\nSelect_Time=700\n", 120, 700,
                     2000, true,
                     "Note=" + LONG_VALUE +
                         "\nPiece_Size=120\nSelect_Time=700\nPress_Time=2000\nUse_Square=1\n"},
        SettingsCase{"MegabyteValue",
                     "Piece_Size=" + LONG_VALUE + "\nSelect_Time=700\n", 80, 700, 2000, true,
                     "Piece_Size=" + LONG_VALUE +
                         "\nSelect_Time=700\nPress_Time=2000\nUse_Square=1\n"},
        SettingsCase{"HugeAndNegativeNumbers",
                     "Piece_Size=99999999999999999999999\nSelect_Time=-2147483648\n"
                     "Press_Time=2147483648\nUse_Square=99999999999999999999\n",
                     80, 2000, 2000, true,
                     // A square flag that is no number to the toolkit is written back as 1.
                     "Piece_Size=99999999999999999999999\nSelect_Time=-2147483648\n"
                     "Press_Time=2147483648\nUse_Square=1\n"},
        SettingsCase{"LargestTimes",
                     "Piece_Size=640\nSelect_Time=2147483647\nPress_Time=2147483647\n"
                     "Use_Square=0\n",
                     640, 2147483647, 2147483647, false, ""},
        SettingsCase{"QuotedTimes",
                     "Piece_Size=\"100\"\nSelect_Time=\"500\"\nPress_Time=' 500'\nUse_Square=1\n",
                     80, 2000, 2000, true, ""},
        SettingsCase{"KeysInASection",
                     "[Game]\nPiece_Size=100\nSelect_Time=700\n", 80, 2000, 2000, true,
                     std::string(DEFAULT_LINES) + "[Game]\nPiece_Size=100\nSelect_Time=700\n"},
        // The later line wins; both stay.
        SettingsCase{"DuplicateKeys",
                     "Piece_Size=100\nSelect_Time=700\nPiece_Size=120\nPress_Time=300\n"
                     "Use_Square=1\n",
                     120, 700, 300, true, ""}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.label; });

// No one writes a settings file of more than a mebibyte by hand: one is left
// as it is, and the game plays with the defaults; one of just a mebibyte is
// read (and not written back, which would make it larger).
TEST_F(BadSettingsFileTest, FileOverAMebibyteIsLeftUnreadAndUnwritten)
{
    for (const size_t size : {size_t(1) << 20, (size_t(1) << 20) + 1, size_t(8) << 20})
    {
        SCOPED_TRACE(size);
        std::string in = "Piece_Size=120\nSelect_Time=700\nNext_Picture=1\n";
        const std::string comment = "# a comment line of the kind that fills this file\n";
        while (in.size() + comment.size() <= size)
            in += comment;
        in += std::string(size - in.size() - 1, '#') + "\n";
        ASSERT_EQ(in.size(), size);
        WriteBytes("Puzzle.ini", in);
        const bool bRead = size <= (1 << 20);
        if (frame)
        {
            frame->Destroy();
            Pump(20);
            frame = nullptr;
        }
        MyOptions::m_strPieceSize.clear();
        MyOptions::m_strSelect.clear();
        MyOptions::m_strButton.clear();
        MyAssistance::Forget();
        StderrCapture err;
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(Canvas()->m_nSelectTime, bRead ? 700 : DEFAULT_SELECT_MS);
        EXPECT_EQ(MyOptions::GetPieceSize(), bRead ? 120 : DEFAULT_PIECE_SIZE);
        EXPECT_EQ(MyAssistance::ShowsNextPicture(), bRead);
        const bool bTold = err.Text().find("Puzzle.ini is larger than 1 MiB: it is left as it is") !=
                           std::string::npos;
        EXPECT_EQ(bTold, !bRead) << err.Text();
        // Nor does the game write back a file larger than it would read.
        EXPECT_TRUE(FileBytes("Puzzle.ini") == in);
        if (bRead)
        {
            // Its keys are read from one parse, yet an edit is seen at once.
            std::string edited = in;
            edited.replace(in.find("Next_Picture=1"), 14, "Next_Picture=0");
            WriteBytes("Puzzle.ini", edited);
            MyAssistance::Forget();
            EXPECT_FALSE(MyAssistance::ShowsNextPicture());
            continue;
        }
        // Nothing the player does writes it.
        MyOptions::m_strPieceSize = "100";
        MyOptions::WriteConfig();
        WriteSettingTexts({{"Show_Progress", "1"}});
        EXPECT_TRUE(FileBytes("Puzzle.ini") == in);
    }
}

TEST_F(BadSettingsFileTest, FifoInPlaceOfTheFileKeepsNothingWaiting)
{
    ASSERT_EQ(mkfifo("Puzzle.ini", 0600), 0);
    {
        FifoWatchdog watchdog(std::string((dir + "/Puzzle.ini").utf8_str()));
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_FALSE(watchdog.Stop()) << "the game waited on a FIFO";
    }
    EXPECT_EQ(Canvas()->m_nSelectTime, DEFAULT_SELECT_MS);
    EXPECT_EQ(MyOptions::GetPieceSize(), DEFAULT_PIECE_SIZE);
}

// ---------------------------------------------------------------------------
// Every piece size on pictures of every shape.

struct Shape
{
    const char* label;
    int w, h;
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.label;
}

class EveryBoardTest : public GuiTest, public ::testing::WithParamInterface<Shape>
{
};

TEST_P(EveryBoardTest, FitsWholeCellsAndKeepsTheMapAndPictureInStep)
{
    const Shape& shape = GetParam();
    MyCanvas* canvas = Canvas();
    canvas->m_nShufflePauseMs = 0;
    const wxImage picture = PatternImage(shape.w, shape.h);
    const wxBitmap source(picture);
    ASSERT_TRUE(source.IsOk());
    const wxImage eye = OnScrMenuBtn->ConvertToImage();

    std::vector<int> sizes = {41, 639};
    for (int s = MIN_PIECE_SIZE; s <= MAX_PIECE_SIZE; s += 8)
        sizes.push_back(s);
    std::mt19937 random(1234);
    int nCase = 0;
    for (int s : sizes)
        for (bool bSquare : {true, false})
        {
            SCOPED_TRACE(wxString::Format("piece %d %s", s, bSquare ? "square" : "in proportion"));
            MyOptions::m_strPieceSize = wxString::Format("%d", s);
            MyOptions::m_bUseSquare = bSquare;
            delete g_Bitmap;
            g_Bitmap = new wxBitmap(source);
            frame->ProperBitmap();
            wxTheApp->Yield(true);

            ASSERT_NO_FATAL_FAILURE(ExpectFittedBoard());
            const int pw = canvas->m_rectPiece.width, ph = canvas->m_rectPiece.height;
            const int cols = canvas->m_nCols, cells = canvas->GetCellCount();
            if (bSquare)
            {
                EXPECT_EQ(wxSize(pw, ph), wxSize(s, s));
            }
            else
            {
                EXPECT_EQ(std::min(pw, ph), s);
            }

            // The unshuffled board, made apart from the game: fill, then the
            // scaled picture where the fitting puts it.
            const FitResult fit = ::FitPicture(shape.w, shape.h, s, bSquare, eye.GetWidth(),
                                             eye.GetHeight());
            ASSERT_EQ(wxSize(fit.nBoardW, fit.nBoardH), g_Bitmap->GetSize());
            // The picture is never cut, and the fill is less than a piece.
            EXPECT_GE(fit.nBoardW, fit.nScaledW);
            EXPECT_GE(fit.nBoardH, fit.nScaledH);
            EXPECT_LT(fit.nBoardW - fit.nScaledW, pw);
            EXPECT_LT(fit.nBoardH - fit.nScaledH, ph);

            // A few swaps of random cells, each clipped and swapped as a press does.
            std::uniform_int_distribution<int> anyCell(0, cells - 1);
            for (int swap = 0; swap < 3; ++swap)
            {
                canvas->m_rectCurrent = CellRect(anyCell(random), cols, pw, ph);
                const wxRect target = CellRect(anyCell(random), cols, pw, ph);
                canvas->MarkSet(target.GetTopLeft());
                canvas->m_ptLast = target.GetTopLeft();
                canvas->RectSwap(false);
            }
            ASSERT_TRUE(IsPermutation(canvas->m_Map));

            // Pixels are the slow part: every seventh case in full.
            if (nCase++ % 7 != 0)
                continue;
            wxImage expected(fit.nBoardW, fit.nBoardH);
            expected.SetRGB(wxRect(expected.GetSize()), 234, 234, 238);
            expected.Paste(picture.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL),
                           fit.nPlaceX, fit.nPlaceY);
            const wxImage board = g_Bitmap->ConvertToImage();
            for (int k = 0; k < cells; ++k)
                ASSERT_TRUE(SamePixels(board, CellRect(k, cols, pw, ph), expected,
                                       CellRect(canvas->m_Map[k], cols, pw, ph)))
                    << "cell " << k << " piece " << canvas->m_Map[k];
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryBoardTest,
                         ::testing::Values(Shape{"Wide", 1600, 900}, Shape{"Tall", 900, 1600},
                                           Shape{"Square", 700, 700}, Shape{"Tiny", 3, 2},
                                           Shape{"Strip", 2000, 100}, Shape{"Column", 100, 2000}),
                         [](const ::testing::TestParamInfo<Shape>& info)
                         { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A disk that fills up while the game writes: what was there stays.

class FullDiskTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        small = dir + "/small";
        ASSERT_TRUE(wxMkdir(small));
        const std::string command =
            "mount -t tmpfs -o size=64k tmpfs '" + std::string(small.utf8_str()) + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here";
        bMounted = true;
    }

    void TearDown() override
    {
        if (bMounted)
        {
            wxSetWorkingDirectory(dir);
            const std::string command = "umount '" + std::string(small.utf8_str()) + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        GuiTest::TearDown();
    }

    // Takes up the rest of the small file system.
    void Fill()
    {
        wxLogNull quiet;
        wxFFile filler(small + "/filler", "wb");
        const std::string block(4096, 'f');
        while (filler.Write(block.data(), block.size()) == block.size() && filler.Flush())
        {
        }
    }

    wxString small;
    bool bMounted = false;
};

TEST_F(FullDiskTest, FailedSaveLeavesTheOldPictureFileWhole)
{
    const wxString path = small + "/game.png";
    const std::string old = Encoded(PatternImage(8, 8), wxBITMAP_TYPE_PNG);
    WriteBytes(path, old);
    ASSERT_EQ(FileBytes(path), old);
    const std::vector<wxString> names = FolderNames(small);

    // Noise does not compress: the board's PNG is far bigger than the disk.
    wxImage noise(960, 640);
    std::mt19937 random(99);
    for (int i = 0; i < 960 * 640 * 3; ++i)
        noise.GetData()[i] = static_cast<unsigned char>(random());
    Canvas()->m_nShufflePauseMs = 0;
    FitPicture(noise);
    ASSERT_EQ(g_Bitmap->GetSize(), wxSize(960, 640));

    {
        LogCapture log;
        EXPECT_FALSE(frame->SavePictureFile(path));
        EXPECT_TRUE(log.Has(wxLOG_Error, wxString::Format("Couldn't save image to '%s'.", path)));
    }
    EXPECT_TRUE(FileBytes(path) == old);
    EXPECT_EQ(FolderNames(small), names);
}

TEST_F(FullDiskTest, FailedSettingsWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(wxSetWorkingDirectory(small));
    const std::string old =
        "# the player's own note\nPiece_Size=100\nSelect_Time=700\nPress_Time=300\nUse_Square=0\n";
    WriteBytes("Puzzle.ini", old);
    MyOptions::ReadConfig();
    ASSERT_EQ(MyOptions::GetPieceSize(), 100);
    ASSERT_EQ(FileBytes("Puzzle.ini"), old);

    Fill();
    const std::vector<wxString> names = FolderNames(small);
    MyOptions::m_strPieceSize = "120";
    MyOptions::m_bUseSquare = true;
    MyOptions::WriteConfig();
    EXPECT_TRUE(FileBytes("Puzzle.ini") == old) << FileBytes("Puzzle.ini");
    EXPECT_EQ(FolderNames(small), names);
    // The game goes on with what it holds.
    EXPECT_EQ(MyOptions::GetPieceSize(), 120);

    // A read writes back as well; a full disk costs nothing there either.
    MyOptions::ReadConfig();
    EXPECT_EQ(MyOptions::GetPieceSize(), 100);
    EXPECT_TRUE(FileBytes("Puzzle.ini") == old);
    EXPECT_EQ(FolderNames(small), names);
}

// A folder the player may read but not write (a shared folder, a read-only
// medium): a complete settings file is read without a word, since nothing in
// it needs writing.
TEST_F(FullDiskTest, ReadOnlyFolderWithACompleteSettingsFileIsReadWithoutAWord)
{
    ASSERT_TRUE(wxSetWorkingDirectory(small));
    const std::string complete = "Piece_Size=100\nSelect_Time=700\nPress_Time=300\nUse_Square=0\n";
    WriteBytes("Puzzle.ini", complete);
    const std::string command = "mount -o remount,ro '" + std::string(small.utf8_str()) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    LogCapture log;
    MyOptions::ReadConfig();
    EXPECT_EQ(MyOptions::GetPieceSize(), 100);
    EXPECT_EQ(MyOptions::GetSelectTime(), 700);
    EXPECT_FALSE(MyOptions::IsSquare());
    EXPECT_EQ(log.All(), "");
    EXPECT_TRUE(FileBytes("Puzzle.ini") == complete);
}
