// assistance_test.cpp: the Assistance dialog and its three keys, written only once changed.
#include "harness.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "app/frame.h"
#include "app/globals.h"
#include "settings/assistance.h"

namespace
{
// Checks the Assistance dialog from both ends: the controls a user sees and the exact text left in
// Puzzle.ini. A test opens the dialog, sets controls, calls DoOK and compares the whole file, so a
// key written without need fails as surely as a wrong value. The settings are static in
// MyAssistance and outlive a dialog, so Forget is called where the next getter has to take its
// value from the file. The string here is what the file holds while no Assistance key has been
// changed.
const char* const defaultFile = "Piece_Size=80\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n";

class AssistanceTest : public GuiTest
{
protected:
    // Shown modeless, so the test keeps control and calls DoOK itself. The caller must Destroy the
    // dialog. The result of the wait is not checked here, so a timeout shows up only in later
    // expectations.
    MyAssistance* Open()
    {
        MyAssistance* dialog = new MyAssistance(frame);
        dialog->Show();
        WaitFor([dialog] { return dialog->IsShownOnScreen(); });
        Pump(20);
        return dialog;
    }
};
}

TEST_F(AssistanceTest, SecondItemOfTheOptionsMenu)
{
    // Menus count from zero, so this is the second one on the bar.
    wxMenu* options = frame->GetMenuBar()->GetMenu(1);
    ASSERT_EQ(options->GetMenuItemCount(), 2u);
    EXPECT_EQ(options->FindItemByPosition(0)->GetId(), ID_OPTIONS);
    wxMenuItem* item = options->FindItemByPosition(1);
    EXPECT_EQ(item->GetId(), ID_ASSISTANCE);
    EXPECT_NE(ID_ASSISTANCE, ID_OPTIONS);
    EXPECT_EQ(item->GetItemLabel(), "&Assistance");
}

TEST_F(AssistanceTest, AllOffAndNothingWrittenUntilChanged)
{
    MyAssistance* dialog = Open();
    EXPECT_EQ(dialog->GetTitle(), "Assistance");
    EXPECT_FALSE(dialog->m_pShowProgressCheck->GetValue());
    EXPECT_FALSE(dialog->m_pNextPictureCheck->GetValue());
    EXPECT_FALSE(dialog->m_pResumeCheck->GetValue());
    EXPECT_EQ(dialog->m_pButtonSizeChoice->GetStringSelection(), "100 %");
    EXPECT_FALSE(dialog->m_pPaceButtonsCheck->GetValue());
    EXPECT_FALSE(dialog->m_pUndoCheck->GetValue());
    // Every control whole inside the dialog.
    const wxRect client(dialog->GetClientSize());
    // A child's rectangle is relative to the dialog's client area, so it can be compared with a
    // rectangle of the client size placed at 0,0.
    for (wxWindow* child : dialog->GetChildren())
        EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetLabel();
    // The picture is left in the temporary folder for a person to look at. The result of saving is
    // ignored, so a failure there does not fail the test.
    GrabWindow(dialog).SaveFile(wxFileName::GetTempDir() + "/puzzle-assistance.png",
                                wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    // The comparison covers the whole text, so a key written with its default value, such as
    // Undo=0, would fail here.
    EXPECT_EQ(ReadText("Puzzle.ini"), defaultFile);
    EXPECT_FALSE(MyAssistance::ShowsProgress());
    EXPECT_FALSE(MyAssistance::ShowsNextPicture());
    EXPECT_FALSE(MyAssistance::Resumes());
    EXPECT_EQ(MyAssistance::ButtonSize(), 100);
    EXPECT_FALSE(MyAssistance::ShowsPaceButtons());
    EXPECT_FALSE(MyAssistance::OffersUndo());
}

TEST_F(AssistanceTest, ButtonSizePaceAndUndoWrittenOnceChanged)
{
    MyAssistance* dialog = Open();
    // The order of the choice matters below: 0 is 100 %, 1 is 150 % and 2 is 200 %.
    ASSERT_EQ(dialog->m_pButtonSizeChoice->GetCount(), 3u);
    dialog->m_pButtonSizeChoice->SetSelection(2);
    dialog->m_pUndoCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), wxString(defaultFile) + "Button_Size=200\nUndo=1\n");
    // Without this the getters could answer from the values DoOK left in memory, and the file
    // would not be tested.
    MyAssistance::Forget();
    EXPECT_EQ(MyAssistance::ButtonSize(), 200);
    EXPECT_TRUE(MyAssistance::OffersUndo());

    dialog = Open();
    EXPECT_EQ(dialog->m_pButtonSizeChoice->GetStringSelection(), "200 %");
    dialog->m_pButtonSizeChoice->SetSelection(1);
    dialog->m_pPaceButtonsCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    // A key already in the file is changed on its own line, so Button_Size goes from 200 to 150
    // ahead of Undo. Only the new Pace_Buttons goes to the end.
    EXPECT_EQ(ReadText("Puzzle.ini"),
              wxString(defaultFile) + "Button_Size=150\nUndo=1\nPace_Buttons=1\n");
    EXPECT_EQ(MyAssistance::ButtonSize(), 150);

    // A size that is not offered is the buttons' own, and stays as written.
    const wxString odd = wxString(defaultFile) + "Button_Size=175\n";
    WriteSettings(odd);
    MyAssistance::Forget();
    EXPECT_EQ(MyAssistance::ButtonSize(), 100);
    dialog = Open();
    EXPECT_EQ(dialog->m_pButtonSizeChoice->GetStringSelection(), "100 %");
    // The choice shows 100 % for the unknown 175. As nobody moved it, OK must count it as
    // unchanged and not replace 175 by 100.
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), odd);
}

