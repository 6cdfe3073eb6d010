// The four adding operations against the real server and the real engine: the depreciation
// state each computes, the row and history version with its document written in one
// transaction, a failure that writes nothing, the correction that keeps its document, and the
// inventory number of the program folder's script, decided at each run.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/register/script_runner.h"
#include "main/register/updaters/borrow_updater.h"
#include "main/register/updaters/existing_item_updater.h"
#include "main/register/updaters/new_item_updater.h"
#include "main/register/updaters/take_updater.h"
#include "one_row_context.h"
#include "platform/prompter.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using tavelon::platform::Answer;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Press;
using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<std::string, std::string>>;
using Values = std::map<std::string, std::string>;
namespace fs = std::filesystem;

namespace {

// The one-row context whose program folder holds the engine's libraries and, when a test
// writes it, the inventory-number script.
class FolderContext : public tavelon::test::OneRowContext {
public:
    // The path is taken by value and moved in, so the context keeps its own copy and does not
    // depend on the caller's.
    FolderContext(IDatabase& database, fs::path folder)
        : OneRowContext(database)
        , folder_(std::move(folder)) {}
    fs::path programFolder() const override { return folder_; }

private:
    fs::path folder_;
};

enum class Kind { Purchase, OpeningBalance, Borrowing, Takeover };

// Builds the operation behind the common base, so that tables of cases can name it by kind. With
// correction set, the operation changes the context's current item instead of adding one.
std::unique_ptr<AddUpdater> make(Kind kind, bool correction = false) {
    switch (kind) {
    case Kind::Purchase:
        return std::make_unique<NewItemUpdater>(nullptr, correction);
    case Kind::OpeningBalance:
        return std::make_unique<ExistingItemUpdater>(nullptr, correction);
    case Kind::Borrowing:
        return std::make_unique<BorrowUpdater>(nullptr, correction);
    case Kind::Takeover:
        return std::make_unique<TakeUpdater>(nullptr, correction);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return nullptr;
}

// The operations' perform functions take different arguments, so the concrete type is looked up
// first. presetId reaches only the opening balance; the other kinds ignore it. The last cast is to
// a reference, so an operation of some further type ends in std::bad_cast rather than a null
// pointer being used.
bool perform(AddUpdater& op, const std::string& presetId = "") {
    if (auto* o = dynamic_cast<NewItemUpdater*>(&op))
        return o->perform();
    if (auto* o = dynamic_cast<ExistingItemUpdater*>(&op))
        return o->perform(presetId);
    if (auto* o = dynamic_cast<BorrowUpdater*>(&op))
        return o->perform();
    return dynamic_cast<TakeUpdater&>(op).perform();
}

class Adding : public tavelon::test::ProgramDatabaseTest {
protected:
    // The base comes first because the context needs its database connection. The engine's
    // libraries are linked into the temporary folder, which the context then reports as the
    // program folder. The register context is installed last, once the prompter, the dialog
    // factory and the context itself exist.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        fs::create_symlink(tavelon::test::builtFile(kZervaEngineLibrary),
                           folder_ / kZervaEngineLibrary);
        fs::create_symlink(tavelon::test::builtFile(kZervaExtensionsLibrary),
                           folder_ / kZervaExtensionsLibrary);
        prompts_ = std::make_unique<tavelon::platform::ScopedPrompter>(prompter_);
        factory_ = std::make_unique<ScopedPropertiesDialogFactory>(dialogs_);
        context_ = std::make_unique<FolderContext>(*database_, folder_.path());
        installed_ = std::make_unique<ScopedRegisterContext>(*context_);
    }
    // Undoes SetUp in reverse. The rows and the setting are put back while the connection and the
    // context still exist, and the base is torn down last.
    void TearDown() override {
        // A test that stopped midway can leave a transaction open; without the rollback the
        // deletes below would run inside it.
        if (database_->InTransaction())
            database_->Rollback();
        // The tests reuse small ids such as 1 and expect document numbers counted from 1, so
        // neither rows nor number records may pass from one test to the next.
        for (const char* table : {"Tavelon", "Historia", "_DOCUMENT_LOCKS"})
            database_->execQuery(std::string("DELETE FROM \"") + table + "\"");
        // Written through context_, so it must come before context_ is reset. The depreciation
        // cases switch this setting between "0" and "1".
        context_->settings().WriteString("Calculations", "OnceDeprMonths", "0");
        // The installed scope refers to the context, so it goes before the context does.
        installed_.reset();
        context_.reset();
        factory_.reset();
        prompts_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // The stream is a temporary: it closes at the end of the statement, so the whole text is on
    // disk before an operation runs. Opening it truncates the file, so a second call replaces the
    // earlier script.
    void script(const std::string& text) {
        std::ofstream(folder_ / kInventoryNumberScript) << text;
    }
    // Removing a script that is not there is no error; fs::remove then just returns false.
    void removeScript() { fs::remove(folder_ / kInventoryNumberScript); }

    std::string value(const std::string& sql) {
        std::unique_ptr<TmQuery> query = database_->openQuery(sql);
        EXPECT_TRUE(query && !query->Eof()) << sql;
        if (!query || query->Eof())
            return "<none>";
        return query->Fields(0).IsNull() ? "<null>" : query->Fields(0).AsString();
    }
    // The stored columns of an item as text ("<null>" for null).
    Values item(const std::string& table, int id, const Values& expected) {
        // Only the keys of expected are used: they choose the columns, one query for each. The
        // result has the same keys, so one EXPECT_EQ against expected compares them all and prints
        // both maps when they differ. The cast to text is made by the server, which is why amounts
        // appear as "500.00" and dates as "2024-02-29".
        Values out;
        for (const auto& [column, ignored] : expected)
            out[column] = value("SELECT \"" + column + "\"::text FROM \"" + table +
                                "\" WHERE \"ID Przedmiotu\"=" + std::to_string(id));
        return out;
    }
    // A number as text, so it is compared with "0" or "1", not with an integer.
    std::string count(const std::string& table) {
        return value("SELECT COUNT(*) FROM \"" + table + "\"");
    }
    // Holds the texts of questions as well as of plain messages, in the order they came. Comparing
    // it with an empty list therefore shows that the user was neither told nor asked anything.
    Lines shown() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // One showing of the dialog: the fields typed in order, OK. asked, when given, records
    // whether the dialog asked for the inventory number.
    static tavelon::test::Showing entered(Fields fields, bool* asked = nullptr) {
        // The fields are captured by value because the showing runs later, inside perform. asked
        // is captured as a pointer, so the caller's variable must still exist at that time.
        return [fields, asked](FakePropertiesDialog& d) {
            if (asked)
                *asked = d.hasField("Ozn Inwent");
            // Fields is a list of pairs, not a map, so the typing order is the order written in
            // the test. A name given twice would be typed twice.
            for (const auto& [name, text] : fields)
                d.type(name, text);
            return Press::Ok;
        };
    }
    // The fields every adding dialog needs.
    static Fields basic(int id, const std::string& category = "tavelon") {
        // The id stands first, and the depreciation test relies on that when it reads the id back
        // from the first field. The fixed data date also turns up in results, as the last
        // calculation date of the 30% linear case.
        return {{"ID Przedmiotu", std::to_string(id)},
                {"Kategoria", category},
                {"Data Danych", "2024-03-15"}};
    }

    // Declared before the other members, so it is destroyed after them. Each test has its own
    // fixture object and with it a new folder, so a script written by one test is not there for
    // the next.
    tavelon::test::TemporaryFolder folder_{"tavelon-program"};
    tavelon::platform::RecordingPrompter prompter_;
    FakeDialogFactory dialogs_;
    // Held by pointer so that SetUp can create them after the base's SetUp and TearDown can drop
    // them before the base's TearDown. As plain members they would exist from construction, before
    // there is a database for the context.
    std::unique_ptr<tavelon::platform::ScopedPrompter> prompts_;
    std::unique_ptr<ScopedPropertiesDialogFactory> factory_;
    std::unique_ptr<FolderContext> context_;
    std::unique_ptr<ScopedRegisterContext> installed_;
};

// Appends b after a and leaves duplicates in, so basic(1) + more types the basic fields first.
Fields operator+(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- What each operation computes ---

TEST_F(Adding, DepreciationStateOfEachOperation) {
    // Both months come from the server's CURRENT_DATE, so the expected dates follow the same clock
    // as the database and do not depend on the day the test is run.
    const std::string thisMonth = value("SELECT date_trunc('month', CURRENT_DATE)::date::text");
    const std::string lastMonth =
        value("SELECT (date_trunc('month', CURRENT_DATE) - interval '1 month')::date::text");
    const Fields lowValue500 = {{"Wartosc Poczatkowa", "500.00"}, {"Wartosc Pocz. Bil.", "500.00"}};
    const Fields values1000 = {{"Wartosc Poczatkowa", "1000"}, {"Wartosc Pocz. Bil.", "1000"}};
    struct Case {
        const char* name;
        Kind kind;
        const char* onceMonths;
        Fields fields;
        Values expected;
        // Left empty by every case but the opening balance at the end of the table.
        const char* presetId = "";
    };
    // Worked amounts: 30% of 1234.56 is 370.368, stored as 370.37; 30% of 0.05 is 0.015, which
    // goes up to 0.02. With a delay of one month, use from 31 January 2025 is written off on 28
    // February, as that month has no 31st. A takeover counts as fully depreciated at 1000.00 of
    // 1000, but not at 999.99. An intangible's typed symbol "123" is replaced by "000".
    const Case cases[] = {
        {"low value, one-off at once",
         Kind::Purchase,
         "0",
         basic(1, "przedmioty niskocenne") + lowValue500 + Fields{{"Data Rozp Uzytk", thisMonth}},
         {{"Metoda Naliczania", "jednorazowa"},
          {"Metoda Nal. Bil.", "jednorazowa"},
          {"Umorzenie Narast", "500.00"},
          {"Umorzenie Narast Bil.", "500.00"},
          {"Data Peln Umorz", thisMonth},
          {"Typ Operacji", "zakup"}}},
        {"one-off after a month, use this month",
         Kind::Purchase,
         "1",
         basic(2, "przedmioty niskocenne") + lowValue500 + Fields{{"Data Rozp Uzytk", thisMonth}},
         {{"Metoda Naliczania", "jednorazowa"},
          {"Umorzenie Narast", "<null>"},
          {"Umorzenie Narast Bil.", "<null>"},
          {"Data Peln Umorz", "<null>"}}},
        {"one-off after a month, use a month before entry",
         Kind::Purchase,
         "1",
         basic(3, "przedmioty niskocenne") + lowValue500 + Fields{{"Data Rozp Uzytk", lastMonth}},
         {{"Umorzenie Narast", "500.00"},
          {"Umorzenie Narast Bil.", "500.00"},
          {"Data Peln Umorz", thisMonth}}},
        {"one-off after a month from 31 January",
         Kind::Purchase,
         "1",
         basic(4, "przedmioty niskocenne") + lowValue500 +
             Fields{{"Data Rozp Uzytk", "2025-01-31"}},
         {{"Umorzenie Narast", "500.00"}, {"Data Peln Umorz", "2025-02-28"}}},
        {"30% linear",
         Kind::Purchase,
         "0",
         // With the rate of its later years, which the form asks for.
         basic(5) + Fields{{"Wartosc Poczatkowa", "1234.56"},
                           {"Wartosc Pocz. Bil.", "1234.56"},
                           {"Metoda Naliczania", "30%-liniowa"},
                           {"Stawka", "10"}},
         {{"Umorzenie Narast", "370.37"},
          {"Umorz Za Miesiac", "370.37"},
          {"Amort Za Miesiac", "370.37"},
          {"Data Ost Obliczen", "2024-03-15"},
          {"Podstawa Degr", "<null>"},
          {"Umorzenie Narast Bil.", "<null>"}}},
        {"30% degressive, half a grosz up",
         Kind::Purchase,
         "0",
         // With the rates and coefficients of its later years, which the form asks for.
         basic(6) + Fields{{"Wartosc Poczatkowa", "0.05"},
                           {"Wartosc Pocz. Bil.", "0.05"},
                           {"Metoda Naliczania", "30%-degresywna"},
                           {"Metoda Nal. Bil.", "30%-degresywna"},
                           {"Stawka", "20"},
                           {"Wspolczynnik Degr", "2"},
                           {"Stawka Bil.", "20"},
                           {"Wspolcz. Degr Bil.", "2"}},
         {{"Umorzenie Narast", "0.02"},
          {"Umorz Za Miesiac", "0.02"},
          {"Amort Za Miesiac", "0.02"},
          {"Umorzenie Narast Bil.", "0.02"},
          {"Amort Za Miesiac Bil.", "0.02"},
          {"Podstawa Degr", "0.05"},
          {"Podstawa Degr Bil.", "0.05"}}},
        {"intangible",
         Kind::Purchase,
         "0",
         basic(7, "wart. niemat. i praw.") + values1000 + Fields{{"Symbol GUS", "123"}},
         {{"Symbol GUS", "000"}}},
        {"takeover fully depreciated",
         Kind::Takeover,
         "0",
         basic(8) + values1000 +
             Fields{{"Umorzenie Narast", "1000.00"}, {"Data Ost Obliczen", "2024-02-29"}},
         {{"Data Peln Umorz", "2024-02-29"}, {"Typ Operacji", "przyjęcie"}}},
        {"takeover not fully depreciated",
         Kind::Takeover,
         "0",
         basic(9) + values1000 +
             Fields{{"Umorzenie Narast", "999.99"}, {"Data Ost Obliczen", "2024-02-29"}},
         {{"Data Peln Umorz", "<null>"}, {"Umorzenie Narast", "999.99"}}},
        {"borrowing without values",
         Kind::Borrowing,
         "0",
         basic(10) + Fields{{"Wartosc Poczatkowa", ""}, {"Wartosc Pocz. Bil.", ""}},
         {{"Uzyczenie", "użyczony od k."},
          {"Typ Dokumentu", "<null>"},
          {"Nr Dokumentu", "<null>"},
          {"Wartosc Poczatkowa", "<null>"},
          {"Metoda Naliczania", "<null>"},
          {"Typ Operacji", "użyczenie od k."}}},
        {"opening balance with a preset id",
         Kind::OpeningBalance,
         "0",
         basic(11) + values1000 + Fields{{"Umorzenie Narast", "1000"}},
         {{"ID Przedmiotu", "77"}, {"Typ Dokumentu", "BO"}, {"Typ Operacji", "bilans otwarcia"}},
         "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the recording of the case before, so the check for no messages covers this case
        // alone.
        prompter_.clear();
        // Has to be stored before perform, which is where the one-off write-off is worked out.
        // With "0" the item is written off in the month its use begins; with "1", a month later.
        context_->settings().WriteString("Calculations", "OnceDeprMonths", c.onceMonths);
        dialogs_.script({entered(c.fields)});
        std::unique_ptr<AddUpdater> op = make(c.kind);
        // Stops the whole test, not just this case: without a written row the comparisons below
        // would only repeat the failure.
        ASSERT_TRUE(perform(*op, c.presetId));
        EXPECT_EQ(shown(), Lines{});
        // A preset id wins over the typed one: the opening balance types 11 but is stored as 77.
        // In the other cases the row is found under the id typed in the first field.
        const int id =
            std::string(c.presetId).empty() ? std::stoi(c.fields[0].second) : std::stoi(c.presetId);
        // The same expectations are put to the register and to the history, so the two copies must
        // agree on the computed state.
        EXPECT_EQ(item("Tavelon", id, c.expected), c.expected);
        EXPECT_EQ(item("Historia", id, c.expected), c.expected);
    }
}

// --- The row, its history and its document ---

TEST_F(Adding, EachOperationWritesOneRowAndOneHistoryVersionWithItsDocument) {
    struct Case {
        Kind kind;
        const char* type;
        const char* document;
        const char* number;
    };
    // The order of the cases matters. Purchase and takeover share the "OT" sequence, so the
    // purchase draws 1 and the takeover 2. "BO" counts on its own and starts at 1. The borrowing
    // in between has no document and uses up no number.
    const Case cases[] = {
        {Kind::Purchase, "zakup", "OT", "1"},
        {Kind::OpeningBalance, "bilans otwarcia", "BO", "1"},
        {Kind::Borrowing, "użyczenie od k.", "<null>", "<null>"},
        {Kind::Takeover, "przyjęcie", "OT", "2"},
    };
    // Gives the cases the ids 1 to 4. The rows stay in the tables from case to case, so a repeated
    // id would be refused as a duplicate.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ++id;
        dialogs_.script({entered(
            basic(id) + Fields{{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}})});
        std::unique_ptr<AddUpdater> op = make(c.kind);
        ASSERT_TRUE(perform(*op));
        // "jkowalska" is the user name the one-row context reports. It is expected both as the
        // person modifying and as the source of the data.
        const Values expected = {
            {"Typ Operacji", c.type},       {"Typ Dokumentu", c.document},
            {"Nr Dokumentu", c.number},     {"Osoba Modyfikujaca", "jkowalska"},
            {"Zrodlo Danych", "jkowalska"}, {"Dane Potwierdzone", "nie"},
            {"Status", "nie wyróżniony"}};
        EXPECT_EQ(item("Tavelon", id, expected), expected);
        EXPECT_EQ(item("Historia", id, expected), expected);
        // item reads just the first row it finds, so a second history version would go unnoticed
        // there; this count rules it out.
        EXPECT_EQ(value("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\"=" +
                        std::to_string(id)),
                  "1");
        // Compared on the server, so the test needs no date of its own.
        EXPECT_EQ(value("SELECT (\"Data Wprowadzenia\" = CURRENT_DATE)::text FROM \"Tavelon\" "
                        "WHERE \"ID Przedmiotu\"=" +
                        std::to_string(id)),
                  "true");
    }
    // One refresh of the main window for each of the four successful operations.
    EXPECT_EQ(context_->refreshes, 4);
}

// A purchase dated after today whose use begins before it: one question; "Nie" goes back to
// the form at "Data Danych" and, the form then left, nothing is written; "Tak" writes it as
// typed. Dated before its own purchase date, it is refused.
TEST_F(Adding, AFuturePurchaseIsAskedAndNoWritesNothing) {
    // Counted from the server's today, so the dates stay on their side of it whenever the test
    // runs: the purchase 180 days ahead, the start of use 17 days back.
    const std::string later = value("SELECT (CURRENT_DATE + 180)::text");
    const std::string earlier = value("SELECT (CURRENT_DATE - 17)::text");
    // Spelled out rather than built on basic, whose data date is fixed in the past.
    const Fields future = {{"ID Przedmiotu", "1"},       {"Kategoria", "tavelon"},
                           {"Data Danych", later},       {"Data Nabycia", later},
                           {"Data Rozp Uzytk", earlier}, {"Wartosc Poczatkowa", "10"},
                           {"Wartosc Pocz. Bil.", "10"}};
    NewItemUpdater op(nullptr, false);
    prompter_.script({Answer::No});
    // One showing is scripted although the form appears twice. "Nie" brings the form back, the
    // script has nothing left for it, and that second showing is left without OK, so perform
    // returns false.
    dialogs_.script({entered(future)});
    EXPECT_FALSE(op.perform());
    EXPECT_TRUE(dialogs_.scriptDone());
    // Shown once, asked, shown again and left.
    EXPECT_EQ(dialogs_.shown.size(), 2u);
    const auto calls = prompter_.calls();
    // ASSERT, because calls[0] is read right after it.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isQuestion);
    EXPECT_EQ(calls[0].answer, Answer::No);
    // The three remarks about dates must stand together in the text of the single question, not in
    // a question each.
    for (const char* said : {"w polu „Data Danych” jest późniejsza niż dzisiejsza",
                             "w polu „Data Nabycia” jest późniejsza niż dzisiejsza",
                             "w polu „Data Rozp Uzytk” jest wcześniejsza niż data nabycia"})
        EXPECT_NE(calls[0].text.find(said), std::string::npos) << calls[0].text;
    EXPECT_EQ(count("Tavelon"), "0");
    EXPECT_EQ(count("Historia"), "0");
    // No number record stays behind either, so the abandoned purchase has not used up a document
    // number.
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), "0");
    EXPECT_EQ(context_->refreshes, 0);

