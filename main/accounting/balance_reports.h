#pragma once

// The balance report builder: the figures of each item from its history versions, read once per
// section (balance_report_queries.cpp), and the HTML page of sections, item rows and totals
// (balance_report_html.cpp) handed to the dialog library's report window as a file.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "main/accounting/balance_history.h"
#include "main/accounting/balance_values.h"
#include "main/accounting/report_page.h"
#include "main/accounting/report_run.h"
#include "main/register/dialog_library.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelon::kestrel {
class IDatabase;
class TDataSet;
class TmQuery;
} // namespace tavelon::kestrel

namespace tavelon::accounting {

// Column bits (low byte) and options of a report table.
enum BalanceMask : int {
    rcItem = 0x01,
    rcGus = 0x02,
    rcAcquired = 0x04,
    rcValue = 0x08,
    rcDepreciation = 0x10,
    rcRate = 0x20,
    rcYear = 0x40,
    rcMonths = 0x80,
    roSummary = 0x100,
    roTotalAfter = 0x400,
    roBoldTotals = 0x800,
    roLabelValue = 0x1000,
    roLabelPrefix = 0x2000,
    roGrandTotal = 0x4000,
    roSectionTotal = 0x8000,
};

// The result of every building operation after the user aborted, or after the report had to
// be abandoned; nothing is shown.
inline const std::string kCancelled = "!!!CANCELLED!!!";

// Raised inside a report when a statement cannot be opened; the section that catches it ends
// the report after the failure was reported.
class BalanceReportAbandoned : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BalanceReports {
public:
    // Finds the asset table's column by name or alias ("Ozn Inwent", "Symbol GUS").
    using AliasResolver = std::function<std::string(const std::string&)>;

    // Everything is the caller's and must outlive the object; statements run on the global
    // IDatabase.
    BalanceReports(kestrel::TCustomIniFile& settings, const assets::DialogLibraryFunctions& library,
                   const kestrel::ISqlUnifier& unifier, AliasResolver resolveAlias);
    ~BalanceReports();
    BalanceReports(BalanceReports&&);

    void setFrom(const kestrel::TDateTime& from) { from_ = from; }
    void setTo(const kestrel::TDateTime& to) { to_ = to; }
    void setGroup(int group) { group_ = group; }
    void setDepartment(const std::string& department) { department_ = department; }
    void setKind(int kind) { kind_ = kind; }
    void setPlanned(bool planned) { planned_ = planned; }
    // The head file of every page; the program's resources/ReportHeader.txt unless set.
    void setHeaderFile(const std::string& path) { headerFile_ = path; }

    std::string itemSelection() const;
    std::string pageHead(const std::string& title) const;
    std::string pageEnd() const { return "</tbody></table>"; }
    std::string tableHead(int mask) const;
    std::string totalCell(const std::string& text, bool bold) const;
    std::string totalRow(const std::string& label, const BalanceValues& totals, int mask) const;

    // The item's figures under the mask (computing part of the row).
    BalanceValues itemValues(const kestrel::TDataSet& row, int mask);
    // The item's HTML row, its figures added to totals; "" when the item gives no row.
    std::string itemRow(const kestrel::TDataSet& row, int number, BalanceValues& totals, int mask);

    // A section's caption, head, item rows and total; none when the user aborted or a
    // statement failed (reported). Its item rows are held in a temporary file, not in memory.
    std::optional<ReportPage> sectionPage(const std::string& title, const std::string& condition,
                                          BalanceValues* grandTotals, std::string* summary,
                                          const std::string& label, int mask, int percent);
    std::optional<ReportPage> sectionsPage(const std::string& prefix, const std::string& column,
                                           const std::string& fixedValues, bool includeEmpty,
                                           const std::string& condition, BalanceValues* grandTotals,
                                           std::string* summary, int mask, const std::string& label,
                                           int percent);
    std::optional<ReportPage> bodyPage(const std::string& title, const std::string& prefix,
                                       const std::string& column, const std::string& fixedValues,
                                       bool includeEmpty, const std::string& condition,
                                       BalanceValues* grandTotals, std::string* summary, int mask,
                                       const std::string& label, int percent);
    // The same pages as one text each; kCancelled where the page functions give none.
    std::string sectionRows(const std::string& title, const std::string& condition,
                            BalanceValues* grandTotals, std::string* summary,
                            const std::string& label, int mask, int percent);
    std::string sections(const std::string& prefix, const std::string& column,
                         const std::string& fixedValues, bool includeEmpty,
                         const std::string& condition, BalanceValues* grandTotals,
                         std::string* summary, int mask, const std::string& label, int percent);
    std::string reportBody(const std::string& title, const std::string& prefix,
                           const std::string& column, const std::string& fixedValues,
                           bool includeEmpty, const std::string& condition,
                           BalanceValues* grandTotals, std::string* summary, int mask,
                           const std::string& label, int percent);
    // Hands the page to the report window: through a private file the window loads, which is
    // removed once the window is closed; as text where the library takes no file. False when
    // the page did not reach the window (cancelled, or its file failed, which was reported).
    bool showReport(const ReportPage& page);
    void simpleReport(const std::string& title, const std::string& prefix,
                      const std::string& column, bool includeEmpty, const std::string& condition,
                      int mask);

