// A mutex for what a thread serving in the background may hold while a
// thread of normal priority waits for it (ThreadPriority.h): a thread that
// is about to wait lifts the holder back to its own priority, so that it
// never waits for idle time.
//
// The lock word names its holder (the holder's ThreadPriority number), so
// the holder is known the moment it has the lock. Built on a futex, with
// no lock inside, so that taking and letting go of it never makes a
// thread wait on something a thread in the background holds. Works with
// std::lock_guard and std::unique_lock, and with InheritingCondition.
#ifndef _KITS_INHERITING_MUTEX_H
#define _KITS_INHERITING_MUTEX_H

#include <atomic>

#include <SupportDefs.h>

namespace kits {

class InheritingMutex {
public:
	InheritingMutex() = default;
	InheritingMutex(const InheritingMutex&) = delete;
	InheritingMutex& operator=(const InheritingMutex&) = delete;

	void lock();
	bool try_lock();
	void unlock();

private:
	friend class InheritingCondition;

	void LockContended(uint32 seen, uint32 self);

	// The holder's record number, with kWaiters while threads may wait.
	static constexpr uint32 kWaiters = 0x80000000u;
	std::atomic<uint32> fWord{0};
};

}	// namespace kits

#endif // _KITS_INHERITING_MUTEX_H
