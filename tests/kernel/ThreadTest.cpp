// Threads of the kernel kit: the start gate, suspension at safe points,
// kill_thread, priorities, names, find_thread and wait_for_thread.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <OS.h>

#include "ChildProcess.h"
#include "SafePoint.h"

namespace {

using namespace std::chrono_literals;

// A wait that runs out of this time fails its test. Checks that something does not happen use
// short fixed sleeps instead, since there is no event to poll for.
const double kPatience = 10.0;	// seconds for anything that must happen

// A spawned thread that is killed when the test ends, so that what it reads
// (declared before this object) can go safely.
class Spawned {
public:
	// The thread stays at the start gate until a test calls resume_thread or wait_for_thread. A
	// failed spawn leaves its negative error code in fId.
	Spawned(thread_func func, void* data, const char* name = "test thread",
		int32 priority = B_NORMAL_PRIORITY)
		:
		fId(spawn_thread(func, name, priority, data))
	{
	}

	// Locals are destroyed in reverse order, so this runs before the data declared above it goes.
	// kill_thread returns once the thread is at rest, so a thread function that runs on without a
	// safe point would hang here. Killing a thread that was already killed or has finished is
	// accepted, so tests may do so themselves.
	~Spawned()
	{
		if (fId >= 0)
			kill_thread(fId);
	}

	thread_id Id() const { return fId; }

private:
	thread_id fId;
};


thread_state
StateOf(thread_id thread)
{
	thread_info info;
	EXPECT_EQ(get_thread_info(thread, &info), B_OK);
	return info.state;
}


// The system call the thread is blocked in, or -1 while it runs.
long
SystemCallOf(thread_id thread)
{
	// The kernel writes the call's number first, or the word "running", which does not parse as a
	// number and so gives -1. A file that cannot be opened gives -1 too.
	std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
	long number = -1;
	if (!(file >> number))
		return -1;
	return number;
}


// True for killed and for finished threads alike, even while wait_for_thread can still fetch a
// finished one's result.
bool
IsGone(thread_id thread)
{
	thread_info info;
	return get_thread_info(thread, &info) == B_BAD_THREAD_ID;
}


std::string
LinuxName(thread_id thread)
{
	// The kernel's own name for the thread, which may be shorter than the one the kit keeps.
	// getline drops the trailing newline.
	std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
	std::string name;
	std::getline(comm, name);
	return name;
}


// Advances a counter between safe points, for ever; notes when the counter
// ever goes back (the function started again) or the function is entered
// twice.
struct Loop {
	// A plain pointer, not an atomic, so a test must set it before it resumes the thread.
	void (*safePoint)() = kits::safe_point;
	std::atomic<int64> progress{0};
	std::atomic<int> entries{0};
	std::atomic<bool> wentBack{false};
};


status_t
RunLoop(void* data)
{
	Loop* loop = static_cast<Loop*>(data);
	loop->entries++;
	for (int64 step = 1; ; step++) {
		// exchange gives back the previous value, so step 5 must find 4. A function started again
		// would begin at step 1 and find, say, 1000 instead of 0.
		if (loop->progress.exchange(step) != step - 1)
			loop->wentBack = true;
		loop->safePoint();
	}
	return B_OK;
}


status_t
MarkRun(void* data)
{
	// The flag must outlive the thread, so tests declare it before their Spawned object. The
	// result 42 differs from B_OK, so a waiter that reads it knows it came from here.
	static_cast<std::atomic<bool>*>(data)->store(true);
	return 42;
}


bool
ProgressAtLeast(const Loop& loop, int64 value)
{
	return WaitUntil([&] { return loop.progress.load() >= value; }, kPatience);
}

}	// namespace


TEST(ThreadStart, NeverResumedThreadNeverRunsUntilResumed)
{
	std::atomic<bool> ran{false};
	Spawned thread(MarkRun, &ran);
	ASSERT_GE(thread.Id(), 0);

	std::this_thread::sleep_for(100ms);
	EXPECT_FALSE(ran.load());
	EXPECT_EQ(StateOf(thread.Id()), B_THREAD_SUSPENDED);
	// Suspending a thread that never ran changes nothing: resume starts it.
	EXPECT_EQ(suspend_thread(thread.Id()), B_OK);
	std::this_thread::sleep_for(20ms);
	EXPECT_FALSE(ran.load());

	EXPECT_EQ(resume_thread(thread.Id()), B_OK);
	EXPECT_TRUE(WaitUntil([&] { return ran.load(); }, kPatience));
}


