// options_test.cpp: the options dialog: what it accepts, what it writes, how it looks.
#include "harness.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "settings/options.h"

namespace
{
// A file that cannot be opened reads as an empty text, so cases can compare Puzzle.ini before and
// after whether or not it exists.
wxString ReadFile(const wxString& name)
{
    wxString text;
    wxFFile file(name);
    if (file.IsOpened())
        file.ReadAll(&text);
    return text;
}

// Works on the dialog outside a modal loop, so that a case can go on step by step while it is
// open. Whoever calls Open must also destroy the dialog.
class OptionsTest : public GuiTest
{
protected:
    MyOptions* Open()
    {
        MyOptions* dialog = new MyOptions(frame, ID_OPTIONS_DIALOG, "Puzzle Options",
                                          wxDefaultPosition, wxSize(244, 257),
                                          wxDEFAULT_DIALOG_STYLE);
        dialog->Show();
        dialog->InitDialog();
        // Being shown takes events to come true, so they are handled until it holds, and for 50 ms
        // more to let what follows the showing finish.
        WaitFor([dialog] { return dialog->IsShownOnScreen(); });
        Pump(50);
        return dialog;
    }

    // ChangeValue goes past the key events, so texts such as "8x" or "abc", which the digit filter
    // would stop at the keyboard, can still be put before DoOK.
    static void Fill(MyOptions* dialog, const char* piece, const char* select, const char* press)
    {
        dialog->m_pPieceSizeEdit->ChangeValue(piece);
        dialog->m_pSelectEdit->ChangeValue(select);
        dialog->m_pButtonEdit->ChangeValue(press);
    }
};
}

TEST_F(OptionsTest, FieldsShowTheFileAsReadWhenOpened)
{
    // The main window is already built at this point, so the values seen below can only come from
    // a reading done when the dialog opens.
    WriteSettings("Piece_Size=100\nSelect_Time=500\nPress_Time=700\nUse_Square=0\n");
    MyOptions* dialog = Open();
    EXPECT_EQ(dialog->m_pPieceSizeEdit->GetValue(), "100");
    EXPECT_EQ(dialog->m_pSelectEdit->GetValue(), "500");
    EXPECT_EQ(dialog->m_pButtonEdit->GetValue(), "700");
    EXPECT_FALSE(dialog->m_pUseSquareCheck->GetValue());
    EXPECT_EQ(dialog->GetTitle(), "Puzzle Options");
    dialog->Destroy();
}

TEST_F(OptionsTest, OkAcceptsOnlyValuesTheGameCanUse)
{
    // The first three rows are accepted, with sizes at 40 and 640 and times at 1 and 9999; 10 and
    // 641 are refused. field is how the refusal must begin, and stays empty for an accepted row.
    struct Case { const char *piece, *select, *press; bool accepted; const char* field; } cases[] = {
        {"80", "0500", "2000", true, ""},
        {"40", "1", "9999", true, ""},
        {"640", "2000", "1", true, ""},
        {"", "2000", "2000", false, "Piece size"},
        {"0", "2000", "2000", false, "Piece size"},
        {"000", "2000", "2000", false, "Piece size"},
        {"10", "2000", "2000", false, "Piece size"},
        {"641", "2000", "2000", false, "Piece size"},
        {"8x", "2000", "2000", false, "Piece size"},
        {"80", "00", "2000", false, "Time on a piece"},
        {"80", "0000", "2000", false, "Time on a piece"},
        {"80", "2000", "", false, "Time on a button"},
        {"80", "2000", "abc", false, "Time on a button"},
    };
    MyOptions* dialog = Open();
    for (const Case& c : cases)
    {
        const wxString before = ReadFile("Puzzle.ini");
        // Values that no row uses, so that a refused row which still stored something would show.
        MyOptions::m_strPieceSize = "77";
        MyOptions::m_strSelect = "1234";
        MyOptions::m_strButton = "4321";
        Fill(dialog, c.piece, c.select, c.press);
        EXPECT_EQ(dialog->DoOK(), c.accepted) << c.piece << " " << c.select << " " << c.press;
        if (c.accepted)
        {
            // The text is kept as typed: "0500" does not become "500".
            EXPECT_EQ(MyOptions::m_strPieceSize, c.piece);
            EXPECT_EQ(MyOptions::m_strSelect, c.select);
            EXPECT_EQ(MyOptions::m_strButton, c.press);
            EXPECT_TRUE(dialog->GetRefusal().empty());
        }
        else
        {
            EXPECT_EQ(MyOptions::m_strPieceSize, "77");
            EXPECT_EQ(MyOptions::m_strSelect, "1234");
            EXPECT_EQ(MyOptions::m_strButton, "4321");
            EXPECT_TRUE(dialog->GetRefusal().StartsWith(c.field)) << dialog->GetRefusal();
        }
        // Holds for accepted rows too: DoOK stores the values in memory and leaves the file alone.
        // The case below sees the file written through the menu command.
        EXPECT_EQ(ReadFile("Puzzle.ini"), before);
    }
    dialog->Destroy();
}

