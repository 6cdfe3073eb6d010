#pragma once

// The pages of a PDF file, as the web engine laid the report out, printed and previewed through
// the toolkit's printing with one header line above each page.

#include "platform/progress.h"

#include <wx/datetime.h>
#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Pages of PDF to draw, counted from 1.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual int pageCount() const = 0;
    // The size of a page in points.
    virtual void pageSize(int page, double& width, double& height) const = 0;
    // Draws the page at its size in points onto the context's user space.
    virtual void render(int page, cairo_t* cairo) const = 0;
};

// A PDF document held in memory, so its file may go as soon as it is read.
class PdfDocument : public PdfPages {
public:
    // The document of the file; null when it cannot be read as PDF.
    static std::shared_ptr<const PdfDocument> load(const std::string& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const override;
    void pageSize(int page, double& width, double& height) const override;
    void render(int page, cairo_t* cairo) const override;

private:
    explicit PdfDocument(PopplerDocument* document);
    PopplerDocument* document_;
};

// The pages of several PDF files one after another, as a report of many pages is printed: only
// the file of the page drawn last is held in memory, the others read again when wanted.
class PdfDocumentChain : public PdfPages {
public:
    // keep: what the files need while the chain lives (the folder they are in).
    explicit PdfDocumentChain(std::shared_ptr<const void> keep);
    // Adds the file's pages after those added before; false when it cannot be read as PDF.
    bool append(const std::string& path);

    int pageCount() const override;
    void pageSize(int page, double& width, double& height) const override;
    void render(int page, cairo_t* cairo) const override;

private:
    // The document holding the page, and the page's number within it; null when none does.
    const PdfDocument* documentOf(int page, int& within) const;

    std::shared_ptr<const void> keep_;
    std::vector<std::string> files_;
    // The number of pages before each file's.
    std::vector<int> firstPages_;
    int pageCount_ = 0;
    mutable std::size_t held_ = 0;
    mutable std::shared_ptr<const PdfDocument> document_;
};

class PdfPrintout : public wxPrintout {
public:
    // header holds the codes "&p", "&P" and "&d"; printed is the date "&d" stands for. The
    // document's pages are drawn at the scale given, from the paper's top left corner.
    PdfPrintout(std::shared_ptr<const PdfPages> document, const wxString& header,
                const wxDateTime& printed, double scale = 1.0);

    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    // How the job is stopped when the user cancels its sheets: a sheet left out alone would
    // still send the rest as a shorter printout.
    void cancelJobWith(std::function<void()> cancel) { cancelJob_ = std::move(cancel); }

private:
    void drawPage(cairo_t* cairo, int page) const;

    std::shared_ptr<const PdfPages> document_;
    wxString header_;
    wxDateTime printed_;
    double scale_;
    // The sheets on their way to the printer, which at thousands of them take minutes after the
    // print dialog: shown, with their Cancel, once they last.
    std::unique_ptr<platform::DeferredProgressScope> sheets_;
    std::function<void()> cancelJob_;
};

} // namespace tavelon::ui