struct SafePointKind {
	const char* name;
	void (*passOne)();
};

// GoogleTest picks this overload to show the parameter in its messages, instead of dumping the
// struct's bytes.
void
PrintTo(const SafePointKind& kind, std::ostream* out)
{
	*out << kind.name;
}

class SuspendAtSafePoint : public testing::TestWithParam<SafePointKind> {};

TEST_P(SuspendAtSafePoint, StopsThereAndGoesOnFromThereWhenResumed)
{
	Loop loop;
	loop.safePoint = GetParam().passOne;
	Spawned thread(RunLoop, &loop);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);

	// The target moves with each round: a thread stopped at 1500 must reach 2500 next, which it
	// can do only by running again after the resume.
	int64 reached = 1000;
	for (int round = 0; round < 3; round++) {
		ASSERT_TRUE(ProgressAtLeast(loop, reached));
		EXPECT_EQ(suspend_thread(thread.Id()), B_OK);
		// The request may return before the thread gets to its next safe point, so the counter is
		// sampled only after the state says suspended.
		ASSERT_TRUE(WaitUntil([&] {
			return StateOf(thread.Id()) == B_THREAD_SUSPENDED; }, kPatience));
		int64 stoppedAt = loop.progress.load();
		std::this_thread::sleep_for(50ms);
		EXPECT_EQ(loop.progress.load(), stoppedAt) << "advanced while suspended";

		EXPECT_EQ(resume_thread(thread.Id()), B_OK);
		reached = stoppedAt + 1000;
	}
	ASSERT_TRUE(ProgressAtLeast(loop, reached));
	// One entry and a counter that never went back show that the thread continued inside the same
	// call, three times over.
	EXPECT_EQ(loop.entries.load(), 1);
	EXPECT_FALSE(loop.wentBack.load());
	// Resuming a thread that runs is an error of state.
	EXPECT_EQ(resume_thread(thread.Id()), B_BAD_THREAD_STATE);
}

// Three ways to pass a safe point once. The last builds a BlockingWait and destroys it at once,
// with no wait in between. Lambdas without captures convert to the plain function pointer in the
// struct.
INSTANTIATE_TEST_SUITE_P(Kinds, SuspendAtSafePoint, testing::Values(
	SafePointKind{"SafePoint", [] { kits::safe_point(); }},
	SafePointKind{"SnoozeZero", [] { snooze(0); }},
	SafePointKind{"BlockingWait", [] { kits::BlockingWait wait; }}),
	[](const testing::TestParamInfo<SafePointKind>& info) {
		return std::string(info.param.name); });


struct LockedWork {
	std::mutex lock;
	std::atomic<int64> work{0};
};


status_t
WorkUnderLock(void* data)
{
	LockedWork* shared = static_cast<LockedWork*>(data);
	while (true) {
		{
			// The inner block frees the mutex before safe_point. With the call inside the block,
			// the thread could stop while holding it and the test's try_lock would fail.
			std::lock_guard<std::mutex> hold(shared->lock);
			shared->work++;
		}
		kits::safe_point();
	}
	return B_OK;
}


// The parameterized tests register as Kinds/SuspendAtSafePoint, so this plain test with the same
// name forms a suite of its own.
TEST(SuspendAtSafePoint, NeverStopsWhileHoldingTheLockAnotherThreadTakes)
{
	LockedWork shared;
	Spawned thread(WorkUnderLock, &shared);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);

	for (int round = 0; round < 20; round++) {
		int64 before = shared.work.load();
		// Asks for fresh work in each round: with 100 done before, it waits for at least 111, so
		// the previous resume must have taken effect.
		ASSERT_TRUE(WaitUntil([&] { return shared.work.load() > before + 10; },
			kPatience));
		suspend_thread(thread.Id());
		ASSERT_TRUE(WaitUntil([&] {
			return StateOf(thread.Id()) == B_THREAD_SUSPENDED; }, kPatience));
		// try_lock reports a held mutex as a failure, where lock would block for ever on a
		// suspended owner.
		ASSERT_TRUE(shared.lock.try_lock()) << "suspended holding the lock";
		shared.lock.unlock();
		resume_thread(thread.Id());
	}
}


