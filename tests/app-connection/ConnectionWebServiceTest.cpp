// The web-service login of the connection dialog against a fake service on loopback.
// Before any Qt header: Qt's "forever" macro would rewrite a parameter name in it.
#include "FakeWebService.h"

#include "ConnectionDialogFixture.h"
#include "SqliteTestDatabase.h"

namespace {

using apptest::DialogConnection;
using connectiontest::ConnectionDialogTest;

// Each test gets its own SQLite database and a fake service that serves it to one user name with
// kPassword, handing out the token given here.
class WebServiceLogin : public ConnectionDialogTest {
protected:
    // Both characters end a value in a query string unless they are encoded.
    static constexpr const char* kPassword = "p&ss=w rd";

    DialogConnection Login(const std::string& password) const {
        DialogConnection connection;
        connection.kind = dtWebService;
        connection.user = "alice";
        connection.password = password;
        // The URL of this test's fake service.
        connection.webServiceUrl = service_.Url();
        return connection;
    }

    testsupport::SqliteTestDatabase database_{"served.db"};
    // Members start in declaration order, so database_ exists before service_ reads its Path().
    // The token holds '/', '+' and '=' so that any re-encoding of it would show.
    webtest::FakeWebService service_{{database_.Path(), "alice", kPassword, "tok/+en=="}};
};

TEST_F(WebServiceLogin, ASuccessfulLoginKeepsTheTokenAndTheKindAndIsNotRemembered) {
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, Login(kPassword)); });
    ASSERT_EQ(result, QDialog::Accepted);
    // The token is kept byte for byte, and the database kind comes from the service's answer.
    EXPECT_EQ(info_.WebServiceToken(), "tok/+en==");
    EXPECT_EQ(info_.WebServiceDbType(), "SQLite");
    EXPECT_EQ(info_.Schema(), "WebService");
    EXPECT_TRUE(dialogs_.shown.empty());
    const std::vector<webtest::LoggedRequest> requests = service_.Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/MelvaneCore/GetToken");
    // The service read back the exact password, so '&', '=' and the space were encoded on the way.
    EXPECT_EQ(requests[0].params.find("Password")->second, kPassword);
    // Web-service logins are written to neither the recent file nor the list box.
    EXPECT_EQ(SavedRecentConnections()->Count(), 0);
    EXPECT_TRUE(RecentCaptions().empty());
}

TEST_F(WebServiceLogin, AFailedLoginClosesAsCancelledWithoutTellingThePassword) {
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, Login("Wr0ng-Secret-77")); });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    // The only message is a fixed text, so it cannot contain the password that was typed.
    EXPECT_EQ(dialogs_.Messages()[0], "Unable to connect/login to the given WebServiceURL");
    EXPECT_EQ(info_.WebServiceToken(), "");
    EXPECT_EQ(SavedRecentConnections()->Count(), 0);
}

TEST_F(WebServiceLogin, AServiceThatCannotBeReachedClosesAsCancelled) {
    DialogConnection connection = Login(kPassword);
    // Loopback on the port webtest::ClosedPort() gives. The login ends as a cancelled dialog with
    // one message.
    connection.webServiceUrl = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort());
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, connection); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
}

}  // namespace
