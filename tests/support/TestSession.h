// The test process as an application of the platform, in a private session
// (its own settings and runtime folders), so it can use the roster and
// script the applications it starts. It has no windows, so it never becomes
// the active application.
#ifndef TEST_SESSION_H
#define TEST_SESSION_H

#include <memory>
#include <string>
#include <vector>

#include <Application.h>

#include "TestEnvironment.h"

class TestSession {
public:
	explicit TestSession(
		const char* signature = "application/x-vnd.tobrel-watcher-test");
	~TestSession();

	TestSession(const TestSession&) = delete;
	TestSession& operator=(const TestSession&) = delete;

	const TestEnvironment& Environment() const { return fEnvironment; }

	// The environment for a child in the session: its folders, and no
	// display, so that its windows are offscreen. Extra entries
	// ("NAME=value") take the place of what it has under the same names.
	std::vector<std::string> ChildEnvironment(
		const std::vector<std::string>& extra = {}) const;
	// The same on the X display given (":N").
	std::vector<std::string> ChildEnvironmentOnDisplay(
		const std::string& display) const;

private:
	TestEnvironment fEnvironment;
	std::unique_ptr<BApplication> fApplication;
};

#endif // TEST_SESSION_H
