// Loopers within one team: order and exclusion of handling, posting to a
// looper that has gone, replies that never come, replies that come later,
// and messages handed over from outside (the transport's way in).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "CapturingReplyRoute.h"
#include "ChildProcess.h"
#include "MessageDelivery.h"
#include "ReplyRoute.h"

namespace {

enum {
	kPlain = 'plan',
	kBlock = 'blck',		// waits at the gate before it returns
	kQuitNow = 'quit',		// Quit() from inside the handler
	kDetach = 'dtch',		// keeps the message to answer it later
	kAskSelf = 'self',		// sends to its own looper and waits
	kEcho = 'echo',			// answers with "echo" = its "n"
};


// Opens once; waiting is bounded so that a fault fails the test instead of
// hanging it.
class Gate {
public:
	void Open()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fOpen = true;
		fChanged.notify_all();
	}

	bool Wait()
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, std::chrono::seconds(10),
			[this] { return fOpen; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fOpen = false;
};


// What a looper saw. Kept by the test, since loopers delete themselves.
struct Record {
	std::mutex lock;
	std::vector<uint32> whats;
	std::vector<int32> numbers;
	std::vector<thread_id> threads;
	std::atomic<bool> inside{false};
	std::atomic<bool> overlapped{false};
	std::atomic<bool> unlocked{false};
	Gate blocked;			// a kBlock message has started
	Gate release;			// lets the kBlock message finish
	std::atomic<BMessage*> detached{nullptr};
	std::atomic<status_t> selfStatus{B_OK};

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(lock);
		return whats.size();
	}
};


class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(Record* record)
		:
		BLooper("recording looper"),
		fRecord(record)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (fRecord->inside.exchange(true))
			fRecord->overlapped = true;
		if (!IsLocked())
			fRecord->unlocked = true;
		int32 number = -1;
		message->FindInt32("n", &number);
		{
			std::lock_guard<std::mutex> guard(fRecord->lock);
			fRecord->whats.push_back(message->what);
			fRecord->numbers.push_back(number);
			fRecord->threads.push_back(find_thread(NULL));
		}

		switch (message->what) {
			case kBlock:
				fRecord->blocked.Open();
				fRecord->release.Wait();
				break;
			case kQuitNow:
				Quit();
				break;
			case kDetach:
				fRecord->detached = DetachCurrentMessage();
				break;
			case kAskSelf:
			{
				BMessage reply;
				fRecord->selfStatus = BMessenger(this).SendMessage(kPlain, &reply);
				break;
			}
			case kEcho:
			{
				BMessage reply(B_REPLY);
				reply.AddInt32("echo", number);
				message->SendReply(&reply);
				break;
			}
			case kPlain:
				break;
			default:
				BLooper::MessageReceived(message);
		}
		fRecord->inside = false;
	}

private:
	Record* fRecord;
};


BMessage
Numbered(uint32 what, int32 number)
{
	BMessage message(what);
	message.AddInt32("n", number);
	return message;
}


// A send that waits for its reply, on a thread of its own.
struct WaitingSend {
	BMessenger target;
	BMessage request;
	BMessage reply;
	status_t status = B_ERROR;
};


status_t
SendAndWait(void* data)
{
	WaitingSend* send = static_cast<WaitingSend*>(data);
	send->status = send->target.SendMessage(&send->request, &send->reply);
	return B_OK;
}


void
QuitFromOutside(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}


BMessage*
Incoming(uint32 what, int32 number,
	std::shared_ptr<kits::ReplyRoute> route = nullptr)
{
	BMessage* message = new BMessage(Numbered(what, number));
	kits::MessageAccess::SetDelivered(*message, std::move(route), 1, true);
	return message;
}


// Calls through a pointer to a looper that may have been deleted. The
// undefined-behaviour checker reads the object's vtable pointer at every
// member call, so that check is left out here; the address checker still
// catches any read of freed memory inside PostMessage and Lock.
__attribute__((no_sanitize("vptr"))) status_t
PostToStale(BLooper* looper)
{
	return looper->PostMessage(kPlain);
}


__attribute__((no_sanitize("vptr"))) bool
LockStale(BLooper* looper)
{
	return looper->Lock();
}

}	// namespace


