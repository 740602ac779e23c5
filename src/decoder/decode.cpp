// decode.cpp: a picture file decoded by the toolkit, a JPEG only as large as the board needs, turned upright.
#include "decoder/decode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <wx/stream.h>

#include "core/decode_reply.h"
#include "core/fitting.h"
#include "core/orientation.h"
#include "core/picture_size.h"
#include "core/reduction.h"
#include "decoder/picture_header.h"

namespace
{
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

wxBitmapType HandlerType(PictureFormat format)
{
    switch (format)
    {
    case PictureFormat::Bmp: return wxBITMAP_TYPE_BMP;
    case PictureFormat::Png: return wxBITMAP_TYPE_PNG;
    case PictureFormat::Jpeg: return wxBITMAP_TYPE_JPEG;
    case PictureFormat::Tiff: return wxBITMAP_TYPE_TIFF;
    case PictureFormat::Gif: return wxBITMAP_TYPE_GIF;
    case PictureFormat::Pcx: return wxBITMAP_TYPE_PCX;
    case PictureFormat::Pnm: return wxBITMAP_TYPE_PNM;
    case PictureFormat::Xpm: return wxBITMAP_TYPE_XPM;
    case PictureFormat::None: break;
    }
    return wxBITMAP_TYPE_INVALID;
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
    if (fd >= 0 && !IsPlainFile(fd))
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
    PictureFile file;
    return file.Read(fd) && DecodePicture(file, request, out);
}

bool DecodePicture(const PictureFile& file, const DecodeRequest& request, DecodedPicture& out)
{
    // The size its handler will make, read before anything is decoded, so that the
    // pixel limit holds before anything large is allocated.
    PictureHeader header;
    if (!ReadPictureHeader(file, header))
        return false;
    const long long w = header.nWidth, h = header.nHeight;
    const int orientation = header.nOrientation;
    const bool bJpeg = header.format == PictureFormat::Jpeg;

    // The pixel limit holds for what is decoded: a JPEG counts at its reduced size.
    const int denominator = bJpeg ? ReductionFor(w, h, orientation, request) : 1;
    const long long reducedW = ReducedSide(w, denominator), reducedH = ReducedSide(h, denominator);
    if (!IsPictureSizeAllowed(reducedW, reducedH))
    {
        // The player is told the size the file states, not what it would be decoded at.
        if (IsPictureTooLarge(reducedW, reducedH))
        {
            out.bTooLarge = true;
            out.nFullW = static_cast<int>(std::min<long long>(w, INT_MAX));
            out.nFullH = static_cast<int>(std::min<long long>(h, INT_MAX));
        }
        return false;
    }

    wxImage image;
    if (denominator > 1)
    {
        // The handler picks the strongest reduction that fits inside these.
        image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, static_cast<int>(reducedW));
        image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, static_cast<int>(reducedH));
    }
    // The handler whose header was read decodes the same bytes.
    PictureStream stream(file, header);
    if (!image.LoadFile(stream, HandlerType(header.format)) ||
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

    out.image = Upright(image, OrientationLeft(orientation, header.format == PictureFormat::Tiff));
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
