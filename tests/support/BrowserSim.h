// Helpers of the watcher's tests: the stand-in browser as a real process
// with a request log, and scripting from the test process, which is itself
// an application of the platform (without windows, so it never becomes the
// active one).
#ifndef WATCHER_TEST_SUPPORT_H
#define WATCHER_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include <Application.h>
#include <Message.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

extern const char* const kBrowserSignature;
extern const char* const kBrowserSuite;

// The test process's own application, in the case's private session.
class TestSession {
public:
	explicit TestSession(const char* signature = "application/x-vnd.tobrel-watcher-test");
	~TestSession();

	const TestEnvironment& Environment() const { return fEnvironment; }
	// The environment for a child: the case's folders, and no display, so
	// windows are offscreen.
	std::vector<std::string> ChildEnvironment() const;

private:
	TestEnvironment fEnvironment;
	std::unique_ptr<BApplication> fApplication;
};

class BrowserSim {
public:
	// Starts build/bin/browsersim with a request log and the arguments, and
	// waits until it has registered and shows windowCount windows (with a
	// windowCount below 0, until it answers: a watcher may be closing its
	// windows already).
	BrowserSim(const TestSession& session, const std::vector<std::string>& arguments,
		int32 windowCount, const std::string& signature = kBrowserSignature);

	bool Started() const { return fStarted; }
	ChildProcess& Process() { return *fProcess; }
	const std::string& Signature() const { return fSignature; }
	app_info Record() const;

	// Every line of the log, and the lines from mark on.
	std::vector<std::string> LogLines() const;
	std::vector<std::string> LogLinesFrom(size_t mark) const;

	int32 CountWindows() const;
	std::vector<std::string> WindowTitles() const;
	// Makes the stand-in the active application again.
	bool Activate() const;

private:
	std::string fSignature;
	std::string fLogPath;
	std::unique_ptr<ChildProcess> fProcess;
	bool fStarted = false;
};

// Sends a scripting request and waits (at most a few seconds) for the reply.
status_t Script(const char* signature, BMessage& request, BMessage* reply);

// The lines of the scan of one browser window at one index: suites, title,
// frame.
std::vector<std::string> BrowserWindowRequests(int32 index);
std::string QuitRequestLine(int32 index);

// The window arguments of browsersim for "--window TITLE 0 0 W H".
std::vector<std::string> WindowArgs(const char* title, int32 width = 400,
	int32 height = 300, const char* kind = "--window");

#endif // WATCHER_TEST_SUPPORT_H
