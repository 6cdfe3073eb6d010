// The manual the build puts beside the program, read back with poppler's tools: every chapter
// of docs/manual/ is in it under its title, with at least one picture on its pages.

#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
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

// The PDF's own title, which viewers show and list, is the manual's, not its first chapter's.
TEST(Manual, ThePdfIsTitledAsTheManual) {
    const std::string titlePage = readFile(tavelon::test::sourcePath("docs/manual/title.html"));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(titlePage, found, std::regex("<title>([^<]*)</title>")));
    const std::string info =
        output("pdfinfo -enc UTF-8 " + quoted(tavelon::test::builtFile("Tavelon.pdf")));
    std::smatch title;
    ASSERT_TRUE(std::regex_search(info, title, std::regex("Title:\\s*([^\\n]*)"))) << info;
    EXPECT_EQ(title[1].str(), found[1].str());
}

// ---- The manual kept true to the program ----

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder,
                                              const std::vector<std::string>& extensions) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), entry.path().extension().string()) !=
                extensions.end())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::filesystem::path> chapterFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& file : filesUnder(tavelon::test::sourcePath("docs/manual"), {".html"}))
        if (std::isdigit(static_cast<unsigned char>(file.filename().string()[0])))
            files.push_back(file);
    return files;
}

// Runs of white space as one space, the ends cut: the manual's lines are wrapped anywhere.
std::string collapsed(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string withoutTags(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    for (const auto& [entity, sign] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos;)
            text.replace(at, entity.size(), sign);
    }
    return collapsed(text);
}

// A text the program shows, as its pieces around the values it puts in (printf's %s, %i, ...):
// a quotation matches when it begins with the first piece, ends with the last and holds the
// others in between in order.
struct ProgramText {
    std::vector<std::string> pieces;

    // A value the program puts in double quotes of its own ("kolumna \"%s\"") names one of its
    // tables, columns or values, or a file by its path: an example must use a real one.
    // Most of a quotation must be the program's own words, not the values put in; a value that
    // is itself a text of the program (isOwn) counts as its words.
    bool matches(const std::string& quote, const std::set<std::string>& names,
                 const std::function<bool(const std::string&)>& isOwn = {}) const {
        std::size_t own = 0;
        for (const std::string& piece : pieces)
            own += piece.size();
        if (own == 0)
            return false;
        std::vector<std::string> values;
        if (!fits(quote, names, values))
            return false;
        for (const std::string& value : values)
            if (2 * own < quote.size() && isOwn && isOwn(value))
                own += value.size();
        return 2 * own >= quote.size();
    }

private:
    bool fits(const std::string& quote, const std::set<std::string>& names,
              std::vector<std::string>& values) const {
        if (pieces.size() == 1)
            return quote == pieces[0];
        if (quote.compare(0, pieces.front().size(), pieces.front()) != 0 ||
            quote.size() < pieces.front().size() + pieces.back().size() ||
            quote.compare(quote.size() - pieces.back().size(), pieces.back().size(),
                          pieces.back()) != 0)
            return false;
        std::size_t at = pieces.front().size();
        const std::size_t end = quote.size() - pieces.back().size();
        for (std::size_t p = 1; p < pieces.size(); ++p) {
            const std::size_t next = p + 1 < pieces.size() ? quote.find(pieces[p], at) : end;
            if (next == std::string::npos || next < at || next + pieces[p].size() > quote.size() ||
                (p + 1 < pieces.size() && next + pieces[p].size() > end))
                return false;
            const std::string value = quote.substr(at, next - at);
            const bool named = !pieces[p - 1].empty() && pieces[p - 1].back() == '"' &&
                               !pieces[p].empty() && pieces[p].front() == '"';
            if (named && !value.starts_with("/") && !names.count(value))
                return false;
            values.push_back(value);
            at = next + pieces[p].size();
        }
        return true;
    }
};

