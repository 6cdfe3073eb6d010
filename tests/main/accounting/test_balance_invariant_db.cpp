// The balance keeps every asset: over many generated histories of the kinds the forms allow
// (dates within each asset's life by the forms' own rule, operations back-dated within it or
// dated after the day they were written, value changes, partial hand-overs, liquidations), every
// asset that existed during a year is in that year's groups report as an opening balance, an
// increase or a decrease, every group's opening plus increases less decreases is its closing
// figure, and the group's total row is the sum of its item rows: all read from the report's own
// page.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "main/accounting/balance_reports.h"
#include "main/register/asset_form_rules.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/balance_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TASValue;
using tavelon::kestrel::TDateTime;

namespace {

// Days since 1 January 1970 and back, in the proleptic Gregorian calendar.
int daysFrom(int year, int month, int day) {
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
// yyyymmdd of a day number.
int dayNumberOfDays(int days) {
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = days - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    const int year = yearOfEra + era * 400 + (month <= 2);
    return year * 10000 + month * 100 + day;
}
std::string sqlDay(int days) {
    const int d = dayNumberOfDays(days);
    char text[40];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", d / 10000, d / 100 % 100, d % 100);
    return text;
}

struct Version {
    int data = 0;         // "Data Danych", days
    std::int64_t written; // seconds since 1970
    std::int64_t value;   // grosze
    bool gone = false;
    const char* type;     // "Typ Operacji"
    const char* document; // "Typ Dokumentu"
    const char* status;
};

struct Asset {
    int id = 0;
    char group = '0';
    int registered = 0; // days, 0 for none
    int acquired = 0;
    std::vector<Version> versions; // in the order written
};

// What the form's rule says of a "Data Danych" for the asset: the forms' own refusal.
bool allowed(const Asset& asset, int day, int entered) {
    TASValue value;
    const int d = dayNumberOfDays(day);
    value.setDate(TDateTime::fromDate(d / 10000, d / 100 % 100, d % 100));
    const auto yyyymmdd = [](int days) { return days ? dayNumberOfDays(days) : 0; };
    const tavelon::assets::AssetStart start{yyyymmdd(asset.registered), yyyymmdd(asset.acquired),
                                            entered ? yyyymmdd(entered) : 0};
    return !tavelon::assets::dataDateRefusal(
                [&](std::string_view column) -> const TASValue* {
                    return column == "Data Danych" ? &value : nullptr;
                },
                start)
                .refused();
}

// Histories drawn from one seed: the same seed, the same histories.
class Histories {
public:
    explicit Histories(unsigned seed)
        : random_(seed) {}

    int refused = 0;
    int backDated = 0;
    int future = 0;

    Asset next(int id) {
        Asset a;
        a.id = id;
        a.group = static_cast<char>('0' + pick(0, 9));
        a.acquired = pick(daysFrom(2021, 6, 1), daysFrom(2026, 11, 30));
        if (chance(50))
            a.registered = a.acquired + pick(0, 40);
        const bool opening = chance(20);
        // The entry: its date drawn round the purchase, kept only where the form allows it.
        int data = 0;
        do {
            data = a.acquired + pick(-60, 60);
            refused += !allowed(a, data, 0);
        } while (!allowed(a, data, 0));
        const int entered = data;
        std::int64_t written = (std::int64_t{data} + pick(0, 10)) * 86400 + pick(28800, 57600);
        if (chance(5)) {
            // Dated after the day it was written: the user answered "Tak".
            written = (std::int64_t{data} - pick(1, 60)) * 86400 + pick(28800, 57600);
            ++future;
        }
        std::int64_t value = pick(10000, 20000000);
        a.versions.push_back({data, written, value, false, opening ? "bilans otwarcia" : "zakup",
                              opening ? "BO" : "OT", "nie wyróżniony"});
        const int operations = pick(0, 6);
        for (int n = 0; n < operations; ++n) {
            written += std::int64_t{pick(0, 120)} * 86400 + pick(1, 7200);
            const int writtenDay = static_cast<int>(written / 86400);
            // Drawn until the form takes it: near the day written, back-dated anywhere, after
            // it, or long before the asset.
            for (;;) {
                const int how = pick(1, 100);
                if (how <= 55)
                    data = writtenDay - pick(0, 20);
                else if (how <= 85)
                    data = pick(entered - 400, writtenDay);
                else if (how <= 95)
                    data = writtenDay + pick(1, 60);
                else
                    data = daysFrom(2000, 1, 1) + pick(0, 3000);
                if (allowed(a, data, entered))
                    break;
                ++refused;
            }
            backDated += data < a.versions.back().data;
            future += data > writtenDay;
            const int kind = pick(1, 100);
            if (kind <= 45) {
                a.versions.push_back(
                    {data, written, value, false, "zmiana lokalizacji", "", "nie wyróżniony"});
            } else if (kind <= 70) {
                value = pick(10000, 20000000);
                a.versions.push_back(
                    {data, written, value, false, "zwiększenie wartości", "MW", "nie wyróżniony"});
            } else if (kind <= 80 && value > 1) {
                value = pick(1, static_cast<int>(value - 1));
                a.versions.push_back(
                    {data, written, value, false, "przekazanie częściowe", "PT", "nie wyróżniony"});
            } else {
                static const char* const kGone[][3] = {
                    {"likwidacja", "LT", "zlikwidowany"},
                    {"przekazanie", "PT", "przekazany"},
                    {"zwrot właścicielowi", "ZW", "zwrócony właścicielowi"},
                };
                const auto& g = kGone[pick(0, 2)];
                a.versions.push_back({data, written, value, true, g[0], g[1], g[2]});
                break;
            }
        }
        return a;
    }

private:
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::mt19937 random_;
};

// Whether the asset existed during the year by its own history: a version that does not end it
// dated by the year's end, and not ended before the year began.
bool existedIn(const Asset& a, int year) {
    const int first = daysFrom(year, 1, 1), last = daysFrom(year, 12, 31);
    const Version& final = a.versions.back();
    if (final.gone && final.data < first)
        return false;
    for (const Version& v : a.versions)
        if (!v.gone && v.data <= last)
            return true;
    return false;
}

std::string money(std::int64_t grosze) {
    return std::to_string(grosze / 100) + "." + (grosze % 100 < 10 ? "0" : "") +
           std::to_string(grosze % 100);
}

// An amount as the page shows it ("1 234,56", no-break spaces), in grosze.
std::int64_t shownAmount(std::string text) {
    std::string digits;
    bool negative = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '-')
            negative = true;
    }
    const std::int64_t n = digits.empty() ? 0 : std::stoll(digits);
    return negative ? -n : n;
}