TEST_F(OptionsTest, OkWritesAllFourAndTheBoardTakesTheTimesAtOnce)
{
    // The real command: the dialog is filled and accepted from inside its modal loop.
    bool bFilled = false;
    // Queued ahead of the command, as ProcessEvent further down returns only once the dialog has
    // closed.
    wxTheApp->CallAfter([&bFilled] {
        MyOptions* dialog = wxDynamicCast(wxWindow::FindWindowById(ID_OPTIONS_DIALOG), MyOptions);
        // A failed ASSERT leaves only this lambda, not the test; bFilled then stays false and is
        // caught after the command.
        ASSERT_TRUE(dialog);
        Fill(dialog, "100", "0500", "300");
        // SetValue sends no event, so the one a click would cause is made by hand below, with 0
        // for an unticked box.
        dialog->m_pUseSquareCheck->SetValue(false);
        wxCommandEvent check(wxEVT_CHECKBOX, ID_USE_SQUARE);
        check.SetInt(0);
        check.SetEventObject(dialog->m_pUseSquareCheck);
        dialog->GetEventHandler()->ProcessEvent(check);
        wxCommandEvent ok(wxEVT_BUTTON, ID_OPTIONS_OK);
        ok.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(ok);
        bFilled = true;
    });
    wxCommandEvent command(wxEVT_MENU, ID_OPTIONS);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(bFilled);
    // The file keeps "0500" with its leading zero, while the board holds the number 500.
    EXPECT_EQ(ReadFile("Puzzle.ini"),
              "Piece_Size=100\nSelect_Time=0500\nPress_Time=300\nUse_Square=0\n");
    EXPECT_EQ(Canvas()->m_nSelectTime, 500);
    EXPECT_EQ(Canvas()->m_nPressTime, 300);
    // The board on screen keeps its pieces; the next picture uses the new size.
    FitPicture(PatternImage(800, 600));
    // With square pieces off, the height is the piece size and the width follows the picture's
    // shape: 100 * 800 / 600 is 133 in whole numbers.
    EXPECT_EQ(Canvas()->m_rectPiece.GetSize(), wxSize(100 * 800 / 600, 100));
}

TEST_F(OptionsTest, CancelKeepsTheFileButATickedSquareFlagStaysInMemory)
{
    const wxString before = ReadFile("Puzzle.ini");
    MyOptions* dialog = Open();
    Fill(dialog, "120", "100", "100");
    wxCommandEvent check(wxEVT_CHECKBOX, ID_USE_SQUARE);
    // Only the event is sent. Its handler changes the flag in memory at once, without waiting for
    // OK, which is why the flag outlives the dialog.
    check.SetInt(0);
    check.SetEventObject(dialog->m_pUseSquareCheck);
    dialog->GetEventHandler()->ProcessEvent(check);
    dialog->Destroy();
    // Destroy on a dialog only queues the deletion; handling events lets it take place before the
    // checks.
    Pump(20);
    EXPECT_EQ(ReadFile("Puzzle.ini"), before);
    EXPECT_FALSE(MyOptions::IsSquare());
    FitPicture(PatternImage(1024, 768));
    // 80 * 1024 / 768 is 106.67, cut to 106. The height is the stored 80, not the 120 typed and
    // dropped, and the width shows that the square flag is off.
    EXPECT_EQ(Canvas()->m_rectPiece.GetSize(), wxSize(106, 80));
    // Reopening reads the file again.
    dialog = Open();
    // The box is ticked again because the file still says so, and reading it replaces the flag
    // left in memory.
    EXPECT_TRUE(dialog->m_pUseSquareCheck->GetValue());
    EXPECT_EQ(dialog->m_pPieceSizeEdit->GetValue(), "80");
    dialog->Destroy();
}

