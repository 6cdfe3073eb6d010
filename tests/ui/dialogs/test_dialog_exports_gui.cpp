// The item choice dialogs, the About box and the classification picker as the program meets them:
// the built library loaded by its absolute path into a host that runs the toolkit, its functions
// bound by name, each dialog driven through its controls while the export runs it.
#include "platform/dynamic_library.h"
#include "ui/tavelon_ui.h"

#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using tavelon::platform::DynamicLibrary;
using namespace tavelon::ui::testing;
using tavelon::test::clickButton;
using tavelon::test::pressKey;
using tavelon::test::WhenShown;

namespace {

// Reads the literal as UTF-8. The plain conversion from const char* follows the current locale,
// which would spoil the Polish letters in a host without one.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// The library, loaded once for the whole program and started on the test run's data source.
class Library {
public:
    // The first call loads the library and later calls return the same object. It is destroyed
    // only at program exit, so the function pointers stay usable across all the tests.
    static Library& get() {
        static Library library;
        return library;
    }

    // The types come from the header's declarations. The operand of decltype is not evaluated, so
    // naming the functions here does not need them linked into this program; the addresses are
    // filled in by the constructor.
    decltype(&init_wx) initWx;
    decltype(&close_wx) closeWx;
    decltype(&show_add_item_dialog) showAddItemDialog;
    decltype(&show_edit_item_dialog) showEditItemDialog;
    decltype(&show_about_dialog) showAboutDialog;
    decltype(&gus_dialog) gusDialog;

private:
    // The library is opened in the initialiser, hence before the body looks up any name in it.
    // Each name string must match the exported symbol exactly, since the compiler can't check it
    // against the type.
    Library()
        : library_(tavelon::test::builtFile("libtavelon_ui.so")) {
        initWx = library_.function<decltype(initWx)>("init_wx");
        closeWx = library_.function<decltype(closeWx)>("close_wx");
        showAddItemDialog = library_.function<decltype(showAddItemDialog)>("show_add_item_dialog");
        showEditItemDialog =
            library_.function<decltype(showEditItemDialog)>("show_edit_item_dialog");
        showAboutDialog = library_.function<decltype(showAboutDialog)>("show_about_dialog");
        gusDialog = library_.function<decltype(gusDialog)>("gus_dialog");
    }

    // Keeps the library loaded; the pointers above are valid only as long as this member lives.
    DynamicLibrary library_;
};

// The modal dialog the library shows, once it is on screen; null while there is none.
wxDialog* shownModalDialog() {
    // The list also holds frames such as the host's own, which the cast skips. A dialog can be in
    // the list before its modal loop starts or before it is visible, so both states are asked for.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window))
            if (dialog->IsModal() && dialog->IsShownOnScreen())
                return dialog;
    return nullptr;
}

// Collects direct children only, in the order of the child list. The tests use a button's position
// in this list as the index that the export is expected to return, across all the boxes of a
// dialog.
std::vector<wxRadioButton*> radios(wxDialog* dialog) {
    std::vector<wxRadioButton*> result;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* radio = dynamic_cast<wxRadioButton*>(child))
            result.push_back(radio);
    return result;
}

// Position of the first button that is set, or -1 when none is. If two were set at once, the lower
// position would be reported.
int selectedIndex(wxDialog* dialog) {
    const auto all = radios(dialog);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->GetValue())
            return static_cast<int>(i);
    return -1;
}

// A function of its own so that it can stand in the list of ways to end a dialog.
void pressEscape(wxDialog* dialog) {
    pressKey(*dialog, WXK_ESCAPE);
}

