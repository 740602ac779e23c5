// picture_header.cpp: picture headers read on the open file, each format as its handler reads it.
#include "decoder/picture_header.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "core/orientation.h"

namespace
{
// Bytes of the file from an offset, as the handlers' streams give them: past the
// end a read gives nothing, and a skip may go there.
class Cursor
{
public:
    Cursor(const unsigned char* data, long long nEnd) : m_data(data), m_nEnd(nEnd) {}

    // The next byte, or -1 at the end (after which AtEnd() holds).
    int GetC()
    {
        if (m_nPos < 0 || m_nPos >= m_nEnd)
        {
            m_bEnd = true;
            return -1;
        }
        return m_data[m_nPos++];
    }
    int Peek()
    {
        const int c = GetC();
        if (c >= 0)
            --m_nPos;
        return c;
    }
    // Up to n bytes; fewer only at the end.
    size_t ReadSome(unsigned char* out, size_t n)
    {
        size_t done = 0;
        if (m_nPos >= 0 && m_nPos < m_nEnd)
        {
            done = static_cast<size_t>(std::min<long long>(static_cast<long long>(n), m_nEnd - m_nPos));
            std::memcpy(out, m_data + m_nPos, done);
            m_nPos += static_cast<long long>(done);
        }
        if (done < n)
            m_bEnd = true;
        return done;
    }
    // All n bytes, or false.
    bool Read(unsigned char* out, size_t n) { return ReadSome(out, n) == n; }
    // Past the end, as a short read would have found.
    bool Beyond() const { return m_nPos > m_nEnd; }
    void Skip(long long n) { m_nPos += n; }
    long long Tell() const { return m_nPos; }
    long long End() const { return m_nEnd; }
    const unsigned char* Data() const { return m_data; }
    bool AtEnd() const { return m_bEnd; }
    void Seek(long long at)
    {
        m_nPos = at;
        m_bEnd = false;
    }

private:
    const unsigned char* m_data;
    long long m_nEnd;
    long long m_nPos = 0;
    bool m_bEnd = false;
};

int Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
long Le32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

bool Starts(Cursor& in, const char* magic, size_t n)
{
    unsigned char head[16];
    in.Seek(0);
    return in.Read(head, n) && std::memcmp(head, magic, n) == 0;
}

// One line of the header, as the toolkit's text stream reads it (the line's end
// included). Bytes it would have to decode as text, and a nul, are refused: a
// picture header is plain ASCII, and where it is not the toolkit's reading could
// differ from this one.
bool SkipLine(Cursor& in)
{
    for (;;)
    {
        const int c = in.GetC();
        if (c < 0 || c == '\n')
            return true;
        if (c == 0 || c >= 0x80)
            return false;
        if (c == '\r')
        {
            if (in.Peek() == '\n')
                in.GetC();
            return true;
        }
    }
}

// Lines starting with '#' right where the next byte is.
bool SkipComments(Cursor& in)
{
    while (in.Peek() == '#')
        if (!SkipLine(in))
            return false;
    return true;
}

// A number as the toolkit's text stream reads it into 32 bits: the next word after
// spaces, tabs and line ends, taken by strtoul; 0 when there is none.
bool PnmWord(Cursor& in, uint32_t& value)
{
    value = 0;
    if (in.AtEnd())
        return true;
    int c;
    do
        c = in.GetC();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    std::string word;
    while (c > 0 && c != ' ' && c != '\t' && c != '\n')
    {
        if (c >= 0x80 || word.size() > 64)
            return false;
        if (c == '\r')
        {
            if (in.Peek() == '\n')
                in.GetC();
            break;
        }
        word += static_cast<char>(c);
        c = in.GetC();
    }
    if (c == 0)
        return false;
    value = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 10));
    return true;
}

bool Pnm(Cursor& in, PictureHeader& header)
{
    in.Seek(0);
    if (!SkipComments(in) || in.GetC() != 'P')
        return false;
    const int kind = in.GetC();
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6')
        return false;
    // The rest of the magic's line is passed over, numbers and all.
    uint32_t w = 0, h = 0;
    if (!SkipLine(in) || !SkipComments(in) || !PnmWord(in, w) || !PnmWord(in, h))
        return false;
    header.nWidth = static_cast<int>(w);
    header.nHeight = static_cast<int>(h);
    return true;
}

bool Bmp(Cursor& in, PictureHeader& header)
{
    unsigned char head[26];
    in.Seek(0);
    if (!in.Read(head, 18))
        return false;
    long w, h;
    if (Le32(head + 14) == 12)
    {
        if (!in.Read(head + 18, 4))
            return false;
        w = static_cast<int16_t>(Le16(head + 18));
        h = static_cast<int16_t>(Le16(head + 20));
    }
    else
    {
        if (!in.Read(head + 18, 8))
            return false;
        w = Le32(head + 18);
        h = Le32(head + 22);
    }
    if (w > 32767 || h > 32767)
        return false;
    header.nWidth = w;
    header.nHeight = h < 0 ? -static_cast<long long>(h) : h;
    return true;
}

