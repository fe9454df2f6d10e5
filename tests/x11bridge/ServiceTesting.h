// Helpers of the tests of the bridge as a service: a case's own X server
// (with openbox, or without a window manager), a session whose registrar
// starts the real x11bridge on it, tobrel watching the bridged programs, and
// the looks a person takes with roster, hey and nagcheck.
#ifndef SERVICE_TESTING_H
#define SERVICE_TESTING_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OS.h>

#include "BridgeTesting.h"
#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "TestSession.h"
#include "TobrelProgram.h"
#include "XvfbServer.h"

extern const char* const kXmessageSignature;
extern const char* const kXtermSignature;

// Waits until the display's window manager, just started, manages a window
// mapped now; false when it does not within seconds.
bool WaitUntilManaging(XTestClient& x);

// The registrar's child that runs x11bridge; -1 when it has none.
pid_t BridgeProcessOf(pid_t registrar);

// Descriptors a process holds open; -1 when /proc does not tell.
int OpenDescriptors(pid_t pid);

// A private X display (managed by openbox, or without a window manager) and
// a session of this process whose registrar, started first with its standard
// error (and its bridge's) in a file, bridges that display: what the cases
// and the benchmarks run on. Problem() is empty when everything is there.
class BridgedDisplay {
public:
	BridgedDisplay(const char* signature, bool withWindowManager);
	~BridgedDisplay();

	BridgedDisplay(const BridgedDisplay&) = delete;
	BridgedDisplay& operator=(const BridgedDisplay&) = delete;

	const std::string& Problem() const { return fProblem; }
	bool HasServer() const { return fServer.Running(); }

	XvfbServer& Server() { return fServer; }
	TestSession& Session() { return *fSession; }
	XPrograms& Programs() { return *fPrograms; }
	XTestClient& X() { return *fX; }
	// The bridge serving the session now; -1 when none runs.
	pid_t BridgePid() const;
	void StopWindowManager() { fWindowManager.reset(); }

	// Ends this process's application and the registrar, and with it the
	// bridge; false when the bridge outlived its registrar. What the
	// registrar and the bridge said on standard error goes to errors.
	bool End(std::vector<std::string>* errors);

private:
	XvfbServer fServer{1280, 1024};
	std::unique_ptr<XTestClient> fX;
	std::unique_ptr<ChildProcess> fRegistrarProcess;
	std::string fRegistrarErrors;
	std::unique_ptr<TestSession> fSession;
	std::unique_ptr<RegistrarGuard> fRegistrar;
	std::unique_ptr<XPrograms> fPrograms;
	std::unique_ptr<ChildProcess> fWindowManager;
	std::string fProblem;
	bool fEnded = false;
};

class BridgedSessionCase : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Whether the case's display has a window manager (openbox).
	virtual bool WithWindowManager() const { return true; }

	// The teams of a signature, in the order they registered.
	std::vector<team_id> Teams(const char* signature) const;
	// The team of the signature whose first window has the title, once the
	// roster lists one (within the time); -1 when none.
	team_id WaitForTeamWithTitle(const char* signature, const std::string& title,
		double seconds = 15.0) const;
	// The bridge serving the session now; -1 when none runs.
	pid_t BridgePid() const;

	// hey and roster in the session, as a person runs them.
	CommandResult Hey(const std::vector<std::string>& arguments) const;
	CommandResult Roster() const;
	std::string HeyResult(const std::vector<std::string>& arguments) const;

	// Makes the X window the active one as a person would: through the
	// window manager (or, without one, by giving it the input focus), and
	// waits until it is. A window that tobrel is to close may be gone
	// before it could be seen active: ActivateNag does not wait.
	bool ActivateOnDisplay(xcb_window_t window) const;
	void ActivateNag(const std::string& title) const;
	// The mapped top-level window with the title; 0 when none shows.
	xcb_window_t WindowTitled(const std::string& title,
		double seconds = 15.0) const;

	// Writes tobrel's files (watching the signature, from launch or not)
	// and starts it with its window on the case's display.
	std::unique_ptr<TobrelProgram> StartTobrel(const char* signature,
		const std::string& list, bool watchFromLaunch);
	// Waits until tobrel's watcher, resumed, has spent a while on a
	// processor (50 ms) from now on: it has polled the active application
	// many times over.
	bool WatcherHasPolled(const TobrelProgram& tobrel, double seconds = 30.0);

	// Starts an X program of the case (stopped when the case ends).
	ChildProcess& Start(std::unique_ptr<ChildProcess> process);

	// What the registrar, and the bridge it starts, may say on standard
	// error in this case (else nothing: a sanitizer's report is a failure).
	std::vector<std::string> fExpectedErrors;

	std::unique_ptr<BridgedDisplay> fDisplay;
	// Parts of fDisplay.
	XvfbServer* fServer = nullptr;
	TestSession* fSession = nullptr;
	XPrograms* fPrograms = nullptr;
	XTestClient* fX = nullptr;
	std::vector<std::unique_ptr<ChildProcess>> fProcesses;
};

#endif // SERVICE_TESTING_H
