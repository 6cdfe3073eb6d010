#include "platform/logged_statement.h"

#include "platform/sql_text.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavelon::platform {

namespace {

enum class Kind { Blank, Constant, Name, Word, Symbol };

struct Token {
    Kind kind;
    std::size_t begin;
    std::size_t end;
    // A name's or word's text: quotes taken off, upper-case ASCII for a word.
    std::string text;
};

bool statementWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// One past the closing quote of the span quoted from i; the text's end when it never closes.
std::size_t quotedSpanEnd(std::string_view sql, std::size_t i, char quote, bool backslashes) {
    return std::min(quotedTextEnd(sql, i, quote, backslashes), sql.size());
}

std::string upperAsciiWord(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<Token> statementTokens(std::string_view sql) {
    std::vector<Token> out;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        const std::size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
                ++i;
            out.push_back({Kind::Blank, start, i, {}});
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? n : end;
            out.push_back({Kind::Blank, start, i, {}});
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            i = std::min(blockCommentEnd(sql, i), n);
            out.push_back({Kind::Blank, start, i, {}});
        } else if (c == '\'') {
            i = quotedSpanEnd(sql, i, '\'', false);
            out.push_back({Kind::Constant, start, i, {}});
        } else if (c == '"') {
            i = quotedSpanEnd(sql, i, '"', false);
            const bool closed = i - start >= 2 && sql[i - 1] == '"';
            std::string name;
            const std::string_view inside = sql.substr(start + 1, i - start - (closed ? 2 : 1));
            for (std::size_t k = 0; k < inside.size(); ++k) {
                name += inside[k];
                if (inside[k] == '"')
                    ++k; // "" stands for one quote
            }
            out.push_back({Kind::Name, start, i, name});
        } else if ((c == 'E' || c == 'e') && i + 1 < n && sql[i + 1] == '\'') {
            // E'...' takes backslash escapes.
            i = quotedSpanEnd(sql, i + 1, '\'', true);
            out.push_back({Kind::Constant, start, i, {}});
        } else if (c == '$' && i + 1 < n &&
                   (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])) ||
                    sql[i + 1] == '_')) {
            // $tag$...$tag$; a bare "$name" without its closing "$" is a word.
            std::size_t k = i + 1;
            while (k < n && sql[k] != '$' && statementWordCharacter(sql[k]))
                ++k;
            if (k < n && sql[k] == '$') {
                const std::string_view tag = sql.substr(i, k - i + 1);
                const std::size_t close = sql.find(tag, k + 1);
                i = close == std::string_view::npos ? n : close + tag.size();
                out.push_back({Kind::Constant, start, i, {}});
            } else {
                i = k;
                out.push_back({Kind::Word, start, i, upperAsciiWord(sql.substr(start, i - start))});
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n &&
                    std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                std::size_t k = i + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(sql[k]))) {
                    i = k;
                    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i])))
                        ++i;
                }
            }
            out.push_back({Kind::Constant, start, i, {}});
        } else if (statementWordCharacter(c)) {
            while (i < n && statementWordCharacter(sql[i]))
                ++i;
            out.push_back({Kind::Word, start, i, upperAsciiWord(sql.substr(start, i - start))});
        } else {
            ++i;
            out.push_back({Kind::Symbol, start, i, std::string(1, c)});
        }
    }
    return out;
}

// Whether a name or a word is a password column or a table that has one.
bool namesSecret(const Token& t) {
    return (t.kind == Kind::Name || t.kind == Kind::Word) &&
           (isPasswordColumn(t.text) || isPasswordTable(t.text));
}

// The statement with every constant but '' written as '***'.
std::string everyConstantMasked(std::string_view sql, const std::vector<Token>& tokens) {
    std::string out;
    out.reserve(sql.size());
    for (const Token& t : tokens) {
        const std::string_view text = sql.substr(t.begin, t.end - t.begin);
        // '' says only that there is no password.
        out += t.kind == Kind::Constant && text != "''" ? std::string_view("'***'") : text;
    }
    return out;
}