struct PriorityCase {
	int32 priority;
	int policy;
	// The SCHED_IDLE rows carry a 0 here that is not compared with anything.
	int nice;	// for SCHED_OTHER only
};

void
PrintTo(const PriorityCase& c, std::ostream* out)
{
	*out << "priority " << c.priority;
}

class ThreadPriority : public testing::TestWithParam<PriorityCase> {};

TEST_P(ThreadPriority, RunsUnderTheMappedLinuxPolicy)
{
	std::atomic<bool> ran{false};
	Spawned thread(MarkRun, &ran, "priority", GetParam().priority);
	ASSERT_GE(thread.Id(), 0);
	// Applied by the thread before spawn_thread returns, so before it runs.
	EXPECT_EQ(sched_getscheduler(thread.Id()), GetParam().policy);
	if (GetParam().policy == SCHED_OTHER) {
		// getpriority can return -1 as a valid nice value, so errno is cleared first and checked
		// afterwards to tell that from a failure. On Linux PRIO_PROCESS with a thread id addresses
		// that one thread.
		errno = 0;
		EXPECT_EQ(getpriority(PRIO_PROCESS, thread.Id()), GetParam().nice);
		EXPECT_EQ(errno, 0);
	}
	thread_info info;
	ASSERT_EQ(get_thread_info(thread.Id(), &info), B_OK);
	EXPECT_EQ(info.priority, GetParam().priority);
}

// The rows cover both sides of each change: 4 is still idle, B_LOW_PRIORITY is the first with a
// nice value, 9 is one step below normal and has nice 1. Above normal the nice value stays 0 and
// does not go negative.
INSTANTIATE_TEST_SUITE_P(Map, ThreadPriority, testing::Values(
	PriorityCase{B_IDLE_PRIORITY, SCHED_IDLE, 0},
	PriorityCase{B_LOWEST_ACTIVE_PRIORITY, SCHED_IDLE, 0},
	PriorityCase{4, SCHED_IDLE, 0},
	PriorityCase{B_LOW_PRIORITY, SCHED_OTHER, 5},
	PriorityCase{9, SCHED_OTHER, 1},
	PriorityCase{B_NORMAL_PRIORITY, SCHED_OTHER, 0},
	PriorityCase{B_URGENT_DISPLAY_PRIORITY, SCHED_OTHER, 0}));


TEST(ThreadName, LinuxKeepsFifteenBytesTheKitTheWholeName)
{
	std::atomic<bool> ran{false};
	// This name is exactly fifteen bytes, the longest the kernel keeps, so it must come back
	// whole. The next one is cut after "fif".
	Spawned exact(MarkRun, &ran, "wuffring_thread", B_LOWEST_ACTIVE_PRIORITY);
	Spawned longer(MarkRun, &ran, "a name past fifteen bytes");
	EXPECT_EQ(LinuxName(exact.Id()), "wuffring_thread");
	EXPECT_EQ(LinuxName(longer.Id()), "a name past fif");

	thread_info info;
	ASSERT_EQ(get_thread_info(longer.Id(), &info), B_OK);
	EXPECT_STREQ(info.name, "a name past fifteen bytes");
	EXPECT_EQ(info.thread, longer.Id());
	EXPECT_EQ(info.team, getpid());

	// A rename reaches both the kernel's name and the kit's, and the old name can no longer be
	// found.
	ASSERT_EQ(rename_thread(longer.Id(), "renamed"), B_OK);
	EXPECT_EQ(LinuxName(longer.Id()), "renamed");
	EXPECT_EQ(find_thread("renamed"), longer.Id());
	EXPECT_EQ(find_thread("a name past fifteen bytes"), B_NAME_NOT_FOUND);
}


