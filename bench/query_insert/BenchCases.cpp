/*
 * Built once, on the first call, and shared by every caller.
 */
#include "BenchCases.h"

const std::vector<std::string>& BenchKindNames() {
    static const std::vector<std::string> names = {"postgresql", "mariadb", "sqlite", "firebird", "firebird-embedded"};
    return names;
}
