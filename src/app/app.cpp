// app.cpp: MyApp, the program's start-up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <wx/app.h>
#include <wx/cmdline.h>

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
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

private:
    wxString StartIn() const;
};

wxDECLARE_APP(MyApp);
wxIMPLEMENT_APP_NO_MAIN(MyApp);

bool MyApp::OnInit()
{
    // The toolkit's own start reads the command line, and enters the start folder
    // (OnCmdLineParsed) before anything reads the settings or looks for a picture.
    if (!wxApp::OnInit())
        return false;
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

// The desktop entry starts the game with --start-in=pictures (or the older
// PUZZLE_START_IN=pictures): a menu start would otherwise run in the home folder
// and write Puzzle.ini there. A start from a terminal keeps its folder.
void EnterStartFolder(const std::string& startIn)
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
        StartFolder(startIn == "pictures", userDirs.str(), home, isFolder);
    // On failure the game still runs, in the folder it was started in.
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        std::perror(folder.c_str());
}
}

void MyApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddOption("", "start-in",
                     "pictures: work in the pictures folder, as a start from the desktop menu");
}

bool MyApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxApp::OnCmdLineParsed(parser))
        return false;
    EnterStartFolder(StartIn().ToStdString());
    return true;
}

// A launcher may pass what the game never read (a file, an unknown option): the
// game starts all the same, as it always did, and says what it ignored.
bool MyApp::OnCmdLineError(wxCmdLineParser&)
{
    std::fputs("puzzle: command-line arguments other than --start-in=pictures are ignored\n",
               stderr);
    EnterStartFolder(StartIn().ToStdString());
    return true;
}

// Read from the arguments themselves, so that it holds whatever else stands beside it.
wxString MyApp::StartIn() const
{
    for (int i = 1; i < argc; ++i)
    {
        const wxString arg = argv[i];
        if (arg == "--start-in" && i + 1 < argc && argv[i + 1] == "pictures")
            return "pictures";
        if (arg == "--start-in=pictures")
            return "pictures";
    }
    return EnvText("PUZZLE_START_IN");
}

int main(int argc, char** argv)
{
    // The decoders' helper, while this process is still small and has a single thread.
    StartDecoderHelper(argc, argv);
    // Frames and the bar are drawn straight onto the window outside paint
    // events, which GTK ignores on Wayland; XWayland honours them.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
