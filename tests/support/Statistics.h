// Figures of a set of measurements, for the benchmarks and the tests that
// print what they measured.
#ifndef STATISTICS_H
#define STATISTICS_H

#include <vector>

// The value at the fraction of the sorted values (0.5 the median, 1 the
// largest), the nearest rank; 0 for none.
double Percentile(std::vector<double> values, double fraction);

// The median, the mean of the two middle values of an even count; -1 for
// none.
double Median(std::vector<double> values);

#endif // STATISTICS_H
