#pragma once
#include <vector>

// A round that a burst of work from elsewhere hit says nothing about the code measured;
// the median of the rounds is what most rounds agree on. 0 for no rounds.
double Median(std::vector<double> values);
