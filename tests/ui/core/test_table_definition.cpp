// Table definitions without a server: readable names and the value lists of conditions.
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>
#include <wx/translation.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::utf8;

namespace {

TEST(TableDefinitionDescription, NamesBecomeReadable) {
    struct Case {
        const char* name;
        const char* readable;
    };
    const std::vector<Case> cases = {
        {"lastModificationTime", "last modification time"},
        {"Data_Nabycia", "Data  nabycia"},
        {"ID", "I d"},
        {"X", "X"},
        {"", ""},
        {"_a", "_a"},
        {"Wartosc Poczatkowa", "Wartosc  poczatkowa"},
        // Polish capitals start words too; the first character never changes.
        {"ŚrodekŁatwyŻółty", "Środek łatwy żółty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableDefinition::description(utf8(c.name)).utf8_string(), c.readable) << c.name;
}

// A message catalogue in memory, in the .mo format.
std::string moCatalogue(const std::vector<std::pair<std::string, std::string>>& sortedPairs) {
    const std::uint32_t n = static_cast<std::uint32_t>(sortedPairs.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * n;
    std::uint32_t data = translations + 8 * n;
    std::vector<std::uint32_t> header = {0x950412de, 0, n, originals, translations, 0, 0};
    std::vector<std::uint32_t> table;
    std::string strings;
    std::vector<std::uint32_t> origTable;
    std::vector<std::uint32_t> transTable;
    for (const auto& [id, text] : sortedPairs) {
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

class MemoryLoader : public wxTranslationsLoader {
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        const std::string mo = moCatalogue({
            {"", "Content-Type: text/plain; charset=UTF-8\n"},
            {"Nazwa", "Nazwa przedmiotu"},
        });
        char* bytes = static_cast<char*>(std::malloc(mo.size()));
        std::memcpy(bytes, mo.data(), mo.size());
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateOwned(bytes, mo.size()),
                                            domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add("pl");
        return languages;
    }
};

TEST(TableDefinitionDescription, ATranslatedNameIsTakenAsItIs) {
    auto* translations = new wxTranslations;
    translations->SetLoader(new MemoryLoader);
    translations->SetLanguage("pl");
    wxTranslations::Set(translations);
    ASSERT_TRUE(translations->AddCatalog("fixed_assets"));
    EXPECT_EQ(TableDefinition::description("Nazwa"), "Nazwa przedmiotu");
    EXPECT_EQ(TableDefinition::description("DataNabycia"), "Data nabycia");
    wxTranslations::Set(nullptr);
    EXPECT_EQ(TableDefinition::description("Nazwa"), "Nazwa");
}

TEST(TableColumnDefValues, ConditionValuesSplitAtCommasAndAppend) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"a,,b", {"a", "", "b"}},  {"a,,", {"a"}},   {"", {}}, {",,", {""}},
        {" a , b", {" a ", " b"}}, {"tak", {"tak"}},
    };
    Database database("TAVELON");
    for (const Case& c : cases) {
        TableColumnDef column(database);
        column.setCondEnblVal(c.text);
        column.setCondReqVal(c.text);
        EXPECT_EQ(
            std::vector<std::string>(column.condEnblVal().begin(), column.condEnblVal().end()),
            c.values)
            << "\"" << c.text << "\"";
        EXPECT_EQ(column.condReqVal().size(), c.values.size());
    }
    TableColumnDef column(database);
    column.setCondEnblVal("a,b");
    column.setCondEnblVal("c");
    EXPECT_EQ(column.condEnblVal().size(), 3u);
    EXPECT_EQ(column.condEnblVal()[2], "c");
}

} // namespace
