// The accounting form on the screen over the real server: the month due and its run, the
// report choices as the user makes them, and the page "Generuj Raport" hands to the report
// window.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/calcs_dialog.h"
#include "main/accounting/calcs_dialog_hook.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"
#include "platform/wx/date_picker_text.h"
#include "platform/wx/polish_locale.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_reading.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/table_held.h"
#include "tests/main/register/one_row_context.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDateTime;
using tavelon::test::clickButton;
using Texts = std::vector<std::string>;

namespace {

std::vector<std::string> pages;
int progressCreated = 0, progressDeleted = 0;

void createProgress(const char*, const char*, int) {
    ++progressCreated;
}
void sizeProgress(int, int) {}
// What the user answers at each update of the progress window: 0 cancels.
std::function<int()> onProgress;
// With no onProgress set the answer is 1, so a run goes on to its end; a case that wants to cancel
// sets the function itself.
int updateProgress(int, const char*) {
    return onProgress ? onProgress() : 1;
}
void deleteProgress() {
    ++progressDeleted;
}
// The text is copied into a string, so a case can read the page after the form that made it is
// gone.
void showPage(const char* page, int) {
    pages.emplace_back(page);
}

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// The texts are read in the order the list shows them, so comparing with a Texts value checks the
// order as well as the content.
Texts items(const wxChoice& choice) {
    Texts out;
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        out.push_back(utf8(choice.GetString(i)));
    return out;
}

// Picks an item as the user does: the selection, then the toolkit's event.
void choose(wxChoice& choice, const std::string& text) {
    // The second argument makes the match case sensitive. A text that is not in the list fails
    // here, but ASSERT leaves just this helper: the calling case goes on with the selection it
    // had.
    const int index = choice.FindString(wxString::FromUTF8(text), true);
    ASSERT_NE(index, wxNOT_FOUND) << text;
    // wxWidgets sends no event for a selection set by the program, so without the event made below
    // the form's handlers would not run. Cases that call SetSelection directly rely on that
    // silence.
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetEventObject(&choice);
    event.SetInt(index);
    choice.GetEventHandler()->ProcessEvent(event);
}

void pickDate(wxDatePickerCtrl& picker, int year, int month, int day) {
    // wxDateTime counts months from 0, so April, given as 4, is passed as 3.
    const wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day),
                          static_cast<wxDateTime::Month>(month - 1), year);
    // SetValue sends no event either; the one sent by hand makes the form apply its period rule.
    // The handler may change a picker again, so cases read the result with shownDate instead of
    // assuming the date picked.
    picker.SetValue(date);
    wxDateEvent event(&picker, date, wxEVT_DATE_CHANGED);
    picker.GetEventHandler()->ProcessEvent(event);
}

std::string shownDate(const wxDatePickerCtrl& picker) {
    return utf8(picker.GetValue().Format("%Y-%m-%d"));
}

// Top-level windows are destroyed by the toolkit.
struct Destroyer {
    void operator()(wxWindow* window) const { window->Destroy(); }
};
using Form = std::unique_ptr<CalcsDialog, Destroyer>;

// Joins the real database and the real depreciation function to recording replacements for the
// progress and report windows. A case fills the tables with exec and item, makes the form, drives
// its controls, then reads pages, messages() and the progress counters.
class CalcsDialogForm : public tavelon::test::ProgramDatabaseTest {
protected:
    CalcsDialogForm()
        : uiLibrary_(tavelon::test::builtFile("libtavelon_ui.so")) {}

