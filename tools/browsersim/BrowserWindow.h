// A window of the stand-in browser. A browser window names the browser-window
// suite as its first scripting suite, before the standard window suites; a
// plain window names only those.
#ifndef BROWSER_WINDOW_H
#define BROWSER_WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include <Window.h>

#include "ReplyFault.h"

class RequestLog;
class SenderFilter;

class BrowserWindow : public BWindow {
public:
	static const char* const kBrowserSuite;

	// withheld: a property whose get is answered with an error (NULL or ""
	// for none). faults: the requests of the scan at this window whose
	// replies are rewritten, for the senders that faultsFor matches (null:
	// every sender).
	BrowserWindow(const char* title, BRect frame, bool browser,
		bool declineQuit, const char* withheld = NULL,
		const std::vector<ReplyFault>& faults = {},
		std::shared_ptr<SenderFilter> faultsFor = nullptr);

	// False when the window declines to quit.
	// With a log of the windows: the window's number, logged as it opens
	// and as it agrees to quit.
	void LogEvents(std::shared_ptr<RequestLog> log, int32 number);
	int32 Number() const { return fNumber; }

	virtual void Show();
	virtual bool QuitRequested();
	virtual status_t GetSupportedSuites(BMessage* data);
	// Puts the rewriting route on a request that one of the faults names,
	// then handles it as usual.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);

private:
	const bool fBrowser;
	const bool fDeclineQuit;
	const std::string fWithheld;
	const std::vector<ReplyFault> fFaults;
	const std::shared_ptr<SenderFilter> fFaultsFor;
	std::shared_ptr<RequestLog> fEventLog;
	int32 fNumber = 0;
};

#endif // BROWSER_WINDOW_H
