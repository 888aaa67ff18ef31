#pragma once
#include "FirebirdApi.h"

namespace drivers::firebird {

// A transaction handle; one still active when dropped is rolled back.
class Transaction {
public:
    Transaction() = default;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Read committed, waiting on locks: every statement sees what others committed, as
    // on the other servers the program copies between.
    void Start(const Api& api, isc_db_handle* db);
    void Commit();
    void Rollback();
    // Rolls back, ignoring a failure (the connection is going away).
    void Abandon() noexcept;

    bool Active() const { return handle_ != 0; }
    isc_tr_handle* Handle() { return &handle_; }

private:
    const Api* api_ = nullptr;
    isc_tr_handle handle_ = 0;
};

}  // namespace drivers::firebird
