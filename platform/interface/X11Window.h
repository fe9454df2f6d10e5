// A BWindow as a real X window: its title (WM_NAME and _NET_WM_NAME in
// UTF-8), a fixed size for windows that do not resize (WM_NORMAL_HINTS with
// the minimum and maximum size equal), the close button asking the window to
// quit (WM_DELETE_WINDOW), the program's icons (_NET_WM_ICON), the mark that
// tells the platform's windows from other X programs' (_KITS_TEAM) and the
// window's image painted into it.
#ifndef _KITS_X11_WINDOW_H
#define _KITS_X11_WINDOW_H

#include <mutex>
#include <string>

#include <cairo.h>
#include <xcb/xcb.h>

#include "NativeWindow.h"

namespace kits {

class DisplayWindow;
class X11Display;

class X11Window : public NativeWindow {
public:
	X11Window(X11Display& display, DisplayWindow* owner, BRect frame,
		const char* title);
	virtual ~X11Window();

	virtual void Show();
	virtual void Hide();
	virtual void SetTitle(const char* title);
	virtual void SetFrame(BRect frame);
	virtual void Activate();
	virtual void Present();

	DisplayWindow* Owner() const { return fOwner; }
	xcb_window_t Id() const { return fId; }

private:
	void SetSizeHints(BRect frame);
	void SetIcons();
	void SetWindowType();
	void SetProtocols();

	X11Display& fDisplay;
	DisplayWindow* fOwner;
	xcb_window_t fId;
	bool fMapped = false;

	std::mutex fSurfaceLock;
	cairo_surface_t* fSurface;		// guarded by fSurfaceLock
};

}	// namespace kits

#endif // _KITS_X11_WINDOW_H