TEST(KillThread, KilledThreadNeverAdvancesAgainEvenWhenResumed)
{
	Loop loop;
	Spawned thread(RunLoop, &loop);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);
	ASSERT_TRUE(ProgressAtLeast(loop, 1000));

	ASSERT_EQ(kill_thread(thread.Id()), B_OK);
	// Read after kill_thread has returned, when the thread is already at rest, so this value must
	// be the last one.
	int64 final = loop.progress.load();
	EXPECT_EQ(resume_thread(thread.Id()), B_BAD_THREAD_ID);
	EXPECT_EQ(suspend_thread(thread.Id()), B_BAD_THREAD_ID);
	EXPECT_TRUE(IsGone(thread.Id()));
	std::this_thread::sleep_for(50ms);
	EXPECT_EQ(loop.progress.load(), final);
	// A second kill finds the thread at rest as well.
	EXPECT_EQ(kill_thread(thread.Id()), B_OK);
}


struct Spinner {
	std::atomic<bool> spinning{false};
	std::atomic<bool> release{false};
	std::atomic<bool> passed{false};
};


status_t
SpinThenPassSafePoint(void* data)
{
	Spinner* spinner = static_cast<Spinner*>(data);
	spinner->spinning = true;
	// Spins without a safe point, so a kill cannot take effect until release is set.
	while (!spinner->release.load()) {
	}
	kits::safe_point();
	spinner->passed = true;
	return B_OK;
}


TEST(KillThread, WaitsUntilTheThreadReachesASafePoint)
{
	Spinner spinner;
	Spawned thread(SpinThenPassSafePoint, &spinner);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);
	ASSERT_TRUE(WaitUntil([&] { return spinner.spinning.load(); }, kPatience));

	std::atomic<bool> killReturned{false};
	// kill_thread blocks while the target spins, so it runs on a helper thread and leaves this one
	// free to set release.
	std::thread killer([&] {
		EXPECT_EQ(kill_thread(thread.Id()), B_OK);
		killReturned = true;
	});
	std::this_thread::sleep_for(100ms);
	EXPECT_FALSE(killReturned.load()) << "returned while the thread ran";
	// Must come before the join: without it the spinning thread never reaches its safe point and
	// the killer never returns.
	spinner.release = true;
	killer.join();
	EXPECT_FALSE(spinner.passed.load());
	std::this_thread::sleep_for(50ms);
	EXPECT_FALSE(spinner.passed.load());
}


struct Sleeper {
	std::atomic<bool> woke{false};
};


status_t
SnoozeOneSecond(void* data)
{
	snooze(1000000);
	static_cast<Sleeper*>(data)->woke = true;
	return B_OK;
}


TEST(KillThread, ReturnsAtOnceForAThreadInALongSnoozeThatNeverComesBack)
{
	Sleeper sleeper;
	Spawned thread(SnoozeOneSecond, &sleeper);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);
	// Waits until the thread is really asleep in the kernel. A kill sent earlier might catch it
	// before the snooze, and the check after the kill would then find another call.
	ASSERT_TRUE(WaitUntil([&] {
		return SystemCallOf(thread.Id()) == SYS_clock_nanosleep; }, kPatience));

	ASSERT_EQ(kill_thread(thread.Id()), B_OK);
	// Returned while the thread still sleeps, not after the snooze ended.
	EXPECT_EQ(SystemCallOf(thread.Id()), SYS_clock_nanosleep);
	// Once the snooze is over the thread parks instead of coming back.
	ASSERT_TRUE(WaitUntil([&] {
		// A parked thread blocks on a futex, so this change of system call shows that the sleep
		// ended and the thread was held.
		return SystemCallOf(thread.Id()) == SYS_futex; }, kPatience));
	std::this_thread::sleep_for(20ms);
	EXPECT_FALSE(sleeper.woke.load());
}


struct NestedWaiter {
	std::mutex lock;
	std::condition_variable changed;
	// The two plain flags are read and written under lock, while leftOuter is atomic because the
	// test reads it without the lock.
	bool inside = false;
	bool release = false;
	std::atomic<bool> leftOuter{false};
};


