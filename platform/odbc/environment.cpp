#include "environment.h"

#include "odbc_error.h"

#include <strings.h>

namespace tavelon::odbc {

std::shared_ptr<Environment> Environment::create() {
    return std::shared_ptr<Environment>(new Environment());
}

Environment::Environment() {
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
        throw Error("HY001", 0, "cannot allocate the ODBC environment");
    SQLRETURN rc =
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(rc)) {
        Error e = diagnose(SQL_HANDLE_ENV, env_, "SQLSetEnvAttr");
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw e;
    }
}

Environment::~Environment() {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

std::vector<DataSource> Environment::dataSources() const {
    std::vector<DataSource> result;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR description[1024] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLRETURN rc = SQLDataSources(env_, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_ENV, env_, "SQLDataSources");
        result.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description)});
        direction = SQL_FETCH_NEXT;
    }
    return result;
}

std::string Environment::dataSourceDescription(const std::string& name) const {
    for (const auto& source : dataSources())
        if (strcasecmp(source.name.c_str(), name.c_str()) == 0)
            return source.description;
    return {};
}

} // namespace tavelon::odbc
