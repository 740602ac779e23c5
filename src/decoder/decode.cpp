// decode.cpp: a picture file decoded by the toolkit, a JPEG only as large as the board needs, turned upright.
#include "decoder/decode.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/wfstream.h>

#include "core/decode_reply.h"
#include "core/fitting.h"
#include "core/orientation.h"
#include "core/picture_size.h"
#include "core/reduction.h"

namespace
{
// The file's first bytes, enough to tell its size where the header allows.
void ReadHeader(int fd, std::vector<unsigned char>& head, long long& w, long long& h, bool& bTold)
{
    // The size mostly stands in the first bytes. Where it does not (a JPEG
    // after long metadata, a TIFF whose directory follows its pixels, the
    // later frames of a GIF), the file is read on, up to a bound.
    head.resize(256 * 1024);
    size_t n = ReadAt(fd, head.data(), head.size(), 0);
    bTold = n > 0 && PictureSizeFromHeader(head.data(), n, w, h);
    struct stat status;
    if (!bTold && n == head.size() && fstat(fd, &status) == 0)
    {
        const off_t length = std::min<off_t>(status.st_size, 64 * 1024 * 1024);
        if (length > static_cast<off_t>(n))
        {
            head.resize(static_cast<size_t>(length));
            n += ReadAt(fd, head.data() + n, head.size() - n, static_cast<off_t>(n));
            bTold = PictureSizeFromHeader(head.data(), n, w, h);
        }
    }
    head.resize(n);
}

bool IsJpeg(const std::vector<unsigned char>& head)
{
    return head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

// The reduction that still gives the board at least the largest size it
// can show; the geometry itself comes from the full size.
int ReductionFor(long long w, long long h, int orientation, const DecodeRequest& request)
{
    if (w < 1 || h < 1 || w > MAX_FULL_SIDE || h > MAX_FULL_SIDE || request.nMaxW < 1 ||
        request.nMaxH < 1)
        return 1;
    const bool bTurned = IsOrientationTurned(orientation);
    int needW = 0, needH = 0;
    ScaleInto(static_cast<int>(bTurned ? h : w), static_cast<int>(bTurned ? w : h),
              request.nMaxW, request.nMaxH, needW, needH);
    if (bTurned)
        std::swap(needW, needH);
    return JpegReduction(w, h, needW, needH);
}

// The orientation tag is found only in JPEG and TIFF files. libtiff already
// mirrors the rows and columns the tag asks for (the whole of 2, 3 and 4);
// what it leaves of 5-8 is the swap of the axes, with or without both mirrors.
// JPEG pixels come as stored.
int OrientationLeft(int orientation, bool bTiff)
{
    if (!bTiff)
        return orientation;
    switch (orientation)
    {
    case 5:
    case 7:
        return 5;
    case 6:
    case 8:
        return 7;
    default:
        return 1;
    }
}

wxImage Upright(const wxImage& image, int orientation)
{
    switch (orientation)
    {
    case 2:
        return image.Mirror(true);
    case 3:
        return image.Rotate180();
    case 4:
        return image.Mirror(false);
    case 5:
        return image.Rotate90(true).Mirror(true);
    case 6:
        return image.Rotate90(true);
    case 7:
        return image.Rotate90(false).Mirror(true);
    case 8:
        return image.Rotate90(false);
    default:
        return image;
    }
}
}

size_t ReadAt(int fd, unsigned char* data, size_t n, long long offset)
{
    size_t got = 0;
    while (got < n)
    {
        const ssize_t done = pread(fd, data + got, n - got, offset + static_cast<off_t>(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        got += static_cast<size_t>(done);
    }
    return got;
}

int OpenPictureFile(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    if (!name.data())
        return -1;
    // Without blocking: opening a FIFO would wait for a writer.
    const int fd = open(name.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status;
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
    {
        close(fd);
        return -1;
    }
    return fd;
}

bool DecodePictureFile(const wxString& path, const DecodeRequest& request, DecodedPicture& out)
{
    const int fd = OpenPictureFile(path);
    if (fd < 0)
        return false;
    const bool bTaken = DecodePicture(fd, request, out);
    close(fd);
    return bTaken;
}

bool DecodePicture(int fd, const DecodeRequest& request, DecodedPicture& out)
{
    std::vector<unsigned char> head;
    long long w = 0, h = 0;
    bool bTold = false;
    ReadHeader(fd, head, w, h, bTold);
    const bool bJpeg = IsJpeg(head);
    const int orientation = PictureOrientationFromHeader(head.data(), head.size());
    head.clear();
    head.shrink_to_fit();

    // The pixel limit holds for what is decoded: a JPEG counts at its reduced size.
    const int denominator = bJpeg && bTold ? ReductionFor(w, h, orientation, request) : 1;
    if (bTold &&
        !IsPictureSizeAllowed(ReducedSide(w, denominator), ReducedSide(h, denominator)))
        return false;

    wxImage image;
    if (denominator > 1)
    {
        // The handler picks the strongest reduction that fits inside these.
        image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, static_cast<int>(ReducedSide(w, denominator)));
        image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, static_cast<int>(ReducedSide(h, denominator)));
    }
    // A stream of its own over the same open file, read from the start.
    const int streamFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0 || lseek(streamFd, 0, SEEK_SET) != 0)
    {
        if (streamFd >= 0)
            close(streamFd);
        return false;
    }
    wxFileInputStream stream(streamFd);
    if (!stream.IsOk() || !image.LoadFile(stream, wxBITMAP_TYPE_ANY) ||
        !IsPictureSizeAllowed(image.GetWidth(), image.GetHeight()))
        return false;

    // The decoder's own word on the full size where it reduced, else what it made.
    int fullW = image.GetWidth(), fullH = image.GetHeight();
    if (denominator > 1 && image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_WIDTH) > 0 &&
        image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_HEIGHT) > 0)
    {
        fullW = image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_WIDTH);
        fullH = image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_HEIGHT);
    }
    if (IsOrientationTurned(orientation))
        std::swap(fullW, fullH);

    out.image = Upright(image, OrientationLeft(orientation, !bJpeg));
    out.nFullW = fullW;
    out.nFullH = fullH;
    return true;
}

void ScaleForBoard(DecodedPicture& picture, const DecodeRequest& request)
{
    wxImage& image = picture.image;
    if (!image.IsOk() || picture.nFullW < 1 || picture.nFullH < 1 || request.nMaxW < 1 ||
        request.nMaxH < 1)
        return;
    int w = 0, h = 0;
    ScaleInto(picture.nFullW, picture.nFullH, request.nMaxW, request.nMaxH, w, h);
    if (w > image.GetWidth() || h > image.GetHeight() ||
        (w == image.GetWidth() && h == image.GetHeight()))
        return;
    // The fitting's own scaling (nearest pixel): where the board shows the
    // picture at this size, scaling again to the same size changes nothing.
    image = image.Scale(w, h, wxIMAGE_QUALITY_NORMAL);
}
