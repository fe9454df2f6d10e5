// The address of a Unix socket that lives in a folder: the folder's path and
// the socket's name. A path too long for sun_path is reached through a
// short path to the folder (/proc/self/fd/N/name, with N an O_PATH
// descriptor of the folder that the object keeps open), so a deep runtime
// folder works as well as a short one. Never an abstract name.
#ifndef _KITS_SOCKET_ADDRESS_H
#define _KITS_SOCKET_ADDRESS_H

#include <string>

#include <sys/socket.h>
#include <sys/un.h>

#include <OS.h>

namespace kits {

class SocketAddress {
public:
	SocketAddress() = default;
	~SocketAddress();

	SocketAddress(const SocketAddress&) = delete;
	SocketAddress& operator=(const SocketAddress&) = delete;

	// B_NAME_TOO_LONG when not even the short form fits.
	status_t SetTo(const std::string& folder, const std::string& name);
	// The socket of that name in the runtime folder (runtime_directory).
	status_t SetToRuntimeSocket(const std::string& name);

	const sockaddr* Address() const { return (const sockaddr*)&fAddress; }
	socklen_t Length() const { return fLength; }

	// Removes the socket file (a missing one is no error).
	status_t Unlink() const;

	// Connects the socket (made with SOCK_NONBLOCK) by the deadline, trying
	// again while the listener's backlog is full. B_ENTRY_NOT_FOUND when
	// nothing listens there, B_TIMED_OUT. The socket stays non-blocking.
	status_t Connect(int fd, bigtime_t deadline) const;

private:
	void Clear();

	sockaddr_un fAddress = {};
	socklen_t fLength = 0;
	int fFolder = -1;		// the O_PATH descriptor of the short form
	std::string fFolderPath;
	std::string fName;
};

// The runtime folder's socket of a team: "team-<pid>".
std::string team_socket_name(team_id team);

// A new Unix stream socket for an address: non-blocking, closed on exec.
status_t open_unix_socket(int* fd);

}	// namespace kits

#endif // _KITS_SOCKET_ADDRESS_H
