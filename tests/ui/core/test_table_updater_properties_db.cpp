// The library updater's properties dialog (built from the units, dependent fields, values and
// change marks) and its outside check and choice functions, against the real server with a
// scripted dialog and the test library of outside functions.
#include "platform/odbc/odbc_error.h"
#include "platform/paths.h"
#include "platform/plugin_library.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "tavelon/test/waiting_window.h"
#include "tests/ui/core/description_fixture.h"
#include "tests/ui/core/fake_properties_dialog.h"
#include "tests/ui/core/statement_log.h"
#include "ui/core/database.h"
#include "ui/core/outside_functions.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace {

using Strings = std::vector<std::string>;

constexpr const char* outside = "libtavelon_test_outside.so";

std::string text(const wxString& s) {
    return s.utf8_string();
}

class UpdaterDialog : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"S\" (\"ID\" INTEGER, \"Rodzaj\" VARCHAR(20), "
                     "\"Opis\" VARCHAR(40), \"Pow\" NUMERIC(11,2), \"Grupa\" VARCHAR(10), "
                     "\"Klasa\" VARCHAR(10), \"Symbol\" VARCHAR(10), \"Stawka\" NUMERIC(11,2), "
                     "\"Uwagi\" TEXT)");
        const std::vector<Strings> rows = {
            {"ID", "Type", "integer"},      {"ID", "PrimaryKey", "1"},
            {"Rodzaj", "Type", "string"},   {"Opis", "Type", "string"},
            {"Pow", "Type", "currency"},    {"Grupa", "Type", "string"},
            {"Klasa", "Type", "string"},    {"Symbol", "Type", "string"},
            {"Stawka", "Type", "currency"}, {"Uwagi", "Type", "text"},
        };
        for (const Strings& row : rows)
            describe("S", row[0], row[1], row[2]);

        // Every statement on the table as the server received it.
        log_.emplace(db(), Strings{"S"});
    }

    // The definition, read after the test's descriptions.
    TableDefinition& def() {
        if (!def_)
            def_ = std::make_unique<TableDefinition>(database(), "S");
        return *def_;
    }
    void TearDown() override {
        def_.reset();
        log_.reset();
        DescriptionTest::TearDown();
    }

    // Only these columns are fields of the dialog; the others are not written.
    void onlyFields(TableUpdater& updater, const Strings& fields) {
        for (TableUpdaterUnit& unit : *updater.columns())
            unit.setModifyType(std::find(fields.begin(), fields.end(), text(unit.displayName())) !=
                                       fields.end()
                                   ? mtWithDialog
                                   : mtNone);
    }

    // The statements the server ran since the last call, bound parameters shown as "?".
    Strings statements() { return log_->take(); }
    std::size_t rowCount() {
        return static_cast<std::size_t>(
            db().query("SELECT COUNT(*) FROM \"S\"").at(0, 0).integer());
    }
    // The texts of the toolkit's error log.
    static Strings errors(const LogCapture& log) {
        Strings result;
        for (const auto& [level, message] : log.records())
            if (level == wxLOG_Error)
                result.push_back(text(message));
        return result;
    }

    FakeDialogFactory dialogs_;

private:
    std::unique_ptr<TableDefinition> def_;
    std::optional<tavelon::test::StatementLog> log_;
};

