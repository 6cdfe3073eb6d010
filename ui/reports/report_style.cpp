#include "ui/reports/report_style.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavelon::ui {

namespace {

using Text = std::wstring;
using View = std::wstring_view;

constexpr View columnStylesBegin = L"// Column styles begin";
constexpr View globalFontClass = L"class=\"global_font\"";

constexpr View ruleStart = L"td.C";
constexpr View alignLabel = L" { text-align: ";
constexpr View wrapLabel = L"; white-space: ";

constexpr View fontPrefix = L"class=\"global_font\" style=\"";
// Pages of older reports name the face with "font-face"; it is read, and written back as the
// property the engines apply.
constexpr View faceLabels[] = {L"font-family: ", L"font-face: "};
constexpr View sizeLabel = L"; font-size: ";
constexpr View pointUnit = L"pt";
constexpr View boldPart = L"; font-weight: bold";
constexpr View italicPart = L"; font-style: italic";

bool at(View page, std::size_t pos, View piece) {
    return page.substr(pos, piece.size()) == piece;
}

// One well-formed column rule: where its two values stand.
struct Rule {
    Text id;
    std::size_t alignBegin = 0;
    std::size_t alignEnd = 0;
    std::size_t wrapBegin = 0;
    std::size_t wrapEnd = 0;
};

// The rule starting at pos ("td.C" there), or none when it does not have the template's shape:
// an id up to a space, the alignment up to ";", the wrap value up to a space, none of them
// running over the end of the rule.
std::optional<Rule> ruleAt(View page, std::size_t pos) {
    Rule rule;
    const std::size_t idBegin = pos + ruleStart.size();
    const std::size_t idEnd = page.find_first_of(L" \t\r\n{};", idBegin);
    if (idEnd == View::npos || idEnd == idBegin || page[idEnd] != L' ' ||
        !at(page, idEnd, alignLabel))
        return std::nullopt;
    rule.id = Text(page.substr(idBegin, idEnd - idBegin));
    rule.alignBegin = idEnd + alignLabel.size();
    rule.alignEnd = page.find_first_of(L";}\r\n", rule.alignBegin);
    if (rule.alignEnd == View::npos || page[rule.alignEnd] != L';' ||
        !at(page, rule.alignEnd, wrapLabel))
        return std::nullopt;
    rule.wrapBegin = rule.alignEnd + wrapLabel.size();
    rule.wrapEnd = page.find_first_of(L" ;}\t\r\n", rule.wrapBegin);
    if (rule.wrapEnd == View::npos || page[rule.wrapEnd] != L' ')
        return std::nullopt;
    return rule;
}

// One well-formed global font style: the value of its style attribute and what it says.
struct FontStyle {
    std::size_t begin = 0;
    std::size_t end = 0; // the closing double quote
    PageFont font;
};

wxString faceName(View face) {
    const std::size_t first = face.find_first_not_of(L' ');
    const std::size_t last = face.find_last_not_of(L' ');
    if (first == View::npos)
        return wxString();
    face = face.substr(first, last - first + 1);
    if (face.size() >= 2 && face.front() == L'\'' && face.back() == L'\'')
        face = face.substr(1, face.size() - 2);
    return wxString(Text(face));
}

// The font style starting at pos (the prefix there), or none when its face, size or closing
// double quote is missing.
std::optional<FontStyle> fontAt(View page, std::size_t pos) {
    FontStyle style;
    style.begin = pos + fontPrefix.size();
    std::size_t p = View::npos;
    for (View label : faceLabels)
        if (at(page, style.begin, label))
            p = style.begin + label.size();
    if (p == View::npos)
        return std::nullopt;
    const std::size_t faceEnd = page.find_first_of(L";\"", p);
    if (faceEnd == View::npos || page[faceEnd] != L';' || !at(page, faceEnd, sizeLabel))
        return std::nullopt;
    style.font.face = faceName(page.substr(p, faceEnd - p));
    p = faceEnd + sizeLabel.size();
    const std::size_t digits = p;
    int points = 0;
    for (; p < page.size() && page[p] >= L'0' && page[p] <= L'9' && points < 100000; ++p)
        points = points * 10 + (page[p] - L'0');
    if (p == digits || !at(page, p, pointUnit))
        return std::nullopt;
    style.font.points = points;
    p += pointUnit.size();
    if (at(page, p, boldPart)) {
        style.font.bold = true;
        p += boldPart.size();
    }
    if (at(page, p, italicPart)) {
        style.font.italic = true;
        p += italicPart.size();
    }
    style.end = page.find(L'"', p);
    if (style.end == View::npos)
        return std::nullopt;
    return style;
}

// Walks the page as the style settings read it: at each position a column rule (column mode
// only), else a global font style; each one found is handed over and the walk goes on after
// it, a malformed one is passed over.
void walk(View page, bool columnMode, const std::function<void(const Rule&)>& onRule,
          const std::function<void(const FontStyle&)>& onFont) {
    std::size_t pos = 0;
    while (pos < page.size()) {
        if (columnMode && at(page, pos, ruleStart)) {
            if (const auto rule = ruleAt(page, pos)) {
                onRule(*rule);
                pos = rule->wrapEnd;
                continue;
            }
        } else if (at(page, pos, fontPrefix)) {
            if (const auto style = fontAt(page, pos)) {
                onFont(*style);
                pos = style->end;
                continue;
            }
        }
        ++pos;
    }
}

// The header cell's text of the column in the page as converted once by the caller.
Text headerTextIn(View page, View id) {
    const Text tag = L"<td class=\"header\" id=\"H" + Text(id) + L"\">";
    const std::size_t found = page.find(tag);
    if (found == View::npos)
        return Text();
    const std::size_t begin = found + tag.size();
    const std::size_t end = page.find(L"</td>", begin);
    return Text(page.substr(begin, end == View::npos ? View::npos : end - begin));
}

ColumnAlign readAlign(View value) {
    if (value == L"center")
        return ColumnAlign::center;
    if (value == L"right")
        return ColumnAlign::right;
    return ColumnAlign::left;
}

} // namespace

