#include "sqlunitdef.h"

#include "Kestrel/KestrelBase/istringutils.h"

#include <string_view>

namespace tavelon::kestrel {

namespace {

bool startsWithAt(std::string_view text, std::size_t at, std::string_view word) {
    return text.compare(at, word.size(), word) == 0;
}

} // namespace

void TUnitDefFilterSettings::setListSelected(const TStringList& lines) {
    if (&lines == &listSelected_)
        return;
    listSelected_.Clear();
    for (int i = 0; i < lines.Count(); ++i)
        listSelected_.Add(lines[i]);
}

void TUnitDefFilterSettings::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TUnitDefFilterSettings*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    setListSelected(other->listSelected_);
    FromChecked = other->FromChecked;
    ToChecked = other->ToChecked;
    RangeFrom = other->RangeFrom;
    RangeTo = other->RangeTo;
    DateFrom = other->DateFrom;
    DateTo = other->DateTo;
}

TSqlUnitDef::TSqlUnitDef(TCollection* collection)
    : TASTableColumnDef(collection)
    , filterSettings_(std::make_unique<TUnitDefFilterSettings>()) {}

void TSqlUnitDef::Assign(const TPersistent& source) {
    TASTableColumnDef::Assign(source);
    if (const auto* column = dynamic_cast<const TASTableColumnDef*>(&source)) {
        NativeName = column->DisplayName();
        // Quoted as an identifier, so a name holding a double quote stays one name.
        Sql = Literal(DisplayName());
    }
}

void TSqlUnitDef::setFilterSettings(const TUnitDefFilterSettings& settings) {
    if (&settings != filterSettings_.get())
        filterSettings_->Assign(settings);
}

bool TSqlUnitDef::isAgregatingFunc() const {
    const std::string_view sql = Sql;
    bool aggregate = false;
    for (std::string_view word : {"SUM", "AVG", "MIN", "MAX", "COUNT"})
        aggregate = aggregate || startsWithAt(sql, 0, word);
    if (!aggregate)
        return false;
    // The call must close at the very last character: SUM(a)/COUNT(b) is no single call.
    bool quoted = false;
    int depth = 0;
    for (std::size_t i = 3; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')') {
            if (--depth == 0)
                return i + 1 == sql.size();
        }
    }
    return false;
}

bool TSqlUnitDef::hasAgregatingFunc() const {
    const std::string_view sql = Sql;
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        for (std::string_view word : {"SUM", "AVG", "MIN", "MAX", "COUNT"})
            if (startsWithAt(sql, i, word))
                return true;
    }
    return false;
}

} // namespace tavelon::kestrel
