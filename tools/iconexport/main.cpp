// iconexport PROGRAM SIZE PNG
//
// Writes the icon of a program file of the platform as a PNG image: SIZE 32
// for its large icon, 16 for its small one. The build runs it to give
// Tobrel's desktop entry the program's own icons.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IconExport.h"
#include "ToolArguments.h"

namespace {

const char* const kUsage =
	"usage: iconexport PROGRAM SIZE PNG\n"
	"       iconexport --help\n"
	"\n"
	"Writes the icon that the program file PROGRAM carries in its resources\n"
	"to the image file PNG: SIZE 32 the large icon, 16 the small one, with\n"
	"the platform's colour map and a transparent background.\n"
	"\n"
	"Exit status: 0 when written; 1 when the program has no such icon or the\n"
	"image cannot be written; 2 for a wrong command line.\n";

}	// namespace


int
main(int argc, char** argv)
{
	if (ToolArguments::AsksForHelp(argc, argv)) {
		fputs(kUsage, stdout);
		return 0;
	}
	if (argc != 4 || (strcmp(argv[2], "16") != 0 && strcmp(argv[2], "32") != 0)) {
		fprintf(stderr, "usage: iconexport PROGRAM 16|32 PNG\n");
		return 2;
	}
	uint32 size = (uint32)atoi(argv[2]);
	status_t status = kits::export_program_icon(argv[1], size, argv[3]);
	if (status == B_NAME_NOT_FOUND) {
		fprintf(stderr, "iconexport: %s has no %s icon\n", argv[1],
			size == 32 ? "large" : "small");
		return 1;
	}
	if (status != B_OK) {
		fprintf(stderr, "iconexport: %s cannot be written\n", argv[3]);
		return 1;
	}
	return 0;
}
