// The view strip and its list on a real display over the test's database: each list follows
// only its own producer, the mask switches the buttons, the save dialog replaces a view of the
// same name and refuses names that could not be listed, and deleting asks first.
#include "platform/prompter.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/core/description_fixture.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"
#include "ui/grids/view_manager_window.h"
#include "ui/widgets/button.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/select_item_dialog.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::clickButton;
using tavelon::test::DescriptionTest;
using tavelon::test::utf8;
using tavelon::test::WhenShown;

namespace {

using Lines = std::vector<std::string>;

// Two tables, a producer over each, the process-wide manager and a frame holding a view strip
// for the first producer and a bare list for the second.
class ViewPanelWindow : public DescriptionTest {
protected:
    // Works from the bottom up: tables and descriptions first, then the definitions built over
    // them, the producers, the manager and last the windows. A failed ASSERT here returns early
    // and skips the test body, yet TearDown still runs; frame_ is then null, which delete accepts.
    void SetUp() override {
        DescriptionTest::SetUp();
        // Rows left in _VIEWS would turn up in the lists and in the row count that one of the
        // tests checks.
        db().execute("DELETE FROM \"_VIEWS\"");
        db().execute("CREATE TABLE \"Srodki\" (\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(15,2))");
        db().execute("CREATE TABLE \"Osoby\" (\"Nazwisko\" VARCHAR(40))");
        describe("Srodki", "Nazwa", "Type", "string");
        describe("Srodki", "Kwota", "Type", "currency");
        describe("Osoby", "Nazwisko", "Type", "string");
        assets_ = std::make_unique<TableDefinition>(database(), "Srodki");
        people_ = std::make_unique<TableDefinition>(database(), "Osoby");
        first_ = std::make_unique<SqlProducer>();
        first_->setTableDef(assets_.get());
        second_ = std::make_unique<SqlProducer>();
        second_->setTableDef(people_.get());
        // The lists are under test, not the runs.
        first_->disableUpdating();
        second_->disableUpdating();
        // Constructing the manager is what makes get() return it, and the reset in TearDown has to
        // undo that, or this check fails for the next test in the same process.
        ASSERT_EQ(ViewManager::get(), nullptr);
        manager_ = std::make_unique<ViewManager>(database());
        ASSERT_EQ(ViewManager::get(), manager_.get());
        frame_ = new wxFrame(nullptr, wxID_ANY, "Widoki");
        auto* box = new wxBoxSizer(wxVERTICAL);
        panel_ = new ViewPanel(frame_);
        other_ = new ViewCombo(frame_);
        box->Add(panel_);
        box->Add(other_);
        frame_->SetSizerAndFit(box);
        frame_->Show();
    }
    // Takes things down from the user to the used. The frame goes first and deletes panel_ and
    // other_ with it, so no list is left bound to a producer; the producers go before the
    // definitions whose raw pointers they were given. A plain delete is immediate, where Destroy()
    // would put off a top-level window until idle time.
    void TearDown() override {
        delete frame_;
        manager_.reset();
        first_.reset();
        second_.reset();
        assets_.reset();
        people_.reset();
        db().execute("DELETE FROM \"_VIEWS\"");
        DescriptionTest::TearDown();
    }

    // Writes the least that makes a view appear in a list: a single FieldCount row whose section
    // is spelled table#view, so "Srodki#a" is listed as "a" for the first producer.
    void store(const std::string& section) {
        db().execute("INSERT INTO \"_VIEWS\" VALUES (?, 'FieldCount', '0')", {section});
    }
    static Lines entries(wxComboBox* combo) {
        Lines names;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            names.push_back(combo->GetString(i).utf8_string());
        return names;
    }
    static std::string selected(wxComboBox* combo) {
        const int at = combo->GetSelection();
        return at == wxNOT_FOUND ? std::string("<none>") : combo->GetString(at).utf8_string();
    }
    Lines columns() {
        Lines names;
        for (const SqlUnitDef& unit : first_->units())
            names.push_back(unit.displayName().utf8_string());
        return names;
    }
    // The user's pick in a list, as the toolkit reports it.
    static void pick(wxComboBox* combo, int index) {
        // SetSelection sends no event by itself, so the selection event is built and handed over
        // by hand; without it the list would show the new entry but nothing would react to the
        // change.
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(index);
        event.SetString(combo->GetString(index));
        combo->ProcessWindowEvent(event);
    }
    // Clicks Save Current View; once the name dialog is shown, the steps run inside it.
    void saveThroughDialog(std::function<void(SelectItemDialog&)> steps) {
        // The driver has to exist before the click, because the click opens a modal dialog and
        // does not come back until it closes. The steps must therefore end by closing it, with OK
        // or Cancel.
        WhenShown<SelectItemDialog> driver({std::move(steps)}, std::chrono::seconds(15));
        clickButton(panel_, ViewPanel::saveButtonId);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(driver.stepsRun(), 1u);
    }

