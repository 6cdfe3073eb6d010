// The view list and the view strip on the screen over the real server: the list follows the
// manager for its own table only, the strip's layout, saving through the select-item dialog,
// and the names the save button refuses.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/SelectItemFormUnit.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewcombo.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/iviewpanel.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/toolkit_warnings.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_drawing.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "update_recorder.h"
#include "view_rights.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using namespace std::chrono_literals;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Names = std::vector<std::string>;

class ViewStrip : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        db().execute("DROP TABLE IF EXISTS \"Przedmioty\", \"_PrzedmiotyD\", \"Kategorie\"");
        db().execute("DELETE FROM \"_VIEWS\"");
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
        for (const char* name : {"Alfa", "Beta"}) {
            const std::string s = std::string("Przedmioty#") + name;
            for (auto [key, value] : {std::pair{"FieldCount", "1"},
                                      {"Field0Name", name},
                                      {"Field0Type", "1"},
                                      {"Field0Native", "1"},
                                      {"Field0NativeName", "Nazwa"},
                                      {"Field0Sql", "\"Nazwa\""}})
                db().execute("INSERT INTO \"_VIEWS\" VALUES ('" + s + "', '" + key + "', '" +
                             value + "')");
        }
        rights_ = std::make_unique<LoggedInRights>();
        rights_->rights.granted = {"view_Przedmioty__Alfa", "view_Przedmioty__Beta",
                                   "view_Przedmioty__Nowy", "Zapis widoków", "Usuwanie widoków"};
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Przedmioty");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        producer_->setDataSource(&source_);
        producer_->setDispatcher(&queue_);
        manager_ = std::make_unique<IViewManager>();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, wxSize(400, 200));
        // A frame stretches a single child: the strip sits in a holder of its own.
        auto* holder = new wxPanel(frame_);
        panel_ = new IViewPanel(holder);
        frame_->Show();
        manager_->registerProducer(producer_.get());
        finishRuns();
    }
    void TearDown() override {
        delete frame_.get();
        manager_.reset();
        {
            Watchdog dog(60s, "destroying the producer");
            producer_.reset();
        }
        definition_.reset();
        rights_.reset();
        ProgramDatabaseTest::TearDown();
    }
    void finishRuns() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
    }
    Names items() const {
        Names out;
        for (unsigned i = 0; i < panel_->viewCombo()->GetCount(); ++i)
            out.push_back(panel_->viewCombo()->GetString(i).utf8_string());
        return out;
    }
    std::string selected() const {
        const int at = panel_->viewCombo()->GetSelection();
        return at == wxNOT_FOUND ? std::string() : panel_->viewCombo()->GetString(at).utf8_string();
    }
    Names messages() {
        Names out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    std::unique_ptr<LoggedInRights> rights_;
    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<IViewManager> manager_;
    wxWeakRef<wxFrame> frame_;
    IViewPanel* panel_ = nullptr;
};

TEST_F(ViewStrip, TheListFollowsTheManagerForItsOwnTableOnly) {
    EXPECT_EQ(items(), Names{});
    panel_->viewCombo()->setTableName("Przedmioty");
    finishRuns();
    EXPECT_EQ(items(), (Names{"Alfa", "Beta"}));
    EXPECT_EQ(selected(), "Alfa");

    manager_->loadView("Przedmioty", "Beta");
    finishRuns();
    EXPECT_EQ(selected(), "Beta");
    // Signals of another table change nothing.
    panel_->viewCombo()->viewManagerViewsUpdated("Inna");
    panel_->viewCombo()->viewManagerActiveViewChanged("Inna");
    EXPECT_EQ(items(), (Names{"Alfa", "Beta"}));
    EXPECT_EQ(selected(), "Beta");

    // A change the manager did not make leaves no selection; picking reloads.
    producer_->Update();
    finishRuns();
    EXPECT_EQ(selected(), "");
    panel_->viewCombo()->SetSelection(0);
    wxCommandEvent pick(wxEVT_CHOICE, panel_->viewCombo()->GetId());
    pick.SetInt(0);
    pick.SetEventObject(panel_->viewCombo());
    panel_->viewCombo()->GetEventHandler()->ProcessEvent(pick);
    finishRuns();
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Alfa");
    EXPECT_EQ(selected(), "Alfa");
}

TEST_F(ViewStrip, AStripOf250By21PutsDeleteAt229AndSaveAt205) {
    panel_->SetSize(250, 21);
    panel_->AlignControls();
    EXPECT_EQ(panel_->deleteButton()->GetRect(), wxRect(229, 0, 21, 21));
    EXPECT_EQ(panel_->saveButton()->GetRect(), wxRect(205, 0, 21, 21));
    const wxRect combo = panel_->viewCombo()->GetRect();
    EXPECT_EQ(combo.x, panel_->label()->GetSize().x + 3);
    EXPECT_EQ(combo.GetRight() + 1, 205 - 3);
}

