/*
 * Builds the web service's requests and sends them through http::Send. Each Request* method forms
 * a URL under WebServiceURL and, where needed, header text of "name=value" lines separated by
 * carriage returns; the query requests add a JSON body carrying the SQL in Base64. HttpRequest
 * parses that header text and sends the request. It turns transport failures and refused statuses
 * into EQdHttpError, with the request's secrets removed from the message and the reply. SendQuery
 * and ExecuteQuery pass an accepted reply to JsonToDataset and copy the result into the caller's
 * dataset.
 */
#include "QdHttp.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdHttpSecrets.h"
#include "QdTableInfo.h"
#include "data/MemDataset.h"
#include "data/TextScan.h"

namespace {

// How much of a refused request's reply its message quotes; the whole reply stays in
// the error's body.
constexpr std::string_view::size_type kQuotedReplyBytes = 300;

using textscan::Trimmed;

// Bytes 0-31 and 127 are the ASCII control characters. Bytes from 128 up pass, so UTF-8 text is
// not refused.
bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

// Base64 with padding: every three input bytes become four characters, and a tail of one or two
// bytes is padded with "==" or "=". "Ma" gives "TWE=", "M" gives "TQ==", and empty input gives
// empty text.
std::string Base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::string_view::size_type i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned triple = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[triple >> 18 & 63];
        out += alphabet[triple >> 12 & 63];
        out += alphabet[triple >> 6 & 63];
        out += alphabet[triple & 63];
    }
    const auto left = bytes.size() - i;
    if (left > 0) {
        unsigned triple = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2) triple |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[triple >> 18 & 63];
        out += alphabet[triple >> 12 & 63];
        out += left == 2 ? alphabet[triple >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// The start of `text` cut at a character boundary, marked when something was left off.
std::string Excerpt(std::string_view text) {
    if (text.size() <= kQuotedReplyBytes) return std::string(text);
    // text[end] is the first byte left off. While it is a UTF-8 continuation byte (10xxxxxx) the
    // cut moves back, so a two-byte character starting at byte 299 is dropped whole and 299 bytes
    // are kept.
    std::string_view::size_type end = kQuotedReplyBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

// Lines are split at '\r' only. The name is everything before the first '=' and the value
// everything after it, neither trimmed: "Authorization=Bearer t\rContent-Type=application/json"
// gives two headers. Empty text gives no headers. The start <= size test lets the last line, which
// has no '\r' after it, be read too.
std::vector<http::Header> ParseHeaderText(const std::string& headerText) {
    std::vector<http::Header> headers;
    std::string::size_type start = 0;
    while (start <= headerText.size()) {
        const std::string::size_type end = std::min(headerText.find('\r', start), headerText.size());
        const std::string line = headerText.substr(start, end - start);
        start = end + 1;
        if (textscan::TrimBlanks(line).empty()) continue;
        const std::string::size_type equals = line.find('=');
        // The line is not quoted: it may be a credential that lost its name.
        if (equals == std::string::npos)
            throw EQdHttpError("A request header line has no \"=\" between its name and its value", 0, "");
        headers.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    return headers;
}

// The token is trimmed and checked before use, because a '\r' inside it would make ParseHeaderText
// cut it into a header line of its own.
std::string BearerHeader(const TQdDbConnectionInfo& info) {
    const std::string token = Trimmed(info.WebServiceToken());
    if (HoldsControlCharacter(token))
        throw EQdHttpError("The stored web-service token holds control characters; log in to the web service again", 0,
                           "");
    return "Authorization=Bearer " + token;
}

std::string Get(const std::string& url, const std::string& headers = "") {
    return TQdHttpUtils::HttpRequest("GET", url, headers, "");
}

std::string Post(const std::string& url, const std::string& headers, const std::string& body) {
    return TQdHttpUtils::HttpRequest("POST", url, headers, body);
}

}  // namespace

EQdHttpError::EQdHttpError(const std::string& message, long status, std::string body)
    : EDatabaseError(message), status_(status), body_(std::move(body)) {}

std::string TQdHttpUtils::HttpRequest(const std::string& method, const std::string& url, const std::string& headers,
                                      const std::string& body) {
    return HttpRequest(method, url, headers, body, http::RequestOptions{});
}

std::string TQdHttpUtils::HttpRequest(const std::string& method, const std::string& url, const std::string& headers,
                                      const std::string& body, const http::RequestOptions& options) {
    // An unknown method sending nothing would pass for an empty reply.
    if (method != "GET" && method != "POST")
        throw EQdHttpError("The web service is sent GET and POST requests only, not \"" + method + "\"", 0, "");

    http::Request request;
    request.method = method == "GET" ? http::Method::Get : http::Method::Post;
    request.url = url;
    request.headers = ParseHeaderText(headers);
    // A whitespace-only body is left out, so GET requests built with an empty body send none.
    if (!textscan::TrimBlanks(body).empty()) request.body = body;
    // The secrets are gathered before sending, so every error path below can strip them, including
    // from the transport error's own text.
    const std::vector<std::string> secrets = RequestSecrets(url, request.headers);

    http::Response response;
    try {
        response = http::Send(request, options);
    } catch (const http::HttpError& failure) {
        // Status 0 marks a request that got no answer at all.
        throw EQdHttpError(WithoutSecrets(failure.what(), secrets), 0, "");
    }

    // GET accepts only 200, while POST accepts any 2xx. A GET answered with 204 is refused; a POST
    // answered with 201 is not.
    const bool accepted =
        request.method == http::Method::Get ? response.status == 200 : response.status >= 200 && response.status <= 299;
    if (!accepted) {
        // The reply is scrubbed before it goes into both the message and the error's body, since
        // it may quote what was sent.
        const std::string reply = WithoutSecrets(response.body, secrets);
        const std::string_view quoted = textscan::TrimBlanks(reply);
        std::string message = "The web service answered " + method + " " + http::RedactUrl(url) + " with status " +
                              std::to_string(response.status);
        if (!quoted.empty()) message += ": " + Excerpt(quoted);
        // The message is scrubbed again because it also holds the method and the redacted URL.
        throw EQdHttpError(WithoutSecrets(message, secrets), response.status, reply);
    }
    return std::move(response.body);
}

// Example: "a b/é" becomes "a%20b%2F%C3%A9". Each byte of a multi-byte UTF-8 character is escaped
// on its own, and a space becomes %20, never '+'.
std::string TQdHttpUtils::UrlEncode(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    static const std::string_view kept = "!$'()*,-.";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            kept.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[u >> 4];
            encoded += digits[u & 15];
        }
    }
    return encoded;
}

