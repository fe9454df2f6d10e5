// What the status window's tests share.
//
// The window is tested in this process, on the offscreen display, against
// an application that stands in for the program's: NagApplication's members
// are defined here as the window needs them (no files are read and no
// watcher runs), and the application writes down, in order, the code of
// every message the window posts to it and every StopWatcherForGood call.
// Its loop runs on a thread of the test, so the window's posts are handled
// as they would be in the program.
#ifndef STATUS_WINDOW_TESTING_H
#define STATUS_WINDOW_TESTING_H

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>

#include "NagWorld.h"
#include "NagWindow.h"
#include "TestEnvironment.h"

// Written down when the window parks the watcher for good.
const uint32 kParkedForGood = 'park';

// The application's side: what the window posts to be_app.
class RecordingApplication : public NagApplication {
public:
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// The codes the window can post ('stop', 'rsum', B_QUIT_REQUESTED) and
	// kParkedForGood, in the order they reached the application.
	std::vector<uint32> Posted();
	void ClearPosted();
	void Note(uint32 code);
};

// An application of its own in a private folder on the offscreen display,
// its loop running; and the status window made as the program makes it.
class StatusWindowTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A status window with the program's frame and the label, shown.
	NagWindow* MakeWindow(const char* label = "Start Wuffering");

	// Returns once the window has handled everything posted to it so far
	// and the application everything the window posted meanwhile.
	void Settle(NagWindow* window);

	// Posts count 'nags' notices and keeps the process's total in
	// sNoticesSent: the count lives on across windows, as it does in the
	// program, so every expectation is made from that total.
	void PostNotices(NagWindow* window, int count);
	static std::string CounterTextFor(int total);

	// The counter line and the Start/Stop label, asked through scripting
	// as hey asks them.
	static std::string Counter(NagWindow* window);
	static std::string Label(NagWindow* window);

	TestEnvironment fEnvironment;
	RecordingApplication* fApplication = nullptr;
	std::thread fLoop;
	static int sNoticesSent;
};

#endif // STATUS_WINDOW_TESTING_H
