// The standard scripting conversation with an application of this team:
// window count, suites, title, frame and activity by index and by title,
// renaming, quitting, errors, and the way in that the transport uses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include "CapturingReplyRoute.h"
#include "ChildProcess.h"
#include "MessageDelivery.h"
#include "ReplyRoute.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"

namespace {

// Differs from the two suites of the kit's window and handler, so the suite test can tell the
// subclass's entry from the inherited ones.
const char* const kBrowserSuite = "suite/x-vnd.test-browser";


// A window with a fixed answer to a quit request. It also records which thread last ran its
// message handling, so a test can see whether a request went through a queue or straight in.
class BrowserWindow : public BWindow {
public:
	BrowserWindow(BRect frame, const char* title, bool declinesToQuit)
		:
		BWindow(frame, title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
		fDeclinesToQuit(declinesToQuit)
	{
	}

	bool QuitRequested() override
	{
		return !fDeclinesToQuit;
	}

	void MessageReceived(BMessage* message) override
	{
		// Noted before the base class handles the message and answers it, so a test that holds the
		// reply already sees the thread that produced it.
		lastThread = find_thread(NULL);
		BWindow::MessageReceived(message);
	}

	status_t GetSupportedSuites(BMessage* data) override
	{
		// Added before the base class adds its own suites, which puts the subclass first in the
		// list. The suite test compares the whole list in order.
		data->AddString("suites", kBrowserSuite);
		return BWindow::GetSupportedSuites(data);
	}

	// Atomic because the handling thread writes it while the test's thread may read it; -1 until a
	// message has arrived.
	std::atomic<thread_id> lastThread{-1};

private:
	bool fDeclinesToQuit;
};


struct WindowSpec {
	BRect frame;
	const char* title;
	bool declinesToQuit;
};

// The order is the window index, since SetUp creates the windows in this order. Titles and frames
// all differ, so an answer from the wrong window shows up. Only "Third" declines to quit.
const WindowSpec kWindows[] = {
	{BRect(10, 20, 310, 220), "First", false},
	{BRect(50, 60, 450, 360), "Second", false},
	{BRect(0, 0, 99, 49), "Third", true},
};


// Notes how many windows the application lists at the very moment the
// reply is handed over.
class WindowCountingRoute : public CapturingReplyRoute {
public:
	int32 WindowsAtReply() const { return fWindowsAtReply; }

protected:
	// Counted inside the delivery itself: a count taken after the waiting test wakes up could miss
	// a window that leaves the list only after its reply.
	void AtDelivery() override { fWindowsAtReply = be_app->CountWindows(); }

private:
	// Stays -1 until a reply has been handed over, which no real window count can be.
	std::atomic<int32> fWindowsAtReply{-1};
};


// Hands a request to the application as the transport does for a sender
// in another team that waits, and gives the route its reply will take.
std::shared_ptr<WindowCountingRoute>
DeliverFromOutside(BMessage request)
{
	auto route = std::make_shared<WindowCountingRoute>();
	// The delivery gets a heap copy of its own, which is not deleted here.
	BMessage* incoming = new BMessage(request);
	kits::MessageAccess::SetDelivered(*incoming, route, 1, true);
	EXPECT_EQ(kits::deliver_incoming_message(incoming,
		kits::kPreferredHandlerToken), B_OK);
	return route;
}


// Specifiers are resolved from the last one added, so the property goes in first and the window
// second: "Title" and then "Window" "Second" reads as the title of the window "Second". With a
// NULL property the request is for the window itself, as when it is asked to quit.
BMessage
NamedWindowRequest(uint32 what, const char* property, const char* title)
{
	BMessage request(what);
	if (property != NULL)
		request.AddSpecifier(property);
	request.AddSpecifier("Window", title);
	return request;
}


class ScriptingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The environment has to be in place before the application is constructed and connects to
		// anything.
		fEnvironment.Apply();
		fApplication = new BApplication("application/x-vnd.kits-scripting-test");
		for (const WindowSpec& spec : kWindows) {
			BrowserWindow* window = new BrowserWindow(spec.frame, spec.title,
				spec.declinesToQuit);
			fWindows.push_back(window);
			window->Show();
		}
		// The loop gets a thread of its own, so the test's thread is free to send requests and
		// block until they are answered.
		fRunner = std::thread([this] { fApplication->Run(); });
	}

	void TearDown() override
	{
		// Quit without asking: one window declines.
		ASSERT_TRUE(fApplication->Lock());
		fApplication->Quit();
		fApplication->Unlock();
		// The thread is still inside Run() until the loop ends, so the application may be deleted
		// only after the join.
		fRunner.join();
		delete fApplication;
	}

