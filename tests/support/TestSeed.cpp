/*
 * Reads the seed as a decimal number; an empty variable counts as unset.
 */
#include "TestSeed.h"

#include <cstdlib>
#include <random>


unsigned
TestSeed(const char* variable)
{
	const char* given = getenv(variable);
	if (given != nullptr && *given != '\0')
		return (unsigned)strtoul(given, nullptr, 10);
	return std::random_device()();
}
