/*
 * Ties one database transaction to the life of an object: the constructor starts it, commit() or
 * rollback() ends it, and the destructor rolls back what is still open. active_ tells whether the
 * guard still has a transaction to end.
 */
#include "operation_transaction.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/texception.h"

#include <exception>

namespace tavelon::assets {

namespace {

kestrel::IDatabase& globalDatabase() {
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (!database)
        throw kestrel::Exception("OperationTransaction: no database");
    if (database->InTransaction())
        throw kestrel::Exception("OperationTransaction: the database is already in a transaction");
    return *database;
}

} // namespace

OperationTransaction::OperationTransaction()
    : database_(globalDatabase()) {
    // If this raises, the object was never constructed, so its destructor does not run and no
    // rollback is tried.
    database_.StartTransaction();
    active_ = true;
}

OperationTransaction::~OperationTransaction() {
    if (active_)
        rollback();
}

bool OperationTransaction::commit() {
    if (!active_)
        throw kestrel::Exception("OperationTransaction: the transaction has already ended");
    // Cleared before the call, so that a refused commit leaves the destructor nothing to roll back
    // and a second commit() raises.
    active_ = false;
    try {
        database_.Commit();
        return true;
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The operation could not be committed: ") + e.what());
        return false;
    }
}

void OperationTransaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    try {
        database_.Rollback();
    } catch (const std::exception& e) {
        // The server has dropped the transaction already; nothing of it was stored.
        KESTREL_LOG(std::string("The operation could not be rolled back: ") + e.what());
    }
}

} // namespace tavelon::assets