	// Sends to the application and waits for the answer; the application passes the request on to
	// a window when the specifiers name one. If sending fails, the test is marked as failed and
	// the reply comes back without a result.
	BMessage Ask(BMessage request)
	{
		BMessage reply;
		EXPECT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
		return reply;
	}

	TestEnvironment fEnvironment;
	BApplication* fApplication = nullptr;
	std::vector<BrowserWindow*> fWindows;
	std::thread fRunner;
};

}	// namespace


TEST_F(ScriptingTest, CountsWindowsAndListsSuitesSubclassFirst)
{
	BMessage count(B_COUNT_PROPERTIES);
	count.AddSpecifier("Window");
	BMessage reply = Ask(count);
	int32 windows;
	ASSERT_EQ(reply.FindInt32("result", &windows), B_OK);
	EXPECT_EQ(windows, 3);
	EXPECT_EQ(reply.what, (uint32)B_REPLY);
	EXPECT_FALSE(reply.HasName("error"));

	// Without a property the window specifier is the only one, so window 1 itself answers with its
	// suites.
	reply = Ask(WindowRequest(B_GET_SUPPORTED_SUITES, NULL, 1));
	EXPECT_EQ(Suites(reply), (std::vector<std::string>{kBrowserSuite,
		"suite/x-vnd.kits-window", "suite/x-vnd.kits-handler"}));

	// With no specifier at all the application answers for itself, and no window suite may appear.
	reply = Ask(BMessage(B_GET_SUPPORTED_SUITES));
	EXPECT_EQ(Suites(reply), (std::vector<std::string>{
		"suite/x-vnd.kits-application", "suite/x-vnd.kits-handler"}));
}


TEST_F(ScriptingTest, GivesTitleAndFrameByIndexAndByTitle)
{
	for (int32 i = 0; i < 3; i++) {
		SCOPED_TRACE(kWindows[i].title);
		for (bool byTitle : {false, true}) {
			auto request = [&](const char* property) {
				return byTitle
					? NamedWindowRequest(B_GET_PROPERTY, property, kWindows[i].title)
					: WindowRequest(B_GET_PROPERTY, property, i);
			};
			const char* title;
			BMessage reply = Ask(request("Title"));
			ASSERT_EQ(reply.FindString("result", &title), B_OK);
			// The string belongs to the reply, so it is compared before the next request
			// overwrites that reply.
			EXPECT_STREQ(title, kWindows[i].title);

			BRect frame;
			reply = Ask(request("Frame"));
			ASSERT_EQ(reply.FindRect("result", &frame), B_OK);
			EXPECT_EQ(frame, kWindows[i].frame);
		}
	}
}


TEST_F(ScriptingTest, SetsTitleAndActivity)
{
	BMessage rename = WindowRequest(B_SET_PROPERTY, "Title", 1);
	rename.AddString("data", "Renamed");
	BMessage reply = Ask(rename);
	EXPECT_EQ(reply.what, (uint32)B_REPLY);
	EXPECT_FALSE(reply.HasName("error"));

	const char* title;
	reply = Ask(WindowRequest(B_GET_PROPERTY, "Title", 1));
	ASSERT_EQ(reply.FindString("result", &title), B_OK);
	EXPECT_STREQ(title, "Renamed");
	reply = Ask(NamedWindowRequest(B_GET_PROPERTY, "Title", "Renamed"));
	EXPECT_EQ(reply.what, (uint32)B_REPLY);
	// The old title must stop working at once: windows are looked up by their present title, not
	// by the one they were created with.
	reply = Ask(NamedWindowRequest(B_GET_PROPERTY, "Title", "Second"));
	EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);

	// Shown windows may be active already; each setting shows in the get.
	for (bool wanted : {false, true, false}) {
		// Whichever state the window starts in, the sequence false, true, false makes it change
		// both ways.
		BMessage activate = WindowRequest(B_SET_PROPERTY, "Active", 2);
		activate.AddBool("data", wanted);
		EXPECT_EQ(Ask(activate).what, (uint32)B_REPLY);
		// Starts as the opposite of what is expected, so only a value really read from the reply
		// can pass.
		bool active = !wanted;
		reply = Ask(WindowRequest(B_GET_PROPERTY, "Active", 2));
		ASSERT_EQ(reply.FindBool("result", &active), B_OK);
		EXPECT_EQ(active, wanted);
	}
}


