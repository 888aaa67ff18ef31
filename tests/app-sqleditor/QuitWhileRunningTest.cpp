/*
 * Starts the quit-probe program as a separate process on a fresh SQLite file. It checks that the
 * program exits normally with code 0 in under 15 seconds, though its statement would run far
 * longer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "SqliteTestDatabase.h"

namespace {

TEST(QuitWhileRunning, EndsAtOnceAndCleanlyWithoutWaitingForTheStatement) {
    testsupport::SqliteTestDatabase database;
    int argc = 1;
    char name[] = "quit_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QProcess probe;
    QElapsedTimer elapsed;
    elapsed.start();
    probe.start(SQLEDITOR_QUIT_PROBE, {QString::fromStdString(database.Path())});
    ASSERT_TRUE(probe.waitForStarted());
    // the statement it runs takes minutes
    const bool ended = probe.waitForFinished(20000);
    // Kills a program still running after 20 seconds, so it does not outlive the test.
    if (!ended) probe.kill();
    ASSERT_TRUE(ended) << "the program waited for the statement";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_LT(elapsed.elapsed(), 15000);
}

}  // namespace
