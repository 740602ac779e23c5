// language_test.cpp: the game in the player's language through the toolkit's translations, English untouched.
#include "harness.h"

#include <clocale>
#include <cstdlib>
#include <gtk/gtk.h>
#include <set>
#include <wx/button.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

#include "app/frame.h"
#include "app/globals.h"
#include "app/language.h"
#include "core/game.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// A session's language settings, put back after each case; the toolkit's
// translations are dropped again, so that other tests see the English texts.
class LanguageTest : public GuiTest
{
protected:
    // Leaves the window unbuilt after SetUp, because its labels are made in whatever language is
    // in force then; each case calls SpeakAs first and Build after it.
    LanguageTest() { buildWindow = false; }

    // Records the environment and the locale before anything here changes them, so that TearDown
    // can put them back even when a case stops halfway.
    void SetUp() override
    {
        for (const char* name : {"LANGUAGE", "LC_ALL"})
        {
            const char* value = std::getenv(name);
            // The value is copied, since a later setenv may overwrite what getenv points to.
            // "\x01" marks a variable that was not set at all, which keeps it apart from one set
            // to an empty text.
            m_saved.emplace_back(name, value ? std::string(value) : std::string("\x01"));
        }
        // A null locale only asks for the current one. The answer lies in the C library's own
        // storage and may change with the next setlocale, hence the copy.
        m_locale = std::setlocale(LC_ALL, nullptr);
        GuiTest::SetUp();
    }

    // The base class takes the window down first, while the translations it was built with are
    // still in place; only then do the translations, the environment and the locale go back.
    void TearDown() override
    {
        GuiTest::TearDown();
        // wxTranslations owns the object set before and deletes it here; with none set, texts come
        // out as they stand in the source.
        wxTranslations::Set(nullptr);
        for (const auto& saved : m_saved)
        {
            // A variable that was missing must be removed again, as setting it to an empty text
            // would leave it present.
            if (saved.second == "\x01")
                unsetenv(saved.first.c_str());
            else
                setenv(saved.first.c_str(), saved.second.c_str(), 1);
        }
        std::setlocale(LC_ALL, m_locale.c_str());
    }

    // The program's own start for a session in language (none: unset), with a
    // locale every Debian system has; the C library needs one other than C to
    // follow LANGUAGE.
    static void SpeakAs(const char* language, const char* locale = "C.UTF-8")
    {
        // Without the unsetenv, a null language would inherit the one an earlier case or the
        // player's own session has set.
        if (language)
            setenv("LANGUAGE", language, 1);
        else
            unsetenv("LANGUAGE");
        // LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale has no
        // say. Both variables must be in place before UseTranslations runs.
        setenv("LC_ALL", locale, 1);
        UseTranslations();
    }

private:
    // Name and former value of each variable, filled by SetUp and read by TearDown.
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::string m_locale;
};

// What a dialog shows in words, as the toolkit has it: its title, then the
// label of every control but the fields, in order.
std::vector<wxString> Words(wxDialog* dialog)
{
    // The title always holds the first place, even when empty, while controls without a label are
    // left out. Access key marks stay in the labels, so the result serves both for comparing texts
    // and for Clashes.
    std::vector<wxString> words = {dialog->GetTitle()};
    for (wxWindow* child : dialog->GetChildren())
        if (!child->IsKindOf(wxCLASSINFO(wxTextCtrl)) && !child->GetLabel().empty())
            words.push_back(child->GetLabel());
    return words;
}

// The first text GTK shows inside widget, as drawn.
wxString GtkText(GtkWidget* widget)
{
    // GTK gives a label's text here without the mark of its access key, so a button's "_Cancel"
    // reads as "Cancel".
    if (GTK_IS_LABEL(widget))
        return wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(widget)));
    wxString text;
    // Searches depth first, since a button may hold its label inside further boxes, and stops at
    // the first text that is not empty. A widget that is neither a label nor a container gives an
    // empty text.
    if (GTK_IS_CONTAINER(widget))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && text.empty(); child = child->next)
            text = GtkText(GTK_WIDGET(child->data));
        // Only the list belongs to the caller; the widgets in it stay with their container.
        g_list_free(children);
    }
    return text;
}