bool Pcx(Cursor& in, PictureHeader& header)
{
    // The handler reads 128 bytes whatever the file holds; what it takes from
    // them stands in the first 68.
    unsigned char head[128];
    in.Seek(0);
    if (in.ReadSome(head, sizeof head) < 68 || head[1] < 5)
        return false;
    const int planes = head[65], bits = head[3];
    if (bits != 8 || (planes != 1 && planes != 3))
        return false;
    header.nWidth = Le16(head + 8) - Le16(head + 4) + 1;
    header.nHeight = Le16(head + 10) - Le16(head + 6) + 1;
    return true;
}

// Skips the sub-blocks of a GIF's data that start here, as the toolkit does; true
// when they end with their terminator, false when the file ends first.
bool SkipGifBlocks(Cursor& in)
{
    int n = in.GetC();
    for (; n > 0; n = in.GetC())
        in.Skip(n);
    return n == 0;
}

// The first frame, the one shown: the toolkit makes it at the frame's own size. The
// file is given to the handler up to the end of that frame's data, with the trailer
// after: the later frames would all be decoded and kept, thousands of them in some files.
bool Gif(Cursor& in, PictureHeader& header)
{
    unsigned char head[13];
    in.Seek(0);
    if (!in.Read(head, sizeof head))
        return false;
    const bool bAnimated = std::memcmp(head + 3, "89a", 3) >= 0;
    if (bAnimated && (Le16(head + 6) == 0 || Le16(head + 8) == 0))
        return false;
    if (head[10] & 0x80)
        in.Skip(3 << ((head[10] & 7) + 1));
    if (in.Beyond())
        return false;
    unsigned char block[9];
    for (;;)
    {
        const int type = in.GetC();
        if (type < 0 || type == ';')
            return false;
        if (type == '!')
        {
            const int label = in.GetC();
            if (label == 0xF9)
            {
                if (!in.Read(block, 6))
                    return false;
            }
            else if (label == 0xFE)
            {
                for (int n = in.GetC(); n != 0; n = in.GetC())
                {
                    if (n < 0)
                        return false;
                    in.Skip(n);
                    if (in.Beyond())
                        return false;
                }
            }
            else if (!SkipGifBlocks(in))
                return false;
        }
        else if (type == ',')
        {
            if (!in.Read(block, sizeof block))
                return false;
            header.nWidth = Le16(block + 4);
            header.nHeight = Le16(block + 6);
            if (block[8] & 0x80)
                in.Skip(3 << ((block[8] & 7) + 1));
            if (in.Beyond())
                return false;
            const int codeSize = in.GetC();
            if (codeSize <= 0)
                return false;
            // A frame cut short by the end of the file is given as it is: the
            // trailer could complete its last block.
            if (SkipGifBlocks(in))
            {
                header.nBytes = in.Tell();
                header.strTrailer = ";";
            }
            return true;
        }
    }
}

// The first string of an XPM file, up to its first line end, as the toolkit finds
// it: it takes out comments outside strings, then keeps what stands in double
// quotes. Where its own reading would run past the end of its buffer (a comment or
// a string never closed), the file is refused.
class XpmText
{
public:
    explicit XpmText(Cursor& in) : m_in(in) {}

    // The next character with comments taken out; -1 at the end, -2 where the
    // toolkit's reading would go astray.
    int Next()
    {
        int c = m_in.GetC();
        if (c <= 0)
            return m_bSkipNext ? -2 : -1;
        if (m_bSkipNext)
        {
            // Right after a comment the toolkit steps over one character unseen.
            m_bSkipNext = false;
            return Emit(c);
        }
        if (m_quote)
        {
            if (c == m_quote && m_last != '\\')
                m_quote = 0;
            return Emit(c);
        }
        if (c == '"' || c == '\'')
        {
            m_quote = c;
            return Emit(c);
        }
        if (c == '/' && m_in.Peek() == '*')
        {
            m_in.GetC();
            int prev = 0;
            for (;;)
            {
                c = m_in.GetC();
                if (c <= 0)
                    return -2;
                if (prev == '*' && c == '/')
                    break;
                prev = c;
            }
            m_bSkipNext = true;
            return Next();
        }
        return Emit(c);
    }

private:
    int Emit(int c)
    {
        m_last = c;
        return c;
    }

    Cursor& m_in;
    bool m_bSkipNext = false;
    int m_quote = 0;
    int m_last = 0;
};

