#include "ui/widgets/tool_bar.h"

#include "ui/widgets/button.h"
#include "ui/widgets/tool_accelerators.h"
#include "ui/widgets/tool_scroll.h"
#include "ui/windows/picture_file.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

namespace tavelon::ui {

class ToolBar::ImplementationWIP : public wxEvtHandler, public ImplementationWIPBase<ToolBar> {
public:
    ImplementationWIP(ToolBar* panel, int orientation)
        : ImplementationWIPBase(panel)
        , owner(*panel)
        , orientation(orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL) {}

    void build();
    void realize();
    void rebuildAccelerators();

    ToolBar& owner;
    wxBoxSizer* sizer = nullptr; // owned by the panel, like the windows below
    Button* back = nullptr;
    Button* forward = nullptr;
    wxToolBar* toolBar = nullptr;
    wxScrolledWindow* scrollArea = nullptr;
    ToolScroll scroll;
    int orientation;
    int contentLength = 0;
    ToolAccelerators accelerators;

private:
    bool vertical() const { return orientation == wxVERTICAL; }
    int along(const wxSize& size) const { return vertical() ? size.y : size.x; }
    int along(const wxPoint& point) const { return vertical() ? point.y : point.x; }
    int across(const wxSize& size) const { return vertical() ? size.x : size.y; }

    void moveTools(int distance);
    void fitToolBar();
    void updateScrollButtons();
    void giveScrollButtonsTheBarsBreadth();

