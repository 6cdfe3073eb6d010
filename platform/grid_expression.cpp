/*
 * Checks a column's SQL against a small fixed grammar, and cuts such SQL into short pieces for
 * storage. The check runs in two steps: the text is first split into tokens, which already refuses
 * characters outside the grammar, then a recursive descent parser must use up the whole token
 * list. The parser builds nothing and only answers yes or no. The cutting is separate from the
 * check and works on whole UTF-8 characters, not bytes.
 */
#include "platform/grid_expression.h"

#include "platform/utf8_text.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace tavelon::platform {

namespace {

enum class Kind { Name, Text, Number, Word, Symbol, End };

// A quoted token keeps its quotes and its kind, so a column named "COUNT" is a Name and is never
// taken for the function.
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
                    // In 'a''b' the first inner quote is followed by another, so both are skipped
                    // and the token runs to the last quote. Text that ends before a closing quote
                    // is refused.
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
            // Digits only: 1.5 is refused at its point, and 12AB gives a number and a word, which
            // the parser refuses because no operator stands between them.
            std::size_t j = i;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            tokens.push_back({Kind::Number, std::string(sql.substr(i, j - i))});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            std::string word;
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
    // The parser looks at the current token without a bounds check. This last token is never
    // stepped over, so the position stays inside the list.
    tokens.push_back({Kind::End, ""});
    return true;
}

class Parser {
public:
    // Only a reference is kept, so the token list must outlive the parser.
    explicit Parser(const std::vector<Token>& tokens)
        : tokens_(tokens) {}

    // Without the check for the end, a valid start followed by anything else, such as 1 2, would
    // pass.
    bool whole() { return form() && peek().kind == Kind::End; }

private:
    const Token& peek() const { return tokens_[at_]; }
    // The matching helpers step forward only on a match, so a failed one leaves the token for the
    // next alternative to try. Once a rule has begun and fails, nothing is rewound: the whole text
    // is refused.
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

    bool form() {
        // Nesting deeper than any view needs is refused rather than followed.
        if (++depth_ > 64)
            return false;
        bool ok = term();
        // Operators are read as a flat chain, because their precedence does not change whether the
        // text is allowed. An operator with no term after it fails.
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
        if (word("COUNT"))
            return symbol("(") && symbol("*") && symbol(")");
        if (word("SUM") || word("AVG") || word("MIN") || word("MAX"))
            return symbol("(") && form() && symbol(")");
        if (word("CAST")) {
            if (!(symbol("(") && form() && word("AS") && word("VARCHAR")))
                return false;
            if (symbol("(")) {
                if (!number())
                    return false;
                // Oracle counts a text's length in characters: VARCHAR(n CHAR).
                word("CHAR");
                if (!symbol(")"))
                    return false;
            }
            return symbol(")");
        }
        if (word("SUBSTRING")) {
            if (!(symbol("(") && form()))
                return false;
            // The token after the form decides between the comma and the FROM ... FOR spelling;
            // the two cannot be mixed.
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

constexpr std::size_t kPieceCharacters = 64;

// The byte offsets at which the text's characters begin, and its end.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        // A length of 0 counts the byte as one character, so the loop still moves on.
        const std::size_t length = utf8CharacterLength(text, at);
        at += length == 0 ? 1 : length;
    }
    // The extra entry gives the last character an end, and makes an empty text count as no
    // characters and so no pieces.
    starts.push_back(text.size());
    return starts;
}

} // namespace

bool isGridExpression(std::string_view sql) {
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens))
        return false;
    return Parser(tokens).whole();
}

std::vector<std::string> storedSqlPieces(const std::string& sql) {
    std::vector<std::string> pieces;
    const std::vector<std::size_t> starts = characterStarts(sql);
    const std::size_t characters = starts.size() - 1;
    std::size_t first = 0;
    while (first < characters) {
        const std::size_t window = std::min(kPieceCharacters, characters - first);
        // Trailing blanks are left to begin the next piece. With 70 characters and a blank in the
        // 64th place, the pieces have 63 and 7 characters.
        std::size_t n = window;
        while (n > 0 && sql[starts[first + n - 1]] == ' ')
            --n;
        // A window of blanks alone is stored whole: no piece may be empty.
        if (n == 0)
            n = window;
        pieces.push_back(sql.substr(starts[first], starts[first + n] - starts[first]));
        first += n;
    }
    return pieces;
}

} // namespace tavelon::platform
