#include "platform/logged_statement.h"

#include "platform/sql_text.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>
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

bool isSymbol(const Token& t, char c) {
    return t.kind == Kind::Symbol && t.text[0] == c;
}

bool namesPassword(const Token& t) {
    return (t.kind == Kind::Name || t.kind == Kind::Word) && isPasswordColumn(t.text);
}

// What may stand between a password column and the constant it is compared with or given:
// operators, parentheses and the words of a comparison or of a function around either side.
bool between(const Token& t) {
    static const std::set<std::string> words = {
        "LIKE",    "ILIKE", "NOT",  "IN",  "IS",      "DISTINCT", "FROM",
        "SIMILAR", "TO",    "ANY",  "ALL", "SOME",    "ARRAY",    "UPPER",
        "LOWER",   "TRIM",  "CAST", "AS",  "VARCHAR", "TEXT",     "CHAR"};
    switch (t.kind) {
    case Kind::Blank:
        return true;
    case Kind::Symbol:
        return std::string_view("=<>!~()[]:").find(t.text[0]) != std::string_view::npos;
    case Kind::Word:
        return words.count(t.text) > 0;
    default:
        return false;
    }
}

class Masking {
public:
    Masking(std::string_view sql, const std::vector<Token>& tokens)
        : sql_(sql)
        , tokens_(tokens)
        , masked_(tokens.size(), false) {}

    // The constants after a password column: one, or a list of them ("IN ('a', 'b')").
    void after(std::size_t column) {
        std::size_t k = column + 1;
        while (k < tokens_.size() && between(tokens_[k]))
            ++k;
        while (k < tokens_.size() && tokens_[k].kind == Kind::Constant) {
            mask(k);
            std::size_t next = skipBlanks(k + 1);
            if (next >= tokens_.size() || !isSymbol(tokens_[next], ','))
                break;
            k = skipBlanks(next + 1);
        }
    }

    // The constant before a password column ("'x' = "Haslo"").
    void before(std::size_t column) {
        std::size_t k = column;
        while (k > 0 && between(tokens_[k - 1]))
            --k;
        if (k > 0 && tokens_[k - 1].kind == Kind::Constant)
            mask(k - 1);
    }

    // INSERT INTO table (columns) VALUES (row)[, (row)...]: the password columns' values.
    void insertValues(std::size_t insert) {
        std::size_t k = skipBlanks(insert + 1);
        if (k >= tokens_.size() || tokens_[k].text != "INTO")
            return;
        k = skipBlanks(k + 1);
        // The table's name, perhaps with its schema.
        while (k < tokens_.size() && (tokens_[k].kind == Kind::Name ||
                                      tokens_[k].kind == Kind::Word || isSymbol(tokens_[k], '.')))
            k = skipBlanks(k + 1);
        if (k >= tokens_.size() || !isSymbol(tokens_[k], '('))
            return;
        std::vector<bool> passwords(1, false);
        for (++k; k < tokens_.size() && !isSymbol(tokens_[k], ')'); ++k) {
            if (isSymbol(tokens_[k], ','))
                passwords.push_back(false);
            else if (namesPassword(tokens_[k]))
                passwords.back() = true;
        }
        k = skipBlanks(k + 1);
        if (k >= tokens_.size() || tokens_[k].text != "VALUES")
            return;
        k = skipBlanks(k + 1);
        while (k < tokens_.size() && isSymbol(tokens_[k], '(')) {
            std::size_t column = 0;
            int depth = 1;
            for (++k; k < tokens_.size() && depth > 0; ++k) {
                const Token& t = tokens_[k];
                if (isSymbol(t, '('))
                    ++depth;
                else if (isSymbol(t, ')'))
                    --depth;
                else if (depth == 1 && isSymbol(t, ','))
                    ++column;
                else if (t.kind == Kind::Constant && column < passwords.size() && passwords[column])
                    mask(k);
            }
            k = skipBlanks(k);
            if (k >= tokens_.size() || !isSymbol(tokens_[k], ','))
                break;
            k = skipBlanks(k + 1);
        }
    }

    std::string text() const {
        std::string out;
        out.reserve(sql_.size());
        for (std::size_t k = 0; k < tokens_.size(); ++k) {
            const Token& t = tokens_[k];
            out += masked_[k] ? std::string_view("'***'") : sql_.substr(t.begin, t.end - t.begin);
        }
        return out;
    }

private:
    std::size_t skipBlanks(std::size_t k) const {
        while (k < tokens_.size() && tokens_[k].kind == Kind::Blank)
            ++k;
        return k;
    }
    void mask(std::size_t k) {
        // '' says only that there is no password.
        if (sql_.substr(tokens_[k].begin, tokens_[k].end - tokens_[k].begin) != "''")
            masked_[k] = true;
    }

    std::string_view sql_;
    const std::vector<Token>& tokens_;
    std::vector<bool> masked_;
};

// Whether the text may name a password column at all: most statements do not, and are logged
// without being read token by token.
bool mayNamePassword(std::string_view sql) {
    const auto sameLetter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    };
    for (const std::string_view part : {"hasl", "has\xc5", "passw", "pwd"})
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

std::string statementForLog(std::string_view sql) {
    if (!mayNamePassword(sql))
        return std::string(sql);
    const std::vector<Token> all = statementTokens(sql);
    Masking masking(sql, all);
    bool any = false;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (namesPassword(all[k])) {
            masking.after(k);
            masking.before(k);
            any = true;
        }
    }
    if (!any)
        return std::string(sql);
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k].kind == Kind::Word && all[k].text == "INSERT")
            masking.insertValues(k);
    return masking.text();
}

} // namespace tavelon::platform
