/*
 * Keeps the windows in the order they were added, with their titles, and apart from that a count
 * of windows not yet destroyed. Add raises both, Remove shortens only the list, and Destroyed
 * lowers the count and wakes WaitUntilAllDestroyed. After two Adds and one Remove, Count gives 1
 * while the wait still expects two Destroyed calls.
 */
#include "WindowList.h"

#include <algorithm>
#include <chrono>

namespace kits {

WindowList&
WindowList::Default()
{
	// Made with new and never deleted, so threads still running at process exit do not meet a
	// destroyed list.
	static WindowList& list = *new WindowList;
	return list;
}


void
WindowList::Add(BWindow* window, const char* title)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	fWindows.push_back(Entry{window, title != NULL ? title : ""});
	fLiveWindows++;
}


void
WindowList::SetTitle(BWindow* window, const char* title)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	for (Entry& entry : fWindows) {
		if (entry.window == window)
			entry.title = title != NULL ? title : "";
	}
}


bool
WindowList::Remove(BWindow* window)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = std::find_if(fWindows.begin(), fWindows.end(),
		[window](const Entry& entry) { return entry.window == window; });
	if (found == fWindows.end())
		return false;
	fWindows.erase(found);
	return true;
}


void
WindowList::Destroyed(BWindow* window)
{
	// Remove takes the lock itself, so it runs before the guard below. A window that has left
	// already is no error here.
	Remove(window);
	std::lock_guard<InheritingMutex> guard(fLock);
	fLiveWindows--;
	fDestroyedOne.notify_all();
}


int32
WindowList::Count() const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	return (int32)fWindows.size();
}


BWindow*
WindowList::At(int32 index, bool fromBack) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	int32 count = (int32)fWindows.size();
	if (index < 0 || index >= count)
		return NULL;
	// With three windows, index 0 from the back gives entry 2, the one added last.
	return fWindows[fromBack ? count - 1 - index : index].window;
}


bool
WindowList::Contains(const BWindow* window) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	return std::any_of(fWindows.begin(), fWindows.end(),
		[window](const Entry& entry) { return entry.window == window; });
}


std::vector<BWindow*>
WindowList::Snapshot() const
{
	std::vector<BWindow*> windows;
	std::lock_guard<InheritingMutex> guard(fLock);
	windows.reserve(fWindows.size());
	for (const Entry& entry : fWindows)
		windows.push_back(entry.window);
	return windows;
}


BWindow*
WindowList::FindByTitle(const char* title) const
{
	if (title == NULL)
		return NULL;
	std::lock_guard<InheritingMutex> guard(fLock);
	for (const Entry& entry : fWindows) {
		// Titles need not be unique: the window added first wins.
		if (entry.title == title)
			return entry.window;
	}
	return NULL;
}


bool
WindowList::WaitUntilAllDestroyed(bigtime_t timeout)
{
	std::unique_lock<InheritingMutex> guard(fLock);
	// The deadline is fixed once, so wake-ups for single windows do not extend it. With no live
	// window it returns true at once.
	return fDestroyedOne.wait_until(guard, InheritingCondition::Clock::now()
			+ std::chrono::microseconds(timeout),
		[this] { return fLiveWindows == 0; });
}

}	// namespace kits
