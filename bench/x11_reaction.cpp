// How soon a nag window of a real X program is gone: from its creation to
// its destruction, both seen by an X connection of the benchmark's own, for
// tobrel watching through the X11 bridge and for devilspie2 (an X program
// that closes windows on events, by the rule
// `if get_window_name() == "<title>" then close_window() end`), on the same
// windows (xmessage) under openbox, in alternating rounds: while one closes,
// the other is stopped (tobrel by its Start/Stop button, devilspie2 by
// SIGSTOP). Both medians and their ratio come on the last line; tobrel's is
// to be the smaller.
//
// Each xmessage is a process, and so a program of its own that tobrel meets
// for the first time. The line before tells the same for the pop-ups of a
// program that stays, as a browser does: one X client with a main window
// that opens each nag beside it and destroys it when asked to close.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <OS.h>

#include "ServiceTesting.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

const char* const kTitle = "Special offer";
const uint16_t kWidth = 300;
const uint16_t kHeight = 150;
const int kRounds = 16;
const int kWindowsPerRound = 8;
const bigtime_t kWindowTimeout = 10000000;

// Creation to destruction, in microseconds: of xmessage's nags, and of the
// staying program's.
std::vector<double> sTobrelTimes;
std::vector<double> sDevilspieTimes;
std::vector<double> sTobrelPopupTimes;
std::vector<double> sDevilspiePopupTimes;
std::string sFailure;


// The benchmark's own look at the display: the creation of every top-level
// window, and the destruction of a window it follows.
class DisplayWatch {
public:
	explicit DisplayWatch(const std::string& display)
		:
		fConnection(xcb_connect(display.c_str(), NULL))
	{
		xcb_window_t root = xcb_setup_roots_iterator(
			xcb_get_setup(fConnection)).data->root;
		uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
		xcb_change_window_attributes(fConnection, root, XCB_CW_EVENT_MASK,
			&events);
		xcb_flush(fConnection);
	}

	~DisplayWatch() { xcb_disconnect(fConnection); }

	// The next top-level window of the nag's size: when it was created (as
	// this connection read it); -1 when none within the time.
	bigtime_t WaitForCreation(xcb_window_t* window)
	{
		return WaitFor([&](const xcb_generic_event_t* event) {
			if ((event->response_type & 0x7f) != XCB_CREATE_NOTIFY)
				return false;
			auto created = (const xcb_create_notify_event_t*)event;
			if (created->override_redirect || created->width != kWidth
				|| created->height != kHeight)
				return false;
			*window = created->window;
			// Its own end is told to this connection wherever the window
			// manager puts it.
			uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
			xcb_change_window_attributes(fConnection, created->window,
				XCB_CW_EVENT_MASK, &events);
			xcb_flush(fConnection);
			return true;
		});
	}

	bigtime_t WaitForDestruction(xcb_window_t window)
	{
		return WaitFor([&](const xcb_generic_event_t* event) {
			return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
				&& ((const xcb_destroy_notify_event_t*)event)->window == window;
		});
	}

private:
	template<typename Test>
	bigtime_t WaitFor(Test test)
	{
		bigtime_t deadline = system_time() + kWindowTimeout;
		while (system_time() < deadline) {
			while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
				bigtime_t now = system_time();
				bool found = test(event);
				free(event);
				if (found)
					return now;
			}
			if (xcb_connection_has_error(fConnection))
				return -1;
			pollfd wait = { xcb_get_file_descriptor(fConnection), POLLIN, 0 };
			poll(&wait, 1, 100);
		}
		return -1;
	}

	xcb_connection_t* fConnection;
};


// One nag: xmessage shows it, and whoever watches closes it; the time from
// its creation to its destruction, -1 when it was not closed.
double
OneNag(const XPrograms& programs, DisplayWatch& watch)
{
	std::string geometry = std::to_string(kWidth) + "x" + std::to_string(kHeight)
		+ "+200+200";
	std::unique_ptr<ChildProcess> nag = programs.Xmessage(kTitle, geometry,
		{ "-bw", "0" });
	xcb_window_t window = 0;
	bigtime_t created = watch.WaitForCreation(&window);
	bigtime_t destroyed = created < 0 ? -1 : watch.WaitForDestruction(window);
	nag->Wait(5.0);
	if (created < 0 || destroyed < 0)
		return -1;
	return (double)(destroyed - created);
}


