// The program's start-up: its forms, in their order, and the caption's version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <clocale>
#include <cstring>
#include <stdexcept>

#include "AppTestSupport.h"
#include "BuildInfo.h"
#include "ConnectionFormU.h"
#include "EditTextFormU.h"
#include "ImportServerDataFormU.h"
#include "Startup.h"

namespace {

TEST(Startup, TheFormsExistWhileTheProgramRunsAndTheCaptionCarriesTheVersion) {
    apptest::EnsureApplication();
    apptest::ScratchTempDir temp;
    // No TApplicationForms exists yet, so asking for the connection form throws std::logic_error;
    // the forms exist only inside the block below.
    EXPECT_THROW(ConnectionForm(), std::logic_error);
    {
        TApplicationForms forms;
        EXPECT_EQ(forms.MainForm().windowTitle(), "Tabulon v" TABULON_TEST_VERSION);
        EXPECT_EQ(ConnectionForm().windowTitle(), "Connect to server");
        // A second TApplicationForms while one is alive throws, so only one set of forms exists at
        // a time.
        EXPECT_THROW(TApplicationForms(), std::logic_error);

        TEditTextForm& report = EditTextForm();
        EXPECT_EQ(report.windowTitle(), "EditTextForm");
        EXPECT_EQ(report.size(), QSize(614, 393));
        EXPECT_EQ(report.lblHeader()->text(), "lblHeader");
        EXPECT_EQ(report.lblHeader()->font().pixelSize(), 24);
        EXPECT_EQ(report.txtMemo()->toPlainText(), "txtMemo");
    }
    // Leaving the block destroyed the forms, so EditTextForm() throws again.
    EXPECT_THROW(EditTextForm(), std::logic_error);
}

TEST(Startup, TheCLibraryReadsAndWritesNumbersTheCWay) {
    apptest::EnsureApplication();
    // Once the application is set up, the C library's decimal point is still ".".
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

}  // namespace
