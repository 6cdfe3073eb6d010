#include "platform/query_plan.h"

#include <charconv>

namespace tavelon::platform {

namespace {

// Below this startup cost (the planner's units: about a page read each; a sort of a million
// rows costs some hundred thousand) the server's work before the first row takes about ten
// milliseconds at most: the statement is read as it is.
constexpr double kSizeableStartup = 500;

// Reads a non-negative cost ("12095.09") at text's start; moves text past it.
bool readCost(std::string_view& text, double& cost) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), cost);
    if (error != std::errc() || cost < 0)
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

std::string cursorPlanStatement(const std::string& sql) {
    return "EXPLAIN DECLARE tavelon_plan CURSOR FOR " + sql;
}

bool firstRowWaitsForMostOfTheWork(std::string_view planLine) {
    const std::string_view marker = "(cost=";
    const std::size_t at = planLine.find(marker);
    if (at == std::string_view::npos)
        return false;
    std::string_view rest = planLine.substr(at + marker.size());
    double startup = 0;
    double total = 0;
    if (!readCost(rest, startup) || rest.substr(0, 2) != "..")
        return false;
    rest.remove_prefix(2);
    if (!readCost(rest, total) || total < startup)
        return false;
    return startup >= kSizeableStartup && startup * 2 >= total;
}

long plannedRows(std::string_view planLine) {
    // The costs' own count: a name before them may hold the same letters.
    const std::size_t costs = planLine.find("(cost=");
    const std::string_view marker = " rows=";
    const std::size_t at = costs == std::string_view::npos ? costs : planLine.find(marker, costs);
    if (at == std::string_view::npos)
        return -1;
    const char* begin = planLine.data() + at + marker.size();
    const char* end = planLine.data() + planLine.size();
    long rows = -1;
    const auto [stop, error] = std::from_chars(begin, end, rows);
    if (error != std::errc() || rows < 0 || stop == end || *stop != ' ')
        return -1;
    return rows;
}

} // namespace tavelon::platform
