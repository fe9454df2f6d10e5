// Time of the kernel kit: the monotonic clock and sleeping on it.

#include <OS.h>

#include <cerrno>
#include <ctime>
#include <limits>

#include "SafePoint.h"

namespace {

const bigtime_t kMicrosecondsPerSecond = 1000000;

timespec
Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now;
}


// now + microseconds, saturated instead of overflowing.
timespec
DeadlineAfter(bigtime_t microseconds)
{
	timespec deadline = Now();
	bigtime_t seconds = microseconds / kMicrosecondsPerSecond;
	long nanoseconds = (long)(microseconds % kMicrosecondsPerSecond) * 1000
		+ deadline.tv_nsec;
	if (nanoseconds >= 1000000000L) {
		nanoseconds -= 1000000000L;
		seconds++;
	}
	const time_t latest = std::numeric_limits<time_t>::max();
	if (seconds > latest - deadline.tv_sec) {
		deadline.tv_sec = latest;
		deadline.tv_nsec = 999999999L;
	} else {
		deadline.tv_sec += seconds;
		deadline.tv_nsec = nanoseconds;
	}
	return deadline;
}

}	// namespace


bigtime_t
system_time(void)
{
	timespec now = Now();
	return (bigtime_t)now.tv_sec * kMicrosecondsPerSecond + now.tv_nsec / 1000;
}


status_t
snooze(bigtime_t microseconds)
{
	kits::BlockingWait wait;
	if (microseconds <= 0)
		return B_OK;
	// An absolute deadline, so that signals that interrupt the sleep do not
	// stretch it.
	timespec deadline = DeadlineAfter(microseconds);
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr)
			== EINTR) {
	}
	return B_OK;
}
