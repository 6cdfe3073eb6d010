#include "ui/grids/sql_producer.h"

#include "platform/row_refresh.h"
#include "platform/select_text.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"

#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace tavelon::ui {

namespace {

bool wholeNumber(FieldType type) {
    return type == ftShort || type == ftInteger || type == ftAutoInc;
}

} // namespace

void SqlProducer::setChangeStamp(const wxString& dateColumn, const wxString& timeColumn,
                                 const wxString& deletedKeys) {
    stampDate_ = toUtf8(dateColumn);
    stampTime_ = toUtf8(timeColumn);
    deletedKeys_ = toUtf8(deletedKeys);
}

bool SqlProducer::refreshRows(const std::vector<wxString>& keys) {
    refreshedKeyRow_ = -1;
    if (refreshRowsInPlace(keys))
        return true;
    update();
    return false;
}

bool SqlProducer::refreshChanged() {
    refreshedKeyRow_ = -1;
    if (showsUnitsStatement()) {
        // Past a fiftieth of the rows the changed ones cost about what a whole read does.
        const std::size_t rows = result_.fetchedRowCount();
        if (refreshRowsInPlace({}, std::max(platform::kFirstReadRows, rows / 50)))
            return true;
    }
    update();
    return false;
}

bool SqlProducer::refreshRowsInPlace(const std::vector<wxString>& keys, std::size_t limit) {
    using Clock = std::chrono::steady_clock;
    if ((keys.empty() && limit == 0) || !readAt_ || stampDate_.empty() || stampTime_.empty() ||
        !tableDef_ || !showsUnitsStatement() || !result_.isFetched())
        return false;
    const SqlUnifier current = dialect();
    if (current.dialect() != SqlUnifier::PostgreSql)
        return false;
    Database* database = Database::get();
    if (!database)
        return false;

    // The table's one key column, carried unchanged by a unit: its field in the rows.
    const TableColumnDef* keyColumn = nullptr;
    for (const TableColumnDef& column : tableDef_->columns()) {
        if (!column.key())
            continue;
        if (keyColumn)
            return false;
        keyColumn = &column;
    }
    if (!keyColumn)
        return false;
    int keyField = -1;
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i].displayName() == keyColumn->displayName() &&
            units_[i].sql() == Literal(keyColumn->displayName()))
            keyField = static_cast<int>(i);
    if (keyField < 0 || result_.columnsCount() != units_.size())
        return false;

    std::vector<std::string> asked;
    std::vector<Database::QueryParam> params;
    const bool whole = wholeNumber(keyColumn->type());
    for (const wxString& key : keys) {
        const std::string text = toUtf8(key);
        if (whole) {
            std::int64_t number = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc() || end != text.data() + text.size())
                return false;
        }
        asked.push_back(text);
        params.emplace_back(key);
    }

    const platform::SelectText text = statement();
    // A screenful more than the keys at most: more rows changed are read whole again.
    if (limit == 0)
        limit = asked.size() + platform::kFirstReadRows;
    const std::string sql = platform::refreshStatement(
        text, text.columns[static_cast<std::size_t>(keyField)].expression, asked.size(), stampDate_,
        stampTime_, limit + 1, whole ? "CAST(? AS BIGINT)" : "?",
        {deletedKeys_, toUtf8(keyColumn->displayName())});
    if (sql.empty())
        return false;
    const Clock::time_point sent = Clock::now();
    const auto back = std::chrono::duration<double>(sent - *readAt_).count();
    const bool deletions = !deletedKeys_.empty();
    // Deleted keys older than the server keeps are not known: the view is read whole again.
    if (deletions && back > (platform::kDeletionsKeptDays - 1) * 86400.0)
        return false;
    const auto seconds = static_cast<std::int64_t>(std::ceil(back)) + platform::kStampSlack;
    for (const std::string& param : platform::refreshWindow(seconds, horizon_, deletions ? 2 : 1))
        params.emplace_back(fromUtf8(param));

    wxString failure;
    const Query fresh = database->fetchQuery(fromUtf8(sql), params, &failure);
    if (!fresh.isValid()) {
        wxLogDebug("The changed rows could not be read: %s", failure);
        return false;
    }
    if (seams_.rowsReadAgain)
        seams_.rowsReadAgain(fresh.fetchedRowCount());
    if (fresh.fetchedRowCount() > limit)
        return false;

    const platform::ServerState server = fresh.serverState(deletions);
    if (server.deleted.size() > limit)
        return false;
    // A key deleted and not read again leaves the rows shown.
    for (const std::string& key : server.deleted)
        asked.push_back(key);

    std::vector<platform::SortField> sort;
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i].sortType() != sortNone)
            sort.push_back({static_cast<int>(i), units_[i].sortType() == sortDescending});
    const std::optional<platform::RowChanges> changes =
        result_.applyFreshRows(fresh, keyField, asked, sort);
    if (!changes) {
        wxLogDebug("The changed rows do not fit the rows shown.");
        return false;
    }
    readAt_ = sent;
    // A transaction open while these rows were read may have ended before the server was asked
    // about it in the same statement: the earlier measure covers it.
    horizon_ = platform::earlierHorizon(server.horizon, measured_);
    measured_ = server.horizon;
    // Fewer rows in the table than shown: another user removed some; the view is read again.
    if (server.rows >= 0 && static_cast<std::size_t>(server.rows) != result_.fetchedRowCount()) {
        wxLogDebug("The view holds %lld rows, %zu shown: it is read again",
                   static_cast<long long>(server.rows), result_.fetchedRowCount());
        return false;
    }
    refreshedKeyRow_ = changes->firstKeyRow;
    progress_ = {platform::ReadProgress::Complete, result_.fetchedRowCount()};
    rowsRefreshed.emit();
    return true;
}

} // namespace tavelon::ui
