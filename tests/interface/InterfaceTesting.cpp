/*
 * Gives the interface tests an application on the offscreen display, a window that logs message
 * codes, and input posted as messages. Messages are handled and noted on the window's thread while
 * the test waits on its own thread; a mutex and a condition variable guard the shared list of
 * codes. A test builds a layout, posts or scripts something, reads the codes and then quits the
 * window.
 */
#include "InterfaceTesting.h"

#include <chrono>
#include <cstdlib>

#include <Message.h>

RecordingWindow::RecordingWindow(BRect frame, const char* title, uint32 flags)
	:
	BWindow(frame, title, B_TITLED_WINDOW, flags)
{
}


void
RecordingWindow::MessageReceived(BMessage* message)
{
	if (onMessage)
		onMessage(message);
	// Noted only after the hook returns, so a code in the list means its hook has finished; a hook
	// that blocks keeps the list unchanged.
	Note(message->what);
	BWindow::MessageReceived(message);
}


void
RecordingWindow::Note(uint32 code)
{
	std::lock_guard<std::mutex> guard(fLock);
	fCodes.push_back(code);
	fChanged.notify_all();
}


std::vector<uint32>
RecordingWindow::WaitFor(size_t count)
{
	std::unique_lock<std::mutex> lock(fLock);
	// A timeout is no error here: the codes noted so far are returned, and the caller's comparison
	// fails instead of hanging.
	fChanged.wait_for(lock, std::chrono::seconds(10),
		[&] { return fCodes.size() >= count; });
	return fCodes;
}


std::vector<uint32>
RecordingWindow::Codes()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fCodes;
}


StatusLayout
StatusLayout::Make()
{
	StatusLayout layout;
	layout.window = new RecordingWindow(BRect(100, 80, 400, 200), "Tobrel Status");
	layout.background = new BView(layout.window->Bounds(), "tobrel status view",
		B_FOLLOW_ALL_SIDES, B_FULL_UPDATE_ON_RESIZE);
	layout.background->SetViewColor(kPanelGrey);
	layout.window->AddChild(layout.background);

	uint32 follow = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	layout.startStop = new BButton(kStartStopFrame, "tobrel button",
		"Start Wuffering", new BMessage('nagb'), follow, B_WILL_DRAW | B_NAVIGABLE);
	layout.startStop->MakeDefault(true);
	layout.background->AddChild(layout.startStop);
	layout.heading = new BStringView(kHeadingFrame, "status",
		"Wuffring Status!", follow, B_WILL_DRAW);
	layout.background->AddChild(layout.heading);
	layout.counter = new BStringView(kCounterFrame, "nagged windows",
		"0 Wuffered Windows", follow, B_WILL_DRAW);
	layout.background->AddChild(layout.counter);
	layout.about = new BButton(kAboutFrame, "about", "About Tobrel...",
		new BMessage(B_ABOUT_REQUESTED), follow, B_WILL_DRAW | B_NAVIGABLE);
	layout.background->AddChild(layout.about);
	layout.homepage = new BStringView(kHomepageFrame, "homepage",
		"Visit www.kelvorsmidt.example", follow, B_WILL_DRAW);
	layout.homepage->SetHighColor(kHomepageRed);
	layout.background->AddChild(layout.homepage);

	// Shown last, since this starts the window's thread; from here on the views may be touched
	// only with the window locked.
	layout.window->Show();
	return layout;
}


void
InterfaceTest::SetUp()
{
	fEnvironment.Apply();
	setenv("KITS_DISPLAY", "offscreen", 1);
	fApplication = new BApplication("application/x-vnd.kits-interface-test");
}


void
InterfaceTest::TearDown()
{
	delete fApplication;
}


void
InterfaceTest::QuitWindow(BWindow* window)
{
	// Quit needs the lock and deletes the window, so no Unlock follows and the pointer is dead
	// afterwards.
	if (window->Lock())
		window->Quit();
}


void
PostMouse(BWindow* window, uint32 what, BPoint where)
{
	BMessage message(what);
	message.AddPoint("where", where);
	message.AddInt32("buttons", what == B_MOUSE_UP ? 0 : B_PRIMARY_MOUSE_BUTTON);
	window->PostMessage(&message);
}


void
PostKey(BWindow* window, const char* bytes)
{
	BMessage message(B_KEY_DOWN);
	message.AddString("bytes", bytes);
	window->PostMessage(&message);
}

