// How fast the watcher closes a nag window, with 10, 100 and 1,000 windows
// open in the active, listed stand-in browser (the nag window the last of
// them). Both times are read on the stand-in's monotonic clock, from its
// log of the window counts and the quit requests:
// - the reaction: from the moment the nag window is shown to the moment
//   its quit request arrives;
// - the scan: from the window count that began the scan which closed it to
//   that quit request. A scan of N windows is 1 + 3N requests (the count,
//   then the suites, title and frame of each window), so it is counted in
//   raw cross-process round trips: a 64-byte request and answer over a
//   SOCK_SEQPACKET socket pair between this process and a child, measured
//   beside each size, between its nag windows, where the processes run as
//   the watcher and the stand-in do.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <OS.h>

#include "BrowserSim.h"
#include "Processors.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

struct Size {
	int windows;		// in all, the nag window among them
	int nagWindows;		// how many are opened and closed
};
const Size kSizes[] = { { 10, 300 }, { 100, 60 }, { 1000, 15 } };
const int kRawTripsPerNag = 200;


// A child process that answers every 64 bytes with 64 bytes: the raw round
// trip.
class EchoProcess {
public:
	EchoProcess()
	{
		int pair[2];
		if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			close(pair[0]);
			char buffer[64];
			while (read(pair[1], buffer, sizeof(buffer)) == sizeof(buffer)) {
				if (write(pair[1], buffer, sizeof(buffer)) != sizeof(buffer))
					break;
			}
			_exit(0);
		}
		close(pair[1]);
		fSocket = pair[0];
	}

	~EchoProcess()
	{
		if (fSocket >= 0)
			close(fSocket);
		if (fPid > 0)
			waitpid(fPid, nullptr, 0);
	}

	bool IsValid() const { return fPid > 0 && fSocket >= 0; }

	// Times round trips, in microseconds, into times.
	void Measure(int count, std::vector<double>* times)
	{
		char buffer[64] = "request";
		for (int i = 0; i < count; i++) {
			auto start = std::chrono::steady_clock::now();
			if (write(fSocket, buffer, sizeof(buffer)) != sizeof(buffer)
				|| read(fSocket, buffer, sizeof(buffer)) != sizeof(buffer))
				return;
			times->push_back(std::chrono::duration<double, std::micro>(
				std::chrono::steady_clock::now() - start).count());
		}
	}

private:
	pid_t fPid = -1;
	int fSocket = -1;
};


// Follows the stand-in's log of window counts and quit requests (lines
// "TIME CODE SPECIFIERS FIELDS").
class LogFollower {
public:
	explicit LogFollower(const std::string& path) : fPath(path) {}

	// The quit request for the window index that arrived at or after since,
	// and the window count that began its scan; waits at most ten seconds.
	// False when none came.
	bool FindQuit(int32 index, bigtime_t since, bigtime_t* scanStart,
		bigtime_t* quit)
	{
		std::string wanted = "_QRQ Window[" + std::to_string(index) + "]";
		bigtime_t deadline = system_time() + 10000000;
		while (system_time() < deadline) {
			std::string line;
			while (NextLine(&line)) {
				long long time = atoll(line.c_str());
				if (line.find(" PCNT ") != std::string::npos)
					fLastCount = time;
				else if (time >= since && line.find(wanted) != std::string::npos) {
					*scanStart = fLastCount;
					*quit = time;
					return true;
				}
			}
			snooze(200);
		}
		return false;
	}

private:
	bool NextLine(std::string* line)
	{
		std::ifstream in(fPath, std::ios::binary);
		in.seekg(fOffset);
		if (!std::getline(in, *line) || in.eof())
			return false;
		fOffset += (std::streamoff)line->size() + 1;
		return true;
	}

	std::string fPath;
	std::streamoff fOffset = 0;
	bigtime_t fLastCount = -1;
};


struct Figures {
	std::vector<double> reactions;
	std::vector<double> scans;
	std::vector<double> rawTrips;
};