// The words of the dialog the menu command opens, read inside its modal loop;
// the buttons as GTK draws them, since a button of a stock identifier shows
// GTK's own text.
std::vector<wxString> WordsOfCommand(int command, int dialogId,
                                     std::vector<wxString>* shownButtons = nullptr)
{
    std::vector<wxString> words;
    // Queued before the command is sent, because ProcessEvent below does not return while the
    // dialog is open; the dialog's own loop then runs this. The captured words are still alive at
    // that point, as this function is waiting.
    wxTheApp->CallAfter([&words, dialogId, shownButtons] {
        wxWindow* window = wxWindow::FindWindowById(dialogId);
        // With no such dialog the words stay empty, and the caller's comparison fails.
        if (!window || !window->IsKindOf(wxCLASSINFO(wxDialog)))
            return;
        wxDialog* dialog = static_cast<wxDialog*>(window);
        words = Words(dialog);
        for (wxWindow* child : dialog->GetChildren())
            if (shownButtons && child->IsKindOf(wxCLASSINFO(wxButton)))
                shownButtons->push_back(GtkText(child->GetHandle()));
        // Ends the modal loop, which lets ProcessEvent return and the words reach the caller.
        // Cancel is the result, so nothing is accepted.
        dialog->EndModal(wxID_CANCEL);
    });
    wxCommandEvent event(wxEVT_MENU, command);
    frame->GetEventHandler()->ProcessEvent(event);
    return words;
}

// GetMenuLabel keeps the & of each title, which the expected texts and Clashes both need.
std::vector<wxString> MenuTitles(wxMenuBar* bar)
{
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    return titles;
}

// The access key of a label (the letter after a single &), lower case; empty when none.
wxString AccessKey(const wxString& label)
{
    // Comparing i + 1 with the length keeps label[i + 1] in range and lets an empty label or a
    // lone & at the end pass without a key. "A&&B&c" gives "c": the pair at 1 and 2 is stepped
    // over, and the & at 4 is followed by the key.
    for (size_t i = 0; i + 1 < label.length(); ++i)
    {
        if (label[i] != '&')
            continue;
        if (label[i + 1] != '&')
            return wxString(label[i + 1]).Lower();
        // A doubled & is drawn as one plain character; skipping its second half keeps that from
        // being taken for the start of a key.
        ++i;
    }
    return wxString();
}

// Labels of one menu or dialog whose access keys are taken twice.
wxString Clashes(const std::vector<wxString>& labels)
{
    // insert reports false for a key already held, so the later label is named and the first is
    // not: "&Save", "Save &as", "&Stop" give "'&Stop' ". Labels without a key never clash.
    std::set<wxString> keys;
    wxString clashes;
    for (const wxString& label : labels)
    {
        const wxString key = AccessKey(label);
        if (!key.empty() && !keys.insert(key).second)
            clashes << "'" << label << "' ";
    }
    return clashes;
}
}

