#include "Display.h"

#include <cstdlib>
#include <cstring>

#include "OffscreenDisplay.h"
#include "X11Display.h"

namespace kits {

namespace {

Display*
ChooseDisplay()
{
	const char* choice = getenv("KITS_DISPLAY");
	if (choice == NULL || strcmp(choice, "offscreen") != 0) {
		if (Display* x11 = X11Display::Open())
			return x11;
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
