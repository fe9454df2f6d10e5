// The X side of the X11 bridge: one connection to the X server, and a model
// of the display that X events alone keep current (DisplayTracker,
// DisplayModel). Its user reads consistent copies of that model without any
// X request (Snapshot), hears of every change (X11BridgeListener), and asks
// windows to close (Close).
//
//	X11Bridge bridge;
//	if (bridge.Connect() == B_OK) {
//		bridge.SetListener(&listener);
//		status_t why = bridge.Run();	// until Stop() or the server goes
//	}
//
// Run() is the bridge's own thread: it reads the events, asks the server
// what they make pending, makes a new copy after every change and calls the
// listener. Snapshot(), Close() and Stop() may be called from any thread at
// any time, also from within the listener. A request served in the
// background calls them too (ThreadPriority.h): the lock they share with
// the bridge's thread lifts such a caller while the bridge's thread waits
// for it, so the reading of the display never waits for idle time.
#ifndef _KITS_X11_BRIDGE_H
#define _KITS_X11_BRIDGE_H

#include <atomic>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include <OS.h>

#include "BridgeAtoms.h"
#include "CloseHolds.h"
#include "DisplaySnapshot.h"
#include "InheritingMutex.h"
#include "X11BridgeListener.h"

namespace kits {

class DisplayTracker;

class X11Bridge {
public:
	// What Run() returns when the X server went away (or the connection
	// broke): the bridge has nothing left to show.
	static constexpr status_t kDisplayLost = B_IO_ERROR;
	// Windows tracked at most; further ones are not bridged until others
	// have gone.
	static constexpr size_t kMaxWindows = 16384;

	X11Bridge();
	// Run() must have returned before the bridge goes.
	~X11Bridge();

	X11Bridge(const X11Bridge&) = delete;
	X11Bridge& operator=(const X11Bridge&) = delete;

	// Opens the display (NULL: $DISPLAY). B_OK, or B_ERROR when it cannot
	// be opened; B_NOT_ALLOWED when already connected.
	status_t Connect(const char* display = NULL);
	// The listener is called on Run()'s thread; set it before Run().
	void SetListener(X11BridgeListener* listener) { fListener = listener; }

	// Reads the whole display, then follows it until Stop() (B_OK) or
	// until the server goes away (kDisplayLost). B_NO_INIT without a
	// connection. Runs once.
	status_t Run();
	// Makes Run() return soon. Safe from any thread and from a signal
	// handler.
	void Stop();

	// The latest copy; never NULL (empty, with scanned false, before the
	// first look at the display).
	std::shared_ptr<const DisplaySnapshot> Snapshot() const;

	// Asks the listed window to close by WM_DELETE_WINDOW (a ClientMessage
	// to the window, which the bridge's thread sends at once; nothing is
	// ever killed). The window leaves its client's list before this returns
	// and is listed again at its old place if it is still there two seconds
	// later. B_OK means the close was asked, not that the window has gone.
	// It takes the bridge's lock only to swap pointers, so a caller of the
	// lowest priority never holds up the bridge's thread.
	//	B_BAD_INDEX		the window is not listed (gone, or held by a close)
	//	B_NOT_ALLOWED	its WM_PROTOCOLS has no WM_DELETE_WINDOW: nothing sent
	//	B_NO_INIT		not connected
	//	kDisplayLost	the connection is broken
	status_t Close(uint32 window);

private:
	void Handle(DisplayTracker& tracker, const xcb_generic_event_t* event);
	void Publish(const std::shared_ptr<const DisplaySnapshot>& full);
	bool ReleaseHolds();
	void Notify(uint32 eventTime, bigtime_t eventReceived,
		uint32 activeTime, bigtime_t activeReceived);
	int PollTimeout() const;
	void Wake();
	void SendDeletes();
	void SendDelete(uint32 window);

	// Closes made outside the lock before one is made under it.
	static const int kOptimisticCloses = 4;

	xcb_connection_t* fConnection = NULL;
	xcb_screen_t* fScreen = NULL;
	BridgeAtoms fAtoms;
	int fWakeFd = -1;
	std::atomic<bool> fStopping{false};
	std::atomic<bool> fRan{false};
	std::atomic<uint32> fServerTime{0};
	X11BridgeListener* fListener = nullptr;

	mutable InheritingMutex fLock;
	std::shared_ptr<const DisplaySnapshot> fFull;		// guarded by fLock
	std::shared_ptr<const DisplaySnapshot> fSnapshot;	// guarded by fLock
	CloseHolds fHolds;									// guarded by fLock
	// Grows with every change of fFull or fHolds.
	uint64 fGeneration = 0;								// guarded by fLock
	// Closes asked and not yet sent.
	std::vector<uint32> fDeletes;						// guarded by fLock

	// Run()'s thread only: the copy the listener heard of last.
	std::shared_ptr<const DisplaySnapshot> fNotified;
};

}	// namespace kits

#endif // _KITS_X11_BRIDGE_H
