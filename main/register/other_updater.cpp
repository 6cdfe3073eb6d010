/*
 * Changes an item's property columns, those marked 'E' in the table definition, and records it as
 * a property change. When the field values are filled, the watched ones are remembered; before the
 * modification they are compared, and a difference makes the operation ask for a document. The
 * constructor connects both handlers, so they are in place before perform() hands the updater to
 * performEditOperation.
 */
#include "other_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "helpers.h"
#include "platform/schema_names.h"
#include "register_context.h"

namespace tavelon::assets {

namespace {

bool isPropertyColumn(const kestrel::ITableDefinition& definition, const std::string& name) {
    const kestrel::TASTableColumnDef* column = kestrel::findByAlias(definition.columns(), name);
    // A capital E counts wherever it stands in the attributes; a name without a definition is not
    // a property.
    return column && column->Attributes.find('E') != std::string::npos;
}

} // namespace

OtherUpdater::OtherUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("OtherUpdater").caption));
    fieldValuesFilled.connect(this, &OtherUpdater::onFieldValuesFilled);
    beforeModify.connect(this, &OtherUpdater::onBeforeModify);
    for (int i = 0; i < Columns().Count(); ++i) {
        const std::string name = Columns().Items(i)->DisplayName();
        if (isPropertyColumn(*TableDef(), name))
            setColumnModifyType(name, kestrel::mtFromTable);
    }
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opPropertyChange));
    if (!correction) {
        clearColumnValue(std::string(schema::colDocumentType));
        clearColumnValue(std::string(schema::colDocumentNumber));
    }
}

// Gives the first match in column order, or an empty text when no column is marked;
// onFieldValuesFilled passes it to watchedNames beside the configured list.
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
    watchedNames(registerContext()->settings().ReadString("Documents", "ChangeOtherDocFields", ""),
                 firstPropertyColumn(), names);
    watchedFields_ = rememberWatched(*u, names);
}

void OtherUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    clearColumnValue(std::string(schema::colDocumentType));
    clearColumnValue(std::string(schema::colDocumentNumber));
    // A document is asked for only when a watched field changed, as && stops at the first false;
    // result stays as it came unless the assignment fails.
    if (watchedChanged(*this, watchedFields_) &&
        !assignItemDocument(*this, std::string(schema::opPropertyChange)))
        result = 2;
}

bool OtherUpdater::perform() {
    return performEditOperation(*this, editOperation("OtherUpdater"));
}

} // namespace tavelon::assets
