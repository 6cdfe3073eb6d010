/*
 * Builds the pages of the balance report and hands them to the library's report window. A body is
 * made of sections, a section of item rows, and a row of figures worked out from the item's
 * confirmed history. simpleReport runs that path from the top: bodyPage, sectionsPage,
 * sectionPage, then itemRow and itemValues for each item that readItemChunks delivers. The levels
 * share one progress run in run_, and sectionHistory_ points to the current chunk's history while
 * its rows are built. A cancel or a failure travels up as an empty optional, which the string
 * forms turn into kCancelled. Items with broken sums and refused plans gather in brokenItems_ and
 * refusals_ until takeNotes empties them.
 */
#include "balance_reports.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/accounting/balance_report_text.h"
#include "main/accounting/calculations.h"
#include "main/accounting/section_order.h"
#include "main/register/months.h"
#include "platform/html_text.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <algorithm>
#include <optional>

namespace tavelon::accounting {

namespace {

using kestrel::Literal;
using kestrel::sqlLiteral;

constexpr const char* kBalanceReportsSource = "balance_reports";
// Rows whose sums do not add up, each logged with its ID; the rest only counted.
constexpr std::size_t kLoggedBrokenItems = 20;

const std::string kIdColumn = str(schema::colItemId);
const std::string kStatusColumn = str(schema::colStatus);

// Gathers the step's messages during the planned simulation instead of one box per month.
class GatheringPrompter : public platform::Prompter {
public:
    // Only the first text is kept: the same item is run through the step once a month, so later
    // texts would mostly repeat the fault.
    void message(platform::MessageKind, const std::string&, const std::string& text) override {
        if (first.empty())
            first = text;
    }
    // Questions get their default answer at once and the requests below get none, so a simulation
    // of many months never waits for the user.
    platform::Answer question(platform::MessageKind, const std::string&, const std::string&,
                              unsigned, platform::Answer defaultAnswer) override {
        return defaultAnswer;
    }
    std::optional<std::string> askText(const std::string&, const std::string&,
                                       const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> askChoice(const std::string&, const std::string&,
                                         const std::vector<std::string>&,
                                         std::optional<std::size_t>) override {
        return std::nullopt;
    }
    std::optional<platform::FontChoice> askFont(const std::string&,
                                                const platform::FontChoice&) override {
        return std::nullopt;
    }
    std::string first;
};

// The user reads that the page's temporary file failed; the log keeps the system's reason.
void pageFileFailure(const std::string& what, const ReportPageError& e, int line) {
    kestrel::debugLog(kBalanceReportsSource, line, e.what());
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          what + ": nie można zapisać pliku tymczasowego (" +
                                              std::string(e.what()) + ").");
}

// Splits at each '\n' and drops one '\r' before it. A final line break adds no line, but an empty
// line in between is kept: "1\r\n2\r\n" gives "1" and "2", while "1\n\n2" gives three lines.
// sectionsPage takes such an empty line as the section of items without a value.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its '\n'. Its end is then the text's size, and start moves past
        // that, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

} // namespace

BalanceReports::BalanceReports(kestrel::TCustomIniFile& settings,
                               const assets::DialogLibraryFunctions& library,
                               const kestrel::ISqlUnifier& unifier, AliasResolver resolveAlias)
    : settings_(settings)
    , library_(library)
    , unifier_(unifier)
    , resolveAlias_(std::move(resolveAlias))
    , headerFile_(platform::resourceFile("ReportHeader.txt").string()) {}

BalanceReports::~BalanceReports() = default;
BalanceReports::BalanceReports(BalanceReports&&) = default;

void BalanceReports::reportFailure(const std::string& condition, int line) const {
    // The log gets the condition in both cases; only the message to the user depends on whether
    // the server is away.
    kestrel::debugLog(kBalanceReportsSource, line, "Assertion failed: " + condition);
    // A server that went away is no broken condition of the report's: the user reads what
    // happened and that the next action connects again.
    if (const kestrel::IDatabase* db = kestrel::IDatabase::global(); db && db->serverAway()) {
        platform::Prompter::current().message(
            platform::MessageKind::Error, "Tavelon",
            db->serverAwayMessage("Raport nie został utworzony."));
        return;
    }
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          "Naruszony warunek: [" + condition + "], " +
                                              kBalanceReportsSource + "(" + std::to_string(line) +
                                              ")");
}