    void SetUp() override {
        // The base goes first, because the deletes and the context below already use database_.
        ProgramDatabaseTest::SetUp();
        pages.clear();
        progressCreated = progressDeleted = 0;
        onProgress = nullptr;
        // The booking itself is the built library's own function, so
        // CalculateBooksTheMonthAndTheLabelMovesOn checks real arithmetic; the five entries below
        // are replaced so that no window opens and the case supplies the answers.
        library_.depreciation = uiLibrary_.function<decltype(&::depreciation)>("depreciation");
        library_.create_progress_dialog = createProgress;
        library_.set_progress_dialog_size = sizeProgress;
        library_.update_progress_dialog = updateProgress;
        library_.delete_progress_dialog = deleteProgress;
        library_.report_dialog_html = showPage;
        // Rows left in these tables would add items, departments or titles to what a case counts,
        // so they are emptied before the case puts in its own.
        for (const char* table : {"Historia", "Tavelon", "Wydzialy", "RaportyBilansowe"})
            exec(std::string("DELETE FROM \"") + table + "\"");
        context_ = std::make_unique<tavelon::test::OneRowContext>(*database_);
    }
    void TearDown() override {
        // The context was built on *database_, so it is let go before the base tears the database
        // down.
        context_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // A failed statement is recorded with its SQL, but the ASSERT returns from exec alone and the
    // calling case continues.
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    // The form gets the context that context_ points to at this moment, so a case that replaces
    // the context does so before calling this.
    Form makeForm() { return Form(new CalcsDialog(nullptr, *database_, library_, *context_)); }

    // The server's current month moved by delta months.
    std::pair<int, int> serverMonth(int delta) {
        int year = 0, month = 0, day = 0;
        database_->serverDate().decodeDate(year, month, day);
        // Months are counted from year 0 so that a step over New Year needs no special case.
        // January 2026 with delta -1 gives 2026 * 12 + 0 - 1 = 24311, which splits into year 2025
        // and remainder 11, that is month 12.
        int count = year * 12 + (month - 1) + delta;
        return {count / 12, count % 12 + 1};
    }

    // A linear item of 1200.00 at 10 % a year, booked up to the month given, in a category
    // with GUS symbols; its history version opens every period.
    void item(int id, const std::string& category = "tavelon", const char* department = "A",
              int bookedMonthsAgo = 2) {
        const auto [year, month] = serverMonth(-bookedMonthsAgo);
        // The month carries no leading zero, as in 2026-3-01; PostgreSQL reads that as a date.
        const std::string booked = std::to_string(year) + "-" + std::to_string(month) + "-01";
        std::string quoted = category;
        // Doubles every apostrophe for the SQL literal. In O'Neil the quote at 1 becomes a pair at
        // 1 and 2, and the search resumes at 3; resuming one place earlier would find the second
        // of the pair and go on doubling without end.
        for (std::size_t at = quoted.find('\''); at != std::string::npos;
             at = quoted.find('\'', at + 2))
            quoted.insert(at, "'");
        // The values stand in the order of the column list below and serve both inserts, so a
        // column added to one list needs its value at the same place in the other.
        const std::string values = std::to_string(id) + ", '" + quoted + "', 'Komputer', '" +
                                   department + "', '123', 'nie wyróżniony', 'liniowa', 10, " +
                                   "1200, 0, '2020-01-15', '2020-01-15', '" + booked +
                                   "', '2020-01-15', 'tak'";
        const std::string columns =
            "\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\", \"Wydzial\", \"Symbol GUS\", "
            "\"Status\", \"Metoda Naliczania\", \"Stawka\", \"Wartosc Poczatkowa\", "
            "\"Umorzenie Narast\", \"Data Ewidencji\", \"Data Rozp Uzytk\", "
            "\"Data Ost Obliczen\", \"Data Danych\", \"Dane Potwierdzone\"";
        exec("INSERT INTO \"Tavelon\" (" + columns + ") VALUES (" + values + ")");
        // The history row repeats the item's values and adds when and by what document it was
        // made. Its 2020 date lies before the periods the cases report on.
        exec("INSERT INTO \"Historia\" (" + columns +
             ", \"Data Modyfikacji\", \"Czas Modyfikacji\", \"Typ Dokumentu\") VALUES (" + values +
             ", '2020-01-15', '08:00:00', 'PT')");
    }

    // The month is written without padding, for example 3.2026, and the text must match the form's
    // label to the letter.
    std::string dueLabel(int delta) {
        const auto [year, month] = serverMonth(delta);
        return "Data naliczania: " + std::to_string(month) + "." + std::to_string(year);
    }

    // Returns the texts in the order they were said, so a comparison with a Texts value also
    // proves that nothing else was said.
    Texts messages() const {
        Texts out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    tavelon::assets::DialogLibraryFunctions library_;
    tavelon::platform::RecordingPrompter prompter_;
    // Declared after prompter_, which it refers to: it is built once the recorder exists and is
    // destroyed before it.
    tavelon::platform::ScopedPrompter prompts_{prompter_};
    std::unique_ptr<tavelon::test::OneRowContext> context_;

private:
    // Holds the library that library_.depreciation points into, so it has to stay loaded for as
    // long as a form may call that function.
    tavelon::platform::DynamicLibrary uiLibrary_;
};

// Checks the fixed parts before the form is shown, then what the first showing fills in: the
// period, the month due and the button that books it.
TEST_F(CalcsDialogForm, BuiltAsTheAccountingFormWithItsChoices) {
    item(1);
    Form form = makeForm();
    EXPECT_EQ(utf8(form->GetTitle()), "Księgowość");
    EXPECT_EQ(form->GetSize(), wxSize(450, 350));
    EXPECT_FALSE(form->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(form->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(form->HasFlag(wxMINIMIZE_BOX));
    EXPECT_EQ(utf8(form->btnCalculate->GetLabel()), "&Nalicz amortyzację");
    EXPECT_TRUE(form->btnCalculate->GetBitmap().IsOk()) << "calc_16 shipped as PNG";
    EXPECT_EQ(utf8(form->chkPlanned->GetLabel()), "Uwzględnij planowaną amort. na koniec okresu");
    EXPECT_FALSE(form->chkPlanned->GetValue());
    EXPECT_EQ(items(*form->cbDeprKind), (Texts{"podatkowa", "bilansowa", "porównanie"}));
    EXPECT_TRUE(form->cbDeprKind->IsEnabled());
    EXPECT_EQ(items(*form->cbCategory).back(), "inne bilanse");
    EXPECT_EQ(form->cbCategory->GetSelection(), 0);
    form->Show();
    // The period is the server's year, as the first showing learns it.
    const auto [year, month] = serverMonth(0);
    EXPECT_EQ(shownDate(*form->dtpFrom), std::to_string(year) + "-01-01");
    EXPECT_EQ(shownDate(*form->dtpTo), std::to_string(year) + "-12-31");
    // The item was last booked two months ago, so the month after that, the previous one, is due.
    EXPECT_EQ(utf8(form->lblCalcDate->GetLabel()), dueLabel(-1));
    EXPECT_TRUE(form->btnCalculate->IsEnabled());
    EXPECT_EQ(form->calcMonth, serverMonth(-1).second);
    EXPECT_TRUE(messages().empty()) << messages()[0];
}

// Both groups as the user reads them on the screen, under the locale the program sets: each
// button and label whole in the form's picture, each control's text within it, the period's
// dates as dd.mm.yyyy.
TEST_F(CalcsDialogForm, ShownWithEveryTextWholeOnTheScreen) {
    item(1);
    // The locale object is declared before the form, so it is destroyed after it and the form
    // lives wholly under the Polish settings.
    wxLocale locale;
    tavelon::platform::initPolishLocale(locale);
    Form form = makeForm();
    form->Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*form));
    // Drawn as it stands before its picture is read.
    form->Refresh();
    form->Update();
    EXPECT_EQ(tavelon::test::faultsOf(*form, true), tavelon::test::Strings{});
    EXPECT_EQ(tavelon::test::readingFaults(*form, "Accounting"), tavelon::test::Strings{});
    form->Hide();
}

// The report kinds depend on the category, and the group list is open just for the kinds that use
// it. When it closes it must also return to its first entry, or a choice the user can no longer
// see or change would remain set.
TEST_F(CalcsDialogForm, KindsSwitchWithTheCategoryAndTheGroupChoiceFollows) {
    Form form = makeForm();
    form->Show();
    choose(*form->cbCategory, "tavelon");
    EXPECT_EQ(items(*form->cbReportKind),
              (Texts{"Według Grup", "Według Wydziałów", "Wydziały Wg. Grup"}));
    EXPECT_TRUE(form->cbGroup->IsEnabled());

    // A group other than the first is set so that the return to 0 below shows a real reset and not
    // a value that was there all along.
    form->cbGroup->SetSelection(3);
    choose(*form->cbCategory, "przedmioty niskocenne");
    EXPECT_EQ(items(*form->cbReportKind),
              (Texts{"Szczegółowo", "Szcz. Według Wydz.", "Ogólnie Według Wydz"}));
    EXPECT_FALSE(form->cbGroup->IsEnabled());
    EXPECT_EQ(form->cbGroup->GetSelection(), 0);

    choose(*form->cbCategory, "inne bilanse");
    EXPECT_EQ(items(*form->cbReportKind),
              (Texts{"Sprawozdanie F-03", "Tabela amortyzacji", "Konta kosztów"}));
    EXPECT_EQ(form->cbReportKind->GetSelection(), 0);
    EXPECT_FALSE(form->cbGroup->IsEnabled());
    // Each round goes back to the table of depreciation first, which opens the group list again,
    // so both other kinds are tested from an open list with entry 4 chosen.
    for (const char* kind : {"Sprawozdanie F-03", "Konta kosztów"}) {
        choose(*form->cbReportKind, "Tabela amortyzacji");
        EXPECT_TRUE(form->cbGroup->IsEnabled());
        form->cbGroup->SetSelection(4);
        choose(*form->cbReportKind, kind);
        EXPECT_FALSE(form->cbGroup->IsEnabled()) << kind;
        EXPECT_EQ(utf8(form->cbGroup->GetStringSelection()), "<Wszystkie>") << kind;
    }
}

TEST_F(CalcsDialogForm, PeriodEndFollowsItsStartForwardAndIsSetBack) {
    // The pickers show dates as the program's locale writes them.
    wxLocale locale;
    tavelon::platform::initPolishLocale(locale);
    Form form = makeForm();
    pickDate(*form->dtpTo, 2026, 3, 31);
    // The new start, 15 April, lies after the end, 31 March, so the end is carried forward to the
    // same day.
    pickDate(*form->dtpFrom, 2026, 4, 15);
    EXPECT_EQ(shownDate(*form->dtpTo), "2026-04-15");
    EXPECT_EQ(shownDate(*form->dtpFrom), "2026-04-15");
    // An end of 1 April would come before the start of 15 April, so it is set back to the start;
    // 30 June, picked next, is after the start and stays.
    pickDate(*form->dtpTo, 2026, 4, 1);
    EXPECT_EQ(shownDate(*form->dtpTo), "2026-04-15");
    pickDate(*form->dtpTo, 2026, 6, 30);
    EXPECT_EQ(shownDate(*form->dtpTo), "2026-06-30");
    EXPECT_EQ(shownDate(*form->dtpFrom), "2026-04-15") << "the start is never moved";
}

// A date typed over the field's selection, key by key, as the user types it: the calendar reads
// each halfway text it can ("31.03.202" as the year 202), and the period's rule must not move the
// end under the typing. Once whole, the rule holds: an end before the start is set back.
TEST_F(CalcsDialogForm, ADateTypedOverItsSelectionIsKeptWhole) {
    wxLocale locale;
    tavelon::platform::initPolishLocale(locale);
    struct Case {
        bool intoEnd;
        const char* typed;
        const char* from;
        const char* to;
    };
    // The first case types an end inside the year, which is kept. The second types an end before
    // the start of 1 January 2026, which becomes the start. The third types a start before the
    // end, which leaves the end alone.
    for (const Case& c : {Case{true, "31.03.2026", "2026-01-01", "2026-03-31"},
                          Case{true, "15.12.2025", "2026-01-01", "2026-01-01"},
                          Case{false, "15.04.2026", "2026-04-15", "2026-12-31"}}) {
        SCOPED_TRACE(c.typed);
        Form form = makeForm();
        pickDate(*form->dtpFrom, 2026, 1, 1);
        pickDate(*form->dtpTo, 2026, 12, 31);
        form->Show();
        ASSERT_TRUE(tavelon::test::waitUntilPlaced(*form));
        wxDatePickerCtrl& picker = c.intoEnd ? *form->dtpTo : *form->dtpFrom;
        wxTextCtrl* text = tavelon::platform::datePickerText(picker);
        ASSERT_NE(text, nullptr);
        text->SetFocus();
        // An empty answer means the key arrived, so the keys simulated below go to a field that is
        // known to take input.
        ASSERT_EQ(tavelon::test::typeKey(*form, WXK_END), "");
        wxUIActionSimulator keys;
        // Selecting the whole text makes the typed date replace the old one instead of being added
        // to it.
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(c.typed);
        // Tab leaves the field, which marks the typed date as finished; the wait below therefore
        // asks for the lost focus as well as for both dates.
        keys.Char(WXK_TAB);
        EXPECT_TRUE(tavelon::test::waitFor(
            [&] {
                return !text->HasFocus() && shownDate(*form->dtpFrom) == c.from &&
                       shownDate(*form->dtpTo) == c.to;
            },
            10000))
            << "the field shows " << text->GetValue().utf8_string();
        // Repeated after the wait so that a failure names the date that is wrong, and not just
        // that the wait ran out.
        EXPECT_EQ(shownDate(*form->dtpFrom), c.from);
        EXPECT_EQ(shownDate(*form->dtpTo), c.to);
        form->Hide();
    }
}

// The C library of an office's machine without the Polish locale, for a case's life: LOCPATH
// names a folder holding only C.utf8, and the locale the program's windows start under is C.
class WithoutPolishLocale {
public:
    // The current locale's name is copied into a string before anything changes, because later
    // setlocale calls may overwrite the storage it is returned in.
    WithoutPolishLocale()
        : folder_("tavelon-no-locale")
        , saved_(std::setlocale(LC_ALL, nullptr)) {
        std::filesystem::create_directory_symlink("/usr/lib/locale/C.utf8", folder_ / "C.utf8");
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        // Set after LOCPATH, so that C.UTF-8 is looked up in the folder that holds nothing but its
        // link.
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    // LOCPATH is removed before the saved locale is set again, since that locale may not be found
    // in the temporary folder. The folder itself goes after this body, as a member.
    ~WithoutPolishLocale() {
        ::unsetenv("LOCPATH");
        std::setlocale(LC_ALL, saved_.c_str());
    }
    // The object changes settings of the whole process and restores them once; a copy would
    // restore them a second time.
    WithoutPolishLocale(const WithoutPolishLocale&) = delete;
    WithoutPolishLocale& operator=(const WithoutPolishLocale&) = delete;

private:
    tavelon::test::TemporaryFolder folder_;
    std::string saved_;
};

// Where the C library has no Polish locale the period still shows and reads dd.mm.yyyy: a date
// typed into "Od" and left is kept as typed; one that names no date stays as typed, and
// "Generuj Raport" refuses it with the reason instead of reporting the dates shown before.
TEST_F(CalcsDialogForm, WithoutAPolishLocaleATypedPeriodIsKeptOrRefusedWithTheReason) {
    // Declared first and so destroyed last, after the form and the wxLocale that were made under
    // it.
    const WithoutPolishLocale office;
    // Proves that the setup works: setlocale returns null for a locale it cannot find and leaves
    // the current one unchanged.
    ASSERT_EQ(std::setlocale(LC_TIME, "pl_PL.UTF-8"), nullptr);
    wxLocale locale;
    tavelon::platform::initPolishLocale(locale);
    exec("INSERT INTO \"RaportyBilansowe\" VALUES ('tavelon', 'Środki trwałe')");
    item(1, "tavelon", "A");
    Form form = makeForm();
    pickDate(*form->dtpFrom, 2026, 1, 1);
    pickDate(*form->dtpTo, 2026, 12, 31);
    form->Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*form));
    wxTextCtrl* from = tavelon::platform::datePickerText(*form->dtpFrom);
    wxTextCtrl* to = tavelon::platform::datePickerText(*form->dtpTo);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(utf8(from->GetValue()), "01.01.2026");
    EXPECT_EQ(utf8(to->GetValue()), "31.12.2026");
    // Types over the whole field and returns once the focus has left it and pending events are
    // handled, so the checks after a call see the finished state.
    const auto typeIntoFrom = [&](const char* typed) {
        from->SetFocus();
        ASSERT_TRUE(tavelon::test::waitFor([&] { return from->HasFocus(); }));
        wxUIActionSimulator keys;
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(typed);
        keys.Char(WXK_TAB);
        ASSERT_TRUE(tavelon::test::waitFor([&] { return !from->HasFocus(); }))
            << "the field shows " << utf8(from->GetValue());
        tavelon::test::processPending();
    };
    typeIntoFrom("01.06.2026");
    EXPECT_EQ(utf8(from->GetValue()), "01.06.2026");
    EXPECT_EQ(shownDate(*form->dtpFrom), "2026-06-01");
    choose(*form->cbCategory, "tavelon");
    choose(*form->cbReportKind, "Według Grup");
    clickButton(form->btnGenerate);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("01.06.2026 - 31.12.2026"), std::string::npos);
    EXPECT_TRUE(messages().empty());