    prompter_.clear();
    prompter_.script({Answer::Yes});
    dialogs_.script({entered(future)});
    // The same object runs again after the refusal, so a run given up must leave nothing in it
    // that spoils the next.
    EXPECT_TRUE(op.perform());
    // Needs no condition on the id, as the history holds just this one row.
    EXPECT_EQ(value("SELECT \"Data Nabycia\"::text FROM \"Historia\""), later);
    EXPECT_EQ(count("Tavelon"), "1");

    prompter_.clear();
    // The purchase date, 1 April, is later than the data date of 15 March that basic types. No
    // answer is scripted: this case is refused with a message and not put as a question.
    dialogs_.script({entered(basic(2) + Fields{{"Data Nabycia", "2024-04-01"},
                                               {"Wartosc Poczatkowa", "10"},
                                               {"Wartosc Pocz. Bil.", "10"}})});
    EXPECT_FALSE(op.perform());
    EXPECT_EQ(shown(), Lines{"Data „15.03.2024” w polu „Data Danych” jest wcześniejsza niż data "
                             "nabycia przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten "
                             "przedmiot, to 01.04.2024."});
    // The one row is the future purchase accepted before; the refused item 2 added none.
    EXPECT_EQ(count("Tavelon"), "1");
}

TEST_F(Adding, ADuplicateIdWritesNothingAndUsesNoNumber) {
    NewItemUpdater op(nullptr, false);
    const Fields values = {{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}};
    // Each of the three runs below takes one showing: id 1 is written, id 1 again fails as a
    // duplicate, id 2 is written.
    dialogs_.script(
        {entered(basic(1) + values), entered(basic(1) + values), entered(basic(2) + values)});
    ASSERT_TRUE(op.perform());
    prompter_.clear();
    EXPECT_FALSE(op.perform());
    const Lines messages = shown();
    ASSERT_FALSE(messages.empty());
    // Looks at the last message only, so other messages may come before the general one.
    EXPECT_EQ(messages.back(), kAddProblem);
    EXPECT_EQ(count("Tavelon"), "1");
    EXPECT_EQ(count("Historia"), "1");
    // Still the refresh of the first run; a failed operation does not refresh the main window.
    EXPECT_EQ(context_->refreshes, 1);

    // The kept object runs again; the number the failed run drew was given back.
    ASSERT_TRUE(op.perform());
    // The first run drew 1 and the failed one gave its number back, so this row gets 2. Had the
    // number been lost, it would be 3.
    EXPECT_EQ(value("SELECT \"Nr Dokumentu\"::text FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=2"),
              "2");
}

