// decode_test.cpp: photo files decoded for the board: turned upright, reduced to what the board needs, geometry from the full size.
#include "harness.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>
#include <wx/bitmap.h>
#include <wx/ffile.h>
#include <wx/mstream.h>

#include "decoder/decode.h"
#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/geometry.h"

namespace
{
using Bytes = std::vector<unsigned char>;

void Le16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void Le32(Bytes& b, unsigned long v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// The pixels as a file stores them for a picture taken upright, read from
// the tag's own words: which side of the picture the stored first row shows,
// and which side the stored first column shows.
wxImage Stored(const wxImage& upright, int orientation)
{
    const int w = upright.GetWidth(), h = upright.GetHeight();
    const bool bTurned = orientation >= 5;
    wxImage stored(bTurned ? h : w, bTurned ? w : h);
    for (int r = 0; r < stored.GetHeight(); ++r)
        for (int c = 0; c < stored.GetWidth(); ++c)
        {
            int x, y;
            switch (orientation)
            {
            default: x = c, y = r; break;                 // top, left
            case 2: x = w - 1 - c, y = r; break;          // top, right
            case 3: x = w - 1 - c, y = h - 1 - r; break;  // bottom, right
            case 4: x = c, y = h - 1 - r; break;          // bottom, left
            case 5: x = r, y = c; break;                  // left, top
            case 6: x = w - 1 - r, y = c; break;          // right, top
            case 7: x = w - 1 - r, y = h - 1 - c; break;  // right, bottom
            case 8: x = r, y = h - 1 - c; break;          // left, bottom
            }
            stored.SetRGB(c, r, upright.GetRed(x, y), upright.GetGreen(x, y),
                          upright.GetBlue(x, y));
        }
    return stored;
}

// A JPEG as a camera writes it: an Exif segment with the orientation tag first.
Bytes JpegWithOrientation(const wxImage& stored, int orientation)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(stored.SaveFile(out, wxBITMAP_TYPE_JPEG));
    Bytes jpeg(out.GetLength());
    out.CopyTo(jpeg.data(), jpeg.size());
    Bytes tiff = {'I', 'I', 42, 0};
    Le32(tiff, 8);
    Le16(tiff, 1);
    Le16(tiff, 274), Le16(tiff, 3), Le32(tiff, 1), Le16(tiff, orientation), Le16(tiff, 0);
    Le32(tiff, 0);
    const size_t length = 2 + 6 + tiff.size();
    Bytes app1 = {0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                  static_cast<unsigned char>(length), 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

// An uncompressed RGB TIFF in one strip, with the orientation tag.
Bytes TiffWithOrientation(const wxImage& stored, int orientation)
{
    const unsigned w = stored.GetWidth(), h = stored.GetHeight(), entries = 11;
    Bytes b = {'I', 'I', 42, 0};
    Le32(b, 8);
    const unsigned long bits = 8 + 2 + 12 * entries + 4, pixels = bits + 6;
    Le16(b, entries);
    auto entry = [&b](unsigned tag, unsigned type, unsigned long count, unsigned long value) {
        Le16(b, tag), Le16(b, type), Le32(b, count);
        if (type == 3 && count == 1)
            Le16(b, value), Le16(b, 0);
        else
            Le32(b, value);
    };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 3, bits);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, 2);  // RGB
    entry(273, 4, 1, pixels);
    entry(274, 3, 1, orientation);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, h);
    entry(279, 4, 1, 3ul * w * h);
    entry(284, 3, 1, 1);
    Le32(b, 0);
    Le16(b, 8), Le16(b, 8), Le16(b, 8);
    b.insert(b.end(), stored.GetData(), stored.GetData() + 3ul * w * h);
    return b;
}

void WriteFile(const wxString& name, const Bytes& bytes)
{
    wxFFile file(name, "wb");
    ASSERT_TRUE(file.IsOpened());
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
}

// Red, green, blue and white quarters in 16-pixel blocks, which JPEG keeps.
wxImage Quarters(int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w / 2, h / 2), 255, 0, 0);
    image.SetRGB(wxRect(w / 2, 0, w - w / 2, h / 2), 0, 255, 0);
    image.SetRGB(wxRect(0, h / 2, w / 2, h - h / 2), 0, 0, 255);
    image.SetRGB(wxRect(w / 2, h / 2, w - w / 2, h - h / 2), 255, 255, 255);
    return image;
}

// Smooth, dark (never the board's fill) and different in every corner.
wxImage Gradient(int w, int h)
{
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            *p++ = static_cast<unsigned char>(static_cast<long long>(x) * 200 / w);
            *p++ = static_cast<unsigned char>(static_cast<long long>(y) * 200 / h);
            *p++ = 60;
        }
    return image;
}

