/*
 * Wraps the driver manager's environment handle: allocated and switched to ODBC 3 behaviour on
 * construction, freed on destruction. A failed call becomes an Error carrying the handle's
 * diagnostics. The data source list is read afresh from the driver manager at each request, and
 * the lookup of a description walks that same list.
 */
#include "platform/odbc/environment.h"

#include "platform/odbc/handles.h"

#include <strings.h>

namespace tavelon::odbc {

using detail::check;
using detail::succeeded;

std::shared_ptr<Environment> Environment::create() {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Environment>(new Environment());
}

Environment::Environment() {
    SQLHENV env = SQL_NULL_HENV;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw Error("HY001", 0, "cannot allocate the ODBC environment");
    SQLRETURN rc =
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(rc)) {
        // The records belong to the handle, so they are read before it is freed. It has to be
        // freed here because the destructor does not run when a constructor throws.
        Error e = detail::diagnose(SQL_HANDLE_ENV, env, "SQLSetEnvAttr");
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    env_ = env;
}

Environment::~Environment() {
    SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

int Environment::odbcVersion() const {
    SQLINTEGER version = 0;
    check(SQLGetEnvAttr(static_cast<SQLHENV>(env_), SQL_ATTR_ODBC_VERSION, &version, 0, nullptr),
          SQL_HANDLE_ENV, env_, "SQLGetEnvAttr");
    return static_cast<int>(version);
}

std::vector<DataSource> Environment::dataSources() const {
    const SQLHENV env = static_cast<SQLHENV>(env_);
    std::vector<DataSource> result;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR description[1024] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLRETURN rc = SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_ENV, env, "SQLDataSources");
        result.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description)});
        // Asking for the first entry again would restart the list and never reach SQL_NO_DATA.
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
