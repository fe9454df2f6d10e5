// A scripting request across teams against the kernel's own round trip,
// measured in the same run and pinned the same way:
// - the baseline: a raw 64-byte request and a 64-byte answer over a Unix
//   SOCK_SEQPACKET socket pair between two processes;
// - B_GET_PROPERTY of "Title" of "Window" 0 through a messenger to another
//   application, with its reply: framed, flattened, resolved by the
//   application and its window, and answered through the sender's own
//   connection.
// Where the two processes run decides most of a round trip's time (a
// wake-up on another processor costs far more than one on the same), so
// both are measured twice: with every thread of both processes on one
// processor, and with the sender on one and the far end on another. The
// processors are the quietest ones of the machine when the run starts.
// Each iteration is timed on its own; the medians are compared at the end
// (the target: the scripting round trip at most 1.3 times the raw one).
//
// Last, 10,000 round trips of each kind run under `perf stat`, attached to
// the sending process and to the far end: system calls, context switches
// and processor time per round trip on each side. With --breakdown, the same trips
// run under `strace -c` as well, which names the system calls.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "ChildProcess.h"
#include "Processors.h"
#include "RegistrarGuard.h"
#include "RunBenchmarksInterleaved.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestEnvironment.h"
#include "Transport.h"

namespace {

const char* const kPeerSignature = "application/x-vnd.kits-bench-peer";
const int kCountedTrips = 10000;

pid_t sPeer = -1;
int sRawSocket = -1;
pid_t sRawEcho = -1;
// The sender's processor, and the far end's when it has one of its own.
int sNear = 0;
int sFar = 0;

enum Placement { kOneCore = 0, kTwoCores = 1 };
const char* const kPlacementNames[] = { "both on one processor",
	"each on its own processor" };

// Every round trip timed, over all repetitions, by placement.
std::map<int, std::vector<double>> sScriptingSamples;
std::map<int, std::vector<double>> sRawSamples;


// The peer: an application with one window, as the watched browser is.
[[noreturn]] void
RunPeer()
{
	// perf and strace, started by the benchmark, may look into it.
	prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
	BApplication application(kPeerSignature);
	BWindow* window = new BWindow(BRect(100, 80, 400, 200), "Bench window",
		B_TITLED_WINDOW, 0);
	window->Show();
	application.Run();
	_exit(0);
}


// The baseline's far end: answers every 64 bytes with 64 bytes.
[[noreturn]] void
RunEcho(int fd)
{
	prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
	char buffer[64];
	while (read(fd, buffer, sizeof(buffer)) == (ssize_t)sizeof(buffer)) {
		if (write(fd, buffer, sizeof(buffer)) != (ssize_t)sizeof(buffer))
			break;
	}
	_exit(0);
}


void
Place(Placement placement)
{
	int far = placement == kOneCore ? sNear : sFar;
	PinProcess(getpid(), {sNear});
	PinProcess(sPeer, {far});
	PinProcess(sRawEcho, {far});
}


bool
RawRoundTrip()
{
	char request[64] = "request";
	char answer[64];
	return write(sRawSocket, request, sizeof(request)) == sizeof(request)
		&& read(sRawSocket, answer, sizeof(answer)) == sizeof(answer);
}


class TitleRequester {
public:
	TitleRequester()
		:
		fMessenger(kPeerSignature, sPeer),
		fRequest(B_GET_PROPERTY)
	{
	}

	bool RoundTrip()
	{
		fRequest.MakeEmpty();
		fRequest.AddSpecifier("Title");
		fRequest.AddSpecifier("Window", 0);
		const char* title;
		return fMessenger.SendMessage(&fRequest, &fReply) == B_OK
			&& fReply.FindString("result", &title) == B_OK;
	}

private:
	BMessenger fMessenger;
	BMessage fRequest;
	BMessage fReply;
};


template<typename RoundTrip>
void
MeasureEach(benchmark::State& state, std::vector<double>* allSamples,
	RoundTrip roundTrip)
{
	Place((Placement)state.range(0));
	std::vector<double> samples;
	samples.reserve(1 << 16);
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		if (!roundTrip()) {
			state.SkipWithError("the round trip failed");
			return;
		}
		auto end = std::chrono::steady_clock::now();
		samples.push_back(std::chrono::duration<double, std::micro>(
			end - start).count());
	}
	allSamples->insert(allSamples->end(), samples.begin(), samples.end());
	state.counters["median_us"] = Median(samples);
}


