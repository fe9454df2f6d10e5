// What the X11 bridge's processor time is while tobrel watches a bridged
// program: a program of the display with 10 windows (none a nag) is the
// active application, and the bridge answers tobrel's scans of it without
// end. Its processor time (every thread's, from /proc) over a fixed span
// with tobrel watching is set against the same span with watching stopped
// (the Start/Stop button), in alternating spans; tobrel's watcher and the
// registrar are measured beside it.
#include <cstdio>
#include <cstring>

#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <OS.h>
#include <Roster.h>

#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "ServiceTesting.h"
#include "TestSession.h"
#include "TobrelProgram.h"
#include "WaitUntil.h"

namespace {

const char* const kProgramSignature = "application/x-vnd.x11-browser";
const int kWindows = 10;
const bigtime_t kSpan = 1000000;
const int kSpans = 8;

double sWatchedPercent = -1;
double sStoppedPercent = -1;


// Every thread's processor time, in nanoseconds.
int64
ProcessTime(pid_t pid)
{
	int64 total = 0;
	for (const ThreadInfo& thread : ThreadsOf(pid)) {
		int64 time = ProcessorTime(pid, thread.id);
		if (time > 0)
			total += time;
	}
	return total;
}


// The program: one X client with ten windows of the class "browser".
std::vector<xcb_window_t>
ShowProgram(XTestClient& x)
{
	std::vector<xcb_window_t> windows;
	for (int i = 0; i < kWindows; i++) {
		xcb_window_t window = x.CreateWindow(20 * i, 20 * i, 400, 300);
		x.SetProperty(window, "WM_CLASS", "STRING",
			std::string("browser\0Browser\0", 16));
		x.SetProperty(window, "_NET_WM_NAME", "UTF8_STRING",
			"page " + std::to_string(i));
		xcb_atom_t deleteWindow = x.Atom("WM_DELETE_WINDOW");
		x.SetProperty(window, "WM_PROTOCOLS", "ATOM", 32, &deleteWindow, 1);
		x.Map(window);
		windows.push_back(window);
	}
	return windows;
}


void
BM_BridgeTimeWhileTobrelWatches(benchmark::State& state)
{
	BridgedDisplay display("application/x-vnd.tobrel-bridge-cost-bench", true);
	if (!display.Problem().empty()) {
		state.SkipWithError(display.Problem().c_str());
		return;
	}
	TestSession& session = display.Session();
	XPrograms& programs = display.Programs();
	const std::string& server = display.Server().Display();
	WriteTobrelFiles(session, ListingSettings(true, kProgramSignature));
	TobrelProgram tobrel(session, TobrelLaunch::OnDisplay(server));
	XTestClient program(server);
	std::vector<xcb_window_t> windows = ShowProgram(program);
	team_id team = -1;
	bool listed = WaitUntil([&] {
		std::vector<team_id> teams;
		be_roster->GetAppList(kProgramSignature, &teams);
		team = teams.empty() ? -1 : teams[0];
		return team > 0 && CountWindows(team) == kWindows;
	}, 20.0);
	pid_t bridge = display.BridgePid();
	if (!tobrel.Started() || !listed || bridge < 0) {
		state.SkipWithError("tobrel, the program or the bridge is not there");
		return;
	}
	programs.Xdotool({ "windowactivate", "--sync", std::to_string(windows[0]) });
	if (!WaitUntil([&] { return IsActive(team); }, 10.0)) {
		state.SkipWithError("the program did not become active");
		return;
	}

	pid_t registrarPid = RegistrarPid(session.Environment());
	int64 bridgeWatched = 0, bridgeStopped = 0;
	int64 watcherWatched = 0, registrarWatched = 0;
	bool watching = true;
	for (auto _ : state) {
		for (int span = 0; span < kSpans; span++) {
			// Watching, stopped, stopped, watching, ...
			bool wantWatching = span % 4 == 0 || span % 4 == 3;
			if (wantWatching != watching) {
				tobrel.PressStartStop();
				watching = wantWatching;
				snooze(100000);
			}
			int64 bridgeBefore = ProcessTime(bridge);
			int64 watcherBefore = tobrel.WatcherProcessorTime();
			int64 registrarBefore = ProcessTime(registrarPid);
			snooze(kSpan);
			int64 bridgeSpent = ProcessTime(bridge) - bridgeBefore;
			if (watching) {
				bridgeWatched += bridgeSpent;
				watcherWatched += tobrel.WatcherProcessorTime() - watcherBefore;
				registrarWatched += ProcessTime(registrarPid) - registrarBefore;
			} else {
				bridgeStopped += bridgeSpent;
			}
		}
	}
	if (!watching)
		tobrel.PressStartStop();

	// Percent of one processor over the spans of each kind.
	double spanNanoseconds = (double)kSpans / 2 * (double)kSpan * 1000
		* (double)state.iterations();
	sWatchedPercent = 100.0 * (double)bridgeWatched / spanNanoseconds;
	sStoppedPercent = 100.0 * (double)bridgeStopped / spanNanoseconds;
	state.counters["bridge_watched_percent"] = sWatchedPercent;
	state.counters["bridge_stopped_percent"] = sStoppedPercent;
	state.counters["watcher_percent"]
		= 100.0 * (double)watcherWatched / spanNanoseconds;
	state.counters["registrar_watched_percent"]
		= 100.0 * (double)registrarWatched / spanNanoseconds;
}
BENCHMARK(BM_BridgeTimeWhileTobrelWatches)->Iterations(1)->Unit(benchmark::kSecond);

}	// namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (sWatchedPercent < 0)
		return 1;
	printf("x11bridge processor time while tobrel watches a bridged program of "
		"%d windows: %.1f %% of a processor, against %.2f %% with watching "
		"stopped\n", kWindows, sWatchedPercent, sStoppedPercent);
	return 0;
}
