// The dialog base: a shown dialog keeps the client size it asked for while the toolkit reports
// another size before the server has given it, and takes a size given once it stands; it is
// fitted to its content within the work area, centred on its owner and kept inside the work area
// while its frame settles; Escape closes it; the focus starts on the control it named, else on
// its first input, and the keys typed land there; the tips under it go while it runs modal.
#include "platform/wx/dialog_base.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_escape.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_manager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <tuple>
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

// What every dialog gets from its base when it is shown: a size fitted to its content within the
// display's work area, a place centred on its parent, Escape, and no tips under it while modal.

// A frame standing where a dialog's owner stands, off the middle of the screen, so that centred
// on the owner and centred on the screen differ.
class Owner {
public:
    Owner()
        : frame_(nullptr, wxID_ANY, wxString::FromUTF8("Rejestr środków"), wxPoint(40, 60),
                 wxSize(520, 380)) {
        frame_.Show();
        wxTheApp->SetTopWindow(&frame_);
    }
    ~Owner() { wxTheApp->SetTopWindow(nullptr); }

    wxFrame& frame() { return frame_; }
    // Once the window manager has placed the frame: a window it maps later may take the
    // keyboard from the dialog over it.
    ::testing::AssertionResult placed() { return waitUntilPlaced(frame_); }

private:
    wxFrame frame_;
};

// A dialog whose one panel asks for the given room, through the sizer.
class ContentDialog : public DialogBase {
public:
    ContentDialog(wxWindow* parent, const char* title, const wxSize& content,
                  const wxPoint& position = wxDefaultPosition)
        : DialogBase(parent, wxID_ANY, wxString::FromUTF8(title), position) {
        auto* panel = new wxPanel(this);
        panel->SetMinSize(content);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        SetSizer(sizer);
    }
};

wxPoint centreOf(const wxRect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

TEST(DialogBase, IsFittedToItsContentAndCentredOnItsOwnerWhenShown) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    const wxSize content(260, 140);
    ContentDialog dialog(&owner.frame(), "Dopasowane okno", content);
    dialog.Show();
    // Where the dialog put itself, before the window manager has had a say (one may centre a
    // dialog over its owner by itself).
    const wxPoint asked = centreOf(dialog.GetRect());
    ASSERT_TRUE(waitUntilPlaced(dialog));
    EXPECT_EQ(dialog.GetClientSize(), content);
    EXPECT_EQ(dialog.GetMinClientSize(), content) << "a user cannot shrink it below its content";
    const wxRect shown = placedRect(dialog);
    const wxSize frame = shown.GetSize() - dialog.GetClientSize();
    const wxPoint owners = centreOf(placedRect(owner.frame()));
    // Centred by the frame the toolkit knew when it placed the dialog: off by at most that.
    for (const wxPoint& centre : {asked, centreOf(shown)}) {
        const wxPoint off = centre - owners;
        EXPECT_LE(std::abs(off.x), frame.x + 1) << off.y;
        EXPECT_LE(std::abs(off.y), frame.y + 1) << off.x;
    }
    dialog.Hide();
}

TEST(DialogBase, ContentLargerThanTheWorkAreaIsFittedWithinIt) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    const wxRect area = wxDisplay(&owner.frame()).GetClientArea();
    ContentDialog dialog(&owner.frame(), "Za duża treść", area.GetSize() + wxSize(400, 300));
    dialog.Show();
    ASSERT_TRUE(waitUntilPlaced(dialog));
    const wxRect shown = placedRect(dialog);
    // Nearly as large as the work area (the frame the toolkit knew when it fitted the dialog
    // may differ from the window manager's by a few pixels), and no larger.
    EXPECT_GE(shown.width, area.width * 9 / 10);
    EXPECT_GE(shown.height, area.height * 9 / 10);
    EXPECT_TRUE(area.Contains(shown))
        << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height << " within "
        << area.width << "x" << area.height;
    dialog.Hide();
}

