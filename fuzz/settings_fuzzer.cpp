// settings_fuzzer.cpp: libFuzzer target over Puzzle.ini: the store's read, its getters and the write-back.
//
// Whatever the file holds, the getters give values the game can use, a second read gives
// the same, and every entry the player wrote that the game does not use is still there,
// with its value, after the write-back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>

#include "settings/options.h"

namespace
{
using Entries = std::map<std::pair<wxString, wxString>, wxString>;
// Stands for the value of a key the player wrote more than once in a group.
const wxString REPEATED = wxString::FromUTF8("\xE2\x80\xA6repeated\xE2\x80\xA6");

void Fail(const char* what)
{
    std::fprintf(stderr, "settings: %s\n", what);
    std::abort();
}

// The bytes a text stands for in its file, as 8-bit characters, with ASCII letters in
// lower case when it is a key: a file the toolkit read as Latin-1 (it was not valid UTF-8)
// and the same bytes read as UTF-8, once a game key's replaced value no longer spoils them,
// compare equal.
wxString AsBytes(const wxString& text, bool bLatin1, bool bKey)
{
    std::string bytes;
    if (bLatin1)
    {
        for (const wxUniChar c : text)
            bytes += static_cast<char>(c.GetValue() & 0xFF);
    }
    else
    {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        bytes.assign(utf8.data(), utf8.length());
    }
    if (bKey)
        for (char& c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    return wxString::From8BitData(bytes.data(), bytes.size());
}

void Collect(wxFileConfig& config, const wxString& path, bool bLatin1, Entries& entries)
{
    config.SetPath(path.empty() ? wxString("/") : path);
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstEntry(name, index); more;
         more = config.GetNextEntry(name, index))
    {
        wxString value;
        config.Read(name, &value);
        // A key written twice in one group (in any case: the toolkit finds
        // keys without regard to it) reads as either of its values, as the
        // toolkit happens to find it: that one is not compared.
        // A name read as "/Use_Square", in any group, is the root's Use_Square
        // to the toolkit: a name that starts with a slash is a whole path.
        wxString group = path, plain = name;
        if (plain.StartsWith("/"))
        {
            const size_t slash = plain.rfind('/');
            group = plain.substr(0, slash);
            plain = plain.substr(slash + 1);
            while (group.StartsWith("/"))
                group.erase(0, 1);
            if (!group.empty())
                group = "/" + group;
        }
        const auto key = std::make_pair(AsBytes(group, bLatin1, true), AsBytes(plain, bLatin1, true));
        entries[key] = entries.count(key) != 0 ? REPEATED : AsBytes(value, bLatin1, false);
    }
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, index); more;
         more = config.GetNextGroup(name, index))
        groups.push_back(name);
    for (const wxString& group : groups)
    {
        Collect(config, path + "/" + group, bLatin1, entries);
        config.SetPath(path.empty() ? wxString("/") : path);
    }
}

// A file without a byte-order mark that is not valid UTF-8 is read by the toolkit as Latin-1.
bool IsReadAsLatin1(const char* name)
{
    std::string bytes;
    if (FILE* file = std::fopen(name, "rb"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    const wxBOM bom = wxConvAuto::DetectBOM(bytes.data(), bytes.size());
    return (bom == wxBOM_None || bom == wxBOM_Unknown) &&
           wxConvUTF8.ToWChar(nullptr, 0, bytes.data(), bytes.size()) == wxCONV_FAILED;
}

// Every entry of a settings file, read the way the store reads it (no escapes, the
// toolkit's automatic text conversion), without writing anything.
Entries ReadEntries(const char* name)
{
    Entries entries;
    if (access(name, F_OK) != 0)
        return entries;
    wxFileConfig config("Puzzle Game", "PuzzleGame", name, wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH |
                            wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
                        wxConvAuto());
    config.SetExpandEnvVars(false);
    Collect(config, wxString(), IsReadAsLatin1(name), entries);
    return entries;
}

// The toolkit finds keys without regard to case: "use_square" is the game's too.
bool IsGameKey(const std::pair<wxString, wxString>& key)
{
    if (!key.first.empty())
        return false;
    for (const char* name : {"Piece_Size", "Select_Time", "Press_Time", "Use_Square"})
        if (key.second == wxString(name).Lower())
            return true;
    return false;
}

void WriteFile(const char* name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (!file)
        Fail("cannot write the test file");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

struct Values
{
    int nPieceSize, nSelect, nPress;
    bool bSquare;
    bool operator!=(const Values& o) const
    {
        return nPieceSize != o.nPieceSize || nSelect != o.nSelect || nPress != o.nPress ||
               bSquare != o.bSquare;
    }
};

// The settings as the game starts with them: nothing read yet.
Values Start()
{
    MyOptions::m_strPieceSize.clear();
    MyOptions::m_strSelect.clear();
    MyOptions::m_strButton.clear();
    MyOptions::m_bUseSquare = true;
    Values v;
    v.nSelect = MyOptions::GetSelectTime();
    v.nPress = MyOptions::GetButtonTime();
    v.nPieceSize = MyOptions::GetPieceSize();
    v.bSquare = MyOptions::IsSquare();
    return v;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    // The toolkit logs what it makes of a damaged file; that is expected here.
    wxLog::EnableLogging(false);
    // The store works in the working folder: a fresh one for the fuzzer alone.
    char folder[] = "/tmp/puzzle-settings-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        Fail("no working folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFile("Puzzle.ini", data, size);
    WriteFile("written.ini", data, size);
    const Entries before = ReadEntries("written.ini");

    const Values first = Start();
    if (first.nPieceSize < MIN_PIECE_SIZE || first.nPieceSize > MAX_PIECE_SIZE ||
        first.nSelect < 1 || first.nPress < 1)
        Fail("a getter gave a value the game cannot use");
    MyOptions::WriteConfig();
    if (access("Puzzle.ini", F_OK) != 0)
        Fail("the settings file is gone");
    if (Start() != first)
        Fail("a second read gives other settings");

    const Entries after = ReadEntries("Puzzle.ini");
    for (const auto& entry : before)
    {
        if (IsGameKey(entry.first) || entry.second == REPEATED)
            continue;
        const auto found = after.find(entry.first);
        if (found == after.end() || found->second != entry.second)
        {
            std::fprintf(stderr, "lost: [%s] %s=%s\n",
                         static_cast<const char*>(entry.first.first.utf8_str()),
                         static_cast<const char*>(entry.first.second.utf8_str()),
                         static_cast<const char*>(entry.second.utf8_str()));
            Fail("an entry the player wrote was lost");
        }
    }
    unlink("Puzzle.ini");
    unlink("written.ini");
    return 0;
}
