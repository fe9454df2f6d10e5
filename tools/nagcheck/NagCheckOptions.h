// The command line of nagcheck:
//
//	nagcheck                                 the report of the two files
//	nagcheck --title TITLE --frame L,T,R,B   the window test on one window
//	nagcheck --app SIGNATURE [--team ID]     a dry run over an application
//	nagcheck --team ID                       the same, for one team
//	nagcheck --help
#ifndef NAG_CHECK_OPTIONS_H
#define NAG_CHECK_OPTIONS_H

#include <string>

#include <OS.h>
#include <Rect.h>

class NagCheckOptions {
public:
	enum class Mode { kReport, kWindow, kApplication, kHelp };

	static const char* Usage();

	// False with a reason when the words make no command.
	bool Parse(int argc, const char* const* argv, std::string* error);

	Mode mode = Mode::kReport;
	std::string title;
	BRect frame;
	// Empty when only a team is given.
	std::string signature;
	team_id team = -1;

private:
	bool fHasTitle = false;
	bool fHasFrame = false;
};

#endif // NAG_CHECK_OPTIONS_H
