/*
 * Builds the INSERT text from the bench column names in table order. The caller-supplied function
 * writes each numbered marker, so each client gets its own placeholder form.
 */
#include "BenchRows.h"
#include "DirectLoops.h"

std::string DirectInsertSql(const std::string& table, std::string (*marker)(int)) {
    std::string names, markers;
    const std::vector<std::string>& columns = BenchColumnNames();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += ", ";
            markers += ", ";
        }
        names += columns[i];
        markers += marker(static_cast<int>(i) + 1);
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";
}
