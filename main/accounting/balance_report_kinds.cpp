// The report kinds the accounting form offers: the three reports of an asset category and the
// three fixed statements, each built from the sections and bodies of the report builder.

#include "balance_reports.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/section_order.h"
#include "platform/html_text.h"
#include "platform/schema_names.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tavelon::accounting {

namespace {

using kestrel::Literal;
using kestrel::sqlLiteral;

// In this code Literal wraps the names of tables and columns and sqlLiteral wraps values; the two
// are not interchangeable in a condition.
const std::string kDepartmentColumn = Literal("Wydzial");
const std::string kSpacer = "<tr><td>&nbsp;<p></td></tr>";

std::string departmentCaption(const std::string& department) {
    return "<tr><td colspan=\"11\">Wydzial " + platform::escapeHtml(department) + "<p></td></tr>";
}

// The first column of every row; null cells are left out, since no department compares equal
// to them and they would only repeat the '' department's section.
std::optional<std::vector<std::string>> firstColumn(const std::string& sql) {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    std::unique_ptr<kestrel::TmQuery> q = db ? db->openQuery(sql) : nullptr;
    // No database and a failed query both give nullopt, which the callers treat as a failure. A
    // query without rows gives an empty list instead, and the report then simply has no department
    // sections.
    if (!q)
        return std::nullopt;
    std::vector<std::string> values;
    for (q->First(); !q->Eof(); q->Next())
        if (!q->Fields(0).IsNull())
            values.push_back(q->Fields(0).AsString());
    // Sections follow in the same order whatever the server's collation.
    sortSectionKeys(values);
    return values;
}

// One row of the cost account table. share is a percentage handed to bodyPage, where the reports
// not split by account pass 100.
struct CostAccount {
    std::string code;
    std::string label;
    int share = 100;
};

std::optional<std::vector<CostAccount>> costAccounts() {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    std::unique_ptr<kestrel::TmQuery> q =
        db ? db->openQuery("SELECT * FROM " + Literal("KontaKosztow")) : nullptr;
    // The columns are taken by position from SELECT *: code, name, percentage. Their order in the
    // table therefore matters, and a table with fewer than three is refused.
    if (!q || q->FieldCount() < 3)
        return std::nullopt;
    std::vector<CostAccount> accounts;
    for (q->First(); !q->Eof(); q->Next()) {
        CostAccount a;
        a.code = q->Fields(0).AsString();
        const std::string share = q->Fields(2).AsString();
        // Code 401 named Energia with a share of 60 is labelled "401:Energia (60%)".
        a.label = a.code + ":" + q->Fields(1).AsString() + " (" + share + "%)";
        a.share = q->Fields(2).AsInteger();
        accounts.push_back(std::move(a));
    }
    // The stable sort keeps rows with the same code in the order they were read.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const CostAccount& a, const CostAccount& b) {
                         return sectionKeyBefore(a.code, b.code);
                     });
    return accounts;
}

} // namespace

// The group is the first character of the class symbol, cut out in SQL: a symbol of 491 falls in
// group 4. f03Report picks its groups by these one-character keys.
std::string BalanceReports::groupExpression() const {
    return unifier_.subString(Literal(resolveAlias_(std::string(schema::colClassSymbol))), 1, 1);
}

// The common end of a report. The callers pass nullopt when a section or body gave no page. Notes
// are shown only after a page that was really shown; otherwise takeNotes is called and its result
// left unused.
void BalanceReports::finishReport(const std::optional<ReportPage>& page) {
    if (!page) {
        takeNotes();
        return;
    }
    if (showReport(*page))
        showNotes();
    else
        takeNotes();
}

void BalanceReports::groupsReport(const std::string& title, bool includeEmpty,
                                  const std::string& condition, int mask) {
    // The options are or'ed onto the caller's mask, so a caller can add columns and options but
    // can't switch these off.
    simpleReport(title, "Grupa", groupExpression(), includeEmpty, condition,
                 mask | rcItem | roSummary | roBoldTotals | roLabelValue);
}

void BalanceReports::departmentsReport(const std::string& title, const std::string& condition,
                                       int mask) {
    simpleReport(title, "Wydział", kDepartmentColumn, false, condition,
                 mask | rcItem | roSummary | roBoldTotals | roLabelValue);
}

