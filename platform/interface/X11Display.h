// The X display of the team: one xcb connection, and one event thread that
// turns the server's events into messages for the windows (mouse, keys,
// focus, the window manager's close button) and repaints exposed windows
// from their last drawn images without waiting for the windows' threads.
#ifndef _KITS_X11_DISPLAY_H
#define _KITS_X11_DISPLAY_H

#include <map>
#include <mutex>
#include <string>

#include <xcb/xcb.h>

#include <Messenger.h>

#include "Display.h"
#include "X11Keyboard.h"

class BMessage;

namespace kits {

class X11Window;

class X11Display : public Display {
public:
	// The display of $DISPLAY, or NULL when there is none: $DISPLAY is
	// unset or empty (problem then stays empty), or it cannot be opened
	// (problem tells the display and why). Made once; it lives as long as
	// the process.
	static X11Display* Open(std::string* problem);

	virtual bool IsOffscreen() const { return false; }
	virtual BRect ScreenFrame() const;
	virtual std::unique_ptr<NativeWindow> CreateWindow(DisplayWindow* owner,
		BRect frame, const char* title);

	xcb_connection_t* Connection() const { return fConnection; }
	xcb_screen_t* Screen() const { return fScreen; }
	xcb_visualtype_t* Visual() const { return fVisual; }

	struct Atoms {
		xcb_atom_t wmProtocols;
		xcb_atom_t wmDeleteWindow;
		xcb_atom_t utf8String;
		xcb_atom_t netWmName;
		xcb_atom_t netWmIcon;
		xcb_atom_t netWmPid;
		xcb_atom_t netActiveWindow;
		xcb_atom_t netWmWindowType;
		xcb_atom_t netWmWindowTypeNormal;
		xcb_atom_t netWmWindowTypeDialog;
		// The mark on every window of the platform: the team that made it,
		// so that the X11 bridge (platform/x11bridge) leaves it out.
		xcb_atom_t kitsTeam;
	};
	const Atoms& AtomsOf() const { return fAtoms; }

	// Native windows make themselves known to the event thread, and leave
	// before they are destroyed.
	void Register(xcb_window_t id, X11Window* window);
	void Unregister(xcb_window_t id);

private:
	X11Display(xcb_connection_t* connection, xcb_screen_t* screen);

	xcb_atom_t Intern(const char* name);
	static void EventThread(X11Display* display);
	void HandleEvent(xcb_generic_event_t* event);
	// The registered window of the id, with fWindowsLock held; NULL when
	// none.
	X11Window* WindowFor(xcb_window_t id);
	// The BWindow the X window shows (an invalid messenger when none).
	BMessenger TargetFor(xcb_window_t id);
	// Where the window's content stands on the screen, asked of the server.
	bool ScreenPosition(xcb_window_t id, BPoint* where);
	static void Post(const BMessenger& window, BMessage* message);

	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
	xcb_visualtype_t* fVisual = nullptr;
	Atoms fAtoms;
	X11Keyboard fKeyboard;

	std::mutex fWindowsLock;
	std::map<xcb_window_t, X11Window*> fWindows;
};

}	// namespace kits

#endif // _KITS_X11_DISPLAY_H
