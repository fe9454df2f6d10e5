// The thread calls of OS.h, on top of ThreadRecord and ThreadRegistry.

#include <OS.h>

#include <cerrno>
#include <memory>

#include <pthread.h>
#include <unistd.h>

#include "SafePoint.h"
#include "ThreadPriority.h"
#include "ThreadRecord.h"
#include "ThreadRegistry.h"

using kits::ThreadRecord;
using kits::ThreadRegistry;

namespace {

void*
ThreadEntry(void* ticket)
{
	// This reference keeps the record alive for as long as the thread uses it, even after the
	// registry drops its own. A thread parked for good never leaves this function, so its
	// reference stays.
	std::shared_ptr<ThreadRecord> record
		= std::move(*static_cast<std::shared_ptr<ThreadRecord>*>(ticket));
	delete static_cast<std::shared_ptr<ThreadRecord>*>(ticket);

	ThreadRecord::SetCurrent(record.get());
	kits::ThreadPriority::ApplyOwn(record->Priority());
	char linuxName[16];
	record->CopyLinuxName(linuxName, sizeof(linuxName));
	pthread_setname_np(pthread_self(), linuxName);
	// Only now may spawn_thread return: the id is known and the thread runs
	// with its priority.
	record->PublishId(gettid());

	// A thread killed at the gate was already marked finished by WaitAtGate, so Finish is skipped
	// along with the function.
	if (record->WaitAtGate())
		record->Finish(record->Run());
	// The pointer must not outlive the reference above: thread-local destructors that run later
	// then find no record.
	ThreadRecord::SetCurrent(nullptr);
	return nullptr;
}


bool
IsMainThread(thread_id thread)
{
	// On Linux the main thread's id equals the process id.
	return thread == getpid();
}


// The record of a spawned thread, or NULL.
std::shared_ptr<ThreadRecord>
RecordOf(thread_id thread)
{
	if (thread < 0)
		return nullptr;
	return ThreadRegistry::Default().Find(thread);
}

}	// namespace


thread_id
spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	ThreadRegistry& registry = ThreadRegistry::Default();
	auto record = std::make_shared<ThreadRecord>(func, data, name, priority,
		registry.NextSerial());

	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0)
		return B_NO_MORE_THREADS;
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	// A second reference on the heap, since pthread_create passes only a plain pointer. The new
	// thread deletes it; if none was started, it is deleted here.
	auto* ticket = new std::shared_ptr<ThreadRecord>(record);
	pthread_t handle;
	int error = pthread_create(&handle, &attributes, ThreadEntry, ticket);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete ticket;
		return error == ENOMEM ? B_NO_MEMORY : B_NO_MORE_THREADS;
	}
	// The handle is still valid here: the thread cannot pass its gate until Add lets others find
	// the record and resume it.
	record->SetHandle(handle);
	thread_id id = record->WaitForId();
	registry.Add(record);
	return id;
}


status_t
resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record == nullptr)
		return IsMainThread(thread) ? B_BAD_THREAD_STATE : B_BAD_THREAD_ID;
	return record->Resume();
}


status_t
suspend_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record == nullptr)
		return IsMainThread(thread) ? B_NOT_ALLOWED : B_BAD_THREAD_ID;
	// Before the first resume this returns B_OK and records nothing, so a single resume still
	// starts the thread.
	status_t status = record->Suspend();
	// A thread that suspends itself stops here and now.
	if (status == B_OK && record.get() == ThreadRecord::Current())
		kits::safe_point();
	return status;
}


status_t
kill_thread(thread_id thread)
{
	if (thread == gettid())
		return B_NOT_ALLOWED;
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record == nullptr)
		return IsMainThread(thread) ? B_NOT_ALLOWED : B_BAD_THREAD_ID;
	// The caller counts as at rest while it waits, so two threads that kill each other do not wait
	// forever; each parks when its scope ends.
	kits::BlockingWait wait;
	return record->Kill();
}


status_t
wait_for_thread(thread_id thread, status_t* exitValue)
{
	// A thread waiting for itself would wait for a finish that can come only after this call
	// returns.
	if (thread == gettid())
		return B_NOT_ALLOWED;
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record == nullptr)
		return IsMainThread(thread) ? B_NOT_ALLOWED : B_BAD_THREAD_ID;
	status_t status;
	{
		// Ends before the reap, so a caller suspended or killed meanwhile stops before it touches
		// the registry.
		kits::BlockingWait wait;
		status = record->WaitForExit(exitValue);
	}
	// A killed thread gives another status, and its record stays registered.
	if (status == B_OK)
		ThreadRegistry::Default().Reap(record);
	return status;
}


thread_id
find_thread(const char* name)
{
	if (name == nullptr)
		return gettid();
	return ThreadRegistry::Default().FindByName(name);
}


status_t
get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record != nullptr)
		return record->GetInfo(info);
	if (!IsMainThread(thread))
		return B_BAD_THREAD_ID;
	*info = thread_info{};
	info->thread = thread;
	info->team = getpid();
	ThreadRegistry::Default().CopyMainThreadName(info->name, sizeof(info->name));
	// The main thread has no record to ask, so its state and priority are fixed answers.
	info->state = B_THREAD_RUNNING;
	info->priority = B_NORMAL_PRIORITY;
	return B_OK;
}


status_t
rename_thread(thread_id thread, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = RecordOf(thread);
	if (record != nullptr)
		return record->Rename(name);
	if (!IsMainThread(thread))
		return B_BAD_THREAD_ID;
	ThreadRegistry::Default().SetMainThreadName(name);
	return B_OK;
}
