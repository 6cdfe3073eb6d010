#pragma once

#include "result_set.h"
#include "value.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavelon::odbc {

class Connection;

// One statement handle on a connection; it must not outlive the connection.
class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(const std::string& sql);
    // Runs the prepared statement with these parameters ("?" in order).
    std::int64_t execute(const std::vector<Value>& params = {});
    std::int64_t executeDirect(const std::string& sql, const std::vector<Value>& params = {});

    // Whether the last execution produced a result set.
    bool hasResultSet() const;
    // Fetches the current result set whole and closes its cursor.
    ResultSet fetchAll();
    // Moves to the next result of a batch; false when there is none.
    bool nextResult();
    // Rows affected by the last execution (0 when an UPDATE or DELETE matched none).
    std::int64_t affectedRows() const { return affected_; }

    // Catalogue calls; the arguments are search patterns (escape them), null means "any".
    void catalogTables(const char* schemaPattern, const char* tablePattern, const char* types);
    void catalogColumns(const char* schemaPattern, const char* tablePattern);

    SQLHSTMT handle() const { return stmt_; }

private:
    struct Parameter {
        std::string text;
        Bytes bytes;
        std::int64_t integer = 0;
        double real = 0;
        SQL_DATE_STRUCT date{};
        SQL_TIME_STRUCT time{};
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
    };

    void reset();
    void bindParameters(const std::vector<Value>& params);
    std::int64_t finishExecution(SQLRETURN rc, const char* what);
    Value readCell(SQLUSMALLINT column, CellType type);

    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<Parameter> parameters_;
    std::int64_t affected_ = -1;
};

} // namespace tavelon::odbc
