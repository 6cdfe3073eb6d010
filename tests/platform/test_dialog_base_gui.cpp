// A shown dialog keeps the client size it asked for while the toolkit reports another size
// before the server has given it, and takes a size given once it stands.
#include "platform/wx/dialog_base.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_manager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/panel.h>
#include <wx/sizer.h>

#include <vector>

using tavelon::platform::DialogBase;
using namespace tavelon::test;

namespace {

const wxSize kAsked(420, 310);

// A resizable dialog asked for kAsked, whose one panel the layout stretches over it: the sizes
// the panel was laid out at are what a user would have seen.
class KeptDialog {
public:
    explicit KeptDialog(const char* title)
        : dialog_(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
        panel_ = new wxPanel(&dialog_);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        dialog_.SetSizer(sizer);
        dialog_.SetClientSize(kAsked);
        panel_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            laidOut_.push_back(event.GetSize());
            event.Skip();
        });
    }
    ~KeptDialog() { dialog_.Hide(); }

    DialogBase& dialog() { return dialog_; }
    wxPanel& panel() { return *panel_; }
    // The panel's sizes since the dialog was shown that are smaller than asked.
    std::vector<wxSize> cutLayouts() const {
        std::vector<wxSize> cut;
        for (const wxSize& size : laidOut_)
            if (size.x < kAsked.x || size.y < kAsked.y)
                cut.push_back(size);
        return cut;
    }
    // The client size the X server holds for the dialog.
    bool serverHolds(const wxSize& size) const {
        const auto rect = screenRect(dialog_.GetTitle().utf8_string());
        return rect && rect->width == size.x && rect->height == size.y;
    }

private:
    DialogBase dialog_;
    wxPanel* panel_;
    std::vector<wxSize> laidOut_;
};

// The toolkit's report of a client area, as it makes it when it gives its window a size.
void toolkitReports(wxTopLevelWindow& window, const wxSize& client) {
    GtkWidget* widget = window.GetHandle();
    GtkRequisition least;
    gtk_widget_get_preferred_size(widget, &least, nullptr);
    GtkAllocation area{0, 0, client.x, client.y};
    gtk_widget_size_allocate(widget, &area);
}

struct LateReport {
    const char* what;
    wxSize client;
};

class LateSize : public ::testing::TestWithParam<LateReport> {};

TEST_P(LateSize, AShownDialogKeepsTheSizeItAskedForAndTheServerGivesIt) {
    KeptDialog kept(GetParam().what);
    DialogBase& dialog = kept.dialog();
    dialog.Show();
    toolkitReports(dialog, GetParam().client);
    EXPECT_EQ(dialog.GetClientSize(), kAsked) << "right after the report";
    ASSERT_TRUE(waitUntilPlaced(dialog));
    EXPECT_TRUE(waitFor([&] { return kept.serverHolds(kAsked); }));
    EXPECT_EQ(dialog.GetClientSize(), kAsked);
    EXPECT_EQ(kept.panel().GetSize(), kAsked);
    EXPECT_EQ(kept.cutLayouts(), std::vector<wxSize>{}) << "laid out at the reported size";
}

INSTANTIATE_TEST_SUITE_P(DialogBase, LateSize,
                         ::testing::Values(LateReport{"Goła ramka", wxSize(1, 1)},
                                           LateReport{"Bez paska tytułu", wxSize(420, 310 - 24)}),
                         [](const auto& info) {
                             return info.index == 0 ? "BareFrame" : "ATitleBarLess";
                         });

TEST(DialogBase, ASizeTheServerGivesOnceTheDialogStandsIsLaidOut) {
    KeptDialog kept("Rozmiar użytkownika");
    DialogBase& dialog = kept.dialog();
    dialog.Show();
    ASSERT_TRUE(waitUntilPlaced(dialog));
    ASSERT_TRUE(waitFor([&] { return !dialog.holdingSize(); }))
        << "the server's size of the dialog ends the hold";
    // As a user drags the border.
    const wxSize smaller(300, 200);
    gtk_window_resize(GTK_WINDOW(dialog.GetHandle()), smaller.x, smaller.y);
    EXPECT_TRUE(waitFor([&] {
        return kept.serverHolds(smaller) && dialog.GetClientSize() == smaller &&
               kept.panel().GetSize() == smaller;
    }));
}

} // namespace
