// The manual the build puts beside the program, read back with poppler's tools: every chapter
// of docs/manual/ is in it under its title, with at least one picture on its pages.

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    if (!pipe)
        return text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        text.append(buffer, got);
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chapters' titles, in the order of their files, from their <h1> headings.
std::vector<std::string> chapterTitles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(tavelon::test::sourcePath("docs/manual"))) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
            entry.path().extension() == ".html")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> titles;
    const std::regex heading("<h1>([^<]*)</h1>");
    for (const auto& file : files) {
        std::smatch found;
        const std::string text = readFile(file);
        EXPECT_TRUE(std::regex_search(text, found, heading)) << file;
        titles.push_back(found.empty() ? std::string() : found[1].str());
    }
    return titles;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(Manual, EveryChapterIsThereUnderItsTitleWithAPicture) {
    ASSERT_TRUE(std::filesystem::is_regular_file(tavelon::test::builtFile("Tavelon.pdf")));
    const std::vector<std::string> titles = chapterTitles();
    ASSERT_GE(titles.size(), 10u);

    // One text per page: pdftotext ends each page with a form feed.
    const std::string text =
        output("pdftotext -enc UTF-8 " + quoted(tavelon::test::builtFile("Tavelon.pdf")) + " -");
    std::vector<std::string> pages;
    std::stringstream split(text);
    for (std::string page; std::getline(split, page, '\f');)
        pages.push_back(page);
    ASSERT_GE(pages.size(), 20u);

    // A chapter's pages carry its title in their footer; the contents pages carry every title.
    std::map<int, std::size_t> chapterOfPage; // page number from 1 -> chapter
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::size_t> on;
        for (std::size_t c = 0; c < titles.size(); ++c)
            if (pages[p].find(titles[c]) != std::string::npos)
                on.push_back(c);
        if (on.size() == 1)
            chapterOfPage[static_cast<int>(p) + 1] = on[0];
    }

    // page num type width height ...: the pictures, not their masks.
    std::map<std::size_t, int> pictures;
    std::stringstream list(
        output("pdfimages -list " + quoted(tavelon::test::builtFile("Tavelon.pdf"))));
    std::string line;
    std::getline(list, line);
    std::getline(list, line);
    for (int page = 0, number = 0; list >> page >> number;) {
        std::string type;
        list >> type;
        std::getline(list, line);
        if (type == "image" && chapterOfPage.count(page))
            ++pictures[chapterOfPage[page]];
    }

    for (std::size_t c = 0; c < titles.size(); ++c) {
        SCOPED_TRACE(titles[c]);
        EXPECT_NE(text.find(titles[c]), std::string::npos);
        EXPECT_GE(pictures[c], 1);
    }
}

} // namespace
