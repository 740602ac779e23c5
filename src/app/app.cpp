// app.cpp: MyApp, the program's start-up.
#include <cstdlib>
#include <wx/app.h>

#include "app/frame.h"
#include "app/globals.h"

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(MyApp);
wxIMPLEMENT_APP_NO_MAIN(MyApp);

bool MyApp::OnInit()
{
    StartPuzzle();
    return true;
}

int main(int argc, char** argv)
{
    // Frames and the bar are drawn straight onto the window outside paint
    // events, which GTK ignores on Wayland; XWayland honours them.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
