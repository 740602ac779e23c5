// start_folder.cpp: reading the pictures folder out of user-dirs.dirs and choosing the start folder.
#include "core/start_folder.h"

#include <sstream>

namespace
{
const char KEY[] = "XDG_PICTURES_DIR";
const char HOME_PREFIX[] = "$HOME/";

void SkipBlanks(const std::string& line, size_t& at)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
}

// The folder of one line such as XDG_PICTURES_DIR="$HOME/Pictures"; empty
// for any other line. Only "$HOME/..." and absolute paths are meaningful in
// this file; a backslash takes the next character literally.
std::string FolderOfLine(const std::string& line, const std::string& home)
{
    size_t at = 0;
    SkipBlanks(line, at);
    if (line.compare(at, sizeof KEY - 1, KEY) != 0)
        return {};
    at += sizeof KEY - 1;
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != '=')
        return {};
    ++at;
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != '"')
        return {};
    ++at;
    std::string folder;
    if (line.compare(at, sizeof HOME_PREFIX - 1, HOME_PREFIX) == 0)
    {
        if (home.empty())
            return {};
        folder = home + '/';
        at += sizeof HOME_PREFIX - 1;
    }
    else if (at >= line.size() || line[at] != '/')
        return {};
    for (; at < line.size() && line[at] != '"'; ++at)
    {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        folder += line[at];
    }
    if (at >= line.size())
        return {};
    return folder;
}
}

std::string PicturesFolderFromUserDirs(const std::string& userDirs, const std::string& home)
{
    std::istringstream lines(userDirs);
    std::string line, folder;
    // A later line overrides an earlier one, as the desktop's own lookup does.
    while (std::getline(lines, line))
    {
        std::string found = FolderOfLine(line, home);
        if (!found.empty())
            folder = found;
    }
    return folder;
}

std::string StartFolder(bool fromMenu, const std::string& userDirs, const std::string& home,
                        const std::function<bool(const std::string&)>& isFolder)
{
    if (!fromMenu)
        return {};
    std::string pictures = PicturesFolderFromUserDirs(userDirs, home);
    if (!pictures.empty() && isFolder(pictures))
        return pictures;
    return home;
}
