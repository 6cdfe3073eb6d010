/*
 * Relocates an item: the location columns are set to mtFromTable and the operation type is fixed
 * to a relocation. The watched values remembered when the fields are filled serve twice:
 * onBeforeModify compares them to decide whether a document is needed, and perform() writes them
 * into that document as the previous location.
 */
#include "place_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "edit_operations.h"
#include "platform/schema_names.h"
#include "register_context.h"

namespace tavelon::assets {

PlaceUpdater::PlaceUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("PlaceUpdater").caption));
    fieldValuesFilled.connect(this, &PlaceUpdater::onFieldValuesFilled);
    beforeModify.connect(this, &PlaceUpdater::onBeforeModify);
    // A register context must be current when the updater is built, since its location columns are
    // read here.
    const kestrel::TStringList& locations = registerContext()->locationColumns();
    for (int i = 0; i < locations.Count(); ++i)
        setColumnModifyType(locations[i], kestrel::mtFromTable);
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opRelocation));
}

void PlaceUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u!=NULL");
    RegisterContext* context = registerContext();
    const kestrel::TStringList& locations = context->locationColumns();
    kestrel::TStringList names;
    // watchedNames gets the first location column beside the configured list, or an empty text
    // when there is no location column.
    watchedNames(context->settings().ReadString("Documents", "ChangeLocDocFields", ""),
                 locations.Count() > 0 ? locations[0] : std::string(), names);
    watchedFields_ = rememberWatched(*u, names);
}

void PlaceUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    clearColumnValue(std::string(schema::colDocumentType));
    clearColumnValue(std::string(schema::colDocumentNumber));
    forgetDocument();
    if (watchedChanged(*this, watchedFields_) &&
        !assignItemDocument(*this, std::string(schema::opRelocation)))
        result = 2;
}

bool PlaceUpdater::perform() {
    // The previous location goes into the document inside the operation's transaction, so it
    // is stored with the change or not at all.
    return performEditOperation(*this, editOperation("PlaceUpdater"), [this] {
        // Without a document there is nothing to write into and the step returns 0; with one, it
        // returns 2 when the field cannot be written.
        if (documentType().empty())
            return 0;
        return writeDocumentField("Przekazujący", previousValuesText(watchedFields_)) ? 0 : 2;
    });
}

} // namespace tavelon::assets