// Builds the window afresh for each language and compares the menus, the options dialog, its
// buttons as drawn, a stock label and the running text.
TEST_F(LanguageTest, MenusAndOptionsDialogInThePlayersLanguage)
{
    // Expected texts in UTF-8, as written here.
    struct Case
    {
        const char* language;
        std::vector<const char*> menus;
        std::vector<const char*> options;
        // It keeps its access key mark, unlike the dialog's last entry: "Ab&brechen" here,
        // "Abbrechen" there.
        const char* cancel;  // a stock text from the toolkit's own catalog
        const char* running;
    } cases[] = {
        {"de",
         {"&Datei", "&Einstellungen", "&Hilfe"},
         {"Puzzle-Einstellungen", "Größe der Teile", "&Größe eines Teils in Pixeln:",
          "&Quadratische Teile", "Verweilzeiten", "Verweilen zum &Auswählen:", "&ms",
          "Verweilen zum &Drücken:", "m&s", "OK", "Abbrechen"},
         "Ab&brechen", "Falsch liegende Teile: 7. Zeit:  1:02:05"},
        {"fr",
         {"&Fichier", "&Options", "&Aide"},
         {"Options du puzzle", "Taille des pièces", "&Taille d'une pièce en pixels\u00a0:",
          "Pièces &carrées", "Temps d'attente", "Attente pour sé&lectionner\u00a0:", "&ms",
          "Attente pour &appuyer\u00a0:", "m&s", "OK", "Annuler"},
         "&Annuler", "Pièces mal placées\u00a0: 7. Temps\u00a0:  1:02:05"},
    };
    // Converts explicitly from UTF-8, since building a wxString straight from a char pointer goes
    // by the current locale.
    const auto texts = [](const std::vector<const char*>& utf8) {
        std::vector<wxString> out;
        for (const char* text : utf8)
            out.push_back(wxString::FromUTF8(text));
        return out;
    };
    for (const Case& c : cases)
    {
        SpeakAs(c.language);
        Build();
        EXPECT_EQ(MenuTitles(frame->GetMenuBar()), texts(c.menus)) << c.language;
        std::vector<wxString> shownButtons;
        EXPECT_EQ(WordsOfCommand(ID_OPTIONS, ID_OPTIONS_DIALOG, &shownButtons), texts(c.options))
            << c.language;
        // The last two expected words are the two buttons, so the texts GTK draws must equal these
        // same entries.
        EXPECT_EQ(shownButtons, texts({c.options.end()[-2], c.options.end()[-1]})) << c.language;
        EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxString::FromUTF8(c.cancel)) << c.language;
        // The numbers and the time as in English, the words around them translated.
        EXPECT_EQ(RunningText(7, 3725), wxString::FromUTF8(c.running)) << c.language;
        // Closes this language's window, so that the next round builds its own with the next
        // catalog.
        CloseWindow();
    }
}

TEST_F(LanguageTest, EnglishAndTheCLocaleKeepEveryTextAsItWas)
{
    // The source texts themselves, down to the space that ends "pixels: ". The values in the
    // fields do not appear, which is why "&msec" directly follows each caption.
    const std::vector<wxString> options = {
        "Puzzle Options", "Puzzle Piece Size", "&Puzzle piece size in pixels: ",
        "&Use square piece", "Select/Press Time", "&Stay on Piece to Select:", "&msec",
        "&Stay on Button to Press:", "&msec", "Ok", "Cancel"};
    const std::vector<wxString> menus = {"&File", "&Options", "&Help"};
    // The last case leaves LANGUAGE unset under the C locale, so no language is asked for at all.
    struct Case { const char* language; const char* locale; } cases[] = {
        {"en", "C.UTF-8"}, {"en_GB", "C.UTF-8"}, {nullptr, "C"}};
    for (const Case& c : cases)
    {
        SpeakAs(c.language, c.locale);
        Build();
        // A null language cannot be made into a text, so the locale names the case in failure
        // messages.
        const wxString which = c.language ? c.language : c.locale;
        EXPECT_EQ(frame->GetTitle(), "Puzzle") << which;
        EXPECT_EQ(MenuTitles(frame->GetMenuBar()), menus) << which;
        std::vector<wxString> shownButtons;
        EXPECT_EQ(WordsOfCommand(ID_OPTIONS, ID_OPTIONS_DIALOG, &shownButtons), options) << which;
        EXPECT_EQ(shownButtons, (std::vector<wxString>{"Ok", "Cancel"})) << which;
        EXPECT_EQ(WordsOfCommand(ID_ASSISTANCE, ID_ASSISTANCE_DIALOG),
                  (std::vector<wxString>{
                      "Assistance", "&Show how long is left to rest",
                      "&Next picture button beside the original picture",
                      "&Resume the game after a restart", "Button si&ze:",
                      "&Pace buttons (slower, faster) beside the original picture",
                      "Und&o button beside the original picture", "Pointer &tolerance:", "px",
                      "&Dwell memory:", "ms",
                      "Switch the view only by resting on the &eye piece",
                      "The pointer's wander is measured as you play:\n"
                      "rest on a few pieces first.",
                      "&Use 0 px as the tolerance", "Ok", "Cancel"}))
            << which;
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. A single-digit hour has a second space
        // before it.
        EXPECT_EQ(RunningText(7, 3725), "Pieces in wrong place 7. Time:  1:02:05") << which;
        // 360000 seconds are exactly 100 hours: the hours run on past 24 and past two digits, and
        // the extra space is gone.
        EXPECT_EQ(WinText(360000), "You Do It ! Time: 100:00:00") << which;
        EXPECT_EQ(SizeText(960, 640), "Size: 960x640") << which;
        EXPECT_TRUE(AboutText().StartsWith(
            "This is traditional puzzle game with not traditional control.  Only\n"))
            << which;
        CloseWindow();
    }
}