TEST(LooperTest, HandlesMessagesOneAtATimeInTheOrderTheyArrive)
{
	const int32 kPosters = 4;
	const int32 kEach = 300;
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();

	std::vector<std::thread> posters;
	for (int32 poster = 0; poster < kPosters; poster++) {
		posters.emplace_back([looper, poster] {
			for (int32 i = 0; i < kEach; i++) {
				BMessage message = Numbered(kPlain, poster * kEach + i);
				EXPECT_EQ(looper->PostMessage(&message), B_OK);
			}
		});
	}
	for (std::thread& poster : posters)
		poster.join();
	ASSERT_TRUE(WaitUntil([&] { return record.Count() == kPosters * kEach; }, 10));
	QuitFromOutside(looper);

	EXPECT_FALSE(record.overlapped);
	EXPECT_FALSE(record.unlocked);
	// Each poster's messages come in the order it posted them.
	std::vector<int32> last(kPosters, -1);
	for (int32 number : record.numbers) {
		int32 poster = number / kEach;
		EXPECT_GT(number, last[poster]);
		last[poster] = number;
	}
}


TEST(LooperTest, PostingToALooperThatHasGoneFails)
{
	Record record;
	// Three ways for a looper to go: asked from outside, quitting from
	// inside one of its own messages, and never having run at all.
	RecordingLooper* quitFromOutside = new RecordingLooper(&record);
	quitFromOutside->Run();
	QuitFromOutside(quitFromOutside);

	RecordingLooper* quitFromInside = new RecordingLooper(&record);
	quitFromInside->Run();
	ASSERT_EQ(quitFromInside->PostMessage(kQuitNow), B_OK);

	RecordingLooper* neverRan = new RecordingLooper(&record);
	QuitFromOutside(neverRan);

	ASSERT_TRUE(WaitUntil([&] {
		return PostToStale(quitFromInside) == B_BAD_VALUE; }, 10));
	for (BLooper* gone : {(BLooper*)quitFromOutside, (BLooper*)quitFromInside,
			(BLooper*)neverRan}) {
		EXPECT_EQ(PostToStale(gone), B_BAD_VALUE);
		EXPECT_FALSE(LockStale(gone));
	}
}


TEST(LooperTest, ASenderThatWaitsGetsNoReplyWhenTheMessageIsDropped)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();
	BMessenger messenger(looper);

	// Handled without an answer.
	BMessage reply;
	BMessage plain(kPlain);
	ASSERT_EQ(messenger.SendMessage(&plain, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	EXPECT_TRUE(reply.IsReply());

	// Still queued when the looper quits: behind a quit that is itself
	// queued behind a busy handler.
	ASSERT_EQ(looper->PostMessage(kBlock), B_OK);
	ASSERT_TRUE(record.blocked.Wait());
	ASSERT_EQ(looper->PostMessage(kQuitNow), B_OK);
	WaitingSend send;
	send.target = messenger;
	send.request = Numbered(kEcho, 7);
	thread_id sender = spawn_thread(SendAndWait, "sender", B_NORMAL_PRIORITY,
		&send);
	ASSERT_GE(sender, 0);
	ASSERT_EQ(resume_thread(sender), B_OK);
	// A sender that waits for its reply has queued its message already.
	ASSERT_TRUE(WaitUntil([&] {
		thread_info info;
		return get_thread_info(sender, &info) == B_OK
			&& info.state == B_THREAD_WAITING; }, 10));
	record.release.Open();
	status_t exitValue;
	ASSERT_EQ(wait_for_thread(sender, &exitValue), B_OK);

	EXPECT_EQ(send.status, B_OK);
	EXPECT_EQ(send.reply.what, (uint32)B_NO_REPLY);
	EXPECT_EQ(record.Count(), 3u);
}


TEST(LooperTest, AHandlerCanKeepAMessageAndAnswerItLater)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();
	BMessenger messenger(looper);

	BMessage reply;
	std::thread sender([&] {
		BMessage request = Numbered(kDetach, 5);
		EXPECT_EQ(messenger.SendMessage(&request, &reply), B_OK);
	});
	ASSERT_TRUE(WaitUntil([&] { return record.detached != nullptr; }, 10));
	// The looper goes on with other messages meanwhile.
	BMessage echoReply;
	BMessage echo = Numbered(kEcho, 9);
	ASSERT_EQ(messenger.SendMessage(&echo, &echoReply), B_OK);
	EXPECT_EQ(echoReply.what, (uint32)B_REPLY);

	std::unique_ptr<BMessage> kept(record.detached.exchange(nullptr));
	EXPECT_TRUE(kept->IsSourceWaiting());
	BMessage late(B_REPLY);
	late.AddString("late", "yes");
	EXPECT_EQ(kept->SendReply(&late), B_OK);
	sender.join();
	const char* text;
	ASSERT_EQ(reply.FindString("late", &text), B_OK);
	EXPECT_STREQ(text, "yes");

	// A kept message that is never answered times the sender out.
	BMessage request = Numbered(kDetach, 6);
	EXPECT_EQ(messenger.SendMessage(&request, &reply, B_INFINITE_TIMEOUT,
		50000), B_TIMED_OUT);
	ASSERT_TRUE(WaitUntil([&] { return record.detached != nullptr; }, 10));
	delete record.detached.exchange(nullptr);
	QuitFromOutside(looper);
}


