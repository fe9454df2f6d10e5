/*
 * Turns the words of the command line into a mode and its values, or into a reason why they make
 * no command. Parse() first walks the words and checks each value by itself, then checks which
 * options stand together and derives the mode from that. Whether an application was asked for is
 * read from the values themselves, so their defaults (an empty signature, team -1) must stay
 * outside what the checks accept.
 */
#include "NagCheckOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <Roster.h>

#include "ToolArguments.h"

namespace {

// Accepts 1 to INT32_MAX and leaves *team alone otherwise: "12x" fails because end stops at the x,
// "" because end never moves, "0" and "-5" by their value.
bool
ParseTeam(const char* text, team_id* team)
{
	// strtol reports overflow through errno but never clears it, so a value left by an earlier
	// call would make a good number fail.
	errno = 0;
	char* end;
	long value = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || value <= 0
		|| value > INT32_MAX)
		return false;
	*team = (team_id)value;
	return true;
}

}	// namespace


const char*
NagCheckOptions::Usage()
{
	return
		"usage: nagcheck\n"
		"       nagcheck --title TITLE --frame LEFT,TOP,RIGHT,BOTTOM\n"
		"       nagcheck --app SIGNATURE [--team ID]\n"
		"       nagcheck --team ID\n"
		"       nagcheck --help\n"
		"\n"
		"Shows what Tobrel sees: it reads Tobrel's two files, tobrel.config and\n"
		"wuffer.lst, from the settings folder ($XDG_CONFIG_HOME, else ~/.config)\n"
		"exactly as Tobrel reads them, and answers with Tobrel's own lookups\n"
		"and window rules.\n"
		"\n"
		"Without options: the report of the two files: the path and size of\n"
		"each, its line ends, where its text ends, whether watching starts at\n"
		"launch and why, every NagApp value as Tobrel compares it, and every\n"
		"rule line in order with its meaning. Every line that does not do what\n"
		"it seems to ask is a warning, FILE:LINE: warning: TEXT, which says what\n"
		"the line really does and how to write it.\n"
		"\n"
		"  --title TITLE --frame LEFT,TOP,RIGHT,BOTTOM\n"
		"        the window test on one browser window: the first word is\n"
		"        \"close\" or \"keep\", then the lines that decided (the frame's\n"
		"        numbers may have decimal fractions: width is RIGHT - LEFT and\n"
		"        height BOTTOM - TOP, each truncated to a whole number)\n"
		"  --app SIGNATURE\n"
		"        a dry run over every running application of that signature:\n"
		"        the scripting requests Tobrel's watcher sends (never a quit\n"
		"        request), one line a window: its index, close or keep (or why\n"
		"        it is no candidate), its width and height, its title and the\n"
		"        line that decided\n"
		"  --team ID\n"
		"        the dry run over that team alone (roster lists the teams)\n"
		"  --help\n"
		"        show this text\n"
		"\n"
		"With --title or --app, warnings about the files go to standard error.\n"
		"\n"
		"Exit status: without options 0 when there is no warning, 1 when there\n"
		"is one; with --title or --app 0 whatever the verdicts; 2 for a wrong\n"
		"command line, and with --app when the application cannot be reached\n"
		"or gives no reply within 5 seconds.\n"
		"\n"
		"Examples:\n"
		"  nagcheck\n"
		"  nagcheck --title \"Special offer\" --frame 0,0,500,400\n"
		"  nagcheck --app application/x-vnd.Example-Browser\n";
}


bool
NagCheckOptions::Parse(int argc, const char* const* argv, std::string* error)
{
	for (int i = 1; i < argc; i++) {
		const char* option = argv[i];
		// Help wins at once and later words are not looked at, but a mistake before it is still
		// reported first.
		if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
			mode = Mode::kHelp;
			return true;
		}
		// Tested before the value is fetched, so that an unknown last word is called unknown and
		// not told that it wants a value.
		bool known = strcmp(option, "--title") == 0
			|| strcmp(option, "--frame") == 0 || strcmp(option, "--app") == 0
			|| strcmp(option, "--team") == 0;
		if (!known) {
			*error = std::string("unknown option: ") + option;
			return false;
		}
		if (i + 1 >= argc) {
			*error = std::string(option) + " wants a value";
			return false;
		}
		// The next word is the value whatever it looks like: "--title --help" tests a window
		// titled "--help". When an option is repeated, the last value stays.
		const char* value = argv[++i];
		if (strcmp(option, "--title") == 0) {
			title = value;
			// A flag is needed because --title "" is a valid request that an empty string could
			// not tell from no title.
			fHasTitle = true;
		} else if (strcmp(option, "--frame") == 0) {
			if (!ToolArguments::ParseRect(value, &frame)) {
				*error = std::string("--frame wants LEFT,TOP,RIGHT,BOTTOM, four"
					" numbers: ") + value;
				return false;
			}
			fHasFrame = true;
		} else if (strcmp(option, "--app") == 0) {
			// The length must leave room for the closing NUL within B_MIME_TYPE_LENGTH bytes.
			// Refusing an empty value lets signature.empty() mean "not given" below.
			if (value[0] == '\0' || strlen(value) >= B_MIME_TYPE_LENGTH) {
				*error = std::string("not an application signature: ") + value;
				return false;
			}
			signature = value;
		} else {
			if (!ParseTeam(value, &team)) {
				*error = std::string("--team wants a team id, a positive"
					" number: ") + value;
				return false;
			}
		}
	}

	bool window = fHasTitle || fHasFrame;
	bool application = !signature.empty() || team >= 0;
	if (window && application) {
		*error = "--title and --frame do not go with --app or --team";
		return false;
	}
	if (window && !(fHasTitle && fHasFrame)) {
		*error = "--title and --frame go together";
		return false;
	}
	mode = window ? Mode::kWindow : application ? Mode::kApplication
		: Mode::kReport;
	return true;
}
