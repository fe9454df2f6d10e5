// A connection of this team to the registrar: connect, ask, get the reply.
#ifndef _KITS_REGISTRAR_LINK_H
#define _KITS_REGISTRAR_LINK_H

#include <Message.h>

#include "FramedSocket.h"

namespace kits {

class RegistrarLink {
public:
	RegistrarLink();

	RegistrarLink(const RegistrarLink&) = delete;
	RegistrarLink& operator=(const RegistrarLink&) = delete;

	// Connects by the deadline to the registrar's socket and checks that
	// the registrar runs under this user (PeerCheck). B_ENTRY_NOT_FOUND when
	// none listens.
	status_t Connect(bigtime_t deadline);
	void Close() { fSocket.Close(); }
	bool IsConnected() const { return fSocket.IsOpen(); }
	int FD() const { return fSocket.FD(); }

	// Sends the request and waits by the deadline for its reply. The status
	// tells only whether a reply came; the registrar's answer is in it
	// (ReplyStatus). The link is closed after a failure. With descriptor,
	// a descriptor that came along with the reply goes there (the caller's
	// to close), else -1.
	status_t Request(const BMessage& request, BMessage* reply,
		bigtime_t deadline, int* descriptor = nullptr);

	// One request on a connection of its own, within a few seconds; the
	// statuses and descriptor as for Request, B_ENTRY_NOT_FOUND when no
	// registrar listens.
	static status_t Ask(const BMessage& request, BMessage* reply,
		int* descriptor = nullptr);

	// The "error" of a registrar's reply, B_OK when it has none.
	static status_t ReplyStatus(const BMessage& reply);

private:
	FramedSocket fSocket;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_LINK_H