TEST_F(UpdaterDialog, FieldsFollowTheUnitsWithTheirRestrictionsAndStartValues) {
    db().execute("UPDATE \"_SD\" SET \"Value\" = 'autoinc' WHERE \"Section\" = 'ID' AND "
                 "\"Key\" = 'Type'");
    describe("S", "Pow", "Calculated", "1");
    describe("S", "Rodzaj", "Required", "1");
    describe("S", "Rodzaj", "Max", "20");
    describe("S", "Rodzaj", "Default", "Lokal");
    describe("S", "Opis", "Default", "bez opisu");
    describe("S", "Stawka", "Min", "0");
    describe("S", "Stawka", "Max", "100");
    describe("S", "Symbol", "LookupTable", "SELECT 'a' UNION ALL SELECT 'b'");
    TableUpdater updater(&def());
    updater.setColumnModifyType("Grupa", mtDirectValue);
    updater.setColumnModifyType("Klasa", mtWithDialog);
    updater.setColumnModifyType("Uwagi", mtCurrDate);
    // A value the caller set wins over the default.
    updater.setColumnValue("Opis", wxString("od wołającego"));

    dialogs_.then([&](FakePropertiesDialog& dialog) {
        const PropertiesDialogUnit* kind = findByAlias(dialog.units(), "Rodzaj");
        const PropertiesDialogUnit* rate = findByAlias(dialog.units(), "Stawka");
        const PropertiesDialogUnit* symbol = findByAlias(dialog.units(), "Symbol");
        EXPECT_TRUE(kind->required());
        EXPECT_EQ(kind->stringRestrictions().maxLength(), 20);
        EXPECT_EQ(rate->type(), ftCurrency);
        EXPECT_FLOAT_EQ(rate->numberRestrictions().min(), 0);
        EXPECT_FLOAT_EQ(rate->numberRestrictions().max(), 100);
        EXPECT_FALSE(rate->isList());
        EXPECT_TRUE(symbol->isList());
        EXPECT_EQ(text(wxJoin(symbol->values(), ',')), "a,b");
        dialog.type("Rodzaj", wxVariant(wxString("Budynek")));
        dialog.type("Symbol", wxVariant(wxString("b")));
        return true;
    });
    dialogs_.thenCancel();
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    ASSERT_EQ(dialogs_.record.shown.size(), 1u);
    // Calculated and automatic-number columns and those with other modify types never show.
    EXPECT_EQ(dialogs_.record.shown[0].fields,
              (Strings{"Rodzaj=Lokal", "Opis=od wołającego", "Klasa=", "Symbol=", "Stawka="}));
    EXPECT_EQ(db().query("SELECT \"Rodzaj\", \"Opis\", \"Symbol\" FROM \"S\"").at(0, 0).toString(),
              "Budynek");

    // The next insertion shows the values of this one where they are set.
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_EQ(dialogs_.record.shown[1].fields,
              (Strings{"Rodzaj=Budynek", "Opis=od wołającego", "Klasa=", "Symbol=b", "Stawka="}));
}

TEST_F(UpdaterDialog, AModificationShowsTheCurrentRowAndWritesOnlyTheChangedFields) {
    db().execute("INSERT INTO \"S\" (\"ID\", \"Rodzaj\", \"Opis\", \"Pow\", \"Uwagi\") "
                 "VALUES (1, 'Lokal', 'stary', 10, 'notatka')");
    describe("S", "Opis", "Default", "domyślny");
    describe("S", "Opis", "VerifyDllFile", outside);
    describe("S", "Opis", "VerifyDllFunc", "tavelon_test_check");
    statements();
    TableUpdater updater(&def());
    updater.setUpdateKind(ukModify);
    updater.setVerifyWithDynLibs(true);
    onlyFields(updater, {"Rodzaj", "Opis", "Pow", "Uwagi"});
    updater.setColumnModifyType("Rodzaj", mtFromTable);
    updater.setColumnModifyType("Opis", mtFromTable);
    updater.setColumnModifyType("Pow", mtFromTable);
    updater.setColumnModifyType("Uwagi", mtFromTable);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"S\""));
    updater.setTargetRow(0);

    LogCapture log;
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("Opis", wxVariant(wxString("zły!")));
        return true;
    });
    // Confirmed unchanged: rejected again with the same message.
    dialogs_.thenOk();
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("Opis", wxVariant(wxString("nowy")));
        dialog.type("Pow", wxVariant(12.5));
        return true;
    });
    ASSERT_EQ(updater.execute(), 0) << database().lastError();

    ASSERT_EQ(dialogs_.record.shown.size(), 3u);
    // The current row, not the default; then the values as the user left them, with the marks.
    EXPECT_EQ(dialogs_.record.shown[0].fields,
              (Strings{"Rodzaj=Lokal", "Opis=stary", "Pow=10", "Uwagi=notatka"}));
    EXPECT_EQ(dialogs_.record.shown[1].fields,
              (Strings{"Rodzaj=Lokal", "Opis=zły!*", "Pow=10", "Uwagi=notatka"}));
    EXPECT_EQ(dialogs_.record.shown[2].fields, dialogs_.record.shown[1].fields);
    EXPECT_EQ(errors(log), (Strings{"Odrzucono: zły!", "Odrzucono: zły!"}));
    // Neither the untouched text column's marker nor its parameter.
    EXPECT_EQ(statements(), (Strings{"UPDATE \"S\" SET \"Opis\"='nowy',\"Pow\"=12.50 WHERE "
                                     "\"ID\"=1"}));
    auto rs = db().query("SELECT \"Opis\", \"Pow\", \"Uwagi\" FROM \"S\"");
    EXPECT_EQ(rs.at(0, 0).toString(), "nowy");
    EXPECT_EQ(rs.at(0, 1).toString(), "12.50");
    EXPECT_EQ(rs.at(0, 2).toString(), "notatka");
}

