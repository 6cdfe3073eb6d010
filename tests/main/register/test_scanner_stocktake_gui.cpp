// The whole program over the sample data with the recording stand-in of the dialog library:
// barcode scans typed into the main window as keys, and the stocktakes and committees windows'
// handlers on their real windows.

#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/Tavelon.h"
#include "main/register/updaters/existing_item_updater.h"
#include "platform/prompter.h"
#include "tavelon/test/dialog_library_standin.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/main/register/startup_fixture.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

// Ends the next modal record window once it is up, after the step looked at it.
struct WhenModalWindow : WhenShown<TDbEditorForm> {
    // The step is captured by value, so a temporary lambda can be passed in, while `this` is
    // captured for the count, so the object must stay alive in its scope while the window is
    // awaited. Create it before the call that opens the window: a modal call does not return to
    // the test until the window ends.
    explicit WhenModalWindow(const std::function<void(TDbEditorForm&)>& step)
        : WhenShown({[this, step](TDbEditorForm& form) {
                        ++shown;
                        step(form);
                        // Ending the modal loop lets the button handler that opened the window
                        // return, and the rest of the test's step can then run.
                        form.EndModal(wxID_CANCEL);
                    }},
                    std::chrono::seconds(20), wxID_CANCEL) {}

    int shown = 0;
};

// Walks the data set itself, so the current row is lost: afterwards the cursor stands past the
// last row. Call selectRow before using a handler that works on the current row.
Lines column(TDataSet& rows, const std::string& name) {
    Lines out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out.push_back(rows.FieldByName(name).AsString());
    return out;
}

// Leaves the cursor on the first row whose value matches, which is how a test chooses the
// stocktake that the button handlers act on. With no match the failure is recorded but the step
// goes on, with the cursor past the end.
void selectRow(TDataSet& rows, const std::string& column, const std::string& value) {
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.FieldByName(column).AsString() == value)
            return;
    ADD_FAILURE() << "no row " << value;
}