// Base64 output holds only letters, digits, '+', '/' and '=', none of which needs escaping inside
// a JSON string, so plain concatenation yields valid JSON.
std::string TQdHttpUtils::QueryBody(const std::string& sql) { return "{ \"sendQuerry\":\"" + Base64(sql) + "\"}"; }

std::string TQdHttpUtils::RequestToken(const TQdDbConnectionInfo& info) {
    // User name and password travel in the query string, each URL-encoded so that an '&' or '=' in
    // them cannot end the parameter.
    const std::string reply =
        Get(info.WebServiceURL() + "/MelvaneCore/GetToken?Username=" + UrlEncode(info.Username()) +
            "&Password=" + UrlEncode(info.Password()));
    // Stored as answered, a line break at the end or inside would become part of every
    // later Authorization header, and could start a header of its own.
    std::string token = Trimmed(reply);
    // These refusals follow an accepted reply, so they carry status 200 and no body.
    if (token.empty()) throw EQdHttpError("The web service answered the login with an empty token", 200, "");
    if (HoldsControlCharacter(token))
        throw EQdHttpError("The web service answered the login with a token that holds control characters", 200, "");
    return token;
}

std::string TQdHttpUtils::RequestDatabaseType(const TQdDbConnectionInfo& info) {
    // Sent without the Bearer header.
    return Get(info.WebServiceURL() + "/MelvaneCore/GetDatabaseType");
}

std::string TQdHttpUtils::RequestTableList(const TQdDbConnectionInfo& info) {
    return Get(info.WebServiceURL() + "/MelvaneCore/GetTableName", BearerHeader(info));
}

std::string TQdHttpUtils::RequestColumnList(const TQdDbConnectionInfo& info, const std::string& tableName) {
    return Get(info.WebServiceURL() + "/MelvaneCore/GetTableNameobject?objectname=" + UrlEncode(tableName),
               BearerHeader(info));
}

std::string TQdHttpUtils::RequestTableRows(const TQdDbConnectionInfo& info, const std::string& sql) {
    // The two header lines are joined with '\r', the separator ParseHeaderText splits on.
    return Post(info.WebServiceURL() + "/MelvaneCore/Sendquery", BearerHeader(info) + "\rContent-Type=application/json",
                QueryBody(sql));
}

std::string TQdHttpUtils::RequestStatement(const TQdDbConnectionInfo& info, const std::string& sql) {
    const std::string body = QueryBody(sql);
    // The same JSON goes out twice: URL-encoded in the Sendquery query parameter, and as the body.
    return Post(info.WebServiceURL() + "/MelvaneCore/Sendquery?Sendquery=" + UrlEncode(body),
                "Content-Type=application/json\r" + BearerHeader(info), body);
}

void TQdHttpUtils::SendQuery(TQdTableInfo* table, const TQdDbConnectionInfo& info, TMemDataset* dataset) {
    // A null dataset returns before the table is checked, so SendQuery(nullptr, info, nullptr)
    // does nothing.
    if (!dataset) return;
    if (!table) throw EDatabaseError("No table was given to fetch the rows of from the web service");
    const std::unique_ptr<TMemDataset> converted = JsonToDataset(RequestTableRows(info, table->SQLForDisplay));
    dataset->CopyFrom(*converted);
}

void TQdHttpUtils::ExecuteQuery(const std::string& sql, const TQdDbConnectionInfo& info, TMemDataset* dataset) {
    // ExecuteQuery needs no table, so only the dataset is checked.
    if (!dataset) return;
    const std::unique_ptr<TMemDataset> converted = JsonToDataset(RequestStatement(info, sql));
    dataset->CopyFrom(*converted);
}
