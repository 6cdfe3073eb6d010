// Text helpers for templates, counting characters rather than bytes, with Polish letters
// changing case: trim, upper, lower, replace, split, length, substring. nil reads as "".

#include "engine/extensions.h"
#include "engine/lua_support.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>
#include <wctype.h>

namespace zerva::ext {

namespace {

// The next character of UTF-8 text and its length in bytes; a byte that starts no well-formed
// character (an overlong form, a surrogate, a cut sequence) stands for itself, as 0xFFFFFFFF.
char32_t decode(std::string_view text, std::size_t pos, std::size_t& length) {
    // The length handed back is at least 1 even for a malformed byte, so a loop that steps by it
    // moves forward on broken text too. 0xFFFFFFFF lies outside Unicode and cannot be mistaken for
    // a real character.
    char32_t c = 0;
    length = tavelon::platform::utf8CharacterLength(text, pos, &c);
    if (length == 0) {
        length = 1;
        return 0xFFFFFFFF;
    }
    return c;
}

void encode(std::string& out, char32_t c) {
    tavelon::platform::appendUtf8(out, c);
}

// Byte offsets where characters start, and the end.
std::vector<std::size_t> characterStarts(std::string_view text) {
    // Holds one entry more than there are characters: "żó" (4 bytes) gives 0, 2, 4, and empty text
    // gives just 0. So size() - 1 is the character count and cannot underflow, and the characters
    // from i up to j are the bytes from starts[i] to starts[j].
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        std::size_t length = 1;
        decode(text, pos, length);
        pos += length;
    }
    starts.push_back(text.size());
    return starts;
}

// Unicode case mapping of its own, not the process's locale.
class UnicodeCase {
public:
    // newlocale may fail and leave a null handle; convert() then still works, but for ASCII
    // letters only.
    UnicodeCase()
        : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {}
    ~UnicodeCase() {
        if (locale_)
            ::freelocale(locale_);
    }
    // The destructor frees the handle, so a copy would free it a second time.
    UnicodeCase(const UnicodeCase&) = delete;
    UnicodeCase& operator=(const UnicodeCase&) = delete;

    std::string convert(std::string_view text, bool upper) const {
        std::string out;
        out.reserve(text.size());
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t length = 1;
            char32_t c = decode(text, pos, length);
            // A malformed byte is copied as it stands, since the marker value could be neither
            // mapped nor encoded.
            if (c == 0xFFFFFFFF) {
                out += text[pos];
            } else {
                wint_t w = static_cast<wint_t>(c);
                // One character maps to one character, but its byte length may change, so it is
                // encoded again rather than overwritten in place. Without the locale, "żaba" in
                // upper case would come out as "żABA".
                if (locale_)
                    w = upper ? ::towupper_l(w, locale_) : ::towlower_l(w, locale_);
                else if (c < 0x80)
                    w = upper ? std::towupper(w) : std::towlower(w);
                encode(out, static_cast<char32_t>(w));
            }
            pos += length;
        }
        return out;
    }

private:
    locale_t locale_;
};

// The view points into the Lua string at this index, so the argument must stay on the stack while
// the view is used; the functions below only push above their arguments. A value that is neither
// text nor a number raises a Lua error here, which is why this is called before guarded() and not
// inside it.
std::string_view textArgument(lua_State* L, int index) {
    if (lua_isnoneornil(L, index))
        return {};
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string_view(text, length);
}

void push(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
}

int trim(lua_State* L) {
    std::string_view text = textArgument(L, 1);
    return guarded(L, [&](lua_State* L) {
        auto blank = [&](std::size_t pos, std::size_t& length) {
            char32_t c = decode(text, pos, length);
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
        };
        // Blanks are sought on character boundaries, because the no-break space 0xA0 takes two
        // bytes. For "  a " the offsets are 0 to 4, first stops at 2 and last at 3, leaving one
        // byte. In all-blank text first meets last, the second loop does not run, and the result
        // is empty.
        std::vector<std::size_t> starts = characterStarts(text);
        std::size_t first = 0;
        std::size_t last = starts.size() - 1;
        std::size_t length = 0;
        while (first < last && blank(starts[first], length))
            ++first;
        while (last > first && blank(starts[last - 1], length))
            --last;
        push(L, text.substr(starts[first], starts[last] - starts[first]));
        return 1;
    });
}