TEST(DialogBase, ADialogLeftAboveTheScreenWhileItsFrameSettlesIsMovedInside) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    const wxRect area = wxDisplay(&owner.frame()).GetClientArea();
    ContentDialog dialog(&owner.frame(), "Za wysoka treść", area.GetSize() + wxSize(0, 300));
    dialog.Show();
    ASSERT_TRUE(waitUntilPlaced(dialog));
    // Where a frame measured late leaves it: centred for a thinner one, its top above the edge.
    const wxRect shown = placedRect(dialog);
    gtk_window_move(GTK_WINDOW(dialog.GetHandle()), shown.x, area.y - 4);
    EXPECT_TRUE(waitFor([&] {
        const wxRect now = placedRect(dialog);
        return now.y >= area.y && area.Contains(now);
    })) << placedRect(dialog).y;
    dialog.Hide();
}

TEST(DialogBase, ASizeAndPlaceItsCodeGaveAreKept) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    const wxSize content(200, 120);
    const wxPoint corner(30, 40);
    ContentDialog dialog(&owner.frame(), "Własne miejsce", content, corner);
    // Larger than its content asks.
    const wxSize asked(380, 260);
    dialog.SetClientSize(asked);
    dialog.Show();
    // Where the dialog stands as shown; the window manager may place it anew afterwards.
    EXPECT_EQ(dialog.GetPosition(), corner);
    ASSERT_TRUE(waitUntilPlaced(dialog));
    EXPECT_EQ(dialog.GetClientSize(), asked);
    dialog.Hide();
}

// Escape typed as a user types it, into a modal dialog with and without a button for it.
struct EscapeCase {
    const char* title;
    // The button the dialog has: Cancel, Close (its escape button), or none. The toolkit ends
    // a dialog whose escape button is pressed as cancelled.
    int button;
    // The escape id the dialog sets, wxID_ANY when it sets none.
    int escapeId;
    // What its run returns after Escape; wxID_NONE when Escape leaves it open.
    int result;
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

const char* const kEscapeNames[] = {"NoButtonCancels", "CancelButtonPressed", "EscapeButtonPressed",
                                    "KeptByEscapeIdNone"};

TEST_P(Escape, ClosesAModalDialogAsItsButtonOrCloseBoxWould) {
    const EscapeCase& c = GetParam();
    Owner owner;
    ASSERT_TRUE(owner.placed());
    ContentDialog dialog(&owner.frame(), c.title, wxSize(220, 80));
    int pressed = 0;
    if (c.button != wxID_NONE) {
        auto* button = new wxButton(&dialog, c.button, "Anuluj");
        dialog.GetSizer()->Add(button);
        button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
            ++pressed;
            event.Skip();
        });
    }
    if (c.escapeId != wxID_ANY)
        dialog.SetEscapeId(c.escapeId);
    std::string fault = "never ran";
    bool open = false;
    const int result = tavelon::test::runModal(dialog, [&] {
        ASSERT_TRUE(waitUntilPlaced(dialog));
        fault = tavelon::test::escapeFault(dialog);
        open = dialog.IsModal();
    });
    if (c.result == wxID_NONE) {
        EXPECT_TRUE(open) << "Escape closed a dialog that keeps it";
        EXPECT_EQ(result, wxID_ABORT);
    } else {
        EXPECT_EQ(fault, "");
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(pressed, c.button != wxID_NONE && c.result != wxID_NONE ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    DialogBase, Escape,
    ::testing::Values(EscapeCase{"Bez przycisku", wxID_NONE, wxID_ANY, wxID_CANCEL},
                      EscapeCase{"Z przyciskiem Anuluj", wxID_CANCEL, wxID_ANY, wxID_CANCEL},
                      EscapeCase{"Z przyciskiem Zamknij", wxID_CLOSE, wxID_CLOSE, wxID_CANCEL},
                      EscapeCase{"Bez Escape", wxID_NONE, wxID_NONE, wxID_NONE}),
    [](const auto& info) { return std::string(kEscapeNames[info.index]); });

// Escape with a date entry's calendar open closes the calendar only, as the user expects of a
// drop-down: the dialog stays, with no calendar left on the screen; the next Escape closes it.
TEST(DialogBase, EscapeWithACalendarOpenClosesTheCalendarOnly) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    ContentDialog dialog(&owner.frame(), "Z kalendarzem", wxSize(220, 80));
    auto* date = new wxDatePickerCtrl(&dialog, wxID_ANY, wxDateTime(31, wxDateTime::Dec, 2026),
                                      wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    dialog.GetSizer()->Add(date);
    const std::vector<wxComboCtrl*> combos = controlsOf<wxComboCtrl>(date);
    ASSERT_EQ(combos.size(), 1u) << "the date entry draws its calendar in a combo control";
    wxComboCtrl* combo = combos.front();
    bool openedShown = false;
    bool keptOpen = false;
    bool calendarLeft = true;
    std::string secondFault = "never ran";
    const int result = tavelon::test::runModal(dialog, [&] {
        ASSERT_TRUE(waitUntilPlaced(dialog));
        combo->SetFocus();
        combo->ShowPopup();
        openedShown = waitFor([&] { return combo->IsPopupShown(); }, 10000);
        ASSERT_EQ(tavelon::test::typeKey(dialog, WXK_ESCAPE), "");
        calendarLeft = !waitFor([&] { return !combo->IsPopupShown(); }, 10000);
        keptOpen = dialog.IsModal();
        secondFault = tavelon::test::escapeFault(dialog);
    });
    EXPECT_TRUE(openedShown);
    EXPECT_FALSE(calendarLeft) << "Escape left the calendar on the screen";
    EXPECT_TRUE(keptOpen) << "Escape with the calendar open closed the dialog";
    EXPECT_EQ(secondFault, "");
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(date->GetValue().FormatISODate(), "2026-12-31");
}

// The first focus of a dialog as it opens, modal or not: each case builds its controls into the
// dialog and answers the control that must hold the focus once the window manager has activated
// it. A letter typed then through the X server must reach that control.
struct FocusCase {
    const char* name;
    std::function<wxWindow*(DialogBase&, wxSizer&)> build;
};

wxTextCtrl* entry(wxWindow* parent, wxSizer& sizer, long style = 0) {
    auto* text =
        new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style);
    sizer.Add(text, 0, wxEXPAND);
    return text;
}