// For each department this gives the list of its items, then a table of its totals by group, and
// at the end the same table for all departments. The condition is joined to others with AND, so it
// must not be empty, and one containing OR needs its own brackets.
void BalanceReports::departmentsWithGroupsReport(const std::string& title,
                                                 const std::string& condition) {
    // The guard needs a name: it then lives until the method returns and covers each read below,
    // where an unnamed one would end on this line.
    const RunGuard run = openRun();
    const int c = rcItem | rcGus | rcValue | rcDepreciation | rcRate;
    // Only the total rows get roSectionTotal, which together with roBoldTotals makes totalRow
    // print bold amounts.
    const int totalMask = c | roSummary | roBoldTotals | roLabelValue | roSectionTotal;
    const auto departments = readList([&] {
        return firstColumn("SELECT DISTINCT " + kDepartmentColumn + " FROM " + Literal("Tavelon") +
                           " WHERE " + condition + " AND " + itemSelection());
    });
    if (!departments) {
        // A run that was stopped also ends without a list, but it is no failure and is not
        // reported as one.
        if (!stopped())
            reportFailure("wydzialy!=NULL", __LINE__);
        takeNotes();
        return;
    }
    ReportPage page(pageHead(title));
    for (const std::string& d : *departments) {
        const std::string t = "Wydzial " + d;
        const std::string departmentCondition =
            condition + " AND " + kDepartmentColumn + "=" + sqlLiteral(d);
        std::string scratch;
        std::optional<ReportPage> items =
            sectionPage(t, departmentCondition, nullptr, &scratch, t,
                        c | roSummary | roBoldTotals | roLabelValue, 100);
        if (!items)
            return finishReport(std::nullopt);
        page.append(std::move(*items));

        // The summary that the item list left here is not shown. Without clearing, its rows would
        // stand among the group rows.
        scratch.clear();
        BalanceValues departmentTotals;
        // Only the totals and the summary rows are used; the page returned is tested for success
        // and dropped.
        if (!sectionsPage("Grupa", groupExpression(), "", false, departmentCondition,
                          &departmentTotals, &scratch, c | roLabelValue, "", 100))
            return finishReport(std::nullopt);
        // The total stands above the group rows it sums up, so the sections have to be run before
        // any of this table can be appended.
        page.append(tableHead(c) + totalRow("", departmentTotals, totalMask) + scratch + kSpacer);
    }
    BalanceValues grand;
    std::string summary;
    // Read again under the condition alone, not added up from the departments. An item with a null
    // department, which has no section above, can thus still count here.
    if (!sectionsPage("Grupa", groupExpression(), "", false, condition, &grand, &summary,
                      c | roLabelValue, "", 100))
        return finishReport(std::nullopt);
    page.append(tableHead(c) + totalRow("", grand, totalMask) + summary + pageEnd());
    finishReport(std::move(page));
}

// Unlike departmentsWithGroupsReport, this builds one continuous table: a caption, an optional
// total and the group rows for each department, then the same for all. The condition must not be
// empty here either, as it follows an AND.
void BalanceReports::departmentGroupsReport(const std::string& title, bool includeEmpty,
                                            const std::string& condition, int mask) {
    const RunGuard run = openRun();
    const auto departments = readList([&] {
        return firstColumn("SELECT DISTINCT " + kDepartmentColumn + " FROM " + Literal("Tavelon") +
                           " WHERE " + itemSelection() + " AND " + condition);
    });
    if (!departments) {
        if (!stopped())
            reportFailure("wydzialy!=NULL", __LINE__);
        takeNotes();
        return;
    }
    const int bodyMask = mask | roLabelValue;
    const int boldTotal = mask | roBoldTotals | roSectionTotal;
    std::string page = pageHead(title) + tableHead(mask);
    for (const std::string& d : *departments) {
        page += departmentCaption(d);
        BalanceValues departmentTotals;
        std::string departmentSummary;
        // The body fills both the totals and the summary rows, so it runs before the total row,
        // which is printed ahead of those rows.
        if (!bodyPage("", "", groupExpression(), "", includeEmpty,
                      kDepartmentColumn + "=" + sqlLiteral(d) + " AND " + condition,
                      &departmentTotals, &departmentSummary, bodyMask, "", 100))
            return finishReport(std::nullopt);
        if (mask & roSummary)
            page += totalRow("", departmentTotals, boldTotal);
        page += departmentSummary + kSpacer;
    }
    page += tableHead(mask);
    BalanceValues grand;
    std::string summary;
    if (!bodyPage("", "", groupExpression(), "", includeEmpty, condition, &grand, &summary,
                  bodyMask, "", 100))
        return finishReport(std::nullopt);
    // The two totals have separate flags: roSummary gives each department's, roGrandTotal this
    // last one.
    if (mask & roGrandTotal)
        page += totalRow("", grand, boldTotal);
    page += summary + pageEnd();
    finishReport(ReportPage(std::move(page)));
}