TEST_F(AssistanceTest, OnlyTheChangedKeyIsWrittenAndReadBack)
{
    MyAssistance* dialog = Open();
    dialog->m_pNextPictureCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), wxString(defaultFile) + "Next_Picture=1\n");
    EXPECT_TRUE(MyAssistance::ShowsNextPicture());
    EXPECT_FALSE(MyAssistance::ShowsProgress());

    MyAssistance::Forget();
    EXPECT_TRUE(MyAssistance::ShowsNextPicture());
    dialog = Open();
    EXPECT_TRUE(dialog->m_pNextPictureCheck->GetValue());
    dialog->m_pNextPictureCheck->SetValue(false);
    dialog->m_pResumeCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    // Switching a key off again writes 0 on its line instead of removing the line.
    EXPECT_EQ(ReadText("Puzzle.ini"), wxString(defaultFile) + "Next_Picture=0\nResume=1\n");
}

TEST_F(AssistanceTest, AnythingButOneReadsAsOffAndStaysUntilChanged)
{
    // Two values that are not 1 and one that is, so a single pass tells a strict reading of 1 from
    // a test for non-empty or non-zero.
    const wxString text = wxString(defaultFile) + "Show_Progress=yes\nNext_Picture=2\nResume=1\n";
    WriteSettings(text);
    MyAssistance::Forget();
    EXPECT_FALSE(MyAssistance::ShowsProgress());
    EXPECT_FALSE(MyAssistance::ShowsNextPicture());
    EXPECT_TRUE(MyAssistance::Resumes());
    MyAssistance* dialog = Open();
    EXPECT_FALSE(dialog->m_pShowProgressCheck->GetValue());
    EXPECT_TRUE(dialog->m_pResumeCheck->GetValue());
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    // The odd values survive OK as they were typed; they are not tidied to 0.
    EXPECT_EQ(ReadText("Puzzle.ini"), text);
}

TEST_F(AssistanceTest, CancelWritesNothing)
{
    MyAssistance* dialog = Open();
    dialog->m_pShowProgressCheck->SetValue(true);
    // No DoOK before this, so the ticked box must reach neither the file nor the getters.
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), defaultFile);
    EXPECT_FALSE(MyAssistance::ShowsProgress());
}

TEST_F(AssistanceTest, AChangedKeyKeepsTheFilesFormAndItsOtherLines)
{
    wxMBConvUTF16LE utf16;
    // Gives the bytes of a UTF-16 little-endian file: the mark FF FE, then two bytes for each
    // letter here. "A" becomes 41 00, so the string has to be built with the length n; stopping at
    // the first zero byte would cut it after one letter.
    const auto encode = [&](const wxString& s) {
        size_t n = 0;
        const wxCharBuffer body = utf16.cWC2MB(s.wc_str(), s.length(), &n);
        return std::string("\xFF\xFE") + std::string(body.data(), n);
    };
    // The ë is outside ASCII, so a rewrite in another encoding would show in the bytes.
    const wxString text = wxString::FromUTF8("# Zoë's settings\n") + defaultFile;
    {
        // Binary mode keeps the line ends as they are, and the block closes the file before the
        // dialog uses it.
        wxFFile file("Puzzle.ini", "wb");
        file.Write(encode(text).data(), encode(text).size());
    }
    MyAssistance* dialog = Open();
    dialog->m_pResumeCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    wxFFile file("Puzzle.ini", "rb");
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    ASSERT_EQ(file.Read(&bytes[0], bytes.size()), bytes.size());
    EXPECT_EQ(bytes, encode(text + "Resume=1\n"));
}