// ---- the figures of one item ----

TMoney BalanceReports::plannedDepreciation(const kestrel::TDataSet& row, TMoney accumulated,
                                           bool balance) {
    // The simulation starts with the month after the last calculated one, or with the first month
    // of the period when nothing was calculated yet. A last calculation in December 2023 starts it
    // in January 2024, as addMonths carries into the year.
    int year = 0, month = 0;
    const kestrel::TField& last = row.FieldByName(str(schema::colLastCalculationDate));
    if (last.IsNull()) {
        year = assets::dateYear(from_);
        month = assets::dateMonth(from_);
    } else {
        year = assets::dateYear(last.AsDateTime());
        month = assets::dateMonth(last.AsDateTime());
        assets::addMonths(year, month, 1);
    }
    // Only the month of to_ counts, so a period that ends in mid-month still includes that whole
    // month.
    const int lastYear = assets::dateYear(to_);
    const int lastMonth = assets::dateMonth(to_);

    // The sum goes into each month's step and is read back after the last one, so a month builds
    // on what the months before it left. It turns into money again only once, at the end.
    double running = accumulated.toDouble();
    GatheringPrompter gathered;
    {
        // The step's messages land in gathered while this object lives. The inner block ends it
        // before the method goes on, and gathered is declared outside so that it outlasts it.
        platform::ScopedPrompter installed(gathered);
        const Calculations step(settings_, library_);
        // The row's columns are looked up once for all the months simulated.
        const ItemColumns columns(row);
        // Runs up to and including the month of to_. With October 2024 calculated last and a
        // period ending in December, the step runs for November and December; with December
        // already calculated it does not run, and the accumulated sum comes back as it was given.
        for (; assets::monthsBetween(year, month, lastYear, lastMonth) <= 0;
             assets::addMonths(year, month, 1)) {
            // The step needs these arguments, but nothing reads them after the call: only running
            // carries over to the next month.
            double cost = 0, depreciation = 0;
            std::uint16_t ly = 0, lm = 0, fy = 0, fm = 0;
            bool skip = false;
            step.calculateItem(columns, static_cast<std::uint16_t>(month),
                               static_cast<std::uint16_t>(year), balance, running, cost,
                               depreciation, ly, lm, fy, fm, skip);
        }
    }
    if (!gathered.first.empty()) {
        // The refusal's first line names the item and the fault: one line per item.
        std::string line = gathered.first.substr(0, gathered.first.find('\n'));
        // An item can be simulated more than once, for instance for both valuations when kind_ is
        // 4, so an identical line is stored only once.
        if (std::find(refusals_.begin(), refusals_.end(), line) == refusals_.end())
            refusals_.push_back(line);
    }
    TMoney out;
    out.fromDouble(running);
    return out;
}

Period BalanceReports::period() const {
    const auto day = [](const kestrel::TDateTime& date) {
        int y = 0, m = 0, d = 0;
        date.decodeDate(y, m, d);
        return dayNumber(y, m, d);
    };
    // These are the same day numbers loadHistory gives the versions, so the history can compare
    // its dates with the period as plain integers.
    return {day(from_), day(to_)};
}

void BalanceReports::computeValuation(const kestrel::TDataSet& row, const ItemHistory& history,
                                      int mask, bool balance, BalanceValues& v) {
    // Fills only the groups of figures that mask asks for; the others keep their initial values.
    // The order of the blocks matters, because later figures are built from earlier ones.
    const Valuation valuation = balance ? kBalance : kTax;
    const Period days = period();
    // The opening value is needed by the depreciation groups too, since depreciationChanges takes
    // it, so it is read even when no value columns are wanted.
    if (mask & (rcValue | rcDepreciation | rcYear))
        v.bo = history.openingValue(valuation, days);
    if (mask & (rcDepreciation | rcYear)) {
        v.umorz_bo = history.openingDepreciation(valuation, days);
        v.umorz_nar = history.closingDepreciation(valuation, days);
        // The plan continues from the closing depreciation, so umorz_nar has to be set before
        // this.
        if (planned_)
            v.umorz_plan = plannedDepreciation(row, v.umorz_nar, balance);
        const DepreciationChanges d =
            history.depreciationChanges(valuation, days, v.umorz_bo, v.bo);
        v.umorz_inc = d.increaseWithValue;
        v.umorz_dec = d.decrease;
        v.umorz_calc = d.calculated;
    }
    if (mask & rcValue) {
        const ValueChanges c = history.valueChanges(valuation, days, v.bo);
        v.inc = c.increase;
        v.dec = c.decrease;
        v.val = history.closingValue(valuation, days);
    }
    // Stands after both blocks because it combines val from the value group with umorz_nar from
    // the depreciation group.
    if (mask & rcDepreciation)
        v.net = v.val - v.umorz_nar;
    // Months are indexed 1 to 12, so element 0 is not written here.
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            v.umorz_month[m] = history.monthDepreciation(valuation, days, m);
}