// The page's rows as their cells' texts, tags taken out.
std::vector<std::vector<std::string>> pageRows(const std::string& page) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos;
         at = page.find("<tr>", at + 1)) {
        const std::size_t end = page.find("</tr>", at);
        const std::string row = page.substr(at, end - at);
        std::vector<std::string> cells;
        for (std::size_t c = row.find("<td"); c != std::string::npos; c = row.find("<td", c + 1)) {
            const std::size_t open = row.find('>', c) + 1;
            const std::size_t close = row.find("</td>", open);
            std::string text;
            bool inTag = false;
            for (char ch : row.substr(open, close - open)) {
                if (ch == '<')
                    inTag = true;
                else if (ch == '>')
                    inTag = false;
                else if (!inTag)
                    text += ch;
            }
            cells.push_back(text);
        }
        out.push_back(cells);
    }
    return out;
}

std::vector<std::string> pages;
void showPage(const char* page, int) {
    pages.emplace_back(page);
}
void createProgress(const char*, const char*, int) {}
void sizeProgress(int, int) {}
int updateProgress(int, const char*) {
    return 1;
}
void deleteProgress() {}

class BalanceInvariant : public tavelon::test::ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        exec("DELETE FROM \"Historia\"");
        exec("DELETE FROM \"Tavelon\"");
        library_.create_progress_dialog = createProgress;
        library_.set_progress_dialog_size = sizeProgress;
        library_.update_progress_dialog = updateProgress;
        library_.delete_progress_dialog = deleteProgress;
        library_.report_dialog_html = showPage;
        pages.clear();
    }
    void TearDown() override {
        exec("DELETE FROM \"Historia\"");
        exec("DELETE FROM \"Tavelon\"");
        ProgramDatabaseTest::TearDown();
    }
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    // Each asset's row as its last version left it and every version, confirmed, in history.
    void store(const std::vector<Asset>& assets) {
        std::string items, versions;
        const auto flush = [&](bool force) {
            if (!items.empty() && (force || items.size() > 200000)) {
                exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\", "
                     "\"Symbol GUS\", \"Status\", \"Wartosc Poczatkowa\", \"Data Nabycia\", "
                     "\"Data Ewidencji\", \"Data Danych\", \"Typ Operacji\", "
                     "\"Dane Potwierdzone\") VALUES " +
                     items);
                items.clear();
            }
            if (!versions.empty() && (force || versions.size() > 200000)) {
                exec("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Kategoria\", \"Status\", "
                     "\"Wartosc Poczatkowa\", \"Wartosc Pocz. Bil.\", \"Data Danych\", "
                     "\"Data Modyfikacji\", \"Czas Modyfikacji\", \"Typ Dokumentu\", "
                     "\"Typ Operacji\", \"Dane Potwierdzone\") VALUES " +
                     versions);
                versions.clear();
            }
        };
        for (const Asset& a : assets) {
            const Version& last = a.versions.back();
            items += std::string(items.empty() ? "" : ",") + "(" + std::to_string(a.id) +
                     ",'Środek trwały','Komputer','" + a.group + "91','" + last.status + "'," +
                     money(last.value) + "," + sqlDay(a.acquired) + "," +
                     (a.registered ? sqlDay(a.registered) : "NULL") + "," + sqlDay(last.data) +
                     ",'" + last.type + "','tak')";
            for (const Version& v : a.versions) {
                const std::int64_t second = v.written % 86400;
                char time[40];
                std::snprintf(time, sizeof time, "'%02d:%02d:%02d'", int(second / 3600),
                              int(second / 60 % 60), int(second % 60));
                versions += std::string(versions.empty() ? "" : ",") + "(" + std::to_string(a.id) +
                            ",'Środek trwały','" + v.status + "'," + money(v.value) + "," +
                            money(v.value) + "," + sqlDay(v.data) + "," +
                            sqlDay(static_cast<int>(v.written / 86400)) + "," + time + "," +
                            (*v.document ? "'" + std::string(v.document) + "'" : "NULL") + ",'" +
                            v.type + "','tak')";
            }
            flush(false);
        }
        flush(true);
    }

    tavelon::test::BalanceSettings settings_;
    tavelon::assets::DialogLibraryFunctions library_;
    tavelon::platform::RecordingPrompter prompter_;
    tavelon::platform::ScopedPrompter installed_{prompter_};
};

