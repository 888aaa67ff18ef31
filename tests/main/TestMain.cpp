// The main of every test program. With --adopt-user-locale the program first takes its
// locale from the environment (LC_ALL, LANG), for the C library and for C++ streams, as
// a desktop program does at start-up: Qt's application object sets the C library's
// locale from the environment on Unix. The "locale" runs of the tests use it under a
// comma-decimal locale, so that a conversion that follows the locale fails a test.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>

namespace {

constexpr const char* kAdoptFlag = "--adopt-user-locale";

// Removes the flag from the arguments; true when it was there.
bool TakeFlag(int& argc, char** argv, const char* flag) {
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

const char* Described(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "(unset)";
}

// A run meant to prove independence of the locale proves nothing under one that writes
// decimals with a point, so it fails at once when the locale did not take effect.
bool AdoptUserLocale() {
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        std::fprintf(stderr,
                     "The environment's locale (LC_ALL=%s, LC_NUMERIC=%s, LANG=%s) is not installed here; "
                     "scripts/install-deps.sh generates de_DE.UTF-8.\n",
                     Described("LC_ALL"), Described("LC_NUMERIC"), Described("LANG"));
        return false;
    }
    // std::locale::global sets the C library's locale only for a named locale; the
    // desktop program's start-up sets it in any case.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(std::localeconv()->decimal_point, ".") == 0) {
        std::fprintf(stderr,
                     "The environment's locale (LC_ALL=%s, LC_NUMERIC=%s, LANG=%s) writes decimals with a "
                     "point; this run needs a comma-decimal locale such as de_DE.UTF-8.\n",
                     Described("LC_ALL"), Described("LC_NUMERIC"), Described("LANG"));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (TakeFlag(argc, argv, kAdoptFlag) && !AdoptUserLocale()) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
