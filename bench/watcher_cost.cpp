// What watching costs, seen from outside: the processor time of tobrel, of
// the active application and of the registrar, read from /proc over a fixed
// span, in four states:
//   unlisted    an application no NagApp entry names is active (a stand-in
//               browser of 10 windows under a signature of its own)
//   listed-1    a listed stand-in browser with 1 window is active
//   listed-10   a listed stand-in browser with 10 windows is active
//   stopped     watching stopped with the Start/Stop button, the listed
//               10-window browser active
// and under three loads:
//   alone       nothing else of this benchmark runs
//   one core    a normal-priority job computes on one processor, and tobrel
//               and the active application are pinned to the same one
//   every core  a normal-priority job computes on every processor
// The job's share is its processor time over the span: what watching
// leaves to normal work. Its baselines, in the same run: the share with
// watching stopped, and the share beside a lone thread under SCHED_IDLE
// computing on the same processor (the least an idle-priority watcher can
// take).
//
// The states are measured in turns, in a rotated order each round, so all
// of them see the same machine; every figure is the median over the
// rounds. Last, with every processor busy, hey asks the watched browser
// and an unwatched one for a window's title, in turns: a request that had
// to wait for idle time in the watched browser (behind the watcher's
// requests) would show there.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <OS.h>

#include "BrowserSim.h"
#include "ChildProcess.h"
#include "ProcessInfo.h"
#include "Processors.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

const char* const kListedOneSignature = "application/x-vnd.Example-Browser-One";
const char* const kUnlistedSignature = "application/x-vnd.Other-Browser";

const int kRounds = 5;
const bigtime_t kSpan = 1000000;
// Every processor busy slows the whole machine down, other users' work
// too: those spans are kept shorter.
const bigtime_t kEveryCoreSpan = 500000;
const bigtime_t kSettleTime = 100000;
const int kHeyTurns = 15;

enum State { kUnlisted, kListedOne, kListedTen, kStopped, kStateCount };
enum Load { kAlone, kOneCore, kEveryCore, kLoadCount };

const char* const kStateNames[] = { "unlisted", "listed-1", "listed-10",
	"stopped" };
const char* const kLoadNames[] = { "alone", "one core", "every core" };