// Fixture that prepares the database and the scripted dialog answers, then runs the whole program
// in runWith and hands the test's step its live windows. What a step learns from windows must be
// copied to the test's own variables, because the checks after runWith happen when the program has
// ended.
class RegisterWindows : public LibraryHostTest {
protected:
    // Runs once for all tests of the fixture, so whatever a test changes in these tables is still
    // there for the next one. SetUp therefore puts back the parts the tests depend on.
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        for (const char* file : {"010_vocabularies.sql", "020_assets.sql", "030_operations.sql",
                                 "040_stocktaking.sql", "050_settings.sql"})
            loadScript(std::string(tavelon::test::sourcePath("db/sample")) + "/" + file);
    }
    std::filesystem::path libraryPath() const override {
        return DialogLibraryStandIn::folder() / "libtavelon_ui.so";
    }
    void SetUp() override {
        LibraryHostTest::SetUp();
        standIn_ = std::make_unique<DialogLibraryStandIn>(DialogLibraryStandIn::folder());
        // Has to come before the DELETE on "Spisy" below: a trigger left by a run that broke off
        // would raise an exception there and stop the reset.
        db().execute("DROP TRIGGER IF EXISTS keep_stocktakes ON \"Spisy\"");
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Other' AND \"Key\" = "
                     "'CheckUpdates'");
        // Views saved for stocktakes outlive a test in the table. Without this, the check that
        // "#SPIS_2011" has no saved view before the insertion would depend on which tests ran
        // earlier.
        db().execute("DELETE FROM \"_VIEWS\" WHERE \"Section\" LIKE 'Tavelon##SPIS%'");
        // Each test starts from the sample's one open stocktake and its two committees.
        db().execute("DELETE FROM \"Spisy\"");
        loadScript(std::string(tavelon::test::sourcePath("db/sample")) + "/040_stocktaking.sql");
        // The answers are set before a test starts the program. A test may replace one before
        // runWith, as the test without the right does by scripting "0" for the access check.
        standIn_->script("login_dialog", "1\nanna\nsekret");
        standIn_->script("check_object_access", "1");
    }
    void TearDown() override {
        db().execute("DROP TRIGGER IF EXISTS keep_stocktakes ON \"Spisy\"");
        db().execute("DROP FUNCTION IF EXISTS keep_stocktakes()");
        processPending();
        standIn_.reset();
        LibraryHostTest::TearDown();
    }

    // Runs the program until the step has run in its main window.
    void runWith(const std::function<void(TMainModule&, TDbEditorForm&)>& step) {
        // The driver must exist before runTavelon, which returns when the program has ended; the
        // step runs inside that call. MainModule is read when the step starts, not here, so the
        // program has had time to set it.
        WhenMainWindowReady driver([&step](TDbEditorForm& form) { step(*MainModule, form); });
        StartupOptions options;
        options.arguments = {"tavelon"};
        options.libraryFolder = DialogLibraryStandIn::folder();
        // A failed ASSERT here leaves runWith and not the test, so the checks after it still run
        // on the variables' starting values.
        ASSERT_EQ(runTavelon(options), 0);
        // An exit code of 0 alone would also fit a program that ended without running the step.
        ASSERT_TRUE(driver.ran) << "the main window never showed its rows";
    }

    // The texts appear in the order shown and cover the whole test, start-up included, so
    // comparing the full list also proves that no other message came up.
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }
    // Returns the first column alone. A NULL becomes the word "null", which cannot be told from a
    // text of that spelling.
    Lines rows(const std::string& sql) {
        Lines out;
        const auto result = db().query(sql);
        for (std::size_t r = 0; r < result.rowCount(); ++r)
            out.push_back(result.isNull(r, 0) ? "null" : result.at(r, 0).toString());
        return out;
    }
    // Makes one "key=value" line per setting, sorted by key so that two snapshots of the same view
    // compare equal. COALESCE is needed because joining text with a NULL gives NULL in SQL, which
    // would lose the key as well. A view that was not saved gives an empty string.
    std::string savedView(const std::string& name) {
        std::string out;
        for (const std::string& line :
             rows("SELECT \"Key\" || '=' || COALESCE(\"Value\", '') FROM \"_VIEWS\" WHERE "
                  "\"Section\" = '" +
                  IViewManager::section("Tavelon", name) + "' ORDER BY \"Key\""))
            out += line + "\n";
        return out;
    }

    // A stocktake inserted through the stocktakes window's own updater, its values set by code.
    static int insertStocktake(TMainModule& module, const std::string& name) {
        ITableUpdater* updater = module.SpisyDb->tableUpdater();
        updater->UpdateKind = ukInsert;
        updater->setColumnModifyType("Nazwa", mtDirectValue);
        updater->setColumnValue("Nazwa", name);
        updater->setColumnModifyType("Data rozpoczęcia", mtDirectValue);
        updater->setColumnValue("Data rozpoczęcia", TDateTime::fromDate(2025, 1, 2));
        updater->setColumnModifyType("Czas rozpoczęcia", mtNone);
        // The tests read 0 as stored and 2 as refused because the name is already taken.
        return updater->Execute(true);
    }

    // The "ID Przedmiotu" filter of the main window: from, to.
    static std::pair<double, double> idFilter(TDbEditorForm& form) {
        for (int i = 0; i < form.producer().Units().Count(); ++i) {
            TSqlUnitDef* unit = form.producer().Units().Items(i);
            if (unit->DisplayName() != "ID Przedmiotu")
                continue;
            const TUnitDefFilterSettings& f = unit->FilterSettings();
            // An unchecked bound reads as -1, whatever number its range still holds. A scan of
            // "it0012" gives {12, 12}, and an untouched filter gives {-1, -1}.
            return {f.FromChecked ? f.RangeFrom : -1, f.ToChecked ? f.RangeTo : -1};
        }
        // Differs from the -1 of an unchecked bound, so a missing column cannot pass for a filter
        // that is off.
        return {-2, -2};
    }

    // The keys a scanner sends: the prefix, the code, Enter; back once the window has handled
    // the Enter that ends the code.
    void scan(const std::string& code) {
        // EXPECT and not ASSERT: a scan whose Enter was not handled is reported with its code, and
        // the step goes on.
        EXPECT_TRUE(released_.typed(
            [&code] {
                wxUIActionSimulator keys;
                keys.Char(WXK_F9);
                keys.Text(code.c_str());
                keys.Char(WXK_RETURN);
            },
            WXK_RETURN))
            << code;
    }

    // Which window holds the focus, for a failure's message.
    static std::string focusName() {
        // FindFocus gives null when no window of the program has the focus, for instance while
        // another program is active, so that case gets its own text. The const_cast is there
        // because wxGetTopLevelParent takes a non-const window.
        const wxWindow* focus = wxWindow::FindFocus();
        return focus
                   ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + " of " +
                         wxGetTopLevelParent(const_cast<wxWindow*>(focus))->GetLabel().utf8_string()
                   : std::string("no window");
    }

    // The main window active with the keyboard in its table, where a scanner types.
    static void focusTheTable(TDbEditorForm& form) {
        // Simulated keys go to whichever window holds the keyboard, and raising a window takes
        // effect through later events. The wait therefore has to succeed before a key is sent, or
        // the keys could land elsewhere.
        wxWindow* table = &form.grid();
        wxWindow* grid = form.grid().GetGridWindow();
        form.Raise();
        grid->SetFocus();
        // The toolkit names the table itself as holding the focus of its grid window.
        ASSERT_TRUE(waitFor([&] {
            const wxWindow* focus = wxWindow::FindFocus();
            return form.IsActive() && (focus == grid || focus == table);
        })) << "the main window's table never held the keyboard: the window active "
            << form.IsActive() << ", the focus in " << focusName();
    }

    // Opens the stocktakes window and waits until its rows are in.
    static void openStocktakes(TMainModule& module) {
        // Open returns before the rows are there. The data set may still be null at first, so the
        // wait tests the pointer, then that it is active, then that the producer's run has ended
        // with state 0.
        module.SpisyDb->Open();
        ASSERT_TRUE(waitFor([&module] {
            TDataSet* rows = module.SpisyDb->dataSource()->DataSet();
            return rows && rows->Active() && module.SpisyDb->sqlProducer()->state() == 0;
        })) << "the stocktakes never came in";
    }

    // Closes the stocktakes window; the toolkit deletes it once the posted work has run.
    static void closeStocktakes(TMainModule& module) {
        module.SpisyDb->Close();
        processPending();
    }

    KeyReleases released_;
    // Declared before installed_, so it is destroyed after it: the prompter stays valid for as
    // long as it is installed.
    RecordingPrompter prompter_;
    ScopedPrompter installed_{prompter_};
    // Held by pointer so that it can be made after the base's SetUp and ended before the base's
    // TearDown, which a plain member could not do.
    std::unique_ptr<DialogLibraryStandIn> standIn_;
};