bool
MeasureSize(const TestSession& session, const Size& size, Figures* figures)
{
	int ordinary = size.windows - 1;
	std::vector<std::string> arguments = {"--log-times", "--log-codes",
		"PCNT,_QRQ"};
	for (int i = 0; i < ordinary; i++) {
		std::vector<std::string> window = WindowArgs(
			("Page " + std::to_string(i + 1)).c_str(), 640, 480);
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	BrowserSim browser(session, arguments, ordinary, kBrowserSignature,
		BrowserSim::Log::kKept);
	if (!browser.Started() || !browser.WaitUntilActive()) {
		fprintf(stderr, "watcher_reaction: the stand-in browser with %d"
			" windows did not start\n", ordinary);
		return false;
	}
	EchoProcess echo;
	if (!echo.IsValid())
		return false;

	LogFollower log(browser.LogPath());
	for (int i = 0; i < size.nagWindows; i++) {
		BMessage open('bsop');
		open.AddString("title", "Special offer");
		open.AddRect("frame", BRect(100, 100, 500, 400));
		BMessage reply;
		bigtime_t shown = -1;
		int32 index = -1;
		if (Script(kBrowserSignature, open, &reply) != B_OK
			|| reply.FindInt64("shown", &shown) != B_OK
			|| reply.FindInt32("index", &index) != B_OK) {
			fprintf(stderr, "watcher_reaction: the stand-in did not open a"
				" window\n");
			return false;
		}
		bigtime_t scanStart;
		bigtime_t quit;
		if (!log.FindQuit(index, shown, &scanStart, &quit)) {
			fprintf(stderr, "watcher_reaction: the nag window was not"
				" closed\n");
			return false;
		}
		figures->reactions.push_back((double)(quit - shown));
		if (scanStart >= 0)
			figures->scans.push_back((double)(quit - scanStart));
		// Gone before the next one opens.
		WaitUntil([&] { return browser.CountWindows() == ordinary; }, 10.0);
		echo.Measure(kRawTripsPerNag, &figures->rawTrips);
	}
	return true;
}

}	// namespace


int
main()
{
	TestSession session("application/x-vnd.tobrel-watcher-bench");
	RegistrarGuard registrar(session.Environment());
	std::unique_ptr<TobrelProgram> watcher = StartWatchingTheBrowser(session);
	if (watcher == nullptr) {
		fprintf(stderr, "watcher_reaction: the watcher program did not start\n");
		return 1;
	}
	printf("load before: %s\n", LoadAverages().c_str());

	std::vector<Figures> all(std::size(kSizes));
	for (size_t i = 0; i < std::size(kSizes); i++) {
		if (!MeasureSize(session, kSizes[i], &all[i]))
			return 1;
		// The watcher's own window is active again while the next stand-in
		// starts.
		watcher->Activate();
	}
	printf("load after: %s\n\n", LoadAverages().c_str());

	printf("%8s %6s %12s %12s %12s %12s %12s %10s\n", "windows", "nags",
		"reaction", "p99", "scan", "raw trip", "scan in", "goal");
	printf("%8s %6s %12s %12s %12s %12s %12s %10s\n", "", "", "median us",
		"us", "median us", "median us", "1+3N trips", "");
	for (size_t i = 0; i < std::size(kSizes); i++) {
		const Figures& f = all[i];
		double raw = Median(f.rawTrips);
		double scan = Median(f.scans);
		double trips = raw * (1 + 3.0 * kSizes[i].windows);
		printf("%8d %6zu %12.0f %12.0f %12.0f %12.2f %12.2f %10s\n",
			kSizes[i].windows, f.reactions.size(), Median(f.reactions),
			Percentile(f.reactions, 0.99), scan, raw,
			trips > 0 ? scan / trips : 0, "<= 1.5");
	}
	const Figures& ten = all[0];
	printf("\ngoal figures\n");
	printf("  reaction with 10 windows: median %.2f ms (goal at most 2 ms),"
		" 99th percentile %.2f ms (goal at most 16 ms)\n",
		Median(ten.reactions) / 1000, Percentile(ten.reactions, 0.99) / 1000);
	for (size_t i = 0; i < std::size(kSizes); i++) {
		double trips = Median(all[i].rawTrips) * (1 + 3.0 * kSizes[i].windows);
		printf("  the scan that closes the nag with %d windows: %.2f times"
			" 1 + 3N raw round trips (goal at most 1.5)\n", kSizes[i].windows,
			trips > 0 ? Median(all[i].scans) / trips : 0);
	}
	return 0;
}
