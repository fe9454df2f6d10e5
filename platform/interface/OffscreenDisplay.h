// The display without a screen: windows draw into their images and nothing
// shows them. Showing a window makes it, and so its application, active.
#ifndef _KITS_OFFSCREEN_DISPLAY_H
#define _KITS_OFFSCREEN_DISPLAY_H

#include "Display.h"

namespace kits {

class OffscreenDisplay : public Display {
public:
	virtual bool IsOffscreen() const { return true; }
	virtual BRect ScreenFrame() const;
	virtual std::unique_ptr<NativeWindow> CreateWindow(DisplayWindow* owner,
		BRect frame, const char* title);
};

}	// namespace kits

#endif // _KITS_OFFSCREEN_DISPLAY_H
