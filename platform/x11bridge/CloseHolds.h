// The windows the bridge has asked to close in the last two seconds. Such
// a window is left out of its client's list (as a platform window that
// agrees to quit leaves its application's), so whoever looks at that index
// next sees the next window and no close is asked twice; a window still on
// the display when its time is up is listed again at its old place. No
// window is asked again within the time. A window that is destroyed is let
// go at once.
//
// Not thread-safe: the bridge guards it with its lock.
#ifndef _KITS_CLOSE_HOLDS_H
#define _KITS_CLOSE_HOLDS_H

#include <memory>
#include <unordered_map>

#include <OS.h>

#include "DisplaySnapshot.h"

namespace kits {

class CloseHolds {
public:
	static constexpr bigtime_t kHoldTime = 2000000;

	bool IsHeld(uint32 window, bigtime_t now) const;
	// Holds the window from now; false (and nothing held) when a close was
	// asked of it less than the hold time ago.
	bool Hold(uint32 window, bigtime_t now);
	// Lets go of the windows whose time is up; true when there were any.
	bool Release(bigtime_t now);
	// The window was destroyed: its id may name a new window at once (a
	// new client gets the resource ids of one that left), which is not
	// held.
	void Forget(uint32 window) { fHolds.erase(window); }
	bool IsEmpty() const { return fHolds.empty(); }
	// When the next hold ends; B_INFINITE_TIMEOUT when none.
	bigtime_t NextRelease() const;

	// The copy as it is published: the full one without held windows.
	std::shared_ptr<const DisplaySnapshot> Compose(
		const std::shared_ptr<const DisplaySnapshot>& full,
		bigtime_t now) const;

private:
	std::unordered_map<uint32, bigtime_t> fHolds;	// window -> asked at
};

}	// namespace kits

#endif // _KITS_CLOSE_HOLDS_H
