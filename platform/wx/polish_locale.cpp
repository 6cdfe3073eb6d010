#include "platform/wx/polish_locale.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <clocale>

namespace tavelon::platform {

void initPolishLocale(wxLocale& locale) {
    {
        // Quietly: without the system's Polish locale the catalogues still load below.
        wxLogNull quiet;
        locale.Init(wxLANGUAGE_POLISH, wxLOCALE_LOAD_DEFAULT);
    }
    if (wxTranslations* translations = wxTranslations::Get()) {
        translations->SetLanguage(wxLANGUAGE_POLISH);
        translations->AddStdCatalog();
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace tavelon::platform
