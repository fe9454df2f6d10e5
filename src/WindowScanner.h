// WindowScanner: one call of the watcher's window scan, what
// NagApplication::KillWindow runs once per poll.
//
// For every NagApp entry of the settings text whose value is the active
// application's signature, one scan of that application's windows through
// the scripting protocol (every request waits for its reply without a time
// limit):
//
//	count	PCNT Window						once per scan; the scan ends when it
//											fails or has no int32 "result"
//	suites	SUIT Window[i]					first "suites" entry must be the
//											browser-window suite, else next index
//	title	PGET Title; Window[i]			a string "result", else next index
//	frame	PGET Frame; Window[i]			a BRect "result", else next index
//	quit	_QRQ Window[i] shortcut=false	when the window rules select the
//											window; not examined
//
// After every quit request one 'nags' notice is posted to the notice target,
// whether the request succeeded or not. Then the same index is examined
// afresh from its suites request: the windows behind a closed one move up
// into its place, and each of them is judged by its own suites, title and
// frame, never by the closed window's title. The count is not asked again.
//
// A call allocates nothing while no entry names the application.
#ifndef WINDOW_SCANNER_H
#define WINDOW_SCANNER_H

#include <Roster.h>
#include <String.h>

class BLooper;
class BMessenger;
class CompiledWindowRules;

class WindowScanner {
public:
	// The most quit requests sent at one window index in one scan. Closing
	// a window moves the one behind it into its index, so a run of nag
	// windows that follow one another in the window list takes one quit
	// request each at the same index; 16 clears a burst of that many in a
	// single scan. A window that declines to quit keeps its index and would
	// be asked for ever; the bound lets the scan go on to the later indices
	// after at most 16 requests (and notices), and the next poll, a moment
	// later, starts afresh in any case.
	static const int32 kMaxQuitsPerIndex = 16;

	// All four are referred to, not copied, and must outlive the scanner.
	// browserSuite is the suite a window must name first to be examined.
	WindowScanner(const BString& settingsText, const CompiledWindowRules& rules,
		const char* browserSuite, BLooper* noticeTarget);

	// One call: a scan for every NagApp entry that names the record's
	// signature, in the order of the entries.
	void Run(const app_info& record) const;

private:
	struct CallObjects;

	void _Scan(const app_info& record, CallObjects& call) const;
	void _ScanIndex(const app_info& record, const BMessenger& messenger,
		int32 index, CallObjects& call) const;
	bool _IsBrowserWindow(const BMessenger& messenger, int32 index,
		CallObjects& call) const;
	bool _GetTitle(const BMessenger& messenger, int32 index, CallObjects& call,
		BString* title) const;
	bool _GetFrame(const BMessenger& messenger, int32 index,
		CallObjects& call) const;
	void _RequestQuit(const app_info& record, int32 index,
		CallObjects& call) const;

	const BString& fSettingsText;
	const CompiledWindowRules& fRules;
	const char* fBrowserSuite;
	BLooper* fNoticeTarget;
};

#endif // WINDOW_SCANNER_H
