#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTimer>

#include "AppTestSupport.h"
#include "ImportServerDataFormU.h"

namespace {

TEST(MainWindow, StartsAndExitEndsTheEventLoop) {
    apptest::EnsureApplication();
    TImportServerDataForm form;
    form.show();
    ASSERT_TRUE(form.isVisible());

    auto* exitAction = form.findChild<QAction*>("MenuItem2");
    ASSERT_NE(exitAction, nullptr);
    QTimer::singleShot(0, exitAction, &QAction::trigger);
    // A watchdog so a broken Exit fails the test instead of hanging it.
    QTimer::singleShot(5000, qApp, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
