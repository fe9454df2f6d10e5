/*
 * Forks a child that may change its user, connects to a Unix socket, sends the bytes and watches
 * how the other side reacts. The child reports the outcome to the parent as a single byte through
 * a pipe, and the parent reaps it before returning.
 */
#include "OtherUserPeer.h"

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>


PeerReport
SendAsUser(uid_t uid, const std::string& socketPath, const std::string& bytes,
	int holdMilliseconds)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	EXPECT_LT(socketPath.size(), sizeof(address.sun_path));
	memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
	int report[2];
	if (pipe(report) != 0)
		return {};
	pid_t child = fork();
	if (child == 0) {
		// Starts at the earliest failure and is raised stage by stage, so whichever step fails,
		// the byte names how far the child got.
		char result = PeerReport::kNoSwitch;
		// The group goes first, because after setuid the right to change it is gone. A uid of -1
		// keeps the current user.
		if (uid == (uid_t)-1 || (setgid(uid) == 0 && setuid(uid) == 0)) {
			result = PeerReport::kNoConnect;
			int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (fd >= 0 && connect(fd, (sockaddr*)&address, sizeof(address)) == 0) {
				send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
				pollfd entry = { fd, POLLIN, 0 };
				result = PeerReport::kHeldOpen;
				// A closed connection also wakes poll; recv then returns no data, which counts as
				// refused. A timeout leaves kHeldOpen.
				if (poll(&entry, 1, holdMilliseconds) == 1) {
					char buffer[256];
					ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
					result = got > 0 ? PeerReport::kSpoken : PeerReport::kRefused;
					// Holds a connection that was taken, so that what it
					// started lasts while the test looks.
					if (got > 0)
						usleep((useconds_t)holdMilliseconds * 1000);
				}
			}
		}
		ssize_t ignored = write(report[1], &result, 1);
		(void)ignored;
		// Leaves without running the exit handlers copied from the test process.
		_exit(0);
	}
	// With the parent's write end closed, read returns 0 instead of blocking if the child dies
	// without reporting.
	close(report[1]);
	PeerReport peer;
	char result;
	if (child > 0 && read(report[0], &result, 1) == 1)
		peer.result = (PeerReport::Result)result;
	close(report[0]);
	if (child > 0)
		waitpid(child, nullptr, 0);
	return peer;
}
