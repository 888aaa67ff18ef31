/*
 * Builds a throwaway certificate authority for TLS tests with OpenSSL. The constructor makes a
 * P-256 key and a self-signed CA certificate, then writes the certificate as PEM into a fresh
 * temporary folder. Each Issue call makes a new key and a server certificate signed by that CA,
 * and writes both to numbered files in the same folder. The CA key and certificate live in the
 * hidden Keys struct behind unique_ptr deleters, so the OpenSSL objects are freed even when
 * Require throws partway through. Destroying the authority removes the folder and everything
 * issued into it.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace webtest {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns any failed OpenSSL step into a runtime_error that names the step, so the helpers need no
// return codes.
void Require(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("Making a test certificate failed at ") + step);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key generation");
    return key;
}

// Builds the extension from OpenSSL's config text, such as "critical,CA:TRUE", and frees it
// whether or not adding it succeeded.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names the issuer and the subject, which lets values like "hash" and "keyid" find
    // the right keys; for the CA both are the same certificate.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Require(extension != nullptr, "an extension");
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    Require(added, "adding an extension");
}

// A certificate for `key` named `commonName`; signed by `issuerKey` as `issuer`, or by
// itself when `issuer` is null.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    Cert cert(X509_new());
    Require(cert != nullptr, "certificate allocation");
    // Version value 2 means X.509 v3, which the extensions added later require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity starts an hour in the past, so a peer whose clock lags by less than that still
    // accepts the certificate, and it ends one day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // With no issuer, the subject name doubles as the issuer name, and the certificate becomes
    // self-signed once Sign uses its own key.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Must run after every AddExtension call, because the signature covers the extensions.
void Sign(X509* cert, EVP_PKEY* key) { Require(X509_sign(cert, key, EVP_sha256()) > 0, "signing"); }

void WritePem(const std::string& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "opening a certificate file");
    const bool written = PEM_write_X509(file, cert) == 1;
    // The file is closed before the result is checked, so a failed write does not leak the handle.
    std::fclose(file);
    Require(written, "writing a certificate");
}

void WritePem(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "opening a key file");
    // The key is written unencrypted (no cipher, no password), so a server can load it without a
    // passphrase.
    const bool written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    Require(written, "writing a key");
}

std::filesystem::path NewFolder() {
    // A random number combined with a process-wide counter keeps folders apart, both across runs
    // and across several authorities in one run.
    static std::atomic<int> counter{0};
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tabulon-tls-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

struct TestCertificateAuthority::Keys {
    Key key;
    Cert cert;
};

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName)
    : folder_(NewFolder()), keys_(std::make_unique<Keys>()) {
    keys_->key = NewKey();
    keys_->cert = NewCertificate(keys_->key.get(), commonName, nullptr, nullptr, 1);
    // Marks the certificate as a CA that may sign certificates, which clients check before
    // trusting what it issued.
    AddExtension(keys_->cert.get(), keys_->cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(keys_->cert.get(), keys_->cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The hashed subject key identifier is what Issue's "keyid" authority key identifier copies
    // from this certificate.
    AddExtension(keys_->cert.get(), keys_->cert.get(), NID_subject_key_identifier, "hash");
    Sign(keys_->cert.get(), keys_->key.get());
    caFile_ = (folder_ / "ca.pem").string();
    WritePem(caFile_, keys_->cert.get());
}

// Uses the error_code overload so the destructor never throws.
TestCertificateAuthority::~TestCertificateAuthority() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

ServerCertificate TestCertificateAuthority::Issue(const std::string& subjectAltName) {
    // The count sets the serial number and the file names: the first server gets serial 101,
    // distinct from the CA's 1, and the files server1.pem and server1.key.
    const int number = ++issued_;
    Key key = NewKey();
    // The common name is fixed, so host matching rests on the subjectAltName extension added
    // below.
    Cert cert = NewCertificate(key.get(), "Tabulon test server", keys_->cert.get(), keys_->key.get(), 100 + number);
    AddExtension(cert.get(), keys_->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), keys_->cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), keys_->cert.get(), NID_subject_alt_name, subjectAltName);
    AddExtension(cert.get(), keys_->cert.get(), NID_authority_key_identifier, "keyid");
    Sign(cert.get(), keys_->key.get());

    ServerCertificate files;
    files.certificateFile = (folder_ / ("server" + std::to_string(number) + ".pem")).string();
    files.keyFile = (folder_ / ("server" + std::to_string(number) + ".key")).string();
    WritePem(files.certificateFile, cert.get());
    WritePem(files.keyFile, key.get());
    return files;
}

}  // namespace webtest