    // February 2026 has 28 days, so this text has the right shape but names no day.
    typeIntoFrom("31.02.2026");
    EXPECT_EQ(utf8(from->GetValue()), "31.02.2026");
    clickButton(form->btnGenerate);
    // The count still stands at the one page of the first click, so the refused click handed over
    // nothing.
    EXPECT_EQ(pages.size(), 1u) << "a report over the dates shown before";
    EXPECT_EQ(messages(),
              Texts{"Data „31.02.2026” w polu „Od” nie istnieje: luty 2026 ma 28 dni."});
    form->Hide();
}

// The lists are filled at every showing, not once at construction, so a department added or
// removed while the form is hidden appears or goes at the next one.
TEST_F(CalcsDialogForm, EachShowingReadsTheDepartmentsAgainAndResetsBothLists) {
    exec("INSERT INTO \"Wydzialy\" VALUES ('Księgowość'), ('Magazyn')");
    Form form = makeForm();
    form->Show();
    EXPECT_EQ(items(*form->cbDepartment), (Texts{"<Wszystkie>", "Księgowość", "Magazyn"}));
    EXPECT_EQ(items(*form->cbGroup).size(), 10u);
    form->cbDepartment->SetSelection(2);
    form->cbGroup->SetSelection(5);
    form->Hide();

    // The removed department is the one that was selected, so keeping the old index would point at
    // a different department.
    exec("DELETE FROM \"Wydzialy\" WHERE \"Wydzial\"='Magazyn'");
    exec("INSERT INTO \"Wydzialy\" VALUES ('Serwis')");
    form->Show();
    const Texts departments = items(*form->cbDepartment);
    ASSERT_EQ(departments.size(), 3u);
    EXPECT_EQ(departments[0], "<Wszystkie>");
    // Either order of the two departments is accepted; just the entry for all of them is held to
    // its place at the top.
    EXPECT_EQ((Texts{departments[1], departments[2]} == Texts{"Księgowość", "Serwis"} ||
               Texts{departments[1], departments[2]} == Texts{"Serwis", "Księgowość"}),
              true);
    EXPECT_EQ(form->cbDepartment->GetSelection(), 0);
    EXPECT_EQ(form->cbGroup->GetSelection(), 0);
}

