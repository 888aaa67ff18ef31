#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/StringList.h"

// One column pair of a foreign key: the first four fields name the constraint and the
// referencing table and column, the last three the referenced schema, table and column.
struct TQdForeignKey {
    std::string ConstraintName;
    std::string Schema;
    std::string TableName;
    std::string ColumnName;
    std::string ForeignSchema;
    std::string ForeignTableName;
    std::string ForeignColumnName;
};

// The MaxLength of a column whose length has no limit the record can hold (a MySQL
// LONGTEXT reports 4294967295), negative as other catalogues report unlimited lengths.
constexpr int32_t kQdUnboundedLength = -1;

struct TQdColumn {
    std::string ColumnName;
    std::string DataType;  // the server's own type name
    bool AllowNull = false;
    int32_t MaxLength = 0;
    int32_t Precision = 0;
    int32_t Scale = 0;
};

// One column of an index.
struct TQdIndex {
    std::string IndexName;
    std::string ColumnName;
    std::string Descend;  // the sort direction as the reader reports it
};

struct TQdTrigger {
    std::string Owner;
    std::string Name;
    std::string Event;
    std::string Body;
    std::string Status;
};

struct TQdProcedureParam {
    std::string ParamName;
    std::string ParamType;
    std::string DataType;
    int32_t MaxLength = 0;
};

// Raises EListError for an index outside a list of `count` records.
[[noreturn]] void FailRecordIndex(int index, int count);

// An ordered list that owns its records. Each record lives on its own, so a reference
// taken from Add or Items stays valid while more records are added.
template <typename T>
class TQdOwnedList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        explicit iterator(typename std::vector<std::unique_ptr<T>>::const_iterator at) : at_(at) {}
        T& operator*() const { return **at_; }
        T* operator->() const { return at_->get(); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
        typename std::vector<std::unique_ptr<T>>::const_iterator at_;
    };

    TQdOwnedList() = default;
    TQdOwnedList(const TQdOwnedList&) = delete;
    TQdOwnedList& operator=(const TQdOwnedList&) = delete;

    // Appends `record` and hands back the list's own copy of it.
    T& Add(T record = T{}) {
        items_.push_back(std::make_unique<T>(std::move(record)));
        return *items_.back();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T& Items(int index) const {
        if (index < 0 || index >= Count()) FailRecordIndex(index, Count());
        return *items_[static_cast<std::size_t>(index)];
    }
    T& operator[](int index) const { return Items(index); }
    void Clear() { items_.clear(); }

    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// Distinct classes rather than aliases, so that other headers can declare them ahead.
class TQdForeignKeys : public TQdOwnedList<TQdForeignKey> {};
class TQdColumns : public TQdOwnedList<TQdColumn> {};
class TQdIndexes : public TQdOwnedList<TQdIndex> {};
class TQdTriggers : public TQdOwnedList<TQdTrigger> {};
class TQdProcedureParams : public TQdOwnedList<TQdProcedureParam> {};

// What every server kind's catalogue reader answers. A reader works on the connection
// description it was made with (never owned) and sets that description's kind to its
// own. Every result is new and belongs to the caller.
class TQdDbMetadata {
public:
    virtual ~TQdDbMetadata();
    TQdDbMetadata(const TQdDbMetadata&) = delete;
    TQdDbMetadata& operator=(const TQdDbMetadata&) = delete;

    virtual std::unique_ptr<TStringList> GetSchemas() = 0;
    virtual std::unique_ptr<TStringList> GetTablenames(const std::string& schema) = 0;
    virtual std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) = 0;
    virtual std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) = 0;
    virtual std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) = 0;
    virtual std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) = 0;
    virtual std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) = 0;
    virtual std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) = 0;
    virtual std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) = 0;
    virtual std::string GetProcedureText(const std::string& procedureName) = 0;
    // The databases reachable on the server. Readers that cannot read the list hand
    // back what they read before the failure and record why in CatalogFailure.
    virtual std::unique_ptr<TStringList> GetCatalogNames() = 0;

    // Why the latest GetCatalogNames could not read the whole list; empty when it
    // could. Tells a list that failed apart from a server that has no databases.
    const std::string& CatalogFailure() const { return catalogFailure_; }

protected:
    TQdDbMetadata() = default;
    // Readers call this at the start of GetCatalogNames (with the empty text) and
    // when the list cannot be read.
    void RecordCatalogFailure(const std::string& message) { catalogFailure_ = message; }

private:
    std::string catalogFailure_;
};
