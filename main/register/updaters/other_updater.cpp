/*
 * Edits the item's descriptive columns and decides whether the change deserves a document. The
 * constructor opens the marked columns for editing; once the row's values are filled in,
 * onFieldValuesFilled remembers the watched ones, and documentWanted later compares the current
 * values with that memory. The comparison therefore depends on the filling having come first.
 */
#include "main/register/updaters/other_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "main/register/register_context.h"

namespace tavelon::assets {

namespace {

// The mark may stand anywhere in the attributes and is case-sensitive. A column without a
// definition counts as unmarked.
bool isPropertyColumn(const kestrel::ITableDefinition& definition, const std::string& name) {
    const kestrel::TASTableColumnDef* column = kestrel::findByAlias(definition.columns(), name);
    return column && column->Attributes.find('E') != std::string::npos;
}

} // namespace

OtherUpdater::OtherUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("OtherUpdater"), correction) {
    fieldValuesFilled.connect(this, &OtherUpdater::onFieldValuesFilled);
    for (int i = 0; i < Columns().Count(); ++i) {
        const std::string name = Columns().Items(i)->DisplayName();
        if (isPropertyColumn(*TableDef(), name))
            setColumnModifyType(name, kestrel::mtFromTable);
    }
}

std::string OtherUpdater::firstPropertyColumn() const {
    for (int i = 0; i < Columns().Count(); ++i) {
        const std::string name = Columns().Items(i)->DisplayName();
        if (isPropertyColumn(*TableDef(), name))
            return name;
    }
    return "";
}

void OtherUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u != NULL");
    kestrel::TStringList names;
    // The names come from the settings; the first property column is handed over as the fallback,
    // and it is empty when no column is marked.
    watchedNames(registerContext()->settings().ReadString("Documents", "ChangeOtherDocFields", ""),
                 firstPropertyColumn(), names);
    watchedFields_ = rememberWatched(*u, names);
}

bool OtherUpdater::documentWanted() {
    return watchedChanged(*this, watchedFields_);
}

} // namespace tavelon::assets