// A program that stays: one X client of the class "nagger" with a main
// window, which shows a nag when asked and destroys a window that gets
// WM_DELETE_WINDOW (on a thread of its own, as a program's event loop).
class StayingProgram {
public:
	explicit StayingProgram(const std::string& display)
		:
		fX(display)
	{
		fProtocols = fX.Atom("WM_PROTOCOLS");
		fDelete = fX.Atom("WM_DELETE_WINDOW");
		fMain = Make(10, 10, 500, 400, "Main page");
		fThread = std::thread([this] { Loop(); });
	}

	~StayingProgram()
	{
		fStopping = true;
		// Something to read, so that the loop sees that it is to end: an
		// event sent with no mask goes to the client that made the window.
		xcb_client_message_event_t wake = {};
		wake.response_type = XCB_CLIENT_MESSAGE;
		wake.format = 32;
		wake.window = fMain;
		wake.type = fProtocols;
		xcb_send_event(fX.Connection(), 0, fMain, XCB_EVENT_MASK_NO_EVENT,
			(const char*)&wake);
		xcb_flush(fX.Connection());
		fThread.join();
	}

	// One nag; the time from its creation to its destruction, -1 when it
	// was not closed.
	double Nag(DisplayWatch& watch)
	{
		Make(200, 200, kWidth, kHeight, kTitle);
		xcb_window_t window = 0;
		bigtime_t created = watch.WaitForCreation(&window);
		bigtime_t destroyed = created < 0 ? -1 : watch.WaitForDestruction(window);
		if (created < 0 || destroyed < 0)
			return -1;
		return (double)(destroyed - created);
	}

private:
	xcb_window_t Make(int x, int y, int width, int height, const char* title)
	{
		xcb_window_t window = fX.CreateWindow(x, y, width, height);
		fX.SetProperty(window, "WM_CLASS", "STRING",
			std::string("nagger\0Nagger\0", 14));
		fX.SetProperty(window, "_NET_WM_NAME", "UTF8_STRING", title);
		fX.SetProperty(window, "WM_PROTOCOLS", "ATOM", 32, &fDelete, 1);
		fX.Map(window);
		return window;
	}

	void Loop()
	{
		xcb_connection_t* connection = fX.Connection();
		while (!fStopping && !xcb_connection_has_error(connection)) {
			xcb_generic_event_t* event = xcb_wait_for_event(connection);
			if (event == NULL)
				break;
			auto message = (const xcb_client_message_event_t*)event;
			if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
				&& message->type == fProtocols
				&& message->data.data32[0] == fDelete) {
				xcb_destroy_window(connection, message->window);
				xcb_flush(connection);
			}
			free(event);
		}
	}

	XTestClient fX;
	xcb_atom_t fProtocols;
	xcb_atom_t fDelete;
	xcb_window_t fMain;
	std::atomic<bool> fStopping{false};
	std::thread fThread;
};