// The text as shown: mnemonic "&" dropped, white space collapsed, cut at printf's conversions.
ProgramText programText(const std::string& raw) {
    static const std::regex conversion("%(\\d+\\$)?[-+ #0]*\\d*(\\.\\d+)?(l|ll|z|h)?[disuxXfgc]");
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size() && raw[i + 1] == '&')
            text += raw[i++];
        else if (raw[i] != '&')
            text += raw[i];
    }
    ProgramText out;
    std::sregex_token_iterator piece(text.begin(), text.end(), conversion, -1);
    // Runs of white space become one space; only the ends of the whole text are cut.
    for (; piece != std::sregex_token_iterator(); ++piece)
        out.pieces.push_back(std::regex_replace(piece->str(), std::regex("\\s+"), " "));
    if (out.pieces.empty())
        out.pieces.push_back(std::string());
    out.pieces.front() = std::regex_replace(out.pieces.front(), std::regex("^ "), "");
    out.pieces.back() = std::regex_replace(out.pieces.back(), std::regex(" $"), "");
    // A text ending in a value leaves an empty last piece, which any ending matches.
    return out;
}

std::string unescapedLiteral(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char next = body[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// The string literals of a C++ source or a catalogue, neighbours joined as the compiler joins
// them; comments and character literals skipped.
std::vector<std::string> literalsOf(const std::string& text) {
    std::vector<std::string> literals;
    std::string joined;
    bool open = false; // a literal was read and only white space or comments followed
    std::size_t i = 0;
    const auto flush = [&] {
        if (open)
            literals.push_back(joined);
        joined.clear();
        open = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        } else if (c == '\'') {
            flush();
            for (++i; i < text.size() && text[i] != '\'' && text[i] != '\n'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
        } else if (c == '"') {
            std::string body;
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    body += text[i++];
                body += text[i];
            }
            ++i;
            joined += unescapedLiteral(body);
            open = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            flush();
            ++i;
        }
    }
    flush();
    return literals;
}

// The texts of the program's sources and catalogues; the quoted names and texts of its SQL
// scripts (its tables, column captions and shipped settings).
void collectProgramTexts(std::vector<ProgramText>& texts, std::set<std::string>& names) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"main", "ui", "Kestrel", "platform", "labels"})
        for (const auto& file :
             filesUnder(tavelon::test::sourcePath(folder), {".cpp", ".h", ".hpp"}))
            files.push_back(file);
    for (const auto& file : filesUnder(tavelon::test::sourcePath("translations"), {".po"}))
        files.push_back(file);
    for (const auto& file : files)
        for (const std::string& literal : literalsOf(readFile(file)))
            texts.push_back(programText(literal));
    for (const auto& file : filesUnder(tavelon::test::sourcePath("db"), {".sql"})) {
        const std::string text = readFile(file);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char quote = text[i];
            if (quote == '-' && i + 1 < text.size() && text[i + 1] == '-') {
                i = std::min(text.find('\n', i), text.size());
                continue;
            }
            if (quote != '\'' && quote != '"')
                continue;
            std::string value;
            for (++i; i < text.size(); ++i) {
                if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote)
                    value += text[i++];
                else if (text[i] == quote)
                    break;
                else
                    value += text[i];
            }
            names.insert(value);
            texts.push_back(programText(value));
        }
    }
}

// What the chapters mark as the program's own: quotations „…”, and names in <b> (buttons,
// fields) and <i> (windows, pages, settings, choices). Emphasis of the manual's own is <em> or
// <strong>, file names <tt>, keys <kbd>.
std::vector<std::pair<std::string, std::string>> quotedTexts() {
    static const std::regex marked("<b>([\\s\\S]*?)</b>|<i>([\\s\\S]*?)</i>|„([^”]*)”");
    std::vector<std::pair<std::string, std::string>> quotes;
    for (const auto& file : chapterFiles()) {
        std::string text = readFile(file);
        // Picture captions repeat the alt text and are the manual's own words.
        text = std::regex_replace(text, std::regex("<br><i>[^<]*</i></p>"), "</p>");
        for (std::sregex_iterator it(text.begin(), text.end(), marked), none; it != none; ++it) {
            std::string inner;
            for (int group = 1; group <= 3; ++group)
                if ((*it)[group].matched)
                    inner = (*it)[group].str();
            // A quotation holding a marked name is checked through that name.
            const std::string shown = withoutTags(inner);
            if (!shown.empty())
                quotes.emplace_back(file.filename().string(), shown);
        }
    }
    return quotes;
}