int changeCase(lua_State* L, bool upper) {
    std::string_view text = textArgument(L, 1);
    return guarded(L, [&](lua_State* L) {
        push(L, UnicodeCase().convert(text, upper));
        return 1;
    });
}

int upper(lua_State* L) {
    return changeCase(L, true);
}

int lower(lua_State* L) {
    return changeCase(L, false);
}

// replace(text, what, with): every occurrence, as plain text.
int replace(lua_State* L) {
    std::string_view text = textArgument(L, 1);
    std::string_view what = textArgument(L, 2);
    std::string_view with = textArgument(L, 3);
    return guarded(L, [&](lua_State* L) {
        // An empty pattern is found at every position without moving pos forward, so the loop
        // below would never end; the text is returned unchanged instead.
        if (what.empty()) {
            push(L, text);
            return 1;
        }
        // The search goes on after each match in the original text, so inserted text is not
        // searched again and matches do not overlap: replacing "aa" with "b" in "aaa" gives "ba".
        std::string out;
        std::size_t pos = 0;
        for (std::size_t found; (found = text.find(what, pos)) != std::string_view::npos;) {
            out.append(text.substr(pos, found - pos));
            out.append(with);
            pos = found + what.size();
        }
        out.append(text.substr(pos));
        push(L, out);
        return 1;
    });
}

// split(text, separator): the pieces as a list counted from 1 (ipairs walks it).
int split(lua_State* L) {
    std::string_view text = textArgument(L, 1);
    std::string_view separator = textArgument(L, 2);
    return guarded(L, [&](lua_State* L) {
        // The pieces are views into the argument, copied only when pushed. There is at least one:
        // "a,,b" split at "," gives "a", "" and "b", while empty text or an empty separator gives
        // the whole text as a single piece.
        std::vector<std::string_view> pieces;
        std::size_t pos = 0;
        if (!separator.empty()) {
            for (std::size_t found;
                 (found = text.find(separator, pos)) != std::string_view::npos;) {
                pieces.push_back(text.substr(pos, found - pos));
                pos = found + separator.size();
            }
        }
        pieces.push_back(text.substr(pos));
        lua_createtable(L, static_cast<int>(pieces.size()), 0);
        lua_Integer index = 0;
        for (std::string_view piece : pieces) {
            push(L, piece);
            lua_rawseti(L, -2, ++index);
        }
        return 1;
    });
}

int length(lua_State* L) {
    std::string_view text = textArgument(L, 1);
    return guarded(L, [&](lua_State* L) {
        // The last offset marks the end of the text and starts no character, hence the 1 taken
        // off. A malformed byte counts as one character.
        lua_pushinteger(L, static_cast<lua_Integer>(characterStarts(text).size() - 1));
        return 1;
    });
}

// substring(text, first [, count]): characters from the first (counted from 1), count of them
// or to the end.
int substring(lua_State* L) {
    std::string_view text = textArgument(L, 1);
    lua_Integer first = luaL_checkinteger(L, 2);
    lua_Integer count = luaL_optinteger(L, 3, -1);
    return guarded(L, [&](lua_State* L) {
        std::vector<std::size_t> starts = characterStarts(text);
        auto characters = static_cast<lua_Integer>(starts.size() - 1);
        // A first below 1 is raised to 1 before the subtraction, which therefore cannot overflow;
        // one past the end gives empty text. For ("abcdef", 3, 2), from is 2 and to is 4, giving
        // "cd". A negative count, the default, means up to the end.
        lua_Integer from = std::min(std::max<lua_Integer>(first, 1) - 1, characters);
        // Compared with what is left, never added: a script may give any count.
        lua_Integer to = count < 0 || count >= characters - from ? characters : from + count;
        push(L, text.substr(starts[static_cast<std::size_t>(from)],
                            starts[static_cast<std::size_t>(to)] -
                                starts[static_cast<std::size_t>(from)]));
        return 1;
    });
}

// Shared by stringInit and stringClose, so a function added here is both set and cleared. The
// empty last entry ends the walk and must stay last.
const luaL_Reg functions[] = {
    {"trim", trim},   {"upper", upper},   {"lower", lower},         {"replace", replace},
    {"split", split}, {"length", length}, {"substring", substring}, {nullptr, nullptr},
};

} // namespace

int stringInit(lua_State* L) {
    return setGlobals(L, functions, false);
}

// Clears by name, whatever value a script has put under that name since.
void stringClose(lua_State* L) {
    setGlobals(L, functions, true);
}

} // namespace zerva::ext
