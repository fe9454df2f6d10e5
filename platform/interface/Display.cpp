#include "Display.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "OffscreenDisplay.h"
#include "SessionLink.h"
#include "X11Display.h"

namespace kits {

namespace {

// The X display when $DISPLAY names one, offscreen when it is unset (or
// KITS_DISPLAY says "offscreen"). A display that is named and cannot be
// opened is an error, as for every X program: windows that nobody can see
// or close would be no windows at all.
Display*
ChooseDisplay()
{
	const char* choice = getenv("KITS_DISPLAY");
	if (choice == NULL || strcmp(choice, "offscreen") != 0) {
		std::string problem;
		if (Display* x11 = X11Display::Open(&problem))
			return x11;
		if (!problem.empty()) {
			SessionLink::Say(problem);
			SessionLink::EndTeam(1);
		}
	}
	return new OffscreenDisplay;
}

}	// namespace


Display&
Display::Default()
{
	// Never destroyed: the event thread of a display may run until the
	// process has gone.
	static Display& display = *ChooseDisplay();
	return display;
}

}	// namespace kits
