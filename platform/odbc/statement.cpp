#include "statement.h"

#include "connection.h"
#include "odbc_error.h"

#include <sqlext.h>

#include <cstring>

namespace tavelon::odbc {

namespace {

CellType cellTypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return CellType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return CellType::Double;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return CellType::Decimal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return CellType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return CellType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return CellType::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return CellType::Binary;
    default:
        return CellType::Text;
    }
}

// Digits before and after the point of a decimal text, for the parameter's precision.
void decimalShape(const std::string& text, SQLULEN& precision, SQLSMALLINT& scale) {
    SQLULEN digits = 0;
    SQLSMALLINT after = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (point)
                ++after;
        }
    }
    precision = digits > 0 ? digits : 1;
    scale = after;
}

} // namespace

Statement::Statement(Connection& connection) {
    check(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_), SQL_HANDLE_DBC,
          connection.handle(), "SQLAllocHandle");
}

Statement::~Statement() {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void Statement::reset() {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    parameters_.clear();
    affected_ = -1;
}

void Statement::prepare(const std::string& sql) {
    reset();
    check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
          SQL_HANDLE_STMT, stmt_, "SQLPrepare");
}

std::int64_t Statement::execute(const std::vector<Value>& params) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    bindParameters(params);
    return finishExecution(SQLExecute(stmt_), "SQLExecute");
}

std::int64_t Statement::executeDirect(const std::string& sql, const std::vector<Value>& params) {
    reset();
    bindParameters(params);
    return finishExecution(
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
        "SQLExecDirect");
}

std::int64_t Statement::finishExecution(SQLRETURN rc, const char* what) {
    // An UPDATE or DELETE that matches no row answers SQL_NO_DATA: a success with no rows.
    if (rc == SQL_NO_DATA) {
        affected_ = 0;
        return 0;
    }
    check(rc, SQL_HANDLE_STMT, stmt_, what);
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(stmt_, &count)))
        count = -1;
    affected_ = count;
    return affected_;
}

void Statement::bindParameters(const std::vector<Value>& params) {
    // Buffers must stay put until the execution: size the vector once.
    parameters_.assign(params.size(), Parameter{});
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& value = params[i];
        Parameter& p = parameters_[i];
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT scale = 0;
        SQLPOINTER buffer = nullptr;
        SQLLEN bufferLength = 0;
        switch (value.type()) {
        case CellType::Null:
            p.indicator = SQL_NULL_DATA;
            buffer = p.text.data();
            break;
        case CellType::Integer:
            p.integer = value.integer();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            size = 19;
            buffer = &p.integer;
            break;
        case CellType::Double:
            p.real = value.real();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
            buffer = &p.real;
            break;
        case CellType::Decimal:
            p.text = value.decimal().text;
            sqlType = SQL_NUMERIC;
            decimalShape(p.text, size, scale);
            p.indicator = static_cast<SQLLEN>(p.text.size());
            buffer = p.text.data();
            bufferLength = p.indicator;
            break;
        case CellType::Text:
            p.text = value.text();
            sqlType = p.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            size = p.text.empty() ? 1 : p.text.size();
            p.indicator = static_cast<SQLLEN>(p.text.size());
            buffer = p.text.data();
            bufferLength = p.indicator;
            break;
        case CellType::Date:
            p.date = {static_cast<SQLSMALLINT>(value.date().year),
                      static_cast<SQLUSMALLINT>(value.date().month),
                      static_cast<SQLUSMALLINT>(value.date().day)};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            size = 10;
            buffer = &p.date;
            break;
        case CellType::Time:
            p.time = {static_cast<SQLUSMALLINT>(value.time().hour),
                      static_cast<SQLUSMALLINT>(value.time().minute),
                      static_cast<SQLUSMALLINT>(value.time().second)};
            cType = SQL_C_TYPE_TIME;
            sqlType = SQL_TYPE_TIME;
            size = 8;
            buffer = &p.time;
            break;
        case CellType::Timestamp: {
            const Timestamp& ts = value.timestamp();
            p.timestamp = {static_cast<SQLSMALLINT>(ts.date.year),
                           static_cast<SQLUSMALLINT>(ts.date.month),
                           static_cast<SQLUSMALLINT>(ts.date.day),
                           static_cast<SQLUSMALLINT>(ts.time.hour),
                           static_cast<SQLUSMALLINT>(ts.time.minute),
                           static_cast<SQLUSMALLINT>(ts.time.second),
                           static_cast<SQLUINTEGER>(ts.nanoseconds)};
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 26;
            scale = 6;
            buffer = &p.timestamp;
            break;
        }
        case CellType::Binary:
            // Never SQL_LONGVARBINARY: some drivers take that for a large-object reference.
            p.bytes = value.bytes();
            cType = SQL_C_BINARY;
            sqlType = SQL_VARBINARY;
            size = p.bytes.empty() ? 1 : p.bytes.size();
            p.indicator = static_cast<SQLLEN>(p.bytes.size());
            // An empty vector has no buffer; the driver wants one even for zero bytes.
            buffer = p.bytes.empty() ? static_cast<SQLPOINTER>(&p.integer) : p.bytes.data();
            bufferLength = p.indicator;
            break;
        }
        check(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType,
                               sqlType, size, scale, buffer, bufferLength, &p.indicator),
              SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
    }
}

