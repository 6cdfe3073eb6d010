/*
 * Prints and previews PDF files through poppler and cairo. PdfDocument wraps one file,
 * PdfDocumentChain joins several under one page numbering, and PdfPrintout draws the pages of
 * whichever it is given with a header line on top. Pages count from 1 throughout and become
 * poppler's zero-based index only inside PdfDocument. On paper drawPage works straight on the
 * printer's context; in a preview it works on an image that is then copied to the screen.
 */
#include "ui/reports/pdf_printout.h"

#include "ui/reports/page_header.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <poppler.h>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/intl.h>

#include <algorithm>
#include <memory>

namespace tavelon::ui {

namespace {

// PDF and cairo lengths are in points, 72 to the inch of 25.4 mm, so 10 mm is about 28.3 points.
constexpr double pointsPerMm = 72.0 / 25.4;

} // namespace

std::shared_ptr<const PdfDocument> PdfDocument::load(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return nullptr;
    // The bytes object takes over the buffer, so contents is not freed here. The document holds
    // its own reference, which lets ours go straight after, also when opening failed.
    GBytes* bytes = g_bytes_new_take(contents, length);
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    g_bytes_unref(bytes);
    if (!document)
        return nullptr;
    return std::shared_ptr<const PdfDocument>(new PdfDocument(document));
}

PdfDocument::PdfDocument(PopplerDocument* document)
    : document_(document) {}

PdfDocument::~PdfDocument() {
    g_object_unref(document_);
}

int PdfDocument::pageCount() const {
    return poppler_document_get_n_pages(document_);
}

void PdfDocument::pageSize(int page, double& width, double& height) const {
    // Set first, so a page that cannot be opened reports 0 by 0; OnPrintPage refuses such a size.
    width = height = 0;
    if (PopplerPage* p = poppler_document_get_page(document_, page - 1)) {
        poppler_page_get_size(p, &width, &height);
        g_object_unref(p);
    }
}

void PdfDocument::render(int page, cairo_t* cairo) const {
    if (PopplerPage* p = poppler_document_get_page(document_, page - 1)) {
        // The printing form: vector text and shapes, as the page will be on paper.
        poppler_page_render_for_printing(p, cairo);
        g_object_unref(p);
    }
}

PdfDocumentChain::PdfDocumentChain(std::shared_ptr<const void> keep)
    : keep_(std::move(keep)) {}

// Loads the file to learn its page count and keeps it as the open one. A file that does not load
// leaves the chain as it was.
bool PdfDocumentChain::append(const std::string& path) {
    const std::shared_ptr<const PdfDocument> document = PdfDocument::load(path);
    if (!document)
        return false;
    files_.push_back(path);
    firstPages_.push_back(pageCount_);
    pageCount_ += document->pageCount();
    held_ = files_.size() - 1;
    document_ = document;
    return true;
}

int PdfDocumentChain::pageCount() const {
    return pageCount_;
}

// Finds the file that holds a page of the chain and keeps just that one open. With files of 3 and
// 2 pages, firstPages_ is 0, 3: page 4 looks up 3, lands in the second file and becomes its page
// 1. Files are read again from their paths, so they must stay on disk while the chain is in use,
// and the returned pointer is good only until a call that needs another file.
const PdfDocument* PdfDocumentChain::documentOf(int page, int& within) const {
    if (page < 1 || page > pageCount_)
        return nullptr;
    const auto after = std::upper_bound(firstPages_.begin(), firstPages_.end(), page - 1);
    const auto file = static_cast<std::size_t>(after - firstPages_.begin()) - 1;
    if (!document_ || held_ != file) {
        document_ = PdfDocument::load(files_[file]);
        held_ = file;
    }
    within = page - firstPages_[file];
    return document_.get();
}

void PdfDocumentChain::pageSize(int page, double& width, double& height) const {
    width = height = 0;
    int within = 0;
    if (const PdfDocument* document = documentOf(page, within))
        document->pageSize(within, width, height);
}

void PdfDocumentChain::render(int page, cairo_t* cairo) const {
    int within = 0;
    if (const PdfDocument* document = documentOf(page, within))
        document->render(within, cairo);
}

PdfPrintout::PdfPrintout(std::shared_ptr<const PdfPages> document, const wxString& header,
                         const wxDateTime& printed, double scale)
    : wxPrintout("Report")
    , document_(std::move(document))
    , header_(header)
    , printed_(printed)
    , scale_(scale) {}

bool PdfPrintout::HasPage(int page) {
    return page >= 1 && page <= document_->pageCount();
}

void PdfPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = document_->pageCount();
}

