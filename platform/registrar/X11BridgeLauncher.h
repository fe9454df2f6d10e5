// Starts the X11 bridge (the service program "x11bridge", where the platform
// finds its services) as the registrar starts, when the registrar's
// environment has a display: DISPLAY is set, KITS_DISPLAY is not
// "offscreen", and KITS_X11_BRIDGE is not "0". The registrar inherits the
// environment of the application that started it, so a session whose
// registrar started without a display never bridges.
//
// The bridge shares the registrar's standard error, on which it says once
// that the display cannot be opened, when it cannot, and ends. Otherwise it
// ends by itself when its display goes away or the registrar's connection
// closes; the registrar waits a moment for that as it ends (AwaitEnd), so a
// bridge never outlives its registrar.
#ifndef _KITS_X11_BRIDGE_LAUNCHER_H
#define _KITS_X11_BRIDGE_LAUNCHER_H

#include <SupportDefs.h>

namespace kits {

class X11BridgeLauncher {
public:
	X11BridgeLauncher() = default;
	~X11BridgeLauncher();

	X11BridgeLauncher(const X11BridgeLauncher&) = delete;
	X11BridgeLauncher& operator=(const X11BridgeLauncher&) = delete;

	// Whether this registrar's environment asks for the bridge.
	static bool IsWanted();
	// Starts the bridge; B_ENTRY_NOT_FOUND (said on standard error) when
	// there is none where services are found.
	status_t Launch();
	// Once the registrar's connections have closed: waits up to the
	// timeout for the bridge to end, then ends it with SIGTERM.
	void AwaitEnd(bigtime_t timeout);

private:
	pid_t fPid = -1;
	// The bridge's process as a descriptor, which names it even after it
	// has ended: it is reaped only here.
	int fProcess = -1;
};

}	// namespace kits

#endif // _KITS_X11_BRIDGE_LAUNCHER_H
