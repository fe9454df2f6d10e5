// The bridge's thread's view of the X server: it reads the display once
// (Scan), turns every X event into a change of the DisplayModel or into
// work to be asked of the server, and asks for all pending work at once
// (Refresh), pipelining the requests of many windows into one round trip.
// The model is kept current by events only: a request is made only because
// an event (or the first scan) said that something changed.
//
// It follows the root window (its children, _NET_SUPPORTING_WM_CHECK,
// _NET_CLIENT_LIST, _NET_ACTIVE_WINDOW and, without a window manager, the
// input focus), every tracked window (its properties, geometry, parent and
// destruction) and the windows between a tracked window and the root (the
// window manager's frames, whose moves move the window).
//
// Every reply may be an error: a window can vanish at any time, and such a
// window is forgotten. Nothing here waits for anything but the server.
#ifndef _KITS_DISPLAY_TRACKER_H
#define _KITS_DISPLAY_TRACKER_H

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xcb/xcb.h>

#include <OS.h>

#include "BridgeAtoms.h"
#include "CompoundText.h"
#include "DisplayModel.h"

namespace kits {

class DisplayTracker {
public:
	DisplayTracker(xcb_connection_t* connection, xcb_screen_t* screen,
		const BridgeAtoms& atoms, DisplayModel& model);

	// Selects the root window's events and reads the display.
	void Scan();
	void Handle(const xcb_generic_event_t* event, bigtime_t received);
	// Asks the server for everything that events made pending.
	void Refresh();
	bool HasPendingWork() const;

	// The event behind the latest change of the active window, and the
	// first event handled since the last call of TakeCause().
	struct Cause {
		uint32 time = 0;
		bigtime_t received = 0;
	};
	Cause TakeCause();
	Cause TakeActiveCause();
	// The latest server time seen in an event (for the timestamps of the
	// messages the bridge sends).
	uint32 LastServerTime() const { return fLastServerTime; }

	// Properties of a window that are read again when they change.
	enum Aspect {
		kTitle = 1 << 0,
		kClass = 1 << 1,
		kProtocols = 1 << 2,
		kPid = 1 << 3,
		kMark = 1 << 4,
		kServerPid = 1 << 5,
		kAllAspects = (1 << 6) - 1
	};

private:
	struct Links {
		std::vector<uint32> ancestors;	// parent first, the root not in it
	};
	struct PendingWindow;

	void HandleRootProperty(xcb_atom_t atom, const Cause& cause);
	void HandleWindowProperty(uint32 window, xcb_atom_t atom);
	void HandleConfigure(const xcb_configure_notify_event_t* event);
	void HandleReparent(const xcb_reparent_notify_event_t* event);
	void HandleDestroy(uint32 window);
	void HandleMap(uint32 window, bool mapped, bool overrideRedirect);
	void HandleFocus(const xcb_focus_in_event_t* event, const Cause& cause);

	// Starts tracking a candidate and reads all of it.
	void Adopt(uint32 window);
	void AdoptCandidates();
	void Gone(uint32 window);
	void FrameMoved(uint32 frame);
	void FrameReparented(uint32 frame);
	bool IsFrame(uint32 window) const;

	void ReadWindowManager();
	void ReadClientList();
	void ReadActiveWindow();
	void ReadFocus();
	void ReadRootChildren(const std::vector<uint32>& windows);
	void ReadAncestry();
	void ReadWindows();
	void ReadWindowBatch(const std::vector<uint32>& windows);
	void SetLinks(uint32 window, std::vector<uint32> ancestors);
	void SelectWindowEvents(uint32 window);

	std::string TitleOf(xcb_get_property_reply_t* netName,
		xcb_get_property_reply_t* name);

	xcb_connection_t* fConnection;
	xcb_window_t fRoot;
	uint32 fResourceMask;
	const BridgeAtoms& fAtoms;
	DisplayModel& fModel;
	bool fHasResourceExtension = false;
	CompoundText fCompoundText;

	uint32 fWmCheckWindow = 0;
	std::unordered_map<uint32, Links> fLinks;	// tracked window -> links
	// A frame (a window between a tracked window and the root) -> the
	// tracked windows inside it.
	std::unordered_map<uint32, std::vector<uint32>> fFrames;

	// Work that events made pending.
	bool fReadWindowManager = false;
	bool fReadClientList = false;
	bool fReadActive = false;
	bool fReadFocus = false;
	std::unordered_set<uint32> fNewRootChildren;
	std::unordered_set<uint32> fAncestry;
	std::unordered_set<uint32> fGeometry;
	std::unordered_map<uint32, uint32> fAspects;	// window -> Aspect bits
	std::unordered_set<uint32> fProbing;			// being read in full

	Cause fActiveCause;
	Cause fPendingActiveCause;
	Cause fFirstCause;
	uint32 fLastServerTime = 0;
};

}	// namespace kits

#endif // _KITS_DISPLAY_TRACKER_H
