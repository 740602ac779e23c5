// store.cpp: the four settings, read lazily from Puzzle.ini in the working directory.
#include "settings/options.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/convauto.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "app/messages.h"
#include "app/whole_file.h"
#include "core/settings_value.h"

wxString MyOptions::m_strPieceSize;
wxString MyOptions::m_strSelect;
wxString MyOptions::m_strButton;
bool MyOptions::m_bUseSquare = true;

namespace
{
const char* const SETTINGS_FILE = "Puzzle.ini";

// A settings file larger than this was not written by hand: it is neither
// read nor written, and the game plays with the defaults.
const off_t MAX_SETTINGS_BYTES = 1024 * 1024;

// A fresh object for every read and write: nothing is cached between calls,
// so a file edited by hand is seen at the next read.
std::unique_ptr<wxFileConfig> OpenSettings(bool bTooLarge)
{
    if (bTooLarge)
    {
        wxMemoryInputStream nothing(nullptr, 0);
        auto none = std::make_unique<wxFileConfig>(nothing);
        none->DisableAutoSave();
        return none;
    }
    // Lines the toolkit cannot make sense of ("=5", a line without "=") are
    // the player's text: what it says about them goes to standard error,
    // never to a box that waits for a click.
    const MessagesToStderr quiet;
    auto config = std::make_unique<wxFileConfig>(
        "Puzzle Game", "PuzzleGame", SETTINGS_FILE, wxEmptyString,
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
        wxConvAuto());
    // Values are taken verbatim: "$HOME" stays "$HOME".
    config->SetExpandEnvVars(false);
    // The file is written here, never by the toolkit: it would replace it
    // (a link by a plain file, a read-only file, another owner) and cannot
    // write back the UTF-16 it reads.
    config->DisableAutoSave();
    return config;
}

// The name key has in the file's root group, whose letters A to Z may stand
// in either case; key itself when the file lacks it. The toolkit's own
// matching of keys follows the player's language, where I and i may differ.
wxString KeyInFile(const wxFileConfig& config, const wxString& key)
{
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more;
         more = config.GetNextEntry(name, cookie))
        if (SameAsciiNoCase(name, key))
            return name;
    return key;
}

// One setting as the game holds it, with its key. An optional key is written
// only once its value differs from its default.
struct HeldSetting
{
    const char* szKey;
    wxString strValue;
    bool bOptional;
    wxString strDefault;
};

std::vector<HeldSetting> HeldSettings()
{
    // In the order a new file lists them.
    return {{"Piece_Size", MyOptions::m_strPieceSize, false, wxString()},
            {"Select_Time", MyOptions::m_strSelect, false, wxString()},
            {"Press_Time", MyOptions::m_strButton, false, wxString()},
            {"Use_Square", MyOptions::m_bUseSquare ? "1" : "0", false, wxString()}};
}

// How the file on disk is written: its byte-order mark, or without one
// whether it is UTF-8 or, as the toolkit reads what is not, Latin-1; and
// whether it may be written at all.
struct FileForm
{
    wxBOM bom = wxBOM_None;
    bool bLatin1 = false;
    bool bUnreadable = false;
    bool bTooLarge = false;
    // The file's bytes as read here, when it is a regular file that could be read.
    bool bRead = false;
    std::string bytes;
};