// The "q" proves that ordinary keys reach the grid, and the "w" that they do so again after the
// scan. A final text of exactly "qw" means no character of "it0012" got through, nor the Enter,
// which would count as a character here.
TEST_F(RegisterWindows, AScanFiltersTheMainWindowAndNoneOfItsKeysReachTheGrid) {
    std::string typed;
    std::pair<double, double> filter;
    Lines ids;
    runWith([&](TMainModule&, TDbEditorForm& form) {
        wxWindow* grid = form.grid().GetGridWindow();
        // `typed` is declared outside runWith because this handler keeps a reference to it for as
        // long as the grid lives.
        grid->Bind(wxEVT_CHAR, [&typed](wxKeyEvent& event) {
            // The prefix key itself is left to the window; only typed characters count.
            if (event.GetUnicodeKey() != WXK_NONE)
                typed += static_cast<char>(event.GetUnicodeKey());
            // Without Skip the event would end here, and the grid's own key handling would not
            // run.
            event.Skip();
        });
        focusTheTable(form);
        wxUIActionSimulator keys;
        keys.Char('q');
        ASSERT_TRUE(waitFor([&typed] { return typed.find('q') != std::string::npos; }))
            << "the q never reached the table";
        scan("it0012");
        // The scan returns when its Enter is handled, while the filtered rows are still being
        // read, so the run has to end before they are looked at.
        EXPECT_TRUE(waitFor([&] { return form.producer().state() == 0; }, 60000))
            << "the view's run never ended";
        // Runs the work posted at the end of the run, so that the new rows are in place before
        // they are compared.
        processPending();
        keys.Char('w');
        ASSERT_TRUE(waitFor([&typed] { return typed.find('w') != std::string::npos; }))
            << "the w never reached the table";
        filter = idFilter(form);
        ids = column(*form.dataSource().DataSet(), "ID Przedmiotu");
    });
    EXPECT_EQ(typed, "qw");
    // The prefix "it" is taken off and "0012" is read as the number 12, set as both the lower and
    // the upper bound.
    EXPECT_EQ(filter, std::make_pair(12.0, 12.0));
    EXPECT_EQ(ids, Lines{"12"});
    EXPECT_EQ(messages(), Lines{});
}

