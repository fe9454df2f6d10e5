// What a request costs inside one team, against the plain baseline of
// handing a request to another thread and waiting for its answer (a mutex
// and two condition variables), measured in the same run:
// - a messenger round trip: the request is queued for the looper's thread,
//   which answers through the waiting sender's route;
// - an incoming request as the transport hands it over: resolved by one
//   looper, passed on to the looper its specifier names, and answered there,
//   all on the arriving thread while both loopers are idle. This is the path
//   a cross-team scripting request takes once it has been read off the
//   socket, so it must cost far less than a hand-over between threads.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string.h>
#include <thread>

#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "MessageDelivery.h"
#include "ReplyRoute.h"

namespace {

// The baseline: one request and one answer between two threads.
class Handoff {
public:
	Handoff()
		:
		fServer([this] { Serve(); })
	{
	}

	~Handoff()
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fStop = true;
		}
		fRequested.notify_one();
		fServer.join();
	}

	int RoundTrip(int value)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fRequest = value;
		fHasRequest = true;
		fRequested.notify_one();
		fAnswered.wait(guard, [this] { return fHasAnswer; });
		fHasAnswer = false;
		return fAnswer;
	}

private:
	void Serve()
	{
		std::unique_lock<std::mutex> guard(fLock);
		for (;;) {
			fRequested.wait(guard, [this] { return fHasRequest || fStop; });
			if (fStop)
				return;
			fHasRequest = false;
			fAnswer = fRequest + 1;
			fHasAnswer = true;
			fAnswered.notify_one();
		}
	}

	std::mutex fLock;
	std::condition_variable fRequested;
	std::condition_variable fAnswered;
	int fRequest = 0;
	int fAnswer = 0;
	bool fHasRequest = false;
	bool fHasAnswer = false;
	bool fStop = false;
	std::thread fServer;
};


// Answers "Title" as a window does.
class TitledLooper : public BLooper {
public:
	explicit TitledLooper(const char* title)
		:
		BLooper(title)
	{
	}

	BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property) override
	{
		if (strcmp(property, "Title") == 0)
			return this;
		return BLooper::ResolveSpecifier(message, index, specifier, what,
			property);
	}

	void MessageReceived(BMessage* message) override
	{
		BMessage reply(B_REPLY);
		reply.AddString("result", Name());
		message->SendReply(&reply);
	}
};


// Resolves ("Window", index) to one of its titled loopers, as the
// application does.
class DirectoryLooper : public BLooper {
public:
	explicit DirectoryLooper(TitledLooper** windows)
		:
		BLooper("directory"),
		fWindows(windows)
	{
	}

	BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property) override
	{
		int32 windowIndex;
		if (strcmp(property, "Window") == 0
			&& specifier->FindInt32("index", &windowIndex) == B_OK) {
			message->PopSpecifier();
			return fWindows[windowIndex];
		}
		return BLooper::ResolveSpecifier(message, index, specifier, what,
			property);
	}

private:
	TitledLooper** fWindows;
};


// A route as the transport attaches for a waiting sender in another team;
// here it only keeps the reply.
class KeepingRoute : public kits::ReplyRoute {
public:
	status_t Deliver(const BMessage& reply) override
	{
		fReply = reply;
		return B_OK;
	}

	BMessage fReply;
};


void
QuitLooper(BLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

}	// namespace


static void
BM_ThreadHandoffBaseline(benchmark::State& state)
{
	Handoff handoff;
	int value = 0;
	for (auto _ : state)
		value = handoff.RoundTrip(value);
	benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_ThreadHandoffBaseline);


static void
BM_MessengerRoundTrip(benchmark::State& state)
{
	TitledLooper* looper = new TitledLooper("target");
	looper->Run();
	BMessenger messenger(looper);
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Title");
	BMessage reply;
	for (auto _ : state) {
		if (messenger.SendMessage(&request, &reply) != B_OK) {
			state.SkipWithError("send failed");
			break;
		}
	}
	QuitLooper(looper);
}
BENCHMARK(BM_MessengerRoundTrip);


static void
BM_IncomingRequestHandledOnArrival(benchmark::State& state)
{
	TitledLooper* windows[3] = {new TitledLooper("First"),
		new TitledLooper("Second"), new TitledLooper("Third")};
	DirectoryLooper* directory = new DirectoryLooper(windows);
	for (TitledLooper* window : windows)
		window->Run();
	directory->Run();

	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Title");
	request.AddSpecifier("Window", 2);
	const int32 token = directory->Token();
	for (auto _ : state) {
		auto route = std::make_shared<KeepingRoute>();
		BMessage* incoming = new BMessage(request);
		kits::MessageAccess::SetDelivered(*incoming, route, 1, true);
		kits::deliver_incoming_message(incoming, token);
		benchmark::DoNotOptimize(route->fReply.what);
	}

	QuitLooper(directory);
	for (TitledLooper* window : windows)
		QuitLooper(window);
}
BENCHMARK(BM_IncomingRequestHandledOnArrival);


BENCHMARK_MAIN();
