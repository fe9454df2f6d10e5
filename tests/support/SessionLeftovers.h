// What a test case's session leaves behind once it is over: the processes
// that run in its private folders (found by the XDG_RUNTIME_DIR they were
// started with: every program of the case and the registrar they started),
// and the files of its runtime folder other than the folder itself and the
// registrar's lock.
#ifndef SESSION_LEFTOVERS_H
#define SESSION_LEFTOVERS_H

#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

class TestEnvironment;

std::vector<pid_t> SessionProcesses(const TestEnvironment& environment);

// Paths relative to the runtime folder; names in alsoAllowed (relative
// too) are the case's own.
std::vector<std::string> StrayRuntimeFiles(const TestEnvironment& environment,
	const std::vector<std::string>& alsoAllowed = {});

// Waits until no process of the session runs and no stray file stays (the
// registrar ends by itself a few seconds after the last application); the
// failure names what was left, which is then stopped, so that nothing of
// the case outlives it.
::testing::AssertionResult NothingLeftBehind(const TestEnvironment& environment,
	double seconds = 10.0, const std::vector<std::string>& alsoAllowed = {});

#endif // SESSION_LEFTOVERS_H
