#pragma once

// What the accounting form decides, apart from any window: the report kinds of a category,
// when a GUS group may be chosen, the period's order, the report's title and which report a
// choice builds; and what it reads of the database (categories, departments, titles, the
// columns a category enables). Failures are reported through the prompter; nothing ends the
// program.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tdatetime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::accounting {

class BalanceReports;

inline constexpr const char* kFormCaption = "Księgowość";
inline constexpr const char* kOtherBalances = "inne bilanse";
inline constexpr const char* kAllChoices = "<Wszystkie>";

// The three kinds offered: those of the fixed statements for "inne bilanse", else those of a
// category whose items carry a GUS symbol or of any other.
std::vector<std::string> reportKinds(bool otherBalances, bool gusOn);

// A group may be chosen for a category with GUS symbols, and for the yearly table.
bool groupChoiceEnabled(bool otherBalances, bool gusOn, int kindIndex);

// "<Wszystkie>" and "Grupa 1" … "Grupa 9".
std::vector<std::string> groupChoices();

// The last day of the period kept not before the first.
kestrel::TDateTime orderedPeriodEnd(const kestrel::TDateTime& from, const kestrel::TDateTime& to);

// At the form's first showing, the year its period moves to: the server's, when the period is
// still the whole year the form opened with (the workstation's); none when the user chose
// another period or the server's year is not known.
std::optional<int> periodYearAtShowing(const kestrel::TDateTime& from, const kestrel::TDateTime& to,
                                       int openedYear, int serverYear);

// The valuation of the report for the index of "podatkowa", "bilansowa", "porównanie".
int valuationKind(int index);

// The stored title, or the category itself when it has none.
std::string reportTitle(const std::optional<std::string>& stored, const std::string& category);

// "Kategoria"= and the category as an SQL string literal.
std::string categoryCondition(const std::string& category);

enum class ReportOperation {
    Groups,
    Departments,
    DepartmentsWithGroups,
    DepartmentGroups,
    F03,
    YearlyTable,
    CostAccounts,
};

struct ReportChoice {
    ReportOperation operation;
    std::string title;
    bool includeEmpty = false;
    int mask = 0;
};

// The report a choice builds. kindIndex must be 0, 1 or 2 (a programming error otherwise).
ReportChoice chooseReport(bool otherBalances, int kindIndex, bool gusOn, bool depreciationOn,
                          const std::string& title);

// Builds the chosen report; the category's reports get its condition.
void runReport(BalanceReports& reports, const ReportChoice& choice, const std::string& category);

// Logs the broken condition and shows it in an error box; the program goes on.
void reportCondition(const std::string& condition, int line);

// ---- what the form reads ----

// The full lookup list of the asset table's "Kategoria", then the translation of
// "inne bilanse"; null (reported "category_col_def != NULL") without the column.
std::optional<std::vector<std::string>> categoryChoices(kestrel::ITableDefinition& tavelon);

// Whether the column, found by alias or name, is enabled for the category; null (reported
// "u != NULL") without the column.
std::optional<bool> enabledFor(const kestrel::ITableDefinition& tavelon, const std::string& column,
                               const std::string& category);

// "<Wszystkie>" and the first column of every row of "Wydzialy"; only "<Wszystkie>" when the
// table cannot be read (reported "q != NULL").
std::vector<std::string> departmentChoices(kestrel::IDatabase& database);

// How a statement is opened: the database's openQuery, or that run elsewhere (off the window
// thread, in a report's run).
using QueryOpener = std::function<std::unique_ptr<kestrel::TmQuery>(const std::string& sql)>;

// The category's stored report title; "" without one; null when the statement failed (reported
// "q != NULL"). Its statement is opened through open when one is given.
std::optional<std::string> storedTitle(kestrel::IDatabase& database, const std::string& category,
                                       const QueryOpener& open = {});

} // namespace tavelon::accounting
