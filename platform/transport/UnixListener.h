// A listening Unix stream socket in the runtime folder (which
// runtime_directory makes 0700, so no other user can even reach it), that
// accepts peers of this user only: every connection passes PeerCheck::Check
// before a single byte of it is read, and one that does not is closed at
// once. A team's server and the registrar listen with one of these.
//
// The socket never blocks; its owner waits for it to be readable (poll or
// epoll) and accepts what has come.
#ifndef _KITS_UNIX_LISTENER_H
#define _KITS_UNIX_LISTENER_H

#include <string>

#include "PeerCheck.h"
#include "SocketAddress.h"

namespace kits {

class UnixListener {
public:
	UnixListener() = default;
	~UnixListener();

	UnixListener(const UnixListener&) = delete;
	UnixListener& operator=(const UnixListener&) = delete;

	// Listens on <runtime folder>/name. Whatever stands at that name is
	// taken for a socket left by an earlier owner and replaced: the caller
	// makes sure the name is its own (a team's socket is named after its
	// process, the registrar holds its lock).
	status_t Listen(const std::string& name);
	bool IsListening() const { return fFD >= 0; }
	int FD() const { return fFD; }

	// Accepts one connection that has come, as a non-blocking descriptor of
	// a peer that passed the check (its credentials in peer).
	// B_WOULD_BLOCK when none is left; when this process is out of
	// descriptors, the error comes after a short pause (the listener stays
	// readable, and the others get a moment rather than a spinning thread).
	status_t Accept(int* fd, PeerCredentials* peer);

	// Removes the socket file, so no new peer finds it.
	void Unlink();
	// Makes the listener readable for good (accepting then finds nothing),
	// which wakes whoever waits for it.
	void Shutdown();
	// Stops listening. The socket file stays unless Unlink was called.
	void Close();

private:
	int fFD = -1;
	SocketAddress fAddress;
};

}	// namespace kits

#endif // _KITS_UNIX_LISTENER_H