BalanceValues BalanceReports::itemValues(const kestrel::TDataSet& row, int mask) {
    // The ID ties the row to its versions: histories are read for many items at once and looked up
    // by it.
    const std::int64_t id = row.FieldByName(kIdColumn).AsLargeInt();
    // Inside a section its history is read already; an item on its own reads its own.
    std::optional<BalanceHistory> own;
    // Set only while sectionPage goes through a chunk. In that time no statement is run per row,
    // which is what keeps a large section fast.
    const BalanceHistory* history = sectionHistory_;
    if (!history) {
        // own is declared at method level so that a history read here lives until both valuations
        // are computed from it. When the read fails, readHistory has already told the user and
        // throws.
        own = readHistory(Literal(kIdColumn) + "=" + std::to_string(id), "q!=NULL");
        history = &*own;
    }
    const ItemHistory versions(history->versions(id));
    BalanceValues tax, balance;
    // Kind 1 shows the tax figures, kind 2 the balance ones, and kind 4 needs both because it
    // shows their difference.
    if (kind_ == 1 || kind_ == 4)
        computeValuation(row, versions, mask, false, tax);
    if (kind_ == 2 || kind_ == 4)
        computeValuation(row, versions, mask, true, balance);
    // For kind 4 an item with an opening value of 1200 in the balance valuation and 1000 in the
    // tax one shows 200.
    BalanceValues shown = kind_ == 1 ? tax : kind_ == 2 ? balance : balance.minus(tax);
    // A gone item counts as 0 pieces, though its amounts are still shown and totalled. The status
    // is the row's present one, not that of a history version.
    shown.count = isGoneStatus(textOf(row, kStatusColumn)) ? 0 : 1;
    return shown;
}

std::string BalanceReports::itemRow(const kestrel::TDataSet& row, int number, BalanceValues& totals,
                                    int mask) {
    // An item whose opening value, increase, decrease and closing value are all zero gives an
    // empty string. It leaves before the totals and the checks, so it touches neither.
    const BalanceValues v = itemValues(row, mask);
    if (v.bo == TMoney() && v.inc == TMoney() && v.dec == TMoney() && v.val == TMoney())
        return "";
    // Added before the checks: a row whose sums do not agree is still printed and totalled, and
    // only noted as broken.
    totals.add(v);

    const std::string id = textOf(row, kIdColumn);
    // The first broken rows are logged; the section's summary counts them all.
    const bool logged = brokenItems_.size() < kLoggedBrokenItems;
    // An opening value of 1000 with an increase of 200 and a decrease of 50 must close at exactly
    // 1150. No tolerance is allowed, and the check is left out when the value figures were not
    // computed.
    const bool valuesBroken = (mask & rcValue) && !(v.bo + v.inc - v.dec == v.val);
    if (valuesBroken && logged)
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Assertion failed: vals.bo + vals.inc - vals.dec == vals.val (ID " + id +
                              ")");
    // The same rule for depreciation, with the calculated part added: 300 at the start, an
    // increase of 20, no decrease and 100 calculated must close at 420.
    const bool depreciationBroken =
        (mask & (rcDepreciation | rcYear)) &&
        !(v.umorz_bo + v.umorz_inc - v.umorz_dec + v.umorz_calc == v.umorz_nar);
    if (depreciationBroken && logged)
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Assertion failed: vals.umorz_bo + vals.umorz_inc - vals.umorz_dec + "
                          "vals.umorz_calc == vals.umorz_nar (ID " +
                              id + ")");
    const bool broken = valuesBroken || depreciationBroken;
    // One entry an item row, even if both sums are broken. The list runs on over the sections
    // until takeNotes clears it, so the limit on logged rows applies to them together, not to each
    // section.
    if (broken)
        brokenItems_.push_back(id);

    return itemCells(row, id, number, v, mask);
}

