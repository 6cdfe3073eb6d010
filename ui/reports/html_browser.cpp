#include "ui/reports/html_browser.h"

namespace tavelon::ui {

HtmlBrowser::HtmlBrowser(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size) {}

} // namespace tavelon::ui
