// x11bridge [--display NAME]
// x11bridge --print [--once] [--display NAME]
//
// The platform's service that makes the programs of an X display
// applications of the session: the registrar starts it when it starts with
// a display. --print only follows the display and prints the bridge's copy
// of it after every change, for people.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "BridgeService.h"
#include "LockFile.h"
#include "PlatformPaths.h"
#include "SnapshotPrinter.h"
#include "ToolArguments.h"
#include "X11Bridge.h"

namespace {

const char* const kUsage =
	"usage: x11bridge [--display NAME]\n"
	"       x11bridge --print [--once] [--display NAME]\n"
	"       x11bridge --help\n"
	"\n"
	"The X11 bridge of the platform: it makes every program with windows on\n"
	"the X display an application of this session, so that Tobrel, hey,\n"
	"roster and nagcheck see it. Each X client process is one application\n"
	"with the signature application/x-vnd.x11-CLASS (its WM_CLASS class in\n"
	"lower case); its windows answer Title, Frame and Active, and a quit\n"
	"request to a window asks it to close (WM_DELETE_WINDOW), never more.\n"
	"\n"
	"The registrar starts it when the registrar starts with a display that\n"
	"can be opened (unless KITS_X11_BRIDGE=0 or KITS_DISPLAY=offscreen);\n"
	"nobody needs to start it by hand. It ends when its display goes away\n"
	"or the registrar ends. One bridge serves a session at a time.\n"
	"\n"
	"  --display NAME  the X display (else $DISPLAY)\n"
	"  --print         serve nothing: print the bridge's copy of the display\n"
	"                  after every change\n"
	"  --once          with --print: print the first whole look and end\n"
	"  --help          show this text\n"
	"\n"
	"Exit status: 0 when stopped, when the registrar has ended, or when\n"
	"another bridge serves the session; 1 when the X server went away; 2\n"
	"when the display cannot be opened, no registrar runs, or for a wrong\n"
	"command line.\n";

const char* const kLockFileName = "x11bridge.lock";
// A bridge on its way out (its registrar replaced) holds the lock for a
// moment; the next one waits this long for it.
const bigtime_t kLockWait = 3000000;
// An X server that takes the connection but never answers holds no bridge
// for ever.
const unsigned kDisplayOpenSeconds = 10;

kits::X11Bridge* sBridge = nullptr;
kits::BridgeService* sService = nullptr;


void
StopOnSignal(int)
{
	// Before it follows anything, there is nothing to end but the process.
	if (sService == nullptr && sBridge == nullptr)
		_exit(0);
	if (sService != nullptr)
		sService->Stop();
	if (sBridge != nullptr)
		sBridge->Stop();
}


void
GiveUpOpening(int)
{
	static const char text[]
		= "x11bridge: the X display does not answer, so X programs are not "
			"bridged\n";
	ssize_t written = write(STDERR_FILENO, text, sizeof(text) - 1);
	(void)written;
	_exit(2);
}


void
CatchSignals()
{
	struct sigaction action = {};
	action.sa_handler = StopOnSignal;
	sigaction(SIGINT, &action, NULL);
	sigaction(SIGTERM, &action, NULL);
	signal(SIGPIPE, SIG_IGN);
}


status_t
OpenDisplay(kits::X11Bridge& bridge, const char* display)
{
	signal(SIGALRM, GiveUpOpening);
	alarm(kDisplayOpenSeconds);
	status_t status = bridge.Connect(display);
	alarm(0);
	signal(SIGALRM, SIG_DFL);
	return status;
}


// The lock that lets one bridge serve the session: B_BUSY when another
// holds it for longer than kLockWait.
status_t
TakeSessionLock(int* fd)
{
	std::string folder;
	status_t status = kits::runtime_directory(&folder);
	if (status != B_OK)
		return status;
	return kits::take_lock_file(folder + "/" + kLockFileName, kLockWait, fd);
}


// Every team holds a listening socket and its senders' connections: the
// bridge takes what the hard limit allows.
void
RaiseDescriptorLimit()
{
	rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
		limit.rlim_cur = limit.rlim_max;
		setrlimit(RLIMIT_NOFILE, &limit);
	}
}


class Printer : public kits::X11BridgeListener {
public:
	Printer(kits::X11Bridge& bridge, bool once)
		: fBridge(bridge), fOnce(once) {}

	void DisplayChanged(const kits::DisplayChange& change) override
	{
		printf("%s\n", kits::SnapshotPrinter::Print(*change.after).c_str());
		fflush(stdout);
		if (fOnce && change.after->scanned)
			fBridge.Stop();
	}

private:
	kits::X11Bridge& fBridge;
	bool fOnce;
};


int
Print(kits::X11Bridge& bridge, bool once)
{
	Printer printer(bridge, once);
	bridge.SetListener(&printer);
	sBridge = &bridge;
	status_t status = bridge.Run();
	sBridge = nullptr;
	if (status == kits::X11Bridge::kDisplayLost) {
		fprintf(stderr, "x11bridge: the X server went away\n");
		return 1;
	}
	return 0;
}


int
Serve(kits::X11Bridge& bridge)
{
	int lock = -1;
	status_t status = TakeSessionLock(&lock);
	if (status == B_BUSY)
		return 0;	// another bridge serves the session
	if (status != B_OK) {
		fprintf(stderr, "x11bridge: cannot take its lock in the session's "
			"runtime folder\n");
		return 2;
	}
	RaiseDescriptorLimit();

	kits::BridgeService service(bridge);
	status = service.Begin();
	if (status != B_OK) {
		fprintf(stderr, "x11bridge: %s\n", status == B_NAME_NOT_FOUND
			? "no registrar runs for this session"
			: "the registrar of this session cannot be reached");
		return 2;
	}
	bridge.SetListener(&service);
	sService = &service;
	sBridge = &bridge;
	std::thread reading([&]() {
		bridge.Run();
		service.DisplayEnded();
	});
	kits::BridgeService::End end = service.Run();
	bridge.Stop();
	reading.join();
	sService = nullptr;
	sBridge = nullptr;
	if (end == kits::BridgeService::kDisplayGone) {
		fprintf(stderr, "x11bridge: the X server went away\n");
		return 1;
	}
	return 0;
}


int
Usage()
{
	fprintf(stderr, "usage: x11bridge [--display NAME] [--print [--once]] "
		"(x11bridge --help tells more)\n");
	return 2;
}

}	// namespace


int
main(int argc, char** argv)
{
	if (ToolArguments::AsksForHelp(argc, argv)) {
		fputs(kUsage, stdout);
		return 0;
	}
	const char* display = NULL;
	bool print = false;
	bool once = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--display") == 0 && i + 1 < argc)
			display = argv[++i];
		else if (strcmp(argv[i], "--print") == 0)
			print = true;
		else if (strcmp(argv[i], "--once") == 0)
			once = true;
		else
			return Usage();
	}
	if (once && !print)
		return Usage();

	CatchSignals();
	kits::X11Bridge bridge;
	if (OpenDisplay(bridge, display) != B_OK) {
		const char* name = display != NULL ? display : getenv("DISPLAY");
		fprintf(stderr, "x11bridge: the X display \"%s\" cannot be opened, so "
			"X programs are not bridged\n", name != NULL ? name : "");
		return 2;
	}
	return print ? Print(bridge, once) : Serve(bridge);
}
