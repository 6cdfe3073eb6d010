// The dialog library's Polish catalogues: every English text the library's code hands to the
// translation lookup has a Polish translation in translations/pl, and the build puts the compiled
// catalogues where the library looks for them.
#include "platform/paths.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using tavelon::test::readFile;

namespace {

std::filesystem::path sourceDir() {
    return tavelon::test::sourcePath();
}

// A C string literal's text with its escapes resolved (those the sources and .po files use).
std::string unescape(const std::string& literal) {
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const char next = literal[++i];
        // Apart from n and t, the escaped character stands for itself, which covers quotes and
        // backslashes. Numeric escapes are not decoded.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// msgid -> msgstr of a .po file; continued lines joined.
std::map<std::string, std::string> catalogue(const std::filesystem::path& file) {
    std::map<std::string, std::string> entries;
    std::istringstream in(readFile(file));
    // current points at the string being filled, id or text, so that a continuation line goes to
    // the right one. It is null until the first keyword.
    std::string id, text, *current = nullptr;
    const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    // Stores the entry gathered so far and starts a new one. The header of a .po file has an empty
    // msgid and is left out; if an id occurs twice, the later text wins.
    auto finish = [&] {
        if (!id.empty())
            entries[id] = text;
        id.clear();
        text.clear();
    };
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        // The space after the keyword matters: without it msgid_plural would also match and start
        // a new entry.
        if (line.rfind("msgid ", 0) == 0) {
            finish();
            current = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            current = &text;
        } else if (line.empty() || line[0] != '"') {
            // Skips blank lines, comments and other keywords; a line that opens with a quote
            // continues the current string.
            continue;
        }
        // Keyword lines and continuation lines both arrive here and add one quoted piece each:
        // msgid "" followed by "ab" and "cd" gives the id abcd.
        if (current && std::regex_search(line, match, quoted))
            *current += unescape(match[1].str());
    }
    // No msgid follows the last entry to close it, so it is stored here.
    finish();
    return entries;
}

TEST(PolishCatalogues, EveryTextTheLibraryTranslatesHasAPolishOne) {
    std::map<std::string, std::string> polish;
    for (const char* domain : {"fixed_assets", "wxextensions"})
        for (const auto& [id, text] :
             catalogue(sourceDir() / "translations/pl" / (domain + std::string(".po"))))
            polish[id] = text;
    // Stops at once if the catalogues were hardly read, since otherwise nearly every text would be
    // listed as missing.
    ASSERT_GT(polish.size(), 100u);

    // Matches a call whose whole argument is one literal, even when spread over lines. A call with
    // a variable or with several adjacent literals is not matched, and neither is a name that
    // merely ends in an underscore.
    const std::regex asked(R"re((?:\b_|\bwxGetTranslation)\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    std::vector<std::string> missing;
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir() / "ui")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string code = readFile(entry.path());
        for (std::sregex_iterator it(code.begin(), code.end(), asked), end; it != end; ++it) {
            ++found;
            // Both sides are compared with escapes resolved, so a line break written as an escape
            // in the source matches the one in the catalogue.
            const std::string text = unescape((*it)[1].str());
            const auto hit = polish.find(text);
            // An entry with an empty msgstr counts as untranslated. Gaps are collected rather than
            // failed one by one, so a single run names them all with their files.
            if (hit == polish.end() || hit->second.empty())
                missing.push_back(entry.path().filename().string() + ": " + text);
        }
    }
    // Guards against an empty success: if the pattern or the folder stopped matching, nothing
    // would be missing either.
    EXPECT_GT(found, 100);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// msgid -> its plural forms, for the entries of a .po file that have a msgid_plural.
std::map<std::string, std::vector<std::string>> pluralForms(const std::filesystem::path& file) {
    std::map<std::string, std::vector<std::string>> entries;
    std::istringstream in(readFile(file));
    std::string id;
    std::string* current = nullptr;
    std::vector<std::string> forms;
    // Set by msgid_plural, so that finish keeps the entries that have plural forms and drops the
    // rest.
    bool plural = false;
    const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    auto finish = [&] {
        if (plural)
            entries[id] = forms;
        id.clear();
        forms.clear();
        plural = false;
        // Clearing forms destroys the string current may point to, so the pointer must not outlive
        // it.
        current = nullptr;
    };
    // Takes the texts that are not needed, the English plural and plain msgstr values, so that
    // their continuation lines do not end up in id or forms. It is emptied after each line.
    std::string ignored;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (line.rfind("msgid ", 0) == 0) {
            finish();
            current = &id;
        } else if (line.rfind("msgid_plural ", 0) == 0) {
            plural = true;
            current = &ignored;
        } else if (line.rfind("msgstr[", 0) == 0) {
            // Forms are kept in the order they appear; the number in the brackets is not read.
            // Growing the vector may move its strings, but current is replaced in the same step.
            current = &forms.emplace_back();
        } else if (line.rfind("msgstr ", 0) == 0) {
            current = &ignored;
        } else if (line.empty() || line[0] != '"') {
            continue;
        }
        if (current && std::regex_search(line, match, quoted))
            *current += unescape(match[1].str());
        ignored.clear();
    }
    finish();
    return entries;
}

TEST(PolishCatalogues, EveryCountTheLibraryTranslatesHasItsThreePolishForms) {
    const auto polish = pluralForms(sourceDir() / "translations/pl/fixed_assets.po");
    // Polish counts: 1 rekord, 2-4 (22-24, ...) rekordy, 5-21 (25-31, ...) rekordów.
    const std::regex asked(R"re(wxPLURAL\(\s*"((?:[^"\\]|\\.)*)"\s*,)re");
    std::vector<std::string> missing;
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir() / "ui")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string code = readFile(entry.path());
        // The captured text is the first argument of wxPLURAL, the singular, which is also the
        // msgid that keys the map.
        for (std::sregex_iterator it(code.begin(), code.end(), asked), end; it != end; ++it) {
            ++found;
            const std::string text = unescape((*it)[1].str());
            const auto hit = polish.find(text);
            // Exactly three forms are needed, none of them empty; a missing form would leave some
            // counts without a Polish text.
            if (hit == polish.end() || hit->second.size() != 3 ||
                std::count(hit->second.begin(), hit->second.end(), "") > 0)
                missing.push_back(entry.path().filename().string() + ": " + text);
        }
    }
    // As in the test above, makes sure that the search really found calls to check.
    EXPECT_GE(found, 3);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST(PolishCatalogues, AreBuiltWhereTheLibraryLooks) {
    for (const char* domain : {"fixed_assets", "wxextensions"}) {
        // The path starts from the running program's folder, not the source tree, so this fails
        // when the build step that places the catalogues did not run. Existence is checked, not
        // content.
        const auto file = tavelon::platform::programFolder() / "translations/pl/LC_MESSAGES" /
                          (domain + std::string(".mo"));
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
}

} // namespace
