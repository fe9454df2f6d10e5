// Serving in the background: a thread that serves a request for a sender
// below B_LOW_PRIORITY runs under SCHED_IDLE until it stops, and a thread of
// normal priority that waits for a lock it holds lifts it back to its own
// priority.

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <OS.h>

#include "InheritingCondition.h"
#include "InheritingMutex.h"
#include "ThreadPriority.h"
#include "WaitUntil.h"

using kits::InheritingCondition;
using kits::InheritingMutex;
using kits::ThreadPriority;

namespace {

const double kPatience = 10.0;	// seconds for anything that must happen

#define SKIP_WITHOUT_THE_RIGHT() \
	if (!ThreadPriority::CanServeInBackground()) \
		GTEST_SKIP() << "this process may not bring a thread back from" \
			" SCHED_IDLE, so nothing is served in the background"


// A thread that serves in the background and holds the mutex until it is
// told to let go; then it stops serving in the background.
class BackgroundHolder {
public:
	explicit BackgroundHolder(InheritingMutex& mutex)
		:
		fThread([this, &mutex] {
			ThreadPriority::Current().ServeInBackground(true);
			mutex.lock();
			fId = gettid();
			while (!fRelease.load())
				usleep(1000);
			mutex.unlock();
			ThreadPriority::Current().ServeInBackground(false);
			fPolicyAfter = sched_getscheduler(0);
		})
	{
		WaitUntil([this] { return fId.load() > 0; }, kPatience);
	}

	~BackgroundHolder()
	{
		Release();
	}

	int Policy() const { return sched_getscheduler(fId.load()); }

	// Lets go of the mutex and ends; the policy it had then.
	int Release()
	{
		fRelease = true;
		if (fThread.joinable())
			fThread.join();
		return fPolicyAfter;
	}

private:
	std::atomic<pid_t> fId{0};
	std::atomic<bool> fRelease{false};
	int fPolicyAfter = -1;
	std::thread fThread;
};

}	// namespace


TEST(ServingInBackground, RunsUnderIdleUntilItStopsAndSaysSoToWhomItSends)
{
	SKIP_WITHOUT_THE_RIGHT();
	std::thread([] {
		ThreadPriority& self = ThreadPriority::Current();
		EXPECT_FALSE(self.InBackground());
		self.ServeInBackground(true);
		EXPECT_EQ(sched_getscheduler(0), SCHED_IDLE);
		EXPECT_TRUE(self.InBackground());
		EXPECT_TRUE(self.ServesInBackground());
		self.ServeInBackground(false);
		EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
		EXPECT_FALSE(self.InBackground());
	}).join();

	// A thread below B_LOW_PRIORITY of its own is in the background all
	// along, and no serving changes that.
	struct Seen {
		bool inBackground = false;
		bool serves = true;
		int policy = -1;
	} seen;
	thread_id low = spawn_thread([](void* data) -> status_t {
		Seen* seen = static_cast<Seen*>(data);
		ThreadPriority& self = ThreadPriority::Current();
		self.ServeInBackground(true);
		seen->serves = self.ServesInBackground();
		self.ServeInBackground(false);
		seen->inBackground = self.InBackground();
		seen->policy = sched_getscheduler(0);
		return B_OK;
	}, "low thread", B_LOWEST_ACTIVE_PRIORITY, &seen);
	ASSERT_GE(low, 0);
	status_t result;
	ASSERT_EQ(wait_for_thread(low, &result), B_OK);
	EXPECT_TRUE(seen.inBackground);
	EXPECT_FALSE(seen.serves);
	EXPECT_EQ(seen.policy, SCHED_IDLE);
}


TEST(InheritingMutex, AWaiterOfNormalPriorityLiftsTheHolderUntilItStopsServing)
{
	SKIP_WITHOUT_THE_RIGHT();
	InheritingMutex mutex;
	BackgroundHolder holder(mutex);
	EXPECT_EQ(holder.Policy(), SCHED_IDLE);

	std::atomic<bool> taken{false};
	std::thread waiter([&] {
		std::lock_guard<InheritingMutex> lock(mutex);
		taken = true;
	});
	EXPECT_TRUE(WaitUntil([&] { return holder.Policy() == SCHED_OTHER; },
		kPatience)) << "the holder was not lifted";
	EXPECT_FALSE(taken.load());
	EXPECT_EQ(holder.Release(), SCHED_OTHER);
	waiter.join();
	EXPECT_TRUE(taken.load());
}


TEST(InheritingMutex, AWaiterInTheBackgroundLeavesTheHolderThere)
{
	SKIP_WITHOUT_THE_RIGHT();
	InheritingMutex mutex;
	BackgroundHolder holder(mutex);
	std::atomic<bool> waiting{false};
	std::thread waiter([&] {
		ThreadPriority::Current().ServeInBackground(true);
		waiting = true;
		std::lock_guard<InheritingMutex> lock(mutex);
	});
	WaitUntil([&] { return waiting.load(); }, kPatience);
	usleep(100000);
	EXPECT_EQ(holder.Policy(), SCHED_IDLE);
	holder.Release();
	waiter.join();
}


TEST(InheritingCondition, WakesAWaiterAndEndsAWaitAtItsDeadline)
{
	InheritingMutex mutex;
	InheritingCondition condition;
	bool ready = false;
	std::thread notifier([&] {
		usleep(20000);
		std::lock_guard<InheritingMutex> lock(mutex);
		ready = true;
		condition.notify_one();
	});
	{
		std::unique_lock<InheritingMutex> lock(mutex);
		condition.wait(lock, [&] { return ready; });
		EXPECT_TRUE(ready);
	}
	notifier.join();

	std::unique_lock<InheritingMutex> lock(mutex);
	auto start = InheritingCondition::Clock::now();
	EXPECT_FALSE(condition.wait_until(lock, start + std::chrono::milliseconds(30),
		[] { return false; }));
	EXPECT_GE(InheritingCondition::Clock::now() - start,
		std::chrono::milliseconds(30));
}