TEST_F(CalcsDialogForm, WithoutTheBalanceValuationOnlyTaxReportsAreMade) {
    item(1);
    // PostgreSQL can roll back changes to a table's columns, so dropping one inside a transaction
    // leaves the table whole for later cases.
    database_->StartTransaction();
    exec("ALTER TABLE \"Tavelon\" DROP COLUMN \"Stawka Bil.\"");
    // Made again after the change, so that the context is built on the table without the column.
    context_ = std::make_unique<tavelon::test::OneRowContext>(*database_);
    {
        Form form = makeForm();
        form->Show();
        EXPECT_FALSE(form->cbDeprKind->IsEnabled());
        EXPECT_EQ(utf8(form->cbDeprKind->GetStringSelection()), "podatkowa");
        choose(*form->cbCategory, "tavelon");
        clickButton(form->btnGenerate);
    }
    // Done before the page count is asserted, because a failing ASSERT returns at once and would
    // leave the transaction open. The form is already gone, as its block has ended.
    database_->Rollback();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find(", amort. podatkowa</h3>"), std::string::npos);
}

// Every setting differs from its default or is picked outright, and the heading must show them
// together: the title stored for the category, the grouping, the department in brackets, the
// period and the kind of depreciation.
TEST_F(CalcsDialogForm, GenerateHandsOnePageWithTheChosenSettings) {
    exec("INSERT INTO \"RaportyBilansowe\" VALUES ('tavelon', 'Środki trwałe')");
    exec("INSERT INTO \"Wydzialy\" VALUES ('A'), ('B')");
    item(1, "tavelon", "A");
    item(2, "tavelon", "B");
    Form form = makeForm();
    form->Show();
    choose(*form->cbCategory, "tavelon");
    choose(*form->cbReportKind, "Według Grup");
    choose(*form->cbDepartment, "A");
    choose(*form->cbDeprKind, "bilansowa");
    pickDate(*form->dtpFrom, 2026, 2, 1);
    pickDate(*form->dtpTo, 2026, 2, 28);
    clickButton(form->btnGenerate);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("<h3>Środki trwałe według grup (A), 01.02.2026 - 28.02.2026, "
                            "amort. bilansowa</h3>"),
              std::string::npos);
    EXPECT_EQ(progressCreated, progressDeleted);
    EXPECT_TRUE(messages().empty());
}

