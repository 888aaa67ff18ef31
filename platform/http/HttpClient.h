#pragma once
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A small blocking HTTP/HTTPS client. Every call makes and frees its own transfer, so
// calls may run on any thread at the same time. HTTPS peers are always verified
// (certificate chain and host name); nothing switches that off.
namespace http {

// The request could not be carried out: bad address or header, refused or failed
// connection, TLS failure, time-out. The message names the method and the address
// without its credentials, query or fragment.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    Method method = Method::Get;
    std::string url;              // http or https only
    std::vector<Header> headers;  // sent in order
    std::optional<std::string> body;
};

struct RequestOptions {
    // Until the connection, TLS included, is established.
    std::chrono::milliseconds connectTimeout{2000};
    // Longest silence once connected: the request fails when no byte goes either way
    // for this long.
    std::chrono::milliseconds ioTimeout{2000};
    // Slowest transfer accepted once connected: the request fails when fewer bytes than
    // this a second go either way throughout `lowSpeedWindow`. A peer that sends a byte
    // now and then is never silent for long, and would otherwise hold the request (and
    // the thread waiting on it) for as long as it likes. Zero switches the floor off.
    long lowSpeedBytesPerSecond = 1024;
    std::chrono::seconds lowSpeedWindow{10};
    // A PEM file of the certificates to trust instead of the system's store; empty for
    // the system's store.
    std::string caFile;
};

struct Response {
    long status = 0;
    std::string body;
};

// Sends `request` and waits for the whole reply. Any status is a response; only a
// failure to carry out the exchange raises HttpError. Redirects are not followed.
Response Send(const Request& request, const RequestOptions& options = {});

// `url` fit for a message: no user name or password, no query, no fragment.
std::string RedactUrl(const std::string& url);

}  // namespace http
