/*
 * Copies a rectangle of the X screen into a wxImage, and saves such images as PNG. The pixels are
 * read from the root window, then each is split into three 8-bit colours by one Channel per colour
 * mask. Failure to read gives an empty image, which savePicture answers with false.
 */
#include "tavelon/test/screen_picture.h"

#include "x_server.h"

#include <X11/Xutil.h>

#include <memory>

namespace tavelon::test {

namespace {

// How a pixel holds one of its colours: where the colour's bits start and how many there are.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long largest = 0;

    explicit Channel(unsigned long m)
        : mask(m) {
        // An empty mask has no lowest bit, so the loop below would never end. With largest left at
        // 0, of() would divide by zero; screenPart therefore turns away empty masks first.
        if (mask == 0)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        largest = mask >> shift;
    }

    // Scales the colour to 0..255, rounded to nearest by adding half of largest. With mask 0xF800,
    // shift is 11 and largest 31, so a value of 16 gives (4080 + 15) / 31 = 132.
    unsigned char of(unsigned long pixel) const {
        const unsigned long value = (pixel & mask) >> shift;
        return static_cast<unsigned char>(largest == 255 ? value
                                                         : (value * 255 + largest / 2) / largest);
    }
};

} // namespace

wxImage screenPart(const wxRect& area) {
    const ServerQuery server;
    if (!server.display() || area.IsEmpty())
        return {};
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroy)> shown(
        XGetImage(server.display(), server.root(), area.x, area.y,
                  static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                  ZPixmap),
        destroy);
    // A screen of true colour: each pixel holds its colours in the bits its masks name.
    if (!shown || !shown->red_mask || !shown->green_mask || !shown->blue_mask)
        return {};
    const Channel red(shown->red_mask);
    const Channel green(shown->green_mask);
    const Channel blue(shown->blue_mask);
    // The memory is left uncleared, as the loops below write each pixel.
    wxImage picture(area.width, area.height, false);
    unsigned char* rgb = picture.GetData();
    // The common layout, four bytes a pixel with the lowest first, read directly; any other
    // through Xlib.
    const bool direct = shown->bits_per_pixel == 32 && shown->byte_order == LSBFirst;
    for (int y = 0; y < area.height; ++y) {
        // Rows are found by bytes_per_line, since the X image may pad them; the wxImage is packed,
        // so rgb just runs on.
        const auto* row = reinterpret_cast<const unsigned char*>(shown->data) +
                          static_cast<std::ptrdiff_t>(y) * shown->bytes_per_line;
        for (int x = 0; x < area.width; ++x, rgb += 3) {
            const unsigned long pixel = direct
                                            ? static_cast<unsigned long>(row[4 * x]) |
                                                  static_cast<unsigned long>(row[4 * x + 1]) << 8 |
                                                  static_cast<unsigned long>(row[4 * x + 2]) << 16 |
                                                  static_cast<unsigned long>(row[4 * x + 3]) << 24
                                            : XGetPixel(shown.get(), x, y);
            rgb[0] = red.of(pixel);
            rgb[1] = green.of(pixel);
            rgb[2] = blue.of(pixel);
        }
    }
    return picture;
}

bool savePicture(const wxImage& picture, const std::string& file) {
    // wxImage takes ownership of the handler, and the check keeps repeated calls from adding
    // another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return picture.IsOk() && picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
}

} // namespace tavelon::test
