/*
 * Sorts its own copy, then takes the middle value: {3,1,9,2} gives (2+3)/2 = 2.5.
 */
#include "RoundStatistics.h"

#include <algorithm>

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
