/*
 * Fills in the dialect and date format of the global connection for callers that hold neither,
 * then hands the work to the overloads that take them. Nothing is kept here between calls, and
 * without a connection the dialect passed on is null.
 */
#include "ui/core/sql_constants.h"

#include "ui/core/database.h"

namespace tavelon::ui {

namespace {

// Asked on each call: the global connection may change its server.
const SqlUnifier* globalDialect() {
    const Database* db = Database::get();
    return db ? db->sqlUnifier() : nullptr;
}

} // namespace

wxString sqlNumber(double value) {
    return sqlNumber(value, globalDialect());
}

wxString sqlDateFormat() {
    return sqlDateFormat(globalDialect());
}

wxString sqlDate(const wxDateTime& date) {
    return sqlDate(date, sqlDateFormat());
}

wxString asSqlConst(const wxVariant& value, FieldType type) {
    return asSqlConst(value, type, sqlDateFormat());
}

wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat) {
    return asSqlConst(value, type, dateFormat, globalDialect());
}

} // namespace tavelon::ui
