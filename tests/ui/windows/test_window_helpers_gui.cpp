// The window helpers over a host built on the toolkit: a window's font and centring, and the
// object pictures.
#include "ui/windows/access_picture.h"
#include "ui/windows/window_helpers.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

using namespace tavelon::ui;

namespace {

// The host program's main window: shown, and its top window.
class HostFrame {
public:
    HostFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon")) {
        frame_->Show();
        wxTheApp->SetTopWindow(frame_.get());
    }
    ~HostFrame() {
        // At once, not at the next idle time: the next test finds no window of this one.
        delete frame_.get();
    }
    wxFrame* get() const { return frame_.get(); }

private:
    wxWeakRef<wxFrame> frame_;
};

TEST(WindowHelpers, FontAndCentringKeepWhatTheyDoNotChange) {
    HostFrame host;
    auto* label = new wxStaticText(host.get(), wxID_ANY, "Etykieta");
    setFontSize(label, 14);
    setFontWeight(label, wxFONTWEIGHT_BOLD);
    EXPECT_EQ(label->GetFont().GetPointSize(), 14);
    EXPECT_EQ(label->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    setFontSize(label, 7);
    EXPECT_EQ(label->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    const wxSize display = wxGetDisplaySize();
    for (const wxSize size : {wxSize(301, 201), wxSize(display.x + 101, display.y + 51)}) {
        wxDialog dialog(host.get(), wxID_ANY, "Dialog", wxDefaultPosition, size);
        dialog.SetSize(size);
        centreOnDisplay(&dialog);
        EXPECT_EQ(dialog.GetSize(), size);
        EXPECT_EQ(dialog.GetPosition(),
                  wxPoint((display.x - size.x) / 2, (display.y - size.y) / 2));
    }
}

wxBitmap filledBitmap(int width, int height) {
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
    return bitmap;
}

TEST(AccessObjectPicture, TheCallersBitmapIsCopiedAt16PixelsWide) {
    const wxBitmap large = filledBitmap(32, 32);
    const wxBitmap scaled = accessObjectPicture(&large, "System", "Raporty");
    ASSERT_TRUE(scaled.IsOk());
    EXPECT_EQ(scaled.GetSize(), wxSize(16, 16));
    EXPECT_EQ(large.GetSize(), wxSize(32, 32));
    EXPECT_EQ(scaled.ConvertToImage().GetRed(8, 8), 255);

    const wxBitmap tall = filledBitmap(16, 24);
    EXPECT_EQ(accessObjectPicture(&tall, "System", "Raporty").GetSize(), wxSize(16, 24));

    // Without a usable bitmap the picture file named for the group or object decides.
    const wxBitmap none;
    EXPECT_EQ(accessObjectPicture(&none, "Dialogs", "Raporty").GetSize(), wxSize(16, 16));
    EXPECT_EQ(accessObjectPicture(nullptr, "System", "view_x").GetSize(), wxSize(16, 16));
    EXPECT_EQ(accessObjectPicture(nullptr, "System", "Ustawienia").GetSize(), wxSize(16, 16));
}

} // namespace
