// picture_header_test.cpp: each format's header read as its handler reads it, and the decode held to what was read.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>

#include "core/picture_size.h"
#include "decoder/decode.h"
#include "decoder/picture_header.h"
#include "picture_bytes.h"

namespace
{
// Builds small pictures byte by byte, puts them in files in memory and checks the format and size
// ReadPictureHeader tells for them. Later tests check what PictureStream hands on, which files are
// refused, and what DecodePicture makes of a file changed after it was read or opened. The
// builders return Bytes, FileOf turns those into a descriptor the test must close, and ReadHeader
// fills a PictureHeader from it. The rows of Cases() all go through one parameterised test; the
// other tests stand alone.
Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A regular file in memory holding bytes.
int FileOf(const Bytes& bytes)
{
    // A memfd counts as a regular file to fstat, which a pipe would not, and leaves nothing on
    // disk to remove.
    const int fd = memfd_create("picture", MFD_CLOEXEC);
    // Empty input skips the write and yields a file of size 0. The write leaves the offset at the
    // end and nothing here rewinds it, so PictureFile::Read has to start from the first byte
    // whatever the offset.
    if (fd >= 0 && !bytes.empty() &&
        write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        close(fd);
        return -1;
    }
    return fd;
}

// The header of the file open on fd, read once as a decoder reads it.
bool ReadHeader(int fd, PictureHeader& header)
{
    PictureFile file;
    // Clears what an earlier read left, so that after a failed file.Read the caller sees the
    // default header and not old values.
    header = PictureHeader();
    return file.Read(fd) && ReadPictureHeader(file, header);
}

// Encodes image in memory with the toolkit's handler for type, so the handlers must be registered
// first. EXPECT is used because ASSERT cannot return from a function that has a value to return.
Bytes Saved(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    Bytes b(out.GetLength());
    out.CopyTo(b.data(), b.size());
    return b;
}

// A GIF's header: screen w x h, no palette.
Bytes GifScreen(const char* version, unsigned w, unsigned h)
{
    Bytes b = FromString(version);
    // Sides go low byte first: 300 is stored as 0x2C, 0x01. The first of the three zeros is the
    // flags byte, whose clear top bit says that no palette follows. With the six bytes of version
    // this makes 13.
    b.insert(b.end(), {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                       static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8), 0, 0,
                       0});
    return b;
}

// A frame of w x h with a tiny image data block.
Bytes GifFrame(unsigned w, unsigned h)
{
    // The frame starts at 0,0 with no palette of its own. Its data is one block of two bytes
    // holding the 3-bit codes 4 (clear), 0 (a pixel) and 5 (end), so it stays 15 bytes long
    // whatever w and h claim.
    return {',', 0, 0, 0, 0, static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
            static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8), 0, 2, 2, 0x44,
            0x01, 0};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& part : parts)
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

// A bitmap cut off right after its height, with either the 12-byte core header (sides of 2 bytes)
// or the 40-byte one (sides of 4).
Bytes Bmp(bool bCore, long w, long h)
{
    Bytes b(bCore ? 22 : 26, 0);
    b[0] = 'B', b[1] = 'M', b[14] = bCore ? 12 : 40;
    // Stores the low n bytes of v, lowest first. A negative side keeps its two's complement form:
    // -100 in 4 bytes becomes 9C FF FF FF.
    auto put = [&b](size_t at, unsigned long v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(18, static_cast<unsigned long>(w), bCore ? 2 : 4);
    put(bCore ? 20 : 22, static_cast<unsigned long>(h), bCore ? 2 : 4);
    return b;
}

// The file holds its first and last columns and rows, not its size, so a side is last - first + 1:
// x0 = 0 and x1 = 99 make 100. The first row stays 0.
Bytes Pcx(int version, int planes, unsigned x0, unsigned x1, unsigned y1)
{
    Bytes b(128, 0);
    // Byte 2, the encoding, is left at 0, meaning not run-length. Byte 3 is the bits per pixel in
    // a plane.
    b[0] = 10, b[1] = static_cast<unsigned char>(version), b[3] = 8;
    b[4] = static_cast<unsigned char>(x0), b[5] = static_cast<unsigned char>(x0 >> 8);
    b[8] = static_cast<unsigned char>(x1), b[9] = static_cast<unsigned char>(x1 >> 8);
    b[10] = static_cast<unsigned char>(y1), b[11] = static_cast<unsigned char>(y1 >> 8);
    b[65] = static_cast<unsigned char>(planes);
    return b;
}

// A JPEG's segments up to its first scan, all libjpeg reads of a header: a JFIF
// segment and an empty table before a progressive frame of w x h.
Bytes JpegHeader(unsigned w, unsigned h)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // The length 19 counts its own two bytes, the table's class byte and the 16 code counts added
    // next. As all the counts are zero, no symbols follow.
    b.insert(b.end(), {0xFF, 0xC4, 0, 19, 0});
    b.insert(b.end(), 16, 0);
    // Height comes before width, and both go high byte first, the reverse of the GIF and BMP
    // builders.
    b.insert(b.end(), {0xFF, 0xC2, 0, 17, 8, static_cast<unsigned char>(h >> 8),
                       static_cast<unsigned char>(h), static_cast<unsigned char>(w >> 8),
                       static_cast<unsigned char>(w), 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 0, 0});
    return b;
}

