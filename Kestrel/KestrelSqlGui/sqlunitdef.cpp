/*
 * Copies column descriptions and filter settings into objects that stay in place, and judges from
 * the text of Sql alone whether a unit aggregates.
 */
#include "sqlunitdef.h"

#include "Kestrel/KestrelBase/istringutils.h"
#include "platform/select_text.h"

namespace tavelon::kestrel {

void TUnitDefFilterSettings::setListSelected(const TStringList& lines) {
    // Given its own list, the Clear below would empty the source before a line was copied.
    if (&lines == &listSelected_)
        return;
    listSelected_.Clear();
    for (int i = 0; i < lines.Count(); ++i)
        listSelected_.Add(lines[i]);
}

void TUnitDefFilterSettings::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TUnitDefFilterSettings*>(&source);
    if (!other) {
        // The base raises EConvertError for a foreign source, before any member here has changed.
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
    // Has to run first: Sql below is built from this unit's own DisplayName, while NativeName
    // takes the source's.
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
    return platform::isAggregateCall(Sql);
}

bool TSqlUnitDef::hasAgregatingFunc() const {
    return platform::holdsAggregate(Sql);
}

} // namespace tavelon::kestrel