    void onSize(wxSizeEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void onBack(wxCommandEvent& event);
    void onForward(wxCommandEvent& event);
    void onChoice(wxCommandEvent& event);
};

void ToolBar::ImplementationWIP::build() {
    sizer = new wxBoxSizer(orientation);

    back =
        new Button(&owner, backButtonId, wxString(), loadPicture("up_15.png"),
                   Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    forward =
        new Button(&owner, forwardButtonId, wxString(), loadPicture("down_15.png"),
                   Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    back->Bind(wxEVT_BUTTON, &ImplementationWIP::onBack, this);
    forward->Bind(wxEVT_BUTTON, &ImplementationWIP::onForward, this);

    scrollArea = new wxScrolledWindow(&owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxHSCROLL | wxVSCROLL);
    toolBar =
        new wxToolBar(scrollArea, toolBarId, wxDefaultPosition, wxDefaultSize,
                      wxTB_FLAT | wxTB_TEXT | wxTB_NODIVIDER | (vertical() ? wxTB_VERTICAL : 0));
    toolBar->SetMargins(0, 0);
    toolBar->Realize();
    giveScrollButtonsTheBarsBreadth();

    const int buttonFlags = wxALL | wxEXPAND | wxFIXED_MINSIZE;
    sizer->Add(back, 0, buttonFlags, 5);
    sizer->Add(scrollArea, 1, wxEXPAND, 0);
    sizer->Add(forward, 0, buttonFlags, 5);
    owner.SetSizer(sizer);
    owner.Layout();
    owner.Bind(wxEVT_SIZE, &ImplementationWIP::onSize, this);
    owner.Bind(wxEVT_CONTEXT_MENU, &ImplementationWIP::onContextMenu, this);
}

void ToolBar::ImplementationWIP::realize() {
    owner.Fit();
    toolBar->Realize();
    // The tools' own length: the toolkit's tool size is only the picture's.
    toolBar->InvalidateBestSize();
    contentLength = along(toolBar->GetBestSize());
    giveScrollButtonsTheBarsBreadth();
    fitToolBar();
    updateScrollButtons();
}

void ToolBar::ImplementationWIP::rebuildAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const AltKey& key : accelerators.table())
        entries.emplace_back(wxACCEL_ALT, key.keyCode, key.command);
    if (wxWindow* parent = owner.GetParent())
        parent->SetAcceleratorTable(
            wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void ToolBar::ImplementationWIP::moveTools(int distance) {
    if (vertical())
        scrollArea->ScrollWindow(0, distance);
    else
        scrollArea->ScrollWindow(distance, 0);
}

// Every tool in one row or column, however long; the scroll area as broad as the tools.
void ToolBar::ImplementationWIP::fitToolBar() {
    toolBar->InvalidateBestSize();
    const int breadth = across(toolBar->GetBestSize());
    if (vertical()) {
        toolBar->SetSize(breadth, 10000);
        scrollArea->SetMinSize(wxSize(breadth, 0));
    } else {
        toolBar->SetSize(10000, breadth);
        scrollArea->SetMinSize(wxSize(0, breadth));
    }
}

void ToolBar::ImplementationWIP::updateScrollButtons() {
    back->Show(scroll.backShown());
    forward->Show(scroll.forwardShown(contentLength, along(scrollArea->GetSize())));
    sizer->Layout();
}

void ToolBar::ImplementationWIP::giveScrollButtonsTheBarsBreadth() {
    toolBar->InvalidateBestSize();
    const int breadth = across(toolBar->GetBestSize());
    for (Button* button : {back, forward}) {
        if (vertical())
            button->SetSize(breadth, wxDefaultCoord);
        else
            button->SetSize(wxDefaultCoord, breadth);
    }
}

void ToolBar::ImplementationWIP::onSize(wxSizeEvent&) {
    // The panel's own handling first: its sizer gives the parts their room.
    owner.Layout();
    fitToolBar();
    updateScrollButtons();
}

void ToolBar::ImplementationWIP::onBack(wxCommandEvent&) {
    moveTools(scroll.back());
    updateScrollButtons();
}

void ToolBar::ImplementationWIP::onForward(wxCommandEvent&) {
    moveTools(scroll.forward());
    updateScrollButtons();
}

void ToolBar::ImplementationWIP::onContextMenu(wxContextMenuEvent&) {
    wxMenu menu(_("Toolbar settings"));
    menu.AppendCheckItem(textAndIconsId, _("&Text and icons"));
    menu.AppendCheckItem(iconsOnlyId, _("&Icons only"));
    menu.Check(toolBar->HasFlag(wxTB_TEXT) ? textAndIconsId : iconsOnlyId, true);
    menu.Bind(wxEVT_MENU, &ImplementationWIP::onChoice, this);
    owner.PopupMenu(&menu);
}

void ToolBar::ImplementationWIP::onChoice(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id != textAndIconsId && id != iconsOnlyId) {
        event.Skip();
        return;
    }
    moveTools(scroll.toStart(along(toolBar->GetPosition())));
    updateScrollButtons();
    const long style = toolBar->GetWindowStyleFlag();
    toolBar->SetWindowStyleFlag(id == textAndIconsId ? style | wxTB_TEXT : style & ~wxTB_TEXT);
    realize();
    if (wxWindow* parent = owner.GetParent())
        parent->Layout();
}

ToolBar::ToolBar(wxWindow* parent, int orientation)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
    d_.create(this, orientation).build();
}

ToolBar::~ToolBar() {
    // The parts go while the hidden part that handles their events still exists.
    DestroyChildren();
}

void ToolBar::setStepSize(unsigned int step) {
    d_->scroll.setStep(static_cast<int>(step));
}

wxToolBar* ToolBar::toolBar() {
    return d_->toolBar;
}

wxToolBarToolBase* ToolBar::addButton(int id, const wxString& label, const wxBitmap& bitmap,
                                      const wxString& help) {
    if (d_->accelerators.addButton(id, label.utf8_string()))
        d_->rebuildAccelerators();
    return d_->toolBar->AddTool(id, label, bitmap, wxNullBitmap, wxITEM_NORMAL, help, wxEmptyString,
                                nullptr);
}

void ToolBar::EnableButton(int id, bool enable) {
    d_->toolBar->EnableTool(id, enable);
    d_->accelerators.setEnabled(id, enable);
    d_->rebuildAccelerators();
}

void ToolBar::realize() {
    d_->realize();
}

} // namespace tavelon::ui
