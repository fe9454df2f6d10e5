// A connection of this team to the registrar: connect, ask, get the reply.
#ifndef _KITS_REGISTRAR_LINK_H
#define _KITS_REGISTRAR_LINK_H

#include <Message.h>

#include "FrameReader.h"

namespace kits {

class RegistrarLink {
public:
	RegistrarLink();
	~RegistrarLink();

	RegistrarLink(const RegistrarLink&) = delete;
	RegistrarLink& operator=(const RegistrarLink&) = delete;

	// Connects by the deadline to the registrar's socket and checks that
	// the registrar runs under this user. B_NAME_NOT_FOUND when none
	// listens.
	status_t Connect(bigtime_t deadline);
	void Close();
	bool IsConnected() const { return fFD >= 0; }
	int FD() const { return fFD; }

	// Sends the request and waits by the deadline for its reply. The status
	// tells only whether a reply came; the registrar's answer is in it
	// (ReplyStatus).
	status_t Request(const BMessage& request, BMessage* reply,
		bigtime_t deadline);

	// One request on a connection of its own, within a few seconds.
	static status_t Ask(const BMessage& request, BMessage* reply);

	// The "error" of a registrar's reply, B_OK when it has none.
	static status_t ReplyStatus(const BMessage& reply);

private:
	int fFD = -1;
	FrameReader fReader;
	uint32 fSerial = 0;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_LINK_H
