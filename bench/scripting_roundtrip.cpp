// A scripting request across teams against the kernel's own round trip,
// measured in the same run:
// - the baseline: a raw 64-byte request and a 64-byte answer over a Unix
//   SOCK_SEQPACKET socket pair between two processes;
// - B_GET_PROPERTY of "Title" of "Window" 0 through a messenger to another
//   application, with its reply: framed, flattened, resolved by the
//   application and its window, and answered through the sender's own
//   connection.
// Each iteration is timed on its own; the medians are compared at the end
// (the target: the scripting round trip at most 1.3 times the raw one).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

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
#include "RegistrarGuard.h"
#include "RunBenchmarksInterleaved.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestEnvironment.h"
#include "Transport.h"

namespace {

const char* const kPeerSignature = "application/x-vnd.kits-bench-peer";

pid_t sPeer = -1;
int sRawSocket = -1;
pid_t sRawEcho = -1;

// Every round trip timed, over all repetitions.
std::vector<double> sScriptingSamples;
std::vector<double> sRawSamples;


// The peer: an application with one window, as the watched browser is.
[[noreturn]] void
RunPeer()
{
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
	char buffer[64];
	while (read(fd, buffer, sizeof(buffer)) == (ssize_t)sizeof(buffer)) {
		if (write(fd, buffer, sizeof(buffer)) != (ssize_t)sizeof(buffer))
			break;
	}
	_exit(0);
}


template<typename RoundTrip>
void
MeasureEach(benchmark::State& state, std::vector<double>* allSamples,
	RoundTrip roundTrip)
{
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
	char request[64] = "request";
	char answer[64];
	MeasureEach(state, &sRawSamples, [&] {
		return write(sRawSocket, request, sizeof(request)) == sizeof(request)
			&& read(sRawSocket, answer, sizeof(answer)) == sizeof(answer);
	});
}


void
BM_ScriptingTitleRoundTrip(benchmark::State& state)
{
	BMessenger messenger(kPeerSignature, sPeer);
	BMessage request(B_GET_PROPERTY);
	BMessage reply;
	MeasureEach(state, &sScriptingSamples, [&] {
		request.MakeEmpty();
		request.AddSpecifier("Title");
		request.AddSpecifier("Window", 0);
		const char* title;
		return messenger.SendMessage(&request, &reply) == B_OK
			&& reply.FindString("result", &title) == B_OK;
	});
}

}	// namespace

// Repeated in turns, so that a change of the machine's load during the run
// falls on both alike.
BENCHMARK(BM_RawSeqpacketRoundTrip)->MinTime(0.5)->Repetitions(8)
	->ReportAggregatesOnly(true);
BENCHMARK(BM_ScriptingTitleRoundTrip)->MinTime(0.5)->Repetitions(8)
	->ReportAggregatesOnly(true);


int
main(int argc, char** argv)
{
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

	RunBenchmarksInterleaved(argc, argv);

	double scripting = Median(sScriptingSamples);
	double raw = Median(sRawSamples);
	if (raw > 0 && scripting > 0) {
		printf("\nmedian round trip over %zu and %zu trips: scripting %.2f us,"
			" raw seqpacket %.2f us, ratio %.2f (target at most 1.30)\n",
			sScriptingSamples.size(), sRawSamples.size(), scripting, raw,
			scripting / raw);
	}

	close(sRawSocket);
	kill(sPeer, SIGTERM);
	waitpid(sRawEcho, nullptr, 0);
	waitpid(sPeer, nullptr, 0);
	// The peer's registrar, in the private folder, goes with the folder.
	RegistrarGuard(environment).Stop();
	return 0;
}
