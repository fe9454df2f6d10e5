#include <Application.h>

#include <assert.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include "HandlerRegistry.h"
#include "LocalReplyRoute.h"
#include "LooperAccess.h"
#include "LooperRegistry.h"
#include "LooperState.h"
#include "MessageDelivery.h"
#include "SafePoint.h"
#include "Scripting.h"
#include "SessionLink.h"
#include "WindowList.h"

using namespace kits;

BApplication* be_app = NULL;
BMessenger be_app_messenger;

namespace {

// How long the application waits for each window to answer a quit request,
// and for its windows to be gone when it is destroyed.
const bigtime_t kWindowQuitWait = 3000000;
// How long a window that another thread has made, and not shown yet, is
// given to start running before it is asked as one that never ran.
const bigtime_t kMakerShowWait = 500000;


bool
is_direct_window_count(BMessage* message)
{
	int32 index;
	int32 what;
	const char* property;
	return message->what == B_COUNT_PROPERTIES
		&& message->GetCurrentSpecifier(&index, NULL, &what, &property) == B_OK
		&& what == B_DIRECT_SPECIFIER && property != NULL
		&& strcmp(property, "Window") == 0;
}


// Asks a running window, through its queue, whether it agrees to quit. A
// window busy for longer than kWindowQuitWait (inside a box of its own that
// waits for the user, or a long handler) has its request taken back if it
// has not come to it yet, so that the "no" told now stays true; a request
// it has taken is answered in a moment, and that answer is waited for.
bool
ask_running_window(std::shared_ptr<LooperState> looper, int32 token,
	BWindow* window)
{
	auto waiting = std::make_shared<LocalReplyRoute>();
	status_t status = MessageDelivery::Post(looper,
		new BMessage(B_QUIT_REQUESTED), token, waiting);
	// Gone before it could be asked.
	if (status != B_OK)
		return true;
	BMessage* withdrawn = nullptr;
	{
		BlockingWait wait;
		if (waiting->Wait(kWindowQuitWait) == B_TIMED_OUT) {
			withdrawn = looper->Withdraw(waiting.get());
			if (withdrawn == nullptr)
				waiting->Wait(B_INFINITE_TIMEOUT);
		}
	}
	if (withdrawn != nullptr) {
		delete withdrawn;
		return false;
	}
	BMessage reply;
	waiting->TakeReply(&reply);
	bool agreed;
	if (reply.what == B_REPLY && reply.FindBool("result", &agreed) == B_OK)
		return agreed;
	// Dropped unanswered: it agreed if it has gone.
	return !WindowList::Default().Contains(window);
}


// Asks one window whether it agrees to quit. A running window answers on
// its own thread; one that never ran is asked here, with its lock. A window
// that has gone meanwhile counts as having agreed. A window that another
// thread has just made (a box that a window opens and runs at once) is
// about to be shown by that thread: it is given a moment to run, since
// deleting it here would pull it away from under its maker.
bool
ask_window_to_quit(BWindow* window)
{
	int32 token;
	std::shared_ptr<LooperState> looper;
	if (!HandlerRegistry::Default().Locate(window, &token, &looper)
		|| looper == nullptr)
		return true;

	if (!looper->IsRunning() && looper->Maker() != current_thread_id()) {
		BlockingWait wait;
		looper->WaitUntilRunning(kMakerShowWait);
	}
	if (!looper->IsRunning()) {
		if (looper->Lock(kWindowQuitWait) != B_OK)
			return looper->IsClosed();
		// Shown while this thread waited for the lock.
		if (looper->IsRunning()) {
			looper->Unlock();
			return ask_running_window(std::move(looper), token, window);
		}
		if (!window->QuitRequested()) {
			looper->Unlock();
			return false;
		}
		window->Quit();
		return true;
	}
	return ask_running_window(std::move(looper), token, window);
}

}	// namespace


BApplication::BApplication(const char* signature)
	:
	BLooper(signature)
{
	Init(signature);
	// Nobody could ever reach this team or ask it to quit: it ends, having
	// said why, rather than run as if all were well.
	if (!TakesPartInTheSession(fInitStatus))
		SessionLink::EndTeam(1);
}


BApplication::BApplication(const char* signature, status_t* error)
	:
	BLooper(signature)
{
	Init(signature);
	if (error != NULL)
		*error = fInitStatus;
}


bool
BApplication::TakesPartInTheSession(status_t status)
{
	// A registrar that does not answer (yet) leaves the team on its own,
	// reachable by its team id; it registers once the registrar answers.
	return status == B_OK || status == B_TIMED_OUT
		|| status == B_ENTRY_NOT_FOUND;
}


