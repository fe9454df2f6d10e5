/*
 * Builds the sockaddr_un for a named socket in a folder, connects to it and removes its file.
 * SetTo has to succeed before the rest is of use: it picks the full path or one through a folder
 * descriptor, and Unlink goes by the same choice.
 */
#include "SocketAddress.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <OS.h>

#include "PlatformPaths.h"

namespace kits {

SocketAddress::~SocketAddress()
{
	Clear();
}


void
SocketAddress::Clear()
{
	if (fFolder >= 0)
		close(fFolder);
	fFolder = -1;
	fAddress = {};
	fLength = 0;
}


status_t
SocketAddress::SetTo(const std::string& folder, const std::string& name)
{
	Clear();
	fFolderPath = folder;
	fName = name;

	std::string path = folder + "/" + name;
	// sun_path holds 108 bytes on Linux, so a path of 107 characters fits with its final NUL, and
	// one of 108 takes the short form.
	if (path.size() >= sizeof(fAddress.sun_path)) {
		fFolder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (fFolder < 0)
			return errno_to_status(errno);
		path = "/proc/self/fd/" + std::to_string(fFolder) + "/" + name;
		if (path.size() >= sizeof(fAddress.sun_path)) {
			Clear();
			return B_NAME_TOO_LONG;
		}
	}
	fAddress.sun_family = AF_UNIX;
	memcpy(fAddress.sun_path, path.c_str(), path.size() + 1);
	fLength = (socklen_t)(offsetof(sockaddr_un, sun_path) + path.size() + 1);
	return B_OK;
}


status_t
SocketAddress::SetToRuntimeSocket(const std::string& name)
{
	std::string folder;
	status_t status = runtime_directory(&folder);
	if (status != B_OK)
		return status;
	return SetTo(folder, name);
}


status_t
SocketAddress::Unlink() const
{
	int result = fFolder >= 0
		? unlinkat(fFolder, fName.c_str(), 0)
		: unlink((fFolderPath + "/" + fName).c_str());
	if (result != 0 && errno != ENOENT)
		return errno_to_status(errno);
	return B_OK;
}


status_t
SocketAddress::Connect(int fd, bigtime_t deadline) const
{
	// How long to wait between attempts while the backlog is full. A plain
	// pause, not snooze: callers may be inside a blocking wait.
	const timespec pause = { 0, 1000000 };
	while (connect(fd, Address(), Length()) != 0) {
		switch (errno) {
			case EINTR:
				continue;
			// A non-blocking Unix socket reports a full backlog this way and leaves no connect
			// pending to poll for, hence the retry. The deadline is checked only after a failed
			// attempt, so even a passed one gets one try.
			case EAGAIN:
				if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
					return B_TIMED_OUT;
				nanosleep(&pause, nullptr);
				continue;
			case ENOENT:
			// A socket file whose listener has gone refuses, which counts the same as no file.
			case ECONNREFUSED:
			case ENOTDIR:
				return B_ENTRY_NOT_FOUND;
			default:
				return errno_to_status(errno);
		}
	}
	return B_OK;
}


std::string
team_socket_name(team_id team)
{
	return "team-" + std::to_string(team);
}


status_t
open_unix_socket(int* fd)
{
	*fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	return *fd >= 0 ? B_OK : errno_to_status(errno);
}

}	// namespace kits
