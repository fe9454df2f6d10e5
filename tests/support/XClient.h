// A connection of the test's own to an X server, to look at the windows a
// program shows there from outside, as a window manager would, and to send
// them what a window manager sends.
#ifndef X_CLIENT_H
#define X_CLIENT_H

#include <cstdint>
#include <string>

#include <xcb/xcb.h>

class XClient {
public:
	explicit XClient(const std::string& display);
	~XClient();

	XClient(const XClient&) = delete;
	XClient& operator=(const XClient&) = delete;

	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const;

	xcb_atom_t Atom(const char* name);

	// The property's bytes, with its type and format (8, 16 or 32 bits an
	// item) when asked for.
	std::string Property(xcb_window_t window, xcb_atom_t property,
		xcb_atom_t* type = nullptr, uint8_t* format = nullptr);

	// The top-level window with the title, once it is mapped; 0 when none
	// shows up within the time.
	xcb_window_t FindMapped(const char* title, double seconds = 5.0);
	bool IsViewable(xcb_window_t window);

	// What the window manager sends when its close button is pressed
	// (WM_DELETE_WINDOW), through to the server.
	void SendDeleteWindow(xcb_window_t window);

private:
	xcb_connection_t* fConnection;
};

#endif // X_CLIENT_H
