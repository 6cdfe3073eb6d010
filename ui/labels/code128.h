#pragma once

// Code 128 barcodes for the label sheet: a text becomes symbol values of sets A, B and C, a
// string of bar and space widths in modules, and an inline SVG picture whose bars are rectangles
// in modules, the picture sized in millimetres.

#include "ui/core/hidden_implementation.h"

#include <wx/string.h>

#include <string_view>

namespace tavelon::ui {

class Code128Settings {
public:
    enum CodeSet {
        // Sets B and C, C for runs of four digits or more; set A is never chosen.
        csAutomatic = 0,
        csA = 1,
        csB = 2,
        // Digits only, in pairs; an odd last digit goes into set B.
        csC = 3,
    };
    // Both drawing modes give black rectangles, which print whatever the printer's choice about
    // backgrounds; the bar image is kept as a setting only.
    enum RenderMode {
        rmImage = 0,
        rmBlackCell = 1,
        // Any other value draws no bars, only the spaces and the quiet zones.
    };
    struct Implementation;

    // Automatic sets, bars as "black_1.png" images, 0.3 mm modules, 15 mm high, with a caption.
    Code128Settings();
    Code128Settings(const Code128Settings&) = default;
    Code128Settings& operator=(const Code128Settings&) = default;
    ~Code128Settings();

    int codeSet() const;
    void setCodeSet(int codeSet);
    int renderMode() const;
    void setRenderMode(int renderMode);
    wxString barImage() const;
    void setBarImage(const wxString& barImage);
    // Millimetres.
    float moduleWidth() const;
    void setModuleWidth(float moduleWidth);
    float height() const;
    void setHeight(float height);
    // Nonzero: the encoded characters as a caption under the bars.
    int humanReadable() const;
    void setHumanReadable(int humanReadable);

private:
    HiddenImplementation<Code128Settings, Implementation> d_;
};

// The 107 symbols: values 0 to 105 as six widths (bar, space, bar, space, bar, space) of 11
// modules, the stop 106 as seven widths of 13 modules.
inline constexpr int code128SymbolCount = 107;
inline constexpr int code128Stop = 106;
// Empty outside 0 to 106.
std::string_view code128Pattern(int symbolValue);

// The widths of start, data, switches, check and stop, one digit per bar or space. The
// characters the chosen sets hold go into `encoded`, the others are left out. An empty input
// gives "" and leaves `encoded` alone; an input with no character the sets hold gives "" and
// an empty `encoded`.
wxString code128Encode(const Code128Settings& settings, const wxString& input, wxString& encoded);

// The barcode as one inline-block: an SVG picture (quiet zones of ten modules included) as wide
// as its modules times the module width and as high as the height, in millimetres, and under it
// the encoded characters (escaped) when asked for; "" when nothing is encoded.
wxString code128Html(const Code128Settings& settings, const wxString& input);

} // namespace tavelon::ui
