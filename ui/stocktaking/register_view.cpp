#include "ui/stocktaking/register_view.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <memory>
#include <system_error>
#include <type_traits>

namespace tavelon::ui {

namespace {

// The plan nodes that hand on the rows of the one below them, or read a table's rows, without
// making or merging rows: a view of these reads each row of its table at most once.
constexpr std::string_view rowByRow[] = {
    "Seq Scan",
    "Index Scan",
    "Index Only Scan",
    "Bitmap Heap Scan",
    "Bitmap Index Scan",
    "BitmapAnd",
    "BitmapOr",
    "Sort",
    "Incremental Sort",
    "Limit",
    "Result",
    "Materialize",
    "Gather",
    "Gather Merge",
};

struct PlanNode {
    std::string type;
    std::string parent;
    std::string relation;
    std::string schema;
    std::string alias;
    std::string rows;
    std::vector<std::string> outputs;
};

struct Reading {
    std::vector<std::string> path;
    std::string text;
    std::vector<PlanNode> plans;
    std::vector<std::size_t> open;
    int queries = 0;
    int tops = 0;
};

bool under(const Reading& r, std::string_view parent) {
    return r.path.size() >= 2 && r.path[r.path.size() - 2] == parent;
}

void XMLCALL enterElement(void* data, const XML_Char* name, const XML_Char**) {
    auto& r = *static_cast<Reading*>(data);
    r.path.emplace_back(name);
    r.text.clear();
    if (r.path.back() == "Query") {
        ++r.queries;
    } else if (r.path.back() == "Plan") {
        if (under(r, "Query"))
            ++r.tops;
        r.open.push_back(r.plans.size());
        r.plans.emplace_back();
    }
}

void XMLCALL leaveElement(void* data, const XML_Char*) {
    auto& r = *static_cast<Reading*>(data);
    const std::string& name = r.path.back();
    if (name == "Plan") {
        r.open.pop_back();
    } else if (!r.open.empty() && under(r, "Plan")) {
        PlanNode& plan = r.plans[r.open.back()];
        if (name == "Node-Type")
            plan.type = r.text;
        else if (name == "Parent-Relationship")
            plan.parent = r.text;
        else if (name == "Relation-Name")
            plan.relation = r.text;
        else if (name == "Schema")
            plan.schema = r.text;
        else if (name == "Alias")
            plan.alias = r.text;
        else if (name == "Plan-Rows")
            plan.rows = r.text;
    } else if (name == "Item" && under(r, "Output") && r.path.size() >= 3 &&
               r.path[r.path.size() - 3] == "Plan" && !r.open.empty()) {
        r.plans[r.open.back()].outputs.push_back(r.text);
    }
    r.path.pop_back();
    r.text.clear();
}

void XMLCALL characters(void* data, const XML_Char* text, int length) {
    static_cast<Reading*>(data)->text.append(text, static_cast<std::size_t>(length));
}

// One identifier as the server writes it, from the front of text: in double quotes (a quote
// doubled inside) or bare, as it writes only a name of small letters, digits and underscores.
std::optional<std::string> identifier(std::string_view& text) {
    std::string name;
    if (!text.empty() && text.front() == '"') {
        std::size_t at = 1;
        for (;;) {
            if (at >= text.size())
                return std::nullopt;
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    name += '"';
                    at += 2;
                    continue;
                }
                break;
            }
            name += text[at++];
        }
        text.remove_prefix(at + 1);
        return name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    const auto small = [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; };
    std::size_t at = 0;
    while (at < text.size() && (small(text[at]) || (at > 0 && text[at] >= '0' && text[at] <= '9')))
        ++at;
    if (at == 0)
        return std::nullopt;
    name = std::string(text.substr(0, at));
    text.remove_prefix(at);
    return name;
}

// The column an output item of the plan is, when it is a column of the table read (alias) as
// it stands: "column" or "alias.column".
std::optional<std::string> plainColumn(std::string_view item, std::string_view alias) {
    auto first = identifier(item);
    if (!first)
        return std::nullopt;
    if (item.empty())
        return first;
    if (item.front() != '.' || *first != alias)
        return std::nullopt;
    item.remove_prefix(1);
    auto second = identifier(item);
    if (!second || !item.empty())
        return std::nullopt;
    return second;
}

// The plan of one statement, its nodes in document order (the top one first); none where it
// cannot be read.
std::optional<Reading> readPlan(std::string_view planXml) {
    if (planXml.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> owner(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!owner)
        return std::nullopt;
    Reading reading;
    XML_SetUserData(owner.get(), &reading);
    XML_SetElementHandler(owner.get(), enterElement, leaveElement);
    XML_SetCharacterDataHandler(owner.get(), characters);
    if (XML_Parse(owner.get(), planXml.data(), static_cast<int>(planXml.size()), XML_TRUE) !=
        XML_STATUS_OK)
        return std::nullopt;
    if (reading.queries != 1 || reading.tops != 1 || reading.plans.empty())
        return std::nullopt;
    return reading;
}

} // namespace

std::optional<double> plannedRows(std::string_view planXml) {
    const std::optional<Reading> reading = readPlan(planXml);
    if (!reading)
        return std::nullopt;
    const std::string& text = reading->plans.front().rows;
    double rows = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rows);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !(rows >= 0))
        return std::nullopt;
    return rows;
}