// The two codes fail at different checks: "xy12" has no known prefix, while "it12a" passes the
// prefix check and fails on the letter among its digits. The filter stays at -1 on both sides, so
// neither code was applied in part.
TEST_F(RegisterWindows, ABadCodeIsToldAndChangesNothing) {
    std::pair<double, double> filter;
    runWith([&](TMainModule&, TDbEditorForm& form) {
        focusTheTable(form);
        scan("xy12");
        scan("it12a");
        filter = idFilter(form);
    });
    EXPECT_EQ(messages(),
              (Lines{"Kod kreskowy jest nieprawidłowy.\nNie zawiera wymaganego prefiksu.",
                     "Kod kreskowy jest nieprawidłowy.\nWartość kodu powinna zawierać tylko "
                     "cyfry."}));
    EXPECT_EQ(filter, std::make_pair(-1.0, -1.0));
}

// "plBIU/101" sets the place for scanner work and shows one message; "it0999" is not in the
// register, so the entry dialog opens with that place filled in. The first scripted dialog belongs
// to the scan, the second to the addition by hand, and both are cancelled.
TEST_F(RegisterWindows, APlaceThenAnUnknownIdStartsTheEntryOfThatItemThereOnce) {
    FakeDialogFactory dialogs;
    Lines scanned;
    Lines later;
    std::string presetId;
    dialogs.script({
        [&](FakePropertiesDialog& d) {
            scanned = {d.getValue("Budynek"), d.getValue("Pomieszczenie")};
            return Press::Cancel;
        },
        [&](FakePropertiesDialog& d) {
            // The second dialog may lack these fields. The placeholder keeps two entries in
            // `later`, so the indexes used below stay valid.
            for (const char* name : {"Budynek", "Pomieszczenie"})
                later.push_back(d.hasField(name) ? d.getValue(name) : "<no field>");
            return Press::Cancel;
        },
    });
    runWith([&](TMainModule& module, TDbEditorForm& form) {
        // Installed for the length of the step, while `dialogs` itself lives on outside it, so its
        // script can still be checked after the program ends.
        ScopedPropertiesDialogFactory installed(dialogs);
        focusTheTable(form);
        scan("plBIU/101");
        scan("it0999");
        ASSERT_NE(module.ExistingItemOp, nullptr);
        // Copied before perform(""), which starts the same operation with an empty id.
        presetId = module.ExistingItemOp->presetItemId();
        // The next addition by hand starts from the operation's own values.
        module.ExistingItemOp->perform("");
    });
    EXPECT_EQ(messages(), Lines{"Zmieniono lokalizację dla operacji czytnikiem.\n"
                                "Budynek: Biurowiec\nPomieszczenie: Pokój 101\n"});
    EXPECT_EQ(presetId, "999");
    EXPECT_EQ(scanned, (Lines{"Biurowiec", "Pokój 101"}));
    // Stops before the indexing below if the second dialog did not open and the list stayed empty.
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NE(later[0], "Biurowiec");
    EXPECT_NE(later[1], "Pokój 101");
    EXPECT_TRUE(dialogs.scriptDone());
}

