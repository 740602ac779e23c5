// language.cpp: the game's catalog and the toolkit's, found beside the program or where the install puts them.
#include "app/language.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

void UseTranslations()
{
    static bool bSearched = false;
    if (!bSearched)
    {
        // The build tree keeps the compiled catalogs beside the program; the
        // installed game finds them relative to its own folder, wherever the
        // tree was installed. The toolkit's catalog is in its own place.
        const wxString dir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir + "/locale");
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir + "/" PUZZLE_LOCALE_FROM_BIN);
        bSearched = true;
    }
    // The toolkit leaves the C library's locale as "C", in which GTK's own
    // texts (stock buttons, the file selector) stay English whatever the
    // session's language.
    wxUILocale::UseDefault();
    wxTranslations* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
    translations->AddCatalog(PUZZLE_TEXT_DOMAIN);
}
