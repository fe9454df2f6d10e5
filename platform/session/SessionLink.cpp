#include "SessionLink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "PlatformPaths.h"
#include "RegistrarLauncher.h"
#include "RegistrarLink.h"
#include "RegistrarProtocol.h"
#include "ResourceFormat.h"
#include "ResourceReader.h"
#include "SharedRosterPage.h"
#include "SocketWait.h"
#include "Transport.h"

namespace kits {

namespace {

// How long a registration waits for a registrar that is starting.
const bigtime_t kRegistrarStartTimeout = 3000000;
const bigtime_t kRegistrarPollInterval = 10000;
const bigtime_t kRequestTimeout = 5000000;
// Between attempts to find a registrar again after it has gone; longer
// while none can be found or started.
const int kFirstRetryMilliseconds = 100;
const int kLastRetryMilliseconds = 2000;


// The launch flags of the program file's resources; a program without them
// may run any number of times.
uint32
LaunchFlagsOfThisProgram()
{
	ResourceReader resources;
	if (resources.SetTo("/proc/self/exe") != B_OK)
		return B_MULTIPLE_LAUNCH;
	int32 flags;
	if (resources.FindInt32(kAppFlagsType, kAppFlagsName, &flags) != B_OK)
		return B_MULTIPLE_LAUNCH;
	return (uint32)flags;
}

}	// namespace


SessionLink&
SessionLink::Default()
{
	static SessionLink& link = *new SessionLink;
	return link;
}



status_t
SessionLink::ConnectOrLaunch()
{
	bigtime_t deadline = deadline_after(kRequestTimeout);
	status_t status = fLink.Connect(deadline);
	if (status != B_NAME_NOT_FOUND)
		return status;

	status = RegistrarLauncher::Launch();
	if (status != B_OK)
		return status;
	// The new registrar (or another one that won the race to start) listens
	// shortly.
	bigtime_t startDeadline = deadline_after(kRegistrarStartTimeout);
	while (true) {
		status = fLink.Connect(deadline_after(kRequestTimeout));
		if (status != B_NAME_NOT_FOUND || system_time() >= startDeadline)
			return status;
		usleep((useconds_t)kRegistrarPollInterval);
	}
}


status_t
SessionLink::Register(bool wasActive)
{
	status_t status = ConnectOrLaunch();
	if (status != B_OK)
		return status;

	BMessage request(kRegisterApp);
	request.AddString("signature", fSignature.c_str());
	request.AddInt32("thread", fThread);
	request.AddInt32("flags", (int32)fFlags);
	if (wasActive)
		request.AddBool("active", true);
	BMessage reply;
	status = fLink.Request(request, &reply, deadline_after(kRequestTimeout));
	if (status == B_OK)
		status = RegistrarLink::ReplyStatus(reply);
	if (status != B_OK) {
		fLink.Close();
		return status;
	}

	std::string folder;
	if (runtime_directory(&folder) == B_OK)
		SharedRosterPage::Default().Map(folder);
	return B_OK;
}


bool
SessionLink::WasActive()
{
	app_info active;
	return SharedRosterPage::Default().ReadActive(&active) == B_OK
		&& active.team == getpid();
}


status_t
SessionLink::Begin(const char* signature)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fBegun)
		return B_OK;
	fSignature = signature != nullptr ? signature : "";
	fThread = find_thread(NULL);
	fFlags = LaunchFlagsOfThisProgram();

	// Listening first: once the roster names this team, it can be reached.
	status_t transportStatus = Transport::Start(fSignature.c_str());
	status_t status = Register(false);
	if (status == B_ALREADY_RUNNING) {
		// The registrar has activated the instance that runs; this one
		// ends at once.
		Transport::Stop();
		fflush(nullptr);
		exit(0);
	}

	fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWake >= 0)
		fWatcher = std::thread(&SessionLink::Watch, this);
	fBegun = true;
	return status != B_OK ? status : transportStatus;
}


void
SessionLink::End()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fBegun)
		return;
	if (fWatcher.joinable()) {
		uint64 one = 1;
		ssize_t ignored = write(fWake, &one, sizeof(one));
		(void)ignored;
		fWatcher.join();
	}
	if (fLink.IsConnected()) {
		// Closing alone would do; the answer makes the roster forget this
		// team before End returns.
		BMessage request(kUnregisterApp);
		BMessage reply;
		fLink.Request(request, &reply, deadline_after(kRequestTimeout));
		fLink.Close();
	}
	if (fWake >= 0)
		close(fWake);
	fWake = -1;
	fBegun = false;
	Transport::Stop();
}


void
SessionLink::Watch()
{
	// The registrar writes nothing on the registration's connection: the
	// only news it brings is its end. Then this team finds or starts a new
	// registrar and registers again, and maps the new registrar's page.
	int retry = kFirstRetryMilliseconds;
	bool refused = false;
	while (true) {
		pollfd entries[2] = {
			{ fWake, POLLIN, 0 },
			{ fLink.FD(), POLLIN, 0 },
		};
		int timeout = fLink.IsConnected() || refused ? -1 : retry;
		int result = poll(entries, 2, timeout);
		if (result < 0 && errno != EINTR)
			return;
		if ((entries[0].revents & POLLIN) != 0)
			return;

		if (fLink.IsConnected()) {
			if (entries[1].revents == 0)
				continue;
			char buffer[256];
			ssize_t got = recv(fLink.FD(), buffer, sizeof(buffer),
				MSG_DONTWAIT);
			if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR)))
				continue;
			fLink.Close();
			retry = kFirstRetryMilliseconds;
		} else if (refused || result != 0) {
			continue;
		}

		status_t status = Register(WasActive());
		if (status == B_ALREADY_RUNNING) {
			// Another instance of this single-launch program registered
			// while there was no registrar; this one stays on its own.
			refused = true;
		} else if (status != B_OK) {
			retry = std::min(retry * 2, kLastRetryMilliseconds);
		}
	}
}

}	// namespace kits
