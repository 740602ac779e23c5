// picture_header.h: what the toolkit's handler will make of an open picture file, told before it decodes anything.
#pragma once

#include <string>
#include <wx/stream.h>

// The handlers the decoder registers, each taking the files it recognises.
enum class PictureFormat
{
    None,
    Bmp,
    Png,
    Jpeg,
    Tiff,
    Gif,
    Pcx,
    Pnm,
    Xpm
};

struct PictureHeader
{
    PictureFormat format = PictureFormat::None;
    long long nWidth = 0;  // the size its handler will make the picture, before any reduction
    long long nHeight = 0;
    int nOrientation = 1;  // the orientation tag of a JPEG or TIFF
    long long nBytes = 0;  // how much of the file its handler is given
    std::string strTrailer; // bytes given after them (the end of a GIF cut after its first frame)
};

// Reads the header of the regular file open on fd as its handler will: the
// libraries that decode (libjpeg, libpng, libtiff) where the handler uses them,
// the toolkit's own parsing where it has its own. A GIF is given only up to the
// end of its first frame, the one shown. False when no handler takes the file or
// the size it would make cannot be told. Reads with pread: the offset is left alone.
bool ReadPictureHeader(int fd, PictureHeader& header);

// The part of the file open on fd that a handler is given, followed by the
// header's trailer; read with pread, so several streams may share the descriptor.
class PictureStream : public wxInputStream
{
public:
    PictureStream(int fd, const PictureHeader& header);
    wxFileOffset GetLength() const override;
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override { return m_nPos; }

private:
    int m_fd;
    long long m_nBytes;
    std::string m_strTrailer;
    long long m_nPos = 0;
};
