#include "ui/reports/html_browser_wx.h"

#include "ui/reports/page_header.h"

#include <wx/html/htmlwin.h>
#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <ctime>

namespace tavelon::ui {

struct HtmlBrowser_wx::Implementation {
    wxHtmlWindow* htmlWindow = nullptr;
    wxHtmlEasyPrinting* printing = nullptr;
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
    // The preview and the print dialogs stand over this window, under its Polish name.
    d.printing = new wxHtmlEasyPrinting(_("Report"), this);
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

void HtmlBrowser_wx::setPage(const wxString& html) {
    d_->htmlWindow->SetPage(html);
}

void HtmlBrowser_wx::setHeader(const wxString& header) {
    d_->header = header;
    d_->dateHeader();
}

void HtmlBrowser_wx::preview(const wxString& html) {
    d_->dateHeader();
    d_->printing->PreviewText(html, wxString());
}

void HtmlBrowser_wx::print(const wxString& html, bool showDialog) {
    if (showDialog)
        d_->printing->PageSetup();
    // Without the flag the page goes to the printer with no dialog at all.
    d_->printing->SetPromptMode(showDialog ? wxHtmlEasyPrinting::Prompt_Always
                                           : wxHtmlEasyPrinting::Prompt_Never);
    d_->dateHeader();
    d_->printing->PrintText(html, wxString());
}

} // namespace tavelon::ui
