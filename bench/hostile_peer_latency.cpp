// The program's status window and its quit while the watcher waits for a
// browser that never answers: how long `hey` takes to get the button's
// label, and how long the program takes to end once its window is closed.
// The baseline, measured in the same run and in alternating rounds (silent,
// prompt, prompt, silent), is the same against the program watching a
// browser that answers at once. Figures: median and maximum in
// milliseconds (the end is seen by polling every 2 ms); what is asked of
// the silent case is hey within 100 ms and the end within 1 s.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

#include <OS.h>

#include "BrowserSim.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

const char* const kBenchSignature = "application/x-vnd.tobrel-watcher-bench";

const int kHeysPerRound = 20;
const int kClosesPerRound = 3;
const int kRoundGroups = 2;
// An hour: for the whole run, never.
const char* const kNeverMs = "3600000";


std::vector<std::string>
BrowserArguments(bool silent)
{
	// The nag declines to quit, so the prompt browser keeps the watcher
	// busy with quit requests and both keep their two windows.
	std::vector<std::string> arguments = {
		"--declining-window", "Special offer", "0", "0", "400", "300",
		"--window", "News", "0", "0", "400", "300"};
	if (silent) {
		// Only the program is kept waiting; the benchmark's own look at
		// the browser is answered.
		arguments.insert(arguments.end(), {"--hostile-to", kTobrelSignature,
			"--reply-delay", kNeverMs});
	}
	return arguments;
}


double
Milliseconds(std::chrono::steady_clock::duration duration)
{
	return std::chrono::duration<double, std::milli>(duration).count();
}


// The order of the rounds: silent, prompt, prompt, silent, again.
bool
RoundIsSilent(int round)
{
	return round % 4 == 0 || round % 4 == 3;
}


struct Figures {
	std::vector<double> silent;
	std::vector<double> prompt;
};


void
Report(benchmark::State& state, const char* what, const Figures& figures)
{
	double values[] = {Percentile(figures.silent, 0.5), Percentile(figures.silent, 1.0),
		Percentile(figures.prompt, 0.5), Percentile(figures.prompt, 1.0)};
	state.counters["silent_median_ms"] = values[0];
	state.counters["silent_max_ms"] = values[1];
	state.counters["prompt_median_ms"] = values[2];
	state.counters["prompt_max_ms"] = values[3];
	printf("%s: silent browser median %.2f ms, max %.2f ms (%zu); "
		"prompt browser median %.2f ms, max %.2f ms (%zu)\n", what, values[0],
		values[1], figures.silent.size(), values[2], values[3],
		figures.prompt.size());
}


void
BM_HeyWhileTheWatcherWaits(benchmark::State& state)
{
	TestSession session(kBenchSignature);
	std::unique_ptr<TobrelProgram> watcher = StartWatchingTheBrowser(session);
	if (watcher == nullptr) {
		state.SkipWithError("the watcher program did not start");
		return;
	}
	std::vector<std::string> hey = HeyStatusViewArguments("Label", kButtonView);

	Figures figures;
	for (auto _ : state) {
		for (int round = 0; round < 4 * kRoundGroups; round++) {
			bool silent = RoundIsSilent(round);
			std::unique_ptr<BrowserSim> browser = StartActiveBrowser(session,
				BrowserArguments(silent), 2);
			if (browser == nullptr) {
				state.SkipWithError("the browser did not start");
				return;
			}
			// The watcher meets the browser: waits, or scans and polls.
			snooze(200000);
			for (int i = 0; i < kHeysPerRound; i++) {
				auto start = std::chrono::steady_clock::now();
				CommandResult result = RunHey(hey, session.ChildEnvironment(), 10.0);
				double time = Milliseconds(std::chrono::steady_clock::now() - start);
				if (result.status != 0 || result.out != "Stop Wuffering\n") {
					state.SkipWithError("hey got no answer");
					return;
				}
				(silent ? figures.silent : figures.prompt).push_back(time);
			}
			browser->Process().Stop(0.5);
		}
	}
	Report(state, "hey", figures);
}


void
BM_EndAfterTheCloseWhileTheWatcherWaits(benchmark::State& state)
{
	TestSession session(kBenchSignature);
	Figures figures;
	for (auto _ : state) {
		for (int round = 0; round < 4 * kRoundGroups; round++) {
			bool silent = RoundIsSilent(round);
			for (int i = 0; i < kClosesPerRound; i++) {
				std::unique_ptr<TobrelProgram> watcher
					= StartWatchingTheBrowser(session);
				std::unique_ptr<BrowserSim> browser = watcher == nullptr ? nullptr
					: StartActiveBrowser(session, BrowserArguments(silent), 2);
				if (browser == nullptr) {
					state.SkipWithError("the programs did not start");
					return;
				}
				snooze(200000);
				BMessage close(B_QUIT_REQUESTED);
				close.AddSpecifier("Window", 0);
				BMessage reply;
				auto start = std::chrono::steady_clock::now();
				Script(kTobrelSignature, close, &reply);
				std::optional<int> status = watcher->Process().Wait(10.0);
				double time = Milliseconds(std::chrono::steady_clock::now() - start);
				if (!status.has_value() || !WIFEXITED(*status)
					|| WEXITSTATUS(*status) != 0) {
					state.SkipWithError("the program did not end cleanly");
					return;
				}
				(silent ? figures.silent : figures.prompt).push_back(time);
				browser->Process().Stop(0.5);
			}
		}
	}
	Report(state, "end after the close", figures);
}

} // namespace

BENCHMARK(BM_HeyWhileTheWatcherWaits)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndAfterTheCloseWhileTheWatcherWaits)->Iterations(1)
	->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