// A place, then an item the register holds: the view is filtered to it, and once its rows are
// in (from the event that brings them, not a wait inside the scan) the item's relocation opens
// with the scanned place.
TEST_F(RegisterWindows, APlaceThenAKnownIdMovesThatItemThereOnceItsRowIsIn) {
    FakeDialogFactory dialogs;
    Lines scanned;
    std::string selected;
    dialogs.script({
        [&](FakePropertiesDialog& d) {
            scanned = {d.getValue("Budynek"), d.getValue("Pomieszczenie")};
            return Press::Cancel;
        },
    });
    runWith([&](TMainModule&, TDbEditorForm& form) {
        ScopedPropertiesDialogFactory installed(dialogs);
        focusTheTable(form);
        scan("plBIU/101");
        scan("it0012");
        // The dialog opens from a later event, so the scan returning says nothing about it;
        // waiting for the script to be used up does.
        ASSERT_TRUE(waitFor([&] { return dialogs.scriptDone(); })) << "the relocation never opened";
        // Read inside the step, while the window that owns the data set still exists. It shows
        // that the relocation was opened with item 12 as the current row.
        selected = form.dataSource().DataSet()->FieldByName("ID Przedmiotu").AsString();
    });
    EXPECT_EQ(scanned, (Lines{"Biurowiec", "Pokój 101"}));
    EXPECT_EQ(selected, "12");
}

TEST_F(RegisterWindows, WithoutTheRightAScanStartsNothing) {
    // Replaces the "1" from SetUp, and does so before the program starts.
    standIn_->script("check_object_access", "0");
    FakeDialogFactory dialogs;
    runWith([&](TMainModule& module, TDbEditorForm& form) {
        ScopedPropertiesDialogFactory installed(dialogs);
        focusTheTable(form);
        scan("it0999");
        // The right is checked before the operation object is made, so a refused scan leaves the
        // pointer null.
        EXPECT_EQ(module.ExistingItemOp, nullptr);
    });
    EXPECT_EQ(messages(), Lines{"Brak uprawnień do tej operacji."});
    EXPECT_EQ(dialogs.created, 0);
}

// Inserting a stocktake saves the main window's view under the stocktake's name. The second
// insertion of "2011" is refused, and the first saved view must survive it unchanged.
TEST_F(RegisterWindows, ANewStocktakeKeepsTheMainViewAndADuplicateLeavesItAlone) {
    std::string first;
    int duplicate = -1;
    runWith([&](TMainModule& module, TDbEditorForm& form) {
        openStocktakes(module);
        // Shows that the view found after the insertion was written by that insertion.
        EXPECT_EQ(savedView("#SPIS_2011"), "");
        ASSERT_EQ(insertStocktake(module, "2011"), 0);
        first = savedView("#SPIS_2011");
        // The main window changes; a second stocktake of that name cannot be stored.
        TSqlUnitDef* unit = form.producer().Units().Items(0);
        // The main view must now differ from the saved one. Otherwise a refused insertion that
        // still saved it would write the same text and go unnoticed.
        unit->FilterSettings().FromChecked = true;
        unit->FilterSettings().RangeFrom = 5;
        duplicate = insertStocktake(module, "2011");
        closeStocktakes(module);
    });
    EXPECT_NE(first, "");
    EXPECT_EQ(duplicate, 2);
    EXPECT_EQ(savedView("#SPIS_2011"), first);
    EXPECT_EQ(rows("SELECT \"Nazwa\" FROM \"Spisy\" WHERE \"Nazwa\" = '2011' AND \"Data "
                   "zakończenia\" IS NULL"),
              Lines{"2011"});
}

// A click on "Komisje" before the view's worker has brought the stocktakes: no current
// stocktake, so no committees window, and the program goes on.
TEST_F(RegisterWindows, CommitteesBeforeTheStocktakesAreReadOpenNothing) {
    bool opened = false;
    // Starts as true so that the check fails if the step did not get as far as reading the real
    // value.
    bool readBefore = true;
    runWith([&](TMainModule& module, TDbEditorForm&) {
        module.SpisyDb->Open();
        // The rows arrive through the event loop, which has not turned since.
        readBefore = module.SpisyDb->dataSource()->DataSet() != nullptr;
        // Has to exist before the click, because a committees window opened by mistake would block
        // inside that call.
        WhenModalWindow look([&](TDbEditorForm&) { opened = true; });
        module.CommitteesButtonClick(nullptr);
        // The run is allowed to finish before the window closes. `look` is still in place
        // meanwhile, so a committees window that opened late would be caught too.
        EXPECT_TRUE(waitFor([&] { return module.SpisyDb->sqlProducer()->state() == 0; }, 60000))
            << "the view's run never ended";
        processPending();
        closeStocktakes(module);
    });
    EXPECT_FALSE(readBefore);
    EXPECT_FALSE(opened);
}

