#pragma once

// A panel that paints one picture at its top left corner.

#include <wx/bitmap.h>
#include <wx/panel.h>

class wxPaintEvent;

namespace tavelon::ui {

class StaticBitmapCtrl : public wxPanel {
public:
    StaticBitmapCtrl() = default;
    StaticBitmapCtrl(wxWindow* parent, int id, const wxBitmap& bitmap,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxString& name = wxPanelNameStr);

    bool Create(wxWindow* parent, int id, const wxBitmap& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxPanelNameStr);

    const wxBitmap& bitmap() const { return bitmap_; }
    wxBitmap& bitmap() { return bitmap_; }
    // Keeps the picture; one with data fixes the minimum and maximum size to its own. It does
    // not repaint: a caller changing a visible picture refreshes the control.
    void setBitmap(const wxBitmap& bitmap);

private:
    void onPaint(wxPaintEvent& event);

    wxBitmap bitmap_;
};

} // namespace tavelon::ui