// Another user's unfinished change holds the record: the write waits for it on the progress
// window, which says so at once, and its Cancel ends the wait on the server, nothing written.
TEST_F(UpdaterDialog, AWaitForAnotherUsersRecordIsShownAndItsCancelWritesNothing) {
    db().execute("INSERT INTO \"S\" (\"ID\", \"Rodzaj\", \"Opis\", \"Pow\") "
                 "VALUES (1, 'Lokal', 'stary', 10)");
    TableUpdater updater(&def());
    updater.setUpdateKind(ukModify);
    onlyFields(updater, {"Rodzaj", "Opis", "Pow"});
    for (const char* column : {"Rodzaj", "Opis", "Pow"})
        updater.setColumnModifyType(column, mtFromTable);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"S\""));
    updater.setTargetRow(0);
    Query pid = database().openRowQuery("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.next());
    const std::string backend = pid[1u].MakeString().utf8_string();
    auto other = connect();
    // A write that never answered while it waited still ends, and fails, once the server ends
    // the other session.
    other->execute("SET idle_in_transaction_session_timeout = '60s'");
    other->setAutoCommit(false);
    auto observer = connect();
    tavelon::test::WaitingWindow window;
    bool sawWaiting = false;
    window.goesOn = [&] {
        sawWaiting = sawWaiting || observer->query("SELECT count(*) FROM pg_locks WHERE NOT "
                                                   "granted AND pid = " +
                                                   backend)
                                           .at(0, 0)
                                           .toString() != "0";
        return !sawWaiting;
    };
    const tavelon::platform::ScopedProgressSink shownOn(window);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        other->execute("UPDATE \"S\" SET \"Pow\"=20 WHERE \"ID\"=1");
        dialog.type("Opis", wxVariant(wxString("nowy")));
        return true;
    });

    EXPECT_EQ(updater.execute(), 1);
    EXPECT_TRUE(sawWaiting) << "cancelled before the write waited on the server";
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].message.rfind(
                  "Oczekiwanie na innego użytkownika, który używa tego rekordu.", 0),
              0u)
        << window.shown[0].message;
    EXPECT_EQ(window.ended, 1);
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text,
              "Przerwano: inny użytkownik używa tego rekordu. Nic nie zostało zapisane.");
    EXPECT_FALSE(database().inTransaction());
    other->rollback();
    auto rs = db().query("SELECT \"Opis\", \"Pow\" FROM \"S\"");
    EXPECT_EQ(rs.at(0, 0).toString() + " " + rs.at(0, 1).toString(), "stary 10.00");
}

// Two users edit one record: this dialog was built from a version the other user replaced
// while it was open. Nothing of either is lost: the dialog asks again over the newer version
// with this user's change still in it, says what the other user changed, and OK writes it.
TEST_F(UpdaterDialog, ARecordChangedByAnotherUserWhileItsDialogIsOpenIsAskedAgainOverIt) {
    db().execute("INSERT INTO \"S\" (\"ID\", \"Rodzaj\", \"Opis\", \"Pow\") "
                 "VALUES (1, 'Lokal', 'stary', 10)");
    statements();
    TableUpdater updater(&def());
    updater.setUpdateKind(ukModify);
    onlyFields(updater, {"Rodzaj", "Opis", "Pow"});
    for (const char* column : {"Rodzaj", "Opis", "Pow"})
        updater.setColumnModifyType(column, mtFromTable);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"S\""));
    updater.setTargetRow(0);
    auto other = connect();
    other->execute("SET lock_timeout = '1s'");
    auto stored = [this] {
        auto rs = db().query("SELECT \"Opis\", \"Pow\" FROM \"S\"");
        return rs.at(0, 0).toString() + " " + rs.at(0, 1).toString();
    };
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);

    dialogs_.then([&](FakePropertiesDialog& dialog) {
        other->execute("UPDATE \"S\" SET \"Pow\"=20 WHERE \"ID\"=1");
        dialog.type("Opis", wxVariant(wxString("nowy")));
        return true;
    });
    dialogs_.thenOk();
    {
        LogCapture log;
        ASSERT_EQ(updater.execute(), 0) << database().lastError();
        EXPECT_EQ(errors(log), Strings{});
    }
    ASSERT_EQ(dialogs_.record.shown.size(), 2u);
    // The other user's amount and this user's description, still marked as changed.
    EXPECT_EQ(dialogs_.record.shown[1].fields, (Strings{"Rodzaj=Lokal", "Opis=nowy*", "Pow=20"}));
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("Rekord zmienił w tym czasie inny użytkownik."), std::string::npos)
        << calls[0].text;
    EXPECT_NE(calls[0].text.find("Pow: „10,00” → „20,00”"), std::string::npos) << calls[0].text;
    EXPECT_EQ(calls[0].text.find("Opis:"), std::string::npos) << calls[0].text;
    EXPECT_EQ(statements(), (Strings{"UPDATE \"S\" SET \"Pow\"=20 WHERE \"ID\"=1",
                                     "UPDATE \"S\" SET \"Opis\"='nowy' WHERE \"ID\"=1"}));
    EXPECT_EQ(stored(), "nowy 20.00");

    // Cancelled when asked again: nothing of this user's is written, the other's stays.
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        other->execute("UPDATE \"S\" SET \"Pow\"=30 WHERE \"ID\"=1");
        dialog.type("Opis", wxVariant(wxString("inny")));
        return true;
    });
    dialogs_.thenCancel();
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_EQ(stored(), "nowy 30.00");

    // A record deleted meanwhile cannot be asked about again: refused, nothing written.
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        other->execute("DELETE FROM \"S\" WHERE \"ID\"=1");
        dialog.type("Opis", wxVariant(wxString("nowy")));
        return true;
    });
    {
        LogCapture log;
        EXPECT_EQ(updater.execute(), 2);
        EXPECT_EQ(errors(log), (Strings{"The record was changed by another user while it was "
                                        "being edited. The change was not saved."}));
    }
    EXPECT_EQ(rowCount(), 0u);
}

