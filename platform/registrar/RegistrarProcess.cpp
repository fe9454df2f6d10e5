#include "RegistrarProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "LockFile.h"
#include "PlatformPaths.h"
#include "RegistrarProtocol.h"

namespace kits {

namespace {

// A registrar that is on its way out still holds the lock for a moment;
// a new one waits this long for it.
const bigtime_t kLockWait = 2000000;
// The X11 bridge ends within milliseconds of its connection's end.
const bigtime_t kBridgeEndWait = 1000000;

}	// namespace


RegistrarProcess::~RegistrarProcess()
{
	// Every connection goes before the lock, which lets the next registrar
	// in; the bridge ends once its connection has.
	fServer.Close();
	fBridge.AwaitEnd(kBridgeEndWait);
	for (int fd : { fSignals, fLock }) {
		if (fd >= 0)
			close(fd);
	}
}


status_t
RegistrarProcess::Run(void (*serving)())
{
	status_t status = Begin();
	if (status != B_OK)
		return status;
	// The page is in place before any application can register and map it.
	status = fRoster.PublishPage(&fProblem);
	if (status != B_OK)
		return status;
	status = fServer.Listen(fFolder);
	if (status == B_OK)
		fServer.RemoveStaleTeamSockets();
	if (status != B_OK) {
		fProblem = fFolder + "/" + kRegistrarSocketName + ": "
			+ status_text(status);
	} else {
		status = WritePidFile();
	}
	if (status == B_OK) {
		// The starter hears no more from here on.
		if (serving != nullptr)
			serving();
		// Once the registrar serves: the bridge's first step is to connect.
		if (X11BridgeLauncher::IsWanted())
			fBridge.Launch();
		fServer.Run(*this);
	}
	RemoveFiles();
	return status;
}


status_t
RegistrarProcess::Begin()
{
	status_t status = runtime_directory(&fFolder, &fProblem);
	if (status == B_OK)
		status = TakeLock();
	if (status == B_OK)
		status = CatchSignals();
	if (status == B_OK)
		RaiseDescriptorLimit();
	return status;
}


status_t
RegistrarProcess::Fail(const std::string& path, int error)
{
	fProblem = path + ": " + strerror(error);
	return errno_to_status(error);
}


status_t
RegistrarProcess::TakeLock()
{
	std::string path = fFolder + "/" + kRegistrarLockFileName;
	status_t status = take_lock_file(path, kLockWait, &fLock);
	switch (status) {
		case B_OK:
		case B_BUSY:
			return status;
		case B_LINK_LIMIT:
			fProblem = path + ": is a symbolic link, not a lock file";
			return B_NOT_ALLOWED;
		case B_IS_A_DIRECTORY:
			fProblem = path + ": is a folder, not a lock file";
			return B_NOT_ALLOWED;
		default:
			fProblem = path + ": " + status_text(status);
			return status;
	}
}


status_t
RegistrarProcess::CatchSignals()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	sigprocmask(SIG_BLOCK, &signals, nullptr);
	signal(SIGPIPE, SIG_IGN);
	signal(SIGHUP, SIG_IGN);
	fSignals = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
	if (fSignals < 0)
		return Fail("signalfd", errno);
	return B_OK;
}


void
RegistrarProcess::RaiseDescriptorLimit()
{
	// Every application holds a connection: the limit its starter happened
	// to have is no measure of how many may come.
	rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
		limit.rlim_cur = limit.rlim_max;
		setrlimit(RLIMIT_NOFILE, &limit);
	}
}


status_t
RegistrarProcess::WritePidFile()
{
	std::string path = fFolder + "/" + kRegistrarPidFileName;
	std::string temporary = path + "." + std::to_string(getpid());
	int fd = open(temporary.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return Fail(temporary, errno);
	std::string text = std::to_string(getpid()) + "\n";
	ssize_t written = write(fd, text.data(), text.size());
	int error = written < 0 ? errno : ENOSPC;
	if (written == (ssize_t)text.size() && close(fd) == 0) {
		if (rename(temporary.c_str(), path.c_str()) == 0)
			return B_OK;
		error = errno;
	} else if (written != (ssize_t)text.size()) {
		close(fd);
	} else {
		error = errno;
	}
	unlink(temporary.c_str());
	return Fail(path, error);
}


void
RegistrarProcess::RemoveFiles()
{
	// Socket first: from now on nobody new reaches this registrar, and a
	// team that tries starts the next one, which waits for the lock.
	fServer.StopListening();
	unlink((fFolder + "/" + kRegistrarPidFileName).c_str());
	fRoster.ClearPage();
}


bool
RegistrarProcess::IdleWait(int* timeout) const
{
	*timeout = -1;
	if (!fRoster.IsIdle())
		return true;
	bigtime_t left = fRoster.IdleSince() + kIdleTime - system_time();
	if (left <= 0)
		return false;
	*timeout = (int)((left + 999) / 1000);
	return true;
}

}	// namespace kits
