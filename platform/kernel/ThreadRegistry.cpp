/*
 * Holds the records of spawned threads in one map by id, together with the serial counter and the
 * main thread's name, which is not in the map. spawn_thread takes a serial, waits for the new
 * thread's id and then calls Add; later calls reach the record through Find, whose shared pointer
 * keeps it alive even if Reap removes it meanwhile. fLock guards the map, the counter and the
 * name.
 */
#include "ThreadRegistry.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "ThreadRecord.h"

namespace kits {

namespace {

void
CopyName(char* target, size_t size, const char* name)
{
	size_t length = strnlen(name, size - 1);
	memcpy(target, name, length);
	target[length] = '\0';
}

}	// namespace


ThreadRegistry&
ThreadRegistry::Default()
{
	// Never destroyed; see the header.
	static ThreadRegistry& registry = *new ThreadRegistry;
	return registry;
}


ThreadRegistry::ThreadRegistry()
{
	CopyName(fMainName, sizeof(fMainName), program_invocation_short_name);
}


uint64
ThreadRegistry::NextSerial()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fNextSerial++;
}


void
ThreadRegistry::Add(const std::shared_ptr<ThreadRecord>& record)
{
	thread_id id = record->Id();
	std::lock_guard<std::mutex> lock(fLock);
	fThreads[id] = record;
}


std::shared_ptr<ThreadRecord>
ThreadRegistry::Find(thread_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fThreads.find(id);
	if (found == fThreads.end())
		return nullptr;
	return found->second;
}


void
ThreadRegistry::Reap(const std::shared_ptr<ThreadRecord>& record)
{
	if (!record->HasFinished())
		return;
	thread_id id = record->Id();
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fThreads.find(id);
	// Comparing the record as well as the id matters: once the thread has ended, Linux may give
	// its id to a new one, whose record must stay.
	if (found != fThreads.end() && found->second == record)
		fThreads.erase(found);
}


thread_id
ThreadRegistry::FindByName(const char* name)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (strcmp(fMainName, name) == 0)
		return getpid();
	const ThreadRecord* first = nullptr;
	for (const auto& [id, record] : fThreads) {
		// The map has no order of creation, so the lowest serial decides. It is compared first
		// because it needs no lock, while IsLiveAndNamed takes the record's.
		if ((first == nullptr || record->Serial() < first->Serial())
			&& record->IsLiveAndNamed(name))
			first = record.get();
	}
	return first != nullptr ? first->Id() : B_NAME_NOT_FOUND;
}


void
ThreadRegistry::CopyMainThreadName(char* name, size_t size)
{
	std::lock_guard<std::mutex> lock(fLock);
	CopyName(name, size, fMainName);
}


void
ThreadRegistry::SetMainThreadName(const char* name)
{
	std::lock_guard<std::mutex> lock(fLock);
	CopyName(fMainName, sizeof(fMainName), name);
}

}	// namespace kits
