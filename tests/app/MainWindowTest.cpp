#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "ImportServerDataFormU.h"

namespace {

int argc = 1;
char appName[] = "app_main_window_test";
char* argv[] = {appName, nullptr};

TEST(MainWindow, StartsAndExitEndsTheEventLoop) {
    QApplication application(argc, argv);
    TImportServerDataForm form;
    form.show();
    ASSERT_TRUE(form.isVisible());

    auto* exitAction = form.findChild<QAction*>("MenuItem2");
    ASSERT_NE(exitAction, nullptr);
    QTimer::singleShot(0, exitAction, &QAction::trigger);
    // A watchdog so a broken Exit fails the test instead of hanging it.
    QTimer::singleShot(5000, &application, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