void
BM_RawSeqpacketRoundTrip(benchmark::State& state)
{
	MeasureEach(state, &sRawSamples[state.range(0)], RawRoundTrip);
}


void
BM_ScriptingTitleRoundTrip(benchmark::State& state)
{
	TitleRequester requester;
	MeasureEach(state, &sScriptingSamples[state.range(0)],
		[&] { return requester.RoundTrip(); });
}


// A counting tool (perf or strace) attached to a running process while
// some work runs; its report is read when it has been stopped.
class AttachedCounter {
public:
	AttachedCounter(const std::vector<std::string>& argv,
		const std::string& reportPath)
		:
		fReportPath(reportPath)
	{
		fTool = std::make_unique<ChildProcess>(argv,
			std::vector<std::string>{"PATH=/usr/bin:/bin", "LC_ALL=C"},
			"/dev/null", "/dev/null");
	}

	// Stops the tool (it writes its report on SIGINT) and returns the
	// report.
	std::string Finish()
	{
		fTool->Signal(SIGINT);
		fTool->Wait(10.0);
		return ReadWholeFile(fReportPath);
	}

private:
	std::string fReportPath;
	std::unique_ptr<ChildProcess> fTool;
};


// The count of an event in a `perf stat -x,` report; -1 when it is not
// there.
double
PerfCount(const std::string& report, const std::string& event)
{
	std::istringstream in(report);
	std::string line;
	while (std::getline(in, line)) {
		std::vector<std::string> fields;
		std::istringstream parts(line);
		std::string field;
		while (std::getline(parts, field, ','))
			fields.push_back(field);
		if (fields.size() >= 3 && fields[2] == event)
			return atof(fields[0].c_str());
	}
	return -1;
}


// Runs the round trips with perf counting on both sides.
template<typename RoundTrip>
void
CountPerRoundTrip(const char* name, pid_t farEnd, const std::string& folder,
	RoundTrip roundTrip)
{
	const char* events = "raw_syscalls:sys_enter,context-switches,task-clock";
	std::string nearReport = folder + "/near.perf";
	std::string farReport = folder + "/far.perf";
	AttachedCounter nearCounter({"/usr/bin/perf", "stat", "-x,", "-e", events,
		"-o", nearReport, "-p", std::to_string(getpid())}, nearReport);
	AttachedCounter farCounter({"/usr/bin/perf", "stat", "-x,", "-e", events,
		"-o", farReport, "-p", std::to_string(farEnd)}, farReport);
	// perf attaches on its own time; it counts nothing of the warm-up.
	snooze(500000);
	for (int i = 0; i < kCountedTrips; i++) {
		if (!roundTrip()) {
			printf("%s: a round trip failed\n", name);
			return;
		}
	}
	std::string nearText = nearCounter.Finish();
	std::string farText = farCounter.Finish();
	double nearCalls = PerfCount(nearText, "raw_syscalls:sys_enter");
	double farCalls = PerfCount(farText, "raw_syscalls:sys_enter");
	double nearSwitches = PerfCount(nearText, "context-switches");
	double farSwitches = PerfCount(farText, "context-switches");
	if (nearCalls < 0 || farCalls < 0) {
		printf("%-10s not counted: perf stat reported nothing (perf missing,"
			" or not allowed to count)\n", name);
		return;
	}
	// task-clock is in milliseconds: the time the side's threads spent on
	// a processor, which tells the work of a round trip from its waiting.
	double nearMicros = PerfCount(nearText, "task-clock") * 1000;
	double farMicros = PerfCount(farText, "task-clock") * 1000;
	printf("%-10s sender %5.2f system calls, %5.2f context switches, %6.2f us"
		" on a processor; far end %5.2f system calls, %5.2f context switches,"
		" %6.2f us on a processor\n", name, nearCalls / kCountedTrips,
		nearSwitches / kCountedTrips, nearMicros / kCountedTrips,
		farCalls / kCountedTrips, farSwitches / kCountedTrips,
		farMicros / kCountedTrips);
}


