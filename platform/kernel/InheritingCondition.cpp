#include "InheritingCondition.h"

#include <cerrno>

#include "Futex.h"

namespace kits {

void
InheritingCondition::Notify(int count)
{
	fSequence.fetch_add(1, std::memory_order_seq_cst);
	if (fWaiters.load(std::memory_order_seq_cst) > 0)
		futex_wake(&fSequence, count);
}


void
InheritingCondition::wait(std::unique_lock<InheritingMutex>& lock)
{
	Wait(lock, nullptr);
}


bool
InheritingCondition::wait_until(std::unique_lock<InheritingMutex>& lock,
	Clock::time_point deadline)
{
	// steady_clock is CLOCK_MONOTONIC.
	auto sinceEpoch = deadline.time_since_epoch();
	if (sinceEpoch.count() < 0)
		sinceEpoch = Clock::duration::zero();
	auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
	timespec when;
	when.tv_sec = (time_t)seconds.count();
	when.tv_nsec = (long)std::chrono::duration_cast<std::chrono::nanoseconds>(
		sinceEpoch - seconds).count();
	return Wait(lock, &when) && Clock::now() < deadline;
}


bool
InheritingCondition::Wait(std::unique_lock<InheritingMutex>& lock,
	const timespec* deadline)
{
	// Counted and read under the lock: a notice given after the caller
	// looked at its condition changes the sequence, and finds the waiter.
	fWaiters.fetch_add(1, std::memory_order_seq_cst);
	uint32 seen = fSequence.load(std::memory_order_seq_cst);
	lock.unlock();
	bool woken = futex_wait(&fSequence, seen, deadline);
	fWaiters.fetch_sub(1, std::memory_order_relaxed);
	lock.lock();
	return woken;
}

}	// namespace kits
