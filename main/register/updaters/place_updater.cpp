/*
 * Edits the item's location columns and ties a document to the change. The values held by the row
 * are remembered when the fields are filled, compared in documentWanted, and written as text into
 * the document by followUp, so one memory serves both the decision and the record.
 */
#include "main/register/updaters/place_updater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/register_context.h"

namespace tavelon::assets {

PlaceUpdater::PlaceUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("PlaceUpdater"), correction) {
    fieldValuesFilled.connect(this, &PlaceUpdater::onFieldValuesFilled);
    // The location columns come from the register context, which must be installed before the
    // updater is created.
    const kestrel::TStringList& locations = registerContext()->locationColumns();
    for (int i = 0; i < locations.Count(); ++i)
        setColumnModifyType(locations[i], kestrel::mtFromTable);
}

void PlaceUpdater::onFieldValuesFilled(kestrel::TObject* sender) {
    auto* u = dynamic_cast<kestrel::ITableUpdater*>(sender);
    if (!u)
        kestrel::assertionFailed(__FILE__, __LINE__, "u!=NULL");
    RegisterContext* context = registerContext();
    const kestrel::TStringList& locations = context->locationColumns();
    kestrel::TStringList names;
    watchedNames(context->settings().ReadString("Documents", "ChangeLocDocFields", ""),
                 locations.Count() > 0 ? locations[0] : std::string(), names);
    watchedFields_ = rememberWatched(*u, names);
}

bool PlaceUpdater::documentWanted() {
    return watchedChanged(*this, watchedFields_);
}

// The previous location goes into the document inside the operation's transaction, so it is
// stored with the change or not at all.
int PlaceUpdater::followUp() {
    // An empty type means there is no document to write to, which counts as success. A failed
    // write returns 2, so the operation is undone as an error.
    if (documentType().empty())
        return 0;
    return writeDocumentField("Przekazujący", previousValuesText(watchedFields_)) ? 0 : 2;
}

} // namespace tavelon::assets
