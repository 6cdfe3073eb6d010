#pragma once

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace tavelon::odbc {

// A failed ODBC call: the first diagnostic record's SQLSTATE and native code, and the
// driver's messages of every record.
class Error : public std::runtime_error {
public:
    Error(std::string sqlstate, int nativeCode, std::string driverMessage);

    const std::string& sqlstate() const { return sqlstate_; }
    int nativeCode() const { return native_; }
    const std::string& driverMessage() const { return message_; }

private:
    std::string sqlstate_;
    int native_;
    std::string message_;
};

// Builds the error of a failed call from the handle's diagnostic records.
Error diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// Throws the handle's diagnostics unless the result is a success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace tavelon::odbc
