#pragma once

// The library's own Polish catalogue, as built beside the test programs, for the lifetime of
// one object: texts and plural forms as the user reads them.
#include "platform/paths.h"

#include <wx/translation.h>

namespace tavelon::test {

class PolishCatalogue {
public:
    PolishCatalogue() {
        auto* translations = new wxTranslations;
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(
            wxString::FromUTF8((platform::programFolder() / "translations").string()));
        translations->SetLanguage("pl");
        wxTranslations::Set(translations);
        loaded_ = translations->AddCatalog("fixed_assets");
    }
    ~PolishCatalogue() { wxTranslations::Set(nullptr); }
    PolishCatalogue(const PolishCatalogue&) = delete;
    PolishCatalogue& operator=(const PolishCatalogue&) = delete;

    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

} // namespace tavelon::test