// ---- sections, the body and the hand-over ----

std::optional<std::string> BalanceReports::itemColumns(kestrel::IDatabase& db) const {
    // The asset table's columns as the server names them; a column the table lacks stays out,
    // and its cells show empty as they did when every column was read.
    std::unique_ptr<kestrel::TmQuery> table =
        db.openRowQuery("SELECT * FROM " + Literal("Tavelon") + " WHERE 1=0");
    // The query's condition holds for no row, so it brings the column names alone. An empty result
    // here means that the table could not be read, which sectionPage reports.
    if (!table)
        return std::nullopt;
    std::vector<std::string> wanted = {kIdColumn,
                                       kStatusColumn,
                                       resolveAlias_(str(schema::colInventoryNumber)),
                                       str(schema::colKind),
                                       resolveAlias_(str(schema::colClassSymbol)),
                                       str(schema::colAcquisitionDate),
                                       str(schema::colRate),
                                       str(schema::colRateBal)};
    // The planned depreciation runs the month's step on the row, which reads its own columns.
    if (planned_)
        for (const std::string_view name : ItemColumns::names())
            wanted.emplace_back(name);
    std::string list;
    std::vector<const kestrel::TField*> taken;
    for (const std::string& name : wanted) {
        // Different wanted names can lead to the same column, through an alias or the step's own
        // list. Comparing the fields found rather than the names keeps such a column from being
        // selected twice.
        const kestrel::TField* field = table->FindField(name);
        if (!field || std::find(taken.begin(), taken.end(), field) != taken.end())
            continue;
        taken.push_back(field);
        if (!list.empty())
            list += ',';
        // The field's own name is used, not the wanted one, so the statement spells the column as
        // the server does.
        list += Literal(field->FieldName());
    }
    return list;
}

