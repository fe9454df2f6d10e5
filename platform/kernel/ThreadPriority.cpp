#include "ThreadPriority.h"

#include <cassert>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kits {

// The records that threads have left behind, for later threads. Never
// destroyed: threads may still end while the process exits.
struct ThreadPriorityPool {
	static ThreadPriorityPool& Default()
	{
		static ThreadPriorityPool& pool = *new ThreadPriorityPool;
		return pool;
	}

	ThreadPriority* Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fFree.empty()) {
			ThreadPriority* record = fFree.back();
			fFree.pop_back();
			return record;
		}
		// A new record gets the next number; its slot is written before
		// the number is handed out (the lock orders them for readers that
		// got the number through a lock word).
		uint32 number = fCount + 1;
		std::atomic<ThreadPriority*>* slot = Slot(number, true);
		// A million threads at once: no process comes near.
		assert(slot != nullptr);
		ThreadPriority* record = new ThreadPriority;
		record->fNumber = number;
		slot->store(record, std::memory_order_release);
		fCount = number;
		return record;
	}

	void Give(ThreadPriority* record)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fFree.push_back(record);
	}

	// The slot of a record number; the chunk is made when make is set.
	std::atomic<ThreadPriority*>* Slot(uint32 number, bool make)
	{
		uint32 index = number - 1;
		uint32 chunk = index / kChunkSize;
		if (number == 0 || chunk >= kChunks)
			return nullptr;
		std::atomic<ThreadPriority*>* slots
			= fChunks[chunk].load(std::memory_order_acquire);
		if (slots == nullptr && make) {
			slots = new std::atomic<ThreadPriority*>[kChunkSize]();
			fChunks[chunk].store(slots, std::memory_order_release);
		}
		return slots != nullptr ? &slots[index % kChunkSize] : nullptr;
	}

	// Room for more threads at once than any process has.
	static constexpr uint32 kChunkSize = 1024;
	static constexpr uint32 kChunks = 1024;

	std::mutex fLock;
	std::vector<ThreadPriority*> fFree;
	uint32 fCount = 0;
	std::atomic<std::atomic<ThreadPriority*>*> fChunks[kChunks] = {};
};

namespace {

// Hands the calling thread's record back when the thread ends.
struct RecordHolder {
	ThreadPriority* record = nullptr;
	~RecordHolder()
	{
		if (record != nullptr)
			ThreadPriorityPool::Default().Give(record);
		record = nullptr;
	}
};

thread_local RecordHolder tRecord;


void
SetPolicy(pid_t thread, int policy)
{
	// The nice value stays what it was.
	sched_param param = {};
	sched_setscheduler(thread, policy, &param);
}


bool
ProbeLeavingIdle()
{
	bool may = false;
	std::thread probe([&may] {
		sched_param param = {};
		if (sched_getscheduler(0) != SCHED_IDLE
			&& sched_setscheduler(0, SCHED_IDLE, &param) != 0)
			return;
		may = sched_setscheduler(0, SCHED_OTHER, &param) == 0;
	});
	probe.join();
	return may;
}

}	// namespace


ThreadPriority&
ThreadPriority::Current()
{
	static const int sForkHandler = pthread_atfork(nullptr, nullptr,
		&ThreadPriority::ResetAfterFork);
	(void)sForkHandler;
	if (tRecord.record == nullptr) {
		tRecord.record = ThreadPriorityPool::Default().Take();
		tRecord.record->Reset();
	}
	return *tRecord.record;
}


ThreadPriority*
ThreadPriority::RecordNumbered(uint32 number)
{
	std::atomic<ThreadPriority*>* slot
		= ThreadPriorityPool::Default().Slot(number, false);
	return slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
}


void
ThreadPriority::Reset()
{
	fThread = gettid();
	fOwnIdle = sched_getscheduler(0) == SCHED_IDLE;
	fState.store(0, std::memory_order_release);
}


void
ThreadPriority::ApplyOwn(int32 priority)
{
	// Lowering a nice value or leaving SCHED_IDLE needs a right the process
	// may lack; the thread then keeps what it inherited.
	if (priority < B_LOW_PRIORITY) {
		SetPolicy(0, SCHED_IDLE);
	} else {
		SetPolicy(0, SCHED_OTHER);
		int nice = priority < B_NORMAL_PRIORITY ? B_NORMAL_PRIORITY - priority : 0;
		setpriority(PRIO_PROCESS, gettid(), nice);
	}
	Current().Reset();
}


void
ThreadPriority::ShedInheritedBackground()
{
	SetPolicy(0, SCHED_OTHER);
	Current().Reset();
}


bool
ThreadPriority::CanServeInBackground()
{
	static const bool may = ProbeLeavingIdle();
	return may;
}


bool
ThreadPriority::InBackground() const
{
	return fOwnIdle || fState.load(std::memory_order_relaxed) == kServing;
}


bool
ThreadPriority::ServesInBackground() const
{
	return fState.load(std::memory_order_relaxed) == kServing;
}


void
ThreadPriority::ServeInBackground(bool background)
{
	if (background) {
		if (fOwnIdle || fState.load(std::memory_order_relaxed) != 0
			|| !CanServeInBackground())
			return;
		// Under SCHED_IDLE before anyone can see it: a lift that finds the
		// thread serving in the background always comes after this.
		SetPolicy(0, SCHED_IDLE);
		fState.store(kServing, std::memory_order_release);
		return;
	}
	// Lifted meanwhile: the lift gave the thread its own priority back.
	if (fState.exchange(0, std::memory_order_acq_rel) == kServing)
		SetPolicy(0, SCHED_OTHER);
}


void
ThreadPriority::Lift()
{
	uint32 serving = kServing;
	if (fState.compare_exchange_strong(serving, kServing | kLifted,
			std::memory_order_acq_rel))
		SetPolicy(fThread, SCHED_OTHER);
}


void
ThreadPriority::LiftHolderFor(ThreadPriority* holder)
{
	if (holder == nullptr)
		return;
	ThreadPriority& self = Current();
	if (holder != &self && !self.InBackground())
		holder->Lift();
}


void
ThreadPriority::ResetAfterFork()
{
	if (tRecord.record != nullptr)
		tRecord.record->Reset();
}

}	// namespace kits