TEST_F(UpdaterDialog, EnablingAndRequirementFollowTheControllingFieldExactly) {
    describe("S", "Rodzaj", "Default", "Lokal");
    describe("S", "Opis", "CondEnblField", "Rodzaj");
    describe("S", "Opis", "CondEnblVal", "Budynek,Lokal");
    describe("S", "Pow", "CondReqField", "Rodzaj");
    describe("S", "Pow", "CondReqVal", "Budynek");
    // A rule naming a field by another spelling is no rule.
    describe("S", "Grupa", "CondEnblField", "rodzaj");
    describe("S", "Grupa", "CondEnblVal", "Budynek");
    TableUpdater updater(&def());
    onlyFields(updater, {"Rodzaj", "Opis", "Pow", "Grupa"});
    int changes = 0;
    struct Counter {
        int& count;
        void changed(PropertiesDialog*) { ++count; }
    } counter{changes};
    updater.dialogUnitValueChanged.connect(&counter, &Counter::changed);

    struct Case {
        const char* rodzaj;
        bool enabled;
        bool required;
    };
    const Case cases[] = {
        {"Budynek", true, true}, {"Lokal", true, false},          {"budynek", false, false},
        {"LOKAL", false, false}, {"Budynek ", false, false},      {"", false, false},
        {"Grunt", false, false}, {"Budynek,Lokal", false, false},
    };
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        // Already in the state of the start values as the dialog opens: one call per field.
        EXPECT_EQ(changes, 4);
        EXPECT_TRUE(dialog.isEnabled("Opis"));
        EXPECT_FALSE(findByAlias(dialog.units(), "Pow")->required());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rodzaj);
            dialog.type("Rodzaj", wxVariant(wxString("Lokal")));
            dialog.type("Opis", wxVariant(wxString("tekst")));
            dialog.type("Rodzaj", wxVariant(utf8(c.rodzaj)));
            EXPECT_EQ(dialog.isEnabled("Opis"), c.enabled);
            // A field that is disabled is emptied.
            EXPECT_EQ(text(dialog.getValue("Opis")), c.enabled ? "tekst" : "");
            EXPECT_EQ(findByAlias(dialog.units(), "Pow")->required(), c.required);
            EXPECT_TRUE(dialog.isEnabled("Grupa"));
        }
        return false;
    });
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_EQ(changes, 4 + 3 * static_cast<int>(std::size(cases)));
    EXPECT_EQ(rowCount(), 0u);
}

class UpdaterDialogLookups : public UpdaterDialog {
protected:
    void SetUp() override {
        UpdaterDialog::SetUp();
        // The class list depends on the group, the group list on the kind.
        for (const auto& [table, values] : std::map<std::string, Strings>{{"KL_1", {"101", "102"}},
                                                                          {"KL_2", {"201"}},
                                                                          {"GR_Lokal", {"1", "2"}},
                                                                          {"GR_Budynek", {"2"}}})
            createLookup(table, values);
    }
    void createLookup(const std::string& table, const Strings& values) {
        db().execute("CREATE TABLE " + quoted(table) + " (\"V\" VARCHAR(10))");
        for (const std::string& value : values)
            db().execute("INSERT INTO " + quoted(table) + " VALUES (?)", {value});
    }
    static std::string list(FakePropertiesDialog& dialog, const char* name) {
        std::string joined;
        for (const wxString& value : findByAlias(dialog.units(), name)->values())
            joined += (joined.empty() ? "" : ",") + text(value);
        return joined;
    }
};

