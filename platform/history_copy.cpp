/*
 * Builds the INSERT ... SELECT statements that copy asset rows into their history table. All share
 * one head that ends in WHERE, so each caller must add a condition. Table and column names are
 * quoted here, while key values arrive as finished constants or stay as placeholders for the batch
 * writer.
 */
#include "platform/history_copy.h"

#include "platform/sql_text.h"

#include <stdexcept>

namespace tavelon::platform {

namespace {

std::string copyHead(std::string_view history, std::string_view assets) {
    // No columns are listed, so values go in by position: both tables need the same column order.
    return "INSERT INTO " + quoteIdentifier(history) + " SELECT * FROM " + quoteIdentifier(assets) +
           " WHERE ";
}

} // namespace

std::string keyCondition(std::span<const KeyConstant> keys) {
    std::string condition;
    for (const KeyConstant& key : keys) {
        if (!condition.empty())
            condition += " AND ";
        // The constant goes in as it is, so it must already be quoted where its type needs it.
        condition += quoteIdentifier(key.column) + "=" + key.constant;
    }
    return condition;
}

std::string rowHistoryCopy(std::string_view history, std::string_view assets,
                           std::span<const KeyConstant> keys) {
    return copyHead(history, assets) + (keys.empty() ? std::string("1=0") : keyCondition(keys));
}

std::string batchHistoryCopy(std::string_view history, std::string_view assets,
                             std::span<const std::string> keyColumns, KeyBatchForm form) {
    if (keyColumns.empty())
        throw std::invalid_argument("a history copy needs at least one key column");
    std::string sql = copyHead(history, assets);
    if (form == KeyBatchForm::SetBased && keyColumns.size() == 1)
        return sql + quoteIdentifier(keyColumns[0]) + " = ANY({0})";
    if (form == KeyBatchForm::SetBased) {
        sql += "(";
        for (std::size_t k = 0; k < keyColumns.size(); ++k) {
            if (k)
                sql += ',';
            sql += quoteIdentifier(keyColumns[k]);
        }
        return sql + ") IN (SELECT * FROM {rows})";
    }
    // For keys a and b this ends in "a" = {0} AND "b" = {1}.
    for (std::size_t k = 0; k < keyColumns.size(); ++k)
        sql +=
            (k ? " AND " : "") + quoteIdentifier(keyColumns[k]) + " = {" + std::to_string(k) + "}";
    return sql;
}

} // namespace tavelon::platform
