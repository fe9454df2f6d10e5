// The test process as an application of the platform, in a private session
// (its own settings and runtime folders), so it can use the roster and
// script the applications it starts. It has no windows, so it never becomes
// the active application.
#ifndef TEST_SESSION_H
#define TEST_SESSION_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Application.h>

#include "TestEnvironment.h"

class TestSession {
public:
	explicit TestSession(
		const char* signature = "application/x-vnd.tobrel-watcher-test");
	// The same with variables ("NAME=value") set in this process after the
	// folders, before the application (and so the registrar) starts: a
	// session on an X display that the registrar bridges has
	// {"DISPLAY=:N", "KITS_X11_BRIDGE=1", "KITS_DISPLAY="}.
	TestSession(const char* signature, const std::vector<std::string>& variables);
	// The same, and prepare runs with the folders in place before the
	// application starts (to start a registrar of the case's own first).
	TestSession(const char* signature, const std::vector<std::string>& variables,
		const std::function<void(const TestEnvironment&)>& prepare);
	~TestSession();

	TestSession(const TestSession&) = delete;
	TestSession& operator=(const TestSession&) = delete;

	const TestEnvironment& Environment() const { return fEnvironment; }
	// Ends this process's application (it unregisters) and keeps the
	// folders, so that the registrar can be stopped before they go.
	void EndApplication() { fApplication.reset(); }

	// Ends the test process's part in the session (its application); the
	// folders stay, so the case can look at what is left in them.
	void Leave();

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