// Runs the round trips with strace counting on both sides, and prints its
// tables.
template<typename RoundTrip>
void
BreakDown(const char* name, pid_t farEnd, const std::string& folder,
	RoundTrip roundTrip)
{
	std::string nearReport = folder + "/near.strace";
	std::string farReport = folder + "/far.strace";
	AttachedCounter nearCounter({"/usr/bin/strace", "-c", "-f", "-o",
		nearReport, "-p", std::to_string(getpid())}, nearReport);
	AttachedCounter farCounter({"/usr/bin/strace", "-c", "-f", "-o",
		farReport, "-p", std::to_string(farEnd)}, farReport);
	snooze(500000);
	for (int i = 0; i < kCountedTrips; i++) {
		if (!roundTrip())
			break;
	}
	std::string nearText = nearCounter.Finish();
	std::string farText = farCounter.Finish();
	printf("\n%s, %d round trips, the sender's system calls:\n%s", name,
		kCountedTrips, nearText.c_str());
	printf("%s, the far end's:\n%s", name, farText.c_str());
}

}	// namespace

// Repeated in turns, so that a change of the machine's load during the run
// falls on all alike.
BENCHMARK(BM_RawSeqpacketRoundTrip)->Arg(kOneCore)->Arg(kTwoCores)
	->MinTime(0.5)->Repetitions(8)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScriptingTitleRoundTrip)->Arg(kOneCore)->Arg(kTwoCores)
	->MinTime(0.5)->Repetitions(8)->ReportAggregatesOnly(true);


int
main(int argc, char** argv)
{
	bool breakdown = false;
	std::vector<char*> arguments;
	for (int i = 0; i < argc; i++) {
		if (strcmp(argv[i], "--breakdown") == 0)
			breakdown = true;
		else
			arguments.push_back(argv[i]);
	}

	// Private folders, so the bench neither meets nor disturbs the user's
	// applications.
	TestEnvironment environment;
	environment.Apply();

	// Both far ends are forked before this process starts a thread.
	sPeer = fork();
	if (sPeer == 0)
		RunPeer();
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
		return 1;
	sRawEcho = fork();
	if (sRawEcho == 0) {
		close(pair[0]);
		RunEcho(pair[1]);
	}
	close(pair[1]);
	sRawSocket = pair[0];

	bool ready = WaitUntil([] {
		return CountWindows(BMessenger(kPeerSignature, sPeer)) == 1;
	}, 10.0);
	if (!ready) {
		fprintf(stderr, "scripting_roundtrip: the peer application never"
			" answered\n");
		kill(sPeer, SIGKILL);
		kill(sRawEcho, SIGKILL);
		return 1;
	}

	std::vector<int> quietest = QuietestProcessors(2);
	sNear = quietest.front();
	sFar = quietest.back();
	printf("load: %s; the sender runs on processor %d, the far end on %d or"
		" on the sender's\n", LoadAverages().c_str(), sNear, sFar);

	RunBenchmarksInterleaved((int)arguments.size(), arguments.data());

	printf("\n");
	for (int placement : { kOneCore, kTwoCores }) {
		double scripting = Median(sScriptingSamples[placement]);
		double raw = Median(sRawSamples[placement]);
		if (raw <= 0 || scripting <= 0)
			continue;
		printf("%s: median round trip over %zu and %zu trips: scripting %.2f"
			" us, raw seqpacket %.2f us, ratio %.2f (target at most 1.30)\n",
			kPlacementNames[placement], sScriptingSamples[placement].size(),
			sRawSamples[placement].size(), scripting, raw, scripting / raw);
	}

	printf("\nper round trip, %d of each, %s:\n", kCountedTrips,
		kPlacementNames[kOneCore]);
	Place(kOneCore);
	TitleRequester requester;
	auto scriptingTrip = [&] { return requester.RoundTrip(); };
	CountPerRoundTrip("raw", sRawEcho, environment.Root(), RawRoundTrip);
	CountPerRoundTrip("scripting", sPeer, environment.Root(), scriptingTrip);
	printf("per round trip, %s:\n", kPlacementNames[kTwoCores]);
	Place(kTwoCores);
	CountPerRoundTrip("raw", sRawEcho, environment.Root(), RawRoundTrip);
	CountPerRoundTrip("scripting", sPeer, environment.Root(), scriptingTrip);
	if (breakdown) {
		BreakDown("raw", sRawEcho, environment.Root(), RawRoundTrip);
		BreakDown("scripting", sPeer, environment.Root(), scriptingTrip);
	}

	close(sRawSocket);
	kill(sPeer, SIGTERM);
	waitpid(sRawEcho, nullptr, 0);
	waitpid(sPeer, nullptr, 0);
	// The peer's registrar, in the private folder, goes with the folder.
	RegistrarGuard(environment).Stop();
	return 0;
}
