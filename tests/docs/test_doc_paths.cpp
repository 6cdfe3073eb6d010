// Every file or folder of the tree that README.md and docs/*.md name exists: a moved or renamed
// file leaves no stale path in the documentation.

#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path root() {
    return tavelon::test::sourcePath();
}

// What names a file by its kind, though its first folder is no folder of the tree's top.
bool hasFileExtension(const std::string& path) {
    static const std::set<std::string> kinds = {".md",  ".h",  ".cpp", ".txt",  ".sql",  ".xml",
                                                ".csv", ".po", ".zrv", ".wrt",  ".lbt",  ".lbd",
                                                ".map", ".py", ".sh",  ".supp", ".cmake"};
    return kinds.count(fs::path(path).extension().string()) > 0;
}

// The paths of the tree a text names: words with a "/" that start at a top folder of the tree
// (topFolders) or end in a file's extension. Paths of the machine ("/dev/…", "~/…", "$XDG…/…")
// and patterns stop or are left out where "<", "*", "/", "~" or "$" come first.
std::vector<std::string> namedPaths(const std::string& text,
                                    const std::set<std::string>& topFolders) {
    static const std::regex word(
        R"((^|[^A-Za-z0-9_./~$<-])((?:[A-Za-z0-9_.-]+/)+[A-Za-z0-9_.-]*))");
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[2].str();
        // A sentence's full stop is not part of the name.
        while (!path.empty() && path.back() == '.')
            path.pop_back();
        const std::string first = path.substr(0, path.find('/'));
        if (topFolders.count(first) || hasFileExtension(path))
            paths.push_back(path);
    }
    return paths;
}

// A path exists as named, or as the stem of a source unit ("platform/odbc/batch_writer").
bool existsInTree(const std::string& path) {
    const fs::path full = root() / path;
    if (fs::exists(full))
        return true;
    for (const char* extension : {".h", ".cpp"})
        if (fs::exists(fs::path(full.string() + extension)))
            return true;
    return false;
}

std::set<std::string> topFoldersOfTree() {
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(root()))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    return folders;
}

TEST(DocPaths, WordsThatNameTheTreeArePicked) {
    const std::set<std::string> top = {"ui", "resources", "scripts"};
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"see `ui/core/wx_utf8.h`.", {"ui/core/wx_utf8.h"}},
        {"ends a sentence ui/library/.", {"ui/library/"}},
        {"from kst/ (partial data: see kst/SOURCES.md)", {"kst/SOURCES.md"}},
        {"`resources/Reports/<type>.wrt` and scripts/lib/gui_display 1440x900",
         {"resources/Reports/", "scripts/lib/gui_display"}},
        // The machine's paths and words with a slash that are no file.
        {"/dev/ttyS0, ~/.config/tavelon/odbc.ini, $XDG_DATA_HOME/tavelon/odebrane/", {}},
        {"and/or, plugins/sprawdz.so, tavelon/odebrane/", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namedPaths(c.text, top), c.expected) << c.text;
}

TEST(DocPaths, EveryPathTheDocumentsNameExists) {
    std::vector<fs::path> documents = {root() / "README.md"};
    if (fs::is_directory(root() / "docs"))
        for (const fs::directory_entry& entry : fs::directory_iterator(root() / "docs"))
            if (entry.path().extension() == ".md")
                documents.push_back(entry.path());
    std::sort(documents.begin() + 1, documents.end());
    const std::set<std::string> top = topFoldersOfTree();
    std::size_t checked = 0;
    for (const fs::path& document : documents) {
        std::ifstream in(document);
        ASSERT_TRUE(in) << document;
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& path : namedPaths(text.str(), top)) {
            ++checked;
            EXPECT_TRUE(existsInTree(path)) << fs::relative(document, root()).string() << " names "
                                            << path << ", which is not in the tree";
        }
    }
    // The documents name dozens of the tree's files: none found means the reading broke.
    EXPECT_GT(checked, 50u);
}

} // namespace
