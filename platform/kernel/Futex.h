// Waiting on a 32-bit word with the kernel's futex: what InheritingMutex
// and InheritingCondition are built on.
#ifndef _KITS_FUTEX_H
#define _KITS_FUTEX_H

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <SupportDefs.h>

namespace kits {

static_assert(sizeof(std::atomic<uint32>) == sizeof(uint32),
	"a futex word is a plain 32-bit word");

// Sleeps while the word holds seen, until woken or the deadline (an
// absolute CLOCK_MONOTONIC time; NULL: none) passes. False on the deadline;
// true otherwise, also when the word had changed already or on a signal.
inline bool
futex_wait(std::atomic<uint32>* word, uint32 seen, const timespec* deadline)
{
	long result = syscall(SYS_futex, reinterpret_cast<uint32*>(word),
		FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, seen, deadline, nullptr,
		FUTEX_BITSET_MATCH_ANY);
	return result == 0 || errno != ETIMEDOUT;
}


// Wakes up to count threads that sleep on the word.
inline void
futex_wake(std::atomic<uint32>* word, int count)
{
	syscall(SYS_futex, reinterpret_cast<uint32*>(word),
		FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
}

}	// namespace kits

#endif // _KITS_FUTEX_H