// Whether the text may name a password column or a table with one at all: most statements do
// not, and are logged without being read token by token.
bool mayNamePassword(std::string_view sql) {
    const auto sameLetter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    };
    for (const std::string_view part : {"hasl", "has\xc5", "passw", "pwd", "komisj", "users"})
        if (std::search(sql.begin(), sql.end(), part.begin(), part.end(), sameLetter) != sql.end())
            return true;
    return false;
}

} // namespace

bool isPasswordColumn(std::string_view name) {
    std::string folded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // "ł" and "Ł" in UTF-8 read as "l".
        if (c == 0xC5 && i + 1 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) == 0x82 ||
             static_cast<unsigned char>(name[i + 1]) == 0x81)) {
            folded += 'l';
            ++i;
        } else {
            folded += static_cast<char>(std::tolower(c));
        }
    }
    for (const char* part : {"haslo", "password", "passwd"})
        if (folded.find(part) != std::string::npos)
            return true;
    return folded == "pwd";
}

bool isPasswordTable(std::string_view name) {
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const std::string_view table : {"Komisje", "USERS"})
        if (same(name, table))
            return true;
    return false;
}

std::string statementForLog(std::string_view sql) {
    if (!mayNamePassword(sql))
        return std::string(sql);
    const std::vector<Token> all = statementTokens(sql);
    // Masking only the constants that stand where a password goes misses too many forms (a
    // row without a column list, a row of columns, a sub-select, a function around it, a text
    // in parts): every constant of such a statement is masked.
    if (std::none_of(all.begin(), all.end(), namesSecret))
        return std::string(sql);
    return everyConstantMasked(sql, all);
}

namespace {

// Whether a server's message names a password column or a table with one, quoted or not.
bool messageNamesSecret(std::string_view message) {
    std::size_t i = 0;
    while (i < message.size()) {
        std::size_t end = i;
        std::string_view name;
        if (message[i] == '"') {
            end = message.find('"', i + 1);
            end = end == std::string_view::npos ? message.size() : end + 1;
            name = message.substr(i + 1, end - i - 1 - (message[end - 1] == '"' ? 1 : 0));
        } else if (statementWordCharacter(message[i])) {
            while (end < message.size() && statementWordCharacter(message[end]))
                ++end;
            name = message.substr(i, end - i);
        } else {
            ++end;
        }
        if (!name.empty() && (isPasswordColumn(name) || isPasswordTable(name)))
            return true;
        i = end;
    }
    return false;
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> starts) {
    return std::any_of(starts.begin(), starts.end(),
                       [text](std::string_view s) { return text.starts_with(s); });
}

} // namespace

std::string serverMessageForShow(std::string_view message) {
    return serverMessageForShow(message, message);
}

std::string serverMessageForShow(std::string_view message, std::string_view whole) {
    if (!messageNamesSecret(whole))
        return std::string(message);
    std::string out;
    std::size_t at = 0;
    while (at < message.size()) {
        std::size_t detail = std::string_view::npos;
        for (const std::string_view label : {"DETAIL:", "SZCZEGÓŁY:"})
            detail = std::min(detail, message.find(label, at));
        if (detail == std::string_view::npos)
            break;
        out += message.substr(at, detail - at);
        // The detail runs up to the next part of the message, on a line of its own.
        std::size_t end = detail;
        while (
            (end = message.find('\n', end + 1)) != std::string_view::npos &&
            !startsWithAny(message.substr(end + 1),
                           {"HINT:", "WSKAZÓWKA:", "CONTEXT:", "KONTEKST:", "STATEMENT:", "DETAIL:",
                            "SZCZEGÓŁY:", "Error while executing the query", "ERROR:", "BŁĄD:"}))
            ;
        // A line break before the detail goes with it; the next part keeps its own.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        at = end == std::string_view::npos ? message.size() : end;
    }
    out += message.substr(std::min(at, message.size()));
    return out;
}

} // namespace tavelon::platform
