/*
 * Formats numbers for benchmark output: fixed decimals, and bytes as mebibytes.
 */
#include "BenchFormat.h"

#include <cstdio>

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// For example, 1572864 bytes gives "1.5 MiB".
std::string Mebibytes(int64_t bytes) { return Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MiB"; }