// A TIFF of one directory: its width a LONG, its height a SHORT, and its one strip.
Bytes Tiff(bool bLittle, unsigned long w, unsigned h)
{
    // The mark and the number 42 must agree on byte order, since everything after them is read in
    // the order they announce.
    Bytes b = bLittle ? Bytes{'I', 'I', 42, 0} : Bytes{'M', 'M', 0, 42};
    // Appends v as n bytes in the file's order: 3000 in 4 bytes is B8 0B 00 00 when little-endian
    // and 00 00 0B B8 when big-endian.
    auto put = [&b, bLittle](unsigned long v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * (bLittle ? i : n - 1 - i))));
    };
    // The directory begins at offset 8, straight after this header.
    put(8, 4);
    // The count of entries, which must match the three lines below. Each entry is 12 bytes: tag,
    // type, count and value.
    put(3, 2);
    put(256, 2), put(4, 2), put(1, 4), put(w, 4);
    // A SHORT sits in the first two bytes of the 4-byte value field in either byte order, so the
    // padding comes after it.
    put(257, 2), put(3, 2), put(1, 4), put(h, 2), put(0, 2);
    // The strip's offset points back at the directory itself; these bytes serve for reading a
    // header, not for decoding pixels.
    put(273, 2), put(4, 2), put(1, 4), put(8, 4);
    // Zero ends the chain of directories.
    put(0, 4);
    return b;
}

