#pragma once

#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::odbc {

class Connection;

namespace detail {
struct StatementHandle;
struct ParameterBuffers;
} // namespace detail

// How an execution ended when it did not fail.
enum class Outcome {
    Success,
    SuccessWithInfo, // ran; the driver had something to say (warnings())
    NoData,          // ran; an UPDATE or DELETE touched no row
};

// One statement on a connection. It may outlive the connection: it then raises an Error
// saying the connection is gone.
class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Before an execution: whether its result may be read with absolute and backward moves.
    void setScrollable(bool scrollable);
    // Before an execution: the driver reads the whole result as the statement runs, never
    // through a cursor on the server, so that the server may plan it in parallel. Only for a
    // result known to be small (a page under a LIMIT). A driver that knows no such choice
    // reads as it always does.
    void setWholeResult(bool whole) { wholeResult_ = whole; }

    void prepare(const std::string& sql);
    // Runs the prepared statement with these parameters ("?" in order).
    std::int64_t execute(const std::vector<Value>& params = {});
    std::int64_t executeDirect(const std::string& sql, const std::vector<Value>& params = {});

    // Runs the prepared statement once for every row of parameters, many rows in one call to
    // the driver (at most chunkRows). The non-null values of one parameter share one type.
    // Returns the number of rows run. A row the server refuses raises a BatchError naming it
    // (0-based); the rows before it may have been applied, so run a batch in a transaction and
    // roll it back on failure.
    std::size_t executeBatch(const std::vector<std::vector<Value>>& rows,
                             std::size_t chunkRows = 1000);

    // How the last execution ended, and what the driver said when it ran with information.
    Outcome outcome() const { return outcome_; }
    const std::vector<Diagnostic>& warnings() const { return warnings_; }

    // Whether the last execution produced a result set.
    bool hasResultSet() const;
    // Fetches the current result set whole and closes its cursor.
    ResultSet fetchAll();
    // The current result set, read in blocks. The statement must not run again while the
    // cursor is read.
    Cursor cursor(std::size_t blockRows = 64);
    // Moves to the next result of a batch; false when there is none.
    bool nextResult();
    // Rows affected by the last execution (0 when an UPDATE or DELETE matched none).
    std::int64_t affectedRows() const { return affected_; }

    // Catalogue calls; the arguments are search patterns (escape them), null means "any".
    void catalogTables(const char* schemaPattern, const char* tablePattern, const char* types);
    void catalogColumns(const char* schemaPattern, const char* tablePattern);

    Canceller canceller() const;

private:
    void reset();
    std::int64_t finishExecution(short rc, const char* what);
    std::size_t runChunk(const std::vector<std::vector<Value>>& rows, std::size_t first,
                         std::size_t count);

    std::shared_ptr<detail::StatementHandle> handle_;
    std::unique_ptr<detail::ParameterBuffers> parameters_;
    bool scrollable_ = false;
    bool wholeResult_ = false;
    std::int64_t affected_ = -1;
    Outcome outcome_ = Outcome::Success;
    std::vector<Diagnostic> warnings_;
};

} // namespace tavelon::odbc
