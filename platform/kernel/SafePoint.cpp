#include "SafePoint.h"

#include <cassert>

#include "ThreadRecord.h"

namespace kits {

void
safe_point()
{
	if (ThreadRecord* thread = ThreadRecord::Current())
		thread->PassSafePoint();
}


bool
is_spawned_thread()
{
	return ThreadRecord::Current() != nullptr;
}


BlockingWait::BlockingWait()
	:
	fThread(ThreadRecord::Current())
{
	if (fThread != nullptr)
		fThread->EnterWait();
}


BlockingWait::~BlockingWait()
{
	// A scope ends on the thread that made it.
	assert(fThread == ThreadRecord::Current());
	if (fThread != nullptr)
		fThread->LeaveWait();
}

}	// namespace kits
