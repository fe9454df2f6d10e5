/*
 * Answers the scripting requests of one window and alters the answers where the constructor's
 * arguments ask for it. DispatchMessage may swap the reply route of a request, ResolveSpecifier
 * may answer a get with an error, and BWindow handles the rest. LogEvents has to run before Show,
 * because Show writes its opening line only when a log is already set.
 */
#include "BrowserWindow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <Message.h>

#include "RequestLog.h"
#include "RewrittenReplyRoute.h"
#include "SenderFilter.h"

const char* const BrowserWindow::kBrowserSuite
	= "suite/x-vnd.opera-browserwindow";


BrowserWindow::BrowserWindow(const char* title, BRect frame, bool browser,
		bool declineQuit, const char* withheld,
		const std::vector<ReplyFault>& faults,
		std::shared_ptr<SenderFilter> faultsFor)
	:
	BWindow(frame, title, B_TITLED_WINDOW, 0),
	fBrowser(browser),
	fDeclineQuit(declineQuit),
	fWithheld(withheld != NULL ? withheld : ""),
	fFaults(faults),
	fFaultsFor(std::move(faultsFor))
{
}


void
BrowserWindow::LogEvents(std::shared_ptr<RequestLog> log, int32 number)
{
	fEventLog = std::move(log);
	fNumber = number;
}


void
BrowserWindow::Show()
{
	BWindow::Show();
	if (fEventLog == nullptr)
		return;
	BRect frame = Frame();
	char edges[96];
	snprintf(edges, sizeof(edges), "(%g, %g, %g, %g)", frame.left, frame.top,
		frame.right, frame.bottom);
	std::string title = "\"";
	for (const char* c = Title(); *c != '\0'; c++) {
		// Escaped so that the closing quote can be told apart: a"b is logged as "a\"b".
		if (*c == '"' || *c == '\\')
			title += '\\';
		title += *c;
	}
	fEventLog->WriteLine("open " + std::to_string(fNumber) + " " + title
		+ "\" " + edges);
}


bool
BrowserWindow::QuitRequested()
{
	// A window that declines stays, so it writes no "gone" line.
	if (fDeclineQuit)
		return false;
	if (fEventLog != nullptr)
		fEventLog->WriteLine("gone " + std::to_string(fNumber));
	return true;
}


status_t
BrowserWindow::GetSupportedSuites(BMessage* data)
{
	if (fBrowser) {
		status_t status = data->AddString("suites", kBrowserSuite);
		if (status != B_OK)
			return status;
	}
	return BWindow::GetSupportedSuites(data);
}


BHandler*
BrowserWindow::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	// Property names are compared with case. The error is sent here, and NULL ends the resolution.
	if (!fWithheld.empty() && message->what == B_GET_PROPERTY
		&& what == B_DIRECT_SPECIFIER && strcmp(property, fWithheld.c_str()) == 0) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		reply.AddInt32("error", B_ERROR);
		reply.AddString("message", "this window does not tell");
		message->SendReply(&reply);
		return NULL;
	}
	return BWindow::ResolveSpecifier(message, index, specifier, what, property);
}


void
BrowserWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	ReplyFault::Request request;
	int32 windowIndex;
	// The sender is checked last, which spares other messages the roster look-up.
	if (!fFaults.empty()
		&& ReplyFault::Classify(*message, &request, &windowIndex)
		&& (fFaultsFor == nullptr || fFaultsFor->Matches(message->SourceTeam()))) {
		// The first fault for the request wins; a second route is not stacked on it.
		for (const ReplyFault& fault : fFaults) {
			if (fault.Which() == request) {
				RewrittenReplyRoute::Install(*message, fault);
				break;
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}