TEST_F(RegisterWindows, AStocktakeClosesOnceAndItsCommitteesFollow) {
    std::vector<TASDbEditorFuncs> functions;
    Lines captions;
    Lines closed;
    runWith([&](TMainModule& module, TDbEditorForm&) {
        openStocktakes(module);
        // Used after each closing of the stocktake and after the refresh: the rows are being read
        // again, and the next look needs them in place.
        auto settle = [&module] {
            EXPECT_TRUE(waitFor([&] { return module.SpisyDb->sqlProducer()->state() == 0; }, 60000))
                << "the view's run never ended";
            processPending();
        };
        auto lookAtCommittees = [&] {
            // The current row is chosen afresh for each look, since the rows are read again in
            // between and the handlers work on the current one.
            selectRow(*module.SpisyDb->query(), "Nazwa", "Inwentaryzacja roczna 2024");
            WhenModalWindow look([&](TDbEditorForm& committees) {
                captions.push_back(committees.GetTitle().utf8_string());
                // Read while the committees window is still up, because the step runs before
                // EndModal.
                functions.push_back(module.KomisjeDb->Functions);
            });
            module.CommitteesButtonClick(nullptr);
        };
        lookAtCommittees();
        module.FinishButtonClick(nullptr);
        settle();
        lookAtCommittees();
        // The stocktake is closed by now, so this second click changes nothing and accounts for
        // the one message expected below.
        module.FinishButtonClick(nullptr);
        settle();
        lookAtCommittees();
        // The comparison is made by the server, with its own date, and the cast turns the result
        // into "true". One line is expected because the sample has one stocktake.
        closed = rows("SELECT (\"Data zakończenia\" = CURRENT_DATE AND \"Czas zakończenia\" IS "
                      "NOT NULL)::text FROM \"Spisy\"");
        // Opened again, it offers all three again.
        db().execute("UPDATE \"Spisy\" SET \"Data zakończenia\" = NULL");
        // The UPDATE went straight to the database, so the open window shows the old end date
        // until it reads again.
        module.SpisyDb->refresh();
        settle();
        lookAtCommittees();
        closeStocktakes(module);
    });
    // Masks out the three changing rights, so other bits in Functions do not affect the checks.
    // The four looks expect all three, none, none, and all three again.
    const TASDbEditorFuncs changes =
        funcBit(dfAddingRecords) | funcBit(dfDeletingRecords) | funcBit(dfEditingRecords);
    // The indexes below rely on this; `captions` is filled in the same step, so it has as many
    // entries.
    ASSERT_EQ(functions.size(), 4u);
    EXPECT_EQ(functions[0] & changes, changes);
    EXPECT_EQ(functions[1] & changes, 0);
    EXPECT_EQ(functions[2] & changes, 0);
    EXPECT_EQ(functions[3] & changes, changes);
    EXPECT_EQ(captions[0], "Komisje - Inwentaryzacja roczna 2024");
    EXPECT_EQ(messages(), Lines{"Spis jest już zamknięty!"});
    EXPECT_EQ(closed, Lines{"true"});
}

TEST_F(RegisterWindows, AnEmptyStocktakesTableAsksForAStocktakeFirst) {
    // Removes the stocktake that SetUp has just loaded, before the program starts and reads the
    // table.
    db().execute("DELETE FROM \"Spisy\"");
    runWith([&](TMainModule& module, TDbEditorForm&) {
        openStocktakes(module);
        module.DifferencesButtonClick(nullptr);
        module.StocktakeSheetButtonClick(nullptr);
        module.FinishButtonClick(nullptr);
        closeStocktakes(module);
    });
    // Three clicks give two messages, so one handler stays silent on an empty table; the list does
    // not show which.
    EXPECT_EQ(messages(),
              (Lines{"Musisz najpierw zdefiniować spis!", "Musisz najpierw zdefiniować spis!"}));
}

