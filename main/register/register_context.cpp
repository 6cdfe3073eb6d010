/*
 * Keeps the one register context that operations reach through registerContext(), and builds the
 * query that finds an item by its id. Scopes nest like a stack through previous_, so they have to
 * end in the reverse order of their creation.
 */
#include "register_context.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "platform/paths.h"

namespace tavelon::assets {

namespace {

// Set and reset only by ScopedRegisterContext, on the user-interface thread.
RegisterContext* currentContext = nullptr;

} // namespace

std::filesystem::path RegisterContext::programFolder() const {
    return platform::programFolder();
}

RegisterContext* registerContext() {
    return currentContext;
}

ScopedRegisterContext::ScopedRegisterContext(RegisterContext& context)
    : previous_(currentContext) {
    currentContext = &context;
}

ScopedRegisterContext::~ScopedRegisterContext() {
    currentContext = previous_;
}

void locationColumnsOf(const kestrel::ITableDefinition& definition, kestrel::TStringList& columns) {
    // Emptied first, so that a list used before keeps no columns of another definition.
    columns.Clear();
    for (int i = 0; i < definition.columns().Count(); ++i) {
        const kestrel::TASTableColumnDef* column = definition.columns().Items(i);
        // The letter is searched at any position and by case: "EL" counts, "l" does not.
        if (column->Attributes.find('L') != std::string::npos)
            columns.Add(column->DisplayName());
    }
}

std::string itemQueryByLiteralId(const std::string& id) {
    return "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + kestrel::sqlLiteral(id);
}

std::unique_ptr<kestrel::TmQuery> openItemById(const std::string& id) {
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (!database) {
        KESTREL_LOG("openItemById: no database");
        return nullptr;
    }
    return database->openRowQuery(itemQueryByLiteralId(id));
}

} // namespace tavelon::assets