    SqlProducer* first() { return first_.get(); }
    SqlProducer* second() { return second_.get(); }
    ViewManager& manager() { return *manager_; }
    ViewPanel* panel_ = nullptr;
    ViewCombo* other_ = nullptr;

private:
    std::unique_ptr<TableDefinition> assets_;
    std::unique_ptr<TableDefinition> people_;
    std::unique_ptr<SqlProducer> first_;
    std::unique_ptr<SqlProducer> second_;
    std::unique_ptr<ViewManager> manager_;
    wxFrame* frame_ = nullptr;
};

TEST_F(ViewPanelWindow, EachListFollowsOnlyItsOwnProducer) {
    store("Srodki#a");
    store("Srodki#b");
    store("Osoby#x");
    ViewCombo* combo = panel_->viewCombo();
    // Stored views alone fill nothing; the list stays empty until it is given a producer.
    EXPECT_TRUE(entries(combo).empty());
    combo->setSqlProducer(first());
    other_->setSqlProducer(second());
    // Binding applies the first view listed.
    EXPECT_EQ(entries(combo), (Lines{"a", "b"}));
    EXPECT_EQ(selected(combo), "a");
    EXPECT_EQ(manager().currentView(first()), "a");
    EXPECT_EQ(entries(other_), (Lines{"x"}));
    EXPECT_EQ(selected(other_), "x");

    ASSERT_TRUE(manager().saveView(first(), "c"));
    EXPECT_EQ(entries(combo), (Lines{"a", "b", "c"}));
    EXPECT_EQ(selected(combo), "c");
    EXPECT_EQ(entries(other_), (Lines{"x"}));
    EXPECT_EQ(selected(other_), "x");

    // Entry 1 is "b". The second producer's view is checked as well, since one manager keeps the
    // current view of both.
    pick(combo, 1);
    EXPECT_EQ(manager().currentView(first()), "b");
    EXPECT_EQ(manager().currentView(second()), "x");
    EXPECT_EQ(selected(other_), "x");
}

TEST_F(ViewPanelWindow, TheMaskSwitchesEachButtonAlone) {
    EXPECT_EQ(panel_->functions(), 3u);
    const struct {
        // Value 1 enables saving and value 2 deleting. The strip starts at 3, so the order 1, 0,
        // 2, 3 flips exactly one button at each step: delete off, save off, delete on, save on.
        unsigned mask;
        bool save;
        bool remove;
    } cases[] = {{1, true, false}, {0, false, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        panel_->setFunctions(c.mask);
        EXPECT_EQ(panel_->functions(), c.mask);
        EXPECT_EQ(panel_->saveButton()->IsEnabled(), c.save);
        EXPECT_EQ(panel_->deleteButton()->IsEnabled(), c.remove);
        EXPECT_TRUE(panel_->viewCombo()->IsEnabled());
    }
}

TEST_F(ViewPanelWindow, SavingAnExistingNameReplacesItAndStaysSelected) {
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    ASSERT_TRUE(manager().saveView(first(), "a"));
    ASSERT_TRUE(manager().saveView(first(), "b"));
    panel_->viewCombo()->setSqlProducer(first());
    ASSERT_EQ(selected(panel_->viewCombo()), "a");
    // Kwota is dropped after the binding, because binding applies "a" and with it both columns.
    // The save below then stores Nazwa alone under "b", which tells a real replacement from an old
    // view that was kept.
    first()->units().pop_back();

    Lines offered;
    saveThroughDialog([&](SelectItemDialog& dialog) {
        for (unsigned i = 0; i < dialog.list()->GetCount(); ++i)
            offered.push_back(dialog.list()->GetString(i).utf8_string());
        dialog.entry()->ChangeValue("b");
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(offered, (Lines{"a", "b"}));
    EXPECT_EQ(entries(panel_->viewCombo()), (Lines{"a", "b"}));
    EXPECT_EQ(selected(panel_->viewCombo()), "b");
    EXPECT_EQ(manager().currentView(first()), "b");
    EXPECT_EQ(columns(), (Lines{"Nazwa"}));
    EXPECT_TRUE(prompter.calls().empty());

    // Read back from the store: b now holds the one column.
    manager().setCurrentView(first(), "a");
    // Moving to "a" first puts Kwota back, so the single column seen after returning to "b" can
    // only have come from the stored view.
    EXPECT_EQ(columns(), (Lines{"Nazwa", "Kwota"}));
    manager().setCurrentView(first(), "b");
    EXPECT_EQ(columns(), (Lines{"Nazwa"}));
}

TEST_F(ViewPanelWindow, TheNameDialogTakesThirtyCharacters) {
    panel_->viewCombo()->setSqlProducer(first());
    const wxString twentyNine = utf8("Środki trwałe wg grup 2024 ąę");
    // Counts characters, not bytes: four of the letters take two bytes in UTF-8, so the same text
    // is 33 bytes long and a limit counted in bytes would already be passed.
    ASSERT_EQ(twentyNine.length(), 29u);
    wxString typed;
    saveThroughDialog([&](SelectItemDialog& dialog) {
        dialog.entry()->ChangeValue(twentyNine);
        // With 29 characters in place there is room for one more key: x becomes the thirtieth and
        // y is dropped.
        typed = tavelon::ui::testing::typeKeys(dialog.entry(), "xy");
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(typed, twentyNine + "x");
    EXPECT_EQ(manager().views(first()), wxArrayString(1, &typed));
}

TEST_F(ViewPanelWindow, NamesThatCouldNotBeListedAreRefusedWithAMessage) {
    store("Srodki#a");
    // This section has a row but no FieldCount, so "programu" is taken in the store without
    // showing up in the list.
    db().execute("INSERT INTO \"_VIEWS\" VALUES ('Srodki#programu', 'Field0FilterAsParam', '0')");
    panel_->viewCombo()->setSqlProducer(first());
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    std::vector<bool> stillOpen;
    saveThroughDialog([&](SelectItemDialog& dialog) {
        // Each name stands for a different refusal: a slash, the # that separates table from view
        // in a section, and a section already in use that the list does not show.
        for (const char* name : {"a/b", "#x", "programu"}) {
            dialog.entry()->ChangeValue(name);
            clickButton(&dialog, wxID_OK);
            // A refusal leaves the dialog running, so the next name can be tried in the same one;
            // it is also why Cancel has to end the steps.
            stillOpen.push_back(dialog.IsModal());
        }
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(prompter.calls().size(), 3u);
    for (const auto& call : prompter.calls())
        EXPECT_FALSE(call.isQuestion);
    EXPECT_EQ(entries(panel_->viewCombo()), (Lines{"a"}));
    // Still the two rows inserted above, so no refused name left anything behind.
    EXPECT_EQ(tableLines("_VIEWS").size(), 2u);
}

TEST_F(ViewPanelWindow, DeletingAsksAndOnlyYesRemovesTheView) {
    ASSERT_TRUE(manager().saveView(first(), "a"));
    // "a" has two columns and "b" one, so the columns tell which view is applied after a deletion.
    first()->units().pop_back();
    ASSERT_TRUE(manager().saveView(first(), "b"));
    panel_->viewCombo()->setSqlProducer(first());
    ViewCombo* combo = panel_->viewCombo();
    pick(combo, 1);
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);

    prompter.script({Answer::No});
    clickButton(panel_, ViewPanel::deleteButtonId);
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.calls()[0].isQuestion);
    EXPECT_EQ(prompter.calls()[0].text, "View \"b \" is going to be removed. Are you sure?");
    EXPECT_EQ(entries(combo), (Lines{"a", "b"}));

    prompter.script({Answer::Yes});
    clickButton(panel_, ViewPanel::deleteButtonId);
    // With "b" gone the list falls back to "a" and applies it, which brings Kwota back.
    EXPECT_EQ(entries(combo), (Lines{"a"}));
    EXPECT_EQ(selected(combo), "a");
    EXPECT_EQ(columns(), (Lines{"Nazwa", "Kwota"}));

    // The last one: the list empties and the columns stay.
    prompter.script({Answer::Yes});
    clickButton(panel_, ViewPanel::deleteButtonId);
    EXPECT_TRUE(entries(combo).empty());
    EXPECT_EQ(selected(combo), "<none>");
    EXPECT_EQ(columns(), (Lines{"Nazwa", "Kwota"}));
}

// The name dialog of "Save View As" stands over the strip's window, not over the strip at its
// top.
TEST_F(ViewPanelWindow, TheSaveDialogStandsOverTheStripsWindow) {
    panel_->viewCombo()->setSqlProducer(first());
    wxWindow& window = *wxGetTopLevelParent(panel_);
    // Off the middle of the screen, and much taller than the strip, once the window manager
    // has placed it (a move before may be lost to its own placing).
    auto& frame = static_cast<wxFrame&>(window);
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(frame));
    // Puts the middle of the frame near (700, 460) while the strip sits at its top, so a dialog
    // centred over the strip would land clearly higher.
    window.SetSize(wxRect(420, 200, 560, 520));
    ASSERT_TRUE(tavelon::test::waitFor([&] {
        const wxRect placed = tavelon::test::placedRect(frame);
        // Looser than the height of 520 and the x of 420 asked for, since the window manager may
        // shift or trim the frame.
        return placed.height >= 500 && placed.x >= 300;
    })) << tavelon::test::placedRect(frame).x
        << "," << tavelon::test::placedRect(frame).y << " "
        << tavelon::test::placedRect(frame).width << "x" << tavelon::test::placedRect(frame).height
        << " asked " << frame.GetSize().x << "x" << frame.GetSize().y;
    wxRect shown;
    saveThroughDialog([&](SelectItemDialog& dialog) {
        // EXPECT rather than ASSERT: a failed ASSERT would leave the steps before the Cancel
        // click, and the modal dialog would stay open.
        EXPECT_TRUE(tavelon::test::waitUntilPlaced(dialog));
        shown = tavelon::test::placedRect(dialog);
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(tavelon::test::centredOver(shown, tavelon::test::placedRect(frame)));
}

} // namespace
