// How soon the X11 bridge knows of a new active window: from the moment a
// window manager's change of _NET_ACTIVE_WINDOW is sent to the moment the
// bridge's listener hears of the new active client. The baseline, measured
// on the same events, is a bare X connection that waits for the property
// event itself: the bridge adds its one request for the property's value
// and the making of its copy.
//
// The window manager is played by this program: it names a check window
// and lists two windows in _NET_CLIENT_LIST, so the bridge follows the list
// and _NET_ACTIVE_WINDOW as it would openbox's.
//
// The second figure is the service's: from the same property event, seen
// by the bare connection, to the moment the registrar's page names the
// team of the window's program as the active application (through the
// real x11bridge that the registrar starts); it is to stay within 5 ms.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <OS.h>

#include <Roster.h>

#include "RegistrarProtocol.h"
#include "ServiceTesting.h"
#include "Statistics.h"
#include "X11Bridge.h"
#include "XvfbServer.h"

namespace {

xcb_atom_t
Intern(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, strlen(name), name), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}


// Remembers when the bridge first told of each active window.
class ActivationListener : public kits::X11BridgeListener {
public:
	void DisplayChanged(const kits::DisplayChange& change) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fScanned = change.after->scanned;
		fListed = 0;
		for (const auto& client : change.after->clients)
			fListed += client->windows.size();
		if (change.activeChanged && change.after->activeClient != kits::kNoClient) {
			fActive = change.after->activeWindow;
			fWhen = system_time();
		}
		fChanged.notify_all();
	}

	bool WaitForListed(size_t windows)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(10),
			[&]() { return fScanned && fListed == windows; });
	}

	// When the window became the active one; -1 when not within a second.
	bigtime_t WaitForActive(uint32 window)
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (!fChanged.wait_for(lock, std::chrono::seconds(1),
				[&]() { return fActive == window; }))
			return -1;
		return fWhen;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fScanned = false;
	size_t fListed = 0;
	uint32 fActive = 0;
	bigtime_t fWhen = 0;
};


// The window manager's part: the check window, and windows listed in
// _NET_CLIENT_LIST, each claiming a process of its own (_NET_WM_PID) so
// that each is a program of its own.
std::vector<xcb_window_t>
PlayWindowManager(xcb_connection_t* manager, int count)
{
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
	xcb_window_t root = screen->root;
	xcb_window_t check = xcb_generate_id(manager);
	xcb_create_window(manager, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1,
		0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, NULL);
	xcb_atom_t checkAtom = Intern(manager, "_NET_SUPPORTING_WM_CHECK");
	for (xcb_window_t on : { check, root }) {
		xcb_change_property(manager, XCB_PROP_MODE_REPLACE, on, checkAtom,
			XCB_ATOM_WINDOW, 32, 1, &check);
	}
	xcb_atom_t pidAtom = Intern(manager, "_NET_WM_PID");
	std::vector<xcb_window_t> windows;
	for (int i = 0; i < count; i++) {
		xcb_window_t window = xcb_generate_id(manager);
		xcb_create_window(manager, XCB_COPY_FROM_PARENT, window, root,
			(int16_t)(20 + 300 * i), 20, 200, 100, 0,
			XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, NULL);
		uint32_t pid = 3000000 + i;
		xcb_change_property(manager, XCB_PROP_MODE_REPLACE, window, pidAtom,
			XCB_ATOM_CARDINAL, 32, 1, &pid);
		xcb_map_window(manager, window);
		windows.push_back(window);
	}
	xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root,
		Intern(manager, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
		windows.size(), windows.data());
	xcb_flush(manager);
	return windows;
}


// When the bare connection saw the root's _NET_ACTIVE_WINDOW change; -1
// when not within a second.
bigtime_t
WaitForPropertyEvent(xcb_connection_t* connection, xcb_atom_t atom)
{
	bigtime_t deadline = system_time() + 1000000;
	while (system_time() < deadline) {
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
				&& ((xcb_property_notify_event_t*)event)->atom == atom;
			free(event);
			if (found)
				return system_time();
		}
		struct pollfd wait = { xcb_get_file_descriptor(connection), POLLIN, 0 };
		poll(&wait, 1, 100);
	}
	return -1;
}


