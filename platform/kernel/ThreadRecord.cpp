#include "ThreadRecord.h"

#include <cassert>
#include <cstring>

#include <unistd.h>

namespace kits {

namespace {

thread_local ThreadRecord* sCurrent = nullptr;

// Linux keeps 15 bytes of a thread's name.
const size_t kLinuxNameLength = 15;

void
CopyName(char* target, size_t size, const char* name)
{
	if (name == nullptr)
		name = "unnamed thread";
	size_t length = strnlen(name, size - 1);
	memcpy(target, name, length);
	target[length] = '\0';
}

}	// namespace


ThreadRecord::ThreadRecord(thread_func func, void* data, const char* name,
	int32 priority, uint64 serial)
	:
	fFunc(func),
	fData(data),
	fPriority(priority),
	fSerial(serial)
{
	CopyName(fName, sizeof(fName), name);
}


ThreadRecord*
ThreadRecord::Current()
{
	return sCurrent;
}


void
ThreadRecord::SetCurrent(ThreadRecord* record)
{
	sCurrent = record;
}


void
ThreadRecord::CopyLinuxName(char* name, size_t size) const
{
	std::lock_guard<std::mutex> lock(fLock);
	CopyName(name, std::min(size, kLinuxNameLength + 1), fName);
}


void
ThreadRecord::PublishId(thread_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	fId = id;
	fPhase = Phase::kAtGate;
	fChanged.notify_all();
}


bool
ThreadRecord::WaitAtGate()
{
	std::unique_lock<std::mutex> lock(fLock);
	fWake.wait(lock, [this] { return fStarted || fKilled; });
	if (fKilled) {
		// Never ran: it may simply end, touching nothing of its caller's.
		fPhase = Phase::kFinished;
		fChanged.notify_all();
		return false;
	}
	fPhase = Phase::kRunning;
	// A suspension asked for between the resume and now counts here.
	ParkWhileAsked(lock);
	return true;
}


void
ThreadRecord::Finish(status_t result)
{
	std::lock_guard<std::mutex> lock(fLock);
	assert(fWaitDepth == 0);
	fExitValue = result;
	fPhase = Phase::kFinished;
	fChanged.notify_all();
}


void
ThreadRecord::PassSafePoint()
{
	if (!fAsked.load(std::memory_order_acquire))
		return;
	std::unique_lock<std::mutex> lock(fLock);
	ParkWhileAsked(lock);
}


void
ThreadRecord::EnterWait()
{
	std::unique_lock<std::mutex> lock(fLock);
	ParkWhileAsked(lock);
	fWaitDepth++;
}


void
ThreadRecord::LeaveWait()
{
	std::unique_lock<std::mutex> lock(fLock);
	assert(fWaitDepth > 0);
	fWaitDepth--;
	ParkWhileAsked(lock);
}


void
ThreadRecord::SetHandle(pthread_t handle)
{
	std::lock_guard<std::mutex> lock(fLock);
	fHandle = handle;
	fHasHandle = true;
}


thread_id
ThreadRecord::WaitForId()
{
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait(lock, [this] { return fPhase != Phase::kStarting; });
	return fId;
}


thread_id
ThreadRecord::Id() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fId;
}


status_t
ThreadRecord::Resume()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (IsGone())
		return B_BAD_THREAD_ID;
	if (!fStarted) {
		fStarted = true;
		fWake.notify_all();
		return B_OK;
	}
	if (!fSuspendRequested)
		return B_BAD_THREAD_STATE;
	fSuspendRequested = false;
	UpdateAsked();
	fWake.notify_all();
	return B_OK;
}


status_t
ThreadRecord::Suspend()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (IsGone())
		return B_BAD_THREAD_ID;
	if (!fStarted)
		return B_OK;
	fSuspendRequested = true;
	UpdateAsked();
	return B_OK;
}


status_t
ThreadRecord::Kill()
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fPhase == Phase::kFinished && !fKilled)
		return B_OK;
	fKilled = true;
	UpdateAsked();
	fWake.notify_all();
	// Bounded only by the thread's reaching its next safe point.
	fChanged.wait(lock, [this] { return IsAtRest(); });
	return B_OK;
}


status_t
ThreadRecord::WaitForExit(status_t* exitValue)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fKilled)
		return B_BAD_THREAD_ID;
	if (!fStarted) {
		fStarted = true;
		fWake.notify_all();
	}
	fChanged.wait(lock, [this] { return fPhase == Phase::kFinished || fKilled; });
	if (fKilled)
		return B_INTERRUPTED;
	if (exitValue != nullptr)
		*exitValue = fExitValue;
	return B_OK;
}


status_t
ThreadRecord::GetInfo(thread_info* info) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (IsGone())
		return B_BAD_THREAD_ID;
	info->thread = fId;
	info->team = getpid();
	CopyName(info->name, sizeof(info->name), fName);
	info->priority = fPriority;
	if (!fStarted || fPhase == Phase::kSuspended)
		info->state = B_THREAD_SUSPENDED;
	else if (fPhase == Phase::kAtGate)
		info->state = B_THREAD_READY;
	else if (fWaitDepth > 0)
		info->state = B_THREAD_WAITING;
	else
		info->state = B_THREAD_RUNNING;
	return B_OK;
}


status_t
ThreadRecord::Rename(const char* name)
{
	std::lock_guard<std::mutex> lock(fLock);
	// A thread that is not gone has not ended yet (it takes this lock to
	// finish), so its handle is still valid.
	if (IsGone() || !fHasHandle)
		return B_BAD_THREAD_ID;
	CopyName(fName, sizeof(fName), name);
	char linuxName[kLinuxNameLength + 1];
	CopyName(linuxName, sizeof(linuxName), fName);
	pthread_setname_np(fHandle, linuxName);
	return B_OK;
}


bool
ThreadRecord::IsLiveAndNamed(const char* name) const
{
	std::lock_guard<std::mutex> lock(fLock);
	return !IsGone() && strcmp(fName, name) == 0;
}


bool
ThreadRecord::HasFinished() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPhase == Phase::kFinished && !fKilled;
}


bool
ThreadRecord::IsGone() const
{
	return fKilled || fPhase == Phase::kFinished;
}


bool
ThreadRecord::IsAtRest() const
{
	return !fStarted || fPhase != Phase::kRunning || fWaitDepth > 0;
}


void
ThreadRecord::UpdateAsked()
{
	fAsked.store(fKilled || fSuspendRequested, std::memory_order_release);
}


// Called by the thread itself, with fLock held; the lock is let go while it
// waits, so a parked thread holds nothing that another thread needs.
void
ThreadRecord::ParkWhileAsked(std::unique_lock<std::mutex>& lock)
{
	while (fKilled || fSuspendRequested) {
		if (fKilled) {
			fPhase = Phase::kParkedForGood;
			fChanged.notify_all();
			// Never woken for good: the record is never freed while its
			// thread is parked (the registry keeps killed records).
			while (true)
				fWake.wait(lock);
		}
		fPhase = Phase::kSuspended;
		fChanged.notify_all();
		fWake.wait(lock);
	}
	fPhase = Phase::kRunning;
}

}	// namespace kits