TEST(LooperTest, WaitingForAReplyFromOnesOwnLooperIsRefused)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();
	ASSERT_EQ(looper->PostMessage(kAskSelf), B_OK);
	ASSERT_TRUE(WaitUntil([&] { return record.Count() >= 1; }, 10));
	QuitFromOutside(looper);
	EXPECT_EQ(record.selfStatus, B_MESSAGE_TO_SELF);
}


TEST(LooperTest, TheLockIsRecursiveAndExclusive)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));
	EXPECT_EQ(looper->CountLocks(), 2);

	std::thread other([looper] {
		EXPECT_FALSE(looper->IsLocked());
		EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
	});
	other.join();
	// Nothing is handled while the lock is held elsewhere.
	ASSERT_EQ(looper->PostMessage(kPlain), B_OK);
	snooze(20000);
	EXPECT_EQ(record.Count(), 0u);

	looper->Unlock();
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(WaitUntil([&] { return record.Count() == 1; }, 10));
	QuitFromOutside(looper);
}


TEST(LooperTest, IncomingMessagesToAnIdleLooperAreHandledOnTheArrivingThread)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();
	const int32 token = looper->Token();

	auto route = std::make_shared<CapturingReplyRoute>();
	ASSERT_EQ(kits::deliver_incoming_message(Incoming(kEcho, 1, route), token),
		B_OK);
	// Handled before deliver returned, on this thread, with the reply out.
	ASSERT_EQ(record.Count(), 1u);
	EXPECT_EQ(record.threads[0], find_thread(NULL));
	BMessage reply;
	ASSERT_TRUE(route->WaitForReply(&reply));
	int32 echo;
	ASSERT_EQ(reply.FindInt32("echo", &echo), B_OK);
	EXPECT_EQ(echo, 1);

	EXPECT_EQ(kits::deliver_incoming_message(Incoming(kPlain, 0), 999999),
		B_BAD_HANDLER);
	QuitFromOutside(looper);
}


TEST(LooperTest, IncomingMessagesKeepTheirOrderBehindABusyHandler)
{
	Record record;
	RecordingLooper* looper = new RecordingLooper(&record);
	looper->Run();
	const int32 token = looper->Token();

	// Message 1 is handled on the arriving thread and holds the looper.
	// Message 5 arrives on the same thread the moment 1 is done: the lock
	// is free then, but 2 to 4 still wait in the queue.
	std::thread first([&] {
		EXPECT_EQ(kits::deliver_incoming_message(Incoming(kBlock, 1), token),
			B_OK);
		EXPECT_EQ(kits::deliver_incoming_message(Incoming(kPlain, 5), token),
			B_OK);
	});
	ASSERT_TRUE(record.blocked.Wait());
	// Everything arriving meanwhile is queued, and the arriving threads do
	// not wait for the busy handler.
	ASSERT_EQ(kits::deliver_incoming_message(Incoming(kPlain, 2), token), B_OK);
	BMessage third = Numbered(kPlain, 3);
	ASSERT_EQ(looper->PostMessage(&third), B_OK);
	ASSERT_EQ(kits::deliver_incoming_message(Incoming(kPlain, 4), token), B_OK);
	EXPECT_EQ(record.Count(), 1u);

	record.release.Open();
	first.join();
	ASSERT_TRUE(WaitUntil([&] { return record.Count() == 5; }, 10));
	QuitFromOutside(looper);

	EXPECT_EQ(record.numbers, (std::vector<int32>{1, 2, 3, 4, 5}));
	EXPECT_FALSE(record.overlapped);
	EXPECT_FALSE(record.unlocked);
}
