// tabulon_bench_window_copy [--rows N] [--rounds R] [--scratch DIR]
//
// The same single-table copy of N rows (default 100,000) run from the main window (its
// progress callback processing the window's messages, offscreen) and through the importer
// alone, SQLite -> PostgreSQL and PostgreSQL -> MariaDB, ticked ("Apply Destination
// Updates for each row") and unticked. Each round runs both, alternating which goes first;
// the ratio judged is the median of the rounds' own ratios of wall-clock time. Target: the
// window's run takes at most 1.05 x the importer's time. The process's CPU time is shown
// beside it: on a busy machine it blurs less, and the window's own cost is all client work.
//
// The servers come from TABULON_TEST_SERVERS (run.sh starts them).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSql.h"
#include "BenchTargets.h"
#include "QdDataImporter.h"
#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"
#include "RoundStatistics.h"
#include "ServerClients.h"
#include "Startup.h"
#include "Stopwatch.h"
#include "WindowDriver.h"

namespace {

const char kTable[] = "CopyRows";
const char* const kColumns[] = {"Id", "Name", "Amount", "Ratio", "Note"};

struct Options {
    int rows = 100000;
    int rounds = 7;
    std::string scratch;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--rows")
            options.rows = std::atoi(argv[i + 1]);
        else if (name == "--rounds")
            options.rounds = std::atoi(argv[i + 1]);
        else if (name == "--scratch")
            options.scratch = argv[i + 1];
    }
    return options;
}

std::string Q(const BenchTarget& target, const std::string& name) { return QuoteIdentifier(target.kind, name); }

void CreateTable(const BenchTarget& target, int rows) {
    const std::string t = Q(target, kTable);
    std::vector<std::string> statements = {"CREATE TABLE " + t + " (" + Q(target, "Id") +
                                           " INTEGER NOT NULL PRIMARY KEY, " + Q(target, "Name") + " VARCHAR(40), " +
                                           Q(target, "Amount") + " INTEGER, " + Q(target, "Ratio") +
                                           " DOUBLE PRECISION, " + Q(target, "Note") + " VARCHAR(80))"};
    if (rows > 0) {
        const std::string n = std::to_string(rows);
        if (target.kind == dtSQLite)
            statements.push_back("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                                 ") INSERT INTO " + t +
                                 " SELECT i, 'name ' || i, i * 7, i / 3.0, "
                                 "'a note of some length for row ' || i FROM n");
        else
            statements.push_back("INSERT INTO " + t +
                                 " SELECT i, 'name ' || i, i * 7, i / 3.0, "
                                 "'a note of some length for row ' || i FROM generate_series(1, " +
                                 n + ") AS s(i)");
    }
    RunStatements(target, statements);
}

// The importer alone, on connected descriptions, building the source model in the run as
// the window does (the window loaded the destination's model when its table was chosen).
// Its time ends, as the window's run does, once the importer and the source model are
// gone: releasing a run's rows and statements is part of the run.
LoopTiming ImporterOnce(TQdDbConnectionInfo& source, TQdDbConnectionInfo& destination, bool applyEachRow) {
    TQdTableInfos destinations(nullptr, &destination);
    TQdTableInfo& destinationTable = destinations.AddTable(destination.Schema(), kTable, false);
    const Stopwatch stopwatch;
    {
        TQdTableInfos sources(nullptr, &source);
        TQdTableInfo& sourceTable = sources.AddTable(source.Schema(), kTable, false);
        TQdDataImporter importer(&source, &destination, "");
        importer.SetSourceTable(&sourceTable);
        importer.SetDestinationTable(&destinationTable);
        for (const char* column : kColumns) {
            auto map = std::make_unique<TQdFieldMap>();
            map->SourceField = map->DestinationField = column;
            importer.AddMapping(std::move(map));
        }
        importer.Execute(applyEachRow);
        if (!importer.ErrorRows().IsEmpty()) throw std::runtime_error("the importer's run had errors");
    }
    return stopwatch.Elapsed();
}