// Another user holds the report titles' table, which the click reads first: the progress window
// is up before that statement ends, and its "Anuluj" ends the statement on the server; nothing
// is shown or said, and the form makes the report once the table is free.
TEST_F(CalcsDialogForm, TheProgressWindowOpensAtTheClickAndItsCancelEndsTheWaitingStatement) {
    exec("INSERT INTO \"RaportyBilansowe\" VALUES ('tavelon', 'Środki trwałe')");
    item(1);
    Form form = makeForm();
    form->Show();
    choose(*form->cbCategory, "tavelon");
    // The server process is identified before the table is held, so that the callback can ask
    // about that one process.
    const std::string backend = rows("SELECT pg_backend_pid()").at(0).at(0);
    // The lock is taken over a connection of its own; a session does not wait for its own locks.
    tavelon::test::TableHeld held(connect(), "RaportyBilansowe");
    bool seenWaiting = false;
    // Answers 1 until the statement has been seen waiting for the lock, and 0 from then on.
    // Cancelling at the first update could end the run before the statement waits, and the case
    // would prove nothing.
    onProgress = [&] {
        seenWaiting = seenWaiting || tavelon::test::waitsForALock(db(), backend);
        return seenWaiting ? 0 : 1;
    };
    clickButton(form->btnGenerate);
    EXPECT_TRUE(seenWaiting) << "the window answered only once the statement had ended";
    EXPECT_FALSE(held.gaveUp()) << "the report ended only once the table was let go";
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(progressCreated, 1);
    EXPECT_EQ(progressDeleted, progressCreated);
    EXPECT_TRUE(messages().empty());

    held.release();
    onProgress = nullptr;
    clickButton(form->btnGenerate);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("<h3>Środki trwałe według grup, "), std::string::npos);
    EXPECT_TRUE(messages().empty());
}

