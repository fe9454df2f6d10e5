/*
 * Sorts a copy of the measurements, taken by value, so the caller's order stays.
 */
#include "Statistics.h"

#include <algorithm>


double
Percentile(std::vector<double> values, double fraction)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	// Adding 0.5 rounds to the nearest index: fraction 0.95 of 10 values gives 9.05, so index 9.
	size_t index = (size_t)(fraction * (double)(values.size() - 1) + 0.5);
	return values[std::min(index, values.size() - 1)];
}


double
Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	size_t middle = values.size() / 2;
	return values.size() % 2 == 1 ? values[middle]
		: (values[middle - 1] + values[middle]) / 2;
}