// A window shown at a bare frame's size before the window manager's size comes in cuts the
// strip, and the panel with it, to a pixel or two: the list is not squeezed into that (the
// toolkit warns it has a negative height), it waits for the real size.
TEST_F(ViewStrip, AStripCutToAPixelLeavesTheListAsItWas) {
    panel_->SetSize(250, 21);
    panel_->AlignControls();
    const wxRect before = panel_->viewCombo()->GetRect();
    ASSERT_TRUE(waitUntilPlaced(*frame_));
    const ToolkitWarnings warnings;
    for (int height : {1, 2, 20}) {
        panel_->SetSize(250, height);
        panel_->AlignControls();
        // The toolkit lays the strip out (and warns of a negative size) before it draws it.
        ASSERT_TRUE(waitUntilDrawn(*frame_)) << height;
        EXPECT_EQ(panel_->viewCombo()->GetRect(), before) << height;
    }
    EXPECT_EQ(warnings.messages(), Names{});
    panel_->SetSize(300, 21);
    panel_->AlignControls();
    EXPECT_EQ(panel_->deleteButton()->GetRect(), wxRect(279, 0, 21, 21));
}

TEST_F(ViewStrip, SavingThroughTheDialogSelectsTheNewView) {
    panel_->viewCombo()->setTableName("Przedmioty");
    finishRuns();
    std::vector<std::string> offered;
    WhenShown<TSelectItemForm> driver({[&](TSelectItemForm& form) {
        for (long i = 0; i < form.List->GetItemCount(); ++i)
            offered.push_back(form.List->GetItemText(i).utf8_string());
        form.Edit->SetValue("Nowy");
        clickButton(form.OKButton);
    }});
    panel_->saveButtonClick();
    finishRuns();
    EXPECT_EQ(offered, (Names{"Alfa", "Beta"}));
    EXPECT_EQ(items(), (Names{"Alfa", "Beta", "Nowy"}));
    EXPECT_EQ(selected(), "Nowy");
    EXPECT_TRUE(messages().empty());
}

TEST_F(ViewStrip, HiddenAndUnseenNamesAreRefused) {
    rights_->rights.granted.erase("view_Przedmioty__Beta");
    panel_->viewCombo()->setTableName("Przedmioty");
    finishRuns();
    EXPECT_EQ(items(), (Names{"Alfa"}));
    for (const char* name : {"#x", "Beta"}) {
        WhenShown<TSelectItemForm> driver({[&](TSelectItemForm& form) {
            form.Edit->SetValue(name);
            clickButton(form.OKButton);
        }});
        panel_->saveButtonClick();
    }
    EXPECT_EQ(messages(), (Names{"Nazwa widoku nie może zaczynać się od znaku \"#\".",
                                 "Widok o nazwie \"Beta\" już istnieje."}));
    EXPECT_EQ(db().query("SELECT count(*) FROM \"_VIEWS\" WHERE \"Section\" LIKE '%#x'")
                  .at(0, 0)
                  .toString(),
              "0");
    EXPECT_EQ(db().query("SELECT \"Value\" FROM \"_VIEWS\" WHERE \"Section\" = 'Przedmioty#Beta' "
                         "AND \"Key\" = 'Field0Name'")
                  .at(0, 0)
                  .toString(),
              "Beta");
}

TEST_F(ViewStrip, DeletingAsksAndAnAccessChangeSwitchesTheButtons) {
    panel_->viewCombo()->setTableName("Przedmioty");
    finishRuns();
    prompter_.script({Answer::Yes});
    panel_->delButtonClick();
    finishRuns();
    EXPECT_EQ(messages(), (Names{"Widok \"Alfa\" zostanie usunięty. Czy jesteś pewny?"}));
    EXPECT_EQ(items(), (Names{"Beta"}));
    EXPECT_EQ(selected(), "Beta");

    rights_->rights.granted.erase("Zapis widoków");
    rights_->changed();
    finishRuns();
    EXPECT_FALSE(panel_->saveButton()->IsEnabled());
    EXPECT_TRUE(panel_->deleteButton()->IsEnabled());
    rights_->rights.granted.insert("Zapis widoków");
    rights_->changed();
    finishRuns();
    EXPECT_TRUE(panel_->saveButton()->IsEnabled());
}

// "Zapisz Widok Jako" stands over the window of the strip whose button opened it, whichever
// window the toolkit last saw the keyboard in: here another window of the program at the
// screen's corner.
TEST_F(ViewStrip, TheSaveDialogStandsOverTheStripsOwnWindow) {
    panel_->viewCombo()->setTableName("Przedmioty");
    finishRuns();
    // Off the corner and off the middle of the screen, moved once the window manager has
    // placed it (a move before may be lost to its own placing).
    ASSERT_TRUE(waitUntilPlaced(*frame_));
    frame_->SetSize(wxRect(420, 260, 520, 380));
    ASSERT_TRUE(waitFor([&] { return placedRect(*frame_).GetPosition().x >= 300; }));
    wxFrame other(nullptr, wxID_ANY, "Inne okno", wxPoint(0, 0), wxSize(220, 120));
    auto* keys = new wxButton(&other, wxID_ANY, "Przycisk");
    other.Show();
    ASSERT_TRUE(waitUntilPlaced(other));
    other.Raise();
    keys->SetFocus();
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == keys; }));
    wxRect shown;
    WhenShown<TSelectItemForm> driver({[&](TSelectItemForm& form) {
        EXPECT_TRUE(waitUntilPlaced(form));
        shown = placedRect(form);
        clickButton(form.CancelButton);
    }});
    panel_->saveButtonClick();
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_TRUE(centredOver(shown, placedRect(*frame_)));
}

} // namespace