void BalanceReports::f03Report() {
    const RunGuard run = openRun();
    const int c = rcGus | rcValue | rcDepreciation;
    const int boldBody = c | roSummary | roBoldTotals | roLabelValue;
    const int plainBody = c | roSummary | roLabelValue;
    const int boldTotal = c | roBoldTotals | roSectionTotal;
    std::string page = pageHead("Tavelon dla potrzeb wykonania sprawozdania F-03") + tableHead(c);
    std::string summary;
    // all runs through the whole report, while g12 and g36 collect their groups apart for a
    // subtotal and are then added to it. With 10 in group 0, 20 in groups 1 and 2, 30 in 3 to 6
    // and 5 in 7 and 8, all goes 10, 30, 60, 65. This relies on bodyPage adding to the totals it
    // is given, not replacing them.
    BalanceValues all, g12, g36;
    // groups is a list of group keys separated by line breaks. Each call puts its rows into the
    // one shared summary, so the calls must be made in the order the rows are to appear.
    const auto body = [&](const char* groups, BalanceValues& totals, int mask) {
        return bodyPage("", "", groupExpression(), groups, false, "", &totals, &summary, mask, "",
                        100)
            .has_value();
    };
    if (!body("0", all, boldBody) || !body("1\n2", g12, plainBody))
        return finishReport(std::nullopt);
    all.add(g12);
    // The subtotal joins the summary before the next body runs, which places it right under the
    // rows of its own groups.
    summary += totalRow("1+2", g12, boldTotal);
    if (!body("3\n4\n5\n6", g36, plainBody))
        return finishReport(std::nullopt);
    all.add(g36);
    summary += totalRow("3+6", g36, boldTotal);
    if (!body("7\n8", all, boldBody))
        return finishReport(std::nullopt);
    page += summary + totalRow("ogółem", all, boldTotal) + "</table>";
    finishReport(ReportPage(std::move(page)));
}

void BalanceReports::yearlyTable() {
    // The mask gives 21 columns: three for the item, the acquisition date, the rate, three for the
    // year, twelve months and the count. Without rcGus the label of a total row falls in the third
    // one.
    simpleReport("Tabela amortyzacji i umorzenia za okres roczny", "Grupa", groupExpression(),
                 false,
                 Literal(std::string(schema::colCategory)) + "=" +
                     sqlLiteral(kestrel::translate(std::string(schema::catTavelon))),
                 rcItem | rcAcquired | rcRate | rcYear | rcMonths | roSummary | roTotalAfter |
                     roBoldTotals | roLabelValue | roLabelPrefix | roGrandTotal);
}

// Runs one body per department and account, then one per account for all departments. Accounts are
// the rows of the account table, not the values found on items, so an item whose account is not
// listed there is in no body and no total.
void BalanceReports::costAccountsReport() {
    const RunGuard run = openRun();
    const int c = rcGus | rcValue | rcDepreciation;
    const int bodyMask = c | roLabelValue | roGrandTotal;
    const int boldTotal = c | roSummary | roBoldTotals | roGrandTotal | roSectionTotal;
    const std::string accountColumn = Literal("Konto Kosztow");
    const auto departments = readList([&] {
        return firstColumn("SELECT DISTINCT " + kDepartmentColumn + " FROM " + Literal("Tavelon") +
                           " WHERE " + itemSelection());
    });
    if (!departments) {
        if (!stopped())
            reportFailure("wydzialy!=NULL", __LINE__);
        takeNotes();
        return;
    }
    std::string page = pageHead("Zestawienie według kont kosztów") + tableHead(c);
    for (const std::string& d : *departments) {
        page += departmentCaption(d);
        BalanceValues departmentTotals;
        std::string departmentSummary;
        const auto accounts = readList(costAccounts);
        if (!accounts) {
            if (!stopped())
                reportFailure("konta != NULL", __LINE__);
            takeNotes();
            return;
        }
        // Each account adds to the same departmentTotals, but has a summary of its own that is
        // joined on afterwards. Two rows with one code and shares of 60 and 40 read the same items
        // twice, each time with their own share and label.
        for (const CostAccount& account : *accounts) {
            std::string accountSummary;
            if (!bodyPage("", "", accountColumn, "", false,
                          kDepartmentColumn + "=" + sqlLiteral(d) + " AND " + accountColumn + "=" +
                              sqlLiteral(account.code),
                          &departmentTotals, &accountSummary, bodyMask, account.label,
                          account.share))
                return finishReport(std::nullopt);
            departmentSummary += accountSummary;
        }
        // The department's total is printed first, so its rows wait in departmentSummary until the
        // last account is done.
        page += totalRow("", departmentTotals, boldTotal) + departmentSummary + kSpacer;
    }
    page += tableHead(c);
    BalanceValues grand;
    std::string summary;
    const auto accounts = readList(costAccounts);
    if (!accounts) {
        if (!stopped())
            reportFailure("konta != NULL", __LINE__);
        takeNotes();
        return;
    }
    // Here the accounts share one summary directly, and the department is left out of the
    // condition, so items with a null department can count in the grand total.
    for (const CostAccount& account : *accounts)
        if (!bodyPage("", "", accountColumn, "", false,
                      accountColumn + "=" + sqlLiteral(account.code), &grand, &summary, bodyMask,
                      account.label, account.share))
            return finishReport(std::nullopt);
    page += totalRow("", grand, boldTotal) + summary + pageEnd();
    finishReport(ReportPage(std::move(page)));
}

} // namespace tavelon::accounting
