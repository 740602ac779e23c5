// app.cpp: MyApp, the program's start-up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <wx/app.h>

#include "app/frame.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/globals.h"
#include "core/start_folder.h"
#include "decoder/decoder_process.h"

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(MyApp);
wxIMPLEMENT_APP_NO_MAIN(MyApp);

bool MyApp::OnInit()
{
    UseTranslations();
    SendToolkitMessagesToStderr();
    StartPuzzle();
    return true;
}

namespace
{
std::string EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The desktop entry starts the game with PUZZLE_START_IN=pictures: a menu
// start would otherwise run in the home folder and write Puzzle.ini there.
// A start from a terminal keeps its folder.
void EnterStartFolder()
{
    const std::string home = EnvText("HOME");
    std::string config = EnvText("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/')
        config = home + "/.config";
    std::ostringstream userDirs;
    userDirs << std::ifstream(config + "/user-dirs.dirs").rdbuf();
    auto isFolder = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    const std::string folder =
        StartFolder(EnvText("PUZZLE_START_IN") == "pictures", userDirs.str(), home, isFolder);
    // On failure the game still runs, in the folder it was started in.
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        std::perror(folder.c_str());
}
}

int main(int argc, char** argv)
{
    // The decoders' helper, while this process is still small and has a single thread.
    StartDecoderHelper(argc, argv);
    // Before anything reads the settings or looks for the start-up picture.
    EnterStartFolder();
    // Frames and the bar are drawn straight onto the window outside paint
    // events, which GTK ignores on Wayland; XWayland honours them.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
