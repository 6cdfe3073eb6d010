/*
 * Turns template text into the source of one Lua chunk. translateTemplate walks from one '{' to
 * the next: the plain text before a block becomes quoted output calls, blockEnd finds where the
 * block's code stops, and classify decides how that code is wrapped. The scanner knows just enough
 * Lua (strings, long brackets, comments, nested braces) to pick out the closing '}' and leaves
 * syntax errors to Lua. Line breaks of the template are carried over one for one, so text added
 * around the pieces must not contain any of its own.
 */
#include "engine/template.h"

#include <algorithm>

namespace zerva {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// At '[': the level of a long bracket "[==[" starting here, or -1.
int longBracketLevel(std::string_view t, std::size_t pos) {
    // Counts the '=' signs between the two brackets: "[[" is level 0 and "[==[" level 2, while the
    // index in "t[i]" gives -1.
    std::size_t i = pos + 1;
    while (i < t.size() && t[i] == '=')
        ++i;
    if (i < t.size() && t[i] == '[')
        return static_cast<int>(i - pos - 1);
    return -1;
}

// Past the long string or comment of this level that opens at pos.
std::size_t skipLong(std::string_view t, std::size_t pos, int level) {
    // Only a closing bracket of the same level counts, so "]]" does not end "[==[". The search
    // starts after the opening bracket, which is level + 2 characters long. An unclosed one runs
    // to the end of the text, and blockEnd then finds no '}'.
    std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    std::size_t end = t.find(close, pos + static_cast<std::size_t>(level) + 2);
    return end == npos ? t.size() : end + close.size();
}

// Past the quoted string that opens at pos; a line break ends an unfinished one, as in Lua,
// which then reports it.
std::size_t skipQuoted(std::string_view t, std::size_t pos) {
    char quote = t[pos];
    std::size_t i = pos + 1;
    while (i < t.size()) {
        char c = t[i];
        // The character after a backslash is skipped unseen, so neither \" nor an escaped line
        // break ends the string. A backslash at the very end takes i past the size, and the return
        // below still gives the size.
        if (c == '\\')
            i += 2;
        else if (c == quote)
            return i + 1;
        else if (c == '\n')
            return i;
        else
            ++i;
    }
    return t.size();
}

// The '}' that closes the block whose code starts at pos, or npos.
std::size_t blockEnd(std::string_view t, std::size_t pos) {
    // Counts the table constructors still open. In the code "f{1}}" the first '}' brings depth
    // back from 1 to 0, and the second is the end of the block.
    int depth = 0;
    while (pos < t.size()) {
        char c = t[pos];
        if (c == '"' || c == '\'') {
            pos = skipQuoted(t, pos);
        } else if (c == '[' && longBracketLevel(t, pos) >= 0) {
            pos = skipLong(t, pos, longBracketLevel(t, pos));
        } else if (c == '-' && pos + 1 < t.size() && t[pos + 1] == '-') {
            pos += 2;
            if (pos < t.size() && t[pos] == '[' && longBracketLevel(t, pos) >= 0) {
                pos = skipLong(t, pos, longBracketLevel(t, pos));
            } else {
                // A short comment hides everything up to the line break, including a '}', so a
                // block ending in such a comment has to be closed on a later line.
                std::size_t eol = t.find('\n', pos);
                pos = eol == npos ? t.size() : eol;
            }
        } else if (c == '{') {
            ++depth;
            ++pos;
        } else if (c == '}') {
            if (depth == 0)
                return pos;
            --depth;
            ++pos;
        } else {
            ++pos;
        }
    }
    return npos;
}

int lineAt(std::string_view t, std::size_t pos) {
    // Lines count from 1; a position on the third line has two line breaks before it.
    return 1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<long>(pos), '\n'));
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Three digits are written even for small values, because Lua reads up to three: byte
            // 7 followed by the text "1" becomes \0071, where \71 would be another character.
            // Bytes from 0x80 up pass through, which keeps UTF-8 intact.
            if (c < 0x20 || c == 0x7f) {
                char escape[5];
                escape[0] = '\\';
                escape[1] = static_cast<char>('0' + c / 100);
                escape[2] = static_cast<char>('0' + c / 10 % 10);
                escape[3] = static_cast<char>('0' + c % 10);
                escape[4] = 0;
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// One output call per line of text, each on its template line.
void appendText(std::string& out, std::string_view text) {
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        // The piece keeps its line break as an escaped \n inside the quotes, and a real one
        // follows the call, so "a\nb" gives two calls on two lines.
        std::string_view piece = eol == npos ? text : text.substr(0, eol + 1);
        out += outputFunctionName;
        out += '(';
        appendQuoted(out, piece);
        out += ')';
        if (eol == npos)
            break;
        out += '\n';
        text.remove_prefix(eol + 1);
    }
}

} // namespace

std::string translateTemplate(std::string_view text,
                              const std::function<BlockKind(std::string_view code)>& classify) {
    std::string out = "local ";
    out += outputFunctionName;
    out += " = ...; ";
    std::size_t pos = 0;
    bool afterBlock = false;
    // pos equals the size when a block ends the template; one more pass then finds no '{', adds
    // nothing and leaves the loop.
    while (pos <= text.size()) {
        std::size_t open = text.find('{', pos);
        std::string_view plain = text.substr(pos, open == npos ? npos : open - pos);
        if (afterBlock) {
            // "\" ending the line right after a block: the line break is not output.
            std::size_t skip = plain.starts_with("\\\n") ? 2 : plain.starts_with("\\\r\n") ? 3 : 0;
            if (skip > 0) {
                // The break is dropped from the output but still written to the source, or the
                // lines after it would be numbered one too low.
                out += '\n';
                plain.remove_prefix(skip);
            }
        }
        appendText(out, plain);
        if (open == npos)
            break;
        std::size_t close = blockEnd(text, open + 1);
        if (close == npos)
            throw TemplateError(lineAt(text, open), "'{' is not closed by '}'");
        std::string_view code = text.substr(open + 1, close - open - 1);
        BlockKind kind = classify(code);
        if (kind == BlockKind::Expression) {
            out += outputFunctionName;
            out += '(';
            out += code;
            out += ')';
        } else if (kind == BlockKind::Final) {
            // "return" must end a Lua block: this one ends the run wherever it stands.
            out += " do ";
            out += code;
            out += " end ";
        } else {
            // The ';' keeps code that starts with "(" from being read as a call on the result of
            // the output call before it.
            out += ';';
            out += code;
            out += ' ';
        }
        pos = close + 1;
        afterBlock = true;
    }
    return out;
}

} // namespace zerva
