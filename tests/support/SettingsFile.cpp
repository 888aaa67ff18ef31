/*
 * Stores the test servers' settings as key=value lines, with backslash escapes so a value
 * containing newlines fits on one line. Entries keep their insertion order, and Set replaces an
 * existing key in place. Write goes through a ".partial" file that is then renamed over the
 * target, so readers see either the old file or the new one whole.
 */
#include "SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {
namespace {

// A backslash becomes two and a newline becomes \n, while carriage returns are dropped: "a\b",
// newline, "c" is written as a\\b\nc.
std::string Escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Any other escaped character stands for itself, and a lone backslash at the end is kept
        // as is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            out += value[i] == 'n' ? '\n' : value[i];
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace

std::string SettingsFile::PathIn(const std::string& stateDir) {
    return (std::filesystem::path(stateDir) / "servers.conf").string();
}

SettingsFile SettingsFile::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read the test servers settings file " + path);
    }
    SettingsFile file;
    std::string line;
    while (std::getline(in, line)) {
        // The key ends at the first '=', so values may contain '=' but keys cannot; lines without
        // one are skipped.
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            file.Set(line.substr(0, equals), Unescape(line.substr(equals + 1)));
        }
    }
    return file;
}

void SettingsFile::Write(const std::string& path) const {
    namespace fs = std::filesystem;
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        // Made owner-only before any entry is written.
        fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write);
        for (const auto& [key, value] : entries_) {
            out << key << '=' << Escape(value) << '\n';
        }
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write the test servers settings file " + partial);
        }
    }
    // rename replaces the target in one step on the same filesystem.
    fs::rename(partial, path);
}

void SettingsFile::Set(const std::string& key, const std::string& value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

std::optional<std::string> SettingsFile::Get(const std::string& key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return std::nullopt;
}

}  // namespace testsupport
