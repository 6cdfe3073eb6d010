/*
 * Words a read's state for the window: the row count is formatted first, then the phase alone
 * picks the Polish phrase put before it.
 */
#include "platform/read_progress.h"

#include "platform/polish_number.h"

namespace tavelon::platform {

std::string readProgressText(const ReadProgress& progress) {
    const std::string rows = FormatFloat(",0", static_cast<double>(progress.rows));
    switch (progress.phase) {
    case ReadProgress::Idle:
        return {};
    case ReadProgress::Reading:
        return "Wczytywanie… wierszy: " + rows;
    case ReadProgress::Complete:
        return "Wierszy: " + rows;
    case ReadProgress::Cancelled:
        return "Przerwano, wczytano wierszy: " + rows;
    case ReadProgress::Broken:
        return "Odczyt przerwany, wczytano wierszy: " + rows;
    }
    // Reached only by a phase value outside the enumerators, as each case above returns; such a
    // value shows nothing, like Idle.
    return {};
}

} // namespace tavelon::platform
