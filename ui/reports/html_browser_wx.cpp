#include "ui/reports/html_browser_wx.h"

#include "ui/reports/page_header.h"
#include "ui/reports/print_fit.h"

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/html/htmlwin.h>
#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/sizer.h>

#include <algorithm>
#include <ctime>

namespace tavelon::ui {

namespace {

// The width in millimetres that the page needs when laid out on widthMm as the HTML printout
// lays it out for a printer of 300 dpi (the screen's fonts and pixels scaled up): widthMm when
// it fits.
double neededWidthMm(const wxString& html, double widthMm) {
    constexpr double printerDpi = 300;
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    const double scale = printerDpi / dc.GetPPI().y;
    const double pixelsPerMm = printerDpi / 25.4;
    wxHtmlDCRenderer renderer;
    renderer.SetDC(&dc, scale, scale);
    renderer.SetSize(static_cast<int>(widthMm * pixelsPerMm), 1 << 24);
    renderer.SetHtmlText(html);
    return std::max(widthMm, renderer.GetTotalWidth() / pixelsPerMm);
}

// The printable width of the printing's paper in millimetres, upright and turned.
void printableWidthsMm(wxHtmlEasyPrinting& printing, double& upright, double& turned) {
    const wxPrintData& data = *printing.GetPrintData();
    wxSize size = data.GetPaperSize();
    if (const wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId()))
        size = type->GetSizeMM();
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(210, 297);
    const wxPageSetupDialogData& setup = *printing.GetPageSetupData();
    const int margins = setup.GetMarginTopLeft().x + setup.GetMarginBottomRight().x;
    upright = std::min(size.x, size.y) - margins;
    turned = std::max(size.x, size.y) - margins;
}

} // namespace

// The toolkit's HTML printout drawn smaller by the scale: it is told of a page larger by the
// inverse, lays the page out on it and draws it at the context's size.
class ScaledPrintout : public wxPrintout {
public:
    // With owned, the printout goes with this one.
    ScaledPrintout(wxHtmlPrintout* inner, double scale, bool owned)
        : wxPrintout(inner->GetTitle())
        , inner_(inner)
        , scale_(scale)
        , owned_(owned) {}
    ~ScaledPrintout() override {
        if (owned_)
            delete inner_;
    }

    void OnPreparePrinting() override {
        pass();
        inner_->OnPreparePrinting();
    }
    bool HasPage(int page) override { return inner_->HasPage(page); }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        inner_->GetPageInfo(minPage, maxPage, from, to);
    }
    bool OnPrintPage(int page) override {
        pass();
        return inner_->OnPrintPage(page);
    }

private:
    void pass() {
        inner_->SetDC(GetDC());
        inner_->SetPreview(GetPreview());
        int x = 0;
        int y = 0;
        GetPPIScreen(&x, &y);
        inner_->SetPPIScreen(x, y);
        GetPPIPrinter(&x, &y);
        inner_->SetPPIPrinter(x, y);
        GetPageSizeMM(&x, &y);
        inner_->SetPageSizeMM(x, y);
        GetPageSizePixels(&x, &y);
        inner_->SetPageSizePixels(static_cast<int>(x / scale_), static_cast<int>(y / scale_));
        inner_->SetPaperRectPixels(GetPaperRectPixels());
    }

    wxHtmlPrintout* inner_;
    double scale_;
    bool owned_;
};

// Easy printing that turns the paper and draws the page smaller as far as its width needs:
// the toolkit's HTML printing would cut what lies past the paper's printable width.
class FittedEasyPrinting : public wxHtmlEasyPrinting {
public:
    FittedEasyPrinting(const wxString& name, wxWindow* parent)
        : wxHtmlEasyPrinting(name, parent) {
        printIntoDocumentsFolder(*GetPrintData());
    }

