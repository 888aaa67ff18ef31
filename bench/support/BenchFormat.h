#pragma once
#include <cstdint>
#include <string>

// Numbers as the benchmarks print them.
std::string Fixed(double value, int decimals);
std::string Mebibytes(int64_t bytes);  // "12.3 MiB"
