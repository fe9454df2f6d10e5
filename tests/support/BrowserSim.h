// The stand-in browser, build/bin/browsersim, as a real process in the
// case's session: started with the windows its arguments give, looked at
// through scripting, and (unless told otherwise) writing every scripting
// request it receives to a log, one line a request.
#ifndef BROWSER_SIM_H
#define BROWSER_SIM_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <Roster.h>

#include "ChildProcess.h"
#include "TestSession.h"

extern const char* const kBrowserSignature;
// The suite a browser window names first.
extern const char* const kBrowserSuite;

class BrowserSim {
public:
	enum class Log { kKept, kNone };

	// Starts browsersim with the arguments (and a request log unless none
	// is asked for) and waits until it has registered and shows windowCount
	// windows (with a windowCount below 0, until it answers: a watcher may
	// be closing its windows already).
	BrowserSim(const TestSession& session, const std::vector<std::string>& arguments,
		int32 windowCount, const std::string& signature = kBrowserSignature,
		Log log = Log::kKept);

	bool Started() const { return fStarted; }
	ChildProcess& Process() { return *fProcess; }
	pid_t Pid() const { return fProcess->Pid(); }
	const std::string& Signature() const { return fSignature; }
	app_info Record() const;

	// The log's path, every line of it, and the lines from mark on.
	const std::string& LogPath() const { return fLogPath; }
	std::vector<std::string> LogLines() const;
	std::vector<std::string> LogLinesFrom(size_t mark) const;

	int32 CountWindows() const;
	std::vector<std::string> WindowTitles() const;
	// Makes the stand-in the active application again.
	bool Activate() const;
	// Waits until showing its windows has made it the active application.
	bool WaitUntilActive(double seconds = 30.0) const;

private:
	std::string fSignature;
	std::string fLogPath;
	std::unique_ptr<ChildProcess> fProcess;
	bool fStarted = false;
};

// Starts the stand-in as BrowserSim does (by default without a log, as the
// benchmarks want it) and waits until it is also the active application;
// null when it did not get so far.
std::unique_ptr<BrowserSim> StartActiveBrowser(const TestSession& session,
	const std::vector<std::string>& arguments, int32 windowCount,
	BrowserSim::Log log = BrowserSim::Log::kNone);

// The window arguments of browsersim for "--window TITLE 0 0 W H" (or
// another kind of window).
std::vector<std::string> WindowArgs(const char* title, int32 width = 400,
	int32 height = 300, const char* kind = "--window");

// The lists one after another: arguments, or lines of a log.
std::vector<std::string> Concat(
	std::initializer_list<std::vector<std::string>> parts);

#endif // BROWSER_SIM_H
