// decode.cpp: a picture file decoded by the toolkit's handlers, after the header size check.
#include "app/decode.h"

#include <algorithm>
#include <vector>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/picture_size.h"

namespace
{
// Loads a picture file by its content. Pictures whose header claims more
// pixels than can be handled are refused before decoding.
bool LoadImage(wxImage& image, const wxString& path)
{
    // Only a regular file is read: opening a FIFO would keep the decoder waiting
    // for a writer, and a folder or a device holds no picture.
    if (!wxFileName::FileExists(path))
        return false;
    wxFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path))
            return false;
    }
    // The size mostly stands in the first bytes. Where it does not (a JPEG
    // after long metadata, a TIFF whose directory follows its pixels, the
    // later frames of a GIF), the file is read on, up to a bound.
    std::vector<unsigned char> head(256 * 1024);
    ssize_t n = file.Read(head.data(), head.size());
    long long w = 0, h = 0;
    bool bTold = n > 0 && PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
    if (!bTold && n == static_cast<ssize_t>(head.size()))
    {
        const wxFileOffset length = std::min<wxFileOffset>(file.Length(), 64 * 1024 * 1024);
        if (length > n)
        {
            head.resize(static_cast<size_t>(length));
            const ssize_t more = file.Read(head.data() + n, head.size() - n);
            if (more > 0)
                n += more;
            bTold = PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
        }
    }
    if (bTold && !IsPictureSizeAllowed(w, h))
        return false;
    return image.LoadFile(path, wxBITMAP_TYPE_ANY) &&
           IsPictureSizeAllowed(image.GetWidth(), image.GetHeight());
}
}

bool DecodePictureFile(const wxString& path, const DecodeRequest&, DecodedPicture& out)
{
    wxImage image;
    if (!LoadImage(image, path))
        return false;
    out.image = image;
    out.nFullW = image.GetWidth();
    out.nFullH = image.GetHeight();
    return true;
}
