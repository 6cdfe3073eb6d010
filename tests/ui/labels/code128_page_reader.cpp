/*
 * Reads Code 128 barcodes back out of an HTML page so that tests can compare their texts.
 * barcodePictures cuts the page at each barcode div, and readPicture turns one such div into a
 * string of bar and gap widths, which barcodesInPage hands to readCode128. Parsing is strict and
 * moves one offset forward piece by piece. Markup that does not fit is noted in the picture's
 * error, and barcodesInPage then puts an error text in that barcode's place in the list.
 */
#include "tests/ui/labels/code128_page_reader.h"

#include "tests/ui/labels/code128_reader.h"

#include <cmath>
#include <regex>

namespace tavelon::test {

namespace {

// The block starts right after the opening div and runs through its closing tag.
BarcodePicture readPicture(const std::string& block) {
    BarcodePicture picture;
    static const std::regex svg("^<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"([0-9.]+mm)\" "
                                "height=\"([0-9.]+mm)\" viewBox=\"0 0 ([0-9]+) 1\" "
                                "preserveAspectRatio=\"none\" style=\"display: block\">");
    std::smatch match;
    if (!std::regex_search(block, match, svg)) {
        picture.error = "no picture opening: " + block.substr(0, 200);
        return picture;
    }
    picture.width = match[1];
    picture.height = match[2];
    picture.modules = std::stoi(match[3]);
    std::size_t at = static_cast<std::size_t>(match.length(0));
    // As written, or as the web view gives its document back.
    const std::regex ground("<rect width=\"" + std::to_string(picture.modules) +
                            "\" height=\"1\" fill=\"white\"(/>|></rect>)");
    // match_continuous lets a match begin only at the offset, so unexpected text is not skipped
    // over but fails the later check for the closing svg tag.
    if (std::regex_search(block.cbegin() + static_cast<std::ptrdiff_t>(at), block.cend(), match,
                          ground, std::regex_constants::match_continuous)) {
        picture.whiteGround = true;
        at += static_cast<std::size_t>(match.length(0));
    }
    static const std::regex bar(
        "<rect x=\"([0-9]+)\" width=\"([0-9]+)\" height=\"1\"(/>|></rect>)");
    int end = 0;
    bool first = true;
    while (std::regex_search(block.cbegin() + static_cast<std::ptrdiff_t>(at), block.cend(), match,
                             bar, std::regex_constants::match_continuous)) {
        const int x = std::stoi(match[1]);
        const int width = std::stoi(match[2]);
        if (first) {
            picture.leadingQuiet = x;
        } else {
            // Equal positions count as an error too: a gap of zero would make two bars one and
            // break the alternation of bar and gap.
            if (x <= end) {
                picture.error = "bars touch or overlap at " + std::to_string(x);
                return picture;
            }
            // Bars and gaps alternate in one string of digits. Bars at 10 (width 2) and 13 (width
            // 1) in 24 modules give leadingQuiet 10, widths "211" and, after the loop,
            // trailingQuiet 10.
            picture.widths += static_cast<char>('0' + (x - end));
        }
        picture.widths += static_cast<char>('0' + width);
        end = x + width;
        first = false;
        at += static_cast<std::size_t>(match.length(0));
    }
    picture.trailingQuiet = first ? picture.modules : picture.modules - end;
    if (block.compare(at, 6, "</svg>") != 0) {
        picture.error = "unexpected text in the picture: " + block.substr(at, 80);
        return picture;
    }
    at += 6;
    const std::string captionOpening = "<div class=\"code128_text\">";
    if (block.compare(at, captionOpening.size(), captionOpening) == 0) {
        const std::size_t close = block.find("</div>", at);
        picture.hasCaption = true;
        picture.caption =
            block.substr(at + captionOpening.size(), close - at - captionOpening.size());
        at = close + 6;
    }
    if (block.substr(at) != "</div>")
        picture.error = "unexpected text after the picture: " + block.substr(at, 80);
    return picture;
}

} // namespace

std::vector<BarcodePicture> barcodePictures(const std::string& html) {
    static const std::string opening =
        "<div class=\"code128\" style=\"display: inline-block; text-align: center\">";
    std::vector<BarcodePicture> pictures;
    for (std::size_t at = html.find(opening); at != std::string::npos;
         at = html.find(opening, at + 1)) {
        const std::size_t svgEnd = html.find("</svg>", at);
        // Position of the barcode div's own closing tag. A caption brings a closing tag of its
        // own, so there the second of the two is wanted, six characters after the first.
        const std::size_t end = svgEnd == std::string::npos ? std::string::npos
                                : html.compare(svgEnd + 6, 26, "<div class=\"code128_text\">") == 0
                                    ? html.find("</div></div>", svgEnd) + 6
                                    : html.find("</div>", svgEnd);
        if (end == std::string::npos) {
            BarcodePicture unclosed;
            unclosed.error = "picture not closed";
            pictures.push_back(unclosed);
            break;
        }
        pictures.push_back(
            readPicture(html.substr(at + opening.size(), end + 6 - at - opening.size())));
    }
    return pictures;
}

std::vector<std::string> barcodesInPage(const std::string& html, double module) {
    std::vector<std::string> texts;
    for (const BarcodePicture& picture : barcodePictures(html)) {
        if (!picture.error.empty()) {
            texts.push_back("<error: " + picture.error + ">");
            continue;
        }
        // A module of zero skips the check of the printed width. With a module of 0.25, 100
        // modules must come out within 0.001 of 25; stod stops reading at the mm suffix.
        if (module != 0 && std::abs(std::stod(picture.width) - picture.modules * module) > 0.001) {
            texts.push_back("<error: " + picture.width + " wide>");
            continue;
        }
        const Code128Reading reading = readCode128(picture.widths);
        texts.push_back(reading.error.empty() ? reading.text : "<error: " + reading.error + ">");
    }
    return texts;
}

} // namespace tavelon::test