struct HeaderCase
{
    const char* name;
    Bytes bytes;
    // Whether ReadPictureHeader is to succeed. The format is compared either way, but w and h only
    // when this is true, so the zeros in the other rows are fillers.
    bool bTold;
    PictureFormat format;
    long long w, h;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in HeaderCase's namespace.
// Without it a failing row would be printed as a dump of raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

const PictureFormat NONE = PictureFormat::None;

// GoogleTest calls this from InitGoogleTest, which main runs before it starts the toolkit. Rows
// must therefore be made by hand and not with Saved().
std::vector<HeaderCase> Cases()
{
    // The opening lines up to the first string, which holds width, height, number of colours and
    // characters per pixel.
    const std::string XPM = "/* XPM */\nstatic char* x[] = {\n";
    // A told size need not be positive: PcxStartPastItsEnd gives 2 - 10 + 1 = -7 and still
    // succeeds. In the PNG rows the checksum takes bytes 29 to 32, so a resize to 30 leaves one
    // byte of it and b[29] ^= 1 spoils it.
    return {
        {"Png", PngHeader(60000, 60000), true, PictureFormat::Png, 60000, 60000},
        {"PngCutShort", [] { Bytes b = PngHeader(6, 4); b.resize(30); return b; }(), false,
         PictureFormat::Png, 0, 0},
        {"PngBrokenChecksum", [] { Bytes b = PngHeader(6, 4); b[29] ^= 1; return b; }(), false,
         PictureFormat::Png, 0, 0},
        {"JpegFrameAfterOtherSegments", JpegHeader(6000, 4000), true, PictureFormat::Jpeg, 6000,
         4000},
        {"JpegOnlyItsStart", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'}, false,
         PictureFormat::Jpeg, 0, 0},
        {"TiffLittleEndian", Tiff(true, 3000, 2000), true, PictureFormat::Tiff, 3000, 2000},
        {"TiffBigEndian", Tiff(false, 3000, 2000), true, PictureFormat::Tiff, 3000, 2000},
        {"TiffDirectoryPastItsEnd", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, false,
         PictureFormat::Tiff, 0, 0},
        {"TiffOnlyItsStart", Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}, false, PictureFormat::Tiff, 0, 0},
        {"Bmp", Bmp(false, 10000, -100), true, PictureFormat::Bmp, 10000, 100},
        {"BmpCore", Bmp(true, 300, 200), true, PictureFormat::Bmp, 300, 200},
        {"BmpCoreSidesAreSigned", Bmp(true, 0xFFFF, 2), true, PictureFormat::Bmp, -1, 2},
        {"BmpWiderThanItsHandlerTakes", Bmp(false, 32768, 1), false, PictureFormat::Bmp, 0, 0},
        {"Pcx", Pcx(5, 1, 0, 99, 49), true, PictureFormat::Pcx, 100, 50},
        {"PcxOfThreePlanesNotRunLength", Pcx(5, 3, 0, 19999, 19999), true, PictureFormat::Pcx,
         20000, 20000},
        {"PcxStartPastItsEnd", Pcx(5, 1, 10, 2, 0), true, PictureFormat::Pcx, -7, 1},
        {"PcxTooOld", Pcx(4, 1, 0, 99, 49), false, PictureFormat::Pcx, 0, 0},
        {"PcxOfTwoPlanes", Pcx(5, 2, 0, 99, 49), false, PictureFormat::Pcx, 0, 0},
        {"Pnm", FromString("P6\n# made here\n640 480\n255\n"), true, PictureFormat::Pnm, 640, 480},
        {"PnmSizeOnTheMagicsLineIsPassedOver", FromString("P6 1 1 255\n12 10\n255\n"), true,
         PictureFormat::Pnm, 12, 10},
        {"PnmCommentRightAfterTheMagic", FromString("P6#c\n7 5\n255\n"), true,
         PictureFormat::Pnm, 7, 5},
        {"PnmCommentBeforeTheMagic", FromString("#first\nP5\n3\t2\n255\n"), true,
         PictureFormat::Pnm, 3, 2},
        {"PnmLinesEndedByReturns", FromString("P6\r\n4\r\n5\r\n255\r\n"), true,
         PictureFormat::Pnm, 4, 5},
        {"PnmCommentBetweenTheSides", FromString("P6\n3 #x\n2\n"), true, PictureFormat::Pnm, 3,
         0},
        {"PnmNegativeSide", FromString("P6\n-1 2\n255\n"), true, PictureFormat::Pnm, -1, 2},
        {"PnmCutInAComment", FromString("P6 \n#"), true, PictureFormat::Pnm, 0, 0},
        {"PnmWithTextToDecode", FromString("P6\n\xc3\xa9 3 2\n"), false, PictureFormat::Pnm, 0,
         0},
        {"PnmOfOneBitIsNoHandlers", FromString("P1\n3 2\n"), false, NONE, 0, 0},
        {"Gif", Join({GifScreen("GIF89a", 10, 10), GifFrame(4, 3), FromString(";")}), true,
         PictureFormat::Gif, 4, 3},
        {"GifWideFrame", Join({GifScreen("GIF89a", 60000, 2), GifFrame(60000, 2)}), true,
         PictureFormat::Gif, 60000, 2},
        {"GifFrameLargerThanItsScreen", Join({GifScreen("GIF89a", 2, 2), GifFrame(300, 200)}),
         true, PictureFormat::Gif, 300, 200},
        {"GifExtensionsAndStrayBytesBeforeItsFrame",
         Join({GifScreen("GIF87a", 0, 0), Bytes{'!', 0xF9, 4, 0, 0, 0, 0, 0}, Bytes{0x11},
               Bytes{'!', 0xFE, 2, 'h', 'i', 0}, Bytes{'!', 0x01, 1, 9, 0}, GifFrame(5, 6)}),
         true, PictureFormat::Gif, 5, 6},
        {"GifEmptyScreen", Join({GifScreen("GIF89a", 0, 5), GifFrame(4, 3)}), false,
         PictureFormat::Gif, 0, 0},
        {"GifWithoutFrames", Join({GifScreen("GIF89a", 10, 10), FromString(";")}), false,
         PictureFormat::Gif, 0, 0},
        {"Xpm", FromString(XPM + "\"48 16 2 1\",\n"), true, PictureFormat::Xpm, 48, 16},
        {"XpmQuotedStringInACommentBeforeItsFirstString",
         FromString(XPM + "/* \"1 1 1 1\" */\n\"9 8 1 1\",\n"), true, PictureFormat::Xpm, 9, 8},
        {"XpmDoubleQuoteInSingleQuotesStartsItsFirstString",
         FromString(XPM + "char q = '\"';\n\"9 8 1 1\",\n"), false, PictureFormat::Xpm, 0, 0},
        {"XpmQuoteRightAfterACommentIsNotSeenByItsHandler",
         FromString("/* XPM */\"/*\"*/9 8 1 1\"\n"), true, PictureFormat::Xpm, 9, 8},
        {"XpmLineEndInsideItsFirstString", FromString(XPM + "\"7 6 1 1\n99999 99999\"\n"), true,
         PictureFormat::Xpm, 7, 6},
        {"XpmCommentNeverClosed", FromString(XPM + "/* \"5 5 1 1\"\n"), false,
         PictureFormat::Xpm, 0, 0},
        {"XpmStringNeverClosed", FromString(XPM + "\"5 5 1 1\n"), false, PictureFormat::Xpm, 0,
         0},
        {"XpmWithoutColours", FromString(XPM + "\"5 5 0 1\"\n"), false, PictureFormat::Xpm, 0, 0},
        {"Empty", Bytes(), false, NONE, 0, 0},
        {"NotAPicture", FromString("not a picture at all"), false, NONE, 0, 0},
    };
}

class PictureHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};
}

TEST_P(PictureHeaderTest, SizeIsTheOneItsHandlerWillMake)
{
    const HeaderCase& c = GetParam();
    const int fd = FileOf(c.bytes);
    ASSERT_GE(fd, 0);
    PictureHeader header;
    // EXPECT rather than ASSERT from here on, so that a failure still reaches the close below.
    EXPECT_EQ(ReadHeader(fd, header), c.bTold);
    // Checked for refused rows too: a file known by its start keeps its format even when its size
    // can't be read, as in PngCutShort.
    EXPECT_EQ(header.format, c.format);
    if (c.bTold)
    {
        EXPECT_EQ(header.nWidth, c.w);
        EXPECT_EQ(header.nHeight, c.h);
    }
    close(fd);
}

// The row's name becomes part of the test's name, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PictureHeaderTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HeaderCase>& info)
                         { return std::string(info.param.name); });

// Pictures as the toolkit writes them, made once it has started.
TEST(PictureHeader, ReadsWhatTheToolkitWrites)
{
    const struct
    {
        wxBitmapType type;
        PictureFormat format;
    } cases[] = {{wxBITMAP_TYPE_JPEG, PictureFormat::Jpeg}, {wxBITMAP_TYPE_TIFF, PictureFormat::Tiff},
                 {wxBITMAP_TYPE_PNG, PictureFormat::Png},   {wxBITMAP_TYPE_BMP, PictureFormat::Bmp},
                 {wxBITMAP_TYPE_PCX, PictureFormat::Pcx},   {wxBITMAP_TYPE_PNM, PictureFormat::Pnm},
                 {wxBITMAP_TYPE_XPM, PictureFormat::Xpm}};
    for (const auto& c : cases)
    {
        // The sides differ so that swapping width and height would show.
        const int fd = FileOf(Saved(wxImage(40, 24), c.type));
        PictureHeader header;
        EXPECT_TRUE(ReadHeader(fd, header)) << c.type;
        EXPECT_EQ(header.format, c.format) << c.type;
        EXPECT_EQ(header.nWidth, 40) << c.type;
        EXPECT_EQ(header.nHeight, 24) << c.type;
        close(fd);
    }
}

// Here the first frame ends at 13 + 15 = 28 bytes, and the stream should give those and one more,
// so that a handler meets the end of the GIF there instead of two further frames.
TEST(PictureHeader, GifIsGivenUpToTheEndOfItsFirstFrame)
{
    const Bytes first = Join({GifScreen("GIF89a", 4, 3), GifFrame(4, 3)});
    const Bytes gif = Join({first, GifFrame(4, 3), GifFrame(4, 3), FromString(";")});
    const int fd = FileOf(gif);
    PictureFile file;
    ASSERT_TRUE(file.Read(fd));
    PictureHeader header;
    ASSERT_TRUE(ReadPictureHeader(file, header));
    EXPECT_EQ(header.nBytes, static_cast<long long>(first.size()));
    PictureStream stream(file, header);
    // The extra byte is a ';', the GIF trailer. In the file itself the byte at that place is the
    // ',' that opens the second frame.
    EXPECT_EQ(stream.GetLength(), static_cast<wxFileOffset>(first.size() + 1));
    // Eight bytes of spare room, so a stream that ran on past the trailer would show up in
    // LastRead.
    Bytes given(first.size() + 8);
    stream.Read(given.data(), given.size());
    ASSERT_EQ(stream.LastRead(), first.size() + 1);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), given.begin()));
    EXPECT_EQ(given[first.size()], ';');
    close(fd);
}

