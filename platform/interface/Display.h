// The display of the team: an X server reached through xcb when one can be
// opened ($DISPLAY), else offscreen, where windows only draw into their
// images. KITS_DISPLAY=offscreen picks the offscreen display even when an X
// server is there. The choice is made once, at the first window, and the
// display lives as long as the process.
#ifndef _KITS_DISPLAY_H
#define _KITS_DISPLAY_H

#include <memory>

#include <Rect.h>

namespace kits {

class DisplayWindow;
class NativeWindow;

class Display {
public:
	static Display& Default();

	virtual ~Display() = default;

	virtual bool IsOffscreen() const = 0;
	// The screen, in screen coordinates.
	virtual BRect ScreenFrame() const = 0;
	virtual std::unique_ptr<NativeWindow> CreateWindow(DisplayWindow* owner,
		BRect frame, const char* title) = 0;
};

}	// namespace kits

#endif // _KITS_DISPLAY_H