bool Statement::hasResultSet() const {
    SQLSMALLINT count = 0;
    return succeeded(SQLNumResultCols(stmt_, &count)) && count > 0;
}

bool Statement::nextResult() {
    SQLRETURN rc = SQLMoreResults(stmt_);
    if (rc == SQL_NO_DATA)
        return false;
    check(rc, SQL_HANDLE_STMT, stmt_, "SQLMoreResults");
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(stmt_, &count)))
        count = -1;
    affected_ = count;
    return true;
}

ResultSet Statement::fetchAll() {
    ResultSet result;
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt_, &count), SQL_HANDLE_STMT, stmt_, "SQLNumResultCols");
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        check(SQLDescribeCol(stmt_, c, name, sizeof name, &nameLength, &type, &size, &decimals,
                             &nullable),
              SQL_HANDLE_STMT, stmt_, "SQLDescribeCol");
        SQLCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttribute(stmt_, c, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                        nullptr);
        ResultColumn column;
        column.name = reinterpret_cast<const char*>(name);
        column.sqlType = type;
        column.typeName = reinterpret_cast<const char*>(typeName);
        column.size = static_cast<std::int64_t>(size);
        column.decimals = decimals;
        column.nullable = nullable != SQL_NO_NULLS;
        column.cellType = cellTypeOf(type);
        result.columns_.push_back(std::move(column));
    }
    for (;;) {
        SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        std::vector<Value> row;
        row.reserve(result.columns_.size());
        for (SQLUSMALLINT c = 1; c <= count; ++c)
            row.push_back(readCell(c, result.columns_[c - 1].cellType));
        result.rows_.push_back(std::move(row));
    }
    SQLFreeStmt(stmt_, SQL_CLOSE);
    return result;
}

Value Statement::readCell(SQLUSMALLINT column, CellType type) {
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, SQLPOINTER target, SQLLEN length) {
        SQLRETURN rc = SQLGetData(stmt_, column, cType, target, length, &indicator);
        check(rc, SQL_HANDLE_STMT, stmt_, "SQLGetData");
        return rc;
    };
    switch (type) {
    case CellType::Integer: {
        std::int64_t v = 0;
        get(SQL_C_SBIGINT, &v, 0);
        return indicator == SQL_NULL_DATA ? Value() : Value(v);
    }
    case CellType::Double: {
        double v = 0;
        get(SQL_C_DOUBLE, &v, 0);
        return indicator == SQL_NULL_DATA ? Value() : Value(v);
    }
    case CellType::Date: {
        SQL_DATE_STRUCT v{};
        get(SQL_C_TYPE_DATE, &v, 0);
        if (indicator == SQL_NULL_DATA)
            return {};
        return Value(Date{v.year, v.month, v.day});
    }
    case CellType::Time: {
        SQL_TIME_STRUCT v{};
        get(SQL_C_TYPE_TIME, &v, 0);
        if (indicator == SQL_NULL_DATA)
            return {};
        return Value(Time{v.hour, v.minute, v.second});
    }
    case CellType::Timestamp: {
        SQL_TIMESTAMP_STRUCT v{};
        get(SQL_C_TYPE_TIMESTAMP, &v, 0);
        if (indicator == SQL_NULL_DATA)
            return {};
        return Value(Timestamp{{v.year, v.month, v.day}, {v.hour, v.minute, v.second}, v.fraction});
    }
    case CellType::Binary: {
        Bytes bytes;
        std::uint8_t piece[8192];
        for (;;) {
            SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_BINARY, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, stmt_, "SQLGetData");
            if (indicator == SQL_NULL_DATA)
                return {};
            bool more = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof piece);
            std::size_t got = more ? sizeof piece : static_cast<std::size_t>(indicator);
            bytes.insert(bytes.end(), piece, piece + got);
            if (!more)
                break;
        }
        return Value(std::move(bytes));
    }
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Null:
        break;
    }
    // Text in pieces, so a long text is never cut at a buffer size.
    std::string text;
    char piece[4096];
    for (;;) {
        SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt_, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return {};
        bool more = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece);
        text.append(piece, strnlen(piece, sizeof piece - 1));
        if (!more)
            break;
    }
    if (type == CellType::Decimal)
        return Value(Decimal{std::move(text)});
    return Value(std::move(text));
}

void Statement::catalogTables(const char* schemaPattern, const char* tablePattern,
                              const char* types) {
    reset();
    auto arg = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    check(SQLTables(stmt_, nullptr, 0, arg(schemaPattern), schemaPattern ? SQL_NTS : 0,
                    arg(tablePattern), tablePattern ? SQL_NTS : 0, arg(types), types ? SQL_NTS : 0),
          SQL_HANDLE_STMT, stmt_, "SQLTables");
}

void Statement::catalogColumns(const char* schemaPattern, const char* tablePattern) {
    reset();
    auto arg = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    check(SQLColumns(stmt_, nullptr, 0, arg(schemaPattern), schemaPattern ? SQL_NTS : 0,
                     arg(tablePattern), tablePattern ? SQL_NTS : 0, nullptr, 0),
          SQL_HANDLE_STMT, stmt_, "SQLColumns");
}

} // namespace tavelon::odbc
