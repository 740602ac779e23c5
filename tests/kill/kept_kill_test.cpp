// kept_kill_test.cpp: the game killed at random moments while it keeps its game, and the kept game found whole each time.
#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "assist/keep.h"
#include "core/resume.h"

namespace
{
const int KILLS = 240;

// Two games of one picture, one swap apart, written in turn as a player's moves would.
wxString GameText(bool bSecond)
{
    KeptGame game;
    game.picture.strName = "lake.png";
    game.picture.nBytes = 123456;
    game.picture.nModified = 1700000000;
    game.board = BoardIdentity{80, true, 12, 8};
    for (int k = 0; k < 96; ++k)
        game.map.push_back(k);
    std::swap(game.map[1], game.map[2]);
    if (bSecond)
        std::swap(game.map[5], game.map[90]);
    game.nClip = bSecond ? 7 : -1;
    game.nSeconds = bSecond ? 61 : 60;
    return KeptGameText(game);
}

std::string Bytes(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string FileBytes(const char* name)
{
    wxFFile file(name, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return "(none)";
    char buffer[4096];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

// Copies left beside the file by writes cut short.
int LeftCopies()
{
    int n = 0;
    DIR* dir = opendir(".");
    while (const dirent* entry = readdir(dir))
        n += std::string(entry->d_name).rfind(".Puzzle.resume.", 0) == 0;
    closedir(dir);
    return n;
}
}

TEST(KeptGameKilled, EveryKillLeavesTheOldOrTheNewGameWhole)
{
    wxString dir = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/puzzle-kill");
    wxRemoveFile(dir);
    ASSERT_TRUE(wxMkdir(dir));
    const wxString oldDir = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(dir));

    const std::string first = Bytes(GameText(false)), second = Bytes(GameText(true));
    ASSERT_FALSE(first.empty());
    // Kills fall over the time of about three writes, however fast this disk
    // flushes, so that they land both inside writes and between them. Timed in a
    // process of its own: this one must stay a writer that has not written yet.
    const auto started = std::chrono::steady_clock::now();
    const pid_t timer = fork();
    ASSERT_GE(timer, 0);
    if (timer == 0)
    {
        for (int k = 0; k < 4; ++k)
            WriteKeptGameFile(GameText(k % 2 == 0));
        _exit(0);
    }
    ASSERT_EQ(waitpid(timer, nullptr, 0), timer);
    const long writeUs = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started).count() / 4;
    std::uniform_int_distribution<long> moment(0, std::max(3 * writeUs, 2000L));
    // Made without the game's writing, so that each killed process is its first writer.
    {
        wxFFile file("Puzzle.resume", "wb");
        ASSERT_TRUE(file.Write(first.data(), first.size()) == first.size());
    }
    std::mt19937 random(2323);
    int nFirst = 0, nSecond = 0, nCut = 0;
    for (int kill = 0; kill < KILLS; ++kill)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The game keeping its game move after move until it is killed.
            for (bool bSecond = true;; bSecond = !bSecond)
                WriteKeptGameFile(GameText(bSecond));
        }
        usleep(static_cast<useconds_t>(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string found = FileBytes("Puzzle.resume");
        ASSERT_TRUE(found == first || found == second)
            << "after kill " << kill << ": " << found.size() << " bytes: " << found;
        (found == first ? nFirst : nSecond)++;
        KeptGame game;
        ASSERT_TRUE(ReadKeptGameFile(game)) << "after kill " << kill;
        nCut += LeftCopies() > 0;
    }
    std::printf("%d kills within %ld us: first game found %d times, second %d; a cut-short "
                "copy beside it after %d\n",
                KILLS, std::max(3 * writeUs, 2000L), nFirst, nSecond, nCut);
    // The kills fell both between writes and inside them.
    EXPECT_GT(nFirst, 0);
    EXPECT_GT(nSecond, 0);
    EXPECT_GT(nCut, 0);

    // The next write takes away what the cut-short ones left.
    ASSERT_TRUE(WriteKeptGameFile(GameText(false)));
    EXPECT_EQ(LeftCopies(), 0);
    EXPECT_EQ(FileBytes("Puzzle.resume"), first);

    wxSetWorkingDirectory(oldDir);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

int main(int argc, char** argv)
{
    wxInitializer wx;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
