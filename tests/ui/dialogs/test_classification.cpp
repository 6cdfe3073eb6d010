/*
 * Checks the classification model and the rate helpers against small XML files written for each
 * test. The fixture writes a file into its own temporary folder, loads it into one model and looks
 * at the items, entries, label lookup and search. Items form a flat list in file order whose
 * parent is an index into the same list, so the expected numbers below are positions in it. The
 * file tests run once for each locale parameter, and the rate test switches the locale itself.
 */
#include "ui/dialogs/classification.h"

#include "tavelon/test/polish_locale.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// Decodes as UTF-8 whatever the locale; a wxString made straight from a char pointer would go by
// the current one.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// Every rule of the file format in one small file.
const char* const fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<anything>
  <group id="05"><desc>Przed grupą</desc></group>
  <group id="1"><desc>BUDYNKI I LOKALE</desc><desc>druga linia</desc></group>
  <group id="10"><desc>Budynki niemieszkalne</desc>
    <rate value="2,5"/><rate value="2.5"/><rate/>
  </group>
  <group id="101"><desc>Budynki przemysłowe</desc><rate value="10"/>
    <group id="102"><desc>zagnieżdżona</desc></group>
  </group>
  <group id="1011"><desc>cztery znaki</desc></group>
  <other id="103"><desc>nie grupa</desc></other>
  <group id="ą"><desc>nie ASCII</desc></group>
  <group id="0"><desc>GRUNTY</desc></group>
  <group id="01"><desc>GRUNTY ROLNE</desc></group>
  <group id="012"><desc>Łąki trwałe</desc><rate value="0"/></group>
  <group id="101"><desc>Budynki przemysłowe, druga</desc><rate value="4,5"/></group>
  <group id="2"/>
</anything>
)";

// Each case runs under C.UTF-8 and again under the Polish locale: nothing may depend on it.
class ClassificationFile : public ::testing::TestWithParam<const char*> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a machine without the Polish
    // locale fails here with a clear message.
    void SetUp() override {
        if (std::string(GetParam()) == "pl_PL.UTF-8") {
            locale.emplace();
            ASSERT_TRUE(locale->active()) << "the pl_PL.UTF-8 locale is not installed";
        }
    }

    // Stays empty in the C.UTF-8 run.
    std::optional<tavelon::test::PolishLocale> locale;
    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // the statement, so the file is complete before load opens it, and a second call replaces the
    // first file.
    void write(const std::string& text) {
        std::ofstream(folder / "gus.xml", std::ios::binary) << text;
    }
    wxString path() const { return wxString::FromUTF8((folder / "gus.xml").string()); }

    // Turns indexes into ids so that failures are readable; at throws on an index outside the
    // list.
    std::vector<wxString> ids(const std::vector<int>& indexes) const {
        std::vector<wxString> result;
        for (int i : indexes)
            result.push_back(model.items().at(i).id);
        return result;
    }

    tavelon::test::TemporaryFolder folder{"tavelon-gus"};
    Classification model;
};

// The length of an id sets its level: one character is a group, two a subgroup, three a kind. A
// parent is the latest item one level up, so "012" at index 5 hangs under "01" at index 4, and
// that under "0" at index 3.
TEST_P(ClassificationFile, ReadsOnlyTheRootsGroupsWithShortPlainIds) {
    write(fixture);
    ASSERT_TRUE(model.load(path()));
    const auto& items = model.items();
    std::vector<wxString> seen;
    for (const auto& item : items)
        seen.push_back(item.id);
    // "05" comes before any group; "1011", "ą", the nested 102 and <other> have no item.
    EXPECT_EQ(seen, (std::vector<wxString>{"1", "10", "101", "0", "01", "012", "101", "2"}));
    EXPECT_EQ(items[0].label, "1 BUDYNKI I LOKALE");
    EXPECT_EQ(items[0].parent, -1);
    EXPECT_EQ(items[1].parent, 0);
    EXPECT_EQ(items[2].parent, 1);
    EXPECT_EQ(items[5].parent, 4);
    // The second 101 hangs under the most recent subgroup, whatever its id.
    EXPECT_EQ(items[6].parent, 4);
    // A group without any description shows its id and a blank.
    EXPECT_EQ(items[7].label, "2 ");

    EXPECT_EQ(model.entry("1").description, utf8("BUDYNKI I LOKALE\ndruga linia\n"));
    // Rates stay as the file writes them: both spellings of 2.5 are kept, and a rate without a
    // value becomes an empty text.
    EXPECT_EQ(model.entry("10").rates, (std::vector<wxString>{"2,5", "2.5", ""}));
    // The later 101 gives the description, the rates of both are listed.
    EXPECT_EQ(model.entry("101").description, utf8("Budynki przemysłowe, druga\n"));
    EXPECT_EQ(model.entry("101").rates, (std::vector<wxString>{"10", "4,5"}));
    // An id that has no item gives an empty entry, not a failure.
    EXPECT_TRUE(model.entry("102").description.empty());
    EXPECT_TRUE(model.entry("999").rates.empty());
}