TEST_F(ScriptingTest, AnswersMistakesWithAnError)
{
	struct Case {
		const char* name;
		BMessage request;
		status_t error;
	};
	// Carries well-formed data, so the refusal is about the property and not about a missing
	// value.
	BMessage setFrame = WindowRequest(B_SET_PROPERTY, "Frame", 0);
	setFrame.AddRect("data", BRect(0, 0, 1, 1));
	// Names the windows as a property without picking one: they can be counted this way, but not
	// fetched.
	BMessage getWindows(B_GET_PROPERTY);
	getWindows.AddSpecifier("Window");
	BMessage appColour(B_GET_PROPERTY);
	appColour.AddSpecifier("Colour");
	// The valid indices are 0 to 2, so 3 is the first one past the end.
	const Case cases[] = {
		{"index past the last window", WindowRequest(B_GET_PROPERTY, "Title", 3),
			B_BAD_INDEX},
		{"negative index", WindowRequest(B_GET_PROPERTY, "Title", -1),
			B_BAD_INDEX},
		{"unknown title", NamedWindowRequest(B_GET_PROPERTY, "Title", "Nope"),
			B_NAME_NOT_FOUND},
		{"unknown window property",
			WindowRequest(B_GET_PROPERTY, "Colour", 0), B_BAD_SCRIPT_SYNTAX},
		{"unknown application property", appColour, B_BAD_SCRIPT_SYNTAX},
		{"setting the frame", setFrame, B_BAD_SCRIPT_SYNTAX},
		{"getting the windows", getWindows, B_BAD_SCRIPT_SYNTAX},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BMessage reply = Ask(test.request);
		EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
		int32 error;
		ASSERT_EQ(reply.FindInt32("error", &error), B_OK);
		EXPECT_EQ(error, test.error);
		const char* text;
		EXPECT_EQ(reply.FindString("message", &text), B_OK);
		EXPECT_FALSE(reply.HasName("result"));
	}
}


TEST_F(ScriptingTest, AWindowThatAgreesToQuitHasLeftTheListWhenTheAnswerComes)
{
	// Delivered through the counting route because Ask could count the windows only after the
	// reply had returned.
	auto route = DeliverFromOutside(WindowRequest(B_QUIT_REQUESTED, NULL, 0));
	BMessage reply;
	ASSERT_TRUE(route->WaitForReply(&reply));
	bool agreed = false;
	ASSERT_EQ(reply.FindBool("result", &agreed), B_OK);
	EXPECT_TRUE(agreed);
	// Three windows less the one that agreed.
	EXPECT_EQ(route->WindowsAtReply(), 2);
	const char* title;
	// The remaining windows move up: "Second" goes from index 1 to 0.
	reply = Ask(WindowRequest(B_GET_PROPERTY, "Title", 0));
	ASSERT_EQ(reply.FindString("result", &title), B_OK);
	EXPECT_STREQ(title, "Second");

	// "Third", now at index 1, declines and stays.
	reply = Ask(NamedWindowRequest(B_QUIT_REQUESTED, NULL, "Third"));
	// Declining is still a proper answer with a result. The variable holds true from the first
	// request, so false must come from this reply.
	ASSERT_EQ(reply.FindBool("result", &agreed), B_OK);
	EXPECT_FALSE(agreed);
	EXPECT_EQ(fApplication->CountWindows(), 2);
}


TEST_F(ScriptingTest, ARequestFromAnotherTeamIsHandledOnTheArrivingThread)
{
	// Once the application and the window are idle, a request that comes
	// in goes through the application and into the window on this thread.
	// A first request through both lets them finish what they had queued
	// (the display's first messages among it).
	Ask(WindowRequest(B_GET_PROPERTY, "Frame", 2));
	BrowserWindow* window = fWindows[2];
	// A negative locking thread means that nobody holds the looper. Both must be free, or the
	// request could not be handled directly on this thread.
	ASSERT_TRUE(WaitUntil([&] {
		return fApplication->LockingThread() < 0
			&& window->LockingThread() < 0; }, 10));

	auto route = DeliverFromOutside(WindowRequest(B_GET_PROPERTY, "Title", 2));
	BMessage reply;
	ASSERT_TRUE(route->WaitForReply(&reply));
	const char* title;
	ASSERT_EQ(reply.FindString("result", &title), B_OK);
	EXPECT_STREQ(title, "Third");
	// Had the request been queued, the window's own thread would be recorded here.
	EXPECT_EQ(window->lastThread, find_thread(NULL));
}