bool Near(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by, int tolerance)
{
    return std::abs(a.GetRed(ax, ay) - b.GetRed(bx, by)) <= tolerance &&
           std::abs(a.GetGreen(ax, ay) - b.GetGreen(bx, by)) <= tolerance &&
           std::abs(a.GetBlue(ax, ay) - b.GetBlue(bx, by)) <= tolerance;
}

// The four corners of a and b, 4 pixels in, match.
void ExpectSameCorners(const wxImage& a, const wxImage& b, int tolerance)
{
    const int aw = a.GetWidth() - 5, ah = a.GetHeight() - 5;
    const int bw = b.GetWidth() - 5, bh = b.GetHeight() - 5;
    EXPECT_TRUE(Near(a, 4, 4, b, 4, 4, tolerance)) << "top left";
    EXPECT_TRUE(Near(a, aw, 4, b, bw, 4, tolerance)) << "top right";
    EXPECT_TRUE(Near(a, 4, ah, b, 4, bh, tolerance)) << "bottom left";
    EXPECT_TRUE(Near(a, aw, ah, b, bw, bh, tolerance)) << "bottom right";
}

class DecodeTest : public GuiTest
{
};
}

TEST_F(DecodeTest, EveryOrientationOfJpegAndTiffComesUpright)
{
    const wxImage upright = Quarters(64, 32);
    for (int o = 1; o <= 8; ++o)
        for (const char* name : {"photo.jpg", "photo.tif"})
        {
            SCOPED_TRACE(testing::Message() << name << " orientation " << o);
            const wxImage stored = Stored(upright, o);
            const bool bJpeg = wxString(name).EndsWith(".jpg");
            ASSERT_NO_FATAL_FAILURE(WriteFile(name, bJpeg ? JpegWithOrientation(stored, o)
                                                           : TiffWithOrientation(stored, o)));
            DecodedPicture picture;
            ASSERT_TRUE(DecodePictureFile(name, DecodeRequest(), picture));
            EXPECT_EQ(picture.image.GetSize(), wxSize(64, 32));
            EXPECT_EQ(wxSize(picture.nFullW, picture.nFullH), wxSize(64, 32));
            ExpectSameCorners(picture.image, upright, bJpeg ? 40 : 0);
        }
}

TEST_F(DecodeTest, BigJpegIsDecodedReducedToWhatTheBoardNeeds)
{
    // Stored 2400x1600 and turned: upright 1600x2400, scaled to 419x630 on the
    // board, so stored sides of 1200x800 cover it and 600x400 would not.
    const wxImage upright = Gradient(1600, 2400);
    ASSERT_NO_FATAL_FAILURE(WriteFile("turned.jpg", JpegWithOrientation(Stored(upright, 6), 6)));
    DecodedPicture picture;
    ASSERT_TRUE(DecodePictureFile("turned.jpg", DecodeRequest(), picture));
    EXPECT_EQ(picture.image.GetSize(), wxSize(800, 1200));
    EXPECT_EQ(wxSize(picture.nFullW, picture.nFullH), wxSize(1600, 2400));
    ExpectSameCorners(picture.image, upright, 8);

    // Pieces of 600 leave a board of one piece holding 393x590 of the picture:
    // a quarter covers that.
    DecodeRequest onePiece;
    LargestScaledSize(600, true, onePiece.nMaxW, onePiece.nMaxH);
    ASSERT_TRUE(DecodePictureFile("turned.jpg", onePiece, picture));
    EXPECT_EQ(picture.image.GetSize(), wxSize(400, 600));
    EXPECT_EQ(wxSize(picture.nFullW, picture.nFullH), wxSize(1600, 2400));
}

TEST_F(DecodeTest, JpegAboveThePixelLimitLoadsWhenItsReducedDecodeIsWithinIt)
{
    // 108 million pixels, decoded at an eighth: 1500x1125.
    ASSERT_TRUE(wxImage(12000, 9000).SaveFile("huge.jpg", wxBITMAP_TYPE_JPEG));
    DecodedPicture picture;
    ASSERT_TRUE(DecodePictureFile("huge.jpg", DecodeRequest(), picture));
    EXPECT_EQ(picture.image.GetSize(), wxSize(1500, 1125));
    EXPECT_EQ(wxSize(picture.nFullW, picture.nFullH), wxSize(12000, 9000));
    Canvas()->m_nShufflePauseMs = 0;
    ASSERT_TRUE(frame->LoadPictureFile("huge.jpg"));
    AwaitPicture();
    ASSERT_TRUE(IsPicture(g_Bitmap));
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(880, 640));
}