// Empties the destination and lets the server finish with the deleted rows before the
// next run: otherwise each run meets the dead rows of the one before, as many or as few
// as the server's background cleaning has left, and that decides more of the time than
// the window does. DELETE, not TRUNCATE: the sessions that read the table hold locks
// TRUNCATE waits for.
void EmptyAndSettle(const BenchTarget& target) {
    RunStatements(target, {"DELETE FROM " + Q(target, kTable)});
    const testsupport::ServerSettings login{target.host, target.port, target.user, target.password, target.database};
    if (target.kind == dtPostgreSql) {
        // Outside a transaction block, as VACUUM must be.
        testsupport::PostgreSqlExecute(login, target.database, "VACUUM " + Q(target, kTable));
    } else if (target.kind == dtMySql) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const auto row = FirstRow(target, "SHOW GLOBAL STATUS LIKE 'Innodb_history_list_length'");
            if (row.size() < 2 || row[1] == "0") return;
            if (std::chrono::steady_clock::now() > deadline) {
                std::printf("note: InnoDB still has %s undo logs to purge after 20 s\n", row[1].c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

struct Pair {
    const char* label;
    BenchTarget source;
    BenchTarget destination;
};

}  // namespace

int main(int argc, char** argv) try {
    const Options options = Parse(argc, argv);
    if (std::getenv("TABULON_TEST_SERVERS") == nullptr) {
        std::cerr << "TABULON_TEST_SERVERS is not set: start the benchmark with bench/window_copy/run.sh\n";
        return 2;
    }
    // The connection dialog keeps its recent connections in the temporary folder: the
    // run's own, not the user's.
    if (!options.scratch.empty()) qputenv("TMPDIR", QByteArray::fromStdString(options.scratch));
    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    std::printf("window copy benchmark: %d rows, %d rounds, offscreen\n", options.rows, options.rounds);

    const BenchTarget sqliteSource = MakeTarget("sqlite", options.scratch, "windowsrc");
    const BenchTarget postgresSource = MakeTarget("postgresql", options.scratch, "windowsrc");
    const std::vector<Pair> pairs = {
        {"SQLite -> PostgreSQL", sqliteSource, MakeTarget("postgresql", options.scratch, "windowdst")},
        {"PostgreSQL -> MariaDB", postgresSource, MakeTarget("mariadb", options.scratch, "windowdst")},
    };
    for (const BenchTarget* source : {&sqliteSource, &postgresSource}) CreateTable(*source, options.rows);

    bool allMet = true;
    std::printf("%-24s %-9s %9s %9s %7s %9s %9s %7s  %s\n", "pair", "mode", "window s", "import s", "ratio",
                "window cpu", "import cpu", "ratio", "<= 1.05");
    for (const Pair& pair : pairs) {
        CreateTable(pair.destination, 0);
        WindowDriver window(pair.destination, pair.source);
        TQdDbConnectionInfo source(true);
        TQdDbConnectionInfo destination(true);
        DescribeTarget(source, pair.source, deSqlDB);
        DescribeTarget(destination, pair.destination, deSqlDB);
        source.Open();
        destination.Open();
        // One untimed run of each first: the report form's first showing and the servers'
        // first sight of the table are no part of what is compared.
        {
            QString header;
            EmptyAndSettle(pair.destination);
            window.CopyOnce(false, header);
            EmptyAndSettle(pair.destination);
            ImporterOnce(source, destination, false);
        }
        for (const bool ticked : {true, false}) {
            std::vector<double> wall[2], cpu[2], wallRatios, cpuRatios;
            for (int round = 0; round < options.rounds; ++round) {
                LoopTiming times[2];  // 0 the window's, 1 the importer's
                for (int turn = 0; turn < 2; ++turn) {
                    EmptyAndSettle(pair.destination);
                    if ((turn == 0) == (round % 2 == 0)) {
                        QString header;
                        times[0] = window.CopyOnce(ticked, header);
                        if (header != "Import Successful") throw std::runtime_error("the window's run had errors");
                    } else {
                        times[1] = ImporterOnce(source, destination, ticked);
                    }
                    if (CountRows(pair.destination, kTable) != options.rows)
                        throw std::runtime_error("a run left the wrong number of rows");
                }
                for (int i = 0; i < 2; ++i) {
                    wall[i].push_back(times[i].seconds);
                    cpu[i].push_back(times[i].cpuSeconds);
                }
                wallRatios.push_back(times[0].seconds / times[1].seconds);
                cpuRatios.push_back(times[0].cpuSeconds / times[1].cpuSeconds);
            }
            const double wallRatio = Median(wallRatios);
            allMet = allMet && wallRatio <= 1.05;
            std::printf("%-24s %-9s %9.2f %9.2f %7.3f %9.2f %9.2f %7.3f  %s\n", pair.label,
                        ticked ? "ticked" : "unticked", Median(wall[0]), Median(wall[1]), wallRatio, Median(cpu[0]),
                        Median(cpu[1]), Median(cpuRatios), wallRatio <= 1.05 ? "YES" : "NO");
            std::fflush(stdout);
        }
    }
    return allMet ? 0 : 1;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "window copy benchmark: %s\n", failure.what());
    return 2;
}