// An apostrophe in the category must survive both the lookup of the title and the selection of
// items. The second category has no title row, so its own name heads the page.
TEST_F(CalcsDialogForm, CategoryTextsAreQuotedAndAMissingTitleGivesTheCategory) {
    exec("INSERT INTO \"KategorieSrodkow\" VALUES ('O''Neil')");
    exec("INSERT INTO \"RaportyBilansowe\" VALUES ('O''Neil', 'Raport O''Neila')");
    item(1, "O'Neil");
    item(2, "przedmioty niskocenne");
    Form form = makeForm();
    form->Show();
    choose(*form->cbCategory, "O'Neil");
    clickButton(form->btnGenerate);
    choose(*form->cbCategory, "przedmioty niskocenne");
    clickButton(form->btnGenerate);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("<h3>Raport O'Neila, "), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("<td align=\"center\">1</td>"), std::string::npos) << "its item";
    // Item 2 belongs to the other category; its absence shows that the report was narrowed to
    // O'Neil.
    EXPECT_EQ(pages[0].find("<td align=\"center\">2</td>"), std::string::npos);
    EXPECT_NE(pages[1].find("<h3>przedmioty niskocenne, "), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("<td align=\"center\">2</td>"), std::string::npos);
    EXPECT_TRUE(messages().empty());
}

