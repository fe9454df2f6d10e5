// A condition variable to go with InheritingMutex. Waiting and notifying
// take no lock of their own (a sequence number on a futex), so a thread in
// the background that notifies holds nothing the woken thread needs; the
// woken thread takes the mutex back through InheritingMutex::lock, which
// lifts a holder in the background. Wake-ups may be spurious: wait with a
// predicate.
#ifndef _KITS_INHERITING_CONDITION_H
#define _KITS_INHERITING_CONDITION_H

#include <atomic>
#include <chrono>
#include <mutex>

#include <SupportDefs.h>

#include "InheritingMutex.h"

namespace kits {

class InheritingCondition {
public:
	typedef std::chrono::steady_clock Clock;

	InheritingCondition() = default;
	InheritingCondition(const InheritingCondition&) = delete;
	InheritingCondition& operator=(const InheritingCondition&) = delete;

	void notify_one() { Notify(1); }
	void notify_all() { Notify(kEveryone); }

	// The lock is let go while the thread waits, and held again when it
	// returns.
	void wait(std::unique_lock<InheritingMutex>& lock);
	template<typename Predicate>
	void wait(std::unique_lock<InheritingMutex>& lock, Predicate predicate)
	{
		while (!predicate())
			wait(lock);
	}

	// False once the deadline has passed.
	bool wait_until(std::unique_lock<InheritingMutex>& lock,
		Clock::time_point deadline);
	// The predicate's last answer.
	template<typename Predicate>
	bool wait_until(std::unique_lock<InheritingMutex>& lock,
		Clock::time_point deadline, Predicate predicate)
	{
		while (!predicate()) {
			if (!wait_until(lock, deadline))
				return predicate();
		}
		return true;
	}

private:
	static constexpr int kEveryone = 0x7fffffff;

	void Notify(int count);
	// Waits while the sequence is still seen, until the deadline (NULL:
	// none), an absolute CLOCK_MONOTONIC time.
	bool Wait(std::unique_lock<InheritingMutex>& lock,
		const struct timespec* deadline);

	std::atomic<uint32> fSequence{0};
	std::atomic<uint32> fWaiters{0};
};

}	// namespace kits

#endif // _KITS_INHERITING_CONDITION_H