TEST_F(UpdaterDialogLookups, AListFollowsItsSuffixFieldAndKeepsItsText) {
    describe("S", "Klasa", "LookupTable", "KL");
    describe("S", "Klasa", "LookupTableSuffixField", "Grupa");
    TableUpdater updater(&def());
    onlyFields(updater, {"Grupa", "Klasa"});
    // The first list comes from the suffix field's unit value.
    updater.setColumnValue("Grupa", wxString("1"));
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        EXPECT_EQ(list(dialog, "Klasa"), "101,102");
        dialog.type("Klasa", wxVariant(wxString("102")));
        dialog.type("Grupa", wxVariant(wxString("2")));
        EXPECT_EQ(list(dialog, "Klasa"), "201");
        EXPECT_EQ(text(dialog.getValue("Klasa")), "102");
        // No table for this suffix and no fallback: no choices.
        dialog.type("Grupa", wxVariant(wxString("9")));
        EXPECT_EQ(list(dialog, "Klasa"), "");
        EXPECT_EQ(text(dialog.getValue("Klasa")), "102");
        return false;
    });
    EXPECT_EQ(updater.execute(), 1);
}

TEST_F(UpdaterDialogLookups, FieldsWhoseListsDependOnEachOtherDoNotLoop) {
    // Kind and group choose each other's lists; the class list follows the group. A list field
    // reports the text put back into it as a change, as a combo box does.
    createLookup("RO_1", {"Lokal"});
    createLookup("RO_2", {"Lokal", "Budynek"});
    describe("S", "Rodzaj", "LookupTable", "RO");
    describe("S", "Rodzaj", "LookupTableSuffixField", "Grupa");
    describe("S", "Grupa", "LookupTable", "GR");
    describe("S", "Grupa", "LookupTableSuffixField", "Rodzaj");
    describe("S", "Klasa", "LookupTable", "KL");
    describe("S", "Klasa", "LookupTableSuffixField", "Grupa");
    dialogs_.listsReportSetValue = true;
    TableUpdater updater(&def());
    onlyFields(updater, {"Rodzaj", "Grupa", "Klasa"});
    updater.setColumnValue("Rodzaj", wxString("Lokal"));
    updater.setColumnValue("Grupa", wxString("1"));
    Strings handled;
    struct Recorder {
        Strings& handled;
        void changed(PropertiesDialog*) { handled.push_back("zmiana"); }
    } recorder{handled};
    updater.dialogUnitValueChanged.connect(&recorder, &Recorder::changed);

    dialogs_.then([&](FakePropertiesDialog& dialog) {
        // Per field at the start: the field itself and, once, each field its rules touched.
        EXPECT_EQ(handled.size(), 7u);
        EXPECT_EQ(list(dialog, "Grupa"), "1,2");
        EXPECT_EQ(list(dialog, "Rodzaj"), "Lokal");
        EXPECT_EQ(list(dialog, "Klasa"), "101,102");
        handled.clear();
        dialog.type("Grupa", wxVariant(wxString("2")));
        // The kind's list changed, its text went back and was reported: that ran the group's
        // rule on the kind, but not the kind's own rule again inside it.
        EXPECT_EQ(list(dialog, "Rodzaj"), "Lokal,Budynek");
        EXPECT_EQ(list(dialog, "Klasa"), "201");
        EXPECT_EQ(list(dialog, "Grupa"), "1,2");
        EXPECT_EQ(text(dialog.getValue("Grupa")), "2");
        EXPECT_EQ(handled.size(), 3u);
        handled.clear();
        dialog.type("Rodzaj", wxVariant(wxString("Budynek")));
        EXPECT_EQ(list(dialog, "Grupa"), "2");
        EXPECT_EQ(text(dialog.getValue("Rodzaj")), "Budynek");
        EXPECT_EQ(handled.size(), 3u);
        return false;
    });
    EXPECT_EQ(updater.execute(), 1);
}

// A check function on a column: the test library's functions, or others by name.
class OutsideCheck : public UpdaterDialog {
protected:
    void check(const std::string& column, const std::string& file, const std::string& function) {
        describe("S", column, "VerifyDllFile", file);
        if (!function.empty())
            describe("S", column, "VerifyDllFunc", function);
    }
    // An insertion whose dialog asks for the key only; the other values come from the caller.
    std::unique_ptr<TableUpdater> insertion(bool verify = true) {
        auto updater = std::make_unique<TableUpdater>(&def());
        onlyFields(*updater, {"ID"});
        for (const char* column : {"Rodzaj", "Opis", "Grupa", "Symbol"})
            updater->setColumnModifyType(column, mtDirectValue);
        updater->setVerifyWithDynLibs(verify);
        return updater;
    }
    void typeKey() {
        dialogs_.then([](FakePropertiesDialog& dialog) {
            dialog.type("ID", wxVariant(1L));
            return true;
        });
    }
};