    // The report kinds; each shows its page unless the user aborted or a statement failed.
    void groupsReport(const std::string& title, bool includeEmpty, const std::string& condition,
                      int mask);
    void departmentsReport(const std::string& title, const std::string& condition, int mask);
    void departmentsWithGroupsReport(const std::string& title, const std::string& condition);
    void departmentGroupsReport(const std::string& title, bool includeEmpty,
                                const std::string& condition, int mask);
    void f03Report();
    void yearlyTable();
    void costAccountsReport();

    // The report's one progress window, shown from now until the returned guard goes (or the
    // page goes to the report window), unless a run is open already: every section shows its
    // rows in it, and every statement of the report is waited for in it, "Anuluj" reaching the
    // statement running.
    class RunGuard {
    public:
        explicit RunGuard(BalanceReports* opened)
            : opened_(opened) {}
        ~RunGuard() {
            if (opened_)
                opened_->run_.reset();
        }
        RunGuard(const RunGuard&) = delete;
        RunGuard& operator=(const RunGuard&) = delete;

    private:
        BalanceReports* opened_;
    };
    [[nodiscard]] RunGuard openRun();
    // work(stop) in the open run, off the window thread (ReportRun::wait); here when no run is
    // open. Raises ReportStopped when the user cancelled.
    template <class Work>
    auto offWindow(Work work) {
        if (run_)
            return run_->wait(std::move(work));
        const std::atomic<bool> never{false};
        return work(never);
    }

    // The notes gathered while building (items whose figures break an identity, items the
    // planned simulation refused), shown once in one message and forgotten; "" when none.
    std::string takeNotes();
    void showNotes();

    // The one ordered SELECT of the confirmed history versions of the items that meet the
    // condition on the asset table, and its read through a cursor. A failed read is reported
    // (as the condition named) and raises BalanceReportAbandoned.
    std::string historySelect(const std::string& itemCondition) const;
    // Whether the server folds each item's versions into one text (PostgreSQL, unless turned
    // off; the row-per-version read also serves to check the folded one against it).
    bool foldedHistory() const;
    void setFoldedHistory(bool on) { folded_ = on; }
    BalanceHistory readHistory(const std::string& itemCondition, const char* failure);

    // The statement of a section's items (the columns given, under the condition on the asset
    // table): on PostgreSQL with each item's versions folded into one text, so that one pass
    // gives every figure; and the count of those items, for the progress.
    std::string sectionSelect(const std::string& columns, const std::string& condition) const;
    std::string sectionCount(const std::string& condition) const;
    // The section's items in chunks, each chunk with its items' history and the count of all
    // the section's items; visit returns false to stop. Failed when a statement failed
    // (nothing reported yet), stopped when visit said so or the history read was abandoned
    // (reported).
    enum class ChunksEnd { done, stopped, failed };
    using ItemChunkVisitor =
        std::function<bool(kestrel::TDataSet& items, const BalanceHistory& history, int count)>;
    ChunksEnd readItemChunks(const std::string& columns, const std::string& condition,
                             const ItemChunkVisitor& visit);

private:
    // A list the report reads (departments, cost accounts) in the report's run; none when its
    // statement failed or the user cancelled (stopped() tells which).
    template <class Read>
    auto readList(Read read) -> decltype(read()) {
        try {
            return offWindow([&](const std::atomic<bool>&) { return read(); });
        } catch (const ReportStopped&) {
            return std::nullopt;
        }
    }
    bool stopped() const { return run_ && run_->stopped(); }
    // The history's read as offWindow runs it: raises what failed, reports nothing.
    BalanceHistory loadHistory(const std::string& itemCondition, const std::atomic<bool>& stop);
    std::string fromLiteral() const;
    std::string toLiteral() const;
    // One confirmed history version as the server folds it into text (addFoldedVersions).
    std::string foldedVersion() const;
    Period period() const;
    // Whether item rows show the inventory number instead of the ID (a setting).
    bool inventoryIds() const;
    // The HTML row of an item's figures.
    std::string itemCells(const kestrel::TDataSet& row, const std::string& id, int number,
                          const BalanceValues& v, int mask) const;
    TMoney plannedDepreciation(const kestrel::TDataSet& row, TMoney accumulated, bool balance);
    void computeValuation(const kestrel::TDataSet& row, const ItemHistory& history, int mask,
                          bool balance, BalanceValues& out);
    void reportFailure(const std::string& condition, int line) const;
    // The asset table's columns an item row reads, as a SELECT list; none when the table
    // cannot be read.
    std::optional<std::string> itemColumns(kestrel::IDatabase& db) const;
    // The group digit of an item: the first character of its GUS symbol.
    std::string groupExpression() const;
    // Shows the page and the notes, or forgets the notes of a cancelled page (none).
    void finishReport(const std::optional<ReportPage>& page);

    kestrel::TCustomIniFile& settings_;
    const assets::DialogLibraryFunctions& library_;
    const kestrel::ISqlUnifier& unifier_;
    AliasResolver resolveAlias_;

    kestrel::TDateTime from_;
    kestrel::TDateTime to_;
    int group_ = 0;
    std::string department_;
    int kind_ = 1;
    bool planned_ = false;
    std::string headerFile_;
    bool folded_ = true;

    // The history of the section being built, and whether its rows show inventory numbers
    // instead of IDs; unset outside a section.
    const BalanceHistory* sectionHistory_ = nullptr;
    std::optional<bool> sectionInventoryIds_;
    std::vector<std::string> brokenItems_;
    std::vector<std::string> refusals_;
    std::unique_ptr<ReportRun> run_;
};

} // namespace tavelon::accounting