TEST_F(Adding, ACorrectionKeepsItsDocumentAndGetsANewEntryDate) {
    // Numbers the first run "INW-1", which the correction has to keep.
    script("{return 'INW-' .. values['ID Przedmiotu']}");
    dialogs_.script(
        {entered(basic(1) + Fields{{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}})});
    NewItemUpdater(nullptr, false).perform();
    // Moves the entry date into the past. Both runs happen on the same day, so otherwise the check
    // for today's date would pass even if the correction left the date alone.
    database_->execQuery("UPDATE \"Tavelon\" SET \"Data Wprowadzenia\"='2020-01-01'");
    // A correction works on the context's current item, so the row must be selected first, and
    // after the update, so that it is read with the old entry date.
    ASSERT_TRUE(context_->select("1"));

    bool asked = false;
    // Just the name is typed; the remaining fields must come from the stored item.
    dialogs_.script({entered({{"Nazwa", "Stół"}}, &asked)});
    NewItemUpdater correction(nullptr, true);
    EXPECT_EQ(correction.caption(), "Korekta - Nowy Przedmiot");
    ASSERT_TRUE(correction.perform());
    // The dialog shows the stored number and no script runs.
    EXPECT_TRUE(asked);
    const Values expected = {{"Typ Dokumentu", "OT"},
                             {"Nr Dokumentu", "1"},
                             {"Ozn Inwent", "INW-1"},
                             {"Nazwa", "Stół"},
                             {"Typ Operacji", "zakup"}};
    EXPECT_EQ(item("Tavelon", 1, expected), expected);
    // Today's date here can only come from the correction, since the stored one was set to 2020.
    EXPECT_EQ(value("SELECT (\"Data Wprowadzenia\" = CURRENT_DATE)::text FROM \"Tavelon\""),
              "true");
    // The correction adds a second history version but changes the register's row in place.
    EXPECT_EQ(count("Historia"), "2");
    EXPECT_EQ(count("Tavelon"), "1");
    // Both versions carry the same document number, so the correction drew no new one.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT \"Nr Dokumentu\") FROM \"Historia\""), "1");
}

