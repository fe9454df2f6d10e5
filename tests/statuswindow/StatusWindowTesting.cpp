/*
 * Runs a recording application's loop on a second thread while the test thread makes windows and
 * questions them by scripting. Codes enter one shared log from two places: DispatchMessage, on the
 * loop's thread, and StopWatcherForGood, on its caller's. SetUp empties the log before the loop
 * starts, and a test calls Settle before it reads Posted, or late messages may be missing from it.
 */
#include "StatusWindowTesting.h"

#include <cstdlib>
#include <mutex>

#include <Application.h>
#include <Messenger.h>

namespace {

const char* const kTestSignature = "application/x-vnd.tobrel-statuswindow-test";

// What the application has been posted. Never destroyed: the loop's thread
// may still note something while the process exits.
struct PostedLog {
	std::mutex lock;
	std::vector<uint32> codes;
};

PostedLog& sPosted = *new PostedLog;


bool
IsNoted(uint32 code)
{
	return code == kMsgStopWatcher || code == kMsgResumeWatcher
		|| code == B_QUIT_REQUESTED || code == kParkedForGood;
}


std::string
AskText(NagWindow* window, const char* property, const char* view)
{
	// Specifiers are resolved from the last one added back to the first: the background view, then
	// the named view in it, then the property.
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier(property);
	request.AddSpecifier("View", view);
	request.AddSpecifier("View", "tobrel status view");
	BMessage reply;
	const char* text = NULL;
	if (BMessenger(window).SendMessage(&request, &reply) != B_OK
		|| reply.FindString("result", &text) != B_OK)
		return "<no answer>";
	// The text belongs to the reply, so it is copied into the returned string before the reply
	// goes.
	return text;
}

} // namespace


// NagApplication as the status window sees it: the object be_app points
// at, whose StopWatcherForGood the window calls before it agrees to quit.

NagApplication::NagApplication()
	:
	BApplication(kTestSignature),
	fWatcherThread(-1),
	fStatusWindow(NULL)
{
}


void
NagApplication::MessageReceived(BMessage* message)
{
	BApplication::MessageReceived(message);
}


void
NagApplication::StopWatcherForGood()
{
	// This cast holds only because SetUp creates the application as a RecordingApplication.
	static_cast<RecordingApplication*>(this)->Note(kParkedForGood);
}


void
RecordingApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Noted before it is handled, so a B_QUIT_REQUESTED that is dropped below is still in the log.
	if (IsNoted(message->what))
		Note(message->what);
	// A quit request is only written down: the loop goes on until the
	// test ends it.
	if (message->what == B_QUIT_REQUESTED)
		return;
	NagApplication::DispatchMessage(message, handler);
}


std::vector<uint32>
RecordingApplication::Posted()
{
	std::lock_guard<std::mutex> guard(sPosted.lock);
	return sPosted.codes;
}


void
RecordingApplication::ClearPosted()
{
	std::lock_guard<std::mutex> guard(sPosted.lock);
	sPosted.codes.clear();
}


void
RecordingApplication::Note(uint32 code)
{
	std::lock_guard<std::mutex> guard(sPosted.lock);
	sPosted.codes.push_back(code);
}


int StatusWindowTest::sNoticesSent = 0;


void
StatusWindowTest::SetUp()
{
	fEnvironment.Apply();
	setenv("KITS_DISPLAY", "offscreen", 1);
	fApplication = new RecordingApplication;
	fApplication->ClearPosted();
	RecordingApplication* application = fApplication;
	fLoop = std::thread([application] { application->Run(); });
}


void
StatusWindowTest::TearDown()
{
	// Quit is called directly because a posted B_QUIT_REQUESTED would only be noted. The join must
	// come before the delete, as Run still uses the object until it returns.
	fApplication->Quit();
	fLoop.join();
	// Quits the windows that are left.
	delete fApplication;
}


NagWindow*
StatusWindowTest::MakeWindow(const char* label)
{
	NagWindow* window = new NagWindow(BRect(100, 80, 400, 200), label);
	window->Show();
	return window;
}


void
StatusWindowTest::Settle(NagWindow* window)
{
	BMessage title(B_GET_PROPERTY);
	title.AddSpecifier("Title");
	BMessage reply;
	// The order matters: once the window has replied, its earlier posts are already queued at the
	// application, ahead of the count request sent next.
	EXPECT_EQ(BMessenger(window).SendMessage(&title, &reply), B_OK);
	BMessage count(B_COUNT_PROPERTIES);
	count.AddSpecifier("Window");
	EXPECT_EQ(BMessenger(fApplication).SendMessage(&count, &reply), B_OK);
}


void
StatusWindowTest::PostNotices(NagWindow* window, int count)
{
	for (int i = 0; i < count; i++) {
		ASSERT_EQ(window->PostMessage(kMsgNagNotice), B_OK);
		sNoticesSent++;
	}
}


std::string
StatusWindowTest::CounterTextFor(int total)
{
	return std::to_string(total) + " Wuffered Windows";
}


std::string
StatusWindowTest::Counter(NagWindow* window)
{
	return AskText(window, "Text", "nagged windows");
}


std::string
StatusWindowTest::Label(NagWindow* window)
{
	return AskText(window, "Label", "tobrel button");
}
