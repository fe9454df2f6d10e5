#include "SessionLink.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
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
#include "SocketAddress.h"
#include "SocketWait.h"
#include "Transport.h"

namespace kits {

namespace {

const bigtime_t kRegistrarPollInterval = 10000;
const bigtime_t kRequestTimeout = 5000000;
// A registrar that says it cannot start is started again this many times
// at most, this long apart, before the team gives up on the session.
const int kLaunchAttempts = 3;
const useconds_t kLaunchPause = 500000;
// Between attempts to find a registrar again after it has gone; longer
// while none can be found or started, longest while one cannot start.
const int kFirstRetryMilliseconds = 100;
const int kLastRetryMilliseconds = 2000;
const int kRefusedRetryMilliseconds = 10000;
// Descriptors the team must have free as it joins: its socket and its
// wake-ups, the registrar's connection, a display's, and a connection and
// a reply channel for each of a few peers that it serves or sends to.
const long kDescriptorsToServe = 32;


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


// How many descriptors the process has open; -1 when it cannot tell.
long
OpenDescriptors()
{
	DIR* folder = opendir("/proc/self/fd");
	if (folder == nullptr)
		return errno == EMFILE || errno == ENFILE ? LONG_MAX : -1;
	long count = 0;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			count++;
	}
	closedir(folder);
	// Less the one that listed them.
	return count - 1;
}

}	// namespace


SessionLink&
SessionLink::Default()
{
	static SessionLink& link = *new SessionLink;
	return link;
}


void
SessionLink::Say(const std::string& text)
{
	fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
	fflush(stderr);
}


void
SessionLink::EndTeam(int status)
{
	Default().End();
	fflush(nullptr);
	exit(status);
}


status_t
SessionLink::ConnectWhileStarting()
{
	bigtime_t startDeadline = deadline_after(RegistrarLauncher::kStartTimeout);
	while (true) {
		status_t status = fLink.Connect(deadline_after(kRequestTimeout));
		if (status != B_ENTRY_NOT_FOUND || system_time() >= startDeadline)
			return status;
		usleep((useconds_t)kRegistrarPollInterval);
	}
}


status_t
SessionLink::ConnectOrLaunch(int attempts, std::string* said)
{
	status_t status = fLink.Connect(deadline_after(kRequestTimeout));
	if (status != B_ENTRY_NOT_FOUND)
		return status;

	for (int attempt = 0; attempt < attempts; attempt++) {
		if (attempt > 0)
			usleep(kLaunchPause);
		status = RegistrarLauncher::Launch(said);
		if (status == B_ENTRY_NOT_FOUND) {
			*said = "no registrar program where the platform keeps its services";
			return B_NOT_ALLOWED;
		}
		if (status != B_OK) {
			*said = std::string("the registrar cannot be started: ")
				+ status_text(status);
			return B_NOT_ALLOWED;
		}
		// Once it serves, it listens.
		status = fLink.Connect(deadline_after(kRequestTimeout));
		if (status != B_ENTRY_NOT_FOUND)
			return status;
		// It ended without a word: another registrar holds the lock, on its
		// way in (it listens shortly) or out.
		if (said->empty())
			return ConnectWhileStarting();
	}
	return B_NOT_ALLOWED;
}


