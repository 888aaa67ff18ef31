#include "http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

// libcurl carries the exchange; its multi interface drives it here so that the I/O
// time-out is a true silence limit in milliseconds. libcurl's own low-speed limit, which
// counts whole seconds of average speed, is the floor on the transfer speed.

namespace http {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// An easy handle added to a multi handle, taken out again before either is freed.
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}
    ~Attachment() { curl_multi_remove_handle(multi_, easy_); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

// libcurl's process-wide set-up, TLS library included, done once; C++ makes the first
// use thread-safe. It is never undone: other threads may still be in a transfer at exit.
void EnsureCurlInitialised() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw HttpError(std::string("The HTTP library could not be initialised: ") + curl_easy_strerror(initialised));
}

const char* MethodName(Method method) { return method == Method::Get ? "GET" : "POST"; }

class Exchange {
public:
    Exchange(const Request& request, const RequestOptions& options) : request_(request), options_(options) {}

    Response Run();

private:
    [[noreturn]] void Fail(const std::string& detail) const {
        throw HttpError(std::string(MethodName(request_.method)) + " " + RedactUrl(request_.url) +
                        " failed: " + detail);
    }
    void Check(CURLcode code) const {
        if (code != CURLE_OK) Fail(curl_easy_strerror(code));
    }
    HeaderList BuildHeaders() const;
    void Configure(CURL* easy, curl_slist* headers);
    void Drive(CURL* easy);
    // Bytes moved so far either way, headers included.
    static curl_off_t BytesMoved(CURL* easy);

    static size_t Collect(char* data, size_t size, size_t count, void* exchange) {
        static_cast<Exchange*>(exchange)->response_.body.append(data, size * count);
        return size * count;
    }
    static int Connected(void* exchange, char*, char*, int, int) {
        static_cast<Exchange*>(exchange)->connected_ = true;
        return CURL_PREREQFUNC_OK;
    }

    const Request& request_;
    const RequestOptions& options_;
    Response response_;
    bool connected_ = false;
    char errorText_[CURL_ERROR_SIZE] = {};
};

bool IsTokenChar(unsigned char c) {
    static const std::string signs = "!#$%&'*+-.^_`|~";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           signs.find(static_cast<char>(c)) != std::string::npos;
}

// A control character in a value would end the header line early and let the rest
// pass as headers of its own.
bool HoldsControlCharacter(const std::string& value) {
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 32 && u != '\t') || u == 127;
    });
}

HeaderList Exchange::BuildHeaders() const {
    HeaderList list;
    auto append = [&](const std::string& line) {
        curl_slist* longer = curl_slist_append(list.get(), line.c_str());
        if (!longer) Fail("out of memory");
        list.release();
        list.reset(longer);
    };
    for (const Header& header : request_.headers) {
        // Values are left out of these messages: they may be credentials.
        if (header.name.empty() || !std::all_of(header.name.begin(), header.name.end(),
                                                [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); }))
            Fail("a request header has a name that is not a valid header name");
        if (HoldsControlCharacter(header.value))
            Fail("the value of request header \"" + header.name + "\" holds control characters");
        // "Name;" is libcurl's way of sending a header with an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // Without this libcurl waits for a "100 Continue" before sending a large body.
    append("Expect:");
    return list;
}

void Exchange::Configure(CURL* easy, curl_slist* headers) {
    Check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_));
    Check(curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str()));
    Check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    Check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    Check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    Check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count())));
    if (options_.lowSpeedBytesPerSecond > 0) {
        Check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond));
        Check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedWindow.count())));
    }
    Check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    Check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!options_.caFile.empty()) {
        Check(curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str()));
        Check(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
    } else {
#ifdef _WIN32
        // OpenSSL has no store of its own on Windows; the system's is the one to trust.
        Check(curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA)));
#endif
    }
    Check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers));
    Check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::Collect));
    Check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    Check(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Exchange::Connected));
    Check(curl_easy_setopt(easy, CURLOPT_PREREQDATA, this));

    if (request_.body) {
        Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size())));
        Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.body->data()));
        if (request_.method == Method::Get) Check(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET"));
    } else if (request_.method == Method::Post) {
        Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0)));
        Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, ""));
    } else {
        Check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    }
}

curl_off_t Exchange::BytesMoved(CURL* easy) {
    curl_off_t sent = 0;
    curl_off_t received = 0;
    long requestBytes = 0;
    long headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
    return sent + received + requestBytes + headerBytes;
}

void Exchange::Drive(CURL* easy) {
    MultiHandle multi(curl_multi_init());
    if (!multi) Fail("out of memory");
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) Fail("the transfer could not be started");
    Attachment attachment(multi.get(), easy);

    // Until the connection stands, libcurl's connect time-out rules; after it, silence.
    constexpr std::chrono::milliseconds longestWait{100};
    bool watching = false;
    curl_off_t moved = 0;
    Clock::time_point lastMove;
    for (;;) {
        int running = 0;
        const CURLMcode driven = curl_multi_perform(multi.get(), &running);
        if (driven != CURLM_OK) Fail(curl_multi_strerror(driven));
        if (running == 0) break;

        const Clock::time_point now = Clock::now();
        std::chrono::milliseconds wait = longestWait;
        if (connected_) {
            const curl_off_t movedNow = BytesMoved(easy);
            if (!watching || movedNow != moved) {
                watching = true;
                moved = movedNow;
                lastMove = now;
            }
            const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMove);
            if (silent >= options_.ioTimeout)
                Fail("no answer within the I/O time-out of " + std::to_string(options_.ioTimeout.count()) + " ms");
            wait = std::min(wait, options_.ioTimeout - silent);
        }
        const CURLMcode polled = curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
        if (polled != CURLM_OK) Fail(curl_multi_strerror(polled));
    }

    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != easy) continue;
        // Once connected, no time-out but the speed floor is libcurl's to watch.
        if (message->data.result == CURLE_OPERATION_TIMEDOUT && connected_)
            Fail("the transfer ran slower than " + std::to_string(options_.lowSpeedBytesPerSecond) +
                 " bytes a second for " + std::to_string(options_.lowSpeedWindow.count()) + " s");
        if (message->data.result != CURLE_OK)
            Fail(errorText_[0] != '\0' ? std::string(errorText_) : curl_easy_strerror(message->data.result));
        return;
    }
    Fail("the transfer ended without a result");
}

Response Exchange::Run() {
    EnsureCurlInitialised();
    EasyHandle easy(curl_easy_init());
    if (!easy) Fail("out of memory");
    HeaderList headers = BuildHeaders();
    Configure(easy.get(), headers.get());
    Drive(easy.get());
    Check(curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response_.status));
    return std::move(response_);
}

}  // namespace

Response Send(const Request& request, const RequestOptions& options) { return Exchange(request, options).Run(); }

std::string RedactUrl(const std::string& url) {
    std::string kept = url.substr(0, url.find_first_of("?#"));
    const std::string::size_type scheme = kept.find("://");
    const std::string::size_type authority = scheme == std::string::npos ? 0 : scheme + 3;
    const std::string::size_type path = std::min(kept.find('/', authority), kept.size());
    // The last "@" before the path ends the user information, even when a password
    // was typed with an "@" of its own.
    const std::string::size_type at = kept.rfind('@', path == 0 ? 0 : path - 1);
    if (at != std::string::npos && at >= authority && at < path) kept.erase(authority, at + 1 - authority);
    return kept;
}

}  // namespace http