// One click books the month due, writes it to the item, refreshes the context once and moves the
// label from the previous month to the current one.
TEST_F(CalcsDialogForm, CalculateBooksTheMonthAndTheLabelMovesOn) {
    item(1);
    Form form = makeForm();
    form->Show();
    ASSERT_EQ(utf8(form->lblCalcDate->GetLabel()), dueLabel(-1));
    clickButton(form->btnCalculate);
    EXPECT_EQ(messages(), Texts{"Amortyzacja wyliczona."});
    EXPECT_EQ(utf8(form->lblCalcDate->GetLabel()), dueLabel(0));
    EXPECT_EQ(context_->refreshes, 1);
    auto q = database_->openQuery("SELECT CAST(\"Umorzenie Narast\" AS VARCHAR), "
                                  "EXTRACT(MONTH FROM \"Data Ost Obliczen\") FROM \"Tavelon\"");
    ASSERT_TRUE(q && !q->Eof());
    // 1200.00 at 10 % is 120.00 a year, or 10.00 for the one month booked, on top of an
    // accumulated 0. The amount is read as text so that the comparison is exact.
    EXPECT_EQ(q->Fields(0).AsString(), "10.00");
    EXPECT_EQ(q->Fields(1).AsInteger(), serverMonth(-1).second);
    EXPECT_EQ(progressCreated, 1);
    EXPECT_EQ(progressDeleted, 1);
}

