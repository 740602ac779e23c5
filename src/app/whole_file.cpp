// whole_file.cpp: files replaced by one rename of a complete copy flushed to the disk.
#include "app/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace
{
// The copy being written is hidden beside its file and named after it, with
// an ending no picture or settings file has: no listing of the folder takes
// it for one, and what a kill left behind is known for what it is.
const char* const PART_END = ".partial";
const size_t RANDOM_CHARS = 6;

// The copy's name is named after the file, as far as the folder's longest
// name leaves room: a file with a name of 255 bytes can be saved too.
std::string PartStart(const std::string& name, size_t nMaxName)
{
    const size_t nAround = 2 + RANDOM_CHARS + std::strlen(PART_END);
    const size_t nRoom = nMaxName > nAround ? nMaxName - nAround : 0;
    return "." + name.substr(0, std::min(name.size(), nRoom)) + ".";
}

size_t MaxNameIn(const std::string& folder)
{
    const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

bool IsPartOf(const std::string& entry, const std::string& start)
{
    const size_t endLength = std::strlen(PART_END);
    return entry.size() == start.size() + RANDOM_CHARS + endLength &&
           entry.compare(0, start.size(), start) == 0 &&
           entry.compare(entry.size() - endLength, endLength, PART_END) == 0;
}

// Copies of name that writes cut short by a kill or a power cut left in folder.
void RemoveLeftParts(const std::string& folder, const std::string& start)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir))
    {
        struct stat st;
        if (IsPartOf(entry->d_name, start) &&
            fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// What the new file is to be given: the old file's mode and owner, or for a
// new file what the user's mask allows.
bool TakeOver(int fd, const std::string& target)
{
    struct stat old;
    if (stat(target.c_str(), &old) != 0)
    {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) == 0;
    }
    struct stat made;
    if (fstat(fd, &made) != 0)
        return false;
    const bool bSameOwner = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    return (bSameOwner || fchown(fd, old.st_uid, old.st_gid) == 0) &&
           fchmod(fd, old.st_mode & 07777) == 0;
}

// Every byte written, or false.
bool WriteAll(int fd, const void* data, size_t n)
{
    const char* at = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t done = write(fd, at, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}
}

bool ReplaceFileWhole(const wxString& path, const void* data, size_t n)
{
    // A relative path stays relative: in a working folder that has been
    // deleted nothing can be made, while its absolute name would be "/".
    const wxFileName whole(path);
    const std::string name(whole.GetFullName().fn_str());
    std::string folder(whole.GetPath().fn_str());
    if (folder.empty())
        folder = whole.IsAbsolute() ? "/" : ".";
    const std::string target = (folder == "/" ? "" : folder) + "/" + name;
    const std::string start = PartStart(name, MaxNameIn(folder));

    static std::set<std::string> swept;
    if (swept.insert(target).second)
        RemoveLeftParts(folder, start);

    std::string part = folder + "/" + start + std::string(RANDOM_CHARS, 'X') + PART_END;
    const int fd = mkostemps(&part[0], static_cast<int>(std::strlen(PART_END)), O_CLOEXEC);
    if (fd < 0)
    {
        const int nErr = errno;
        wxLogSysError(_("Failed to create a temporary file name"));
        errno = nErr;
        return false;
    }
    // The reason of the first failure is left in errno for the caller.
    int nErr = 0;
    // The data reach the disk before the name does: a rename seen after a
    // power cut never points at a file still empty.
    bool bDone = TakeOver(fd, target) && WriteAll(fd, data, n) && fsync(fd) == 0;
    if (!bDone)
    {
        nErr = errno;
        wxLogSysError(_("can't write to file descriptor %d"), fd);
    }
    if (close(fd) != 0 && bDone)
    {
        nErr = errno;
        wxLogSysError(_("can't close file descriptor %d"), fd);
        bDone = false;
    }
    // One step from the old file to the new: there is never a moment without either.
    if (bDone && std::rename(part.c_str(), target.c_str()) != 0)
    {
        nErr = errno;
        wxLogSysError(_("File '%s' couldn't be renamed '%s'"), wxString(part.c_str(), *wxConvFileName),
                      path);
        bDone = false;
    }
    if (!bDone)
    {
        unlink(part.c_str());
        errno = nErr;
        return false;
    }
    // The rename is on the disk only once the folder is.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