TEST_F(OutsideCheck, WithTheSwitchOffNoLibraryIsLoadedAndEveryRecordPasses) {
    check("Opis", "libbrak_tavelon.so", "brak");
    auto updater = insertion(false);
    LogCapture log;
    typeKey();
    EXPECT_EQ(updater->execute(), 0) << database().lastError();
    EXPECT_TRUE(errors(log).empty());
    EXPECT_EQ(rowCount(), 1u);
}

TEST_F(OutsideCheck, AnAcceptingCheckLetsTheRecordBeWritten) {
    check("Opis", outside, "tavelon_test_check");
    auto updater = insertion();
    updater->setColumnValue("Opis", utf8("zwykły"));
    LogCapture log;
    typeKey();
    EXPECT_EQ(updater->execute(), 0) << database().lastError();
    EXPECT_TRUE(errors(log).empty());
    EXPECT_EQ(dialogs_.record.shown.size(), 1u);
    EXPECT_EQ(rowCount(), 1u);
}

TEST_F(OutsideCheck, TheLastCheckedColumnNamesTheFunctionThatGetsAllTheValuesOnce) {
    // A function that does not exist on the earlier columns: only the last one's runs.
    check("Rodzaj", outside, "brak");
    check("Opis", "libbrak_tavelon.so", "brak");
    check("Symbol", outside, "tavelon_test_check");
    struct Case {
        const char* rodzaj;
        const char* opis;
        const char* symbol;
        const char* sent;
    };
    const Case cases[] = {
        {"a", "!", "c", "a\n!\nc"},
        {"!", "", "b", "!\n\nb"},
        // An empty first value gives no line feed before the next one.
        {"", "!", "", "!\n"},
        {"", "", "!", "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        auto updater = insertion();
        updater->setColumnValue("Rodzaj", utf8(c.rodzaj));
        updater->setColumnValue("Opis", utf8(c.opis));
        updater->setColumnValue("Symbol", utf8(c.symbol));
        // The column between them that names no check sends nothing.
        updater->setColumnValue("Grupa", wxString("nie"));
        LogCapture log;
        typeKey();
        dialogs_.thenCancel();
        EXPECT_EQ(updater->execute(), 1);
        EXPECT_EQ(errors(log), (Strings{std::string("Odrzucono: ") + c.sent}));
    }
    EXPECT_EQ(rowCount(), 0u);
}

TEST_F(OutsideCheck, ACheckThatCannotRunOrMisbehavesRejectsTheRecord) {
    const std::string real = (tavelon::platform::pluginFolder() / outside).string();
    struct Case {
        std::string file;
        const char* function;
        Strings messages;
    };
    const std::vector<Case> cases = {
        {"libbrak_tavelon.so",
         "tavelon_test_check",
         {"There was an error while loading library libbrak_tavelon.so"}},
        {outside,
         "brak",
         {"The library libtavelon_test_outside.so does not contain required "
          "function."}},
        // The test library itself, named with a folder: refused, not loaded.
        {real,
         "tavelon_test_check_accept",
         {"Outside libraries are loaded only from the plugins folder of the program, by file "
          "name: " +
              real + " is not one.",
          "There was an error while loading library " + real}},
        {"../bin/libtavelon_test_outside.so",
         "tavelon_test_check_accept",
         {"Outside libraries are loaded only from the plugins folder of the program, by file name: "
          "../bin/libtavelon_test_outside.so is not one.",
          "There was an error while loading library ../bin/libtavelon_test_outside.so"}},
        // 3000 bytes written into 1024: contained and refused.
        {outside,
         "tavelon_test_check_overlong",
         {"The function tavelon_test_check_overlong of the library libtavelon_test_outside.so "
          "wrote an answer longer than 1024 bytes."}},
        // An answer in an older code page still rejects.
        {outside, "tavelon_test_check_cp1250", {"Z?y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.function);
        db().execute("DELETE FROM \"_SD\" WHERE \"Key\" LIKE 'Verify%'");
        check("Opis", c.file, c.function);
        def().update();
        auto updater = insertion();
        updater->setColumnValue("Opis", wxString("dobry"));
        LogCapture log;
        typeKey();
        // The user may only correct the values or cancel: shown again after every OK.
        dialogs_.thenOk();
        dialogs_.thenCancel();
        dialogs_.record.shown.clear();
        EXPECT_EQ(updater->execute(), 1);
        EXPECT_EQ(dialogs_.record.shown.size(), 3u);
        Strings expected;
        for (int run = 0; run < 2; ++run)
            expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(errors(log), expected);
    }
    EXPECT_EQ(rowCount(), 0u);
}

TEST_F(OutsideCheck, ARejectedRecordTakesNoNumberSoOtherUsersWriteWhileItIsCorrected) {
    db().execute("UPDATE \"_SD\" SET \"Value\" = 'autoinc' WHERE \"Section\" = 'ID' AND "
                 "\"Key\" = 'Type'");
    check("Opis", outside, "tavelon_test_check");
    TableUpdater updater(&def());
    onlyFields(updater, {"Opis"});
    updater.setColumnModifyType("ID", mtAutoInc);
    updater.setVerifyWithDynLibs(true);
    // Another user, who waits a second at most for a lock on the table.
    auto other = connect();
    other->execute("SET lock_timeout = '1s'");
    std::string otherWrite = "not tried";
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("Opis", wxVariant(wxString("zły!")));
        return true;
    });
    dialogs_.then([&](FakePropertiesDialog& dialog) {
        // Shown again after the rejection: nothing of the table is held meanwhile.
        try {
            other->execute("INSERT INTO \"S\" (\"ID\", \"Opis\") VALUES (1, 'inny')");
            otherWrite = "written";
        } catch (const tavelon::odbc::Error& e) {
            otherWrite = e.sqlstate() + " " + e.driverMessage();
        }
        dialog.type("Opis", wxVariant(wxString("dobry")));
        return true;
    });
    LogCapture log;
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(otherWrite, "written");
    EXPECT_EQ(errors(log), (Strings{"Odrzucono: zły!"}));
    // The number is taken once the check has passed: after the other user's row.
    auto rs = db().query("SELECT \"ID\", \"Opis\" FROM \"S\" ORDER BY \"ID\"");
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.at(0, 0).toString() + " " + rs.at(0, 1).toString(), "1 inny");
    EXPECT_EQ(rs.at(1, 0).toString() + " " + rs.at(1, 1).toString(), "2 dobry");
}

