/*
 * Builds the ordered keyword and value pairs for PQconnectdbParams. The `set` lambda replaces a
 * key already present, so each keyword appears once and a later step overrides an earlier one. The
 * steps run in order: default timeout, user properties, the ConnectParams fields, and finally the
 * forced encoding and session options.
 */
#include "PgConnectKeywords.h"

#include <set>

#include "data/TextScan.h"

namespace drivers::postgresql {

namespace {

// Values are parsed in these forms, so they are set last, after anything a property
// asks for in "options". timestamptz values are read and written as UTC.
constexpr const char* kSessionOptions = "-c DateStyle=ISO -c TimeZone=UTC -c extra_float_digits=3 -c bytea_output=hex";
// Seconds. It is set first, so a connect_timeout property overrides it.
constexpr const char* kDefaultConnectTimeout = "15";

// The keywords this libpq reports through PQconndefaults. Properties outside this set are skipped.
// If PQconndefaults returns null, the set is empty and every property is dropped.
std::set<std::string> KnownKeywords(const PgApi& api) {
    std::set<std::string> names;
    if (PQconninfoOption* options = api.PQconndefaults()) {
        for (PQconninfoOption* option = options; option->keyword; ++option) names.insert(option->keyword);
        api.PQconninfoFree(options);
    }
    return names;
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = textscan::LowerAscii(c);
    return lower;
}

}  // namespace

PgKeywords BuildConnectKeywords(const PgApi& api, const ConnectParams& params) {
    PgKeywords keywords;
    auto set = [&](const std::string& key, const std::string& value) {
        for (auto& entry : keywords)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        keywords.emplace_back(key, value);
    };

    set("connect_timeout", kDefaultConnectTimeout);
    std::string options;
    const std::set<std::string> known = KnownKeywords(api);
    for (const auto& [name, value] : params.properties) {
        std::string key = Lower(std::string(textscan::TrimBlanks(name)));
        // client_encoding is forced to UTF8 below, so a property for it is ignored.
        if (!known.count(key) || key == "client_encoding") continue;
        // Held back rather than set, so the user's options are joined ahead of kSessionOptions.
        // Example: "-c search_path=app" becomes "-c search_path=app -c DateStyle=ISO ...".
        if (key == "options")
            options = value;
        else
            set(key, value);
    }

    // A non-empty field, or a positive port, overrides a property of the same keyword. An empty
    // field leaves the property's value in place.
    if (!params.host.empty()) set("host", params.host);
    if (params.port > 0) set("port", std::to_string(params.port));
    if (!params.database.empty()) set("dbname", params.database);
    if (!params.user.empty()) set("user", params.user);
    if (!params.password.empty()) set("password", params.password);
    set("client_encoding", "UTF8");
    set("options", options.empty() ? kSessionOptions : options + " " + kSessionOptions);
    return keywords;
}

}  // namespace drivers::postgresql