std::optional<ReportPage>
BalanceReports::sectionPage(const std::string& title, const std::string& condition,
                            BalanceValues* grandTotals, std::string* summary,
                            const std::string& label, int mask, int percent) {
    // Returns the section as a page, or nothing after a cancel or a failure; in that case neither
    // grandTotals nor summary has been changed.
    ReportPage out("<tr><td colspan=\"11\">" + platform::escapeHtml(title) + "<p></td></tr>" +
                   tableHead(mask));
    const RunGuard run = openRun();
    run_->section(title);
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    std::optional<std::string> columns;
    try {
        columns = offWindow(
            [&](const std::atomic<bool>&) { return db ? itemColumns(*db) : std::nullopt; });
    } catch (const ReportStopped&) {
        return std::nullopt;
    }
    // A missing database and an unreadable table both arrive here as empty columns and are
    // reported alike.
    if (!columns) {
        reportFailure("items!=NULL", __LINE__);
        return std::nullopt;
    }
    // The setting is read once for the section, not once per row.
    sectionInventoryIds_ = settings_.ReadBool("Reports", "InwentNoID", false);
    // Clears the section's state on every way out, exceptions included. The history belongs to
    // readItemChunks, so a pointer left behind after a cancel would lead to a destroyed object,
    // and a later itemValues would use it.
    struct EndOfSection {
        BalanceReports& reports;
        ~EndOfSection() {
            reports.sectionHistory_ = nullptr;
            reports.sectionInventoryIds_.reset();
        }
    } endOfSection{*this};

    BalanceValues totals;
    // A large report's rows are hundreds of megabytes: they go to a temporary file in chunks.
    ReportPage rows = ReportPage::spooled();
    {
        // Lives outside the visitor so that the numbering runs on from chunk to chunk. It advances
        // for each row read, also where itemRow returns nothing.
        int number = 1;
        // Every figure of a chunk's items from the history read with them.
        const auto visit = [&](kestrel::TDataSet& chunk, const BalanceHistory& history, int n) {
            // n is the size of the whole section, not of this chunk, so the progress keeps one
            // scale.
            run_->counted(n);
            // Valid only during this visit: readItemChunks replaces the history when it reads the
            // next chunk.
            sectionHistory_ = &history;
            for (chunk.First(); !chunk.Eof(); chunk.Next(), ++number) {
                // A false answer ends the visit, and readItemChunks then returns
                // ChunksEnd::stopped.
                if (!run_->row(number))
                    return false;
                rows.append(itemRow(chunk, number, totals, mask));
            }
            sectionHistory_ = nullptr;
            return true;
        };
        ChunksEnd end = ChunksEnd::failed;
        // The section's start and its count in the log, never a line a row.
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Balance report section \"" + title + "\" begins");
        // Its destructor writes the log line however the section ends. number starts at 1 and
        // stands at the next row, so after three rows it is 4 and the line says 3.
        struct SectionCount {
            const std::string& title;
            const int& number;
            const std::vector<std::string>& broken;
            ~SectionCount() {
                // A destructor that lets an exception out ends the program, so a log line that
                // cannot be built or written is given up.
                try {
                    std::string line = "Balance report section \"" + title +
                                       "\": " + std::to_string(number - 1) + " rows";
                    if (!broken.empty())
                        line += ", rows with broken sums so far: " + std::to_string(broken.size());
                    kestrel::debugLog(kBalanceReportsSource, __LINE__, line);
                } catch (...) {
                }
            }
        } sectionCount{title, number, brokenItems_};
        try {
            end = readItemChunks(*columns, condition, visit);
        } catch (const BalanceReportAbandoned&) {
            // readHistory throws this after it has shown the failure, so no second message
            // follows.
            return std::nullopt;
        } catch (const ReportStopped&) {
            // The user asked for the stop, so nothing is reported.
            return std::nullopt;
        } catch (const ReportPageError& e) {
            pageFileFailure("Raport nie został utworzony", e, __LINE__);
            return std::nullopt;
        }
        // A failed read has only been logged so far and the user is told here. ChunksEnd::stopped
        // stays silent: it comes from a cancel or from a failure already shown.
        if (end == ChunksEnd::failed) {
            reportFailure("items!=NULL", __LINE__);
            return std::nullopt;
        }
        if (end == ChunksEnd::stopped)
            return std::nullopt;

        // Made before the percentage is applied. With percent at 50 and a total of 1000, the
        // section's own row shows 1000, while the summary row and the grand totals get 500.
        const std::string d = totalRow(label, totals, mask | roSectionTotal);
        if (percent != 100)
            for (TMoney* amount : totals.singles())
                amount->fromDouble(amount->toDouble() * percent * 0.01);
        if (summary)
            *summary += totalRow(label, totals, mask);
        if (grandTotals)
            grandTotals->add(totals);
        // The total is known only after the last row, yet may have to stand above the rows. That
        // is why they are collected in a page of their own and joined here.
        if (mask & roTotalAfter) {
            out.append(std::move(rows));
            out.append(d);
        } else {
            out.append(d);
            out.append(std::move(rows));
        }
        out.append("<tr><td>&nbsp;<p><p></td></tr>");
    }
    return out;
}

std::string BalanceReports::sectionRows(const std::string& title, const std::string& condition,
                                        BalanceValues* grandTotals, std::string* summary,
                                        const std::string& label, int mask, int percent) {
    const std::optional<ReportPage> page =
        sectionPage(title, condition, grandTotals, summary, label, mask, percent);
    // The whole section as one string in memory. kCancelled stands for a failure too, as an empty
    // page does not tell the two apart.
    return page ? page->str() : kCancelled;
}