std::vector<std::string>
Windows(int count)
{
	std::vector<std::string> arguments;
	for (int i = 0; i < count; i++) {
		std::vector<std::string> window = WindowArgs(
			("Page " + std::to_string(i + 1)).c_str(), 640, 480);
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	return arguments;
}


// Processor time of one span, in percent of one processor.
struct Sample {
	double tobrel = 0;
	double active = 0;
	double registrar = 0;
	double job = -1;		// the job's share; -1 without a job
	// Of the processor time the jobs and the three processes had together,
	// the jobs' share: what the jobs would get if watching alone competed
	// with them (on a shared machine others' work takes its part too).
	double jobAmongUs = -1;
};


class Bench {
public:
	Bench()
		:
		fSession("application/x-vnd.tobrel-watcher-bench"),
		fRegistrarGuard(fSession.Environment())
	{
	}

	bool Start()
	{
		WriteTobrelFiles(fSession, std::string("Settings\nAlwaysWuffer=yes\n")
			+ "NagApp1=" + kBrowserSignature + "\n"
			+ "NagApp2=" + kListedOneSignature + "\n");
		fTobrel = std::make_unique<TobrelProgram>(fSession);
		if (!fTobrel->Started())
			return Fail("tobrel did not start");
		fUnlisted = StartBrowser(kUnlistedSignature, 10);
		fListedOne = StartBrowser(kListedOneSignature, 1);
		fListedTen = StartBrowser(kBrowserSignature, 10);
		if (fUnlisted == nullptr || fListedOne == nullptr || fListedTen == nullptr)
			return Fail("a stand-in browser did not start");
		fRegistrar = RegistrarPid(fSession.Environment());
		fAllowed = AllowedProcessors();
		fJobProcessor = QuietestProcessors(1).at(0);
		return true;
	}

	void Run()
	{
		printf("load before: %s; %zu processors; the one-core job runs on"
			" processor %d\n", LoadAverages().c_str(), fAllowed.size(),
			fJobProcessor);
		for (int round = 0; round < kRounds; round++) {
			fFloor.push_back(MeasureFloor());
			for (int i = 0; i < kStateCount; i++) {
				State state = (State)((round + i) % kStateCount);
				if (!Enter(state)) {
					Fail(std::string("cannot enter the state ")
						+ kStateNames[state]);
					continue;
				}
				for (int load = 0; load < kLoadCount; load++)
					fSamples[state][load].push_back(Measure(state, (Load)load));
			}
		}
		MeasureHey();
		Enter(kUnlisted);
		printf("load after: %s\n\n", LoadAverages().c_str());
	}

	void Print() const
	{
		printf("processor time in %% of one processor, the median of %d"
			" rounds of %.1f s (%.1f s with every core busy)\n", kRounds,
			kSpan / 1e6, kEveryCoreSpan / 1e6);
		printf("%-11s %-10s %8s %8s %10s %10s %10s\n", "load", "state", "tobrel",
			"active", "registrar", "job share", "among us");
		for (int load = 0; load < kLoadCount; load++) {
			for (int state = 0; state < kStateCount; state++) {
				printf("%-11s %-10s %8.2f %8.2f %10.2f", kLoadNames[load],
					kStateNames[state], MedianOf(state, load, &Sample::tobrel),
					MedianOf(state, load, &Sample::active),
					MedianOf(state, load, &Sample::registrar));
				if (load == kAlone) {
					printf(" %10s %10s\n", "-", "-");
				} else {
					printf(" %10.2f %10.2f\n", MedianOf(state, load, &Sample::job),
						MedianOf(state, load, &Sample::jobAmongUs));
				}
			}
		}
		printf("(among us: the jobs' share of what they, tobrel, the active"
			" application and the registrar had together)\n");
		printf("a job beside a lone SCHED_IDLE thread on its processor: %.2f %%"
			"\n", Median(fFloor));
		printf("hey, every core busy: to the watched browser median %.1f ms,"
			" 90th percentile %.1f ms; to an unwatched one median %.1f ms, 90th"
			" percentile %.1f ms\n\n", Median(fHeyWatched),
			Percentile(fHeyWatched, 0.9), Median(fHeyUnwatched),
			Percentile(fHeyUnwatched, 0.9));

		printf("goal figures\n");
		printf("  a job sharing one core with tobrel and a watched 10-window"
			" browser gets %.2f %% of it (goal at least 99.6 %%; watching"
			" stopped %.2f %%, beside a lone idle-priority thread %.2f %%)\n",
			MedianOf(kListedTen, kOneCore, &Sample::job),
			MedianOf(kStopped, kOneCore, &Sample::job), Median(fFloor));
		printf("  a job on every core beside the same gets %.2f %% (goal at"
			" least 99.6 %%; watching stopped %.2f %%, the rest went to other"
			" users of the machine); %.2f %% of what the jobs and watching had"
			" together\n", MedianOf(kListedTen, kEveryCore, &Sample::job),
			MedianOf(kStopped, kEveryCore, &Sample::job),
			MedianOf(kListedTen, kEveryCore, &Sample::jobAmongUs));
		double unwatched = Median(fHeyUnwatched);
		printf("  hey to the watched browser with every core busy: median"
			" %.1f ms, %.2f times that to an unwatched one (goal at most 2)\n",
			Median(fHeyWatched),
			unwatched > 0 ? Median(fHeyWatched) / unwatched : 0);
	}

	bool Failed() const { return fFailed; }

private:
	bool Fail(const std::string& why)
	{
		fprintf(stderr, "watcher_cost: %s\n", why.c_str());
		fFailed = true;
		return false;
	}

	std::unique_ptr<BrowserSim> StartBrowser(const char* signature, int windows)
	{
		auto browser = std::make_unique<BrowserSim>(fSession, Windows(windows),
			windows, signature, BrowserSim::Log::kNone);
		if (!browser->Started() || !browser->WaitUntilActive())
			return nullptr;
		return browser;
	}

	BrowserSim* ActiveBrowser(State state) const
	{
		switch (state) {
			case kUnlisted: return fUnlisted.get();
			case kListedOne: return fListedOne.get();
			default: return fListedTen.get();
		}
	}

	bool Enter(State state)
	{
		bool watch = state != kStopped;
		if (watch != fWatching) {
			if (!fTobrel->PressStartStop())
				return false;
			fWatching = watch;
		}
		BrowserSim* browser = ActiveBrowser(state);
		if (!IsActive(browser->Pid()) && !browser->Activate())
			return false;
		return WaitUntil([&] { return IsActive(browser->Pid()); }, 10.0);
	}

	Sample Measure(State state, Load load)
	{
		pid_t active = ActiveBrowser(state)->Pid();
		std::unique_ptr<BusyJobs> jobs;
		if (load == kOneCore) {
			PinProcess(fTobrel->Pid(), {fJobProcessor});
			PinProcess(active, {fJobProcessor});
			jobs = std::make_unique<BusyJobs>(std::vector<int>{fJobProcessor});
		} else if (load == kEveryCore) {
			jobs = std::make_unique<BusyJobs>(fAllowed);
		}
		snooze(kSettleTime);

		bigtime_t span = load == kEveryCore ? kEveryCoreSpan : kSpan;
		int64 tobrel = ProcessProcessorTime(fTobrel->Pid());
		int64 browser = ProcessProcessorTime(active);
		int64 registrar = ProcessProcessorTime(fRegistrar);
		int64 job = jobs != nullptr ? jobs->ProcessorTime() : 0;
		bigtime_t start = system_time();
		snooze(span);
		Sample sample;
		double elapsed = (double)(system_time() - start) * 1000;
		sample.tobrel = 100.0 * (ProcessProcessorTime(fTobrel->Pid()) - tobrel)
			/ elapsed;
		sample.active = 100.0 * (ProcessProcessorTime(active) - browser)
			/ elapsed;
		sample.registrar = 100.0
			* (ProcessProcessorTime(fRegistrar) - registrar) / elapsed;
		if (jobs != nullptr) {
			double jobTime = (double)(jobs->ProcessorTime() - job);
			sample.job = 100.0 * jobTime / (elapsed * (double)jobs->Count());
			double ours = (sample.tobrel + sample.active + sample.registrar)
				* elapsed / 100.0;
			sample.jobAmongUs = 100.0 * jobTime / (jobTime + ours);
		}
		jobs.reset();
		if (load == kOneCore) {
			PinProcess(fTobrel->Pid(), fAllowed);
			PinProcess(active, fAllowed);
		}
		return sample;
	}

	// A normal job beside a lone idle-priority thread, both computing on
	// the job's processor: the share an idle-priority watcher leaves at
	// best.
	double MeasureFloor()
	{
		BusyJob job(fJobProcessor);
		BusyJob idle(fJobProcessor, BusyJob::Policy::kIdle);
		snooze(kSettleTime);
		int64 before = job.ProcessorTime();
		bigtime_t start = system_time();
		snooze(kSpan);
		return 100.0 * (job.ProcessorTime() - before)
			/ ((double)(system_time() - start) * 1000);
	}

	void MeasureHey()
	{
		if (!Enter(kListedTen))
			return;
		BusyJobs jobs(fAllowed);
		snooze(kSettleTime);
		for (int turn = 0; turn < kHeyTurns; turn++) {
			fHeyWatched.push_back(TimeHey(fListedTen->Pid()));
			fHeyUnwatched.push_back(TimeHey(fUnlisted->Pid()));
		}
	}

	// Milliseconds that hey took to ask the team for its first window's
	// title and print it.
	double TimeHey(pid_t team)
	{
		bigtime_t start = system_time();
		CommandResult result = RunHey({"-r", std::to_string(team), "get",
			"Title", "of", "Window", "0"}, fSession.ChildEnvironment(), 30.0);
		double elapsed = (double)(system_time() - start) / 1000;
		if (result.status != 0)
			Fail("hey got no answer: " + result.err);
		return elapsed;
	}

	double MedianOf(int state, int load, double Sample::*figure) const
	{
		std::vector<double> values;
		auto found = fSamples.find(state);
		if (found != fSamples.end()) {
			auto samples = found->second.find(load);
			if (samples != found->second.end()) {
				for (const Sample& sample : samples->second)
					values.push_back(sample.*figure);
			}
		}
		return Median(values);
	}

	TestSession fSession;
	// Stops the session's registrar after the programs below have gone.
	RegistrarGuard fRegistrarGuard;
	std::unique_ptr<TobrelProgram> fTobrel;
	std::unique_ptr<BrowserSim> fUnlisted;
	std::unique_ptr<BrowserSim> fListedOne;
	std::unique_ptr<BrowserSim> fListedTen;
	pid_t fRegistrar = -1;
	std::vector<int> fAllowed;
	int fJobProcessor = 0;
	bool fWatching = true;
	bool fFailed = false;

	std::map<int, std::map<int, std::vector<Sample>>> fSamples;
	std::vector<double> fFloor;
	std::vector<double> fHeyWatched;
	std::vector<double> fHeyUnwatched;
};

}	// namespace


int
main()
{
	Bench bench;
	if (bench.Start())
		bench.Run();
	bench.Print();
	return bench.Failed() ? 1 : 0;
}
