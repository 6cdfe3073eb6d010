/*
 * Builds the Polish messages for a connection that broke and for a server that could not be
 * reached, each in the order of problem, optional note on unsaved work, advice and, after a blank
 * line, the driver's own text if there is any.
 */
#include "platform/server_away.h"

namespace tavelon::platform {

namespace {

std::string withDetail(std::string text, const std::string& driverText) {
    if (!driverText.empty())
        text += "\n\n" + driverText;
    return text;
}

} // namespace

std::string lostConnectionMessage(const std::string& dataSource, const std::string& notSaved,
                                  const std::string& driverText) {
    std::string text =
        "Utracono połączenie z serwerem bazy danych (źródło danych „" + dataSource + "”).";
    if (!notSaved.empty())
        text += "\n" + notSaved;
    // This text promises a reconnection but does not start one; the caller's next action has to do
    // it.
    text += "\nNastępna czynność połączy program z serwerem ponownie.";
    return withDetail(std::move(text), driverText);
}

std::string serverUnreachableMessage(const std::string& dataSource, const std::string& notSaved,
                                     const std::string& driverText) {
    std::string text =
        "Nie można połączyć się z serwerem bazy danych (źródło danych „" + dataSource + "”).";
    if (!notSaved.empty())
        text += "\n" + notSaved;
    text += "\nSprawdź, czy serwer działa, i spróbuj ponownie za chwilę.";
    return withDetail(std::move(text), driverText);
}

} // namespace tavelon::platform
