/*
 * Asks the active application about its windows, one blocking request at a time, and sends a quit
 * request to those the rules select. Run picks the matching settings entries, _Scan gets the
 * window count, and _ScanIndex takes one index through suites, title and frame to the verdict. The
 * steps share one CallObjects: each answer overwrites the same reply, so a step must take what it
 * needs before the next request goes out.
 */
#include "WindowScanner.h"

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "CompiledWindowRules.h"
#include "MessageCodes.h"
#include "NagSettings.h"
#include "WindowRequests.h"

namespace {

status_t
SendAndWait(const BMessenger& messenger, BMessage* request, BMessage* reply)
{
	// The status tells only whether an answer came; an answer that reports an error still gives
	// B_OK here, so callers must also look for the field they need.
	return messenger.SendMessage(request, reply, B_INFINITE_TIMEOUT,
		B_INFINITE_TIMEOUT);
}

} // namespace


// The objects of one call, made once and reused by every scan of the call.
// Making them allocates nothing; their first use does.
struct WindowScanner::CallObjects {
	BMessage reply;
	BMessage suitesRequest{B_GET_SUPPORTED_SUITES};
	BMessage titleRequest{B_GET_PROPERTY};
	BMessage frameRequest{B_GET_PROPERTY};
	BMessage notice{kMsgNagNotice};
	bool close = false;
	BRect frame;
};


WindowScanner::WindowScanner(const BString& settingsText,
		const CompiledWindowRules& rules, const char* browserSuite,
		BLooper* noticeTarget)
	:
	fSettingsText(settingsText),
	fRules(rules),
	fBrowserSuite(browserSuite),
	fNoticeTarget(noticeTarget)
{
}


void
WindowScanner::Run(const app_info& record) const
{
	CallObjects call;
	KeyLineLookup entries = NagSettings(fSettingsText).NagAppEntries();
	KeyLineLookup::Entry entry;
	while (entries.Next(&entry)) {
		// No break after a match: two entries with the same signature scan the application twice.
		if (entry.ValueEquals(record.signature))
			_Scan(record, call);
	}
}


void
WindowScanner::_Scan(const app_info& record, CallObjects& call) const
{
	BMessenger messenger(record.signature, record.team);
	BMessage countRequest(B_COUNT_PROPERTIES);
	WindowRequests::MakeCount(&countRequest);
	if (SendAndWait(messenger, &countRequest, &call.reply) != B_OK)
		return;
	int32 windowCount;
	if (!WindowRequests::ReadCount(call.reply, &windowCount))
		return;

	// The count stays as first read; once windows have closed, the last indices may name none, and
	// _ScanIndex gives up on an index at the first answer that fails.
	for (int32 index = 0; index < windowCount; index++)
		_ScanIndex(record, messenger, index, call);
}


void
WindowScanner::_ScanIndex(const app_info& record, const BMessenger& messenger,
	int32 index, CallObjects& call) const
{
	for (int32 quits = 0; quits < kMaxQuitsPerIndex; quits++) {
		// Suites come first, so a window of another kind is not asked for its title or frame.
		if (!_IsBrowserWindow(messenger, index, call))
			return;
		BString title;
		if (!_GetTitle(messenger, index, call, &title))
			return;
		if (!_GetFrame(messenger, index, call))
			return;
		call.close = fRules.ShouldClose(title.String(), call.frame);
		if (!call.close)
			return;
		_RequestQuit(record, index, call);
		call.close = false;
	}
}


bool
WindowScanner::_IsBrowserWindow(const BMessenger& messenger, int32 index,
	CallObjects& call) const
{
	WindowRequests::MakeSuites(&call.suitesRequest, index);
	if (SendAndWait(messenger, &call.suitesRequest, &call.reply) != B_OK)
		return false;
	return WindowRequests::NamesBrowserSuite(call.reply, fBrowserSuite);
}


bool
WindowScanner::_GetTitle(const BMessenger& messenger, int32 index,
	CallObjects& call, BString* title) const
{
	WindowRequests::MakeTitle(&call.titleRequest, index);
	if (SendAndWait(messenger, &call.titleRequest, &call.reply) != B_OK)
		return false;
	// Copied: the next reply replaces this one.
	return WindowRequests::ReadTitle(call.reply, title);
}


bool
WindowScanner::_GetFrame(const BMessenger& messenger, int32 index,
	CallObjects& call) const
{
	WindowRequests::MakeFrame(&call.frameRequest, index);
	if (SendAndWait(messenger, &call.frameRequest, &call.reply) != B_OK)
		return false;
	return WindowRequests::ReadFrame(call.reply, &call.frame);
}


void
WindowScanner::_RequestQuit(const app_info& record, int32 index,
	CallObjects& call) const
{
	BMessage quitRequest(B_QUIT_REQUESTED);
	WindowRequests::MakeQuit(&quitRequest, index);
	BMessenger messenger(record.signature, record.team);
	// The outcome is dropped, but waiting keeps the next pass from starting before this request
	// has been answered or has failed.
	SendAndWait(messenger, &quitRequest, &call.reply);
	// Counted whether or not the window agreed: what is counted is the
	// request.
	if (fNoticeTarget != NULL)
		fNoticeTarget->PostMessage(&call.notice);
}