namespace
{
struct ReducedCase
{
    const char* name;
    const char* settings;
    wxSize stored;
    int orientation;
    wxSize piece;
    int cols, rows;
    wxSize scaled;
    wxPoint place;
};

void PrintTo(const ReducedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sizes whose quarter or eighth would give another board: the board must
// still be the one of the full size.
const ReducedCase REDUCED_CASES[] = {
    {"ExtendedPrecisionRow", "Piece_Size=80\nUse_Square=1\n", {3200, 2400}, 1, {80, 80}, 11, 8,
     {839, 630}, {20, 5}},
    {"SquarePieces", "Piece_Size=80\nUse_Square=1\n", {5000, 3333}, 1, {80, 80}, 12, 8,
     {945, 630}, {7, 5}},
    {"PiecesInItsProportions", "Piece_Size=80\nUse_Square=0\n", {5000, 3333}, 1, {120, 80}, 8,
     8, {945, 630}, {7, 5}},
    {"HalfInItsProportions", "Piece_Size=80\nUse_Square=0\n", {2401, 1601}, 1, {119, 80}, 8, 8,
     {942, 628}, {5, 6}},
    {"TakenUpright", "Piece_Size=80\nUse_Square=1\n", {2400, 1600}, 6, {80, 80}, 6, 8,
     {419, 630}, {30, 5}},
};

class ReducedBoardTest : public SettingsCaseTest<ReducedCase>
{
protected:
    void SetUp() override
    {
        SettingsCaseTest::SetUp();
        if (HasFatalFailure())
            return;
        Canvas()->m_nShufflePauseMs = 0;
    }
};
}

TEST_P(ReducedBoardTest, BoardComesFromTheFullSize)
{
    const ReducedCase& c = GetParam();
    const bool bTurned = c.orientation >= 5;
    const wxSize upright = bTurned ? wxSize(c.stored.y, c.stored.x) : c.stored;
    const wxImage picture = Gradient(upright.x, upright.y);
    ASSERT_NO_FATAL_FAILURE(
        WriteFile("photo.jpg", JpegWithOrientation(Stored(picture, c.orientation), c.orientation)));
    ASSERT_TRUE(frame->LoadPictureFile("photo.jpg"));
    AwaitPicture();

    const wxSize board(c.piece.x * c.cols, c.piece.y * c.rows);
    ASSERT_TRUE(IsPicture(g_Bitmap));
    ASSERT_EQ(g_Bitmap->GetSize(), board);
    EXPECT_EQ(Canvas()->m_rectPiece, wxRect(wxPoint(0, 0), c.piece));
    EXPECT_EQ(Canvas()->m_nCols, c.cols);
    EXPECT_EQ(Canvas()->m_nRows, c.rows);
    ASSERT_TRUE(IsPicture(o_Bitmap));
    EXPECT_EQ(o_Bitmap->GetSize(), wxSize(c.scaled.x - 152, c.scaled.y - 152));

    // Unshuffled, the board shows the scaled picture exactly at its place: the
    // fill stops there on every side, and the corners are the picture's.
    const wxImage shuffled = g_Bitmap->ConvertToImage();
    wxImage unshuffled(board.x, board.y);
    for (int k = 0; k < c.cols * c.rows; ++k)
    {
        const wxRect from = CellRect(k, c.cols, c.piece.x, c.piece.y);
        const wxRect to = CellRect(Canvas()->m_Map[k], c.cols, c.piece.x, c.piece.y);
        unshuffled.Paste(shuffled.GetSubImage(from), to.x, to.y);
    }
    auto isFill = [&unshuffled](int x, int y) {
        return unshuffled.GetRed(x, y) == 234 && unshuffled.GetGreen(x, y) == 234 &&
               unshuffled.GetBlue(x, y) == 238;
    };
    const wxRect placed(c.place, c.scaled);
    const int midX = placed.x + placed.width / 2, midY = placed.y + placed.height / 2;
    EXPECT_TRUE(isFill(placed.x - 1, midY));
    EXPECT_FALSE(isFill(placed.x, midY));
    EXPECT_FALSE(isFill(placed.GetRight(), midY));
    EXPECT_TRUE(placed.GetRight() + 1 == board.x || isFill(placed.GetRight() + 1, midY));
    EXPECT_TRUE(isFill(midX, placed.y - 1));
    EXPECT_FALSE(isFill(midX, placed.y));
    EXPECT_FALSE(isFill(midX, placed.GetBottom()));
    EXPECT_TRUE(isFill(midX, placed.GetBottom() + 1));
    ExpectSameCorners(unshuffled.GetSubImage(placed), picture, 8);
}

INSTANTIATE_TEST_SUITE_P(Photos, ReducedBoardTest, ::testing::ValuesIn(REDUCED_CASES),
                         [](const ::testing::TestParamInfo<ReducedCase>& info)
                         { return std::string(info.param.name); });
