/*
 * Maps the accounting form's selections to one balance report and reads the lists and titles the
 * form offers. The deciding functions work on plain indexes and flags, so the captions' order in
 * reportKinds and the cases in chooseReport must stay in step. For a report, storedTitle and
 * enabledFor supply the title and the flags, chooseReport packs them into a ReportChoice, and
 * runReport hands that to BalanceReports. The database and column readers log or show a failure
 * themselves and then return null or a shortened list, so a caller need only stop or carry on.
 */
#include "calcs_dialog_rules.h"

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/balance_reports.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

namespace tavelon::accounting {

namespace {

constexpr const char* kCalcsDialogSource = "calcs_dialog";

} // namespace

// A caption's position is the kindIndex that groupChoiceEnabled and chooseReport receive later;
// reordering a list here changes which report is built.
std::vector<std::string> reportKinds(bool otherBalances, bool gusOn) {
    if (otherBalances)
        return {"Sprawozdanie F-03", "Tabela amortyzacji", "Konta kosztów"};
    if (gusOn)
        return {"Według Grup", "Według Wydziałów", "Wydziały Wg. Grup"};
    return {"Szczegółowo", "Szcz. Według Wydz.", "Ogólnie Według Wydz"};
}

bool groupChoiceEnabled(bool otherBalances, bool gusOn, int kindIndex) {
    // Among the fixed statements only index 1, "Tabela amortyzacji", takes a group; for a category
    // the kind does not matter.
    return otherBalances ? kindIndex == 1 : gusOn;
}

std::vector<std::string> groupChoices() {
    std::vector<std::string> out{kAllChoices};
    // The list index doubles as the group number: the form passes the selection on as it is, so
    // "Grupa 3" gives 3 and the first entry 0.
    for (int g = 1; g <= 9; ++g)
        out.push_back("Grupa " + std::to_string(g));
    return out;
}

kestrel::TDateTime orderedPeriodEnd(const kestrel::TDateTime& from, const kestrel::TDateTime& to) {
    // Only the days are compared, so a time of day cannot reorder the period. From 10 May to 3 May
    // gives 10 May, a period of one day.
    return to.datePart().serial() < from.datePart().serial() ? from : to;
}

std::optional<int> periodYearAtShowing(const kestrel::TDateTime& from, const kestrel::TDateTime& to,
                                       int openedYear, int serverYear) {
    // Opened with 2024 and a server in 2025, 1 January to 31 December 2024 moves to 2025, while an
    // end of 30 June 2024 leaves the period alone.
    if (serverYear <= 0 || from.datePart() != kestrel::TDateTime::fromDate(openedYear, 1, 1) ||
        to.datePart() != kestrel::TDateTime::fromDate(openedYear, 12, 31))
        return std::nullopt;
    return serverYear;
}

int valuationKind(int index) {
    // The results are 1, 2 and 4, not consecutive numbers. An index of -1, a list with nothing
    // selected, falls to 1.
    switch (index) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

std::string reportTitle(const std::optional<std::string>& stored, const std::string& category) {
    return stored && !stored->empty() ? *stored : category;
}

std::string categoryCondition(const std::string& category) {
    return kestrel::Literal(std::string(schema::colCategory)) + "=" + kestrel::sqlLiteral(category);
}

ReportChoice chooseReport(bool otherBalances, int kindIndex, bool gusOn, bool depreciationOn,
                          const std::string& title) {
    // The index goes straight into the array below, so the form returns early when no kind is
    // selected.
    KESTREL_ASSERT(kindIndex >= 0 && kindIndex <= 2);
    if (otherBalances) {
        // Same order as the captions in reportKinds. Title and mask stay blank because runReport
        // passes neither to these three.
        static const ReportOperation fixed[] = {ReportOperation::F03, ReportOperation::YearlyTable,
                                                ReportOperation::CostAccounts};
        return {fixed[kindIndex], "", false, 0};
    }
    ReportChoice c{ReportOperation::Groups, title, !gusOn, 0};
    switch (kindIndex) {
    case 0:
        c.title = gusOn ? title + " według grup" : title;
        c.mask = rcValue;
        // With gusOn false and depreciationOn true the mask ends as rcValue, rcGus, rcDepreciation
        // and rcRate; with the flags the other way round, as rcValue, rcGus and roGrandTotal.
        if (gusOn || depreciationOn)
            c.mask |= rcGus;
        if (depreciationOn)
            c.mask |= rcDepreciation | rcRate;
        if (gusOn)
            c.mask |= roGrandTotal;
        break;
    case 1:
        c.title = title + " według wydziałów/biur";
        c.includeEmpty = false;
        if (gusOn) {
            // The mask stays 0, since departmentsWithGroupsReport takes none.
            c.operation = ReportOperation::DepartmentsWithGroups;
        } else {
            c.operation = ReportOperation::Departments;
            c.mask = rcValue | roGrandTotal;
            if (depreciationOn)
                c.mask |= rcGus | rcDepreciation | rcRate;
        }
        break;
    default:
        c.operation = ReportOperation::DepartmentGroups;
        c.title = title + (gusOn ? " wydziały/biura według grup" : " w wydziałach/biurach");
        c.mask = rcValue | rcDepreciation;
        if (gusOn || depreciationOn)
            c.mask |= rcGus;
        if (gusOn)
            c.mask |= roGrandTotal | roSummary;
        break;
    }
    return c;
}

void runReport(BalanceReports& reports, const ReportChoice& c, const std::string& category) {
    const std::string condition = categoryCondition(category);
    // There is no default: a new ReportOperation needs its own case, or the call would do nothing.
    switch (c.operation) {
    case ReportOperation::Groups:
        return reports.groupsReport(c.title, c.includeEmpty, condition, c.mask);
    case ReportOperation::Departments:
        return reports.departmentsReport(c.title, condition, c.mask);
    case ReportOperation::DepartmentsWithGroups:
        return reports.departmentsWithGroupsReport(c.title, condition);
    case ReportOperation::DepartmentGroups:
        return reports.departmentGroupsReport(c.title, c.includeEmpty, condition, c.mask);
    case ReportOperation::F03:
        return reports.f03Report();
    case ReportOperation::YearlyTable:
        return reports.yearlyTable();
    case ReportOperation::CostAccounts:
        return reports.costAccountsReport();
    }
}

void reportCondition(const std::string& condition, int line) {
    // The line comes from the caller's __LINE__, so the message points at the check that failed
    // and not at this function.
    kestrel::debugLog(kCalcsDialogSource, line, "Assertion failed: " + condition);
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          "Naruszony warunek: [" + condition + "], " +
                                              kCalcsDialogSource + "(" + std::to_string(line) +
                                              ")");
}

std::optional<std::vector<std::string>> categoryChoices(kestrel::ITableDefinition& tavelon) {
    kestrel::TASTableColumnDef* column =
        kestrel::findByAlias(tavelon.columns(), std::string(schema::colCategory));
    if (!column) {
        reportCondition("category_col_def != NULL", __LINE__);
        return std::nullopt;
    }
    kestrel::TStringList list;
    column->GetFullLookupList(&list);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    // Must stay last: the form recognises this entry by its being the final index, not by its
    // text.
    out.push_back(kestrel::translate(kOtherBalances));
    return out;
}

std::optional<bool> enabledFor(const kestrel::ITableDefinition& tavelon, const std::string& column,
                               const std::string& category) {
    const kestrel::TASTableColumnDef* u = kestrel::findByAlias(tavelon.columns(), column);
    if (!u) {
        reportCondition("u != NULL", __LINE__);
        return std::nullopt;
    }
    // False means the column exists but does not list the category. The form's constructor tests
    // only that a value came back, while generating a report stops on null.
    return u->condEnblVal().IndexOf(category) >= 0;
}

std::vector<std::string> departmentChoices(kestrel::IDatabase& database) {
    std::vector<std::string> out{kAllChoices};
    std::unique_ptr<kestrel::TmQuery> q = database.openQuery(kestrel::tableStatement("Wydzialy"));
    if (!q) {
        // The month's date, read first when the window opens, has told the user already.
        if (database.serverAway())
            kestrel::debugLog(kCalcsDialogSource, __LINE__,
                              "Departments not read: " + database.lastFailure());
        else
            reportCondition("q != NULL", __LINE__);
        return out;
    }
    // A NULL name becomes an empty entry instead of being skipped.
    for (q->First(); !q->Eof(); q->Next())
        out.push_back(q->Fields(0).IsNull() ? "" : q->Fields(0).AsString());
    return out;
}

std::optional<std::string> storedTitle(kestrel::IDatabase& database, const std::string& category,
                                       const QueryOpener& open) {
    const std::string sql = "SELECT " + kestrel::Literal("Tytul") + " FROM " +
                            kestrel::Literal("RaportyBilansowe") + " WHERE " +
                            kestrel::Literal("Kategoria") + "=" + kestrel::sqlLiteral(category);
    // The form's opener may throw ReportStopped, which passes through here and is caught by the
    // form.
    std::unique_ptr<kestrel::TmQuery> q = open ? open(sql) : database.openRowQuery(sql);
    if (!q) {
        // Unlike in departmentChoices, a lost server is shown to the user here, not just logged.
        if (database.serverAway())
            platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                                  database.serverAwayMessage());
        else
            reportCondition("q != NULL", __LINE__);
        return std::nullopt;
    }
    // No row and a NULL title both give "", which reportTitle replaces with the category; null is
    // kept for a failed statement.
    if (q->Eof() || q->Fields(0).IsNull())
        return std::string();
    return q->Fields(0).AsString();
}

} // namespace tavelon::accounting
