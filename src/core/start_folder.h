// start_folder.h: the folder the game runs in, which holds its settings and start-up picture.
#pragma once

#include <functional>
#include <string>

// The pictures folder named by the text of an XDG user-dirs.dirs file, with
// "$HOME/" standing for home; empty when the text names none that is usable.
std::string PicturesFolderFromUserDirs(const std::string& userDirs, const std::string& home);

// The folder to change to, or empty to stay where the program was started.
// Started from the desktop menu, the working folder would be the home folder,
// so such a start goes to the pictures folder, or home when that is no folder.
std::string StartFolder(bool fromMenu, const std::string& userDirs, const std::string& home,
                        const std::function<bool(const std::string&)>& isFolder);