// Expects a context whose unit is one point of the paper. The scale applies to the page alone and
// is undone before the header, which therefore keeps its size and margin.
void PdfPrintout::drawPage(cairo_t* cairo, int page) const {
    cairo_save(cairo);
    cairo_scale(cairo, scale_, scale_);
    document_->render(page, cairo);
    cairo_restore(cairo);

    const wxString line = printedPageHeader(header_, page, document_->pageCount(), printed_);
    if (line.empty())
        return;
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_size(font, int(ReportPageMargins::headerFontPoints * PANGO_SCALE));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, line.utf8_str(), -1);
    const double margin = ReportPageMargins::marginMm * pointsPerMm;
    cairo_save(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_move_to(cairo, margin, margin);
    pango_cairo_show_layout(cairo, layout);
    cairo_restore(cairo);
    g_object_unref(layout);
}

void PdfPrintout::OnBeginPrinting() {
    wxPrintout::OnBeginPrinting();
    // The progress display is for real printing only; in a preview sheets_ stays null and
    // OnPrintPage passes over it.
    if (IsPreview())
        return;
    const int count = document_->pageCount();
    sheets_ = std::make_unique<platform::DeferredProgressScope>(
        platform::ProgressSink::current(), _("Report").utf8_string(),
        _("Printing the pages").utf8_string(), count, true);
    sheets_->countWith([count](long page) {
        return wxString::Format(_("Page %ld of %zu"), page, std::size_t(count)).utf8_string();
    });
}

void PdfPrintout::OnEndPrinting() {
    sheets_.reset();
    wxPrintout::OnEndPrinting();
}

bool PdfPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page))
        return false;
    // A cancel stops the job: nothing goes to the printer.
    if (sheets_ && !sheets_->update(page)) {
        if (cancelJob_)
            cancelJob_();
        return false;
    }

    if (!IsPreview()) {
        // The printer's own context: its surface is the paper in points, so the page goes on
        // it at its true size, whatever scale the toolkit set for its drawing.
        auto* cairo = static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext());
        if (!cairo)
            return false;
        cairo_save(cairo);
        cairo_identity_matrix(cairo);
        drawPage(cairo, page);
        cairo_restore(cairo);
        return true;
    }

    // The preview draws into a picture of the page's size on the screen.
    int width = 0;
    int height = 0;
    dc->GetSize(&width, &height);
    double pageWidth = 0;
    double pageHeight = 0;
    document_->pageSize(page, pageWidth, pageHeight);
    if (width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return false;
    // The smaller ratio makes the whole page fit. For a page of 595 by 842 points in 300 by 421
    // pixels at scale_ 1 the ratios are 0.504 and 0.5, so 0.5 is used. scale_ is in the divisor
    // because drawPage multiplies the page by it again.
    const double scale = std::min(width / (pageWidth * scale_), height / (pageHeight * scale_));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    // A PDF page does not paint its own paper, so the image is made white first.
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_scale(cairo, scale, scale);
    drawPage(cairo, page);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);

    wxImage image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, which may be longer than the visible pixels. Each pixel is
        // a 32-bit word with red above green above blue, so 0x336699 is written as the bytes 33,
        // 66, 99 in the order wxImage wants.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            *out++ = (pixel >> 16) & 0xff;
            *out++ = (pixel >> 8) & 0xff;
            *out++ = pixel & 0xff;
        }
    }
    // Only now, because data points into the surface's own memory.
    cairo_surface_destroy(surface);

    // The image already has the size of the target in pixels, so the toolkit's scale and offset
    // are reset; otherwise they would be applied to it a second time.
    dc->SetUserScale(1, 1);
    dc->SetDeviceOrigin(0, 0);
    dc->DrawBitmap(wxBitmap(image), 0, 0);
    return true;
}

} // namespace tavelon::ui