status_t
WaitInNestedScopes(void* data)
{
	NestedWaiter* waiter = static_cast<NestedWaiter*>(data);
	{
		kits::BlockingWait outer;
		{
			kits::BlockingWait inner;
			// Declared after both scopes, so the mutex is released before either of them ends and
			// a thread that parks on its way out does not keep it.
			std::unique_lock<std::mutex> hold(waiter->lock);
			waiter->inside = true;
			waiter->changed.notify_all();
			waiter->changed.wait(hold, [&] { return waiter->release; });
		}
	}
	waiter->leftOuter = true;
	return B_OK;
}


TEST(KillThread, ThreadInsideNestedBlockingWaitsIsAtRestAndParksOnItsWayOut)
{
	NestedWaiter waiter;
	Spawned thread(WaitInNestedScopes, &waiter);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);
	{
		std::unique_lock<std::mutex> hold(waiter.lock);
		// The thread sets inside while holding the mutex and gives it up only in its wait, so
		// seeing the flag here means it is blocked within both scopes.
		ASSERT_TRUE(waiter.changed.wait_for(hold, 10s, [&] { return waiter.inside; }));
	}
	ASSERT_EQ(kill_thread(thread.Id()), B_OK);
	{
		std::lock_guard<std::mutex> hold(waiter.lock);
		// Changed under the mutex so that the waiter cannot miss it between testing the condition
		// and going to sleep.
		waiter.release = true;
	}
	waiter.changed.notify_all();
	std::this_thread::sleep_for(100ms);
	EXPECT_FALSE(waiter.leftOuter.load());
}


status_t
ReturnSeven(void*)
{
	return 7;
}


status_t
KillSelf(void*)
{
	// The refusal becomes the thread's own result, which the test collects with wait_for_thread.
	return kill_thread(find_thread(NULL));
}


TEST(KillThread, ThreadsAtRestAndCallsThatAreRefused)
{
	// Never run: killed at once, and a later resume does not start it.
	std::atomic<bool> ran{false};
	Spawned neverRun(MarkRun, &ran);
	EXPECT_EQ(kill_thread(neverRun.Id()), B_OK);
	EXPECT_EQ(resume_thread(neverRun.Id()), B_BAD_THREAD_ID);
	std::this_thread::sleep_for(50ms);
	EXPECT_FALSE(ran.load());

	// Suspended: stays stopped for good.
	Loop loop;
	Spawned suspended(RunLoop, &loop);
	resume_thread(suspended.Id());
	ASSERT_TRUE(ProgressAtLeast(loop, 100));
	suspend_thread(suspended.Id());
	ASSERT_TRUE(WaitUntil([&] {
		return StateOf(suspended.Id()) == B_THREAD_SUSPENDED; }, kPatience));
	EXPECT_EQ(kill_thread(suspended.Id()), B_OK);
	int64 final = loop.progress.load();
	EXPECT_EQ(resume_thread(suspended.Id()), B_BAD_THREAD_ID);
	std::this_thread::sleep_for(50ms);
	EXPECT_EQ(loop.progress.load(), final);

	// Finished: nothing to wait for, and its result is still there.
	Spawned finished(ReturnSeven, nullptr);
	resume_thread(finished.Id());
	// Waits for the thread to end by itself, so that the kill below meets a finished thread and
	// not a running one.
	ASSERT_TRUE(WaitUntil([&] { return IsGone(finished.Id()); }, kPatience));
	EXPECT_EQ(kill_thread(finished.Id()), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(finished.Id(), &result), B_OK);
	EXPECT_EQ(result, 7);

	// Refused: itself, the main thread, an id that is no thread of ours.
	Spawned self(KillSelf, nullptr);
	// Never resumed explicitly: wait_for_thread starts the thread and then waits for its result.
	EXPECT_EQ(wait_for_thread(self.Id(), &result), B_OK);
	EXPECT_EQ(result, B_NOT_ALLOWED);
	// On Linux the main thread's id equals the process id. The last id below is far above the
	// largest the kernel hands out.
	EXPECT_EQ(kill_thread(getpid()), B_NOT_ALLOWED);
	EXPECT_EQ(kill_thread(-1), B_BAD_THREAD_ID);
	EXPECT_EQ(kill_thread(0x7ffffff0), B_BAD_THREAD_ID);
}


