#include "BrowserSimApp.h"

#include <algorithm>
#include <cstring>

#include <Message.h>

#include "BrowserWindow.h"
#include "MessageDelivery.h"
#include "ReplyRoute.h"
#include "RewrittenReplyRoute.h"

namespace {

// Marks a message that has been held back and delivered again, so that it
// is neither logged nor held a second time.
const char* const kReleasedField = "browsersim:released";


bool
IsScriptingCommand(uint32 what)
{
	switch (what) {
		case B_GET_PROPERTY:
		case B_SET_PROPERTY:
		case B_COUNT_PROPERTIES:
		case B_CREATE_PROPERTY:
		case B_DELETE_PROPERTY:
		case B_EXECUTE_PROPERTY:
		case B_GET_SUPPORTED_SUITES:
			return true;
		default:
			return false;
	}
}


// A message held back; delivered to the application again when its time
// comes, with its reply route, as if it had only just arrived.
class HeldMessage : public SimTimer::Job {
public:
	explicit HeldMessage(BMessage* message) : fMessage(message) {}
	~HeldMessage() override { delete fMessage; }

	void Run() override
	{
		BMessage* message = fMessage;
		fMessage = nullptr;
		kits::deliver_incoming_message(message, kits::kPreferredHandlerToken);
	}

private:
	BMessage* fMessage;
};


// A window of --later: posted to the application when its time comes.
class LaterWindow : public SimTimer::Job {
public:
	LaterWindow(BApplication* application, const SimWindowSpec& spec)
		: fApplication(application), fSpec(spec) {}

	void Run() override
	{
		BMessage open(kMsgOpenWindow);
		open.AddString("title", fSpec.title.c_str());
		open.AddRect("frame", fSpec.frame);
		open.AddBool("plain", !fSpec.browser);
		fApplication->PostMessage(&open);
	}

private:
	BApplication* fApplication;
	SimWindowSpec fSpec;
};

} // namespace


BrowserSimApp::BrowserSimApp(const SimOptions& options)
	:
	BApplication(options.signature.c_str()),
	fOptions(options),
	fLog(std::make_shared<RequestLog>()),
	fHostileTo(std::make_shared<SenderFilter>(options.hostileTo))
{
}


BrowserSimApp::~BrowserSimApp()
{
	StopTimer();
}


status_t
BrowserSimApp::Prepare(std::string* error)
{
	if (fOptions.logPath.empty())
		return B_OK;
	status_t status = fLog->Open(fOptions.logPath.c_str(), fOptions.logTimes);
	if (status != B_OK)
		*error = "cannot write the log " + fOptions.logPath;
	return status;
}


void
BrowserSimApp::ReadyToRun()
{
	for (const SimWindowSpec& spec : fOptions.windows)
		_OpenWindow(spec);
	for (const SimWindowSpec& spec : fOptions.later) {
		fTimer.Schedule((bigtime_t)spec.delayMs * 1000,
			std::make_unique<LaterWindow>(this, spec));
	}
}


void
BrowserSimApp::MessageReceived(BMessage* message)
{
	if (message->what == kMsgOpenWindow) {
		_OpenWindowNow(message);
		return;
	}
	BApplication::MessageReceived(message);
}


void
BrowserSimApp::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Messages with specifiers were seen in ResolveSpecifier already.
	if (message->CountSpecifiers() == 0 && IsScriptingCommand(message->what)
		&& !_Arrived(message))
		return;
	BApplication::DispatchMessage(message, handler);
}


BHandler*
BrowserSimApp::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	// The first step of the resolution is the one at the top of the stack;
	// later steps of the same message (after a pop here) are not arrivals.
	if (index == message->CountSpecifiers() - 1) {
		if (!_Arrived(message))
			return NULL;
		_RewriteReplyOf(message);
	}
	return BApplication::ResolveSpecifier(message, index, specifier, what,
		property);
}


bool
BrowserSimApp::QuitRequested()
{
	return true;
}


void
BrowserSimApp::StopTimer()
{
	fTimer.Stop();
}


bool
BrowserSimApp::_Arrived(BMessage* message)
{
	if (message->HasName(kReleasedField))
		return true;
	const std::vector<uint32>& codes = fOptions.logCodes;
	if (codes.empty() || std::find(codes.begin(), codes.end(), message->what) != codes.end())
		fLog->Write(*message, _TargetWindowNumber(*message));
	if (fOptions.replyDelayMs <= 0 || !fHostileTo->Matches(message->SourceTeam()))
		return true;

	// The copy takes over the duty to reply; what is left here is answered
	// by nobody, and the looper lets it go.
	BMessage* held = new BMessage(*message);
	kits::MessageAccess::MoveReplyRoute(*message, *held);
	held->AddBool(kReleasedField, true);
	fTimer.Schedule((bigtime_t)fOptions.replyDelayMs * 1000,
		std::make_unique<HeldMessage>(held));
	return false;
}


void
BrowserSimApp::_RewriteReplyOf(BMessage* message)
{
	ReplyFault::Request request;
	int32 windowIndex;
	if (fOptions.replyFaults.empty()
		|| !ReplyFault::Classify(*message, &request, &windowIndex)
		|| !fHostileTo->Matches(message->SourceTeam()))
		return;
	for (const ReplyFault& fault : fOptions.replyFaults) {
		if (fault.Which() == request) {
			RewrittenReplyRoute::Install(*message, fault);
			return;
		}
	}
}


std::string
BrowserSimApp::_TargetWindowNumber(const BMessage& message) const
{
	BMessage specifier;
	const char* property;
	int32 index;
	if (!fOptions.logWindows
		|| message.SpecifierAt(message.CountSpecifiers() - 1, &specifier) != B_OK
		|| specifier.what != B_INDEX_SPECIFIER
		|| specifier.FindString("property", &property) != B_OK
		|| strcmp(property, "Window") != 0
		|| specifier.FindInt32("index", &index) != B_OK)
		return "";
	// The application is locked while a message is resolved, so the list
	// of windows holds still.
	BrowserWindow* window = dynamic_cast<BrowserWindow*>(WindowAt(index));
	return window != nullptr ? " @" + std::to_string(window->Number()) : " @none";
}


BrowserWindow*
BrowserSimApp::_OpenWindow(const SimWindowSpec& spec)
{
	BrowserWindow* window = new BrowserWindow(spec.title.c_str(), spec.frame,
		spec.browser, fOptions.declineQuit || spec.declineQuit,
		spec.withheld.c_str(), spec.faults, fHostileTo);
	if (fOptions.logWindows)
		window->LogEvents(fLog, ++fWindowsOpened);
	window->Show();
	// Nobody else makes the stand-in active when no window manager gives
	// its windows the focus.
	if (window->Lock()) {
		window->Activate(true);
		window->Unlock();
	}
	return window;
}


void
BrowserSimApp::_OpenWindowNow(BMessage* message)
{
	SimWindowSpec spec;
	const char* title = "";
	message->FindString("title", &title);
	spec.title = title;
	if (message->FindRect("frame", &spec.frame) != B_OK)
		spec.frame = BRect(50, 50, 450, 350);
	bool plain = false;
	message->FindBool("plain", &plain);
	spec.browser = !plain;

	_OpenWindow(spec);
	bigtime_t shown = system_time();
	if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		reply.AddInt32("index", CountWindows() - 1);
		reply.AddInt64("shown", shown);
		message->SendReply(&reply);
	}
}
