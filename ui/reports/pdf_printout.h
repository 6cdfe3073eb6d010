#pragma once

// The pages of a PDF file, as the web engine laid the report out, printed and previewed through
// the toolkit's printing with one header line above each page.

#include <wx/datetime.h>
#include <wx/print.h>

#include <memory>
#include <string>

typedef struct _PopplerDocument PopplerDocument;
typedef struct _cairo cairo_t;

namespace tavelon::ui {

// Where the engine lays a report page out on the paper, and where the header line stands: in
// the band between the paper's top edge plus the margin and the page's own top margin.
struct ReportPageMargins {
    static constexpr double marginMm = 10.0;
    static constexpr double headerBandMm = 8.0;
    static constexpr double headerFontPoints = 9.0;
};

// A PDF document held in memory, so its file may go as soon as it is read.
class PdfDocument {
public:
    // The document of the file; null when it cannot be read as PDF.
    static std::shared_ptr<const PdfDocument> load(const std::string& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const;
    // The size of a page (1-based) in points.
    void pageSize(int page, double& width, double& height) const;
    // Draws the page at its size in points onto the context's user space.
    void render(int page, cairo_t* cairo) const;

private:
    explicit PdfDocument(PopplerDocument* document);
    PopplerDocument* document_;
};

class PdfPrintout : public wxPrintout {
public:
    // header holds the codes "&p", "&P" and "&d"; printed is the date "&d" stands for. The
    // document's pages are drawn at the scale given, from the paper's top left corner.
    PdfPrintout(std::shared_ptr<const PdfDocument> document, const wxString& header,
                const wxDateTime& printed, double scale = 1.0);

    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

private:
    void drawPage(cairo_t* cairo, int page) const;

    std::shared_ptr<const PdfDocument> document_;
    wxString header_;
    wxDateTime printed_;
    double scale_;
};

} // namespace tavelon::ui
