#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace webtest {

// The PEM files a TLS server needs, and the CA file a client must trust to accept it.
struct ServerCertificate {
    std::string certificateFile;
    std::string keyFile;
};

// A certificate authority made for one test run, in a folder of its own that is removed
// with the object. Keys are P-256, certificates valid for one day.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName = "Tabulon test CA");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's own certificate, for a client's trusted-certificates option.
    const std::string& CaFile() const { return caFile_; }

    // A server certificate signed by this authority; `subjectAltName` in OpenSSL's
    // notation, e.g. "IP:127.0.0.1".
    ServerCertificate Issue(const std::string& subjectAltName);

private:
    struct Keys;
    std::filesystem::path folder_;
    std::string caFile_;
    std::unique_ptr<Keys> keys_;
    int issued_ = 0;
};

}  // namespace webtest