PageMarkers pageMarkers(const wxString& page) {
    const Text text = page.ToStdWstring();
    if (text.find(columnStylesBegin) != Text::npos)
        return PageMarkers::columnStyles;
    if (text.find(globalFontClass) != Text::npos)
        return PageMarkers::globalFontOnly;
    return PageMarkers::none;
}

wxString columnHeaderText(const wxString& page, const wxString& id) {
    return wxString(headerTextIn(page.ToStdWstring(), id.ToStdWstring()));
}

PageStyles readPageStyles(const wxString& page, bool columnMode) {
    const Text text = page.ToStdWstring();
    const View view = text;
    PageStyles styles;
    walk(
        view, columnMode,
        [&](const Rule& rule) {
            ColumnStyle column;
            column.id = wxString(rule.id);
            column.header = wxString(headerTextIn(view, rule.id));
            column.align = readAlign(view.substr(rule.alignBegin, rule.alignEnd - rule.alignBegin));
            column.wrap = view.substr(rule.wrapBegin, rule.wrapEnd - rule.wrapBegin) != L"nowrap";
            styles.columns.push_back(column);
        },
        [&](const FontStyle& style) { styles.font = style.font; });
    return styles;
}

wxString rewritePageStyles(const wxString& page, bool columnMode,
                           const std::vector<ColumnStyle>& columns,
                           const std::optional<PageFont>& font) {
    const Text text = page.ToStdWstring();
    const View view = text;
    Text out;
    out.reserve(text.size() + 64);
    std::size_t copied = 0;
    const auto replace = [&](std::size_t begin, std::size_t end, const wxString& value) {
        out.append(view.substr(copied, begin - copied));
        out += value.ToStdWstring();
        copied = end;
    };
    walk(
        view, columnMode,
        [&](const Rule& rule) {
            const wxString header(headerTextIn(view, rule.id));
            for (const ColumnStyle& column : columns)
                if (column.header == header) {
                    replace(rule.alignBegin, rule.alignEnd, alignText(column.align));
                    replace(rule.wrapBegin, rule.wrapEnd, wrapText(column.wrap));
                    return;
                }
        },
        [&](const FontStyle& style) {
            if (font)
                replace(style.begin, style.end, fontStyleText(*font));
        });
    out.append(view.substr(copied));
    return wxString(out);
}

wxString fontStyleText(const PageFont& font) {
    // A face name may not end the attribute or the declaration.
    wxString face = font.face;
    for (const char* cut : {"\"", ";", "<", ">", "\r", "\n"})
        face.Replace(cut, wxString());
    wxString style = "font-family: " + face + wxString::Format("; font-size: %dpt", font.points);
    if (font.bold)
        style += wxString(boldPart.data(), boldPart.size());
    if (font.italic)
        style += wxString(italicPart.data(), italicPart.size());
    return style;
}

wxString alignText(ColumnAlign align) {
    switch (align) {
    case ColumnAlign::center:
        return "center";
    case ColumnAlign::right:
        return "right";
    case ColumnAlign::left:
        break;
    }
    return "left";
}

wxString wrapText(bool wrap) {
    return wrap ? "normal" : "nowrap";
}

wxString applyPageStyleChange(const wxString& page, const PageStyleChange& change) {
    return rewritePageStyles(page, change.columnMode, change.columns, change.font);
}

} // namespace tavelon::ui
