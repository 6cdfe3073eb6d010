/*
 * Turns text into a Code 128 bar code, either as a string of bar and space widths or as an HTML
 * fragment with an inline SVG picture. Text passes through fixed stages: keptCharacters drops what
 * the chosen set cannot hold, dataSymbols assigns each character or digit pair a set and value,
 * and symbolValues adds start, set switches, check and stop. code128Encode joins the width
 * patterns of those values, and code128Html draws them. The stages rely on that order, as
 * dataSymbols does not check its characters again. The settings object supplies the code set,
 * sizes, drawing mode and caption switch.
 */
#include "ui/labels/code128.h"

#include "ui/core/html_escape.h"
#include "ui/text/number_text.h"

#include <array>
#include <string>
#include <vector>

namespace tavelon::ui {

// Defaults of a new settings object. moduleWidth and height are in millimetres, moduleWidth being
// the width of one module, the narrowest bar or space.
struct Code128Settings::Implementation {
    int codeSet = csAutomatic;
    int renderMode = rmImage;
    wxString barImage = "black_1.png";
    float moduleWidth = 0.3f;
    float height = 15.0f;
    int humanReadable = 1;
};

Code128Settings::Code128Settings() {
    // The accessors all go through d_, so it has to be filled before any of them is called.
    d_.create();
}

Code128Settings::~Code128Settings() = default;

int Code128Settings::codeSet() const {
    return d_->codeSet;
}

// Stored unchecked: a value other than csA, csB or csC is encoded as automatic.
void Code128Settings::setCodeSet(int codeSet) {
    d_->codeSet = codeSet;
}

int Code128Settings::renderMode() const {
    return d_->renderMode;
}

// Bars are drawn for rmImage and rmBlackCell; with another mode code128Html still gives the white
// area and the caption.
void Code128Settings::setRenderMode(int renderMode) {
    d_->renderMode = renderMode;
}

wxString Code128Settings::barImage() const {
    return d_->barImage;
}

void Code128Settings::setBarImage(const wxString& barImage) {
    d_->barImage = barImage;
}

float Code128Settings::moduleWidth() const {
    return d_->moduleWidth;
}

void Code128Settings::setModuleWidth(float moduleWidth) {
    d_->moduleWidth = moduleWidth;
}

float Code128Settings::height() const {
    return d_->height;
}

void Code128Settings::setHeight(float height) {
    d_->height = height;
}

int Code128Settings::humanReadable() const {
    return d_->humanReadable;
}

// Acts as a flag: any value but 0 prints the caption.
void Code128Settings::setHumanReadable(int humanReadable) {
    d_->humanReadable = humanReadable;
}

namespace {

// Bar and space widths of each symbol value, from the symbology's character table.
constexpr std::array<std::string_view, code128SymbolCount> patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122",  "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123",  "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",  "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311",  "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411",  "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412",  "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211",  "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113",  "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// These values mean a switch only while another set is current: within set C, 99 is simply the
// digit pair 99.
constexpr int codeC = 99;
constexpr int codeB = 100;
constexpr int codeA = 101;
constexpr int startA = 103;
constexpr int checkModulus = 103;
// Blank modules left on each side of the symbol, so that a scanner can find its start and end.
constexpr int quietZoneModules = 10;

// The character that byte 0xFF stood for in the labels' former 8-bit code page; it takes the
// place of DEL as value 95 of set B.
constexpr wxUint32 setBValue95 = 0x02D9;

// The order matters: symbolValues adds the enumerator to startA, giving start values 103, 104 and
// 105 for A, B and C.
enum class Set { A, B, C };

// Space to underscore map to 0 to 63, so "A" (0x41) gives 33. Anything else, lower-case letters
// included, gives -1.
int valueInSetA(wxUint32 c) {
    return c >= 0x20 && c <= 0x5F ? static_cast<int>(c - 0x20) : -1;
}

// Set B adds the lower-case letters: "a" (0x61) gives 65.
int valueInSetB(wxUint32 c) {
    if (c >= 0x20 && c <= 0x7E)
        return static_cast<int>(c - 0x20);
    return c == setBValue95 ? 95 : -1;
}

bool isDigit(wxUint32 c) {
    return c >= '0' && c <= '9';
}

// One symbol character of data: a character of set A or B, or a pair of digits in set C.
struct DataSymbol {
    Set set;
    int value;
};

// Characters the set cannot hold are dropped silently, so "Ab1" keeps "A1" in set A and "1" in set
// C. Automatic filters as set B does, which also holds the digits that set C needs.
std::vector<wxUint32> keptCharacters(int codeSet, const wxString& input) {
    std::vector<wxUint32> kept;
    for (const wxUniChar ch : input) {
        const wxUint32 c = ch.GetValue();
        const bool held = codeSet == Code128Settings::csA   ? valueInSetA(c) >= 0
                          : codeSet == Code128Settings::csC ? isDigit(c)
                                                            : valueInSetB(c) >= 0;
        if (held)
            kept.push_back(c);
    }
    return kept;
}

// Both must be digits: "4" and "7" give 47.
int pairValue(wxUint32 first, wxUint32 second) {
    return static_cast<int>((first - '0') * 10 + (second - '0'));
}

// Expects characters already filtered by keptCharacters for the same code set; otherwise a value
// of -1 could get in.
std::vector<DataSymbol> dataSymbols(int codeSet, const std::vector<wxUint32>& kept) {
    std::vector<DataSymbol> symbols;
    const std::size_t n = kept.size();
    if (codeSet == Code128Settings::csA) {
        for (const wxUint32 c : kept)
            symbols.push_back({Set::A, valueInSetA(c)});
        return symbols;
    }
    if (codeSet == Code128Settings::csB) {
        for (const wxUint32 c : kept)
            symbols.push_back({Set::B, valueInSetB(c)});
        return symbols;
    }
    if (codeSet == Code128Settings::csC) {
        std::size_t j = 0;
        for (; j + 1 < n; j += 2)
            symbols.push_back({Set::C, pairValue(kept[j], kept[j + 1])});
        // Set C holds pairs only, so an odd last digit goes out in set B: "123" becomes 12 in C,
        // then "3" as 19 in B.
        if (j < n)
            symbols.push_back({Set::B, valueInSetB(kept[j])});
        return symbols;
    }
    // Automatic: set C from the first digit of a run of four or more, set B for the rest.
    std::size_t j = 0;
    while (j < n) {
        // The length test comes first and keeps the look-ahead inside the vector. Shorter runs
        // stay in set B, where a switch to C and back would save nothing.
        if (j + 3 < n && isDigit(kept[j]) && isDigit(kept[j + 1]) && isDigit(kept[j + 2]) &&
            isDigit(kept[j + 3])) {
            // Takes pairs until fewer than two digits remain. "A12345" gives 33 in B, 12 and 34 in
            // C, then "5" as 21 in B.
            while (j + 1 < n && isDigit(kept[j]) && isDigit(kept[j + 1])) {
                symbols.push_back({Set::C, pairValue(kept[j], kept[j + 1])});
                j += 2;
            }
        } else {
            symbols.push_back({Set::B, valueInSetB(kept[j])});
            ++j;
        }
    }
    return symbols;
}

int switchTo(Set set) {
    switch (set) {
    case Set::A:
        return codeA;
    case Set::B:
        return codeB;
    case Set::C:
        return codeC;
    }
    return codeB;
}

// Start, data with the switches between sets, check and stop.
std::vector<int> symbolValues(const std::vector<DataSymbol>& data) {
    std::vector<int> values;
    // Nothing to encode gives no symbols at all, not even start and stop; front() below needs at
    // least one.
    if (data.empty())
        return values;
    values.push_back(startA + static_cast<int>(data.front().set));
    int check = values.front();
    int position = 0;
    auto add = [&](int value) {
        values.push_back(value);
        // The start value counts once, and each later symbol, switches included, is multiplied by
        // its position from 1. For "1234" in set C: 105 + 1 * 12 leaves 14 modulo 103, then 14 + 2
        // * 34 gives a check of 82.
        check = (check + ++position * value) % checkModulus;
    };
    Set current = data.front().set;
    for (const DataSymbol& symbol : data) {
        // The start symbol already selects the first set, so a switch is added only where the set
        // changes.
        if (symbol.set != current) {
            add(switchTo(symbol.set));
            current = symbol.set;
        }
        add(symbol.value);
    }
    // Pushed directly rather than through add, because check and stop do not count towards the
    // check sum.
    values.push_back(check);
    values.push_back(code128Stop);
    return values;
}

wxString millimetres(float value, int decimals) {
    return doubleToString(value, decimals) + "mm";
}

} // namespace

// A value outside the table gives an empty view. Other views point into the constant table and
// stay valid.
std::string_view code128Pattern(int symbolValue) {
    if (symbolValue < 0 || symbolValue >= code128SymbolCount)
        return {};
    return patterns[static_cast<std::size_t>(symbolValue)];
}

wxString code128Encode(const Code128Settings& settings, const wxString& input, wxString& encoded) {
    // Returns before encoded is touched; for any other input, encoded receives the characters that
    // were kept.
    if (input.empty())
        return {};
    const std::vector<wxUint32> kept = keptCharacters(settings.codeSet(), input);
    encoded.clear();
    for (const wxUint32 c : kept)
        encoded += wxUniChar(c);
    std::string pattern;
    // Each symbol adds six widths and the stop seven, so "1234" in set C gives 4 * 6 + 7 = 31
    // digits.
    for (const int value : symbolValues(dataSymbols(settings.codeSet(), kept)))
        pattern += code128Pattern(value);
    return wxString::FromAscii(pattern.data(), pattern.size());
}

wxString code128Html(const Code128Settings& settings, const wxString& input) {
    wxString encoded;
    const wxString pattern = code128Encode(settings, input, encoded);
    if (pattern.empty())
        return {};
    // One picture in modules, stretched to its size in millimetres: the engine prints it as
    // vectors, so every bar and space keeps its share of the width however the page is laid
    // out, where cells or images of their own would each be rounded to whole pixels.
    int modules = 2 * quietZoneModules;
    // The widths of a symbol add up to 11 modules, those of the stop to 13. "1234" in set C takes
    // 20 + 44 + 13 = 77 modules, 23.1 mm at the default module width.
    for (const wxUniChar digit : pattern)
        modules += static_cast<int>(digit.GetValue() - '0');
    const bool drawBars = settings.renderMode() == Code128Settings::rmImage ||
                          settings.renderMode() == Code128Settings::rmBlackCell;
    const wxString total = wxString::Format("%d", modules);

    wxString html = "<div class=\"code128\" style=\"display: inline-block; text-align: center\">";
    html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
            millimetres(static_cast<float>(modules) * settings.moduleWidth(), 3) + "\" height=\"" +
            millimetres(settings.height(), 3) + "\" viewBox=\"0 0 " + total +
            " 1\" preserveAspectRatio=\"none\" style=\"display: block\">";
    // White under the whole symbol: the quiet zones stay light on any background.
    html += "<rect width=\"" + total + "\" height=\"1\" fill=\"white\"/>";
    // Drawing starts after the left quiet zone; the right one is what remains of the total width.
    int x = quietZoneModules;
    bool bar = true;
    for (const wxUniChar digit : pattern) {
        const int width = static_cast<int>(digit.GetValue() - '0');
        if (bar && drawBars)
            html += wxString::Format("<rect x=\"%d\" width=\"%d\" height=\"1\"/>", x, width);
        x += width;
        // Bars and spaces alternate across symbol borders too: six widths start with a bar and end
        // with a space, and the stop's seventh width closes the code with a bar.
        bar = !bar;
    }
    html += "</svg>";
    // The caption is data: "<", ">" and "&" are set B characters.
    if (settings.humanReadable() != 0)
        html += "<div class=\"code128_text\">" + escape_string_html(encoded) + "</div>";
    html += "</div>";
    return html;
}

} // namespace tavelon::ui