    void fit(const wxString& html) {
        double upright = 0;
        double turned = 0;
        printableWidthsMm(*this, upright, turned);
        const PrintFit fit = choosePrintFit(neededWidthMm(html, upright), upright, turned);
        GetPrintData()->SetOrientation(fit.landscape ? wxLANDSCAPE : wxPORTRAIT);
        scale_ = fit.scale;
    }
    void setPrompt(bool prompt) {
        prompt_ = prompt;
        SetPromptMode(prompt ? Prompt_Always : Prompt_Never);
    }

protected:
    bool DoPreview(wxHtmlPrintout* first, wxHtmlPrintout* second) override {
        wxPrintDialogData data(*GetPrintData());
        auto* preview = new wxPrintPreview(new ScaledPrintout(first, scale_, true),
                                           new ScaledPrintout(second, scale_, true), &data);
        if (!preview->IsOk()) {
            delete preview;
            return false;
        }
        auto* frame = new wxPreviewFrame(preview, GetParentWindow(), _("Print Preview"),
                                         wxDefaultPosition, wxSize(900, 800));
        frame->Centre(wxBOTH);
        frame->Initialize();
        frame->Show(true);
        return true;
    }
    bool DoPrint(wxHtmlPrintout* printout) override {
        ScaledPrintout scaled(printout, scale_, false);
        wxPrintDialogData data(*GetPrintData());
        wxPrinter printer(&data);
        if (!printer.Print(GetParentWindow(), &scaled, prompt_))
            return false;
        *GetPrintData() = printer.GetPrintDialogData().GetPrintData();
        return true;
    }

private:
    double scale_ = 1;
    bool prompt_ = true;
};

struct HtmlBrowser_wx::Implementation {
    wxHtmlWindow* htmlWindow = nullptr;
    FittedEasyPrinting* printing = nullptr;
    wxString header;

    // The header's date is the moment of printing, not the one the header was set.
    void dateHeader() {
        printing->SetHeader(easyPrintingHeader(header, std::time(nullptr)), wxPAGE_ALL);
    }
};

HtmlBrowser_wx::HtmlBrowser_wx(wxWindow* parent, const wxSize& size)
    : HtmlBrowser(parent, size) {
    Implementation& d = d_.create();
    auto* box = new wxBoxSizer(wxVERTICAL);
    d.htmlWindow = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxHW_DEFAULT_STYLE, "htmlWindow");
    box->Add(d.htmlWindow, 1, wxEXPAND);
    SetSizer(box);
    // The preview and the print dialogs stand over the window holding this one, under its
    // Polish name: GTK's page setup takes the parent it is given for a top-level window.
    d.printing = new FittedEasyPrinting(_("Report"), wxGetTopLevelParent(this));
}

HtmlBrowser_wx::~HtmlBrowser_wx() {
    delete d_->printing;
}

wxHtmlWindow* HtmlBrowser_wx::htmlWindow() const {
    return d_->htmlWindow;
}

wxHtmlEasyPrinting* HtmlBrowser_wx::printing() const {
    return d_->printing;
}

wxWindow* HtmlBrowser_wx::pageWindow() const {
    return d_->htmlWindow;
}

wxPrintData& HtmlBrowser_wx::printSettings() {
    return *d_->printing->GetPrintData();
}

void HtmlBrowser_wx::setPage(const wxString& html) {
    d_->htmlWindow->SetPage(html);
}

void HtmlBrowser_wx::setHeader(const wxString& header) {
    d_->header = header;
    d_->dateHeader();
}

void HtmlBrowser_wx::preview(const wxString& html) {
    d_->printing->fit(html);
    d_->dateHeader();
    d_->printing->PreviewText(html, wxString());
}

void HtmlBrowser_wx::print(const wxString& html, bool showDialog) {
    if (showDialog)
        d_->printing->PageSetup();
    // Without the flag the page goes to the printer with no dialog at all.
    d_->printing->setPrompt(showDialog);
    d_->printing->fit(html);
    d_->dateHeader();
    if (d_->printing->PrintText(html, wxString()))
        keepPrintedFolder();
}

} // namespace tavelon::ui