TEST_F(BalanceInvariant, EveryYearsGroupsReportKeepsEveryAssetAndBalances) {
    constexpr unsigned kSeed = 20261218;
    constexpr int kAssets = 1500;
    Histories histories(kSeed);
    std::vector<Asset> assets;
    for (int id = 1; id <= kAssets; ++id)
        assets.push_back(histories.next(id));
    // The draws reach what the test is about: dates the forms refuse, back-dated operations
    // and operations dated after the day they were written.
    EXPECT_GT(histories.refused, 100);
    EXPECT_GT(histories.backDated, 200);
    EXPECT_GT(histories.future, 100);
    store(assets);

    for (int year = 2021; year <= 2027; ++year) {
        SCOPED_TRACE("year " + std::to_string(year));
        pages.clear();
        prompter_.clear();
        BalanceReports reports(settings_, library_, *database_->sqlUnifier(),
                               [](const std::string& name) { return name; });
        reports.setHeaderFile("/nonexistent/ReportHeader.txt");
        reports.setFrom(TDateTime::fromDate(year, 1, 1));
        reports.setTo(TDateTime::fromDate(year, 12, 31));
        reports.setKind(1);
        reports.groupsReport("Raport", false, "1=1", rcValue);
        ASSERT_EQ(pages.size(), 1u);
        // No item's figures break the identity (the report would say so).
        for (const auto& call : prompter_.calls())
            ADD_FAILURE() << call.text.substr(0, 400);

        struct Figures {
            std::int64_t bo = 0, inc = 0, dec = 0, val = 0;
        };
        std::map<std::string, Figures> itemSums, sectionTotals;
        std::map<int, Figures> items;
        std::string group;
        for (const std::vector<std::string>& cells : pageRows(pages[0])) {
            if (cells.size() == 1 && cells[0].rfind("Grupa ", 0) == 0) {
                group = cells[0].substr(6);
                continue;
            }
            // Item rows begin with their number, total rows with two empty cells; the heads
            // with "Lp".
            if (cells.size() != 8 || cells[0] == "Lp")
                continue;
            const Figures f{shownAmount(cells[3]), shownAmount(cells[4]), shownAmount(cells[5]),
                            shownAmount(cells[6])};
            if (!cells[0].empty()) {
                const int id = std::stoi(cells[1]);
                EXPECT_EQ(items.count(id), 0u) << "ID " << id << " twice";
                items[id] = f;
                Figures& sum = itemSums[group];
                sum.bo += f.bo;
                sum.inc += f.inc;
                sum.dec += f.dec;
                sum.val += f.val;
            } else if (cells[1].empty() && !sectionTotals.count(cells[2])) {
                // The section's own total row, before the summary repeats it.
                sectionTotals[cells[2]] = f;
            }
        }
        for (const auto& [g, total] : sectionTotals) {
            SCOPED_TRACE("group " + g);
            EXPECT_EQ(total.bo + total.inc - total.dec, total.val);
            const Figures& sum = itemSums[g];
            EXPECT_EQ(sum.bo, total.bo);
            EXPECT_EQ(sum.inc, total.inc);
            EXPECT_EQ(sum.dec, total.dec);
            EXPECT_EQ(sum.val, total.val);
        }
        int existing = 0, missing = 0;
        for (const Asset& a : assets) {
            if (!existedIn(a, year))
                continue;
            ++existing;
            const auto found = items.find(a.id);
            const bool counted = found != items.end() &&
                                 (found->second.bo || found->second.inc || found->second.dec);
            if (!counted && ++missing <= 5)
                ADD_FAILURE() << "ID " << a.id << " existed during " << year
                              << " but is not in the report";
        }
        EXPECT_EQ(missing, 0) << "of " << existing;
    }
}

} // namespace
