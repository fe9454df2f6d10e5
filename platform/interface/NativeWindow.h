// The backend's side of one window: what a display does to show it. Made by
// the Display for a DisplayWindow, owned by it, called with the window
// locked (Present also from the display's event thread, for an expose).
#ifndef _KITS_NATIVE_WINDOW_H
#define _KITS_NATIVE_WINDOW_H

#include <Rect.h>

namespace kits {

class NativeWindow {
public:
	virtual ~NativeWindow() = default;

	virtual void Show() = 0;
	virtual void Hide() = 0;
	virtual void SetTitle(const char* title) = 0;
	// The content area in screen coordinates.
	virtual void SetFrame(BRect frame) = 0;
	// Asks for the input focus.
	virtual void Activate() = 0;
	// Puts the owner's last drawn image on the screen.
	virtual void Present() = 0;
};

}	// namespace kits

#endif // _KITS_NATIVE_WINDOW_H