// A missing column or table is reported with its condition; the form stays usable.
TEST_F(CalcsDialogForm, MissingColumnsAndTablesAreReportedAndTheFormStays) {
    struct Case {
        const char* change;
        const char* condition;
        // Tells whether the report controls stay enabled: they do without the departments' table,
        // but not without one of the item columns above.
        bool reports;
    };
    const Case cases[] = {
        {"ALTER TABLE \"Tavelon\" DROP COLUMN \"Kategoria\"", "[category_col_def != NULL]", false},
        {"ALTER TABLE \"Tavelon\" DROP COLUMN \"Symbol GUS\"", "[u != NULL]", false},
        {"ALTER TABLE \"Tavelon\" DROP COLUMN \"Umorzenie Narast\"", "[u != NULL]", false},
        {"DROP TABLE \"Wydzialy\"", "[q != NULL]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Messages of the previous round are dropped, so that the count of one below belongs to
        // this change alone.
        prompter_.clear();
        database_->StartTransaction();
        exec(c.change);
        context_ = std::make_unique<tavelon::test::OneRowContext>(*database_);
        {
            Form form = makeForm();
            form->Show();
            EXPECT_EQ(form->reportGroup->IsEnabled(), c.reports);
            EXPECT_EQ(utf8(form->cbDepartment->GetString(0)), "<Wszystkie>");
            const Texts shown = messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find(c.condition), std::string::npos) << shown[0];
        }
        database_->Rollback();
    }
}

// With the server stopped the form says once that it cannot be reached, naming the data source,
// and asserts nothing; once the server is back the same program opens it as usual.
TEST_F(CalcsDialogForm, AStoppedServerIsSaidOnceAndTheFormWorksOnceItIsBack) {
    exec("INSERT INTO \"Wydzialy\" VALUES ('Księgowość')");
    tavelon::test::ownCluster().stop();
    Texts shown;
    {
        Form form = makeForm();
        form->Show();
        // Copied here and checked after the restart, so a failed ASSERT cannot leave the server
        // stopped for the cases that follow.
        shown = messages();
    }
    tavelon::test::ownCluster().start();
    // The fixture's connection may have ended with the server, so it is renewed before the form is
    // opened again.
    tavelon::test::reconnectIfEnded(db(), connectionString());
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("Nie można połączyć się z serwerem bazy danych (źródło danych "
                            "„TAVELON”)"),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(shown[0].find("Naruszony warunek"), std::string::npos) << shown[0];

    prompter_.clear();
    Form form = makeForm();
    form->Show();
    EXPECT_EQ(messages(), Texts{});
    EXPECT_EQ(items(*form->cbDepartment), (Texts{"<Wszystkie>", "Księgowość"}));
}

// The object from the factory is shown twice, so it must serve a second modal showing after the
// first was closed.
TEST_F(CalcsDialogForm, TheStartUpHookMakesTheFormOnceAndShowsItModally) {
    item(1);
    const tavelon::assets::AccountingDialogFactory factory = calcsDialogFactory();
    std::unique_ptr<tavelon::assets::AccountingDialog> made = factory(nullptr, *context_);
    ASSERT_NE(made, nullptr);
    std::vector<std::string> labels;
    for (int showing = 0; showing < 2; ++showing) {
        // The driver is set up before showModal, which returns only when the dialog ends; it reads
        // the label and closes the form from inside that call.
        tavelon::test::WhenShown<CalcsDialog> driver({[&](CalcsDialog& form) {
            labels.push_back(utf8(form.lblCalcDate->GetLabel()));
            form.EndModal(wxID_CANCEL);
        }});
        made->showModal();
        EXPECT_FALSE(driver.timedOut);
    }
    // One label for each showing, and both name the same month because nothing was booked in
    // between.
    EXPECT_EQ(labels, (Texts{dueLabel(-1), dueLabel(-1)}));
    made.reset();
}

} // namespace