TEST_F(LanguageTest, ALanguageMayPutTheNumbersInAnotherOrder)
{
    // The folder must be known before SpeakAs looks for catalogs. The prefix is kept in a list
    // shared by the whole process, so it stays there after this case.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PUZZLE_REORDERED_LOCALE_DIR);
    SpeakAs("eo");
    // The same arguments as in the English case, yet the time comes first, so the values must be
    // matched to their places by the translated text and not by the order they are passed in. No
    // window is needed for this.
    EXPECT_EQ(RunningText(7, 3725), "Tempo  1:02:05, 7 pecoj mislokitaj");
    EXPECT_EQ(SizeText(960, 640), wxString::FromUTF8("Alto 640, larĝo 960"));
}

TEST_F(LanguageTest, EveryMenuAndDialogOfEveryLanguageKeepsItsAccessKeysApartAndItsControlsWhole)
{
    wxStringTokenizer languages(PUZZLE_LANGUAGES, " ");
    // An empty list would let the loop below pass without checking a thing.
    ASSERT_TRUE(languages.HasMoreTokens());
    while (languages.HasMoreTokens())
    {
        const wxString language = languages.GetNextToken();
        SpeakAs(language.utf8_str());
        // Without this, a catalog that failed to load would leave the English texts to be checked
        // under this language's name.
        ASSERT_EQ(wxTranslations::Get()->GetBestTranslation(PUZZLE_TEXT_DOMAIN), language);
        // A key has to be unique only among the labels that can be reached together, so the menu
        // bar, each menu and each dialog form groups of their own.
        std::vector<std::vector<wxString>> groups;
        wxMenuBar* bar = BuildMenuBar();
        groups.push_back(MenuTitles(bar));
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        {
            std::vector<wxString> items;
            for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
                items.push_back(item->GetItemLabel());
            groups.push_back(items);
        }
        // The bar was never attached to a frame, so the test still owns it; its menus go with it.
        delete bar;
        // The dialogs have no parent and are never shown; their texts and layout are checked as
        // the constructors leave them.
        wxDialog* dialogs[] = {new MyOptions(nullptr, ID_OPTIONS_DIALOG, "", wxDefaultPosition,
                                             wxSize(244, 257), wxDEFAULT_DIALOG_STYLE),
                               new MyAssistance(nullptr)};
        for (wxDialog* dialog : dialogs)
        {
            groups.push_back(Words(dialog));
            // Longer words than the English ones grow the dialog, never cut a control.
            const wxRect client(dialog->GetClientSize());
            for (wxWindow* child : dialog->GetChildren())
                EXPECT_TRUE(client.Contains(child->GetRect()))
                    << language << ": " << child->GetLabel().utf8_str();
            dialog->Destroy();
        }
        for (const auto& group : groups)
            EXPECT_TRUE(Clashes(group).empty())
                << language << ", keys taken twice: " << Clashes(group).utf8_str();
    }
}
