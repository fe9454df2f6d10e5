// x11bridge: follows the programs of the X display as the bridge sees them
// and prints its copy of the display after every change: the clients, their
// signatures and processes, and their windows with title and frame.
//
//	x11bridge [--display NAME] [--once]
//
// --once prints the first complete look and ends. Ends with 0 on SIGINT or
// SIGTERM, 1 when the X server goes away, 2 when the display cannot be
// opened.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "SnapshotPrinter.h"
#include "X11Bridge.h"

namespace {

kits::X11Bridge* sBridge = nullptr;

void
StopOnSignal(int)
{
	if (sBridge != nullptr)
		sBridge->Stop();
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
Usage()
{
	fprintf(stderr, "usage: x11bridge [--display NAME] [--once]\n");
	return 2;
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* display = NULL;
	bool once = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--display") == 0 && i + 1 < argc)
			display = argv[++i];
		else if (strcmp(argv[i], "--once") == 0)
			once = true;
		else
			return Usage();
	}

	kits::X11Bridge bridge;
	if (bridge.Connect(display) != B_OK) {
		fprintf(stderr, "x11bridge: cannot open the display %s\n",
			display != NULL ? display : "($DISPLAY)");
		return 2;
	}
	Printer printer(bridge, once);
	bridge.SetListener(&printer);
	sBridge = &bridge;
	struct sigaction action = {};
	action.sa_handler = StopOnSignal;
	sigaction(SIGINT, &action, NULL);
	sigaction(SIGTERM, &action, NULL);
	status_t status = bridge.Run();
	sBridge = nullptr;
	if (status == kits::X11Bridge::kDisplayLost) {
		fprintf(stderr, "x11bridge: the X server went away\n");
		return 1;
	}
	return 0;
}
