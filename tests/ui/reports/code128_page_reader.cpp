/*
 * Reads the barcodes of an HTML page back into text. Each table with the expected opening tag is
 * cut out, its cell widths become a string of module counts, and readCode128 turns that string
 * into the text or the error that makes one entry of the result.
 */
#include "tests/ui/reports/code128_page_reader.h"

#include "tests/ui/reports/code128_reader.h"

#include <cmath>
#include <regex>

namespace tavelon::test {

std::vector<std::string> barcodesInPage(const std::string& html, double module) {
    static const std::string opening = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";
    static const std::regex width("width: ([0-9.]+)mm; height");
    std::vector<std::string> texts;
    for (std::size_t at = html.find(opening); at != std::string::npos;
         at = html.find(opening, at + 1)) {
        const std::size_t end = html.find("</table>", at);
        if (end == std::string::npos)
            break;
        const std::string table = html.substr(at, end - at);
        std::vector<double> widths;
        for (auto cell = std::sregex_iterator(table.begin(), table.end(), width);
             cell != std::sregex_iterator(); ++cell)
            widths.push_back(std::stod((*cell)[1]));
        std::string modules;
        // The first and last cells are the quiet zones.
        for (std::size_t i = 1; i + 1 < widths.size(); ++i) {
            // With modules of 0.25 mm, a cell of 0.75 mm adds '3'. A cell of 0.6 mm gives 2.4, not
            // a whole number, so the string is emptied and no partial barcode is read.
            const double count = widths[i] / module;
            if (std::abs(count - std::round(count)) > 1e-6) {
                modules.clear();
                break;
            }
            modules += static_cast<char>('0' + static_cast<int>(std::round(count)));
        }
        const Code128Reading reading = readCode128(modules);
        texts.push_back(reading.error.empty() ? reading.text : "<error: " + reading.error + ">");
    }
    return texts;
}

} // namespace tavelon::test
