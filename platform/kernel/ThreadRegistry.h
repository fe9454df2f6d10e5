// The threads of this team that spawn_thread made, by id.
//
// The registry and its lock are never destroyed: a thread parked for good
// stays parked on its record while the process exits, and threads may still
// look things up while static objects are being destroyed.
#ifndef _KITS_THREAD_REGISTRY_H
#define _KITS_THREAD_REGISTRY_H

#include <memory>
#include <mutex>
#include <unordered_map>

#include <OS.h>

namespace kits {

class ThreadRecord;

class ThreadRegistry {
public:
	static ThreadRegistry& Default();

	uint64 NextSerial();

	// A record under its new id. Linux reuses the ids of threads that have
	// ended, so a record under the same id is the ended thread's and goes.
	void Add(const std::shared_ptr<ThreadRecord>& record);
	std::shared_ptr<ThreadRecord> Find(thread_id id);
	// Removes the record of a finished thread whose result has been taken.
	void Reap(const std::shared_ptr<ThreadRecord>& record);

	// The first made of the live threads with that name, else
	// B_NAME_NOT_FOUND. The main thread counts, under its own name.
	thread_id FindByName(const char* name);

	// The main thread is not spawned but has a name: the program's.
	void CopyMainThreadName(char* name, size_t size);
	void SetMainThreadName(const char* name);

private:
	ThreadRegistry();

	std::mutex fLock;
	std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fThreads;
	uint64 fNextSerial = 1;
	char fMainName[B_OS_NAME_LENGTH] = {};
};

}	// namespace kits

#endif // _KITS_THREAD_REGISTRY_H
