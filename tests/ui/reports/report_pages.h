#pragma once

// Report pages for the browser tests, shaped like the pages the program shows: a long table
// with a repeated header row, a ruler of known width, Polish letters.

#include <wx/string.h>

namespace tavelon::test {

// The column headers of the long table.
inline const char* const longTableHeaders[] = {"Numer", "Nazwa środka", "Wartość"};

// A table of rows of about 3.8 mm, "Środek trwały n" in the second column of row n, under a
// header row, what is given before it at the top of the page.
inline wxString tablePage(int rowCount, const wxString& before = wxString()) {
    wxString rows;
    for (int i = 1; i <= rowCount; ++i)
        rows += wxString::Format("<tr><td>%d</td><td>Środek trwały %d</td><td>%d,00</td></tr>\n", i,
                                 i, i * 100);
    return wxString::FromUTF8("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                              "body { margin: 0; font-family: sans-serif; font-size: 8pt; }"
                              "table { border-collapse: collapse; }"
                              "td, th { height: 3.8mm; padding: 0 2mm; border: 0.2mm solid black; }"
                              "thead { display: table-header-group; }"
                              "</style></head><body>") +
           before +
           wxString::FromUTF8(
               "<table><thead><tr><th>Numer</th><th>Nazwa środka</th><th>Wartość</th></tr>"
               "</thead><tbody>") +
           rows + "</tbody></table></body></html>";
}

// One table in sections as the balance reports have them: each a caption row across the
// columns, a thead of its own with the column headers, then its rows ("Środek trwały n",
// numbered across the sections). The table's first thead is the first section's.
inline wxString sectionedTablePage(int sections, int rowsPerSection, const wxString& before) {
    wxString body;
    int n = 0;
    for (int s = 1; s <= sections; ++s) {
        body += wxString::Format("<tbody><tr><td colspan=\"3\">Sekcja %d</td></tr></tbody>", s);
        body += wxString::FromUTF8("<thead><tr><th>Numer</th><th>Nazwa środka</th>"
                                   "<th>Wartość</th></tr></thead><tbody>");
        for (int i = 0; i < rowsPerSection; ++i, ++n)
            body += wxString::Format(
                wxString::FromUTF8("<tr><td>%d</td><td>Środek trwały %d</td><td>%d,00</td></tr>"),
                n + 1, n + 1, (n + 1) * 100);
        body += "</tbody>";
    }
    return wxString::FromUTF8("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                              "body { margin: 0; font-family: sans-serif; font-size: 8pt; }"
                              "table { border-collapse: collapse; }"
                              "td, th { height: 3.8mm; padding: 0 2mm; border: 0.2mm solid black; }"
                              "thead { display: table-header-group; }"
                              "</style></head><body>") +
           before + "<table>" + body + "</table></body></html>";
}

// 120 rows under a ruler div 52.5 mm wide holding the words "RulerA" at its left edge and
// "RulerB" at its right edge.
inline wxString longTablePage() {
    return tablePage(120, "<div style=\"position: relative; width: 52.5mm; height: 5mm\">"
                          "<span style=\"position: absolute; left: 0; top: 0\">RulerA</span>"
                          "<span style=\"position: absolute; left: 100%; top: 0\">RulerB</span>"
                          "</div>");
}

// A short page with Polish letters in a paragraph of id "text".
inline wxString polishPage() {
    return wxString::FromUTF8("<html><head><meta charset=\"utf-8\"></head><body>"
                              "<p id=\"text\">Zażółć gęślą jaźń ŻÓŁW</p></body></html>");
}

} // namespace tavelon::test
