// The real tobrel as a process in a test case's private session (its own
// settings and runtime folders), looked at as a person or a script would:
// through hey and scripting.
#ifndef TOBREL_PROGRAM_H
#define TOBREL_PROGRAM_H

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "WatcherTestSupport.h"

extern const char* const kTobrelSignature;
// A list file whose one rule picks the window titled "Special offer".
extern const char* const kSpecialOfferList;

// The settings text that lists the stand-in browser, watching from launch
// or not.
std::string SettingsListingTheBrowser(bool watchFromLaunch);

// The session's environment for a child, on the given X display, or
// offscreen when display is empty.
std::vector<std::string> EnvironmentOnDisplay(const TestSession& session,
	const std::string& display);

class TobrelProgram {
public:
	// Starts the program file (build/bin/tobrel unless another is given)
	// and waits until its status window is there.
	TobrelProgram(const TestSession& session, const std::string& display = "",
		const std::string& path = BinaryPath("tobrel"));

	bool Started() const { return fStarted; }
	ChildProcess& Process() { return *fProcess; }
	// What the program wrote to standard error.
	std::string Errors() const;

	// The counter line, read with hey.
	std::string Counter() const;
	std::string Label() const;

private:
	std::vector<std::string> fToolEnvironment;	// for hey, in the session
	std::string fErrorsPath;
	std::unique_ptr<ChildProcess> fProcess;
	bool fStarted = false;
};

// A stripped copy of build/bin/tobrel in the folder; empty when strip
// failed.
std::string StrippedCopy(const TestEnvironment& environment);

#endif // TOBREL_PROGRAM_H
