#pragma once

// The library's own Polish catalogue, as built beside the test programs, for the lifetime of
// one object: texts and plural forms as the user reads them (no application object needed).
#include "platform/paths.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <filesystem>

namespace tavelon::test {

class PolishCatalogue {
public:
    PolishCatalogue() {
        auto* translations = new wxTranslations;
        translations->SetLoader(new BuiltCatalogues);
        translations->SetLanguage("pl");
        wxTranslations::Set(translations);
        loaded_ = translations->AddCatalog("fixed_assets");
    }
    ~PolishCatalogue() { wxTranslations::Set(nullptr); }
    PolishCatalogue(const PolishCatalogue&) = delete;
    PolishCatalogue& operator=(const PolishCatalogue&) = delete;

    bool loaded() const { return loaded_; }

private:
    // The compiled catalogues where the build puts them for the library.
    class BuiltCatalogues : public wxTranslationsLoader {
    public:
        wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
            const auto file = platform::programFolder() / "translations" / language.utf8_string() /
                              "LC_MESSAGES" / (domain.utf8_string() + ".mo");
            // Asked for variants of the language ("pl.UTF-8") too: only the built one exists.
            if (!std::filesystem::is_regular_file(file))
                return nullptr;
            return wxMsgCatalog::CreateFromFile(wxString::FromUTF8(file.string()), domain);
        }
        wxArrayString GetAvailableTranslations(const wxString&) const override {
            wxArrayString languages;
            languages.Add("pl");
            return languages;
        }
    };

    bool loaded_ = false;
};

} // namespace tavelon::test
