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

} // namespace tavelon::platform
