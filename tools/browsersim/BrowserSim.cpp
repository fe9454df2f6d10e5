// browsersim: a scriptable stand-in for the browser that Tobrel watches.
// See SimOptions::Usage for what it does.

#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include <pthread.h>

#include <AppDefs.h>

#include "BrowserSimApp.h"

namespace {

// SIGTERM and SIGINT ask the application to quit, as B_QUIT_REQUESTED does.
// They are blocked in every thread and taken by one thread of their own, so
// the quit is posted from ordinary code, not from a signal handler.
class QuitSignals {
public:
	QuitSignals()
	{
		sigemptyset(&fSignals);
		sigaddset(&fSignals, SIGTERM);
		sigaddset(&fSignals, SIGINT);
		// Before any other thread exists, so that all of them inherit it.
		pthread_sigmask(SIG_BLOCK, &fSignals, nullptr);
	}

	void Start(BApplication* application)
	{
		fApplication = application;
		fThread = std::thread(&QuitSignals::Wait, this);
	}

	void Stop()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fApplication = nullptr;
		}
		if (fThread.joinable()) {
			pthread_kill(fThread.native_handle(), SIGTERM);
			fThread.join();
		}
	}

private:
	void Wait()
	{
		for (;;) {
			int signal = 0;
			if (sigwait(&fSignals, &signal) != 0)
				continue;
			std::lock_guard<std::mutex> lock(fLock);
			if (fApplication == nullptr)
				return;
			fApplication->PostMessage(B_QUIT_REQUESTED);
		}
	}

	sigset_t fSignals;
	std::mutex fLock;
	BApplication* fApplication = nullptr;
	std::thread fThread;
};

} // namespace


int
main(int argc, char** argv)
{
	SimOptions options;
	std::string error;
	if (!options.Parse(argc, argv, &error)) {
		fprintf(stderr, "browsersim: %s\n%s", error.c_str(), SimOptions::Usage());
		return 2;
	}
	if (options.help) {
		fputs(SimOptions::Usage(), stdout);
		return 0;
	}

	QuitSignals quitSignals;
	BrowserSimApp application(options);
	if (application.Prepare(&error) != B_OK) {
		fprintf(stderr, "browsersim: %s\n", error.c_str());
		return 1;
	}
	quitSignals.Start(&application);
	application.Run();
	quitSignals.Stop();
	application.StopTimer();
	return 0;
}
