#pragma once

// The history copy: the current rows of a set of keys copied from the assets table into its
// history table, which every change of an asset leaves behind. Both editions, the monthly run,
// the propagation of a changed lookup text and the receive of stocktaking results write it
// through here, so the history gets the same rows whoever changed them.

#include <span>
#include <string>
#include <string_view>

namespace tavelon::platform {

// A key column and the value that finds the row, already written as an SQL constant in the
// server's own form (each edition knows its types' forms).
struct KeyConstant {
    std::string column;
    std::string constant;
};

// "\"a\"=1 AND \"b\"='x'": the condition that finds the row of these key values; empty for no
// keys.
std::string keyCondition(std::span<const KeyConstant> keys);

// The copy of the one row these key values find. With no keys it copies nothing, so the caller
// sees no row copied rather than a copy of the whole table.
std::string rowHistoryCopy(std::string_view history, std::string_view assets,
                           std::span<const KeyConstant> keys);

// How a batch of rows names its keys to the batch writer.
enum class KeyBatchForm {
    // PostgreSQL's set-based form: one key column's values as one array parameter
    // ("= ANY({0})"); several key columns as the chunk's table ("{rows}"), whose columns are then
    // the key columns alone.
    SetBased,
    // Once per row: the row's values of columns {0}, {1}, … in key order.
    PerRow,
};

// The copy of the rows of a batch's keys; the batch's first columns are the key columns, in
// this order. No key column throws std::invalid_argument: such a copy could find no row.
std::string batchHistoryCopy(std::string_view history, std::string_view assets,
                             std::span<const std::string> keyColumns, KeyBatchForm form);

} // namespace tavelon::platform