void
BM_NagCreationToDestruction(benchmark::State& state)
{
	BridgedDisplay display("application/x-vnd.tobrel-reaction-bench", true);
	if (!display.Problem().empty()) {
		state.SkipWithError(display.Problem().c_str());
		return;
	}
	TestSession& session = display.Session();
	XPrograms& programs = display.Programs();

	WriteTobrelFiles(session, "Settings\nAlwaysWuffer=yes\n"
		"NagApp1=application/x-vnd.x11-xmessage\n"
		"NagApp2=application/x-vnd.x11-nagger\n",
		std::string("Window rules\r\nTextCondition=") + kTitle + "\r\n");
	TobrelProgram tobrel(session,
		TobrelLaunch::OnDisplay(display.Server().Display()));
	std::string rules = session.Environment().Root() + "/devilspie2";
	mkdir(rules.c_str(), 0700);
	std::ofstream(rules + "/close.lua") << "if get_window_name() == \"" << kTitle
		<< "\" then close_window() end\n";
	std::unique_ptr<ChildProcess> devilspie = programs.Start({
		"/usr/bin/devilspie2", "-f", rules });
	if (!tobrel.Started() || !devilspie->Running()) {
		state.SkipWithError("tobrel or devilspie2 did not start");
		return;
	}

	DisplayWatch watch(display.Server().Display());
	StayingProgram staying(display.Server().Display());
	bool watching = true;
	bool devilspieRuns = true;
	auto closeBy = [&](bool byTobrel) {
		if (!byTobrel && watching) {
			tobrel.PressStartStop();
			watching = false;
		}
		if (byTobrel && devilspieRuns) {
			devilspie->Signal(SIGSTOP);
			devilspieRuns = false;
		}
		if (byTobrel && !watching) {
			tobrel.PressStartStop();
			watching = true;
		}
		if (!byTobrel && !devilspieRuns) {
			devilspie->Signal(SIGCONT);
			devilspieRuns = true;
		}
		// What the other left queued is read by now.
		snooze(200000);
	};

	for (auto _ : state) {
		// A first nag each, not measured: both are ready.
		for (bool byTobrel : { false, true }) {
			closeBy(byTobrel);
			if (OneNag(programs, watch) < 0) {
				sFailure = byTobrel ? "tobrel closed no nag"
					: "devilspie2 closed no nag";
				state.SkipWithError(sFailure.c_str());
				return;
			}
		}
		// Rounds in the order tobrel, devilspie2, devilspie2, tobrel, ...:
		// neither always comes first.
		for (int round = 0; round < kRounds; round++) {
			bool byTobrel = round % 4 == 0 || round % 4 == 3;
			closeBy(byTobrel);
			for (int i = 0; i < 2 * kWindowsPerRound; i++) {
				// xmessage's nags and the staying program's in turn.
				bool popup = i % 2 == 1;
				double time = popup ? staying.Nag(watch) : OneNag(programs, watch);
				if (time < 0) {
					sFailure = std::string("a nag was not closed by ")
						+ (byTobrel ? "tobrel" : "devilspie2") + " in round "
						+ std::to_string(round) + ", window " + std::to_string(i);
					state.SkipWithError(sFailure.c_str());
					return;
				}
				if (popup)
					(byTobrel ? sTobrelPopupTimes : sDevilspiePopupTimes).push_back(time);
				else
					(byTobrel ? sTobrelTimes : sDevilspieTimes).push_back(time);
			}
		}
	}
	if (!devilspieRuns)
		devilspie->Signal(SIGCONT);

	state.counters["tobrel_median_ms"] = Median(sTobrelTimes) / 1000;
	state.counters["tobrel_p90_ms"] = Percentile(sTobrelTimes, 0.9) / 1000;
	state.counters["devilspie2_median_ms"] = Median(sDevilspieTimes) / 1000;
	state.counters["devilspie2_p90_ms"] = Percentile(sDevilspieTimes, 0.9) / 1000;
	state.counters["tobrel_popup_median_ms"] = Median(sTobrelPopupTimes) / 1000;
	state.counters["devilspie2_popup_median_ms"]
		= Median(sDevilspiePopupTimes) / 1000;
}
BENCHMARK(BM_NagCreationToDestruction)->Iterations(1)->Unit(benchmark::kSecond);

}	// namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (!sFailure.empty() || sTobrelTimes.empty() || sDevilspieTimes.empty()) {
		fprintf(stderr, "bench_x11_reaction: %s\n", sFailure.empty()
			? "nothing was measured" : sFailure.c_str());
		return 1;
	}
	double tobrelPopup = Median(sTobrelPopupTimes) / 1000;
	double devilspiePopup = Median(sDevilspiePopupTimes) / 1000;
	printf("pop-up of a program that stays, creation to destruction (%zu "
		"windows each): tobrel through the bridge median %.2f ms, devilspie2 "
		"median %.2f ms, tobrel/devilspie2 %.2f\n", sTobrelPopupTimes.size(),
		tobrelPopup, devilspiePopup,
		devilspiePopup > 0 ? tobrelPopup / devilspiePopup : 0);
	double tobrel = Median(sTobrelTimes) / 1000;
	double devilspie = Median(sDevilspieTimes) / 1000;
	printf("xmessage's nag, creation to destruction (%zu windows each): tobrel "
		"through the bridge median %.2f ms, devilspie2 median %.2f ms, "
		"tobrel/devilspie2 %.2f\n", sTobrelTimes.size(), tobrel, devilspie,
		devilspie > 0 ? tobrel / devilspie : 0);
	return 0;
}