// A choice function shared by a text and an amount field.
class OutsideChoice : public UpdaterDialog {
protected:
    void choose(const std::string& column, const std::string& function,
                const std::string& file = outside) {
        describe("S", column, "ChooseDllFile", file);
        describe("S", column, "ChooseDllFunc", function);
    }
    void pair(const std::string& function) {
        db().execute("DELETE FROM \"_SD\" WHERE \"Key\" LIKE 'Choose%'");
        choose("Symbol", function);
        choose("Stawka", function);
        def().update();
    }
    // Runs a dialog with the pair's fields and the kind; the step acts as the user.
    void run(const std::function<void(FakePropertiesDialog&)>& step,
             UpdaterModifyType amountType = mtWithDialog) {
        TableUpdater updater(&def());
        onlyFields(updater, {"Rodzaj", "Symbol", "Stawka"});
        updater.setColumnModifyType("Stawka", amountType);
        dialogs_.then([&](FakePropertiesDialog& dialog) {
            step(dialog);
            return false;
        });
        EXPECT_EQ(updater.execute(), 1);
    }
    static Strings fields(FakePropertiesDialog& dialog) {
        return {text(dialog.getValue("Symbol")), text(dialog.getValue("Stawka"))};
    }
    static void enter(FakePropertiesDialog& dialog, const char* symbol, const char* rate) {
        dialog.type("Symbol", wxVariant(utf8(symbol)));
        dialog.type("Stawka", wxVariant(utf8(rate)));
    }
};

TEST_F(OutsideChoice, EitherButtonOfThePairFillsBothFields) {
    pair("tavelon_test_choose");
    // A file without a function shows no button.
    describe("S", "Rodzaj", "ChooseDllFile", outside);
    def().update();
    LogCapture log;
    run([](FakePropertiesDialog& dialog) {
        EXPECT_TRUE(dialog.hasChooseButton("Symbol"));
        EXPECT_TRUE(dialog.hasChooseButton("Stawka"));
        EXPECT_FALSE(dialog.hasChooseButton("Rodzaj"));
        enter(dialog, "491", "12,5");
        ASSERT_TRUE(dialog.press("Symbol"));
        // The text and the number went in; the number comes back with six decimals.
        EXPECT_EQ(fields(dialog), (Strings{"wybrano:491", "25.250000"}));
        ASSERT_TRUE(dialog.press("Stawka"));
        EXPECT_EQ(fields(dialog), (Strings{"wybrano:wybrano:491", "50.750000"}));
        // An empty amount goes in as 0; an amount read as far as it is a number.
        enter(dialog, "środek", "");
        ASSERT_TRUE(dialog.press("Stawka"));
        EXPECT_EQ(fields(dialog), (Strings{"wybrano:środek", "0.250000"}));
        enter(dialog, "x", "7.5 zł");
        ASSERT_TRUE(dialog.press("Symbol"));
        EXPECT_EQ(fields(dialog), (Strings{"wybrano:x", "15.250000"}));
    });
    EXPECT_TRUE(errors(log).empty());
}