TEST_F(OptionsTest, TypedLettersAreRefusedAndDigitsPass)
{
    MyOptions* dialog = Open();
    wxTextCtrl* edits[] = {dialog->m_pPieceSizeEdit, dialog->m_pSelectEdit, dialog->m_pButtonEdit};
    for (wxTextCtrl* edit : edits)
    {
        for (int key : {'a', '5'})
        {
            // Both codes are filled in, so that the filter sees the key whichever of the two it
            // reads.
            wxKeyEvent typed(wxEVT_CHAR);
            typed.m_keyCode = key;
            typed.m_uniChar = key;
            typed.SetEventObject(edit);
            // The event is handled (skipped or not) by the field's digit filter.
            edit->GetEventHandler()->ProcessEvent(typed);
            // A skipped event goes on to the field itself, so '5' would be entered, while 'a' ends
            // at the filter.
            EXPECT_EQ(typed.GetSkipped(), key == '5') << static_cast<char>(key);
        }
    }
    // A fourth digit does not fit the piece size field, a fifth not a time field.
    dialog->m_pPieceSizeEdit->ChangeValue("123");
    dialog->m_pPieceSizeEdit->SetInsertionPointEnd();
    // WriteText inserts text without key events, so it is the field's length limit, not the digit
    // filter, that keeps this "4" out.
    dialog->m_pPieceSizeEdit->WriteText("4");
    EXPECT_EQ(dialog->m_pPieceSizeEdit->GetValue(), "123");
    dialog->m_pSelectEdit->ChangeValue("1234");
    dialog->m_pSelectEdit->SetInsertionPointEnd();
    dialog->m_pSelectEdit->WriteText("5");
    EXPECT_EQ(dialog->m_pSelectEdit->GetValue(), "1234");
    dialog->Destroy();
}

TEST_F(OptionsTest, EveryControlIsShownWholeInsideTheDialog)
{
    MyOptions* dialog = Open();
    const wxRect client(dialog->GetClientSize());
    // Allows the client area to be up to 10 pixels narrower than the 244 that Open asks for.
    EXPECT_GE(client.width, 244 - 10);
    wxWindowList& children = dialog->GetChildren();
    for (wxWindow* child : children)
    {
        if (!child->IsShown())
            continue;
        const wxRect r = child->GetRect();
        EXPECT_TRUE(client.Contains(r)) << child->GetLabel() << " " << r.x << "," << r.y << " "
                                        << r.width << "x" << r.height;
        const wxSize best = child->GetBestSize();
        EXPECT_GE(r.height, best.y) << child->GetLabel();
        // A control that would like more than the dialog's whole width need only be as wide as the
        // client area.
        EXPECT_GE(r.width, std::min(best.x, client.width)) << child->GetLabel();
    }
    // Saved for looking at by eye; no check reads the picture.
    GrabWindow(dialog).SaveFile(wxFileName::GetTempDir() + "/puzzle-options.png", wxBITMAP_TYPE_PNG);

    // A refusal is said inside the dialog, whole and readable.
    Fill(dialog, "10", "2000", "2000");
    // Stops the test when 10 is accepted, since there would then be no refusal to look for.
    ASSERT_FALSE(dialog->DoOK());
    Pump(50);
    // Measured again, because the dialog may have grown to make room for the refusal.
    const wxRect grown(dialog->GetClientSize());
    bool bShown = false;
    for (wxWindow* child : dialog->GetChildren())
    {
        // The control is known only by its text, which must equal the refusal exactly; if none
        // carries it, bShown stays false and the check after the loop fails.
        if (child->GetLabel() != dialog->GetRefusal())
            continue;
        bShown = child->IsShown();
        EXPECT_TRUE(grown.Contains(child->GetRect()));
        EXPECT_GE(child->GetSize().x, child->GetBestSize().x);
    }
    EXPECT_TRUE(bShown);
    GrabWindow(dialog).SaveFile(wxFileName::GetTempDir() + "/puzzle-options-refused.png",
                                wxBITMAP_TYPE_PNG);
    dialog->Destroy();
}
