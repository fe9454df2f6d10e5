/*
 * Takes and releases a lock held in one futex word. A caller that finds the word zero takes it
 * with a single exchange; otherwise the value it saw goes to a loop that marks the word, lifts the
 * holder and sleeps. Unlocking clears the word and wakes one sleeper if the mark was set.
 */
#include "InheritingMutex.h"

#include <cerrno>

#include "Futex.h"
#include "ThreadPriority.h"

namespace kits {

void
InheritingMutex::lock()
{
	uint32 self = ThreadPriority::Current().Number();
	uint32 seen = 0;
	if (fWord.compare_exchange_strong(seen, self, std::memory_order_acquire,
			std::memory_order_relaxed))
		return;
	LockContended(seen, self);
}


bool
InheritingMutex::try_lock()
{
	uint32 free = 0;
	return fWord.compare_exchange_strong(free,
		ThreadPriority::Current().Number(), std::memory_order_acquire,
		std::memory_order_relaxed);
}


void
InheritingMutex::LockContended(uint32 seen, uint32 self)
{
	while (true) {
		if (seen == 0) {
			// Taken after a wait: others may still wait, so it stays marked.
			if (fWord.compare_exchange_weak(seen, self | kWaiters,
					std::memory_order_acquire, std::memory_order_relaxed))
				return;
			continue;
		}
		if ((seen & kWaiters) == 0) {
			if (!fWord.compare_exchange_weak(seen, seen | kWaiters,
					std::memory_order_relaxed, std::memory_order_relaxed))
				continue;
			seen |= kWaiters;
		}
		// Lifted again every time round: the holder may have changed.
		ThreadPriority::LiftHolderFor(
			ThreadPriority::RecordNumbered(seen & ~kWaiters));
		// Sleeps only if the word still equals seen, so an unlock since the mark is not missed.
		// With holder 5 that is 0x80000005.
		futex_wait(&fWord, seen, nullptr);
		seen = fWord.load(std::memory_order_relaxed);
	}
}


void
InheritingMutex::unlock()
{
	if ((fWord.exchange(0, std::memory_order_release) & kWaiters) != 0)
		futex_wake(&fWord, 1);
}

}	// namespace kits
