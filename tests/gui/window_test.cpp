// window_test.cpp: the main window at start-up, the About text and the artwork.
#include "harness.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "app/frame.h"
#include "app/globals.h"
#include "app/resources.h"
#include "board/canvas.h"

using WindowTest = GuiTest;

TEST_F(WindowTest, StartsEmptyAt300By300WithMenusAndTwoStatusFields)
{
    EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(frame->GetSize(), wxSize(300, 300));
    EXPECT_EQ(frame->GetTitle(), "Puzzle");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Options");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    struct Item { int id; const char* label; const char* help; } items[] = {
        {ID_LOAD_FILE, "&Load file", "Load file"}, {ID_PASTE, "&Paste", "Load from clipboard"},
        {ID_SAVE_FILE, "&Save file", "Save file"}, {ID_QUIT, "E&xit", "Quit program"},
        {ID_OPTIONS, "&Options", "Puzzle options"},
        {ID_ASSISTANCE, "&Assistance", "Help for playing alone"}, {ID_ABOUT, "&About", "About Puzzle"}};
    // Items are looked up by id across the whole bar, so this loop doesn't tell which menu holds
    // them. A missing one ends the test before its null pointer is used.
    for (const Item& item : items)
    {
        wxMenuItem* menuItem = bar->FindItem(item.id);
        ASSERT_TRUE(menuItem) << item.id;
        EXPECT_EQ(menuItem->GetItemLabel(), item.label);
        EXPECT_EQ(menuItem->GetHelp(), item.help);
    }
    // Separators count as items too, so adding one to the first menu changes this 4.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 4u);
    wxStatusBar* status = frame->GetStatusBar();
    // Fatal on a mismatch, because fields 0 and 1 are read next.
    ASSERT_EQ(status->GetFieldsCount(), 2);
    EXPECT_EQ(status->GetStatusText(0), "");
    EXPECT_EQ(status->GetStatusText(1), "");
    EXPECT_EQ(g_Bitmap, nullptr);
    ASSERT_TRUE(OnScrMenuBtn);
}

TEST_F(WindowTest, AboutTextIsExact)
{
    const wxString text = AboutText();
    // The passages are matched character for character, double spaces and line breaks included, so
    // rewrapping the text breaks the test.
    EXPECT_TRUE(text.StartsWith(
        "This is traditional puzzle game with not traditional control.  Only\n"));
    EXPECT_NE(text.Find("\nFirs of all you must load an image to play  with.  Program supports\n"),
              wxNOT_FOUND);
    EXPECT_NE(text.Find("reload image when puzzle options was changed.\n\n"), wxNOT_FOUND);
    EXPECT_FALSE(text.EndsWith("\n"));
}

TEST_F(WindowTest, ArtworkHasItsExactSizes)
{
    struct Case { const char* name; wxSize size; } cases[] = {
        {"FMBtn", wxSize(76, 76)}, {"NextBtn", wxSize(76, 76)}, {"OSTbar", wxSize(217, 145)},
        {"frameIcon", wxSize(32, 32)}};
    for (const Case& c : cases)
    {
        const wxBitmap bitmap = ResourceBitmap(c.name);
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        EXPECT_EQ(bitmap.GetSize(), c.size) << c.name;
        // An alpha channel fails the test even when the size is right.
        EXPECT_FALSE(bitmap.ConvertToImage().HasAlpha()) << c.name;
    }
    const wxIconBundle icons = ResourceIcons("frameIcon");
    // FALLBACK_NONE accepts only an icon of exactly the size asked for. With a fallback, the 32x32
    // icon could stand in for a missing 16x16 one.
    EXPECT_TRUE(icons.GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());
    EXPECT_TRUE(icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).IsOk());
}

namespace
{
// At file scope because the assert handler is a plain function pointer and can't capture a local.
bool asserted = false;
void NoteAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    // Returning lets the call that asserted carry on, so its result can be checked too.
    asserted = true;
}
}

TEST_F(WindowTest, UnknownArtworkNameIsAProgrammingError)
{
    asserted = false;
    // The old handler goes back right after the one call, so that later assertions are reported as
    // usual.
    wxAssertHandler_t old = wxSetAssertHandler(NoteAssert);
    EXPECT_FALSE(ResourceBitmap("NoSuchImage").IsOk());
    wxSetAssertHandler(old);
    EXPECT_TRUE(asserted);
}
