#include "Transport.h"

#include <strings.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "MessageDelivery.h"
#include "ReplyRoute.h"
#include "SafePoint.h"
#include "SenderConnections.h"
#include "SocketWait.h"
#include "ThreadPriority.h"
#include "TransportServer.h"

namespace kits {

namespace {

// Probe has no timeout of its own; a server answers its hello at once.
const bigtime_t kProbeTimeout = 5000000;


bool
SignatureMatches(const char* wanted, const std::string& actual)
{
	// Signatures are MIME types, which compare without regard to case.
	return wanted == nullptr || strcasecmp(wanted, actual.c_str()) == 0;
}


// Writes the request on the thread's connection to the team and, when
// wantsReply, waits until the reply to it is buffered in the connection's
// reader. Runs inside a blocking wait, so it touches only the thread's own
// connections and the frame, never the caller's messages.
status_t
Exchange(team_id team, const char* signature, std::string& frame,
	bool wantsReply, bool background, bigtime_t deliveryDeadline,
	bigtime_t replyTimeout, SenderConnection** used)
{
	SenderConnections& connections = SenderConnections::ForThisThread();
	SenderConnection* connection = nullptr;
	uint32 serial = 0;
	for (int attempt = 0; ; attempt++) {
		bool reused = false;
		status_t status = connections.Get(team, background, deliveryDeadline,
			&connection, &reused);
		if (status != B_OK)
			return status;
		if (!SignatureMatches(signature, connection->Signature()))
			return B_BAD_TEAM_ID;

		size_t written = 0;
		status = connection->Socket().SendRequest(&frame, deliveryDeadline,
			&serial, &written);
		if (status == B_OK)
			break;
		// A frame written in part spoils the stream: the connection goes.
		connections.Drop(team, background);
		// A kept connection that the server has closed meanwhile is
		// replaced once, as long as nothing of the request went out.
		if (reused && written == 0 && status == B_BAD_PORT_ID && attempt == 0)
			continue;
		return status;
	}
	if (!wantsReply)
		return B_OK;

	status_t status = connection->AwaitReply(serial,
		deadline_after(replyTimeout));
	if (status == B_OK) {
		*used = connection;
		return B_OK;
	}
	// After a timeout the connection stays; its reply is skipped when it
	// comes.
	if (status == B_TIMED_OUT)
		return B_TIMED_OUT;
	connections.Drop(team, background);
	return status == B_BAD_DATA ? B_BAD_REPLY : status;
}

}	// namespace


status_t
Transport::Start(const char* signature)
{
	return TransportServer::Default().AddEndpoint(getpid(),
		signature != nullptr ? signature : "", &deliver_incoming_message);
}


void
Transport::Stop()
{
	TransportServer::Default().Stop();
}


status_t
Transport::Send(team_id team, const char* signature, int32 token,
	const BMessage& message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout)
{
	if (team <= 0)
		return B_BAD_TEAM_ID;
	// A thread below B_LOW_PRIORITY is answered in the background.
	bool background = ThreadPriority::Current().InBackground();
	uint8 flags = (reply != nullptr ? kFrameWantsReply : 0)
		| (background ? kFrameBackground : 0);
	std::string frame;
	status_t status = FrameWriter::Compose(kFrameRequest, flags, 0, token,
		message, &frame);
	if (status != B_OK)
		return status;
	bigtime_t deliveryDeadline = deadline_after(deliveryTimeout);

	SenderConnection* connection = nullptr;
	{
		BlockingWait wait;
		status = Exchange(team, signature, frame, reply != nullptr, background,
			deliveryDeadline, replyTimeout, &connection);
	}
	if (status != B_OK || reply == nullptr)
		return status;

	// Out of the wait: the caller's reply message may be touched now.
	if (connection->Socket().Reader().Take(reply) != B_OK) {
		SenderConnections::ForThisThread().Drop(team, background);
		return B_BAD_REPLY;
	}
	MessageAccess::SetDelivered(*reply, nullptr, team, true);
	MessageAccess::SetIsReply(*reply, true);
	return B_OK;
}


status_t
Transport::Probe(team_id team, const char* signature)
{
	BlockingWait wait;
	SenderConnections& connections = SenderConnections::ForThisThread();
	bool background = ThreadPriority::Current().InBackground();
	for (int attempt = 0; attempt < 2; attempt++) {
		SenderConnection* connection = nullptr;
		bool reused = false;
		status_t status = connections.Get(team, background,
			deadline_after(kProbeTimeout), &connection, &reused);
		if (status != B_OK)
			return status;
		if (reused && !connection->LooksAlive()) {
			connections.Drop(team, background);
			continue;
		}
		return SignatureMatches(signature, connection->Signature())
			? B_OK : B_BAD_TEAM_ID;
	}
	return B_BAD_TEAM_ID;
}

}	// namespace kits
