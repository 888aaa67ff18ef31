#include "drivers/StatementScan.h"

namespace drivers {

size_t SkipQuoted(const std::string& sql, size_t at, bool backslashes) {
    const char quote = sql[at];
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (backslashes && sql[i] == '\\') {
            ++i;
        } else if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return std::string::npos;
}

}  // namespace drivers
