#pragma once

// Report pages for the browser tests, shaped like the pages the program shows: a long table
// with a repeated header row, a ruler of known width, Polish letters.

#include <wx/string.h>

namespace tavelon::test {

// The column headers of the long table.
inline const char* const longTableHeaders[] = {"Numer", "Nazwa środka", "Wartość"};

// 120 rows of about 3.8 mm under a header row, a ruler div 52.5 mm wide at the top holding the
// words "RulerA" at its left edge and "RulerB" at its right edge.
inline wxString longTablePage() {
    wxString rows;
    for (int i = 1; i <= 120; ++i)
        rows += wxString::Format("<tr><td>%d</td><td>Środek trwały %d</td><td>%d,00</td></tr>\n", i,
                                 i, i * 100);
    return wxString::FromUTF8(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
               "body { margin: 0; font-family: sans-serif; font-size: 8pt; }"
               "table { border-collapse: collapse; }"
               "td, th { height: 3.8mm; padding: 0 2mm; border: 0.2mm solid black; }"
               "thead { display: table-header-group; }"
               "</style></head><body>"
               "<div style=\"position: relative; width: 52.5mm; height: 5mm\">"
               "<span style=\"position: absolute; left: 0; top: 0\">RulerA</span>"
               "<span style=\"position: absolute; left: 100%; top: 0\">RulerB</span></div>"
               "<table><thead><tr><th>Numer</th><th>Nazwa środka</th><th>Wartość</th></tr>"
               "</thead><tbody>") +
           rows + "</tbody></table></body></html>";
}

// A short page with Polish letters in a paragraph of id "text".
inline wxString polishPage() {
    return wxString::FromUTF8("<html><head><meta charset=\"utf-8\"></head><body>"
                              "<p id=\"text\">Zażółć gęślą jaźń ŻÓŁW</p></body></html>");
}

} // namespace tavelon::test
