// HTTPS to the fake service, with certificates made for the run. Its own program: the
// service's TLS side needs OpenSSL, which the Windows build has not.
#include <gtest/gtest.h>

#include <string>

#include "FakeWebService.h"
#include "HttpRequests.h"
#include "QdHttp.h"
#include "SqliteTestDatabase.h"
#include "http/HttpClient.h"

namespace {

using webtest::FailureOf;
using webtest::FakeWebService;
using webtest::GetRequest;

// Each test gets a fresh certificate authority; a server certificate it issues, handed to the fake
// service, makes that service speak TLS.
class HttpsTrust : public ::testing::Test {
protected:
    testsupport::SqliteTestDatabase database_;
    webtest::TestCertificateAuthority authority_;
};

TEST_F(HttpsTrust, AcceptsAServerCertifiedByTheGivenAuthority) {
    // The certificate names the address the service listens on, so hostname checks pass.
    const webtest::ServerCertificate certificate = authority_.Issue("IP:127.0.0.1");
    FakeWebService service({database_.Path(), "alice", "s3cret", "tok", &certificate});
    http::RequestOptions options;
    // caFile makes the client trust this authority in place of the system store.
    options.caFile = authority_.CaFile();

    const http::Response response = http::Send(GetRequest(service.Url() + "/MelvaneCore/GetDatabaseType"), options);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "SQLite");
}

TEST_F(HttpsTrust, RefusesServersItCannotVerify) {
    webtest::TestCertificateAuthority stranger("Someone else's CA");
    const webtest::ServerCertificate otherHost = authority_.Issue("IP:127.0.0.2");
    const webtest::ServerCertificate unknownIssuer = stranger.Issue("IP:127.0.0.1");
    struct Case {
        const char* what;
        const webtest::ServerCertificate* certificate;
        std::string caFile;
    };
    for (const Case& c : {Case{"issuer not trusted", &unknownIssuer, authority_.CaFile()},
                          Case{"test CA unknown to the system's store", &unknownIssuer, ""},
                          Case{"certificate for another address", &otherHost, authority_.CaFile()}}) {
        SCOPED_TRACE(c.what);
        FakeWebService service({database_.Path(), "alice", "s3cret", "tok", c.certificate});
        http::RequestOptions options;
        options.caFile = c.caFile;
        const std::string failure = FailureOf(GetRequest(service.Url() + "/MelvaneCore/GetDatabaseType"), options);
        EXPECT_NE(failure.find("GET " + service.Url() + "/MelvaneCore/GetDatabaseType failed"), std::string::npos)
            << failure;
        // Verification fails during the handshake, before any HTTP request, so the service logs
        // nothing.
        EXPECT_TRUE(service.Requests().empty());
    }
}

// Names that break a query string unless every special character is encoded.
TEST_F(HttpsTrust, LoginWorksWithTheTrustedAuthorityOnly) {
    const std::string user = "al ice&x=1#?\xC3\xBC+";
    const std::string password = "p&ss=w#rd ?%\xE2\x82\xAC";
    const webtest::ServerCertificate certificate = authority_.Issue("IP:127.0.0.1");
    FakeWebService secure({database_.Path(), user, password, "tok/+en==", &certificate});
    http::RequestOptions trusting;
    trusting.caFile = authority_.CaFile();
    // Both credentials are URL-encoded by hand so the raw HttpRequest can be called with and
    // without the trusting options.
    const std::string url = secure.Url() + "/MelvaneCore/GetToken?Username=" + TQdHttpUtils::UrlEncode(user) +
                            "&Password=" + TQdHttpUtils::UrlEncode(password);

    EXPECT_EQ(TQdHttpUtils::HttpRequest("GET", url, "", "", trusting), "tok/+en==");
    try {
        // Without options the default trust store is used and refuses the test authority.
        TQdHttpUtils::HttpRequest("GET", url, "", "");
        ADD_FAILURE() << "an untrusted server was answered";
    } catch (const EQdHttpError& refused) {
        // Status 0 marks that no HTTP reply was received.
        EXPECT_EQ(refused.Status(), 0);
        EXPECT_EQ(std::string(refused.what()).find(TQdHttpUtils::UrlEncode(password)), std::string::npos);
    }
    // Only the trusted call reached the service.
    EXPECT_EQ(secure.Requests().size(), 1u);
}

}  // namespace