void
BApplication::Init(const char* signature)
{
	assert(be_app == NULL && "one BApplication per team");
	be_app = this;
	fState->AdoptThread(current_thread_id());
	// Known as the application before the session starts: messages may
	// arrive from other teams from then on (they wait in the queue for Run).
	LooperRegistry::Default().SetApplication(fState, signature);
	be_app_messenger = BMessenger(NULL, this);

	if (signature == NULL || strncasecmp(signature, "application/", 12) != 0) {
		SessionLink::Say(std::string("\"") + (signature != NULL ? signature : "")
			+ "\" is no application signature (application/...)");
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// A second instance that the registrar refuses once it answers ends
	// as the application asked to quit.
	fInitStatus = SessionLink::Default().Begin(signature, [this] { Quit(); });
}


BApplication::~BApplication()
{
	CloseQueue();
	QuitRemainingWindows();
	SessionLink::Default().End();
	LooperRegistry::Default().SetApplication(nullptr, NULL);
	be_app_messenger = BMessenger();
	be_app = NULL;
}


void
BApplication::QuitRemainingWindows()
{
	for (BWindow* window : WindowList::Default().Snapshot()) {
		// Through the registry: the window may have gone meanwhile.
		if (LooperAccess::Lock(window, kWindowQuitWait) != B_OK)
			continue;
		if (!WindowList::Default().Contains(window)) {
			// It is quitting by itself already.
			window->Unlock();
			continue;
		}
		window->Quit();
	}
	// Windows that quit on their own threads may still be on their way out.
	BlockingWait wait;
	WindowList::Default().WaitUntilAllDestroyed(kWindowQuitWait);
}


status_t
BApplication::InitCheck() const
{
	return fInitStatus;
}


thread_id
BApplication::Run()
{
	RunOnCallingThread(new BMessage(B_READY_TO_RUN));
	return Thread();
}


void
BApplication::Quit()
{
	// The loop ends after the message being handled, or, from another
	// thread, once the lock is free; the object stays for main to destroy.
	fState->AskQuit();
}


bool
BApplication::QuitRequested()
{
	// The window made last is asked first: a box that a window has opened
	// and waits for (an alert run with Go) closes before that window is
	// asked, so the window is free to answer.
	std::vector<BWindow*> windows = WindowList::Default().Snapshot();
	bool allAgreed = true;
	for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
		if (!ask_window_to_quit(*window))
			allAgreed = false;
	}
	return allAgreed;
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_READY_TO_RUN && handler == this) {
		ReadyToRun();
		return;
	}
	BLooper::DispatchMessage(message, handler);
}


void
BApplication::MessageReceived(BMessage* message)
{
	if (is_direct_window_count(message)) {
		BMessage reply(B_REPLY);
		reply.AddInt32("result", CountWindows());
		message->SendReply(&reply);
		return;
	}
	BLooper::MessageReceived(message);
}


BHandler*
BApplication::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	if (property == NULL || strcmp(property, "Window") != 0)
		return BLooper::ResolveSpecifier(message, index, specifier, what,
			property);

	BWindow* window = NULL;
	switch (what) {
		case B_DIRECT_SPECIFIER:
			if (message->what == B_COUNT_PROPERTIES)
				return this;
			break;

		case B_INDEX_SPECIFIER:
		case B_REVERSE_INDEX_SPECIFIER:
		{
			int32 windowIndex;
			if (specifier->FindInt32("index", &windowIndex) != B_OK)
				break;
			window = WindowList::Default().At(windowIndex,
				what == B_REVERSE_INDEX_SPECIFIER);
			if (window == NULL) {
				reply_script_error(message, B_BAD_INDEX,
					"no window has that index");
				return NULL;
			}
			message->PopSpecifier();
			return window;
		}

		case B_NAME_SPECIFIER:
		{
			const char* title;
			if (specifier->FindString("name", &title) != B_OK)
				break;
			window = WindowList::Default().FindByTitle(title);
			if (window == NULL) {
				reply_script_error(message, B_NAME_NOT_FOUND,
					"no window has that title");
				return NULL;
			}
			message->PopSpecifier();
			return window;
		}
	}
	reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
		"Window is not understood in that form");
	return NULL;
}


status_t
BApplication::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", kApplicationSuite);
	if (status != B_OK)
		return status;
	return BLooper::GetSupportedSuites(data);
}


int32
BApplication::CountWindows() const
{
	return WindowList::Default().Count();
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	return WindowList::Default().At(index);
}
