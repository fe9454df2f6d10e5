// The stand-in browser's application: opens its windows, logs every
// scripting message as it arrives, and, when asked to, holds each one back
// before it is answered.
//
// Every scripting message from outside comes to the application first (its
// last specifier names a window, or it is aimed at the application itself),
// and is logged there at the start of its resolution, on whichever thread
// dispatches it: the application's own, or a transport thread that handles
// it at once while the application is idle. Both take the application's
// lock, so the lines keep the order of arrival. There, too, a request
// whose reply is to be rewritten (--bad-reply, --claim-count) gets the route
// that rewrites it; a window of --bad-window does the same for its own.
#ifndef BROWSER_SIM_APP_H
#define BROWSER_SIM_APP_H

#include <memory>

#include <Application.h>

#include "RequestLog.h"
#include "SenderFilter.h"
#include "SimOptions.h"
#include "SimTimer.h"

class BrowserWindow;

// Opens a window now (see SimOptions::Usage).
const uint32 kMsgOpenWindow = 'bsop';

class BrowserSimApp : public BApplication {
public:
	explicit BrowserSimApp(const SimOptions& options);
	virtual ~BrowserSimApp();

	// B_OK, or an error with a reason when the log cannot be opened.
	status_t Prepare(std::string* error);

	virtual void ReadyToRun();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	// Always agrees: the windows that are left are quit whatever they would
	// answer, so a stand-in told to decline quitting still ends.
	virtual bool QuitRequested();

	// Drops the windows not yet opened and the messages held back (their
	// senders get B_NO_REPLY). Called once Run has returned.
	void StopTimer();

private:
	// Logs a scripting message on its arrival and, with a reply delay,
	// takes it away to be delivered again later. True when the message
	// goes on now.
	bool _Arrived(BMessage* message);
	// Puts the reply fault of --bad-reply or --claim-count that applies to
	// a request of the scan, if any, on its way back.
	void _RewriteReplyOf(BMessage* message);
	// " @3" for a request whose window specifier reaches window 3 (with
	// --log-windows), else nothing.
	std::string _TargetWindowNumber(const BMessage& message) const;
	BrowserWindow* _OpenWindow(const SimWindowSpec& spec);
	void _OpenWindowNow(BMessage* message);

	SimOptions fOptions;
	// Shared with the windows that log their coming and going.
	std::shared_ptr<RequestLog> fLog;
	int32 fWindowsOpened = 0;
	SimTimer fTimer;
	// Shared with the windows, which may outlive this object's members.
	std::shared_ptr<SenderFilter> fHostileTo;
};

#endif // BROWSER_SIM_APP_H