// The pipe stays empty with its writing end open until after the check, so a plain read of it
// would wait for ever. The refusal has to come from the kind of file.
TEST(PictureHeader, OnlyARegularFileIsRead)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    PictureHeader header;
    EXPECT_FALSE(ReadHeader(ends[0], header));
    close(ends[0]);
    close(ends[1]);
}

// The kernel's own files pass for regular files (of no size, or a page) but hold no
// picture, and some are not to be read at all: neither opened for a decoder nor read by one.
TEST(PictureHeader, TheKernelsOwnFilesAreNeitherOpenedNorRead)
{
    for (const char* path : {"/proc/self/mem", "/proc/self/status", "/proc/self/environ",
                             "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"})
    {
        SCOPED_TRACE(path);
        // Checks the first of the two barriers: the path is refused before a decoder has any
        // descriptor.
        EXPECT_LT(OpenPictureFile(path), 0);
        // Opened directly, going round OpenPictureFile, so that the refusal by PictureFile::Read
        // and DecodePicture is tested by itself.
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        // Some of these paths may be absent or closed to this user; there is then nothing left to
        // check.
        if (fd < 0)
            continue;
        PictureFile file;
        EXPECT_FALSE(file.Read(fd));
        DecodedPicture picture;
        EXPECT_FALSE(DecodePicture(fd, DecodeRequest(), picture));
        close(fd);
    }
    // Nor an empty file.
    const int empty = FileOf(Bytes());
    PictureFile file;
    EXPECT_FALSE(file.Read(empty));
    close(empty);
}

// What a decoder checked is what it decodes: the file is read once, and rewritten in
// place afterwards (here as a picture far over the limit) it changes nothing.
TEST(PictureHeader, FileRewrittenInPlaceAfterItIsReadIsNotReadAgain)
{
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the
    // X's.
    char path[] = "/tmp/puzzle-once-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const Bytes small = Saved(wxImage(6, 4), wxBITMAP_TYPE_PNG);
    ASSERT_EQ(write(fd, small.data(), small.size()), static_cast<ssize_t>(small.size()));
    PictureFile file;
    // Must come before the pwrite below, as this read is the one the decode has to rely on.
    ASSERT_TRUE(file.Read(fd));
    // The 65536 bytes after the header make the new content longer than the small PNG, so none of
    // the old bytes remain in the file.
    const std::string hostile = "P6\n20000 20000\n255\n" + std::string(1 << 16, 'x');
    ASSERT_EQ(pwrite(fd, hostile.data(), hostile.size(), 0), static_cast<ssize_t>(hostile.size()));
    DecodedPicture picture;
    // Takes the PictureFile already read, not the descriptor. A size of 6 x 4 then proves that the
    // earlier bytes were used.
    EXPECT_TRUE(DecodePicture(file, DecodeRequest(), picture));
    EXPECT_EQ(picture.image.GetSize(), wxSize(6, 4));
    close(fd);
    unlink(path);
}

// The decode reads the file it was handed, whatever now bears its name.
TEST(PictureHeader, FileRenamedOverThePictureAfterItIsOpenedIsNotRead)
{
    // Both files live in one new directory, since rename cannot move a file across file systems.
    char dir[] = "/tmp/puzzle-header-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/picture.png";
    const std::string hostile = std::string(dir) + "/hostile.ppm";
    ASSERT_TRUE(wxImage(6, 4).SaveFile(path, wxBITMAP_TYPE_PNG));
    FILE* file = std::fopen(hostile.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The header alone is enough, as its size would already differ from the 6 x 4 expected below.
    std::fputs("P6\n20000 20000\n255\n", file);
    std::fclose(file);
    // Must be opened before the rename: the descriptor stays with the PNG, which lives on without
    // a name until it is closed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(rename(hostile.c_str(), path.c_str()), 0);
    DecodedPicture picture;
    EXPECT_TRUE(DecodePicture(fd, DecodeRequest(), picture));
    EXPECT_EQ(picture.image.GetSize(), wxSize(6, 4));
    close(fd);
    // The rename used up the second name, so removing this one empties the directory, as rmdir
    // requires.
    unlink(path.c_str());
    rmdir(dir);
}