std::optional<std::vector<std::string>>
viewColumnsOfTable(std::string_view planXml, const std::vector<std::string>& viewColumns,
                   std::string_view schema, std::string_view table, std::string_view idColumn,
                   const std::vector<std::string>& wanted) {
    const std::optional<Reading> read = readPlan(planXml);
    if (!read)
        return std::nullopt;
    const Reading& reading = *read;

    // The view as a derived table: the scan of it, where the planner keeps one, hands on the
    // rows of the view's own plan, whose outputs are the view's columns in order.
    std::size_t top = 0;
    if (reading.plans.front().type == "Subquery Scan") {
        if (reading.plans.size() < 2 || reading.plans[1].parent != "Subquery")
            return std::nullopt;
        top = 1;
    }
    const PlanNode* scan = nullptr;
    for (std::size_t p = top; p < reading.plans.size(); ++p) {
        const PlanNode& plan = reading.plans[p];
        if (std::find(std::begin(rowByRow), std::end(rowByRow), plan.type) == std::end(rowByRow))
            return std::nullopt;
        // Below the top, only the rows of the node above: no subquery, init plan or sub plan.
        if (p > top && plan.parent != "Outer" && plan.parent != "Member")
            return std::nullopt;
        if (plan.relation.empty())
            continue;
        if (scan)
            return std::nullopt;
        scan = &plan;
    }
    if (!scan || scan->relation != table || scan->schema != schema)
        return std::nullopt;

    // The top node's outputs are the view's columns in order (and its sort keys after them).
    const std::vector<std::string>& outputs = reading.plans[top].outputs;
    if (outputs.size() < viewColumns.size())
        return std::nullopt;
    std::vector<std::optional<std::string>> held(viewColumns.size());
    for (std::size_t c = 0; c < viewColumns.size(); ++c)
        held[c] = plainColumn(outputs[c], scan->alias);
    const auto heldBy = [&](std::string_view column) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < viewColumns.size(); ++c)
            if (held[c] && *held[c] == column &&
                std::count(viewColumns.begin(), viewColumns.end(), viewColumns[c]) == 1)
                return c;
        return std::nullopt;
    };
    const auto id = std::find(viewColumns.begin(), viewColumns.end(), idColumn);
    if (id == viewColumns.end() || std::count(id, viewColumns.end(), *id) != 1)
        return std::nullopt;
    const auto idAt = static_cast<std::size_t>(id - viewColumns.begin());
    if (!held[idAt] || *held[idAt] != idColumn)
        return std::nullopt;
    std::vector<std::string> names;
    for (const std::string& column : wanted) {
        const auto c = heldBy(column);
        if (!c)
            return std::nullopt;
        names.push_back(viewColumns[*c]);
    }
    return names;
}

} // namespace tavelon::ui
