// A consistent copy of what the bridge knows of the X display: the X
// clients that have top-level windows, each client's windows in the order
// the bridge first saw them, and which client is active. A copy never
// changes once made; the bridge makes a new one for every change, sharing
// the clients that did not change, so a copy costs no X request and no lock
// to read, and a client's object (compared by address or by revision) shows
// whether that client changed.
#ifndef _KITS_DISPLAY_SNAPSHOT_H
#define _KITS_DISPLAY_SNAPSHOT_H

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include <Rect.h>
#include <SupportDefs.h>

namespace kits {

// Names one X client for as long as it has windows. The top bits tell how
// its windows were grouped: by process id (from _NET_WM_PID or, without
// it, from the X Resource extension) or, where neither is known, by the
// client's connection (its resource-id base). A key is never 0.
typedef uint64 ClientKey;
const ClientKey kNoClient = 0;

enum ClientGrouping {
	kGroupedByPid = 1,
	kGroupedByConnection = 2
};

inline ClientKey
MakeClientKey(ClientGrouping grouping, uint32 value)
{
	return ((ClientKey)grouping << 32) | value;
}

inline ClientGrouping
GroupingOf(ClientKey key)
{
	return (ClientGrouping)(key >> 32);
}

// Where a client's process id comes from.
enum PidSource {
	kPidUnknown = 0,
	kPidFromWindow,		// _NET_WM_PID: the client's own word, unchecked
	kPidFromServer		// the X Resource extension: the server's word
};

struct BridgedWindow {
	uint32 window = 0;		// the X window (the client's, not a frame)
	// _NET_WM_NAME, else WM_NAME, as valid UTF-8 of at most 4 KiB.
	std::string title;
	// The client area without the window manager's decorations, in root
	// coordinates, inclusive: a 320x240 window at (100, 100) is
	// (100, 100, 419, 339).
	BRect frame;
	bool active = false;	// the display's active window
	bool deletable = false;	// WM_PROTOCOLS lists WM_DELETE_WINDOW
};

struct BridgedClient {
	ClientKey key = kNoClient;
	// 0 when not known. It only groups windows: _NET_WM_PID may lie, and
	// nothing is ever sent to the process.
	pid_t pid = 0;
	PidSource pidSource = kPidUnknown;
	// From the WM_CLASS of the client's oldest window that has a class
	// (ClientSignature).
	std::string signature;
	// The windows the display lists, oldest first; a window asked to close
	// is left out for two seconds. The list may be empty while its only
	// window is being closed.
	std::vector<BridgedWindow> windows;
	// Grows whenever anything of this client changes.
	uint64 revision = 0;

	const BridgedWindow* FindWindow(uint32 window) const;
};

// The next revision: every copy and every changed client gets a new one.
uint64 NextRevision();

class DisplaySnapshot {
public:
	// Grows with every copy.
	uint64 revision = 0;
	// False until the bridge has looked at the whole display once.
	bool scanned = false;
	// Whether a window manager runs (_NET_SUPPORTING_WM_CHECK).
	bool windowManager = false;
	// How many windows the bridge follows (listed or not), for a look at
	// what it costs.
	size_t trackedWindows = 0;
	// In the order in which the clients appeared.
	std::vector<std::shared_ptr<const BridgedClient>> clients;
	// The client of the active window; kNoClient when the active window is
	// none of the bridged ones (one of the platform's own, or a window that
	// is not listed). _NET_ACTIVE_WINDOW, or without a window manager the
	// input focus; when either becomes None the active client stays.
	ClientKey activeClient = kNoClient;
	uint32 activeWindow = 0;
	// The team (_KITS_TEAM) whose window is active when that window is one
	// of the platform's own; -1 otherwise.
	pid_t activePlatformTeam = -1;

	const BridgedClient* Find(ClientKey key) const;
	std::shared_ptr<const BridgedClient> Share(ClientKey key) const;
	// The client whose list has the window; NULL when none has.
	const BridgedClient* FindWindow(uint32 window,
		const BridgedWindow** found = nullptr) const;
};

}	// namespace kits

#endif // _KITS_DISPLAY_SNAPSHOT_H
