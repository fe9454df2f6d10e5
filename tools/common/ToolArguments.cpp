/*
 * Recognises a lone help switch, and reads a rectangle with strtof, storing it only when all four
 * numbers have passed.
 */
#include "ToolArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>


bool
ToolArguments::AsksForHelp(int argc, const char* const* argv)
{
	return argc == 2
		&& (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0);
}


bool
ToolArguments::ParseRect(const char* text, BRect* rect)
{
	float values[4];
	const char* position = text;
	for (int i = 0; i < 4; i++) {
		char* end;
		errno = 0;
		values[i] = strtof(position, &end);
		if (end == position || errno != 0 || !std::isfinite(values[i]))
			return false;
		// A comma must follow each of the first three numbers and the end the fourth, so
		// "1,2,3,4,5" fails.
		if (*end != (i < 3 ? ',' : '\0'))
			return false;
		position = end + 1;
	}
	*rect = BRect(values[0], values[1], values[2], values[3]);
	return true;
}