std::optional<ReportPage> BalanceReports::sectionsPage(
    const std::string& prefix, const std::string& column, const std::string& fixedValues,
    bool includeEmpty, const std::string& condition, BalanceValues* grandTotals,
    std::string* summary, int mask, const std::string& label, int percent) {
    const RunGuard run = openRun();
    std::vector<std::string> values;
    if (!fixedValues.empty()) {
        // Fixed values make their sections in the order given, and a value without items still
        // gets its section.
        values = linesOf(fixedValues);
    } else {
        std::string sql = "SELECT DISTINCT " + column + " FROM " + Literal("Tavelon") + " WHERE " +
                          itemSelection();
        if (!condition.empty())
            sql += " AND " + condition;
        kestrel::IDatabase* db = kestrel::IDatabase::global();
        std::optional<std::vector<std::string>> read;
        try {
            read = offWindow([&](const std::atomic<bool>&) {
                std::optional<std::vector<std::string>> found;
                std::unique_ptr<kestrel::TmQuery> q = db ? db->openQuery(sql) : nullptr;
                // An empty optional means that the query failed; a list without entries means that
                // there are no sections. Only the first is reported.
                if (!q)
                    return found;
                // Marks the read as successful before the first row, so a result without rows
                // gives a page without sections rather than a failure.
                found.emplace();
                bool emptyTaken = false;
                for (q->First(); !q->Eof(); q->Next()) {
                    const std::string v = q->Fields(0).IsNull() ? "" : q->Fields(0).AsString();
                    if (v.empty()) {
                        // '' and null make one section, which matches both.
                        if (!includeEmpty || emptyTaken)
                            continue;
                        emptyTaken = true;
                    }
                    found->push_back(v);
                }
                return found;
            });
        } catch (const ReportStopped&) {
            return std::nullopt;
        }
        if (!read) {
            reportFailure("sections_q!=NULL", __LINE__);
            return std::nullopt;
        }
        values = std::move(*read);
        // Only values read from the database are sorted, since DISTINCT promises no order.
        sortSectionKeys(values);
    }

    ReportPage out;
    std::string collected;
    for (const std::string& v : values) {
        // column and condition are SQL text and go in as they stand, whereas v is a plain value
        // that sqlLiteral has to quote.
        std::string sectionCondition = column + "=" + sqlLiteral(v);
        // The brackets keep the OR together: without them the condition added below would bind
        // only to the IS NULL half.
        if (v.empty())
            sectionCondition = "(" + sectionCondition + " OR " + column + " IS NULL)";
        if (!condition.empty())
            sectionCondition += " AND " + condition;
        std::string sectionLabel = label;
        // A label passed in serves all sections. Otherwise the mask builds one: prefix "Grupa" and
        // value "3" give "Grupa 3" with both flags and "3" with roLabelValue alone.
        if (sectionLabel.empty()) {
            if (mask & roLabelPrefix)
                sectionLabel += prefix + " ";
            if (mask & roLabelValue)
                sectionLabel += v;
        }
        const std::string title = v.empty() ? "" : prefix + " " + v;
        std::optional<ReportPage> s = sectionPage(title, sectionCondition, grandTotals, &collected,
                                                  sectionLabel, mask, percent);
        // One section without a page ends them all. Sections finished before it have already been
        // added to grandTotals, while summary is still untouched; bodyPage passes its own totals
        // for that reason.
        if (!s)
            return std::nullopt;
        out.append(std::move(*s));
    }
    if (summary)
        *summary += collected;
    return out;
}

std::string BalanceReports::sections(const std::string& prefix, const std::string& column,
                                     const std::string& fixedValues, bool includeEmpty,
                                     const std::string& condition, BalanceValues* grandTotals,
                                     std::string* summary, int mask, const std::string& label,
                                     int percent) {
    const std::optional<ReportPage> page =
        sectionsPage(prefix, column, fixedValues, includeEmpty, condition, grandTotals, summary,
                     mask, label, percent);
    return page ? page->str() : kCancelled;
}

std::optional<ReportPage>
BalanceReports::bodyPage(const std::string& title, const std::string& prefix,
                         const std::string& column, const std::string& fixedValues,
                         bool includeEmpty, const std::string& condition,
                         BalanceValues* grandTotals, std::string* summary, int mask,
                         const std::string& label, int percent) {
    const RunGuard run = openRun();
    // Sums of this body alone, for its grand total row. The caller's totals and summary change
    // only once every section is done.
    BalanceValues totals;
    std::string collected;
    std::optional<ReportPage> page =
        sectionsPage(prefix, column, fixedValues, includeEmpty, condition, &totals, &collected,
                     mask, label, percent);
    if (!page)
        return std::nullopt;
    // Without a title the sections come back bare, with neither head nor summary, to be set into a
    // larger page. Their sums still reach the caller through grandTotals and summary.
    if (!title.empty())
        page->prepend(pageHead(title));
    if (!title.empty() && (mask & roSummary)) {
        page->append(tableHead(mask));
        if (mask & roGrandTotal)
            page->append(totalRow("", totals, mask | roSectionTotal));
        page->append(collected + pageEnd());
    }
    if (grandTotals)
        grandTotals->add(totals);
    if (summary)
        *summary += collected;
    return page;
}

