#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The settings the servers fixture hands to the tests: "key=value" lines in
// <statedir>/servers.conf. Line breaks inside values (server error texts) are escaped.
class SettingsFile {
public:
    static std::string PathIn(const std::string& stateDir);

    // Throws std::runtime_error when the file cannot be read.
    static SettingsFile Read(const std::string& path);
    // Replaces the file in one step so a reader never sees half of it; readable by the
    // owner only, as it holds the run's passwords.
    void Write(const std::string& path) const;

    void Set(const std::string& key, const std::string& value);
    std::optional<std::string> Get(const std::string& key) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace testsupport
