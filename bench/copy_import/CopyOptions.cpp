/*
 * Reads the benchmark's command line into CopyOptions, starting from the struct's defaults. It
 * exits with code 2 and the usage text on an unknown option, a missing value or a bad number.
 * Every option except --help takes exactly one value. Counts must be whole numbers from 1 to
 * 2,000,000,000, except that --memory-rows, --loader-rounds and --described-tables also accept a
 * literal "0" to leave their run out. --pairs replaces the default list of every known pair.
 */
#include "CopyOptions.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// std::exit ends the process, so a caller never continues after a bad option.
[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << problem << "\n";
    std::cerr << "usage: tabulon_bench_copy_import [--rows N] [--big-rows N] [--rounds R] [--pairs a,b,...] "
                 "[--memory-rows N] [--loader-rounds R] [--described-tables N] [--scratch DIR] (0 leaves a run out)\n"
                 "pairs:";
    // The accepted pair names are printed from KnownPairs, so the usage text follows that list.
    for (const CopyPair& pair : KnownPairs()) std::cerr << " " << pair.name;
    std::cerr << "\n";
    std::exit(2);
}

int64_t Count(const std::string& text, const char* what) {
    char* end = nullptr;
    const long long count = std::strtoll(text.c_str(), &end, 10);
    // A non-empty *end rejects trailing text such as "10k". An empty value parses as 0 and fails
    // count <= 0, and so does "0", which is why the optional runs test for "0" before calling
    // Count.
    if (*end != '\0' || count <= 0 || count > 2000000000) Usage(std::string("bad ") + what + " " + text);
    return count;
}

}  // namespace

const std::vector<CopyPair>& KnownPairs() {
    // This order is the order the pairs run in when --pairs is not given.
    static const std::vector<CopyPair> pairs = {{"sqlite-postgresql", "sqlite", "postgresql"},
                                                {"postgresql-mariadb", "postgresql", "mariadb"},
                                                {"mariadb-sqlite", "mariadb", "sqlite"},
                                                {"postgresql-firebird", "postgresql", "firebird"}};
    return pairs;
}

CopyOptions ParseCopyOptions(int argc, char** argv) {
    CopyOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") Usage("");
        // The value check comes before the option name is matched, so a known option at the end
        // without a value also reports "missing value".
        if (i + 1 >= argc) Usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--rows") {
            options.rows = Count(value, "row count");
        } else if (arg == "--big-rows") {
            options.bigRows = Count(value, "row count");
        } else if (arg == "--rounds") {
            options.rounds = static_cast<int>(Count(value, "round count"));
            // Rounds are capped at 20 after the general range check.
            if (options.rounds > 20) Usage("at most 20 rounds");
        } else if (arg == "--memory-rows") {
            // Only the exact text "0" leaves the run out; "00" goes to Count and is refused.
            options.memoryRows = value == "0" ? 0 : Count(value, "row count");
        } else if (arg == "--loader-rounds") {
            options.loaderRounds = value == "0" ? 0 : static_cast<int>(Count(value, "round count"));
        } else if (arg == "--described-tables") {
            options.describedTables = value == "0" ? 0 : static_cast<int>(Count(value, "table count"));
        } else if (arg == "--scratch") {
            options.scratch = value;
        } else if (arg == "--pairs") {
            // Clearing first means the last --pairs given wins, and a name listed twice is added,
            // and later run, twice.
            options.pairs.clear();
            std::stringstream list(value);
            for (std::string name; std::getline(list, name, ',');) {
                bool known = false;
                for (const CopyPair& pair : KnownPairs())
                    if (pair.name == name) options.pairs.push_back(pair), known = true;
                if (!known) Usage("unknown pair " + name);
            }
        } else {
            Usage("unknown option " + arg);
        }
    }
    // Checked after every option is read, because --rows and --rounds may come in either order.
    // With 10 rounds, at least 10 rows are needed so that each round's share is at least one row.
    if (options.rounds > options.rows) Usage("fewer rows than rounds");
    return options;
}
