#pragma once

// The template layer: a template becomes one Lua chunk in which every piece stands on the
// template's own line, so Lua's error positions are the template's.
//
// Text outside "{...}" is output. A block that is an expression outputs its value; any other
// block is Lua statements, so a loop or condition may span text. A backslash that ends a line
// right after a block joins the next line. Braces inside a block's strings, comments and table
// constructors do not end it; a brace meant as text is written {"{"} or {"}"}.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerva {

// The chunk receives its output function as its argument, under this local name.
inline constexpr std::string_view outputFunctionName = "__zerva_out";

class TemplateError : public std::runtime_error {
public:
    TemplateError(int line, const std::string& message)
        : std::runtime_error(message)
        , line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

enum class BlockKind {
    Expression, // outputs its value
    Statements, // runs; may open or close a loop or condition around the text that follows
    Final,      // complete statements ending in "return": the run ends there
};

// Lua source of the template; classify tells what each block's code is. Throws TemplateError
// for a block that is never closed.
std::string translateTemplate(std::string_view text,
                              const std::function<BlockKind(std::string_view code)>& classify);

} // namespace zerva
