#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

// A fresh folder for one test, removed afterwards; `Path` names files in it by UTF-8 text.
class ScratchFolder : public ::testing::Test {
protected:
    ScratchFolder()
        : folder_(std::filesystem::temp_directory_path() /
                  ("tabulon-sys-" + std::to_string(std::random_device{}()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFolder() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path Path(const std::string& utf8) const { return folder_ / std::filesystem::u8path(utf8); }
    static std::string Utf8(const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    std::filesystem::path folder_;
};

// Cyrillic and CJK: outside every Western ANSI code page, and outside each other's.
inline const std::string kForeignName = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5-\xE6\x95\xB0\xE6\x8D\xAE";