// Tolerance and memory: off until set, each key written once changed, values
// out of range read as off; the dialog offers the wander measured in play.
TEST_F(AssistanceTest, ToleranceAndMemoryWrittenOnceChangedAndTheWanderOffered)
{
    // The accepted range ends at 40: 41 and -3 give 0 and are not clamped to the nearest limit.
    // Text after leading digits is dropped, so "12px" gives 12, while "abc" has no digits and
    // gives 0.
    struct Case { const char* value; int tolerance; } reads[] = {
        {"", 0}, {"25", 25}, {"40", 40}, {"41", 0}, {"-3", 0}, {"abc", 0}, {"12px", 12}};
    for (const Case& c : reads)
    {
        MyAssistance::Forget();
        // Plants the text as if it had come from the file. With m_bRead set, the getter works on
        // this string instead of reading Puzzle.ini.
        MyAssistance::m_strPointerTolerance = c.value;
        MyAssistance::m_bRead = true;
        EXPECT_EQ(MyAssistance::GetPointerTolerance(), c.tolerance) << c.value;
    }
    MyAssistance::Forget();
    EXPECT_EQ(MyAssistance::GetDwellMemory(), 0);

    MyAssistance* dialog = Open();
    EXPECT_EQ(dialog->m_pToleranceEdit->GetValue(), 0);
    EXPECT_EQ(dialog->m_pMemoryEdit->GetValue(), 0);
    EXPECT_FALSE(dialog->m_pUseWanderButton->IsEnabled());
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), defaultFile);

    // Rests whose pointer wandered 3, 4 and 33 px from where each began.
    RestWander wander;
    for (int d : {3, 4, 33})
    {
        // The rectangle spans 80 to 159 in both directions, so even the longest wander, ending at
        // x = 133, stays inside the cell where the rest began.
        wander.Begin(wxPoint(100, 100), wxRect(80, 80, 80, 80));
        wander.Add(wxPoint(100 + d, 100), wxRect(80, 80, 80, 80));
        wander.Finish();
    }
    // On the design's 80-pixel pieces a wander beyond a quarter of the
    // 72-pixel buttons is offered with the next larger buttons (108 px), the
    // tolerance stopping at a quarter of a piece; the dialog says both.
    dialog = new MyAssistance(frame, &wander, wxSize(80, 80));
    // The numbers: a quarter of an 80-pixel piece is 20, so the tolerance is 20 and not 33. A
    // quarter of a 72-pixel button is 18, too little for 20, while a 108-pixel button allows 27.
    const wxString said = dialog->m_pWanderText->GetLabel();
    EXPECT_TRUE(said.Contains("33 px")) << said;
    EXPECT_TRUE(said.Contains("quarter") && said.Contains("20 px")) << said;
    EXPECT_TRUE(said.Contains("150 %")) << said;
    EXPECT_TRUE(dialog->m_pUseWanderButton->GetLabel().Contains("150 %"))
        << dialog->m_pUseWanderButton->GetLabel();
    EXPECT_TRUE(dialog->m_pInEffectText->GetLabel().empty());
    ASSERT_TRUE(dialog->m_pUseWanderButton->IsEnabled());
    // Sent straight to the handler, so no real mouse is needed. The id has to be the button's own
    // for the event to find its handler.
    wxCommandEvent click(wxEVT_BUTTON, ID_USE_WANDER);
    dialog->m_pUseWanderButton->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dialog->m_pToleranceEdit->GetValue(), 20);
    EXPECT_EQ(dialog->m_pButtonSizeChoice->GetSelection(), 1);
    const wxString taken = dialog->m_pInEffectText->GetLabel();
    EXPECT_TRUE(taken.Contains("20 px on a piece") && taken.Contains("20 px on a button")) << taken;
    dialog->m_pMemoryEdit->SetValue(500);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"),
              wxString(defaultFile) + "Button_Size=150\nPointer_Tolerance=20\nDwell_Memory=500\n");
    const DwellRule rule = MyAssistance::GetDwellRule();
    EXPECT_EQ(rule.nTolerancePx, 20);
    EXPECT_EQ(rule.nMemoryMs, 500);
    EXPECT_EQ(MyAssistance::ButtonSize(), 150);

    // At those buttons the same wander on 160-pixel pieces is offered the
    // largest ones; a wander they hold keeps them, and so does a small one.
    dialog = new MyAssistance(frame, &wander, wxSize(160, 160));
    // A quarter of a 160-pixel piece is 40, so all 33 px count. The 108-pixel buttons allow only
    // 27, and the 200 % ones, 144 pixels wide, allow 36.
    EXPECT_TRUE(dialog->m_pUseWanderButton->GetLabel().Contains("33 px") &&
                dialog->m_pUseWanderButton->GetLabel().Contains("200 %"))
        << dialog->m_pUseWanderButton->GetLabel();
    dialog->Destroy();
    RestWander small;
    small.Begin(wxPoint(100, 100), wxRect(80, 80, 80, 80));
    small.Add(wxPoint(104, 100), wxRect(80, 80, 80, 80));
    small.Finish();
    dialog = new MyAssistance(frame, &small, wxSize(80, 80));
    EXPECT_FALSE(dialog->m_pUseWanderButton->GetLabel().Contains("%"))
        << dialog->m_pUseWanderButton->GetLabel();
    dialog->m_pUseWanderButton->GetEventHandler()->ProcessEvent(click);
    // 4 px fits well within the 27 of the present buttons, so the size stays at index 1. The
    // dialog is then destroyed without DoOK, which leaves the stored tolerance at 20.
    EXPECT_EQ(dialog->m_pToleranceEdit->GetValue(), 4);
    EXPECT_EQ(dialog->m_pButtonSizeChoice->GetSelection(), 1);
    dialog->Destroy();

    // A tolerance set larger keeps its value; the dialog tells what acts on
    // this board: a quarter of a 40-pixel piece, of a 108-pixel button; of a
    // 72-pixel one once that size is chosen.
    dialog = new MyAssistance(frame, &wander, wxSize(40, 40));
    dialog->m_pToleranceEdit->SetValue(30);
    // SetValue on a spin control sends no event, so the test sends the one a user's change would
    // cause; the choice below needs the same.
    wxSpinEvent spin(wxEVT_SPINCTRL, ID_TOLERANCE);
    dialog->m_pToleranceEdit->GetEventHandler()->ProcessEvent(spin);
    const wxString inEffect = dialog->m_pInEffectText->GetLabel();
    // The smaller value acts: of 30 and 40 / 4 = 10 the piece gets 10, and of 30 and 108 / 4 = 27
    // the button gets 27.
    EXPECT_TRUE(inEffect.Contains("10 px") && inEffect.Contains("27 px")) << inEffect;
    dialog->m_pButtonSizeChoice->SetSelection(0);
    wxCommandEvent chosen(wxEVT_CHOICE, ID_BUTTON_SIZE);
    dialog->m_pButtonSizeChoice->GetEventHandler()->ProcessEvent(chosen);
    const wxString smaller = dialog->m_pInEffectText->GetLabel();
    // With 72-pixel buttons the limit falls to 18, and the piece keeps its 10.
    EXPECT_TRUE(smaller.Contains("10 px") && smaller.Contains("18 px")) << smaller;
    const wxRect client(dialog->GetClientSize());
    EXPECT_TRUE(client.Contains(dialog->m_pInEffectText->GetRect()));
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    // The stored value is the 30 that was set, not the 10 or 18 that act on this board.
    EXPECT_EQ(MyAssistance::GetPointerTolerance(), 30);
}

// The eye by a rest: off until ticked, written once changed, anything but 1
// reads as off.
TEST_F(AssistanceTest, EyeDwellWrittenOnceChanged)
{
    // Stricter than the tolerance, which takes the leading digits: "1x" is not 1 and reads as off.
    for (const char* value : {"", "0", "2", "-1", "yes", "1x"})
    {
        MyAssistance::Forget();
        MyAssistance::m_strEyeDwell = value;
        MyAssistance::m_bRead = true;
        EXPECT_FALSE(MyAssistance::EyeDwells()) << value;
    }
    // Drops the last planted value, so the dialog starts from the file.
    MyAssistance::Forget();
    MyAssistance* dialog = Open();
    EXPECT_FALSE(dialog->m_pEyeDwellCheck->GetValue());
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), defaultFile);
    dialog = Open();
    dialog->m_pEyeDwellCheck->SetValue(true);
    ASSERT_TRUE(dialog->DoOK());
    dialog->Destroy();
    EXPECT_EQ(ReadText("Puzzle.ini"), wxString(defaultFile) + "Eye_Dwell=1\n");
    MyAssistance::Forget();
    EXPECT_TRUE(MyAssistance::EyeDwells());
}
