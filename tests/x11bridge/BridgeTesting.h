// Helpers of the bridge's tests: the bridge running on its own thread
// against a test's X server, a raw X connection of the test's own (to make
// windows with exactly the properties a case needs, and to look at the
// server from outside), and the real X programs the cases start.
#ifndef BRIDGE_TESTING_H
#define BRIDGE_TESTING_H

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"
#include "X11Bridge.h"
#include "XClient.h"
#include "XvfbServer.h"

// X11Bridge::Run() on a thread of its own; every change is recorded.
class RunningBridge : public kits::X11BridgeListener {
public:
	explicit RunningBridge(const std::string& display);
	~RunningBridge();

	bool Connected() const { return fConnected; }
	kits::X11Bridge& Bridge() { return fBridge; }
	std::shared_ptr<const kits::DisplaySnapshot> Snapshot()
		{ return fBridge.Snapshot(); }

	typedef std::function<bool(const kits::DisplaySnapshot&)> Condition;
	// Waits until the condition holds of the latest copy; false when the
	// time ran out.
	bool WaitFor(const Condition& condition, double seconds = 10.0);
	// Run()'s status once it has returned within the time.
	std::optional<status_t> Ended(double seconds);

	std::vector<kits::DisplayChange> Changes();
	// Waits until the listener has heard of the latest copy: the bridge
	// publishes a copy before it tells its listener, so a wait on the copy
	// may return before the change is among Changes(). False when the time
	// ran out (a copy that only a close hold made is never told).
	bool WaitUntilToldOfLatest(double seconds = 2.0);

	void DisplayChanged(const kits::DisplayChange& change) override;

private:
	kits::X11Bridge fBridge;
	bool fConnected = false;
	std::thread fThread;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<kits::DisplayChange> fChanges;
	std::optional<status_t> fStatus;
};

// The test's own X connection, which also makes windows with exactly the
// properties a case needs and waits for events.
class XTestClient : public XClient {
public:
	explicit XTestClient(const std::string& display) : XClient(display) {}

	// A top-level window (not yet mapped) with the given size and place.
	xcb_window_t CreateWindow(int x, int y, int width, int height,
		bool overrideRedirect = false);
	void SetProperty(xcb_window_t window, const char* name, const char* type,
		int format, const void* data, uint32_t count);
	void SetProperty(xcb_window_t window, const char* name, const char* type,
		const std::string& bytes);
	void Map(xcb_window_t window);
	void Destroy(xcb_window_t window);
	void Sync();
	// The window's WINDOW property on the root (0 when none).
	uint32_t RootWindowProperty(const char* name);

	// Where the window's client area stands on the root, inclusive, as
	// the server tells it.
	bool FrameOf(xcb_window_t window, float* left, float* top, float* right,
		float* bottom);

	// Selects events on a window (for instance the root's property
	// changes) and waits for one for which the predicate holds; its 32
	// bytes are copied where copy points.
	void Select(xcb_window_t window, uint32_t events);
	typedef std::function<bool(const xcb_generic_event_t*)> EventTest;
	static const size_t kEventSize = 32;
	bool WaitForEvent(const EventTest& test, double seconds,
		void* copy = nullptr);
};

// The real X programs the cases run, each with the test's display and an
// environment of its own.
class XPrograms {
public:
	XPrograms(const TestEnvironment& environment, const std::string& display);

	std::vector<std::string> Environment() const;
	std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
		const std::string& output = "") const;
	// xmessage with a title, a geometry ("320x240+100+100") and more of
	// its options.
	std::unique_ptr<ChildProcess> Xmessage(const std::string& title,
		const std::string& geometry = "",
		const std::vector<std::string>& options = {}) const;
	// wish running the script (written into the test's folder); its
	// standard output goes to output.
	std::unique_ptr<ChildProcess> Wish(const std::string& script,
		const std::string& output) const;
	std::unique_ptr<ChildProcess> Openbox() const;
	// Runs xdotool to its end.
	CommandResult Xdotool(const std::vector<std::string>& arguments) const;

	static bool Installed(const char* path);

private:
	const TestEnvironment& fEnvironment;
	std::string fDisplay;
};

// wish running a script, driven from the test: each Run() is a Tcl script
// that wish sources at its next look (it looks every 20 ms). Standard output
// goes to a file.
class WishProgram {
public:
	WishProgram(const XPrograms& programs, const TestEnvironment& environment,
		const std::string& script);

	pid_t Pid() const { return fProcess->Pid(); }
	ChildProcess& Process() { return *fProcess; }
	void Run(const std::string& script);
	std::string Output() const;

private:
	std::string fFolder;
	int fNext = 0;
	std::unique_ptr<ChildProcess> fProcess;
};

// One case: its own X server, its own folders, the bridge following the
// server, a connection of the test's own and the programs it starts.
class BridgeCase : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Starts openbox and waits until the bridge sees it run.
	void StartWindowManager();
	// Waits until the client of the process lists the number of windows;
	// its copy, or NULL.
	std::shared_ptr<const kits::BridgedClient> WaitForClient(pid_t pid,
		size_t windows = 1, double seconds = 10.0);
	// The frame the server gives the window, as the bridge should have it.
	BRect ServerFrame(xcb_window_t window);
	// Starts two xmessages and makes each active in turn (the first, the
	// second, the first again) with the xdotool command ("windowactivate",
	// "windowfocus"), each time until the bridge's active client and window
	// follow. The two clients as the bridge first listed them.
	std::vector<std::shared_ptr<const kits::BridgedClient>> ActivateInTurn(
		const std::string& command);

	std::unique_ptr<XvfbServer> fServer;
	std::unique_ptr<TestEnvironment> fEnvironment;
	std::unique_ptr<RunningBridge> fBridge;
	std::unique_ptr<XTestClient> fX;
	std::unique_ptr<XPrograms> fPrograms;
	std::unique_ptr<ChildProcess> fWindowManager;
	std::vector<std::unique_ptr<ChildProcess>> fProcesses;
};

// Lookups in a copy.
const kits::BridgedClient* ClientOfPid(const kits::DisplaySnapshot& snapshot,
	pid_t pid);
std::vector<std::string> TitlesOf(const kits::BridgedClient* client);
std::vector<uint32_t> WindowsOf(const kits::BridgedClient* client);

#endif // BRIDGE_TESTING_H
