// The program's start-up and its memory, each against the smallest program
// of the platform with a window (build/bin/emptywindow), measured in the
// same run on the offscreen display:
//
//   StartUpToShownWindow/<program>  from the start of the process to its
//       window being shown (showing makes the application the active one,
//       which the roster's shared page tells at once);
//   ResidentMemoryWhileWatching     the resident set of tobrel while its
//       watcher scans a listed stand-in browser, and of emptywindow with its
//       window shown; the difference is the figure with a target (within
//       2 MiB). Also the difference of their private dirty pages, the memory
//       that is theirs alone (library code counts in the resident set only
//       while pages of it are in use, and is shared with other programs).
//
// Both carry a second baseline: emptywindow with one line of text, which
// tells how much of the difference is the fonts and text drawing that any
// window with text needs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <OS.h>

#include "ChildProcess.h"
#include "ScriptingRequests.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

// A list file with title rules that the stand-in's windows below never
// meet, so the watcher, listing the stand-in and watching from launch, goes
// on scanning them.
const char* const kList = "Window rules\r\nTextCondition=Special offer\r\n"
	"TextCondition=Win a prize\r\nSizeCondition=250x400\r\n";


// The benchmark process: an application of the platform (without windows)
// in a private session, so it can read the roster.
TestSession&
BenchSession()
{
	static TestSession& session = [] () -> TestSession& {
		TestSession& made
			= *new TestSession("application/x-vnd.tobrel-startup-bench");
		WriteTobrelFiles(made, ListingSettings(true), kList);
		return made;
	}();
	return session;
}


// Polls finely (the roster page is read without a message) until the team
// is the active application, for at most 30 seconds.
bool
BecomesActive(pid_t team)
{
	return WaitUntil([&] { return IsActive(team); }, 30.0, 0.0001);
}


std::unique_ptr<ChildProcess>
Start(const char* program, const std::vector<std::string>& arguments = {})
{
	return std::make_unique<ChildProcess>(ProgramCommand(program, arguments),
		BenchSession().ChildEnvironment(), "/dev/null", "/dev/null");
}


struct Memory {
	long resident = -1;		// KiB, shared pages included
	long dirty = -1;		// KiB, the pages it wrote to: what it alone costs
};


Memory
MemoryOf(pid_t pid)
{
	std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
	Memory memory;
	long privateDirty = 0;
	std::string line;
	while (std::getline(rollup, line)) {
		if (line.rfind("Rss:", 0) == 0)
			memory.resident = atol(line.c_str() + 4);
		else if (line.rfind("Private_Dirty:", 0) == 0)
			privateDirty = atol(line.c_str() + 14);
	}
	if (memory.resident >= 0)
		memory.dirty = privateDirty;
	return memory;
}


// The largest figures seen over a second.
Memory
SteadyMemoryOf(pid_t pid)
{
	Memory largest;
	for (int i = 0; i < 10; i++) {
		snooze(100000);
		Memory now = MemoryOf(pid);
		largest.resident = std::max(largest.resident, now.resident);
		largest.dirty = std::max(largest.dirty, now.dirty);
	}
	return largest;
}


void
StartUpToShownWindow(benchmark::State& state, const char* program,
	std::vector<std::string> arguments)
{
	BenchSession();
	for (auto _ : state) {
		bigtime_t start = system_time();
		std::unique_ptr<ChildProcess> process = Start(program, arguments);
		pid_t pid = process->Pid();
		if (!BecomesActive(pid)) {
			state.SkipWithError("the window was not shown");
			break;
		}
		state.SetIterationTime((double)(system_time() - start) / 1e6);
		CloseWindowAndWait(*process);
	}
}


// The stand-in browser's windows that the watcher scans over and over:
// browser windows that no rule selects, and one plain window.
const std::vector<std::string> kBrowserWindows = {
	"--window", "News", "0", "0", "400", "300",
	"--window", "Weather", "20", "20", "520", "420",
	"--window", "Mail", "40", "40", "640", "480",
	"--plain-window", "Downloads", "60", "60", "300", "200"};


// A program's memory once its window is shown.
bool
MemoryOfShownProgram(benchmark::State& state, const char* program,
	const std::vector<std::string>& arguments, Memory* memory)
{
	std::unique_ptr<ChildProcess> process = Start(program, arguments);
	if (!BecomesActive(process->Pid())) {
		state.SkipWithError("a window was not shown");
		return false;
	}
	*memory = SteadyMemoryOf(process->Pid());
	CloseWindowAndWait(*process);
	return true;
}


void
ResidentMemoryWhileWatching(benchmark::State& state)
{
	BenchSession();
	// Sums over the rounds: emptywindow, with text, tobrel.
	double resident[3] = {};
	double dirty[3] = {};
	int rounds = 0;
	for (auto _ : state) {
		Memory empty;
		Memory text;
		if (!MemoryOfShownProgram(state, "emptywindow", {}, &empty)
			|| !MemoryOfShownProgram(state, "emptywindow",
				{"--text", "0 Wuffered Windows"}, &text))
			break;

		std::unique_ptr<ChildProcess> watcher = Start("tobrel");
		if (!BecomesActive(watcher->Pid())) {
			state.SkipWithError("tobrel did not show its window");
			break;
		}
		// Opened after tobrel, so the browser is the active application
		// and the watcher scans it.
		std::unique_ptr<ChildProcess> browser = Start("browsersim",
			kBrowserWindows);
		if (!BecomesActive(browser->Pid())) {
			state.SkipWithError("browsersim did not show its windows");
			break;
		}
		Memory watching = SteadyMemoryOf(watcher->Pid());
		CloseWindowAndWait(*watcher);
		CloseWindowAndWait(*browser);

		Memory measured[3] = {empty, text, watching};
		for (int i = 0; i < 3; i++) {
			resident[i] += measured[i].resident;
			dirty[i] += measured[i].dirty;
		}
		rounds++;
	}
	if (rounds == 0)
		return;
	for (int i = 0; i < 3; i++) {
		resident[i] /= rounds;
		dirty[i] /= rounds;
	}
	state.counters["emptywindow_rss_KiB"] = resident[0];
	state.counters["text_window_rss_KiB"] = resident[1];
	state.counters["tobrel_rss_KiB"] = resident[2];
	state.counters["rss_over_empty_KiB"] = resident[2] - resident[0];
	state.counters["rss_over_text_KiB"] = resident[2] - resident[1];
	state.counters["dirty_over_empty_KiB"] = dirty[2] - dirty[0];
	state.counters["within_2MiB"] = resident[2] - resident[0] <= 2048 ? 1 : 0;
}

} // namespace


BENCHMARK_CAPTURE(StartUpToShownWindow, emptywindow_baseline, "emptywindow",
	std::vector<std::string>{})
	->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StartUpToShownWindow, text_window_baseline, "emptywindow",
	std::vector<std::string>{"--text", "0 Wuffered Windows"})
	->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StartUpToShownWindow, tobrel, "tobrel",
	std::vector<std::string>{})
	->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ResidentMemoryWhileWatching)
	->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
