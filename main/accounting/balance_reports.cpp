#include "balance_reports.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/accounting/calculations.h"
#include "main/register/months.h"
#include "platform/html_text.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <algorithm>
#include <fstream>

namespace tavelon::accounting {

namespace {

using kestrel::Literal;
using kestrel::sqlLiteral;

constexpr const char* kBalanceReportsSource = "balance_reports";

std::string str(std::string_view text) {
    return std::string(text);
}

const std::string kIdColumn = str(schema::colItemId);
const std::string kStatusColumn = str(schema::colStatus);
const std::string kValueTax = str(schema::colInitialValue);
const std::string kValueBalance = str(schema::colInitialValueBal);
const std::string kDepreciationTax = str(schema::colAccumulated);
const std::string kDepreciationBalance = str(schema::colAccumulatedBal);

kestrel::IDatabase& database() {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    if (!db)
        throw BalanceReportAbandoned("no database");
    return *db;
}

std::string displayDate(const kestrel::TDateTime& date) {
    return kestrel::FormatDateTime("dd/mm/yyyy", date, '.');
}

// The amount of a cell: exact from the server's decimal text, zero for null.
TMoney amountOf(const kestrel::TField& field) {
    if (field.IsNull())
        return {};
    if (auto exact = TMoney::fromDecimalText(field.AsString()))
        return *exact;
    TMoney m;
    m.fromDouble(field.AsFloat());
    return m;
}

std::string textOf(const kestrel::TDataSet& row, const std::string& column) {
    const kestrel::TField* field = row.FindField(column);
    if (!field || field->IsNull())
        return "";
    if (field->DataType() == kestrel::ftDate || field->DataType() == kestrel::ftDateTime)
        return displayDate(field->AsDateTime());
    return field->AsString();
}

bool isGone(const kestrel::TDataSet& q) {
    const kestrel::TField* status = q.FindField(kStatusColumn);
    return status && isGoneStatus(status->AsString());
}

std::string cell(const std::string& text) {
    return "<td align=\"right\">" + text + "</td>";
}

std::string headCell(const std::string& heading) {
    return "<td align=\"center\"><b>" + heading + "</b></td>";
}

// Gathers the step's messages during the planned simulation instead of one box per month.
class GatheringPrompter : public platform::Prompter {
public:
    void message(platform::MessageKind, const std::string&, const std::string& text) override {
        if (first.empty())
            first = text;
    }
    platform::Answer question(platform::MessageKind, const std::string&, const std::string&,
                              unsigned, platform::Answer defaultAnswer) override {
        return defaultAnswer;
    }
    std::string first;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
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

std::string BalanceReports::fromLiteral() const {
    return sqlLiteral(kestrel::sqlDate(from_));
}

std::string BalanceReports::toLiteral() const {
    return sqlLiteral(kestrel::sqlDate(to_));
}

void BalanceReports::reportFailure(const std::string& condition, int line) const {
    kestrel::debugLog(kBalanceReportsSource, line, "Assertion failed: " + condition);
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          "Naruszony warunek: [" + condition + "], " +
                                              kBalanceReportsSource + "(" + std::to_string(line) +
                                              ")");
}

// ---- the item selection and the page's pieces ----

std::string BalanceReports::itemSelection() const {
    const std::string status = Literal(kStatusColumn);
    const std::string e = status + "=" + sqlLiteral(str(schema::statusEnteredInError));
    const std::string g = "(" + status + "=" + sqlLiteral(str(schema::statusLiquidated)) + " OR " +
                          status + "=" + sqlLiteral(str(schema::statusHandedOver)) + " OR " +
                          status + "=" + sqlLiteral(str(schema::statusReturnedToOwner)) +
                          ") AND (" + Literal("Data Danych") + " < " + fromLiteral() + ")";
    std::string f;
    if (group_ > 0)
        f = unifier_.subString(Literal(resolveAlias_(str(schema::colClassSymbol))), 1, 1) + "='" +
            std::to_string(group_) + "'";
    if (!department_.empty()) {
        if (!f.empty())
            f += " AND ";
        f += Literal(str(schema::colDepartment)) + "=" + sqlLiteral(department_);
    }
    if (!f.empty())
        f = " AND " + f;
    return "((NOT (" + e + " OR (" + g + "))) " + f + ")";
}

std::string BalanceReports::pageHead(const std::string& title) const {
    std::string head;
    std::ifstream file(headerFile_, std::ios::binary);
    if (!file) {
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Report header not read: " + headerFile_);
    } else {
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            head += line + "\r\n";
        }
    }
    std::string full = title;
    if (group_ > 0 || !department_.empty()) {
        full += " (";
        if (group_ > 0)
            full += "Grupa " + std::to_string(group_);
        if (group_ > 0 && !department_.empty())
            full += ", ";
        full += department_;
        full += ")";
    }
    full += ", " + displayDate(from_) + " - " + displayDate(to_);
    full += kind_ == 1   ? ", amort. podatkowa"
            : kind_ == 2 ? ", amort. bilansowa"
                         : ", różnice miedzy amort.";
    return head + "<br>" + "<h3>" + platform::escapeHtml(full) + "</h3>" +
           "<table class=\"global_font\" style=\"font-family: serif; font-size: 10pt\">";
}

std::string BalanceReports::tableHead(int mask) const {
    std::string out = "<thead style=\"display: table-header-group\"><tr>";
    if (mask & rcItem) {
        const bool inventory = settings_.ReadBool("Reports", "InwentNoID", false);
        out += headCell("Lp") + headCell(inventory ? "Ozn. Inw." : "ID") + headCell("Rodzaj");
    }
    if (mask & rcGus)
        out += headCell("GUS");
    if (mask & rcAcquired)
        out += headCell("Data<br>nabycia");
    if (mask & rcValue)
        out += headCell("BO") + headCell("Zwiększenie") + headCell("Zmniejszenie") +
               headCell("Wartość");
    if (mask & rcDepreciation) {
        out += headCell("BO -<br>umorzenie") + headCell("Zwiększenie") + headCell("Zmniejszenie") +
               headCell("Umorzenie<br>w wybranym<br>okresie") +
               headCell("Umorzenie<br>narastająco");
        if (planned_)
            out += headCell("Planowane<br>umorzenie na<br>koniec okresu");
    }
    if (mask & rcRate)
        out += headCell("Stawka");
    if (mask & rcDepreciation)
        out += headCell("Wartość<br>netto");
    if (mask & rcYear)
        out += headCell("<nobr>Wartość<br>początkowa na<br>pocz. bież. roku</nobr>") +
               headCell("<nobr>Kwota odpisow<br>amort. na<br>pocz. bież. roku</nobr>") +
               headCell("<nobr>Roczna<br>kwota<br>odpisow<br>amort.</nobr>");
    if (mask & rcMonths) {
        static const char* const months[] = {"styczen",  "luty",        "marzec",   "kwiecien",
                                             "maj",      "czerwiec",    "lipiec",   "sierpien",
                                             "wrzesien", "pazdziernik", "listopad", "grudzien"};
        for (const char* month : months)
            out += headCell(month);
    }
    out += headCell("Ilość");
    return out + "</tr></thead><tbody>";
}

std::string BalanceReports::totalCell(const std::string& text, bool bold) const {
    return "<td align=\"right\">" + std::string(bold ? "<b>" : "") + text + (bold ? "</b>" : "") +
           "</td>";
}

std::string BalanceReports::totalRow(const std::string& label, const BalanceValues& t,
                                     int mask) const {
    const bool bold = (mask & roSectionTotal) && (mask & roBoldTotals);
    const std::string labelCell =
        "<td align=\"center\"><b>" + platform::escapeHtml(label) + "</b></td>";
    const auto money = [&](const TMoney& m) { return totalCell(m.toString(), bold); };
    std::string out = "<tr>";
    if (mask & rcItem) {
        out += "<td></td><td></td>";
        out += (mask & rcGus) ? "<td></td>" : labelCell;
    }
    if (mask & rcGus)
        out += labelCell;
    if (mask & rcAcquired)
        out += "<td></td>";
    if (mask & rcValue)
        out += money(t.bo) + money(t.inc) + money(t.dec) + money(t.val);
    if (mask & rcDepreciation) {
        out += money(t.umorz_bo) + money(t.umorz_inc) + money(t.umorz_dec) + money(t.umorz_calc) +
               money(t.umorz_nar);
        if (planned_)
            out += money(t.umorz_plan);
    }
    if (mask & rcRate)
        out += "<td></td>";
    if (mask & rcDepreciation)
        out += money(t.net);
    if (mask & rcYear)
        out += money(t.bo) + money(t.umorz_bo) + money(t.umorz_calc);
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            out += money(t.umorz_month[m]);
    out += totalCell(std::to_string(t.count), bold);
    return out + "</tr>";
}

// ---- the figures of one item ----

TMoney BalanceReports::lastAmount(const std::string& sql, bool first, bool* found) {
    query_ = database().openQuery(sql, std::move(query_));
    if (!query_) {
        reportFailure("q!=NULL", __LINE__);
        throw BalanceReportAbandoned("q!=NULL");
    }
    if (found)
        *found = !query_->IsEmpty();
    if (query_->IsEmpty())
        return {};
    if (first)
        query_->First();
    else
        query_->Last();
    if (isGone(*query_))
        return {};
    return amountOf(query_->Fields(0));
}

namespace {

std::string historySelect(const std::string& columns, const std::string& id) {
    return "SELECT " + columns + "," + Literal(kStatusColumn) + " FROM " + Literal("Historia") +
           " WHERE " + Literal(kIdColumn) + "=" + id + " AND " + Literal("Dane Potwierdzone") +
           "=" + sqlLiteral("tak");
}

const std::string& valueOrder() {
    static const std::string order = " ORDER BY " + Literal("Data Modyfikacji") + ", " +
                                     Literal("Czas Modyfikacji") + ", " + Literal("Data Danych");
    return order;
}

const std::string& depreciationOrder() {
    static const std::string order = " ORDER BY " + Literal("Data Modyfikacji") + ", " +
                                     Literal("Czas Modyfikacji") + ", " +
                                     Literal("Data Ost Obliczen") + ", " + Literal("Data Danych");
    return order;
}

} // namespace

// The column of the item's confirmed opening-balance ("BO") row inside the period, for an
// item without a version before it.
std::string BalanceReports::openingBalanceSelect(const std::string& column,
                                                 const std::string& id) const {
    return "SELECT " + Literal(column) + "," + Literal(kStatusColumn) + " FROM " +
           Literal("Historia") + " WHERE " + Literal(kIdColumn) + "=" + id + " AND " +
           Literal("Typ Dokumentu") + "=" + sqlLiteral("BO") + " AND " +
           Literal("Dane Potwierdzone") + "=" + sqlLiteral("tak") + " AND " +
           Literal("Data Danych") + " >= " + fromLiteral() + " AND " + Literal("Data Danych") +
           " <= " + toLiteral() + valueOrder();
}

TMoney BalanceReports::openingValue(const std::string& id, const std::string& column) {
    bool found = false;
    const TMoney before =
        lastAmount(historySelect(Literal(column), id) + " AND " + Literal("Data Danych") + " < " +
                       fromLiteral() + valueOrder(),
                   false, &found);
    if (found)
        return before;
    // No version before the period: the opening-balance row inside it.
    return lastAmount(openingBalanceSelect(column, id), true);
}

TMoney BalanceReports::openingDepreciation(const std::string& id, const std::string& column) {
    bool found = false;
    const TMoney before =
        lastAmount(historySelect(Literal(column), id) + " AND " + Literal("Data Ost Obliczen") +
                       " < " + fromLiteral() + depreciationOrder(),
                   false, &found);
    if (found)
        return before;
    return lastAmount(openingBalanceSelect(column, id), true);
}

TMoney BalanceReports::closingDepreciation(const std::string& id, const std::string& column) {
    return lastAmount(historySelect(Literal(column), id) + " AND " + Literal("Data Ost Obliczen") +
                      " <= " + toLiteral() + depreciationOrder());
}

TMoney BalanceReports::closingValue(const std::string& id, const std::string& column) {
    return lastAmount(historySelect(Literal(column), id) + " AND " + Literal("Data Danych") +
                      " <= " + toLiteral() + valueOrder());
}

TMoney BalanceReports::monthDepreciation(const std::string& id, const std::string& column,
                                         int month) {
    const std::string calculated = Literal("Data Ost Obliczen");
    return lastAmount(historySelect(Literal(column), id) + " AND " + calculated +
                      " >= " + fromLiteral() + " AND " + calculated + " <= " + toLiteral() +
                      " AND " + unifier_.extractMonth(calculated) + "=" + std::to_string(month) +
                      depreciationOrder());
}

ValueChanges BalanceReports::valueChanges(const std::string& id, const std::string& column,
                                          TMoney start) {
    const std::string sql = historySelect(Literal(column), id) + " AND " + Literal("Data Danych") +
                            " >= " + fromLiteral() + " AND " + Literal("Data Danych") +
                            " <= " + toLiteral() + valueOrder();
    std::unique_ptr<kestrel::TmQuery> states = database().openQuery(sql);
    if (!states) {
        reportFailure("states!=NULL", __LINE__);
        throw BalanceReportAbandoned("states!=NULL");
    }
    std::vector<ValueVersion> versions;
    for (states->First(); !states->Eof(); states->Next())
        versions.push_back({amountOf(states->Fields(0)), isGone(*states)});
    return walkValueChanges(start, versions);
}

DepreciationChanges BalanceReports::depreciationChanges(const std::string& id,
                                                        const std::string& depreciationColumn,
                                                        TMoney depreciationStart,
                                                        const std::string& valueColumn,
                                                        TMoney valueStart) {
    const std::string calculated = Literal("Data Ost Obliczen");
    const std::string sql =
        historySelect(Literal(depreciationColumn) + "," + Literal(valueColumn), id) + " AND " +
        calculated + " >= " + fromLiteral() + " AND " + calculated + " <= " + toLiteral() +
        depreciationOrder();
    std::unique_ptr<kestrel::TmQuery> states = database().openQuery(sql);
    if (!states) {
        reportFailure("states!=NULL", __LINE__);
        throw BalanceReportAbandoned("states!=NULL");
    }
    std::vector<DepreciationVersion> versions;
    for (states->First(); !states->Eof(); states->Next())
        versions.push_back(
            {amountOf(states->Fields(0)), amountOf(states->Fields(1)), isGone(*states)});
    return walkDepreciationChanges(depreciationStart, valueStart, versions);
}

TMoney BalanceReports::plannedDepreciation(const kestrel::TDataSet& row, TMoney accumulated,
                                           bool balance) {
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
    const int lastYear = assets::dateYear(to_);
    const int lastMonth = assets::dateMonth(to_);

    double running = accumulated.toDouble();
    GatheringPrompter gathered;
    {
        platform::ScopedPrompter installed(gathered);
        const Calculations step(settings_, library_);
        // The row's columns are looked up once for all the months simulated.
        const ItemColumns columns(row);
        for (; assets::monthsBetween(year, month, lastYear, lastMonth) <= 0;
             assets::addMonths(year, month, 1)) {
            double cost = 0, depreciation = 0;
            std::uint16_t ly = 0, lm = 0, fy = 0, fm = 0;
            bool skip = false;
            step.calculateItem(columns, static_cast<std::uint16_t>(month),
                               static_cast<std::uint16_t>(year), balance, running, cost,
                               depreciation, ly, lm, fy, fm, skip);
        }
    }
    if (!gathered.first.empty()) {
        std::string line = gathered.first;
        std::replace(line.begin(), line.end(), '\n', ' ');
        if (std::find(refusals_.begin(), refusals_.end(), line) == refusals_.end())
            refusals_.push_back(line);
    }
    TMoney out;
    out.fromDouble(running);
    return out;
}

void BalanceReports::computeValuation(const kestrel::TDataSet& row, const std::string& id, int mask,
                                      bool balance, BalanceValues& v) {
    const std::string& valueColumn = balance ? kValueBalance : kValueTax;
    const std::string& deprColumn = balance ? kDepreciationBalance : kDepreciationTax;
    if (mask & (rcValue | rcDepreciation | rcYear))
        v.bo = openingValue(id, valueColumn);
    if (mask & (rcDepreciation | rcYear)) {
        v.umorz_bo = openingDepreciation(id, deprColumn);
        v.umorz_nar = closingDepreciation(id, deprColumn);
        if (planned_)
            v.umorz_plan = plannedDepreciation(row, v.umorz_nar, balance);
        const DepreciationChanges d =
            depreciationChanges(id, deprColumn, v.umorz_bo, valueColumn, v.bo);
        v.umorz_inc = d.increaseWithValue;
        v.umorz_dec = d.decrease;
        v.umorz_calc = d.calculated;
    }
    if (mask & rcValue) {
        const ValueChanges c = valueChanges(id, valueColumn, v.bo);
        v.inc = c.increase;
        v.dec = c.decrease;
        v.val = closingValue(id, valueColumn);
    }
    if (mask & rcDepreciation)
        v.net = v.val - v.umorz_nar;
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            v.umorz_month[m] = monthDepreciation(id, deprColumn, m);
}

BalanceValues BalanceReports::itemValues(const kestrel::TDataSet& row, int mask) {
    const std::string id = std::to_string(row.FieldByName(kIdColumn).AsLargeInt());
    BalanceValues tax, balance;
    try {
        if (kind_ == 1 || kind_ == 4)
            computeValuation(row, id, mask, false, tax);
        if (kind_ == 2 || kind_ == 4)
            computeValuation(row, id, mask, true, balance);
    } catch (...) {
        query_.reset();
        throw;
    }
    query_.reset();
    BalanceValues shown = kind_ == 1 ? tax : kind_ == 2 ? balance : balance.minus(tax);
    shown.count = isGoneStatus(textOf(row, kStatusColumn)) ? 0 : 1;
    return shown;
}

std::string BalanceReports::itemRow(const kestrel::TDataSet& row, int number, BalanceValues& totals,
                                    int mask) {
    const BalanceValues v = itemValues(row, mask);
    if (v.bo == TMoney() && v.inc == TMoney() && v.dec == TMoney() && v.val == TMoney())
        return "";
    totals.add(v);

    const std::string id = textOf(row, kIdColumn);
    bool broken = false;
    if ((mask & rcValue) && !(v.bo + v.inc - v.dec == v.val)) {
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Assertion failed: vals.bo + vals.inc - vals.dec == vals.val (ID " + id +
                              ")");
        broken = true;
    }
    if ((mask & (rcDepreciation | rcYear)) &&
        !(v.umorz_bo + v.umorz_inc - v.umorz_dec + v.umorz_calc == v.umorz_nar)) {
        kestrel::debugLog(kBalanceReportsSource, __LINE__,
                          "Assertion failed: vals.umorz_bo + vals.umorz_inc - vals.umorz_dec + "
                          "vals.umorz_calc == vals.umorz_nar (ID " +
                              id + ")");
        broken = true;
    }
    if (broken)
        brokenItems_.push_back(id);

    std::string out = "<tr>";
    if (mask & rcItem) {
        const bool inventory = settings_.ReadBool("Reports", "InwentNoID", false);
        const std::string identifier = inventory ? textOf(row, resolveAlias_("Ozn Inwent")) : id;
        out += cell(std::to_string(number)) + "<td align=\"center\">" +
               platform::escapeHtml(identifier) + "</td>" + "<td align=\"center\">" +
               platform::escapeHtml(textOf(row, "Rodzaj")) + "</td>";
    }
    if (mask & rcGus)
        out += "<td align=\"center\">" +
               platform::escapeHtml(textOf(row, resolveAlias_(str(schema::colClassSymbol)))) +
               "</td>";
    if (mask & rcAcquired)
        out += "<td align=\"center\"><nobr>" + platform::escapeHtml(textOf(row, "Data Nabycia")) +
               "</nobr></td>";
    if (mask & rcValue)
        out += cell(v.bo.toString()) + cell(v.inc.toString()) + cell(v.dec.toString()) +
               cell(v.val.toString());
    if (mask & rcDepreciation) {
        out += cell(v.umorz_bo.toString()) + cell(v.umorz_inc.toString()) +
               cell(v.umorz_dec.toString()) + cell(v.umorz_calc.toString()) +
               cell(v.umorz_nar.toString());
        if (planned_)
            out += cell(v.umorz_plan.toString());
    }
    if (mask & rcRate) {
        std::string rate;
        if (kind_ == 1)
            rate = textOf(row, str(schema::colRate));
        else if (kind_ == 2)
            rate = textOf(row, str(schema::colRateBal));
        out += cell(platform::escapeHtml(rate));
    }
    if (mask & rcDepreciation)
        out += cell(v.net.toString());
    if (mask & rcYear)
        out += cell(v.bo.toString()) + cell(v.umorz_bo.toString()) + cell(v.umorz_calc.toString());
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            out += cell(v.umorz_month[m].toString());
    out += cell(std::to_string(v.count));
    return out + "</tr>";
}

// ---- sections, the body and the hand-over ----

std::string BalanceReports::sectionRows(const std::string& title, const std::string& condition,
                                        BalanceValues* grandTotals, std::string* summary,
                                        const std::string& label, int mask, int percent) {
    std::string out =
        "<tr><td colspan=\"11\">" + platform::escapeHtml(title) + "<p></td></tr>" + tableHead(mask);
    const std::string sql =
        "SELECT * FROM " + Literal("Tavelon") + " WHERE " + itemSelection() + " AND " + condition;
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    std::unique_ptr<kestrel::TmQuery> items = db ? db->openQuery(sql) : nullptr;
    if (!items) {
        reportFailure("items!=NULL", __LINE__);
        return kCancelled;
    }
    int n = db->countQueryRows(sql);
    if (n < 0)
        n = items->RecordCount();

    BalanceValues totals;
    std::string rows;
    {
        const assets::ScopedProgressDialog progress(library_, "", n);
        int number = 1;
        for (items->First(); !items->Eof(); items->Next(), ++number) {
            std::string text = "Tworzenie raportu bilansowego";
            if (!title.empty())
                text += ", " + title;
            text += ", lp: " + std::to_string(number) + " ...";
            if (!progress.update(number, text))
                return kCancelled;
            try {
                rows += itemRow(*items, number, totals, mask);
            } catch (const BalanceReportAbandoned&) {
                return kCancelled;
            }
        }
        items.reset();

        const std::string d = totalRow(label, totals, mask | roSectionTotal);
        if (percent != 100)
            for (TMoney* amount : totals.singles())
                amount->fromDouble(amount->toDouble() * percent * 0.01);
        if (summary)
            *summary += totalRow(label, totals, mask);
        if (grandTotals)
            grandTotals->add(totals);
        out += (mask & roTotalAfter) ? rows + d : d + rows;
        out += "<tr><td>&nbsp;<p><p></td></tr>";
    }
    return out;
}

std::string BalanceReports::sections(const std::string& prefix, const std::string& column,
                                     const std::string& fixedValues, bool includeEmpty,
                                     const std::string& condition, BalanceValues* grandTotals,
                                     std::string* summary, int mask, const std::string& label,
                                     int percent) {
    std::vector<std::string> values;
    if (!fixedValues.empty()) {
        values = linesOf(fixedValues);
    } else {
        std::string sql = "SELECT DISTINCT " + column + " FROM " + Literal("Tavelon") + " WHERE " +
                          itemSelection();
        if (!condition.empty())
            sql += " AND " + condition;
        kestrel::IDatabase* db = kestrel::IDatabase::global();
        std::unique_ptr<kestrel::TmQuery> q = db ? db->openQuery(sql) : nullptr;
        if (!q) {
            reportFailure("sections_q!=NULL", __LINE__);
            return kCancelled;
        }
        bool emptyTaken = false;
        for (q->First(); !q->Eof(); q->Next()) {
            const std::string v = q->Fields(0).IsNull() ? "" : q->Fields(0).AsString();
            if (v.empty()) {
                // '' and null make one section, which matches both.
                if (!includeEmpty || emptyTaken)
                    continue;
                emptyTaken = true;
            }
            values.push_back(v);
        }
    }

    std::string out, collected;
    for (const std::string& v : values) {
        std::string sectionCondition = column + "=" + sqlLiteral(v);
        if (v.empty())
            sectionCondition = "(" + sectionCondition + " OR " + column + " IS NULL)";
        if (!condition.empty())
            sectionCondition += " AND " + condition;
        std::string sectionLabel = label;
        if (sectionLabel.empty()) {
            if (mask & roLabelPrefix)
                sectionLabel += prefix + " ";
            if (mask & roLabelValue)
                sectionLabel += v;
        }
        const std::string title = v.empty() ? "" : prefix + " " + v;
        const std::string s = sectionRows(title, sectionCondition, grandTotals, &collected,
                                          sectionLabel, mask, percent);
        if (s == kCancelled)
            return kCancelled;
        out += s;
    }
    if (summary)
        *summary += collected;
    return out;
}

std::string BalanceReports::reportBody(const std::string& title, const std::string& prefix,
                                       const std::string& column, const std::string& fixedValues,
                                       bool includeEmpty, const std::string& condition,
                                       BalanceValues* grandTotals, std::string* summary, int mask,
                                       const std::string& label, int percent) {
    std::string page = title.empty() ? "" : pageHead(title);
    BalanceValues totals;
    std::string collected;
    const std::string s = sections(prefix, column, fixedValues, includeEmpty, condition, &totals,
                                   &collected, mask, label, percent);
    if (s == kCancelled)
        return kCancelled;
    page += s;
    if (!title.empty() && (mask & roSummary)) {
        page += tableHead(mask);
        if (mask & roGrandTotal)
            page += totalRow("", totals, mask | roSectionTotal);
        page += collected + pageEnd();
    }
    if (grandTotals)
        grandTotals->add(totals);
    if (summary)
        *summary += collected;
    return page;
}

void BalanceReports::showReport(const std::string& page) {
    const bool systemPrintDialog = settings_.ReadBool("Reports", "SysPrintDialog", true);
    if (library_.report_dialog_html)
        library_.report_dialog_html(page.c_str(), systemPrintDialog ? 1 : 0);
}

void BalanceReports::simpleReport(const std::string& title, const std::string& prefix,
                                  const std::string& column, bool includeEmpty,
                                  const std::string& condition, int mask) {
    const std::string page = reportBody(title, prefix, column, "", includeEmpty, condition, nullptr,
                                        nullptr, mask, "", 100);
    if (page == kCancelled) {
        takeNotes();
        return;
    }
    showReport(page);
    showNotes();
}

std::string BalanceReports::takeNotes() {
    std::string text;
    if (!brokenItems_.empty()) {
        text += "Wartości tych przedmiotów nie bilansują się (szczegóły w dzienniku programu):";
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
