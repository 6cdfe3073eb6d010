// The balance report's HTML: the page head, the table heads, item rows and total rows.

#include "balance_reports.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/accounting/balance_report_text.h"
#include "platform/html_text.h"
#include "platform/polish_number.h"
#include "platform/schema_names.h"

#include <fstream>
#include <string_view>

namespace tavelon::accounting {

namespace {

constexpr const char* kBalanceReportHtmlSource = "balance_reports";

// A whole number or a stored decimal ("2.50") in the Polish display form.
std::string shownNumber(const std::string& stored) {
    return platform::polishDisplayNumber(stored);
}

// The heading goes in unescaped because the callers pass markup such as "Data<br>nabycia", so it
// must be fixed text, not data from a row.
std::string headCell(const std::string& heading) {
    return "<td align=\"center\"><b>" + heading + "</b></td>";
}

} // namespace

std::string displayDate(const kestrel::TDateTime& date) {
    return kestrel::FormatDateTime("dd/mm/yyyy", date, '.');
}

std::string textOf(const kestrel::TDataSet& row, const std::string& column) {
    // A column the row lacks and a null both give an empty text: a mistyped column name shows as a
    // blank cell, not as an error.
    const kestrel::TField* field = row.FindField(column);
    if (!field || field->IsNull())
        return "";
    // Dates take the same form here as the period in the page title; the other types keep the text
    // the field itself gives.
    if (field->DataType() == kestrel::ftDate || field->DataType() == kestrel::ftDateTime)
        return displayDate(field->AsDateTime());
    return field->AsString();
}

// The value held for the section comes first, and the setting is read only without one. tableHead
// asks once and itemCells asks for each row, so a held value saves a settings read per row and
// keeps heading and cells in agreement.
bool BalanceReports::inventoryIds() const {
    return sectionInventoryIds_ ? *sectionInventoryIds_
                                : settings_.ReadBool("Reports", "InwentNoID", false);
}

std::string BalanceReports::pageHead(const std::string& title) const {
    std::string head;
    // A header file that can't be opened is only logged: the report still comes out, starting with
    // its title.
    std::ifstream file(headerFile_, std::ios::binary);
    if (!file) {
        kestrel::debugLog(kBalanceReportHtmlSource, __LINE__,
                          "Report header not read: " + headerFile_);
    } else {
        for (std::string line; std::getline(file, line);) {
            // The file is read in binary, so a CRLF line still carries its CR here. Dropping it
            // lets each line end in exactly one CRLF, whichever ending the file uses.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            head += line + "\r\n";
        }
    }
    std::string full = title;
    // The brackets appear only when there is something to put in them: group 3 with department A
    // gives " (Grupa 3, A)", group 3 alone " (Grupa 3)", and neither leaves the title as it is.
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
    // The title is escaped as a whole, since it can hold a department's name, while the header
    // file goes in as the HTML it is. The table is left open for the heads and rows that the
    // callers append.
    return head + "<br>" + "<h3>" + platform::escapeHtml(full) + "</h3>" +
           "<table class=\"global_font\" style=\"font-family: serif; font-size: 10pt\">";
}

// The order of the mask tests is the order of the columns. totalRow and itemCells repeat the same
// tests in the same order, so a column added, moved or made conditional here has to change in
// both, or the cells slide under the wrong headings.
std::string BalanceReports::tableHead(int mask) const {
    std::string out = "<thead style=\"display: table-header-group\"><tr>";
    if (mask & rcItem) {
        const bool inventory = inventoryIds();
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
    // Depreciation is tested a second time because the net value stands after the rate, which has
    // its own flag.
    if (mask & rcDepreciation)
        out += headCell("Wartość<br>netto");
    if (mask & rcYear)
        out += headCell("<nobr>Wartość<br>początkowa na<br>pocz. bież. roku</nobr>") +
               headCell("<nobr>Kwota odpisow<br>amort. na<br>pocz. bież. roku</nobr>") +
               headCell("<nobr>Roczna<br>kwota<br>odpisow<br>amort.</nobr>");
    if (mask & rcMonths) {
        // Twelve names in calendar order: the rows fill these columns from umorz_month[1] to
        // umorz_month[12], so January is 0 here but 1 there.
        static const char* const months[] = {"styczen",  "luty",        "marzec",   "kwiecien",
                                             "maj",      "czerwiec",    "lipiec",   "sierpien",
                                             "wrzesien", "pazdziernik", "listopad", "grudzien"};
        for (const char* month : months)
            out += headCell(month);
    }
    // The count has no flag, so it closes each head, item row and total row whatever the mask.
    out += headCell("Ilość");
    return out + "</tr></thead><tbody>";
}

std::string BalanceReports::totalCell(const std::string& text, bool bold) const {
    return "<td align=\"right\">" + std::string(bold ? "<b>" : "") + text + (bold ? "</b>" : "") +
           "</td>";
}

std::string BalanceReports::totalRow(const std::string& label, const BalanceValues& t,
                                     int mask) const {
    // Amounts are bold only with both flags: roBoldTotals without roSectionTotal leaves them
    // plain. The label is bold either way.
    const bool bold = (mask & roSectionTotal) && (mask & roBoldTotals);
    const std::string labelCell =
        "<td align=\"center\"><b>" + platform::escapeHtml(label) + "</b></td>";
    const auto money = [&](const TMoney& m) { return totalCell(m.toString(), bold); };
    std::string out = "<tr>";
    // The label goes under the class symbol if that column is shown, otherwise into the third of
    // the item cells. A mask with neither rcItem nor rcGus gives a row without its label.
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
    // The year columns have no figures of their own. They repeat the opening value, the opening
    // depreciation and the depreciation of the chosen period, so their headings hold when that
    // period is the year.
    if (mask & rcYear)
        out += money(t.bo) + money(t.umorz_bo) + money(t.umorz_calc);
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            out += money(t.umorz_month[m]);
    out += totalCell(shownNumber(std::to_string(t.count)), bold);
    return out + "</tr>";
}

std::string BalanceReports::itemCells(const kestrel::TDataSet& row, const std::string& id,
                                      int number, const BalanceValues& v, int mask) const {
    // Every cell is appended where it stands: a report's rows are many, and a text of its own
    // for each cell cost more than its figures.
    // The cells' tags as views: their lengths known, not measured again for each cell.
    static constexpr std::string_view kRight = "<td align=\"right\">";
    static constexpr std::string_view kCentred = "<td align=\"center\">";
    static constexpr std::string_view kEnd = "</td>";
    std::string out = "<tr>";
    // A starting size, not a limit: 256 bytes, or 256 + 12 * 32 = 640 with the months. A longer
    // row just grows the string.
    out.reserve(256 + ((mask & rcMonths) ? 12 * 32 : 0));
    // Appends the text as it is, unlike centred below, which escapes it. A caller with text from
    // the row has to escape it first, as the rate does.
    const auto right = [&out](std::string_view text) {
        out += kRight;
        out += text;
        out += kEnd;
    };
    const auto centred = [&out](std::string_view text) {
        out += kCentred;
        out += platform::escapeHtml(text);
        out += kEnd;
    };
    const auto money = [&out](const TMoney& m) {
        out += kRight;
        m.appendString(out);
        out += kEnd;
    };
    const auto whole = [&out](std::int64_t n) {
        out += kRight;
        platform::appendPolishWholeNumber(out, n);
        out += kEnd;
    };
    if (mask & rcItem) {
        const bool inventory = inventoryIds();
        whole(number);
        centred(inventory ? textOf(row, resolveAlias_(str(schema::colInventoryNumber))) : id);
        centred(textOf(row, str(schema::colKind)));
    }
    if (mask & rcGus)
        centred(textOf(row, resolveAlias_(str(schema::colClassSymbol))));
    if (mask & rcAcquired) {
        // Written out by hand because centred would escape the nobr tags, which keep the date on
        // one line.
        out += "<td align=\"center\"><nobr>";
        out += platform::escapeHtml(textOf(row, str(schema::colAcquisitionDate)));
        out += "</nobr></td>";
    }
    if (mask & rcValue) {
        money(v.bo);
        money(v.inc);
        money(v.dec);
        money(v.val);
    }
    if (mask & rcDepreciation) {
        money(v.umorz_bo);
        money(v.umorz_inc);
        money(v.umorz_dec);
        money(v.umorz_calc);
        money(v.umorz_nar);
        if (planned_)
            money(v.umorz_plan);
    }
    // Each of the kinds 1 and 2 has its own rate column. Another kind leaves the text empty, but
    // the cell is still written, so the columns after it stay in place.
    if (mask & rcRate) {
        std::string rate;
        if (kind_ == 1)
            rate = textOf(row, str(schema::colRate));
        else if (kind_ == 2)
            rate = textOf(row, str(schema::colRateBal));
        right(platform::escapeHtml(shownNumber(rate)));
    }
    if (mask & rcDepreciation)
        money(v.net);
    if (mask & rcYear) {
        money(v.bo);
        money(v.umorz_bo);
        money(v.umorz_calc);
    }
    if (mask & rcMonths)
        for (int m = 1; m <= 12; ++m)
            money(v.umorz_month[m]);
    whole(v.count);
    out += "</tr>";
    return out;
}

} // namespace tavelon::accounting
