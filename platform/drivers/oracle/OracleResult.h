#pragma once
#include <memory>
#include <vector>

#include "OracleSession.h"
#include "OracleTypes.h"

namespace drivers::oracle {

// The rows of an executed query, fetched as they are read (OCI prefetches them in
// batches). Each column has one define buffer, or one LOB locator, reused for every row.
class OracleResult : public Result {
public:
    // Describes and defines the columns of the executed query `statement`.
    explicit OracleResult(std::unique_ptr<OracleStatement> statement);
    ~OracleResult() override;

    const std::vector<ColumnInfo>& Columns() const override { return infos_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    struct Slot {
        OracleColumn column;
        std::vector<unsigned char> buffer;
        void* locator = nullptr;
        oci::sb2 indicator = 0;
        oci::ub2 length = 0;
        oci::ub2 returnCode = 0;
    };

    OracleColumnDescription Describe(oci::ub4 position) const;
    void Define(oci::ub4 position, Slot& slot);
    TVariant Value(Slot& slot) const;
    std::string ReadLob(Slot& slot) const;
    void FreeLocators();

    std::unique_ptr<OracleStatement> statement_;
    std::vector<Slot> slots_;
    std::vector<ColumnInfo> infos_;
    bool finished_ = false;
};

// Rows affected of a statement that returned none.
class OracleEmptyResult : public Result {
public:
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>&) override { return false; }

private:
    std::vector<ColumnInfo> columns_;
};

}  // namespace drivers::oracle
