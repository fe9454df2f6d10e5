// The application's windows, in the order they were made.
//
// A window joins in its constructor, leaves when it agrees to quit or is
// deleted, and counts as destroyed at the end of its destructor. The list
// keeps each window's title too, so a window can be found by its title from
// any thread without locking it. Its lock is taken alone, never while it is
// held: nothing else is locked under it. Never destroyed.
//
// The pointers it hands out are safe to keep only while the window cannot
// go; to reach a window later, look it up by address (HandlerRegistry) or
// lock it (BLooper::Lock), which are safe through stale pointers.
#ifndef _KITS_WINDOW_LIST_H
#define _KITS_WINDOW_LIST_H

#include <mutex>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "InheritingCondition.h"
#include "InheritingMutex.h"

class BWindow;

namespace kits {

class WindowList {
public:
	static WindowList& Default();

	void Add(BWindow* window, const char* title);
	void SetTitle(BWindow* window, const char* title);
	// Leaves the list; false when it had left already.
	bool Remove(BWindow* window);
	// From the end of the window's destructor.
	void Destroyed(BWindow* window);

	int32 Count() const;
	// NULL when the index is out of range. With fromBack, index 0 is the
	// window made last.
	BWindow* At(int32 index, bool fromBack = false) const;
	bool Contains(const BWindow* window) const;
	std::vector<BWindow*> Snapshot() const;
	// The first listed window with exactly that title.
	BWindow* FindByTitle(const char* title) const;

	// Waits until every window that was made has been destroyed; false
	// when the time ran out first.
	bool WaitUntilAllDestroyed(bigtime_t timeout);

private:
	WindowList() = default;

	struct Entry {
		BWindow* window;
		std::string title;
	};

	mutable InheritingMutex fLock;
	InheritingCondition fDestroyedOne;
	std::vector<Entry> fWindows;
	int32 fLiveWindows = 0;
};

}	// namespace kits

#endif // _KITS_WINDOW_LIST_H