TEST_F(RegisterWindows, ARefusedStocktakeDeletionKeepsItsCommittees) {
    // The exception is raised before a row is deleted, so the whole DELETE fails. OR REPLACE copes
    // with a function left by a run that broke off.
    db().execute("CREATE OR REPLACE FUNCTION keep_stocktakes() RETURNS trigger AS $$ BEGIN "
                 "RAISE EXCEPTION 'stocktakes are kept'; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER keep_stocktakes BEFORE DELETE ON \"Spisy\" FOR EACH ROW "
                 "EXECUTE FUNCTION keep_stocktakes()");
    // Answers the question whether to delete; the second message is the report of the failure.
    prompter_.script({tavelon::platform::Answer::Yes});
    runWith([&](TMainModule& module, TDbEditorForm&) {
        openStocktakes(module);
        selectRow(*module.SpisyDb->query(), "Nazwa", "Inwentaryzacja roczna 2024");
        module.SpisyDb->form()->deleteClick();
        closeStocktakes(module);
    });
    EXPECT_EQ(messages(),
              (Lines{"Czy napewno usunąć ten rekord?", "Problem z usunięciem rekordu."}));
    // Checks the order of work: if the committees were removed separately before the stocktake,
    // the refusal would come too late and this would not be 2.
    EXPECT_EQ(rows("SELECT count(*) FROM \"Komisje\""), Lines{"2"});
    EXPECT_EQ(rows("SELECT count(*) FROM \"Spisy\""), Lines{"1"});
}

// Saves a view filtered to ids 5 to 7 with stocktake "2011", switches the filter off, then asks
// for both reports. The difference report must bring 5 to 7 back and receive the same condition
// text, although the main window had moved on.
TEST_F(RegisterWindows, TheReportsTakeTheFilterOfTheStocktakesView) {
    std::string where;
    std::pair<double, double> afterReport;
    Lines calls;
    runWith([&](TMainModule& module, TDbEditorForm& form) {
        openStocktakes(module);
        TSqlUnitDef* id = nullptr;
        for (int i = 0; i < form.producer().Units().Count(); ++i)
            if (form.producer().Units().Items(i)->DisplayName() == "ID Przedmiotu")
                id = form.producer().Units().Items(i);
        ASSERT_NE(id, nullptr);
        id->FilterSettings().FromChecked = true;
        id->FilterSettings().RangeFrom = 5;
        id->FilterSettings().ToChecked = true;
        id->FilterSettings().RangeTo = 7;
        where = form.producer().generateWhereParams();
        ASSERT_EQ(insertStocktake(module, "2011"), 0);
        // The main window moves on; the stocktake's report brings its view back.
        id->FilterSettings().FromChecked = false;
        id->FilterSettings().ToChecked = false;
        module.SpisyDb->refresh();
        EXPECT_TRUE(waitFor([&] { return module.SpisyDb->sqlProducer()->state() == 0; }, 60000))
            << "the view's run never ended";
        processPending();
        selectRow(*module.SpisyDb->query(), "Nazwa", "2011");
        // Marks where the recorded calls stand before the clicks, so that those made at start-up
        // are cut off below.
        const std::size_t before = standIn_->calls().size();
        module.DifferencesButtonClick(nullptr);
        module.StocktakeSheetButtonClick(nullptr);
        // Bringing the saved view back makes the main window read again, and that run has to end
        // before the filter is read and the windows close.
        EXPECT_TRUE(waitFor([&] { return form.producer().state() == 0; }, 60000))
            << "the view's run never ended";
        processPending();
        afterReport = idFilter(form);
        calls = standIn_->calls();
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
        closeStocktakes(module);
    });
    // Guards the comparison below: with an empty condition, a report that lost its filter would
    // still match.
    EXPECT_NE(where, "");
    EXPECT_EQ(afterReport, std::make_pair(5.0, 7.0));
    // Keeps the calls whose text contains "report_dialog(", so a sheet report recorded under such
    // a name would show up as a second entry.
    Lines reports;
    for (const std::string& call : calls)
        if (call.find("report_dialog(") != std::string::npos)
            reports.push_back(call);
    EXPECT_EQ(reports,
              Lines{"differences_report_dialog(\"2011\", " + recordedText(where) + ", 1)"});
    // The sheet needs a closed stocktake.
    EXPECT_EQ(messages(), Lines{"Spis nie jest zamknięty!"});
}

} // namespace
