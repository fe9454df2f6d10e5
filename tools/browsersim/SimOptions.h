// The command line of browsersim, the scriptable stand-in browser.
#ifndef SIM_OPTIONS_H
#define SIM_OPTIONS_H

#include <string>
#include <vector>

#include <Rect.h>
#include <SupportDefs.h>

#include "ReplyFault.h"

struct SimWindowSpec {
	std::string title;
	BRect frame;
	bool browser = true;		// names the browser-window suite first
	std::string withheld;		// a property whose get answers an error
	bool declineQuit = false;	// this window refuses to quit
	int32 delayMs = 0;			// opened that long after start (--later)
	std::vector<ReplyFault> faults;	// in the replies to requests at this window
};

struct SimOptions {
	std::string signature = "application/x-vnd.Example-Browser";
	std::string logPath;		// empty: no request log
	bool logTimes = false;
	bool logWindows = false;	// windows coming and going, and request targets
	std::vector<uint32> logCodes;	// empty: every scripting message is logged
	bool declineQuit = false;
	int32 replyDelayMs = 0;
	std::string hostileTo;		// empty: delay and faults meet every sender
	std::vector<SimWindowSpec> windows;		// opened at start, in this order
	std::vector<SimWindowSpec> later;
	std::vector<ReplyFault> replyFaults;	// in the replies at every window
	bool help = false;

	// False with a message in error for anything malformed.
	bool Parse(int argc, const char* const* argv, std::string* error);

	static const char* Usage();
};

#endif // SIM_OPTIONS_H