// --- The inventory number ---

TEST_F(Adding, TheScriptNumbersEachRunFromTheValues) {
    // The category and id come from basic, the name from each showing, so two runs of one
    // operation must give two different numbers.
    script("{return values['Kategoria'] .. '/' .. values['ID Przedmiotu'] .. '/' .. "
           "values['Nazwa']}");
    TakeUpdater op(nullptr, false);
    // Starts as the opposite of what is expected, so the check fails if the showing did not run
    // and set it.
    bool asked = true;
    const Fields values = {{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}};
    // The first name holds a quote, closing brackets and braces, characters that would end a
    // string or a block if the value were pasted into the script's text. It must come out
    // unchanged. The second name checks a letter outside ASCII.
    dialogs_.script({entered(basic(5) + values + Fields{{"Nazwa", "A\"b]]{x}"}}, &asked),
                     entered(basic(6) + values + Fields{{"Nazwa", "Ławka"}})});
    ASSERT_TRUE(op.perform());
    EXPECT_FALSE(asked);
    ASSERT_TRUE(op.perform());
    // The empty value in the argument is ignored; item takes only the column name from it.
    EXPECT_EQ(item("Tavelon", 5, {{"Ozn Inwent", ""}}),
              (Values{{"Ozn Inwent", "tavelon/5/A\"b]]{x}"}}));
    EXPECT_EQ(item("Tavelon", 6, {{"Ozn Inwent", ""}}),
              (Values{{"Ozn Inwent", "tavelon/6/Ławka"}}));
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(Adding, WhetherTheScriptNumbersIsDecidedAtEachRun) {
    const Fields values = {{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}};
    // Added after the operation was made: it numbers the next run.
    ExistingItemUpdater added(nullptr, false);
    // Written after the constructor has run, so a decision made and kept at construction would
    // miss it and the dialog would ask for the number.
    script("{return 'S-' .. values['ID Przedmiotu']}");
    bool asked = true;
    dialogs_.script({entered(basic(1) + values, &asked)});
    ASSERT_TRUE(added.perform(""));
    EXPECT_FALSE(asked);
    EXPECT_EQ(item("Tavelon", 1, {{"Ozn Inwent", ""}}), (Values{{"Ozn Inwent", "S-1"}}));

    // Removed after the operation was made: the dialog asks for the number again.
    NewItemUpdater removed(nullptr, false);
    // The script was still in the folder when this operation was made, the reverse of the case
    // above.
    removeScript();
    // Set back to false, since the run before left its own result in it and this one must turn it
    // true.
    asked = false;
    dialogs_.script({entered(basic(2) + values + Fields{{"Ozn Inwent", "RĘCZNY-2"}}, &asked)});
    ASSERT_TRUE(removed.perform());
    EXPECT_TRUE(asked);
    EXPECT_EQ(item("Tavelon", 2, {{"Ozn Inwent", ""}}), (Values{{"Ozn Inwent", "RĘCZNY-2"}}));
}

TEST_F(Adding, AFailingScriptWritesNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* prefix;
    };
    // In both scripts the first block is valid and the error stands on the second line, so the
    // reported position can be checked. The first fails to compile on an unclosed parenthesis; the
    // second compiles and fails when it runs, on reaching through values.x.
    const Case cases[] = {
        {"compile error", "{local a = 1}\n{return (}", "blad kompilacji:\n"},
        {"run-time error", "{local a = 1}\n{return values.x.y}", "blad wykonania:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the script of the case before in the same file.
        script(c.text);
        prompter_.clear();
        dialogs_.script({entered(
            basic(1) + Fields{{"Wartosc Poczatkowa", "10"}, {"Wartosc Pocz. Bil.", "10"}})});
        // A new operation for each case, so the second does not depend on the state left by the
        // first failure.
        NewItemUpdater op(nullptr, false);
        EXPECT_FALSE(op.perform());
        const Lines messages = shown();
        // Exactly two messages, the script's error and then the general one. ASSERT guards the two
        // reads by index below.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind(c.prefix, 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find("gen_ozn_inw.zrv:2:"), std::string::npos) << messages[0];
        EXPECT_EQ(messages[1], kAddProblem);
        EXPECT_EQ(count("Tavelon"), "0");
        EXPECT_EQ(count("Historia"), "0");
        // The three empty tables show that the failure came before anything was kept, and they let
        // the next case use id 1 again.
        EXPECT_EQ(count("_DOCUMENT_LOCKS"), "0");
    }
}

} // namespace