std::string BalanceReports::reportBody(const std::string& title, const std::string& prefix,
                                       const std::string& column, const std::string& fixedValues,
                                       bool includeEmpty, const std::string& condition,
                                       BalanceValues* grandTotals, std::string* summary, int mask,
                                       const std::string& label, int percent) {
    const std::optional<ReportPage> page =
        bodyPage(title, prefix, column, fixedValues, includeEmpty, condition, grandTotals, summary,
                 mask, label, percent);
    return page ? page->str() : kCancelled;
}

bool BalanceReports::showReport(const ReportPage& page) {
    const RunGuard run = openRun();
    const int systemPrintDialog = settings_.ReadBool("Reports", "SysPrintDialog", true) ? 1 : 0;
    // The file form is preferred because a large page then need not be held as one string, which
    // the other function takes.
    if (library_.report_dialog_html_file) {
        // The window loads the page from a private file, removed once the window is closed; it
        // is written while the progress window still answers "Anuluj", and a cancel removes it.
        std::optional<ReportPageFile> file;
        try {
            run_->section("");
            // stop goes into the writing itself, so a cancel can break off in the middle of a
            // large page.
            offWindow([&](const std::atomic<bool>& stop) { file.emplace(page, &stop); });
        } catch (const ReportStopped&) {
            return false;
        } catch (const ReportPageError& e) {
            // The progress window goes first, so that it does not stand beside the message.
            run_.reset();
            pageFileFailure("Raportu nie można pokazać", e, __LINE__);
            return false;
        }
        // The report window comes in place of the progress window.
        run_.reset();
        // file lives to the end of this block, past the call, because the window loads the page
        // from its path.
        library_.report_dialog_html_file(file->path().c_str(), systemPrintDialog);
    } else if (library_.report_dialog_html) {
        run_.reset();
        library_.report_dialog_html(page.str().c_str(), systemPrintDialog);
    }
    return true;
}

BalanceReports::RunGuard BalanceReports::openRun() {
    // A run is open already, so an outer method owns it and this guard holds nothing. Each level
    // can therefore be called alone or from the one above and still show a single progress window.
    if (run_)
        return RunGuard(nullptr);
    // Stays empty when no database is open or the canceller cannot be had. The latter is only
    // logged, as the report can run without cancelling its statements.
    odbc::RunningCanceller canceller;
    if (kestrel::IDatabase* db = kestrel::IDatabase::global(); db && db->Opened()) {
        try {
            canceller = db->session().inspect().runningCanceller();
        } catch (const std::exception& e) {
            kestrel::debugLog(kBalanceReportsSource, __LINE__,
                              std::string("No cancel for the report's statements: ") + e.what());
        }
    }
    run_ = std::make_unique<ReportRun>(library_, std::move(canceller));
    return RunGuard(this);
}

void BalanceReports::simpleReport(const std::string& title, const std::string& prefix,
                                  const std::string& column, bool includeEmpty,
                                  const std::string& condition, int mask) {
    // Opened here so that one run spans building the page and finishing it; the levels below find
    // it open.
    const RunGuard run = openRun();
    // No fixed values, so the sections come from the database, and no outer totals, as this body
    // is the whole report. finishReport also gets the empty page of a cancelled one.
    finishReport(bodyPage(title, prefix, column, "", includeEmpty, condition, nullptr, nullptr,
                          mask, "", 100));
}

std::string BalanceReports::takeNotes() {
    std::string text;
    if (!brokenItems_.empty()) {
        text += "Wartości tych przedmiotów nie bilansują się (szczegóły w dzienniku programu):";
        // Names every broken item, including those beyond the limit for the log.
        for (const std::string& id : brokenItems_)
            text += "\nID " + id;
    }
    if (!refusals_.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "Planowanego umorzenia nie wyliczono dla przedmiotów:";
        for (const std::string& line : refusals_)
            text += "\n" + line;
    }
    // Emptied once read: a second call returns an empty text, and the next report starts without
    // these notes.
    brokenItems_.clear();
    refusals_.clear();
    return text;
}

void BalanceReports::showNotes() {
    const std::string text = takeNotes();
    if (!text.empty())
        platform::Prompter::current().message(platform::MessageKind::Warning, "Tavelon", text);
}

} // namespace tavelon::accounting