TEST_F(OutsideChoice, ADisabledFieldKeepsItsValue) {
    pair("tavelon_test_choose");
    describe("S", "Stawka", "CondEnblField", "Rodzaj");
    describe("S", "Stawka", "CondEnblVal", "Budynek");
    def().update();
    run([](FakePropertiesDialog& dialog) {
        dialog.type("Rodzaj", wxVariant(wxString("Lokal")));
        enter(dialog, "491", "3");
        ASSERT_TRUE(dialog.press("Symbol"));
        EXPECT_EQ(fields(dialog), (Strings{"wybrano:491", "3"}));
    });
}

TEST_F(OutsideChoice, NothingChangesWhenTheChoiceAnswersNothingOrFails) {
    const std::string longText(OutsideFunction::bufferSize, 'a');
    struct Case {
        const char* function;
        std::string file;
        std::string symbol;
        Strings messages;
    };
    const std::vector<Case> cases = {
        {"tavelon_test_choose_nothing", outside, "491", {}},
        {"tavelon_test_choose_overlong",
         outside,
         "491",
         {"The function tavelon_test_choose_overlong of the library libtavelon_test_outside.so "
          "wrote an answer longer than 1024 bytes."}},
        {"tavelon_test_choose_nan",
         outside,
         "491",
         {"The function tavelon_test_choose_nan of the library libtavelon_test_outside.so chose "
          "no valid number."}},
        {"brak",
         outside,
         "491",
         {"The library libtavelon_test_outside.so does not contain required function."}},
        {"tavelon_test_choose",
         "libbrak_tavelon.so",
         "491",
         {"There was an error while loading library libbrak_tavelon.so"}},
        {"tavelon_test_choose",
         "/usr/lib/libtavelon_test_outside.so",
         "491",
         {"Outside libraries are loaded only from the plugins folder of the program, by file name: "
          "/usr/lib/libtavelon_test_outside.so is not one.",
          "There was an error while loading library /usr/lib/libtavelon_test_outside.so"}},
        // A text that does not fit the buffer with its terminator is not cut.
        {"tavelon_test_choose",
         outside,
         longText,
         {"The text " + longText +
          " is too long for the function tavelon_test_choose of the library "
          "libtavelon_test_outside.so."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function + (" " + c.file));
        db().execute("DELETE FROM \"_SD\" WHERE \"Key\" LIKE 'Choose%'");
        choose("Symbol", c.function, c.file);
        choose("Stawka", c.function, c.file);
        def().update();
        LogCapture log;
        run([&](FakePropertiesDialog& dialog) {
            enter(dialog, c.symbol.c_str(), "3");
            ASSERT_TRUE(dialog.press("Stawka"));
            EXPECT_EQ(fields(dialog), (Strings{c.symbol, "3"}));
        });
        EXPECT_EQ(errors(log), c.messages);
    }
}

TEST_F(OutsideChoice, OnlyATextFieldFollowedByAnAmountFieldOfTheDialogIsAPair) {
    struct Case {
        const char* what;
        Strings columns; // the columns naming the function, in table order
        UpdaterModifyType amountType;
    };
    const std::vector<Case> cases = {
        {"amount first", {"Pow", "Symbol"}, mtWithDialog},
        {"a single column", {"Symbol"}, mtWithDialog},
        {"two texts", {"Rodzaj", "Symbol"}, mtWithDialog},
        {"the amount not in the dialog", {"Symbol", "Stawka"}, mtDirectValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("DELETE FROM \"_SD\" WHERE \"Key\" LIKE 'Choose%'");
        for (const std::string& column : c.columns)
            choose(column, "tavelon_test_choose");
        def().update();
        LogCapture log;
        TableUpdater updater(&def());
        onlyFields(updater, {"Rodzaj", "Pow", "Symbol", "Stawka"});
        updater.setColumnModifyType("Stawka", c.amountType);
        dialogs_.then([&](FakePropertiesDialog& dialog) {
            dialog.type("Rodzaj", wxVariant(wxString("r")));
            dialog.type("Pow", wxVariant(wxString("4")));
            dialog.type("Symbol", wxVariant(wxString("s")));
            EXPECT_TRUE(dialog.press("Symbol"));
            EXPECT_EQ(text(dialog.getValue("Rodzaj")), "r");
            EXPECT_EQ(text(dialog.getValue("Pow")), "4");
            EXPECT_EQ(text(dialog.getValue("Symbol")), "s");
            return false;
        });
        EXPECT_EQ(updater.execute(), 1);
        EXPECT_TRUE(errors(log).empty());
    }
}

} // namespace