TEST(ManualAgainstProgram, EveryQuotedTextIsOneTheProgramShows) {
    std::vector<ProgramText> texts;
    std::set<std::string> names;
    collectProgramTexts(texts, names);
    ASSERT_GT(texts.size(), 1000u);
    const auto quotes = quotedTexts();
    ASSERT_GT(quotes.size(), 50u);
    std::vector<std::string> unknown;
    for (const auto& [chapter, quote] : quotes) {
        // A label quoted without its colon, a command without its dots.
        const std::vector<std::string> forms{quote, quote + ":", quote + "...", quote + "…"};
        const auto isOwn = [&texts, &names](const std::string& value) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const ProgramText& t) { return t.matches(value, names); });
        };
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const ProgramText& t) {
            return std::any_of(forms.begin(), forms.end(), [&](const std::string& form) {
                return t.matches(form, names, isOwn);
            });
        });
        if (!found)
            unknown.push_back(chapter + ": " + quote);
    }
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

// The captions of a button table of the sources: the first text of each row, "&" before the
// mnemonic.
std::vector<std::string> captionsOf(const std::string& source, const std::string& table) {
    const std::string text = readFile(tavelon::test::sourcePath(source));
    const std::size_t from = text.find(table);
    std::vector<std::string> captions;
    if (from == std::string::npos)
        return captions;
    const std::size_t to = text.find("};", from);
    const std::string block = text.substr(from, to - from);
    static const std::regex row(R"re(\{\s*"([^"]*)")re");
    for (std::sregex_iterator it(block.begin(), block.end(), row), none; it != none; ++it)
        captions.push_back((*it)[1].str());
    return captions;
}

std::string withoutMnemonic(const std::string& caption) {
    std::string out;
    for (const char c : caption)
        if (c != '&')
            out += c;
    return out;
}

// The letter after the first lone "&", upper case (ASCII; a Polish letter in UTF-8 as it is).
std::string mnemonicOf(const std::string& caption) {
    for (std::size_t at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != '&')
            continue;
        if (caption[at + 1] == '&') {
            ++at;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(caption[at + 1]);
        if (c < 0x80)
            return std::string(1, static_cast<char>(std::toupper(c)));
        return caption.substr(at + 1, 2);
    }
    return {};
}

// Every button of the register's bar is in the chapter's table under the name it shows, with
// the keys its caption gives it: Alt and the marked letter, which presses the button when no
// other shown button marks it and otherwise only moves the focus, Enter then pressing. No other
// chapter names an Alt key.
TEST(ManualAgainstProgram, EveryKeyOfTheRegistersBarIsWhatItsCaptionMakesIt) {
    // The register's bar: the library's buttons it shows, then the register's own.
    std::vector<std::string> bar;
    for (const std::string& caption :
         captionsOf("Kestrel/KestrelSqlGui/dbeditorlogic.cpp", "dbEditorButtons()"))
        if (caption == "&Filtry" || caption.find("ksport") != std::string::npos ||
            caption == "&Historia" || caption == "D&rukuj")
            bar.push_back(caption);
    ASSERT_EQ(bar.size(), 4u);
    const std::vector<std::string> own =
        captionsOf("main/register/MainModuleUnit.cpp", "mainButtons[]");
    ASSERT_GE(own.size(), 10u);
    bar.insert(bar.end(), own.begin(), own.end());
    std::map<std::string, int> sharing;
    for (const std::string& caption : bar)
        ++sharing[mnemonicOf(caption)];

    // The chapter's table of the bar: name, keys, what it does.
    const std::string chapter =
        readFile(tavelon::test::sourcePath("docs/manual/01_pierwsze_uruchomienie.html"));
    static const std::regex row("<tr><td>([^<]*)</td><td>([\\s\\S]*?)</td><td>");
    static const std::regex key("<kbd>([^<]*)</kbd>");
    std::vector<std::string> names;
    std::map<std::string, std::string> keysOf;
    for (std::sregex_iterator it(chapter.begin(), chapter.end(), row), none; it != none; ++it) {
        names.push_back((*it)[1].str());
        keysOf[(*it)[1].str()] = (*it)[2].str();
    }
    std::vector<std::string> shown;
    for (const std::string& caption : bar)
        shown.push_back(withoutMnemonic(caption));
    EXPECT_EQ(names, shown) << "the table's buttons and the bar's, in its order";

    std::vector<std::string> wrong;
    for (const std::string& caption : bar) {
        const std::string name = withoutMnemonic(caption);
        const auto found = keysOf.find(name);
        if (found == keysOf.end())
            continue;
        const std::string& cell = found->second;
        std::vector<std::string> keys;
        for (std::sregex_iterator it(cell.begin(), cell.end(), key), none; it != none; ++it)
            keys.push_back((*it)[1].str());
        const std::string letter = mnemonicOf(caption);
        const bool shared = sharing[letter] > 1;
        // A shared letter only moves the focus between its buttons: Enter then presses.
        const std::vector<std::string> want =
            shared ? std::vector<std::string>{"Alt+" + letter, "Enter"}
                   : std::vector<std::string>{"Alt+" + letter};
        const bool saysFocus = cell.find("przenosi fokus") != std::string::npos;
        if (keys != want || saysFocus != shared)
            wrong.push_back(name + ": the manual says \"" + cell + "\", the caption \"" + caption +
                            "\" makes it " + ::testing::PrintToString(want) +
                            (shared ? ", moving the focus" : ", pressing it"));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});

    // The shared letters are told as moving the focus under the table too.
    for (const auto& [letter, count] : sharing) {
        if (count > 1) {
            EXPECT_TRUE(std::regex_search(chapter, std::regex("\\b" + letter + "\\s+do\\s+<b>")))
                << letter;
        }
    }
    const bool anyShared = std::any_of(sharing.begin(), sharing.end(),
                                       [](const auto& letter) { return letter.second > 1; });
    EXPECT_EQ(std::regex_search(chapter, std::regex("tylko\\s+przenosi\\s+fokus")), anyShared);

    // No chapter names an Alt key elsewhere: the table is where the keys are told.
    std::vector<std::string> elsewhere;
    static const std::regex altKey("Alt\\+");
    for (const auto& file : chapterFiles()) {
        std::string text = readFile(file);
        if (file.filename() == "01_pierwsze_uruchomienie.html")
            text = std::regex_replace(text, std::regex("<table[\\s\\S]*?</table>"), "");
        if (std::regex_search(text, altKey))
            elsewhere.push_back(file.filename().string());
    }
    EXPECT_EQ(elsewhere, std::vector<std::string>{});
}

// The pictures the chapters show are those scripts/draw-manual-images draws, and each is as it
// drew it: the script records every picture's SHA-256 in images/drawn.txt.
TEST(ManualAgainstProgram, EveryPictureIsOneTheScriptDraws) {
    std::set<std::string> shown;
    static const std::regex image("<img src=\"images/([^\"]+)\"");
    for (const auto& file : chapterFiles()) {
        const std::string text = readFile(file);
        for (std::sregex_iterator it(text.begin(), text.end(), image), none; it != none; ++it)
            shown.insert((*it)[1].str());
    }
    ASSERT_GE(shown.size(), 20u);

    std::set<std::string> drawn;
    const std::string script = readFile(tavelon::test::sourcePath("scripts/draw-manual-images"));
    const std::size_t from = script.find("pictures=(");
    ASSERT_NE(from, std::string::npos);
    const std::string list = script.substr(from, script.find(')', from) - from);
    static const std::regex entry("\"\\S+ (\\S+)\"");
    for (std::sregex_iterator it(list.begin(), list.end(), entry), none; it != none; ++it)
        drawn.insert((*it)[1].str() + ".png");
    EXPECT_EQ(shown, drawn) << "the chapters' pictures and the script's";

    std::set<std::string> stored;
    for (const auto& file : filesUnder(tavelon::test::sourcePath("docs/manual/images"), {".png"}))
        stored.insert(file.filename().string());
    EXPECT_EQ(stored, drawn) << "the pictures in docs/manual/images and the script's";

    // sha256sum's own lines: "<sum>  <name>".
    const std::filesystem::path record = tavelon::test::sourcePath("docs/manual/images/drawn.txt");
    ASSERT_TRUE(std::filesystem::is_regular_file(record)) << "the script records what it drew";
    std::map<std::string, std::string> recorded;
    std::stringstream lines(readFile(record));
    for (std::string line; std::getline(lines, line);) {
        std::stringstream fields(line);
        std::string sum, name;
        if (fields >> sum >> name)
            recorded[name] = sum;
    }
    std::vector<std::string> changed;
    for (const std::string& name : stored) {
        const std::string now =
            output("sha256sum " + quoted(tavelon::test::sourcePath("docs/manual/images/" + name)));
        if (!recorded.count(name) || now.substr(0, recorded[name].size()) != recorded[name] ||
            recorded[name].size() != 64)
            changed.push_back(name);
    }
    EXPECT_EQ(changed, std::vector<std::string>{}) << "pictures not as the script drew them";
}

} // namespace
