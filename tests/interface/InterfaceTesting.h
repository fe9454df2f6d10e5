// What the interface tests share: an application in a private folder on the
// offscreen display, a window that writes down the messages it handles, and
// a window laid out as the status window is.
#ifndef INTERFACE_TESTING_H
#define INTERFACE_TESTING_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <Application.h>
#include <Button.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include "StatusWindowLayout.h"
#include "TestEnvironment.h"

// A window that notes the code of every message it gets in MessageReceived
// (after running the hook, if one is set).
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title,
		uint32 flags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE);

	virtual void MessageReceived(BMessage* message);

	// Runs on the window's thread for each message before it is noted.
	std::function<void(BMessage*)> onMessage;

	// Waits (a few seconds at most) until count codes have been noted.
	std::vector<uint32> WaitFor(size_t count);
	std::vector<uint32> Codes();
	void Note(uint32 code);

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<uint32> fCodes;
};

// The status window's layout (StatusWindowLayout.h): a background of
// (219, 219, 219), the default Start/Stop button ('nagb'), three string views
// (the last in red) and the About button (B_ABOUT_REQUESTED). Shown, with its
// thread running.
struct StatusLayout {
	RecordingWindow* window;
	BView* background;
	BButton* startStop;
	BStringView* heading;
	BStringView* counter;
	BButton* about;
	BStringView* homepage;

	static StatusLayout Make();
};

// An application of its own in a private folder, on the offscreen display.
class InterfaceTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Quits the window from this thread and waits until it has gone.
	static void QuitWindow(BWindow* window);

	TestEnvironment fEnvironment;
	BApplication* fApplication = nullptr;
};

// Posts a mouse message to the window at the point (window coordinates).
void PostMouse(BWindow* window, uint32 what, BPoint where);
void PostKey(BWindow* window, const char* bytes);

#endif // INTERFACE_TESTING_H