wxButton* button(wxWindow* parent, wxSizer& sizer, int id, const char* label) {
    auto* pressed = new wxButton(parent, id, wxString::FromUTF8(label));
    sizer.Add(pressed);
    return pressed;
}

void label(wxWindow* parent, wxSizer& sizer, const char* text) {
    sizer.Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(text)));
}

const FocusCase kFocusCases[] = {
    // Past a label, a button, a disabled field, a hidden one and one that cannot be changed.
    {"FirstInputPastLabelsButtonsAndLockedFields",
     [](DialogBase& dialog, wxSizer& sizer) {
         label(&dialog, sizer, "Numer inwentarzowy:");
         button(&dialog, sizer, wxID_ANY, "Szukaj…");
         entry(&dialog, sizer)->Disable();
         entry(&dialog, sizer)->Hide();
         entry(&dialog, sizer, wxTE_READONLY)->ChangeValue("ST-001");
         return entry(&dialog, sizer);
     }},
    // Into a panel that holds a label and the field.
    {"FirstInputInsideAPanel",
     [](DialogBase& dialog, wxSizer& sizer) {
         button(&dialog, sizer, wxID_ANY, "Dalej");
         auto* panel = new wxPanel(&dialog);
         auto* row = new wxBoxSizer(wxHORIZONTAL);
         label(panel, *row, "Nazwa:");
         wxTextCtrl* name = entry(panel, *row);
         panel->SetSizer(row);
         sizer.Add(panel, 0, wxEXPAND);
         entry(&dialog, sizer);
         return name;
     }},
    // The control the dialog named, though another input comes first.
    {"TheNamedControl",
     [](DialogBase& dialog, wxSizer& sizer) {
         entry(&dialog, sizer);
         wxTextCtrl* named = entry(&dialog, sizer);
         dialog.setInitialFocus(named);
         return named;
     }},
    // A named control hidden by the time the dialog opens leaves the focus to the first input.
    {"TheFirstInputWhenTheNamedIsHidden",
     [](DialogBase& dialog, wxSizer& sizer) {
         wxTextCtrl* first = entry(&dialog, sizer);
         wxTextCtrl* named = entry(&dialog, sizer);
         dialog.setInitialFocus(named);
         named->Hide();
         return first;
     }},
    // A group of choices is entered at its chosen one.
    {"TheChosenOfAGroup",
     [](DialogBase& dialog, wxSizer& sizer) {
         auto* first = new wxRadioButton(&dialog, wxID_ANY, "Nowy", wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
         auto* chosen = new wxRadioButton(&dialog, wxID_ANY, wxString::FromUTF8("Istniejący"));
         sizer.Add(first);
         sizer.Add(chosen);
         chosen->SetValue(true);
         return chosen;
     }},
    // With nothing to type into, the first button.
    {"TheFirstButtonOfAMessage",
     [](DialogBase& dialog, wxSizer& sizer) {
         label(&dialog, sizer, "Zapisać zmiany?");
         entry(&dialog, sizer, wxTE_READONLY | wxTE_MULTILINE)->ChangeValue("Szczegóły");
         wxButton* yes = button(&dialog, sizer, wxID_YES, "Tak");
         button(&dialog, sizer, wxID_NO, "Nie");
         return yes;
     }},
};

class FirstFocus : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(FirstFocus, LiesOnTheNamedControlOrTheFirstInputAndTakesTheKeys) {
    const FocusCase& c = kFocusCases[std::get<0>(GetParam())];
    const bool modal = std::get<1>(GetParam());
    Owner owner;
    ASSERT_TRUE(owner.placed());
    ContentDialog dialog(&owner.frame(), c.name, wxSize(200, 40));
    wxWindow* expected = c.build(dialog, *dialog.GetSizer());
    KeyReleases releases;
    int reached = 0;
    expected->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        reached += event.GetKeyCode() == 'K' ? 1 : 0;
        event.Skip();
    });
    const auto focused = [&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                           focus->GetLabel().utf8_string() + "'"
                     : std::string("none");
    };
    bool onExpected = false;
    std::string focusAtOpen = "never ran";
    std::string typed = "never ran";
    const auto step = [&] {
        ASSERT_TRUE(waitUntilPlaced(dialog));
        ASSERT_TRUE(waitFor([&] { return dialog.IsActive(); }));
        // The activation's own focus moves done.
        onExpected = waitFor([&] { return wxWindow::FindFocus() == expected; }, 5000) &&
                     keepsHolding([&] { return wxWindow::FindFocus() == expected; }, 300);
        focusAtOpen = focused();
        typed = typeKey(dialog, 'k');
        waitFor([&] { return releases.of('k') > 0; });
    };
    if (modal) {
        runModal(dialog, step);
    } else {
        dialog.Show();
        step();
        dialog.Hide();
    }
    EXPECT_TRUE(onExpected) << "the focus in " << focusAtOpen;
    EXPECT_EQ(typed, "");
    EXPECT_EQ(reached, 1) << "the letter went elsewhere";
    if (auto* text = dynamic_cast<wxTextCtrl*>(expected)) {
        EXPECT_EQ(text->GetValue(), "k");
    }
}

INSTANTIATE_TEST_SUITE_P(
    DialogBase, FirstFocus,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kFocusCases)), ::testing::Bool()),
    [](const auto& info) {
        return std::string(kFocusCases[std::get<0>(info.param)].name) +
               (std::get<1>(info.param) ? "Modal" : "Modeless");
    });

// Without the program's modal hook: the base alone takes the tips under it away while it runs
// modal, and gives them back.
TEST(DialogBase, NoTipUnderItWhileItRunsModal) {
    Owner owner;
    ASSERT_TRUE(owner.placed());
    auto* panel = new wxPanel(&owner.frame());
    panel->SetToolTip(wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie"));
    ContentDialog dialog(&owner.frame(), "Okno modalne", wxSize(200, 100));
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetToolTip("Zapisz ustawienia");
    dialog.GetSizer()->Add(ok);
    wxString underDuring = "not run";
    wxString ownDuring;
    tavelon::test::runModal(dialog, [&] {
        underDuring = panel->GetToolTipText();
        ownDuring = ok->GetToolTipText();
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(underDuring, "");
    EXPECT_EQ(ownDuring, "Zapisz ustawienia");
    EXPECT_EQ(panel->GetToolTipText(), wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie"));
}

} // namespace