TEST_P(ClassificationFile, FindsTheFirstLabelThatBeginsWithTheSymbol) {
    write(fixture);
    ASSERT_TRUE(model.load(path()));
    struct Case {
        const char* symbol;
        int index;
    };
    // "10" gives index 1 although "101" begins with it too, as the first match in file order wins.
    // The empty symbol gives -1 although every label begins with it.
    for (const Case& c : std::vector<Case>{
             {"10", 1}, {"101", 2}, {"1", 0}, {"01", 4}, {"", -1}, {"9", -1}, {"1011", -1}}) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(model.find(c.symbol), c.index);
    }
}

// The first load runs before anything is written, so the file is missing; the second finds a file
// whose desc element is never closed. Each is to log exactly one error.
TEST_P(ClassificationFile, AFileThatCannotBeReadLeavesItEmptyWithTheFullPathLogged) {
    struct Recorder : wxLog {
        std::vector<wxString> errors;
        void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
            if (level == wxLOG_Error)
                errors.push_back(text);
        }
    } recorder;
    // The recorder is a local object, so the previous target has to be put back before the test
    // returns. The checks in between are EXPECTs, which carry on after a failure, so that line is
    // still reached.
    wxLog* previous = wxLog::SetActiveTarget(&recorder);
    EXPECT_FALSE(model.load(path()));
    write("<kst><group id=\"1\"><desc>niedomknięte</kst>");
    EXPECT_FALSE(model.load(path()));
    wxLog::SetActiveTarget(previous);
    EXPECT_FALSE(model.loaded());
    EXPECT_TRUE(model.items().empty());
    ASSERT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(recorder.errors[0], "Error loading file \"" + path() + "\".");
}

// The toolkit builds and frees its tree by recursion: a file nested this deep would end the
// program, so it is refused before that, like any file that cannot be read.
TEST_P(ClassificationFile, AFileNestedDeeperThanTheFormatNeedsIsRefused) {
    struct Recorder : wxLog {
        int errors = 0;
        void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
            errors += level == wxLOG_Error;
        }
    } recorder;
    const int depth = 200000;
    // A valid group comes first, so the empty list checked below shows that a refused file leaves
    // nothing behind, not even its readable start.
    std::string text = "<kst><group id=\"1\"><desc>Budynki</desc></group>";
    for (int i = 0; i < depth; ++i)
        text += "<group>";
    for (int i = 0; i < depth; ++i)
        text += "</group>";
    write(text + "</kst>");
    wxLog* previous = wxLog::SetActiveTarget(&recorder);
    EXPECT_FALSE(model.load(path()));
    wxLog::SetActiveTarget(previous);
    EXPECT_FALSE(model.loaded());
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(recorder.errors, 1);
    // A file in another code page is still read: only its nesting was checked here.
    write("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
          "<kst><group id=\"1\"><desc>\xa3\xb9ki</desc></group></kst>");
    // The same model that refused the deep file takes this one. The bytes A3 and B9 are Ł and ą in
    // windows-1250, so the label also shows that the declared encoding was followed.
    ASSERT_TRUE(model.load(path()));
    EXPECT_EQ(model.items().at(0).label, utf8("1 Łąki"));
}