FileForm FormOf(const wxString& name)
{
    FileForm form;
    struct stat st;
    if (stat(name.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return form;
    if (st.st_size > MAX_SETTINGS_BYTES)
    {
        form.bTooLarge = form.bUnreadable = true;
        return form;
    }
    wxLogNull quiet;
    wxFile file;
    std::string& bytes = form.bytes;
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    if (!file.Open(name) || file.Read(&bytes[0], bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        bytes.clear();
        // What the game did not read it must not write over.
        form.bUnreadable = true;
        return form;
    }
    const wxBOM bom = wxConvAuto::DetectBOM(bytes.data(), bytes.size());
    form.bom = bom == wxBOM_Unknown ? wxBOM_None : bom;
    form.bLatin1 = form.bom == wxBOM_None &&
                   wxConvUTF8.ToWChar(nullptr, 0, bytes.data(), bytes.size()) == wxCONV_FAILED;
    form.bRead = true;
    return form;
}

// The same file as far as the toolkit's parse goes.
bool SameFile(const FileForm& a, const FileForm& b)
{
    return a.bRead == b.bRead && a.bUnreadable == b.bUnreadable && a.bTooLarge == b.bTooLarge &&
           a.bytes == b.bytes;
}

// The last parse of the file, with the file it was made from. The toolkit
// takes a quarter of a second over a file of a mebibyte, and the game reads
// its keys one by one: reads of a file that has not changed share one parse,
// while the file is still read each time, so that an edit is seen at once.
struct LastParse
{
    FileForm form;
    std::unique_ptr<wxFileConfig> config;
    // False when the file changed while it was parsed: read once, not kept.
    bool bKept = false;
};

LastParse& TheLastParse()
{
    static LastParse last;
    return last;
}

// Keeps config, parsed from the file as form found it and not changed since.
void KeepParse(const FileForm& form, std::unique_ptr<wxFileConfig> config)
{
    LastParse& last = TheLastParse();
    last.bKept = SameFile(form, FormOf(SETTINGS_FILE));
    last.form = form;
    last.config = std::move(config);
}

// The file parsed, for reading only.
const wxFileConfig& ParsedSettings()
{
    LastParse& last = TheLastParse();
    const FileForm form = FormOf(SETTINGS_FILE);
    if (!last.config || !last.bKept || !SameFile(form, last.form))
        KeepParse(form, OpenSettings(form.bTooLarge));
    return *last.config;
}

// UTF-8 with each character 0 inside a line written as C0 80, which no UTF-8
// holds: the toolkit's Save ends each line at its first zero byte.
class Utf8KeepingZeros : public wxMBConvUTF8
{
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            return wxMBConvUTF8::FromWChar(dst, dstLen, src, srcLen);
        // A character no encoding holds (read from a damaged UTF-32 file)
        // could not be written back: the caller leaves such a file alone.
        for (size_t i = 0; i < srcLen; ++i)
        {
            const unsigned long c = static_cast<unsigned long>(src[i]);
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            {
                m_bFailed = true;
                return wxCONV_FAILED;
            }
        }
        size_t nOut = 0;
        size_t start = 0;
        for (size_t i = 0; i <= srcLen; ++i)
        {
            if (i < srcLen && src[i] != 0)
                continue;
            if (i > start)
            {
                const size_t n = wxMBConvUTF8::FromWChar(dst ? dst + nOut : nullptr,
                                                         dst ? dstLen - nOut : 0, src + start,
                                                         i - start);
                if (n == wxCONV_FAILED)
                {
                    m_bFailed = true;
                    return wxCONV_FAILED;
                }
                nOut += n;
            }
            if (i < srcLen)
            {
                // The last character is the terminating one, and stays 0.
                const bool bEnd = i + 1 == srcLen;
                const size_t n = bEnd ? 1 : 2;
                if (dst)
                {
                    if (nOut + n > dstLen)
                        return wxCONV_FAILED;
                    std::memcpy(dst + nOut, bEnd ? "\0" : "\xC0\x80", n);
                }
                nOut += n;
            }
            start = i + 1;
        }
        return nOut;
    }
    wxMBConv* Clone() const override { return new Utf8KeepingZeros; }

    // Some line could not be converted, and is missing from what was saved.
    bool HasFailed() const { return m_bFailed; }

private:
    mutable bool m_bFailed = false;
};

// The file's whole text as the toolkit would write it; false when some line
// cannot be written back as it was read.
bool SavedText(wxFileConfig& config, wxString& text)
{
    wxMemoryOutputStream out;
    Utf8KeepingZeros conv;
    config.Save(out, conv);
    if (conv.HasFailed())
        return false;
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    text.clear();
    size_t start = 0;
    for (size_t zero; (zero = bytes.find("\xC0\x80", start)) != std::string::npos; start = zero + 2)
        text << wxString::FromUTF8(bytes.data() + start, zero - start) << wxUniChar(0);
    text << wxString::FromUTF8(bytes.data() + start, bytes.size() - start);
    return true;
}

// The text in the encoding the file had, behind its byte-order mark; false
// when that encoding cannot hold it.
bool Encoded(const wxString& text, const FileForm& form, std::string& bytes)
{
    const wxBOM bom = form.bom;
    std::unique_ptr<wxMBConv> conv;
    switch (bom)
    {
    case wxBOM_UTF32BE: conv = std::make_unique<wxMBConvUTF32BE>(); break;
    case wxBOM_UTF32LE: conv = std::make_unique<wxMBConvUTF32LE>(); break;
    case wxBOM_UTF16BE: conv = std::make_unique<wxMBConvUTF16BE>(); break;
    case wxBOM_UTF16LE: conv = std::make_unique<wxMBConvUTF16LE>(); break;
    default:
        if (form.bLatin1)
            conv = std::make_unique<wxCSConv>(wxFONTENCODING_ISO8859_1);
        else
            conv = std::make_unique<wxMBConvUTF8>();
        break;
    }
    bytes.clear();
    size_t nMark = 0;
    if (bom != wxBOM_None)
    {
        const char* mark = wxConvAuto::GetBOMChars(bom, &nMark);
        bytes.assign(mark, nMark);
    }
    if (text.empty())
        return true;
    size_t n = 0;
    const wxCharBuffer body = conv->cWC2MB(text.wc_str(), text.length(), &n);
    if (!body.data() || n == wxCONV_FAILED)
        return false;
    bytes.append(body.data(), n);
    return true;
}

// Puts bytes in place of the file as a whole or not at all. A link is written
// through to its target, which keeps its owner and mode, but only when that
// holds settings (or nothing yet): a link to another file (a shell's start-up
// file, the system's users) is left alone. A read-only file stays as it is,
// since whoever made it so wants it kept. Failures are told by the toolkit's
// own messages.
void ReplaceFile(const wxString& name, const std::string& bytes, bool bHoldsSettings)
{
    wxString target = name;
    struct stat st;
    const bool bExists = stat(name.fn_str(), &st) == 0;
    struct stat link;
    if (lstat(name.fn_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        if (!bHoldsSettings)
        {
            static bool bSaid = false;
            if (!bSaid)
                std::fprintf(stderr,
                             "%s is a link to a file that holds no settings: it is left as it "
                             "is, and the settings are not written.\n",
                             SETTINGS_FILE);
            bSaid = true;
            return;
        }
        char* real = realpath(name.fn_str(), nullptr);
        if (!real)
            return; // a link to nowhere: nothing to write through to
        target = wxString(real, *wxConvFileName);
        free(real);
    }
    if (bExists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                    access(target.fn_str(), W_OK) != 0))
        return;
    ReplaceFileWhole(target, bytes.data(), bytes.size());
}

// The file as read holds one of the game's settings, or nothing at all.
bool HoldsSettings(const wxFileConfig& config, const FileForm& form,
                   const std::vector<HeldSetting>& settings)
{
    if (form.bytes.find_first_not_of(" \t\r\n") == std::string::npos)
        return true;
    std::vector<HeldSetting> all = HeldSettings();
    all.insert(all.end(), settings.begin(), settings.end());
    wxString value;
    for (const HeldSetting& setting : all)
        if (config.Read(KeyInFile(config, setting.szKey), &value))
            return true;
    return false;
}

// Writes to the file what is missing from it or differs from what it holds;
// a file that holds every setting as the game has it is not touched at all.
// True when config no longer holds what the file held.
bool WriteBack(wxFileConfig& config, const FileForm& form,
               const std::vector<HeldSetting>& settings = HeldSettings())
{
    if (form.bUnreadable)
        return false;
    const bool bHoldsSettings = HoldsSettings(config, form, settings);
    bool bChanged = false;
    for (const HeldSetting& setting : settings)
    {
        wxString strInFile;
        const wxString key = KeyInFile(config, setting.szKey);
        const bool bInFile = config.Read(key, &strInFile);
        if (MustWriteSetting(bInFile, strInFile, setting.strValue, setting.bOptional,
                             setting.strDefault))
        {
            config.Write(key, setting.strValue);
            bChanged = true;
        }
    }
    if (!bChanged)
        return false;
    // The toolkit's text of the file, with every line the game does not use
    // (comments, other keys and groups) where it was. A file that cannot be
    // written back whole is left as it is; the values stay in memory, as with
    // a read-only file.
    wxString text;
    std::string bytes;
    // Nor does the game make a file larger than it would read.
    if (SavedText(config, text) && Encoded(text, form, bytes) &&
        bytes.size() <= static_cast<size_t>(MAX_SETTINGS_BYTES))
        ReplaceFile(SETTINGS_FILE, bytes, bHoldsSettings);
    return true;
}

// The text of a setting, after reading the file (which also writes back
// what the file lacks) when the setting holds no text yet.
const wxString& ReadFileIfEmpty(const wxString& text)
{
    if (text.empty())
        MyOptions::ReadConfig();
    return text;
}
}

int MyOptions::GetPieceSize()
{
    return SettingValue(ReadFileIfEmpty(m_strPieceSize), MIN_PIECE_SIZE, MAX_PIECE_SIZE,
                        DEFAULT_PIECE_SIZE);
}

int MyOptions::GetSelectTime()
{
    return SettingValue(ReadFileIfEmpty(m_strSelect), 1, INT_MAX, DEFAULT_SELECT_MS);
}

int MyOptions::GetButtonTime()
{
    return SettingValue(ReadFileIfEmpty(m_strButton), 1, INT_MAX, DEFAULT_PRESS_MS);
}

bool MyOptions::IsSquare()
{
    return m_bUseSquare;
}

void MyOptions::ReadConfig()
{
    const FileForm form = FormOf(SETTINGS_FILE);
    if (form.bTooLarge)
        std::fprintf(stderr,
                     "%s is larger than 1 MiB: it is left as it is, unread, and the game plays "
                     "with the default settings.\n",
                     SETTINGS_FILE);
    std::unique_ptr<wxFileConfig> config = OpenSettings(form.bTooLarge);
    m_strPieceSize = config->Read(KeyInFile(*config, "Piece_Size"), "80");
    m_strSelect = config->Read(KeyInFile(*config, "Select_Time"), "2000");
    m_strButton = config->Read(KeyInFile(*config, "Press_Time"), "2000");
    m_bUseSquare = config->ReadBool(KeyInFile(*config, "Use_Square"), true);
    // The write-back, on what was just read; the parse serves the next reads
    // while the file stays as it was.
    if (!WriteBack(*config, form))
        KeepParse(form, std::move(config));
}

void MyOptions::WriteConfig()
{
    const FileForm form = FormOf(SETTINGS_FILE);
    std::unique_ptr<wxFileConfig> config = OpenSettings(form.bTooLarge);
    WriteBack(*config, form);
}

wxString ReadSettingText(const char* key, const wxString& fallback)
{
    const wxFileConfig& config = ParsedSettings();
    return config.Read(KeyInFile(config, key), fallback);
}

void WriteSettingTexts(const std::vector<std::pair<const char*, wxString>>& texts)
{
    std::vector<HeldSetting> settings;
    for (const auto& text : texts)
        settings.push_back({text.first, text.second, false, wxString()});
    const FileForm form = FormOf(SETTINGS_FILE);
    std::unique_ptr<wxFileConfig> config = OpenSettings(form.bTooLarge);
    WriteBack(*config, form, settings);
}
