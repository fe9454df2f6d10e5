// A peer of another user on a socket: a child process that becomes that
// user (which needs root), connects, sends a frame and reports what became
// of its connection.
#ifndef OTHER_USER_PEER_H
#define OTHER_USER_PEER_H

#include <string>

#include <sys/types.h>

// The user a test acts as: nobody.
const uid_t kOtherUser = 65534;

// What a peer in a child process saw of its connection.
struct PeerReport {
	enum Result : char {
		kRefused = 0,		// closed at once, nothing written back
		kSpoken = 1,		// the other end wrote something back
		kHeldOpen = 2,		// neither closed nor spoke within the time
		kNoConnect = 3,
		kNoSwitch = 4,		// could not become the other user
	};
	Result result = kNoSwitch;
};

// Connects from a child process, as the user given (or as this one with
// uid -1), sends the bytes, keeps the connection for holdMilliseconds
// unless it is closed first, and reports. Everything the child needs is
// made before the fork; the child makes only system calls.
PeerReport SendAsUser(uid_t uid, const std::string& socketPath,
	const std::string& bytes, int holdMilliseconds);

#endif // OTHER_USER_PEER_H
