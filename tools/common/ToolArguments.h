// What the command lines of the tools have in common.
#ifndef TOOL_ARGUMENTS_H
#define TOOL_ARGUMENTS_H

#include <Rect.h>

class ToolArguments {
public:
	// The one argument is --help (or -h): the tool prints its usage on
	// standard output and exits 0.
	static bool AsksForHelp(int argc, const char* const* argv);

	// L,T,R,B: four finite numbers (with decimal fractions if need be),
	// separated by commas and followed by nothing.
	static bool ParseRect(const char* text, BRect* rect);
};

#endif // TOOL_ARGUMENTS_H
