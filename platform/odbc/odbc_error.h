#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

// What a failure says of the session with the server: the one rule both editions read a
// failure by, kept with the failure wherever it goes.
enum class SessionFailure : std::uint8_t {
    None,        // the session lives: the statement itself failed
    Unreachable, // no session could be made (08001)
    Ended,       // the session is over: the rest of SQLSTATE class 08, the server shutting
                 // down or ending the session (57P01 to 57P05), an idle transaction timed out
                 // (25P03)
};

// The kind of one SQLSTATE.
SessionFailure sessionFailureOf(std::string_view sqlstate);

// One diagnostic record of the driver or the driver manager.
struct Diagnostic {
    std::string sqlstate;
    int nativeCode = 0;
    std::string message;
};

// A failed ODBC call: the first diagnostic record's SQLSTATE and native code, and the
// driver's messages of every record. A server's detail that may echo a row of a table with a
// password column is left out of them (serverMessageForShow): everything that shows or logs a
// failure reads it from here.
class Error : public std::runtime_error {
public:
    Error(std::string sqlstate, int nativeCode, std::string driverMessage);
    explicit Error(std::vector<Diagnostic> records);

    const std::string& sqlstate() const { return sqlstate_; }
    int nativeCode() const { return native_; }
    const std::string& driverMessage() const { return message_; }
    // Every record, in the driver's order; one record for errors of our own.
    const std::vector<Diagnostic>& records() const { return records_; }
    // What the records say of the session: the first record that says it is over or could not
    // begin, else None.
    SessionFailure sessionFailure() const;
    // Whether a record says the session with the server is over or could not begin.
    bool connectionEnded() const { return sessionFailure() != SessionFailure::None; }

private:
    // Records already fit to show.
    Error(std::vector<Diagnostic> records, int);

    std::string sqlstate_;
    int native_;
    std::string message_;
    std::vector<Diagnostic> records_;
};

// A batch of parameter rows that failed: which row (0-based) the driver refused first.
class BatchError : public Error {
public:
    BatchError(const Error& cause, std::size_t row);

    std::size_t row() const { return row_; }

private:
    std::size_t row_;
};

// Raised by a statement or cursor whose connection was closed or destroyed.
Error connectionGone();
// Raised by a call on a connection whose session with the server was lost.
Error connectionLost();

} // namespace tavelon::odbc
