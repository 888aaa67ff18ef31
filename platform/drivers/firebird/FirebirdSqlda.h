#pragma once
#include <ibase.h>

#include <memory>
#include <vector>

// An XSQLDA with room for a given number of columns or parameters, and the data and
// indicator buffers its variables point at.
namespace drivers::firebird {

class Sqlda {
public:
    explicit Sqlda(int capacity = 1);

    XSQLDA* Get() { return sqlda_.get(); }
    int Capacity() const { return sqlda_->sqln; }
    // The number of variables the server described.
    int Count() const { return sqlda_->sqld; }
    XSQLVAR& Var(int index) { return sqlda_->sqlvar[index]; }
    const XSQLVAR& Var(int index) const { return sqlda_->sqlvar[index]; }

    // Gives every described variable a data buffer of its (possibly adjusted) type and
    // an indicator, marking each nullable so the indicator is always used.
    void AllocateBuffers();

private:
    struct FreeSqlda {
        void operator()(XSQLDA* p) const { ::operator delete(p); }
    };
    std::unique_ptr<XSQLDA, FreeSqlda> sqlda_;
    std::vector<ISC_INT64> data_;  // 8-byte aligned storage for all variables
    std::vector<ISC_SHORT> indicators_;
};

// Bytes of the data area of a variable of type `sqltype` (without the nullable flag).
int DataAreaSize(const XSQLVAR& var);

}  // namespace drivers::firebird
