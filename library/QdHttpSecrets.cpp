/*
 * Gathers the credential texts a web-service request carries and blots them out of other text.
 * RequestSecrets reads the URL's user information and its Password query parameters, adding each
 * both as written and percent-decoded, then every Authorization header. WithoutSecrets takes such
 * a list and replaces each occurrence of each entry in a message with "***", longest entry first.
 */
#include "QdHttpSecrets.h"

#include <algorithm>

#include "data/TextScan.h"

namespace {

// Decodes only well-formed escapes: "p%40ss" gives "p@ss", while "%zz" or a "%4" at the end is
// kept as written. A decoded '%' is not decoded a second time.
std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && textscan::HexDigitValue(text[i + 1]) >= 0 &&
            textscan::HexDigitValue(text[i + 2]) >= 0) {
            decoded +=
                static_cast<char>(textscan::HexDigitValue(text[i + 1]) * 16 + textscan::HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

void AddBothForms(std::vector<std::string>& secrets, const std::string& written) {
    secrets.push_back(written);
    secrets.push_back(PercentDecoded(written));
}

void AddUserInformation(std::vector<std::string>& secrets, const std::string& url) {
    const std::string::size_type scheme = url.find("://");
    if (scheme == std::string::npos) return;
    const std::string::size_type authority = scheme + 3;
    const std::string::size_type end = std::min(url.find_first_of("/?#", authority), url.size());
    const std::string::size_type at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= authority && at < end)
        AddBothForms(secrets, url.substr(authority, at - authority));
}

void AddPasswordParameters(std::vector<std::string>& secrets, const std::string& url) {
    const std::string::size_type question = url.find('?');
    if (question == std::string::npos) return;
    const std::string query = url.substr(question + 1, url.find('#', question) - question - 1);
    std::string::size_type start = 0;
    // Letting start equal the size makes an empty query or a trailing '&' yield one empty
    // parameter, which has no '=' and is skipped; the loop ends once end reaches the size.
    while (start <= query.size()) {
        const std::string::size_type end = std::min(query.find('&', start), query.size());
        const std::string parameter = query.substr(start, end - start);
        const std::string::size_type equals = parameter.find('=');
        if (equals != std::string::npos &&
            textscan::EqualsIgnoreCase(PercentDecoded(parameter.substr(0, equals)), "Password"))
            AddBothForms(secrets, parameter.substr(equals + 1));
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> RequestSecrets(const std::string& url, const std::vector<http::Header>& headers) {
    std::vector<std::string> secrets;
    AddUserInformation(secrets, url);
    AddPasswordParameters(secrets, url);
    for (const http::Header& header : headers) {
        if (!textscan::EqualsIgnoreCase(header.name, "Authorization")) continue;
        secrets.push_back(header.value);
        // "Bearer abc" also appears as "abc" alone.
        const std::string::size_type blank = header.value.find(' ');
        if (blank != std::string::npos)
            secrets.push_back(std::string(textscan::TrimBlanks(header.value.substr(blank + 1))));
    }
    return secrets;
}

std::string WithoutSecrets(std::string text, std::vector<std::string> secrets) {
    // Longest first, so that a secret inside a longer one cannot leave the rest of it.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : secrets) {
        // An empty secret would be found at every position, so it is skipped.
        if (secret.empty()) continue;
        // The search resumes just past the inserted "***", so a replacement is never searched
        // again.
        for (std::string::size_type at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}
