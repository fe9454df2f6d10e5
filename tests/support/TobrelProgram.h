// The real tobrel as a process in a test case's private session (its own
// settings and runtime folders), looked at as a person or a script would:
// through scripting and hey. Also what describes the program from outside:
// its signature, its status window's views, and settings and list texts
// that make it watch the stand-in browser.
#ifndef TOBREL_PROGRAM_H
#define TOBREL_PROGRAM_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>

#include "BrowserSim.h"
#include "ChildProcess.h"
#include "TestSession.h"

extern const char* const kTobrelSignature;
// A list file whose one rule picks the window titled "Special offer".
extern const char* const kNagList;

// The status window's views, by the names scripting finds them by.
extern const char* const kStatusView;		// the background, parent of the others
extern const char* const kButtonView;		// the Start/Stop button
extern const char* const kCounterView;		// "N Wuffered Windows"

// The settings text that lists an application (the stand-in browser unless
// another is given), watching from launch or not.
std::string ListingSettings(bool watchFromLaunch,
	const char* signature = kBrowserSignature);
// Writes the settings file and the list file into the session's folder.
void WriteTobrelFiles(const TestSession& session, const std::string& settings,
	const std::string& list = kNagList);

// A request for a property of a view of the status window: "get Label of
// View "tobrel button" of View "tobrel status view" of Window 0".
BMessage StatusViewRequest(const char* property, const char* view);
// The same property's text, asked of tobrel by its signature or by its team
// (which needs no registrar); "<no answer>" without one.
std::string StatusViewText(const char* property, const char* view);
std::string StatusViewText(team_id team, const char* property, const char* view);
// hey's arguments for the same request; the target is tobrel's signature
// or a team.
std::vector<std::string> HeyStatusViewArguments(const char* property,
	const char* view, const std::string& target = kTobrelSignature);
// What the Start/Stop button sends, addressed to the status window.
BMessage StartStopRequest();

// The number of "N Wuffered Windows"; -1 for any other text.
long CounterNumber(const std::string& text);

// How to start the program: build/bin/tobrel on the offscreen display,
// unless one of the three is changed.
struct TobrelLaunch {
	// ":N" for a real window on that X display; empty for the offscreen one.
	std::string display;
	std::string path = BinaryPath("tobrel");
	// A command put in front of the program's path: a wrapper that sets
	// something up and then executes the program.
	std::vector<std::string> launcher;

	static TobrelLaunch OnDisplay(const std::string& display);
	static TobrelLaunch OfFile(const std::string& path);
	static TobrelLaunch Through(const std::vector<std::string>& launcher);
};

class TobrelProgram {
public:
	// Starts the program and waits until its status window is there; on
	// the offscreen display also until it is shown, which makes the program
	// the active application.
	explicit TobrelProgram(const TestSession& session,
		const TobrelLaunch& launch = {});

	bool Started() const { return fStarted; }
	ChildProcess& Process() { return *fProcess; }
	pid_t Pid() const { return fProcess->Pid(); }
	// What the program wrote to standard error (sanitizer reports).
	std::string Errors() const;

	std::string Label() const;
	std::string Counter() const;
	// The counter line read with hey, as a person would.
	std::string CounterThroughHey() const;
	// Presses the Start/Stop button (its message, sent to the window).
	bool PressStartStop() const;
	// Closes the status window, as its close button does.
	bool CloseWindow() const;
	// Asks the application to quit.
	bool QuitApplication() const;
	// Makes the status window, and so the program, the active application:
	// the watcher's polls then find nothing listed and send no request, so
	// the counter and a browser's log hold still.
	bool Activate() const;
	// Closes the status window and expects the process to end with status
	// 0 within the time.
	::testing::AssertionResult ClosingEndsWithStatusZero(double seconds);

	// Time the watcher thread has spent on a processor, in nanoseconds;
	// -1 when it cannot be found.
	int64 WatcherProcessorTime() const;
	// Whether the watcher thread sleeps in a wait: off the processor, and
	// not just waiting for one, over a short while.
	bool WatcherIsBlocked() const;

private:
	std::vector<std::string> fToolEnvironment;	// for hey, in the session
	std::string fErrorsPath;
	std::unique_ptr<ChildProcess> fProcess;
	bool fStarted = false;
};

// Writes settings that watch the stand-in browser from launch, with the nag
// list, and starts the program on them; null when it did not start.
std::unique_ptr<TobrelProgram> StartWatchingTheBrowser(const TestSession& session);

// Waits until the watcher, running, has left the browser alone: it spent
// a good while on a processor (50 ms) and sent the browser nothing in that
// time, so its scans are over. Unlike a quiet spell of the log alone, this
// holds when a busy machine keeps the watcher, of the lowest priority, off
// the processors.
bool WatcherLeftBrowserAlone(const TobrelProgram& program,
	const BrowserSim& browser, double seconds);

// A stripped copy of build/bin/tobrel in the folder; empty when strip
// failed.
std::string StrippedCopy(const TestEnvironment& environment);

#endif // TOBREL_PROGRAM_H
