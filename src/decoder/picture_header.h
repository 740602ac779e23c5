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

// Whether the file open on fd may hold a picture: a regular file with a size, on a file
// system of files (not the kernel's own, as /proc and /sys are); *pSize takes its size.
bool IsPlainFile(int fd, long long* pSize = nullptr);

// A picture file's bytes, read once: its header is read from them and they are decoded,
// so what was checked is what is decoded, whatever becomes of the file meanwhile.
class PictureFile
{
public:
    PictureFile() = default;
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Reads the whole file open on fd, as it is now; false for a file that is not
    // plain (IsPlainFile) or cannot be read or held whole. Reads with pread.
    bool Read(int fd);
    const unsigned char* Data() const { return m_pData; }
    long long Size() const { return m_nSize; }

private:
    unsigned char* m_pData = nullptr;
    long long m_nSize = 0;
};

// Reads the header of the picture file as its handler will: the libraries that decode
// (libjpeg, libpng, libtiff) where the handler uses them, the toolkit's own parsing
// where it has its own. A GIF is given only up to the end of its first frame, the one
// shown. False when no handler takes the file or the size it would make cannot be told.
bool ReadPictureHeader(const PictureFile& file, PictureHeader& header);

// The part of the file that a handler is given, followed by the header's trailer.
class PictureStream : public wxInputStream
{
public:
    PictureStream(const PictureFile& file, const PictureHeader& header);
    wxFileOffset GetLength() const override;
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override { return m_nPos; }

private:
    const unsigned char* m_data;
    long long m_nBytes;
    std::string m_strTrailer;
    long long m_nPos = 0;
};
