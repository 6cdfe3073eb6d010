#include "odbc_error.h"

#include <algorithm>

namespace tavelon::odbc {

Error::Error(std::string sqlstate, int nativeCode, std::string driverMessage)
    : std::runtime_error("[" + sqlstate + "] " + driverMessage)
    , sqlstate_(std::move(sqlstate))
    , native_(nativeCode)
    , message_(std::move(driverMessage)) {}

Error diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    std::string firstState;
    SQLINTEGER firstNative = 0;
    std::string messages;
    for (SQLSMALLINT record = 1;; ++record) {
        // One call per record: asking for the length first makes some drivers hand out an
        // extra empty record.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string text(4096, '\0');
        if (!succeeded(SQLGetDiagRec(handleType, handle, record, state, &native,
                                     reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLSMALLINT>(text.size()), &length)))
            break;
        text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (record == 1) {
            firstState = reinterpret_cast<const char*>(state);
            firstNative = native;
        }
        if (!messages.empty())
            messages += "\n";
        messages += text;
    }
    if (firstState.empty()) {
        // A driver may fail without a record; keep the call's name so the error still says where.
        firstState = "HY000";
        messages = std::string(what) + " failed without diagnostics";
    }
    return Error(firstState, static_cast<int>(firstNative), messages);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (!succeeded(rc))
        throw diagnose(handleType, handle, what);
}

} // namespace tavelon::odbc
