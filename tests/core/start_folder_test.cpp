// start_folder_test.cpp: the pictures folder read from user-dirs.dirs, and the folder a start goes to.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/start_folder.h"

TEST(PicturesFolderFromUserDirs, ReadsTheDesktopsOwnFile)
{
    struct Case { const char* text; const char* folder; } cases[] = {
        // As xdg-user-dirs-update writes it.
        {"# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"  XDG_PICTURES_DIR = \"$HOME/My Pictures\"", "/home/ann/My Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/a\\\"b\\\\c\"\n", "/home/ann/a\"b\\c"},
        // The last line wins.
        {"XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "/home/ann/New"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann/"},
        // Nothing usable.
        {"", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
        {"XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEPictures\"\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PicturesFolderFromUserDirs(c.text, "/home/ann"), c.folder) << c.text;
}

TEST(StartFolder, MenuGoesToPicturesOrHomeTerminalStays)
{
    const std::string userDirs = "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    std::set<std::string> folders = {"/home/ann/Pictures"};
    auto isFolder = [&](const std::string& path) { return folders.count(path) > 0; };

    EXPECT_EQ(StartFolder(true, userDirs, "/home/ann", isFolder), "/home/ann/Pictures");
    EXPECT_EQ(StartFolder(false, userDirs, "/home/ann", isFolder), "");
    // No pictures folder named, or named but not there: home.
    EXPECT_EQ(StartFolder(true, "", "/home/ann", isFolder), "/home/ann");
    folders.clear();
    EXPECT_EQ(StartFolder(true, userDirs, "/home/ann", isFolder), "/home/ann");
    // Without a home there is nowhere better than where it started.
    EXPECT_EQ(StartFolder(true, userDirs, "", isFolder), "");
}
