#include "ui/widgets/static_bitmap_ctrl.h"

#include <wx/dcclient.h>

namespace tavelon::ui {

StaticBitmapCtrl::StaticBitmapCtrl(wxWindow* parent, int id, const wxBitmap& bitmap,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name) {
    Create(parent, id, bitmap, pos, size, style, name);
}

bool StaticBitmapCtrl::Create(wxWindow* parent, int id, const wxBitmap& bitmap, const wxPoint& pos,
                              const wxSize& size, long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name))
        return false;
    Bind(wxEVT_PAINT, &StaticBitmapCtrl::onPaint, this);
    setBitmap(bitmap);
    return true;
}

void StaticBitmapCtrl::setBitmap(const wxBitmap& bitmap) {
    if (&bitmap == &bitmap_)
        return;
    bitmap_ = bitmap;
    if (bitmap_.IsOk()) {
        SetMinSize(bitmap_.GetSize());
        SetMaxSize(bitmap_.GetSize());
    }
}

void StaticBitmapCtrl::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (bitmap_.IsOk())
        dc.DrawBitmap(bitmap_, 0, 0, true);
}

} // namespace tavelon::ui
