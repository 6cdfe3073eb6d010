#pragma once

// The monthly depreciation run: which month is due next, and the booking of that month for
// every asset row in one transaction. No window: the accounting form shows the label and calls
// the run; messages go through the prompter, progress through the dialog library's table.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/register/dialog_library.h"
#include "main/register/register_context.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavelon::accounting {

struct YearMonth {
    int year = 0;
    int month = 0;
};

// The month due next, or why there is none (label is then the reason).
struct CalculationMonth {
    bool due = false;
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::string label;
    // The server's year on the day the month was worked out; 0 when its date was not read.
    int serverYear = 0;
};

inline constexpr const char* kNoItems = "Brak przedmiotów w bazie danych";
inline constexpr const char* kTooEarly = "Nie może być jeszcze wyliczana.";
inline constexpr const char* kAlreadyBooked = "Na ten miesiąc została już naliczona.";
inline constexpr const char* kUnconfirmed = "Nie wszystkie dane sa potwierdzone";
// Shown when the month cannot be worked out because the server did not answer.
inline constexpr const char* kUnknownMonth = "Nie można ustalić miesiąca naliczania.";
inline constexpr const char* kRunDone = "Amortyzacja wyliczona.";

// The month after the latest one booked (or after the latest registration when none is),
// never after the current month; unconfirmed counts the confirmable rows not confirmed yet.
CalculationMonth nextCalculationMonth(YearMonth current, std::optional<YearMonth> lastCalculated,
                                      std::optional<YearMonth> lastRegistered, long unconfirmed);

// The same over the asset table of the database. A statement the server refuses is reported
// through the prompter and gives no month (kUnknownMonth); the program goes on.
CalculationMonth nextCalculationMonth(kestrel::IDatabase& database);

// The date booked for a month: the configured day, or the month's last day when the month is
// shorter; a day below 1 counts as 1.
kestrel::TDateTime bookingDate(int year, int month, int day);

enum class RunResult {
    Done,      // committed
    Failed,    // rolled back: refused item, abort, failed statement
    Outdated,  // the month offered is no longer due: nothing written, the reason shown
    Cancelled, // the user ended the wait for another user's lock: nothing written, said so
};

class DepreciationRun {
public:
    // The asset table's definition, the settings and the user come from the context; the
    // progress dialog and the depreciation function from the table. All must outlive the run.
    DepreciationRun(kestrel::IDatabase& database, const assets::DialogLibraryFunctions& library,
                    assets::RegisterContext& context)
        : database_(database)
        , library_(library)
        , context_(context) {}

    // The most rows written per statement on PostgreSQL (the first chunks hold fewer); every
    // other server goes row by row through the table updater, which also serves to check the
    // batched form against it.
    void setBatchSize(int rows) { batchSize_ = rows; }
    void setBatched(bool on) { batched_ = on; }

    // Books the offered month for every row in one transaction. Another user may have booked
    // it since it was offered: the month is worked out again under the table lock, and when
    // it differs nothing is written and the new reason is shown.
    RunResult run(std::uint16_t year, std::uint16_t month);

private:
    kestrel::IDatabase& database_;
    const assets::DialogLibraryFunctions& library_;
    assets::RegisterContext& context_;
    int batchSize_ = 10000;
    bool batched_ = true;
};

} // namespace tavelon::accounting