// The host program: its main window shown and active, the library started.
class ExportedDialogs : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture. ExportedPicker inherits it, so a full run
    // starts and closes the library twice, and initWx must work again after closeWx.
    static void SetUpTestSuite() { ASSERT_EQ(Library::get().initWx(), 1); }
    static void TearDownTestSuite() { Library::get().closeWx(); }

    ExportedDialogs()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon")) {}
    // The weak reference turns null if the frame was destroyed meanwhile, and deleting null does
    // nothing. The direct delete removes the frame at once, with no event loop needed to finish
    // it.
    ~ExportedDialogs() override { delete frame_.get(); }

    void SetUp() override {
        frame_->SetSize(400, 300);
        frame_->Show();
        frame_->Raise();
        // The toolkit takes the application's top window as the parent of dialogs that are given
        // none.
        wxTheApp->SetTopWindow(frame_.get());
        // A failed assertion in SetUp makes the framework skip the test body, so no dialog is
        // opened over a host that never appeared.
        ASSERT_TRUE(waitFor([this] { return frame_->IsShownOnScreen(); }));
    }

    // Calls the export; once its dialog is on screen, steps act on it inside its loop. A dialog
    // still open after the steps, or ten seconds on, is cancelled and the test fails.
    template <class Export>
    auto run(Export function, std::function<void(wxDialog*)> steps) {
        // Tells a dialog that was driven from an export that returned without showing one.
        bool acted = false;
        // The driver has to exist before the export is called, because that call does not return
        // until the dialog closes. Its callback refers to acted and steps in this frame, and
        // shownModalDialog is how it finds the dialog to act on.
        WhenShown<wxDialog> driver({[&](wxDialog& dialog) {
                                       acted = true;
                                       // Read before the steps, since they usually close the
                                       // dialog and the host is enabled again after that.
                                       hostEnabledDuring = frame_->IsEnabled();
                                       EXPECT_TRUE(waitUntilPlaced(dialog));
                                       steps(&dialog);
                                   }},
                                   std::chrono::seconds(10), wxID_CANCEL, &shownModalDialog);
        // Blocks in the dialog's modal loop; the steps run inside this line. A void export can't
        // be passed here, as its result is stored and returned.
        auto result = function();
        driver.Stop();
        EXPECT_TRUE(acted) << "no dialog was shown";
        EXPECT_FALSE(driver.timedOut || driver.leftOpen) << "the dialog did not close";
        // Holds for each way of ending a dialog: the host must accept input again once the export
        // is back.
        EXPECT_TRUE(frame_->IsEnabled());
        return result;
    }

    // A weak reference, because the toolkit can destroy windows on its own and a plain pointer
    // would then dangle.
    wxWeakRef<wxFrame> frame_;
    // Starts as true, so a test that expects false passes only if run() saw a disabled host.
    bool hostEnabledDuring = true;
};

struct Choice {
    const char* dialog;
    int index;
};

// The cases take the edges: the first and last choice of each dialog, and 5 and 6 of the edit
// dialog, which are the last choice of its first box and the first of its second.
TEST_F(ExportedDialogs, OkReturnsTheChosenIndexWithTheHostDisabledMeanwhile) {
    const std::vector<Choice> cases = {{"add", 0},  {"add", 3},  {"edit", 0},
                                       {"edit", 5}, {"edit", 6}, {"edit", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.index));
        const bool add = std::string(c.dialog) == "add";
        // Neither an index nor the -1 of selectedIndex, so a value left at -2 means that the steps
        // did not run.
        int startedAt = -2;
        // Reset for each case; a false left by the case before would otherwise satisfy the check
        // below.
        hostEnabledDuring = true;
        const int result =
            run(add ? Library::get().showAddItemDialog : Library::get().showEditItemDialog,
                [&](wxDialog* dialog) {
                    startedAt = selectedIndex(dialog);
                    radios(dialog).at(c.index)->SetValue(true);
                    clickButton(dialog, wxID_OK);
                });
        EXPECT_EQ(result, c.index);
        EXPECT_EQ(startedAt, 0);
        EXPECT_FALSE(hostEnabledDuring);
    }
}

TEST_F(ExportedDialogs, OkUntouchedGivesTheFirstChoice) {
    EXPECT_EQ(run(Library::get().showAddItemDialog, [](wxDialog* d) { clickButton(d, wxID_OK); }),
              0);
    EXPECT_EQ(run(Library::get().showEditItemDialog, [](wxDialog* d) { clickButton(d, wxID_OK); }),
              0);
}