void
BM_ActivationSeenByTheBridge(benchmark::State& state)
{
	XvfbServer server;
	if (!server.Running()) {
		state.SkipWithError("no Xvfb");
		return;
	}
	xcb_connection_t* manager = xcb_connect(server.Display().c_str(), NULL);
	xcb_connection_t* bare = xcb_connect(server.Display().c_str(), NULL);
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
	xcb_window_t root = screen->root;
	xcb_atom_t active = Intern(manager, "_NET_ACTIVE_WINDOW");

	std::vector<xcb_window_t> windows = PlayWindowManager(manager, 2);
	uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_change_window_attributes(bare, root, XCB_CW_EVENT_MASK, &events);
	xcb_flush(bare);

	kits::X11Bridge bridge;
	ActivationListener listener;
	if (bridge.Connect(server.Display().c_str()) != B_OK) {
		state.SkipWithError("the bridge cannot open the display");
		return;
	}
	bridge.SetListener(&listener);
	std::thread running([&]() { bridge.Run(); });
	if (!listener.WaitForListed(windows.size()))
		state.SkipWithError("the bridge did not list the windows");

	std::vector<double> bridgeTimes;
	std::vector<double> bareTimes;
	int round = 0;
	for (auto _ : state) {
		xcb_window_t window = windows[round++ % 2];
		bigtime_t sent = system_time();
		xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, active,
			XCB_ATOM_WINDOW, 32, 1, &window);
		xcb_flush(manager);
		bigtime_t seen = WaitForPropertyEvent(bare, active);
		bigtime_t known = listener.WaitForActive(window);
		if (seen < 0 || known < 0) {
			state.SkipWithError("an activation was not seen");
			break;
		}
		bareTimes.push_back((double)(seen - sent));
		bridgeTimes.push_back((double)(known - sent));
		state.SetIterationTime((known - sent) / 1e6);
	}
	bridge.Stop();
	running.join();
	xcb_disconnect(bare);
	xcb_disconnect(manager);

	double bridgeMedian = Percentile(bridgeTimes, 0.5);
	double bareMedian = Percentile(bareTimes, 0.5);
	state.counters["bridge_median_us"] = bridgeMedian;
	state.counters["bridge_p99_us"] = Percentile(bridgeTimes, 0.99);
	state.counters["bare_connection_median_us"] = bareMedian;
	state.counters["bridge_over_bare"] = bareMedian > 0 ? bridgeMedian / bareMedian : 0;
}
BENCHMARK(BM_ActivationSeenByTheBridge)->Iterations(500)->UseManualTime()
	->Unit(benchmark::kMicrosecond);


// The team the registrar's page names as active; -1 when none.
team_id
ActiveTeam()
{
	app_info info;
	return be_roster->GetActiveAppInfo(&info) == B_OK ? info.team : -1;
}


void
BM_ActivationReachesTheRoster(benchmark::State& state)
{
	// The window manager is this benchmark's.
	BridgedDisplay display("application/x-vnd.tobrel-activation-bench", false);
	if (!display.Problem().empty()) {
		state.SkipWithError(display.Problem().c_str());
		return;
	}
	const std::string& server = display.Server().Display();
	xcb_connection_t* manager = xcb_connect(server.c_str(), NULL);
	xcb_connection_t* bare = xcb_connect(server.c_str(), NULL);
	xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
	xcb_atom_t active = Intern(manager, "_NET_ACTIVE_WINDOW");
	std::vector<xcb_window_t> windows = PlayWindowManager(manager, 2);
	uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_change_window_attributes(bare, root, XCB_CW_EVENT_MASK, &events);
	xcb_flush(bare);

	// Each window's team: the one the page names once the window is active.
	std::vector<team_id> teams;
	for (xcb_window_t window : windows) {
		xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, active,
			XCB_ATOM_WINDOW, 32, 1, &window);
		xcb_flush(manager);
		WaitForPropertyEvent(bare, active);
		bigtime_t deadline = system_time() + 10000000;
		team_id team = -1;
		while (system_time() < deadline) {
			team = ActiveTeam();
			if (team >= kits::kFirstServedTeam
				&& std::find(teams.begin(), teams.end(), team) == teams.end())
				break;
			snooze(1000);
		}
		teams.push_back(team);
	}
	if (teams[0] < kits::kFirstServedTeam || teams[1] < kits::kFirstServedTeam) {
		state.SkipWithError("the bridge made no team active");
		return;
	}

	std::vector<double> times;
	int round = 0;
	for (auto _ : state) {
		int which = round++ % 2;
		xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, active,
			XCB_ATOM_WINDOW, 32, 1, &windows[which]);
		xcb_flush(manager);
		bigtime_t seen = WaitForPropertyEvent(bare, active);
		// The page is read as the watcher reads it: without a system call.
		bigtime_t deadline = seen + 1000000;
		while (ActiveTeam() != teams[which] && system_time() < deadline) {
		}
		bigtime_t known = system_time();
		if (seen < 0 || known >= deadline) {
			state.SkipWithError("an activation did not reach the roster");
			break;
		}
		times.push_back((double)(known - seen));
		state.SetIterationTime((known - seen) / 1e6);
	}
	xcb_disconnect(bare);
	xcb_disconnect(manager);

	state.counters["roster_after_event_median_us"] = Percentile(times, 0.5);
	state.counters["roster_after_event_p99_us"] = Percentile(times, 0.99);
	state.counters["roster_after_event_max_us"] = Percentile(times, 1.0);
	state.counters["within_5_ms_percent"] = times.empty() ? 0
		: 100.0 * (double)std::count_if(times.begin(), times.end(),
			[](double time) { return time <= 5000; }) / (double)times.size();
}
BENCHMARK(BM_ActivationReachesTheRoster)->Iterations(500)->UseManualTime()
	->Unit(benchmark::kMicrosecond);

}	// namespace

BENCHMARK_MAIN();
