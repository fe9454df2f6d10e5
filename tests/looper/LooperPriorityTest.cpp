// Loopers and threads that serve in the background: a request such a
// thread hands in and has to queue is handled in the background by the
// looper's thread too, unless a message of normal priority waits behind it
// (what it merely posts meanwhile is handled as any other); a looper's
// lock held by such a thread never keeps a thread of normal priority
// waiting for idle time.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "MessageDelivery.h"
#include "ReplyRoute.h"
#include "ThreadPriority.h"
#include "WaitUntil.h"

using kits::ThreadPriority;

namespace {

const double kPatience = 10.0;

#define SKIP_WITHOUT_THE_RIGHT() \
	if (!ThreadPriority::CanServeInBackground()) \
		GTEST_SKIP() << "this process may not bring a thread back from" \
			" SCHED_IDLE, so nothing is served in the background"


// The scheduling policy each message was handled under, in order.
struct Handled {
	std::mutex lock;
	std::vector<int> policies;

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(lock);
		return policies.size();
	}

	std::vector<int> Policies()
	{
		std::lock_guard<std::mutex> guard(lock);
		return policies;
	}
};


class PolicyLooper : public BLooper {
public:
	explicit PolicyLooper(Handled* handled)
		:
		BLooper("policy looper"),
		fHandled(handled)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fHandled->lock);
		fHandled->policies.push_back(sched_getscheduler(0));
	}

private:
	Handled* fHandled;
};


// From a thread that serves in the background: a request handed in as the
// transport does it, or a plain post.
void
FromTheBackground(BLooper* looper, bool request)
{
	std::thread([looper, request] {
		ThreadPriority::Current().ServeInBackground(true);
		if (request) {
			BMessage* message = new BMessage('bkgd');
			kits::MessageAccess::SetDelivered(*message, nullptr, 1, true);
			kits::deliver_incoming_message(message, looper->Token());
		} else {
			looper->PostMessage('post');
		}
		ThreadPriority::Current().ServeInBackground(false);
	}).join();
}


class RunningLooper {
public:
	RunningLooper()
		:
		fLooper(new PolicyLooper(&fHandled))
	{
		fLooper->Run();
	}

	~RunningLooper()
	{
		if (fLooper->Lock())
			fLooper->Quit();
	}

	BLooper* Looper() { return fLooper; }
	Handled& Seen() { return fHandled; }

private:
	Handled fHandled;
	PolicyLooper* fLooper;
};

}	// namespace


TEST(LooperPriority, AMessageQueuedInTheBackgroundIsHandledThereUnlessOneWaitsBehind)
{
	SKIP_WITHOUT_THE_RIGHT();
	struct Case {
		const char* name;
		bool request;
		bool normalBehind;
		std::vector<int> policies;
	};
	const Case cases[] = {
		{ "a request alone", true, false, { SCHED_IDLE } },
		{ "a request with a normal message behind it", true, true,
			{ SCHED_OTHER, SCHED_OTHER } },
		{ "a post", false, false, { SCHED_OTHER } },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		RunningLooper running;
		BLooper* looper = running.Looper();
		// Held, so that what comes is queued for the looper's thread.
		ASSERT_TRUE(looper->Lock());
		FromTheBackground(looper, test.request);
		if (test.normalBehind)
			looper->PostMessage('norm');
		looper->Unlock();
		ASSERT_TRUE(WaitUntil([&] {
			return running.Seen().Count() == test.policies.size();
		}, kPatience));
		EXPECT_EQ(running.Seen().Policies(), test.policies);
		// The looper's thread has its own priority back.
		EXPECT_TRUE(WaitUntil([&] {
			return sched_getscheduler(looper->Thread()) == SCHED_OTHER;
		}, kPatience));
	}
}


TEST(LooperPriority, AHolderInTheBackgroundIsLiftedForAWaiterAndForAMessage)
{
	SKIP_WITHOUT_THE_RIGHT();
	for (bool byMessage : { false, true }) {
		SCOPED_TRACE(byMessage ? "a message is posted" : "a thread locks");
		RunningLooper running;
		BLooper* looper = running.Looper();
		std::atomic<pid_t> holder{0};
		std::atomic<bool> release{false};
		std::thread holding([&] {
			ThreadPriority::Current().ServeInBackground(true);
			if (!looper->Lock())
				return;
			holder = gettid();
			while (!release.load())
				usleep(1000);
			looper->Unlock();
			ThreadPriority::Current().ServeInBackground(false);
		});
		ASSERT_TRUE(WaitUntil([&] { return holder.load() > 0; }, kPatience));
		EXPECT_EQ(sched_getscheduler(holder.load()), SCHED_IDLE);

		std::thread waiter;
		if (byMessage) {
			looper->PostMessage('norm');
		} else {
			waiter = std::thread([looper] {
				if (looper->Lock())
					looper->Unlock();
			});
		}
		EXPECT_TRUE(WaitUntil([&] {
			return sched_getscheduler(holder.load()) == SCHED_OTHER;
		}, kPatience)) << "the holder was not lifted";
		release = true;
		holding.join();
		if (waiter.joinable())
			waiter.join();
		if (byMessage) {
			ASSERT_TRUE(WaitUntil([&] { return running.Seen().Count() == 1; },
				kPatience));
			EXPECT_EQ(running.Seen().Policies(), std::vector<int>{SCHED_OTHER});
		}
	}
}