status_t
ReturnOwnId(void*)
{
	return find_thread(NULL);
}


TEST(FindThread, ByNameAndTheCallersOwn)
{
	std::atomic<bool> ran{false};
	Spawned first(MarkRun, &ran, "finder");
	Spawned second(MarkRun, &ran, "finder");
	// Of two threads with the same name the one spawned first is found, though neither has run
	// yet. Once it is killed, the search gives the second.
	EXPECT_EQ(find_thread("finder"), first.Id());
	EXPECT_EQ(find_thread("nobody has this name"), B_NAME_NOT_FOUND);
	EXPECT_EQ(find_thread(NULL), getpid());
	EXPECT_EQ(find_thread(program_invocation_short_name), getpid());

	kill_thread(first.Id());
	EXPECT_EQ(find_thread("finder"), second.Id());

	Spawned own(ReturnOwnId, nullptr);
	status_t result = 0;
	ASSERT_EQ(wait_for_thread(own.Id(), &result), B_OK);
	EXPECT_EQ(result, own.Id());
}


status_t
SnoozeInALoop(void*)
{
	// Each snooze is a safe point, so this endless loop can still be killed.
	while (true)
		snooze(1000);
	return B_OK;
}


TEST(WaitForThread, GivesTheResultStartingAThreadThatNeverRan)
{
	std::atomic<bool> ran{false};
	Spawned thread(MarkRun, &ran);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread.Id(), &result), B_OK);
	EXPECT_TRUE(ran.load());
	EXPECT_EQ(result, 42);
	// The result has been taken: the thread is gone.
	EXPECT_EQ(wait_for_thread(thread.Id(), &result), B_BAD_THREAD_ID);

	// A thread waiting for itself could never finish, so the call is refused at once.
	EXPECT_EQ(wait_for_thread(find_thread(NULL), &result), B_NOT_ALLOWED);
	EXPECT_EQ(wait_for_thread(0x7ffffff0, &result), B_BAD_THREAD_ID);
}


TEST(WaitForThread, EndsWhenTheThreadIsKilled)
{
	Spawned thread(SnoozeInALoop, nullptr);
	ASSERT_EQ(resume_thread(thread.Id()), B_OK);
	// Starts as B_OK, so the B_INTERRUPTED found at the end must come from the wait.
	std::atomic<status_t> waited{B_OK};
	std::atomic<bool> done{false};
	std::thread waiter([&] {
		status_t result;
		waited = wait_for_thread(thread.Id(), &result);
		done = true;
	});
	std::this_thread::sleep_for(50ms);
	EXPECT_FALSE(done.load());
	ASSERT_EQ(kill_thread(thread.Id()), B_OK);
	// Returns only if the kill woke the waiter, as the target never ends by itself.
	waiter.join();
	EXPECT_EQ(waited.load(), B_INTERRUPTED);
}


TEST(SafePoint, ThreadsNotSpawnedPassWithoutEffect)
{
	EXPECT_FALSE(kits::is_spawned_thread());
	EXPECT_EQ(suspend_thread(getpid()), B_NOT_ALLOWED);
	kits::safe_point();
	{
		kits::BlockingWait outer;
		kits::BlockingWait inner;
	}
	EXPECT_EQ(snooze(0), B_OK);

	// Starts as true, so the false expected below must have been written by the other thread.
	std::atomic<bool> spawned{true};
	std::thread other([&] {
		spawned = kits::is_spawned_thread();
		kits::safe_point();
	});
	other.join();
	EXPECT_FALSE(spawned.load());
}


TEST(Snooze, SleepsAtLeastThatLongOnTheMonotonicClock)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	// Only a lower bound, in microseconds: a busy machine may wake the thread much later.
	EXPECT_GE(system_time() - start, 20000);
	// A negative time is no time.
	EXPECT_EQ(snooze(-5), B_OK);
}
