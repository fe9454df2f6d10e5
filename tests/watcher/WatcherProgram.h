// The program, tobrel, as a real process in the case's session, looked at
// through scripting.
#ifndef WATCHER_PROGRAM_H
#define WATCHER_PROGRAM_H

#include <memory>
#include <string>

#include "WatcherTestSupport.h"

extern const char* const kTobrelSignature;

class WatcherProgram {
public:
	// Starts the program and waits until its status window is there and
	// shown (which makes the program the active application). A launcher,
	// when given, is a command put in front of the program's path: a
	// wrapper that sets something up and then executes the program.
	explicit WatcherProgram(const TestSession& session,
		const std::vector<std::string>& launcher = {});

	bool Started() const { return fStarted; }
	ChildProcess& Process() { return *fProcess; }
	// What the program wrote to standard error (sanitizer reports).
	std::string Errors() const;

	std::string Label() const;
	std::string Counter() const;
	// Presses the Start/Stop button (its message, sent to the window).
	bool PressStartStop() const;
	// Closes the status window, as its close button does.
	bool CloseWindow() const;
	// Asks the application to quit.
	bool QuitApplication() const;

	// Time the watcher thread has spent on a processor, in nanoseconds;
	// -1 when it cannot be found.
	int64 WatcherProcessorTime() const;

private:
	std::string fErrorsPath;
	std::unique_ptr<ChildProcess> fProcess;
	bool fStarted = false;
};

// The settings text that lists the stand-in browser.
std::string ListingSettings(bool watchFromLaunch,
	const char* signature = "application/x-vnd.Example-Browser");
extern const char* const kNagList;

#endif // WATCHER_PROGRAM_H
