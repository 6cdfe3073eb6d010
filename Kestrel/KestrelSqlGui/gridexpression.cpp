/*
 * Answers whether a text is one column expression from a small SQL subset, without evaluating it
 * or keeping a tree. The text is first cut into tokens, which already refuses characters outside
 * the subset. A recursive-descent parser then walks the list with one shared position and agrees
 * only if a single expression uses up the whole list. It relies on the End token that the first
 * step appends, so it must run only after tokenizing has succeeded.
 */
#include "Kestrel/KestrelSqlGui/gridexpression.h"

#include <cctype>
#include <string>
#include <vector>

namespace tavelon::kestrel {

namespace {

enum class Kind { Name, Text, Number, Word, Symbol, End };

// Quoted tokens keep their outer quotes and doubled quotes in text; End has an empty text.
struct Token {
    Kind kind;
    std::string text; // words in capitals
};

// False for a character outside the forms (";", "$", "\\", a lone quote...).
bool tokenize(std::string_view sql, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '"' || c == '\'') {
            // Quoted name or text; a doubled quote stays inside.
            std::size_t j = i + 1;
            for (;;) {
                if (j >= sql.size())
                    return false;
                if (sql[j] == c) {
                    // For 'a''b' the scan jumps over the inner pair and stops at the last quote,
                    // giving one token of six characters.
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.push_back(
                {c == '"' ? Kind::Name : Kind::Text, std::string(sql.substr(i, j + 1 - i))});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            // Digits only: in 1.5 the point reaches the final else and the whole text is refused.
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            tokens.push_back({Kind::Number, std::string(sql.substr(i, j - i))});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            std::string word;
            // Letters only, so COUNT1 becomes a word and a number, and an underscore is refused.
            // The casts to unsigned char matter because the character functions are undefined for
            // negative values.
            while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j])))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[j++])));
            tokens.push_back({Kind::Word, word});
            i = j;
        } else if (c == '|' && i + 1 < sql.size() && sql[i + 1] == '|') {
            tokens.push_back({Kind::Symbol, "||"});
            i += 2;
        } else if (c == '(' || c == ')' || c == ',' || c == '*' || c == '+' || c == '-' ||
                   c == '/') {
            // "--" and "/*" open comments: never two of these in a row without a term.
            if ((c == '-' || c == '/') && i + 1 < sql.size() &&
                (sql[i + 1] == '-' || sql[i + 1] == '*'))
                return false;
            tokens.push_back({Kind::Symbol, std::string(1, c)});
            ++i;
        } else {
            return false;
        }
    }
    // The parser indexes the list without a bounds check. No step moves past End, so this token is
    // what keeps the position in range.
    tokens.push_back({Kind::End, ""});
    return true;
}

// Keeps a reference to the token list, which must outlive it. Failed attempts don't restore the
// position: any failure after a consumed token makes the whole answer false, so there is no
// backtracking.
class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens)
        : tokens_(tokens) {}

    // Checking for End refuses leftovers, such as the second number in "1 2".
    bool whole() { return form() && peek().kind == Kind::End; }

private:
    const Token& peek() const { return tokens_[at_]; }
    bool symbol(const char* s) {
        if (peek().kind == Kind::Symbol && peek().text == s) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(const char* w) {
        if (peek().kind == Kind::Word && peek().text == w) {
            ++at_;
            return true;
        }
        return false;
    }
    bool number() {
        if (peek().kind == Kind::Number) {
            ++at_;
            return true;
        }
        return false;
    }

    // Operators are read left to right without precedence, since only the shape counts: 1+2*3 is
    // three terms. The outermost form counts as depth 1, so 63 more may nest inside it.
    bool form() {
        // Nesting deeper than any view needs is refused rather than followed.
        if (++depth_ > 64)
            return false;
        bool ok = term();
        while (ok && (symbol("+") || symbol("-") || symbol("*") || symbol("/") || symbol("||")))
            ok = term();
        --depth_;
        return ok;
    }

    bool term() {
        const Token& t = peek();
        switch (t.kind) {
        case Kind::Name:
        case Kind::Text:
        case Kind::Number:
            ++at_;
            return true;
        case Kind::Symbol:
            return symbol("(") && form() && symbol(")");
        case Kind::Word:
            break;
        case Kind::End:
            return false;
        }
        // word() moves on only when it matches, so these tests can try one name after another on
        // the same token.
        if (word("COUNT"))
            return symbol("(") && symbol("*") && symbol(")");
        if (word("SUM") || word("AVG") || word("MIN") || word("MAX"))
            return symbol("(") && form() && symbol(")");
        if (word("CAST")) {
            if (!(symbol("(") && form() && word("AS") && word("VARCHAR")))
                return false;
            // The length is optional: both VARCHAR and VARCHAR(20) pass. This step consumes the
            // length's own brackets, the last return the bracket that closes CAST.
            if (symbol("(") && !(number() && symbol(")")))
                return false;
            return symbol(")");
        }
        if (word("SUBSTRING")) {
            if (!(symbol("(") && form()))
                return false;
            // Two spellings pass: SUBSTRING("a", 1, 3) and SUBSTRING("a" FROM 1 FOR 3). Start and
            // length must be plain numbers, not expressions.
            if (symbol(","))
                return number() && symbol(",") && number() && symbol(")");
            return word("FROM") && number() && word("FOR") && number() && symbol(")");
        }
        return false;
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

} // namespace

bool isGridExpression(std::string_view sql) {
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens))
        return false;
    return Parser(tokens).whole();
}

} // namespace tavelon::kestrel
