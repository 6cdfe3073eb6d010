#pragma once

// One asset operation, one transaction: the row, its history version, the lock of its document
// number and its additional document fields are all written through the global connection
// while the guard lives, and are committed together or not at all.

#include "Kestrel/KestrelBase/idatabase.h"

namespace tavelon::assets {

class OperationTransaction {
public:
    // Starts the transaction on the global database. Raises kestrel::Exception when there is no
    // global database or it is already in a transaction (a guard inside a guard is a
    // programming error), and ESQLerror when the transaction cannot be started.
    OperationTransaction();
    // Rolls back unless committed, also while an exception passes; never raises.
    ~OperationTransaction();

    OperationTransaction(const OperationTransaction&) = delete;
    OperationTransaction& operator=(const OperationTransaction&) = delete;

    // Makes the operation permanent. False, logged, when the server refused the commit: the
    // transaction is then over and nothing of it was stored. Committing twice is a programming
    // error (kestrel::Exception).
    bool commit();
    // Ends the transaction with a rollback now; the destructor then does nothing.
    void rollback();

    bool active() const { return active_; }

private:
    kestrel::IDatabase& database_;
    bool active_ = false;
};

} // namespace tavelon::assets
