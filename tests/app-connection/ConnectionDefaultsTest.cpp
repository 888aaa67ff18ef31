// The connection dialog without a server: what it shows, the defaults each server kind
// brings, the database box, and the file chooser.
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "ConnectionDialogFixture.h"

namespace {

using connectiontest::ConnectionDialogTest;

class ConnectionDefaults : public ConnectionDialogTest {
protected:
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is raised by hand to run the dialog's kind handling; the enum value is used as
    // the box index.
    void PickKind(TQdDatabaseType kind) {
        auto& box = Get<QComboBox>("cmbDatabaseType");
        box.setCurrentIndex(kind);
        emit box.activated(kind);
    }
    // keyClicks types each character as key events, so the edit's signals fire as they would for a
    // user.
    void Type(const char* name, const QString& text) {
        auto& edit = Get<QLineEdit>(name);
        edit.clear();
        QTest::keyClicks(&edit, text);
    }
};

TEST_F(ConnectionDefaults, ANewDescriptionShowsTheFirstKindAndEngineButNoneOfTheirDefaults) {
    const int result = Show([this](TConnectionForm& form) {
        EXPECT_EQ(form.windowTitle(), "Connect to server");
        EXPECT_EQ(Get<QComboBox>("cmbDatabaseType").currentText(), "MsSql");
        EXPECT_EQ(Get<QComboBox>("cmbDbEngine").currentText(), "SQLDB");
        EXPECT_EQ(Get<QSpinBox>("txtPort").value(), 0);
        EXPECT_EQ(Get<QLineEdit>("txtUserName").text(), "");
        EXPECT_EQ(Get<QLineEdit>("txtPassword").text(), "");
        EXPECT_EQ(Get<QLineEdit>("txtPassword").echoMode(), QLineEdit::Password);
        EXPECT_FALSE(Get<QLineEdit>("txtWebServiceURL").isEnabled());
        // Escape closes the dialog as rejected, which the result below checks.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(info_.Connected());
}

TEST_F(ConnectionDefaults, ShowingADescriptionFillsTheFieldsWithoutApplyingItsKind) {
    // The description is filled before Show, so the form reads it when it opens.
    info_.SetDbType(dtOracle);
    info_.SetDbEngineType(deSqlDB);
    info_.SetServer("db.example");
    info_.SetPort(1600);
    info_.SetDatabase("ORCL");
    info_.SetUsername("scott");
    info_.SetPassword("tiger");
    Show([this](TConnectionForm& form) {
        EXPECT_EQ(Get<QComboBox>("cmbDatabaseType").currentText(), "Oracle");
        // Oracle's defaults would pick Zeos and fix it.
        EXPECT_EQ(Get<QComboBox>("cmbDbEngine").currentText(), "SQLDB");
        EXPECT_TRUE(Get<QComboBox>("cmbDbEngine").isEnabled());
        EXPECT_EQ(Get<QComboBox>("cmbServerName").currentText(), "db.example");
        EXPECT_EQ(Get<QSpinBox>("txtPort").value(), 1600);
        EXPECT_EQ(Get<QComboBox>("cmbDatabase").currentText(), "ORCL");
        EXPECT_EQ(Get<QLineEdit>("txtUserName").text(), "scott");
        EXPECT_EQ(Get<QLineEdit>("txtPassword").text(), "tiger");
        form.reject();
    });
}

TEST_F(ConnectionDefaults, EachKindBringsItsPortLoginEngineAndFields) {
    struct Case {
        TQdDatabaseType kind;
        int port;          // 7: left as it was
        const char* user;  // "u": left as it was
        const char* password;
        const char* engine;
        bool engineEnabled, serverFieldsShown, fileButtonShown, addressEnabled, portEnabled;
    };
    const Case cases[] = {
        {dtMsSql, 0, "sa", "", "SQLDB", true, true, false, false, true},
        {dtOracle, 1521, "sa", "", "Zeos", false, true, false, false, true},
        {dtMySql, 3306, "root", "", "SQLDB", true, true, false, false, true},
        {dtSQLite, 7, "u", "p", "SQLDB", true, false, true, false, true},
        {dtFirebirdd, 3050, "SYSDBA", "", "Zeos", true, true, true, false, true},
        {dtPostgreSql, 5432, "postgres", "", "Zeos", true, true, false, false, true},
        {dtWebService, 7, "", "", "Zeos", true, true, true, true, false},
    };
    Show([&](TConnectionForm& form) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            // These presets come before each pick: a case that still sees 7, "u" or "p" shows the
            // kind left that field alone, as SQLite does with all three.
            Get<QSpinBox>("txtPort").setValue(7);
            Type("txtUserName", "u");
            Type("txtPassword", "p");
            // All cases run in one dialog in table order, so each pick starts from the state the
            // previous kind left.
            PickKind(c.kind);
            EXPECT_EQ(Get<QSpinBox>("txtPort").value(), c.port);
            EXPECT_EQ(Get<QLineEdit>("txtUserName").text(), c.user);
            EXPECT_EQ(Get<QLineEdit>("txtPassword").text(), c.password);
            EXPECT_EQ(Get<QComboBox>("cmbDbEngine").currentText(), c.engine);
            EXPECT_EQ(Get<QComboBox>("cmbDbEngine").isEnabled(), c.engineEnabled);
            for (const char* field : {"lblSever", "cmbServerName", "lblPort", "txtPort", "lblUseraname", "txtUserName"})
                EXPECT_EQ(Get<QWidget>(field).isVisible(), c.serverFieldsShown) << field;
            EXPECT_TRUE(Get<QLineEdit>("txtPassword").isVisible());
            EXPECT_EQ(Get<QToolButton>("btnOpenDatabase").isVisible(), c.fileButtonShown);
            EXPECT_EQ(Get<QLineEdit>("txtWebServiceURL").isEnabled(), c.addressEnabled);
            EXPECT_EQ(Get<QLabel>("lblWebServiceURL").isEnabled(), c.addressEnabled);
            EXPECT_EQ(Get<QSpinBox>("txtPort").isEnabled(), c.portEnabled);
        }
        // Leaving Oracle gives the engine back to the user.
        PickKind(dtOracle);
        PickKind(dtMsSql);
        EXPECT_TRUE(Get<QComboBox>("cmbDbEngine").isEnabled());
        EXPECT_EQ(Get<QComboBox>("cmbDbEngine").currentText(), "SQLDB");
        form.reject();
    });
}

TEST_F(ConnectionDefaults, PickingAKindEmptiesTheDatabaseBox) {
    Show([this](TConnectionForm& form) {
        auto& database = Get<QComboBox>("cmbDatabase");
        database.addItem("listed");
        database.setEditText("typed");
        PickKind(dtPostgreSql);
        // Both the listed item and the typed text are gone.
        EXPECT_EQ(database.count(), 0);
        EXPECT_EQ(database.currentText(), "");
        form.reject();
    });
}

TEST_F(ConnectionDefaults, KindPicturesExistForEveryKindButTheWebService) {
    // Runs over every kind from dtMsSql to dtWebService by integer value; only the web service
    // expects a null picture.
    for (int kind = dtMsSql; kind <= dtWebService; ++kind) {
        TQdDbConnectionInfo info(false);
        info.SetDbType(static_cast<TQdDatabaseType>(kind));
        EXPECT_EQ(form_.GetTypeImage(info).isNull(), kind == dtWebService) << kind;
    }
    TQdDbConnectionInfo unknown(false);
    // A type value the form does not know also gets a null picture.
    unknown.SetDbType(static_cast<TQdDatabaseType>(9));
    EXPECT_TRUE(form_.GetTypeImage(unknown).isNull());
    // Pictures come at 24 by 24 pixels.
    EXPECT_EQ(form_.GetTypeImage(info_).size(), QSize(24, 24));
}

TEST_F(ConnectionDefaults, TheFileButtonPutsTheChosenPathInTheDatabaseBox) {
    // The fake file chooser answers in order: the first click gets the path, and the second an
    // empty name, which the form treats as a cancel.
    dialogs_.openFileNames = {"/data/shop.db", ""};
    Show([this](TConnectionForm& form) {
        PickKind(dtSQLite);
        auto& button = Get<QToolButton>("btnOpenDatabase");
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(Get<QComboBox>("cmbDatabase").currentText(), "/data/shop.db");
        QTest::mouseClick(&button, Qt::LeftButton);  // cancelled: the path stays
        EXPECT_EQ(Get<QComboBox>("cmbDatabase").currentText(), "/data/shop.db");
        form.reject();
    });
    // Both clicks opened the chooser, the first with a filter for any file.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[0].text, "Any File (*.*)|*.*");
}

// Tabbing through the box must not cost what the user typed, and an unreachable server
// must not raise its message on every visit.
TEST_F(ConnectionDefaults, EnteringTheDatabaseBoxKeepsTheTextAndTellsAListingFailureOnce) {
    // An empty file is made on disk so the SQLite path typed below names a real file; entering the
    // box then leaves exactly one item.
    const std::string existing = temp_.File("shop.db");
    std::ofstream(existing).close();
    Show([&](TConnectionForm& form) {
        auto& database = Get<QComboBox>("cmbDatabase");
        PickKind(dtSQLite);
        database.setEditText(QString::fromStdString(existing));
        // Focus leaves and comes back with the tab reason, as a user's Tab would, so the box's
        // entry handling runs.
        Get<QLineEdit>("txtPassword").setFocus(Qt::TabFocusReason);
        database.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(database.currentText().toStdString(), existing);
        EXPECT_EQ(database.count(), 1);

        PickKind(dtPostgreSql);
        Get<QComboBox>("cmbServerName").setEditText("127.0.0.1");
        Get<QSpinBox>("txtPort").setValue(1);  // nothing listens there
        // Each of the two visits tries to list databases and fails, yet the typed name survives
        // both.
        for (int visit = 0; visit < 2; ++visit) {
            Get<QLineEdit>("txtPassword").setFocus(Qt::TabFocusReason);
            database.setEditText("typed_name");
            database.setFocus(Qt::TabFocusReason);
            EXPECT_EQ(database.currentText(), "typed_name");
        }
        form.reject();
    });
    // Only the first failed listing reaches the fake dialogs as an error.
    EXPECT_EQ(dialogs_.Errors().size(), 1u);
}

}  // namespace