TEST_F(ExportedDialogs, CancelEscapeAndTheCloseBoxGiveMinusOne) {
    const std::vector<std::pair<const char*, std::function<void(wxDialog*)>>> ends = {
        {"Cancel", [](wxDialog* d) { clickButton(d, wxID_CANCEL); }},
        {"Escape", pressEscape},
        {"close box", [](wxDialog* d) { d->Close(); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.first);
        const auto& end = e.second;
        EXPECT_EQ(run(Library::get().showAddItemDialog,
                      [&](wxDialog* d) {
                          // Selects a choice other than the first before ending, so -1 must come
                          // from the way the dialog was closed and can't be explained by an
                          // untouched selection.
                          radios(d).at(2)->SetValue(true);
                          end(d);
                      }),
                  -1);
        EXPECT_EQ(run(Library::get().showEditItemDialog,
                      [&](wxDialog* d) {
                          radios(d).at(9)->SetValue(true);
                          end(d);
                      }),
                  -1);
    }
}

// The toolkit groups radio buttons by window order and style, not by the box drawn around them. A
// group split at a box would leave two buttons set and make the answer ambiguous.
TEST_F(ExportedDialogs, AllChoicesOfTheEditDialogFormOneGroupAcrossItsBoxes) {
    bool firstCleared = false;
    int selectedAfter = -2;
    const int result = run(Library::get().showEditItemDialog, [&](wxDialog* d) {
        const auto all = radios(d);
        // Checked before the fixed positions 0 and 11 are used.
        ASSERT_EQ(all.size(), 15u);
        // "Korekta" is the third box; its first choice clears the one in "Podstawowe operacje".
        all[11]->SetValue(true);
        // Gives the toolkit time to clear the old button. The outcome is not taken from here but
        // read again on the next line.
        waitFor([&] { return !all[0]->GetValue(); });
        firstCleared = !all[0]->GetValue();
        // Confirms the clearing a second way: with button 0 still set, selectedIndex would give 0
        // and not 11.
        selectedAfter = selectedIndex(d);
        clickButton(d, wxID_OK);
    });
    EXPECT_TRUE(firstCleared);
    EXPECT_EQ(selectedAfter, 11);
    EXPECT_EQ(result, 11);
}

// Each call must start afresh: choice 3, set and then cancelled in the first showing, must not be
// selected in the second.
TEST_F(ExportedDialogs, TheNextShowingAfterACancelStartsAtTheFirstChoice) {
    EXPECT_EQ(run(Library::get().showAddItemDialog,
                  [](wxDialog* d) {
                      radios(d).at(3)->SetValue(true);
                      clickButton(d, wxID_CANCEL);
                  }),
              -1);
    int startedAt = -2;
    EXPECT_EQ(run(Library::get().showAddItemDialog,
                  [&](wxDialog* d) {
                      startedAt = selectedIndex(d);
                      clickButton(d, wxID_OK);
                  }),
              0);
    EXPECT_EQ(startedAt, 0);
}

TEST_F(ExportedDialogs, TheDialogsShowTheirTitlesPicturesAndLabels) {
    // Copies of what the controls showed. The dialog has ended by the time the expectations run,
    // so no pointer to a control is kept.
    struct Seen {
        wxString title;
        std::size_t radioCount = 0;
        wxString firstLabel, lastLabel;
        bool firstBold = false;
        wxSize picture;
        std::vector<wxString> helpTexts;
        wxString cancel;
    };
    // Makes the steps for one dialog. They hold the given Seen by reference, so it must outlive
    // the run() that they are passed to.
    auto look = [](Seen& seen) {
        return [&seen](wxDialog* d) {
            seen.title = d->GetTitle();
            const auto all = radios(d);
            seen.radioCount = all.size();
            seen.firstLabel = all.front()->GetLabel();
            seen.lastLabel = all.back()->GetLabel();
            seen.firstBold = all.front()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
            // With no such control the size keeps its default of 0 by 0 and the comparison with 64
            // by 64 fails.
            if (wxWindow* picture = d->FindWindow("staticBitmapCtrl"))
                seen.picture = picture->GetSize();
            for (wxWindow* child : d->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    seen.helpTexts.push_back(text->GetLabel());
            seen.cancel = d->FindWindow(wxID_CANCEL)->GetLabel();
            clickButton(d, wxID_CANCEL);
        };
    };
    Seen add, edit;
    run(Library::get().showAddItemDialog, look(add));
    run(Library::get().showEditItemDialog, look(edit));

    EXPECT_EQ(add.title, "Dodaj przedmiot");
    EXPECT_EQ(add.radioCount, 4u);
    EXPECT_EQ(add.firstLabel, "&Zakup nowego przedmiotu");
    EXPECT_EQ(add.lastLabel, utf8("&Przyjęcie z innej jednostki"));
    EXPECT_TRUE(add.firstBold);
    EXPECT_EQ(add.picture, wxSize(64, 64));
    // Must stop the test on a wrong count, because the third text is indexed next.
    ASSERT_EQ(add.helpTexts.size(), 4u);
    EXPECT_EQ(add.helpTexts[2],
              utf8("Dodaj przedmiot użyczony od kontrahenta. Niezależnie od kategorii "
                   "przedmiotu\npozycja nie zawiera danych księgowych, służy tylko celom "
                   "ewidencji. Umorzenie\nnie jest naliczane dla takiego przedmiotu."));
    // No locale in this host: the source text.
    EXPECT_EQ(add.cancel, "&Cancel");

    EXPECT_EQ(edit.title, utf8("Edycja właściwości przedmiotu"));
    EXPECT_EQ(edit.radioCount, 15u);
    EXPECT_EQ(edit.firstLabel, utf8("Zmiana &wartości przedmiotu (OT zwiększające lub LT "
                                    "częściowe)"));
    EXPECT_EQ(edit.lastLabel,
              utf8("Korekta &dokumentu związanego z ostatnią niezatwierdzoną modyfikacją"));
    EXPECT_FALSE(edit.firstBold);
    EXPECT_EQ(edit.picture, wxSize(64, 64));
    EXPECT_TRUE(edit.helpTexts.empty());
}

TEST_F(ExportedDialogs, TheAboutBoxStandsCentredWithTheVersionAndReturnsAfterOk) {
    wxString version;
    wxPoint position;
    wxSize size;
    // The export returns nothing while run() needs a result to store, so a wrapper gives it a 0
    // that nobody reads.
    run(
        [] {
            Library::get().showAboutDialog();
            return 0;
        },
        [&](wxDialog* d) {
            if (auto* line = dynamic_cast<wxStaticText*>(d->FindWindow("versionLine")))
                version = line->GetLabel();
            // Where the window manager placed it, once it has.
            EXPECT_TRUE(tavelon::test::waitUntilPlaced(*d));
            position = d->GetPosition();
            size = d->GetSize();
            clickButton(d, wxID_OK);
        });
    EXPECT_EQ(version, "Application version: 1.9.30");
    // On a display of 1920 by 1080 a box of 400 by 300 belongs at (760, 390). Found at (761, 389)
    // it is off by (1, -1), which still passes.
    const wxSize display = wxGetDisplaySize();
    // Centred by the frame the toolkit knew when it placed the box, which may differ from the
    // one the window manager added (a pixel a side): off by at most that.
    const wxPoint offCentre =
        position - wxPoint((display.x - size.x) / 2, (display.y - size.y) / 2);
    EXPECT_LE(std::abs(offCentre.x), 1) << offCentre.y;
    EXPECT_LE(std::abs(offCentre.y), 1) << offCentre.x;
    EXPECT_FALSE(hostEnabledDuring);
}

// The classification picker over the shipped classification file.
class ExportedPicker : public ExportedDialogs {
protected:
    // A missing control gives "?", which a test can tell from a field that is there but empty.
    static wxString field(wxDialog* d, const char* name) {
        auto* text = dynamic_cast<wxTextCtrl*>(d->FindWindow(name));
        return text ? text->GetValue() : wxString("?");
    }
    // Binds the two arguments, since run() calls its export with none. Both are passed on as
    // pointers, so the caller's variables hold the dialog's answer afterwards.
    int pick(double* rate, char* symbol, std::function<void(wxDialog*)> steps) {
        return run([&] { return Library::get().gusDialog(rate, symbol); }, steps);
    }
};

TEST_F(ExportedPicker, ASubgroupIsSelectedWithOkDisabled) {
    double rate = 0;
    // Room for three characters and the closing zero. The text is both the entry to open at and
    // the place for the answer.
    char symbol[4] = "10";
    wxString shown;
    bool okEnabled = true;
    EXPECT_EQ(pick(&rate, symbol,
                   [&](wxDialog* d) {
                       shown = field(d, "symbol");
                       okEnabled = d->FindWindow(wxID_OK)->IsEnabled();
                       clickButton(d, wxID_CANCEL);
                   }),
              0);
    EXPECT_EQ(shown, "10");
    // Symbol "10" is the parent of "101": it can be shown in the picker, but not confirmed.
    EXPECT_FALSE(okEnabled);
}

TEST_F(ExportedPicker, AKindAndItsRateComeBackAfterOk) {
    double rate = 2.5;
    char symbol[4] = "101";
    wxString shownRate;
    EXPECT_EQ(pick(&rate, symbol,
                   [&](wxDialog* d) {
                       shownRate = field(d, "rate");
                       clickButton(d, wxID_OK);
                   }),
              1);
    // The rate is shown with a decimal comma and has to be read back from that form. 2.5 has an
    // exact binary value, so the plain comparison below needs no tolerance.
    EXPECT_EQ(shownRate, "2,5");
    EXPECT_STREQ(symbol, "101");
    EXPECT_EQ(rate, 2.5);
}

TEST_F(ExportedPicker, ARateTheKindDoesNotListShowsInTheRateField) {
    double rate = 7.5;
    char symbol[4] = "101";
    wxString shownRate;
    EXPECT_EQ(pick(&rate, symbol,
                   [&](wxDialog* d) {
                       shownRate = field(d, "rate");
                       clickButton(d, wxID_OK);
                   }),
              1);
    EXPECT_EQ(shownRate, "7,5");
    // A rate outside the kind's list must survive the round trip through the field and not be
    // replaced by a listed one.
    EXPECT_EQ(rate, 7.5);
}

TEST_F(ExportedPicker, CancelLeavesTheRateAndTheSymbolAlone) {
    double rate = 2.5;
    char symbol[4] = "101";
    EXPECT_EQ(pick(&rate, symbol,
                   [&](wxDialog* d) {
                       // Types into the search field first, so the values are compared after a
                       // dialog that was used and not merely opened.
                       if (auto* search = dynamic_cast<wxTextCtrl*>(d->FindWindow("search")))
                           search->SetValue("laki");
                       clickButton(d, wxID_CANCEL);
                   }),
              0);
    EXPECT_STREQ(symbol, "101");
    EXPECT_EQ(rate, 2.5);
}

} // namespace