bool Xpm(Cursor& in, PictureHeader& header)
{
    in.Seek(0);
    XpmText text(in);
    int c;
    while ((c = text.Next()) >= 0 && c != '"')
    {
    }
    if (c != '"')
        return false;
    std::string line;
    bool bLineEnded = false;
    while ((c = text.Next()) >= 0 && c != '"')
    {
        if (c == '\n')
            bLineEnded = true;
        else if (!bLineEnded && line.size() < 4096)
            line += static_cast<char>(c);
        else if (!bLineEnded)
            return false;
    }
    if (c != '"')
        return false;
    unsigned w = 0, h = 0, colours = 0, chars = 0;
    if (std::sscanf(line.c_str(), "%u %u %u %u", &w, &h, &colours, &chars) != 4 ||
        w * h * colours == 0 || chars >= 64)
        return false;
    header.nWidth = static_cast<int>(w);
    header.nHeight = static_cast<int>(h);
    return true;
}

// libjpeg reading the file as the toolkit's source does: a fake end of image past the end.
struct JpegSource
{
    jpeg_source_mgr pub;
    Cursor* in;
    JOCTET buffer[2048];
};

struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void JpegInit(j_decompress_ptr) {}
extern "C" void JpegTerm(j_decompress_ptr) {}
extern "C" boolean JpegFill(j_decompress_ptr info)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    size_t n = src->in->ReadSome(src->buffer, sizeof src->buffer);
    if (n == 0)
    {
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}
extern "C" void JpegSkip(j_decompress_ptr info, long n)
{
    if (n <= 0)
        return;
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    while (n > static_cast<long>(src->pub.bytes_in_buffer))
    {
        n -= static_cast<long>(src->pub.bytes_in_buffer);
        JpegFill(info);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= static_cast<size_t>(n);
}
extern "C" void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
extern "C" void JpegQuiet(j_common_ptr) {}

// Only plain C data between the jump and its target.
bool JpegSize(Cursor& in, JDIMENSION& w, JDIMENSION& h)
{
    jpeg_decompress_struct info;
    JpegError error;
    JpegSource source;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegFail;
    error.pub.output_message = JpegQuiet;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.pub.init_source = JpegInit;
    source.pub.fill_input_buffer = JpegFill;
    source.pub.skip_input_data = JpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = JpegTerm;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.in = &in;
    info.src = &source.pub;
    jpeg_read_header(&info, TRUE);
    w = info.image_width;
    h = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}

bool Jpeg(Cursor& in, PictureHeader& header)
{
    in.Seek(0);
    JDIMENSION w = 0, h = 0;
    if (!JpegSize(in, w, h))
        return false;
    header.nWidth = w;
    header.nHeight = h;
    // The Exif data stands in the first segments.
    const long long n = std::min<long long>(in.End(), 256 * 1024);
    header.nOrientation = n > 0 ? PictureOrientationFromHeader(in.Data(), static_cast<size_t>(n)) : 1;
    return true;
}

extern "C" void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
extern "C" void PngQuiet(png_structp, png_const_charp) {}
extern "C" void PngRead(png_structp png, png_bytep out, size_t n)
{
    if (!static_cast<Cursor*>(png_get_io_ptr(png))->Read(out, n))
        png_error(png, "cut short");
}

bool Png(Cursor& in, PictureHeader& header)
{
    in.Seek(0);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_uint_32 w = 0, h = 0;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, PngRead);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    header.nWidth = static_cast<int>(w);
    header.nHeight = static_cast<int>(h);
    return true;
}

// libtiff reading the file through the same procedures the toolkit gives it.
tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t n)
{
    return n < 0 ? 0
                 : static_cast<tmsize_t>(static_cast<Cursor*>(handle)->ReadSome(
                       static_cast<unsigned char*>(out), static_cast<size_t>(n)));
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t handle, toff_t at, int whence)
{
    Cursor& in = *static_cast<Cursor*>(handle);
    const long long base = whence == SEEK_CUR ? in.Tell() : whence == SEEK_END ? in.End() : 0;
    in.Seek(base + static_cast<long long>(at));
    return static_cast<toff_t>(in.Tell());
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<toff_t>(static_cast<Cursor*>(handle)->End()); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

bool Tiff(Cursor& in, PictureHeader& header)
{
    in.Seek(0);
    TIFF* tif = TIFFClientOpen("image", "r", &in, TiffRead, TiffWrite, TiffSeek, TiffClose,
                               TiffSize, TiffMap, TiffUnmap);
    if (!tif)
        return false;
    uint32_t w = 0, h = 0;
    uint16_t orientation = 1;
    const bool bTold = TIFFSetDirectory(tif, 0) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) &&
                       TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (bTold && !TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation))
        orientation = 1;
    TIFFClose(tif);
    header.nWidth = static_cast<int>(w);
    header.nHeight = static_cast<int>(h);
    header.nOrientation = orientation;
    return bTold;
}