TEST(RateTexts, ReadAndShownWithoutTheMachinesLocale) {
    for (bool polish : {false, true}) {
        // Declared inside the loop, so it is gone at the end of each pass.
        std::optional<tavelon::test::PolishLocale> locale;
        if (polish)
            locale.emplace();
        SCOPED_TRACE(polish ? "pl_PL" : "C");
        EXPECT_EQ(parseRate("2,5"), 2.5);
        EXPECT_EQ(parseRate("2.5"), 2.5);
        EXPECT_EQ(parseRate(" 10 "), 10.0);
        EXPECT_FALSE(parseRate(""));
        EXPECT_FALSE(parseRate("2,5%"));
        EXPECT_FALSE(parseRate("dwa"));
        // A formatted number has a decimal comma and at least one decimal, whereas rateDisplay
        // keeps the file's text and changes only the point: 10 gives "10,0" but "10" stays "10".
        EXPECT_EQ(formatRate(2.5), "2,5");
        EXPECT_EQ(formatRate(10), "10,0");
        EXPECT_EQ(formatRate(2.25), "2,25");
        EXPECT_EQ(formatRate(0), "0,0");
        EXPECT_EQ(rateDisplay("2.5"), "2,5");
        EXPECT_EQ(rateDisplay("10"), "10");
        EXPECT_EQ(rateDisplay("brak"), "brak");
        // The comparison is by value: the blank is passed over and "2,5" at index 1 is found
        // before its equal "2.5".
        EXPECT_EQ(findRate({"", "2,5", "2.5"}, 2.5), 1);
        EXPECT_EQ(findRate({"", "4.5"}, 2.5), -1);
        EXPECT_EQ(findRate({"18", "14"}, 14.0), 1);
    }
}

// Each word of the query must match either as the start of the symbol or in the description,
// regardless of case, Polish letters and word order. For "01 grunty" the symbol leaves 01 and 012,
// and of these only 01 has the word. Both 101 items answer to "druga", since they share the later
// description.
TEST_P(ClassificationFile, SearchesSymbolsByPrefixAndDescriptionsByEveryWord) {
    write(fixture);
    ASSERT_TRUE(model.load(path()));
    struct Case {
        const char* query;
        std::vector<wxString> ids;
    };
    const std::vector<Case> cases = {
        {"", {"1", "10", "101", "0", "01", "012", "101", "2"}},
        {"10", {"10", "101", "101"}},
        {"ŁĄKI", {"012"}},
        {"laki", {"012"}},
        {"  trwale   laki ", {"012"}},
        {"laki orne", {}},
        {"01 grunty", {"01"}},
        {"przemysłowe druga", {"101", "101"}},
        {"linia", {"1"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(model.search(utf8(c.query))), c.ids);
    }
    // The match is index 5; its parents 4 and 3 are shown with it.
    const std::vector<bool> shown = model.shownWithAncestors(model.search("laki"));
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, true, false, false}));
}

TEST_P(ClassificationFile, TwoThousandGroupsLoadAndSearch) {
    // Ten groups of ten subgroups of twenty kinds, cut at 2,000 groups in all.
    std::string text = "<kst>\n";
    int count = 0;
    auto add = [&](const std::string& id, const std::string& desc, const std::string& rate) {
        // A full group makes 1 + 10 * 21 = 211 items, so nine make 1899. The tenth adds itself,
        // four full subgroups (84) and then "94" with 15 kinds, which is 2000.
        if (count == 2000)
            return;
        text += "<group id=\"" + id + "\"><desc>" + desc + "</desc>" + rate + "</group>\n";
        ++count;
    };
    const std::string suffixes = "0123456789abcdefghij";
    for (char g = '0'; g <= '9'; ++g) {
        add(std::string(1, g), std::string("Grupa ") + g, "");
        for (char s = '0'; s <= '9'; ++s) {
            const std::string sub = std::string(1, g) + s;
            // Streamed: GCC 12 warns falsely (array-bounds) on this chain of string additions.
            std::ostringstream rate;
            rate << "<rate value=\"" << s << ",5\"/>";
            add(sub, "Podgrupa " + sub, rate.str());
            for (char k : suffixes)
                add(sub + k, "Rodzaj " + sub + k + (k == '7' ? " łąka" : ""), "");
        }
    }
    text += "</kst>\n";
    ASSERT_EQ(count, 2000);
    write(text);
    ASSERT_TRUE(model.load(path()));
    EXPECT_EQ(model.items().size(), 2000u);
    // Subgroup "55" and its twenty kinds.
    EXPECT_EQ(model.search("55").size(), 21u);
    EXPECT_EQ(model.search(utf8("ŁĄKA")).size(), model.search("laka").size());
    // One kind in each subgroup, the one ending in 7, has the word: 90 subgroups in the nine full
    // groups, four in the last, and "94", whose kinds reach "e".
    EXPECT_EQ(model.search("laka").size(), 95u);
    ASSERT_GE(model.find("48j"), 0);
    EXPECT_EQ(model.items()[model.find("48j")].parent, model.find("48"));
}

// Test names allow only letters, digits and underscores, so the suffix is the first letter, "C" or
// "p", and not the locale's whole name.
INSTANTIATE_TEST_SUITE_P(Locales, ClassificationFile, ::testing::Values("C.UTF-8", "pl_PL.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 1); });

} // namespace