status_t
SessionLink::Register(bool wasActive, int attempts, std::string* said)
{
	said->clear();
	status_t status = ConnectOrLaunch(attempts, said);
	if (status == B_PERMISSION_DENIED) {
		std::string folder;
		runtime_directory(&folder);
		*said = "the registrar's socket " + folder + "/" + kRegistrarSocketName
			+ " is held by a process of another user";
		return B_NOT_ALLOWED;
	}
	if (status != B_OK)
		return status;

	BMessage request(kRegisterApp);
	request.AddString("signature", fSignature.c_str());
	request.AddInt32("thread", fThread);
	request.AddInt32("flags", (int32)fFlags);
	if (wasActive)
		request.AddBool("active", true);
	BMessage reply;
	int page = -1;
	status = fLink.Request(request, &reply, deadline_after(kRequestTimeout),
		&page);
	if (status == B_OK) {
		status = RegistrarLink::ReplyStatus(reply);
		if (status != B_OK && status != B_ALREADY_RUNNING) {
			*said = std::string("the registrar refuses this team: ")
				+ status_text(status);
			status = B_NOT_ALLOWED;
		}
	}
	if (status != B_OK) {
		if (page >= 0)
			close(page);
		fLink.Close();
		return status;
	}
	// Without a sound page the active application is unknown, never a
	// signal.
	if (page >= 0)
		SharedRosterPage::Default().Adopt(page);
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
SessionLink::CheckDescriptors()
{
	rlimit limit;
	long open = OpenDescriptors();
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
		|| open < 0)
		return B_OK;
	if ((long)limit.rlim_cur - open >= kDescriptorsToServe)
		return B_OK;
	char text[200];
	snprintf(text, sizeof(text), "too few file descriptors: %ld of the %lu "
		"allowed (ulimit -n) are open, and the platform needs %ld free to "
		"serve this team", std::min(open, (long)limit.rlim_cur),
		(unsigned long)limit.rlim_cur, kDescriptorsToServe);
	Say(text);
	return B_NO_MORE_FDS;
}


status_t
SessionLink::StartWatching()
{
	fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWake < 0)
		return errno_to_status(errno);
	try {
		fWatcher = std::thread(&SessionLink::Watch, this);
	} catch (const std::system_error& error) {
		close(fWake);
		fWake = -1;
		// EAGAIN: no room for one more thread, as spawn_thread says it.
		int code = error.code().value();
		return code == EAGAIN ? B_NO_MORE_THREADS : errno_to_status(code);
	}
	return B_OK;
}


status_t
SessionLink::Begin(const char* signature,
	std::function<void()> endThisInstance)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fBegun)
		return B_OK;
	fSignature = signature != nullptr ? signature : "";
	fThread = find_thread(NULL);
	fFlags = LaunchFlagsOfThisProgram();
	fEndThisInstance = std::move(endThisInstance);

	std::string folder;
	std::string problem;
	status_t status = runtime_directory(&folder, &problem);
	if (status != B_OK) {
		Say(problem);
		return status;
	}
	status = CheckDescriptors();
	if (status != B_OK)
		return status;

	// Listening first: once the roster names this team, it can be reached.
	status = Transport::Start(fSignature.c_str());
	fBegun = true;
	if (status != B_OK) {
		Say("cannot serve this team's socket " + folder + "/"
			+ team_socket_name(getpid()) + ": " + status_text(status));
		return status;
	}

	std::string said;
	status = Register(false, kLaunchAttempts, &said);
	if (status == B_ALREADY_RUNNING) {
		// The registrar has activated the instance that runs; this one
		// ends at once.
		Transport::Stop();
		fflush(nullptr);
		exit(0);
	}
	if (status == B_NOT_ALLOWED) {
		Say(said);
		return status;
	}

	status_t watching = StartWatching();
	if (watching != B_OK) {
		Say(std::string("cannot start the thread that watches the registrar: ")
			+ status_text(watching));
		return watching;
	}
	// The registrar does not answer: the team goes on on its own and
	// registers once one does.
	if (status != B_OK && status != B_ENTRY_NOT_FOUND)
		status = B_TIMED_OUT;
	return status;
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
		if (fWatcher.get_id() == std::this_thread::get_id())
			fWatcher.detach();
		else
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
	std::string lastSaid;
	while (true) {
		pollfd entries[2] = {
			{ fWake, POLLIN, 0 },
			{ fLink.FD(), POLLIN, 0 },
		};
		int timeout = fLink.IsConnected() ? -1 : retry;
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
		} else if (result != 0) {
			continue;
		}

		std::string said;
		status_t status = Register(WasActive(), 1, &said);
		if (status == B_ALREADY_RUNNING) {
			// Another instance of this single-launch program registered
			// while this one could not; the registrar has activated it, and
			// this one ends.
			if (fEndThisInstance)
				fEndThisInstance();
			return;
		}
		if (status == B_NOT_ALLOWED) {
			// Said once, not at every try.
			if (said != lastSaid)
				Say(said);
			lastSaid = said;
			retry = kRefusedRetryMilliseconds;
		} else if (status != B_OK) {
			retry = std::min(retry * 2, kLastRetryMilliseconds);
		} else {
			lastSaid.clear();
		}
	}
}

}	// namespace kits
