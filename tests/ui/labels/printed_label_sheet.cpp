#include "tests/ui/labels/printed_label_sheet.h"

#include "tests/ui/labels/zbar_read.h"

#include "platform/process.h"
#include "tavelon/test/file_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavelon::test {

namespace {

struct Gray {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
};

// A binary PGM as pdftoppm -gray writes it (no comments, maximum 255).
bool readPgm(const std::filesystem::path& file, Gray& image) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    if (!in || magic != "P5" || maximum != 255 || image.width <= 0 || image.height <= 0)
        return false;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    return static_cast<bool>(in);
}

// The part of the image inside the rectangle, on a white margin of its own, as an uncompressed
// grey TIFF: zbarimg's image library reads it for half the processor time a PGM costs it.
void writeCrop(const std::filesystem::path& file, const Gray& image, int x0, int y0, int x1, int y1,
               int margin) {
    const int width = x1 - x0 + 1 + 2 * margin;
    const int height = y1 - y0 + 1 + 2 * margin;
    std::string tiff;
    const auto put = [&tiff](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // Little-endian; the one directory of nine entries right after the header, then the pixels
    // as one strip, a byte each, 0 black.
    const std::uint32_t entries = 9;
    const std::uint32_t pixelsAt = 8 + 2 + entries * 12 + 4;
    const std::uint32_t size = static_cast<std::uint32_t>(width) * height;
    tiff += "II";
    put(42, 2);
    put(8, 4);
    put(entries, 2);
    constexpr std::uint32_t shortType = 3, longType = 4;
    const auto entry = [&put](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        // A short sits in the first two bytes of the value's four.
        put(value, type == shortType ? 2 : 4);
        if (type == shortType)
            put(0, 2);
    };
    entry(256, longType, static_cast<std::uint32_t>(width));  // image width
    entry(257, longType, static_cast<std::uint32_t>(height)); // image length
    entry(258, shortType, 8);                                 // bits per sample
    entry(259, shortType, 1);                                 // no compression
    entry(262, shortType, 1);                                 // black is zero
    entry(273, longType, pixelsAt);                           // strip offset
    entry(277, shortType, 1);                                 // samples per pixel
    entry(278, longType, static_cast<std::uint32_t>(height)); // rows per strip
    entry(279, longType, size);                               // strip byte count
    put(0, 4);
    tiff.resize(pixelsAt + size, '\xFF');
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            tiff[pixelsAt + static_cast<std::size_t>(y - y0 + margin) * width + (x - x0 + margin)] =
                static_cast<char>(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
    std::ofstream out(file, std::ios::binary);
    out << tiff;
}

// A dark line across: rows y0 to y1, columns x0 to x1.
struct Line {
    int x0, x1, y0, y1;
};

// Horizontal dark lines at least minLength long, rows that continue one another joined.
std::vector<Line> horizontalLines(const Gray& image, int minLength) {
    std::vector<Line> lines;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width;) {
            if (!image.dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < image.width && image.dark(end + 1, y))
                ++end;
            if (end - x + 1 >= minLength) {
                auto joined = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
                    return l.y1 + 1 == y && std::abs(l.x0 - x) <= 3 && std::abs(l.x1 - end) <= 3;
                });
                if (joined != lines.end()) {
                    joined->y1 = y;
                    joined->x0 = std::min(joined->x0, x);
                    joined->x1 = std::max(joined->x1, end);
                } else {
                    lines.push_back({x, end, y, y});
                }
            }
            x = end + 1;
        }
    }
    return lines;
}

} // namespace

PrintedSheet readPrintedSheet(const std::filesystem::path& pdf, int dpi, double labelWidthMm,
                              double labelHeightMm, const std::filesystem::path& folder) {
    PrintedSheet sheet;
    const std::string prefix =
        (folder / (pdf.stem().string() + "-" + std::to_string(dpi))).string();
    const auto pdftoppm = platform::findProgram("pdftoppm", "/usr/bin");
    if (!pdftoppm || platform::startProgram(
                         *pdftoppm, {"-r", std::to_string(dpi), "-gray", pdf.string(), prefix})
                             .wait() != 0) {
        sheet.error = "pdftoppm failed on " + pdf.string();
        return sheet;
    }
    const double mmPerPixel = 25.4 / dpi;
    const int minWidth = static_cast<int>(0.9 * labelWidthMm / mmPerPixel);
    const int minHeight = static_cast<int>(0.9 * labelHeightMm / mmPerPixel);
    for (int page = 1;; ++page) {
        // pdftoppm pads page numbers to the width of the last one.
        std::filesystem::path file;
        for (std::string number = std::to_string(page); number.size() <= 5; number = "0" + number)
            if (std::filesystem::exists(prefix + "-" + number + ".pgm")) {
                file = prefix + "-" + number + ".pgm";
                break;
            }
        if (file.empty())
            break;
        Gray image;
        if (!readPgm(file, image)) {
            sheet.error = "cannot read " + file.string();
            return sheet;
        }
        sheet.pages = page;
        // A frame: a line, and below it the next line of the same extent; lines of one column
        // alternate top and bottom.
        std::vector<Line> lines = horizontalLines(image, minWidth);
        std::vector<PrintedLabel> found;
        std::vector<std::filesystem::path> crops;
        std::vector<bool> used(lines.size(), false);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (used[i])
                continue;
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                if (used[j] || std::abs(lines[j].x0 - lines[i].x0) > 3 ||
                    std::abs(lines[j].x1 - lines[i].x1) > 3)
                    continue;
                used[i] = used[j] = true;
                const Line& top = lines[i];
                const Line& bottom = lines[j];
                const int x0 = std::min(top.x0, bottom.x0);
                const int x1 = std::max(top.x1, bottom.x1);
                if (bottom.y1 - top.y0 + 1 < minHeight) {
                    sheet.error = "a frame too low on page " + std::to_string(page);
                    break;
                }
                PrintedLabel label;
                label.page = page;
                label.left = x0 * mmPerPixel;
                label.top = top.y0 * mmPerPixel;
                label.width = (x1 - x0 + 1) * mmPerPixel;
                label.height = (bottom.y1 - top.y0 + 1) * mmPerPixel;
                // Inside the frame, on a white margin of 5 mm.
                const int inset = static_cast<int>(0.6 / mmPerPixel);
                const std::filesystem::path crop = prefix + "-" + std::to_string(page) + "-" +
                                                   std::to_string(found.size()) + ".tif";
                writeCrop(crop, image, x0 + inset, top.y1 + inset, x1 - inset, bottom.y0 - inset,
                          static_cast<int>(5 / mmPerPixel));
                crops.push_back(crop);
                found.push_back(label);
                break;
            }
        }
        // The page's labels read by one run of the reader, each picture on its own.
        const std::vector<std::string> codes =
            zbarReadEach(crops, prefix + "-" + std::to_string(page) + ".xml");
        for (std::size_t i = 0; i < found.size(); ++i)
            found[i].code = codes[i];
        std::sort(found.begin(), found.end(), [](const PrintedLabel& a, const PrintedLabel& b) {
            if (std::abs(a.top - b.top) > 1)
                return a.top < b.top;
            return a.left < b.left;
        });
        sheet.labels.insert(sheet.labels.end(), found.begin(), found.end());
    }
    if (sheet.pages == 0)
        sheet.error = "no page rendered from " + pdf.string();
    return sheet;
}

} // namespace tavelon::test