// Each handler's own test of the first bytes, in the order the handlers are tried;
// no two of them take the same first byte.
PictureFormat Recognise(Cursor& in)
{
    static const struct
    {
        PictureFormat format;
        const char* magic;
        size_t n;
    } MAGIC[] = {
        {PictureFormat::Bmp, "BM", 2},    {PictureFormat::Png, "\x89PNG", 4},
        {PictureFormat::Jpeg, "\xFF\xD8", 2}, {PictureFormat::Tiff, "II", 2},
        {PictureFormat::Tiff, "MM", 2},   {PictureFormat::Gif, "GIF", 3},
        {PictureFormat::Pcx, "\x0A", 1},
    };
    for (const auto& m : MAGIC)
        if (Starts(in, m.magic, m.n))
            return m.format;
    in.Seek(0);
    if (SkipComments(in) && in.GetC() == 'P')
    {
        const int kind = in.GetC();
        if (kind == '2' || kind == '3' || kind == '5' || kind == '6')
            return PictureFormat::Pnm;
    }
    if (Starts(in, "/* XPM */", 9))
        return PictureFormat::Xpm;
    return PictureFormat::None;
}
}

bool IsPlainFile(int fd, long long* pSize)
{
    struct stat about;
    struct statfs system;
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) || about.st_size <= 0 ||
        fstatfs(fd, &system) != 0)
        return false;
    // The kernel's own files (its processes' memory, its settings) read as regular files of
    // no size or a page; nothing in them is a picture, and some are not to be read at all.
    switch (static_cast<unsigned long>(system.f_type))
    {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case 0x62656570: // configfs
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case 0x65735543: // fusectl
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
        return false;
    default:
        break;
    }
    if (pSize)
        *pSize = about.st_size;
    return true;
}

PictureFile::~PictureFile()
{
    std::free(m_pData);
}

bool PictureFile::Read(int fd)
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    long long nSize = 0;
    if (!IsPlainFile(fd, &nSize) || static_cast<unsigned long long>(nSize) > SIZE_MAX)
        return false;
    // No more than the size it had when asked: a file that grows meanwhile costs nothing more.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(nSize)));
    long long got = 0;
    while (data && got < nSize)
    {
        const ssize_t n = pread(fd, data + got, static_cast<size_t>(nSize - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    if (!data || got < 1)
    {
        std::free(data);
        return false;
    }
    m_pData = data;
    m_nSize = got;
    return true;
}

bool ReadPictureHeader(const PictureFile& file, PictureHeader& header)
{
    header = PictureHeader();
    if (file.Size() < 1)
        return false;
    Cursor in(file.Data(), file.Size());
    header.format = Recognise(in);
    header.nBytes = file.Size();
    bool bTold = false;
    switch (header.format)
    {
    case PictureFormat::Bmp: bTold = Bmp(in, header); break;
    case PictureFormat::Png: bTold = Png(in, header); break;
    case PictureFormat::Jpeg: bTold = Jpeg(in, header); break;
    case PictureFormat::Tiff: bTold = Tiff(in, header); break;
    case PictureFormat::Gif: bTold = Gif(in, header); break;
    case PictureFormat::Pcx: bTold = Pcx(in, header); break;
    case PictureFormat::Pnm: bTold = Pnm(in, header); break;
    case PictureFormat::Xpm: bTold = Xpm(in, header); break;
    case PictureFormat::None: break;
    }
    return bTold;
}

PictureStream::PictureStream(const PictureFile& file, const PictureHeader& header)
    : m_data(file.Data()),
      m_nBytes(std::min(header.nBytes, file.Size())),
      m_strTrailer(header.strTrailer)
{
}

wxFileOffset PictureStream::GetLength() const
{
    return m_nBytes + static_cast<wxFileOffset>(m_strTrailer.size());
}

size_t PictureStream::OnSysRead(void* buffer, size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    if (m_nPos < m_nBytes)
    {
        done = static_cast<size_t>(std::min<long long>(static_cast<long long>(size), m_nBytes - m_nPos));
        std::memcpy(out, m_data + m_nPos, done);
        m_nPos += static_cast<long long>(done);
    }
    const long long length = GetLength();
    while (done < size && m_nPos >= m_nBytes && m_nPos < length)
        out[done++] = static_cast<unsigned char>(m_strTrailer[m_nPos++ - m_nBytes]);
    // As a file stream: nothing read is the end, anything read clears it.
    m_lasterror = done == 0 && size > 0 ? wxSTREAM_EOF : wxSTREAM_NO_ERROR;
    return done;
}

wxFileOffset PictureStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    const wxFileOffset base = mode == wxFromCurrent ? m_nPos : mode == wxFromEnd ? GetLength() : 0;
    if (base + pos < 0)
        return wxInvalidOffset;
    m_nPos = base + pos;
    return m_nPos;
}
