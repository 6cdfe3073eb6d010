/*
 * Serves translations to wxWidgets from pairs of strings. MemoryTranslations installs a
 * process-wide wxTranslations whose MemoryLoader has moCatalogue lay the pairs out as .mo bytes
 * when the catalogue is added. Two of them must not overlap, since the end of either removes
 * whichever is installed.
 */
#pragma once

// A translation catalogue held in memory, for tests of translated texts without .mo files.

#include <wx/translation.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::test {

// A message catalogue in the .mo format; the pairs must be sorted by their original text.
inline std::string
moCatalogue(const std::vector<std::pair<std::string, std::string>>& sortedPairs) {
    const std::uint32_t n = static_cast<std::uint32_t>(sortedPairs.size());
    // The header is seven 4-byte words, and each table entry is a length and an offset, 8 bytes.
    // Two pairs put the tables at 28 and 44 and the strings at 60.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * n;
    std::uint32_t data = translations + 8 * n;
    std::vector<std::uint32_t> header = {0x950412de, 0, n, originals, translations, 0, 0};
    std::string strings;
    std::vector<std::uint32_t> origTable;
    std::vector<std::uint32_t> transTable;
    for (const auto& [id, text] : sortedPairs) {
        // The length leaves out the closing zero byte, but the next offset counts it: after an
        // empty original at 60, "Tak" has length 3 and offset 61, and the first translation starts
        // at 65.
        origTable.push_back(static_cast<std::uint32_t>(id.size()));
        origTable.push_back(data + static_cast<std::uint32_t>(strings.size()));
        strings += id + '\0';
    }
    for (const auto& [id, text] : sortedPairs) {
        transTable.push_back(static_cast<std::uint32_t>(text.size()));
        transTable.push_back(data + static_cast<std::uint32_t>(strings.size()));
        strings += text + '\0';
    }
    std::string out;
    auto put = [&](const std::vector<std::uint32_t>& words) {
        out.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    };
    put(header);
    put(origTable);
    put(transTable);
    return out + strings;
}

// Loads one Polish catalogue of the given pairs (sorted by original, UTF-8) for any domain.
class MemoryLoader : public wxTranslationsLoader {
public:
    explicit MemoryLoader(std::vector<std::pair<std::string, std::string>> sortedPairs)
        : pairs_(std::move(sortedPairs)) {
        // The empty original sorts before any other, so inserting it in front keeps the order; its
        // text declares the charset of the rest.
        pairs_.insert(pairs_.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
    }
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        const std::string mo = moCatalogue(pairs_);
        // Taken with malloc because the owning buffer releases it with free.
        char* bytes = static_cast<char*>(std::malloc(mo.size()));
        std::memcpy(bytes, mo.data(), mo.size());
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateOwned(bytes, mo.size()),
                                            domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        // Must match the language set in MemoryTranslations, or no catalogue is found for it.
        languages.Add("pl");
        return languages;
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// Polish translations from these pairs while it lives; none afterwards.
class MemoryTranslations {
public:
    explicit MemoryTranslations(
        std::initializer_list<std::pair<std::string, std::string>> sortedPairs) {
        auto* translations = new wxTranslations;
        translations->SetLoader(new MemoryLoader(sortedPairs));
        translations->SetLanguage("pl");
        // Set takes ownership, as SetLoader did of the loader, so nothing here is deleted by hand.
        wxTranslations::Set(translations);
        loaded_ = translations->AddCatalog("tavelon_test");
    }
    ~MemoryTranslations() { wxTranslations::Set(nullptr); }
    MemoryTranslations(const MemoryTranslations&) = delete;
    MemoryTranslations& operator=(const MemoryTranslations&) = delete;

    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

} // namespace tavelon::test
