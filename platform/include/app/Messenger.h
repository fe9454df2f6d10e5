// BMessenger: the address of a handler, in this team or in another one.
//
// A messenger aims at a handler of this team (made from the handler, or from
// a looper for its preferred handler), or at a running application's
// preferred handler (made from a signature, and a team when known).
//
// Sending: within the team, the message goes straight into the target
// looper's queue; to another team it goes through that team's socket. The
// forms with a reply message wait for the answer (the calling thread passes
// safe points while it waits); a message that the target drops unanswered,
// or that is still queued when the target quits, is answered with a reply
// whose what is B_NO_REPLY, and SendMessage then returns B_OK as for any
// reply. A target that has gone is an error: B_BAD_HANDLER within the team;
// for a team that does not run under the messenger's signature,
// B_BAD_TEAM_ID, within the team as across teams.
//
// Waiting for a reply from the looper whose lock the calling thread holds
// (its own looper, when it handles a message) could never end: that send
// answers B_MESSAGE_TO_SELF and sends nothing.
//
// Within the team the queue takes every message at once, so the delivery
// timeout only counts for other teams.
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>
#include <Roster.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger();
	// The preferred handler of the running application with the signature:
	// in the given team (checked against the signature when a message is
	// sent), or, for team -1, in the team the roster names for it. result:
	// B_BAD_VALUE when no application runs under the signature, the
	// roster's status when the registrar could not be asked.
	BMessenger(const char* signature, team_id team = -1,
		status_t* result = NULL);
	// The handler, or with a NULL handler the looper's preferred handler.
	// The handler must belong to a looper (to that looper, when one is
	// given).
	BMessenger(const BHandler* handler, const BLooper* looper = NULL,
		status_t* result = NULL);

	// Whether the target can be reached now.
	bool IsValid() const;
	team_id Team() const;
	bool IsTargetLocal() const;
	// The local target's handler (NULL for a preferred handler) and looper;
	// NULL for a target in another team.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Without a reply message: replies go to replyTo, or to the application
	// when it is NULL (within the team only).
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Waiting for the reply, which is put into reply. B_TIMED_OUT when a
	// timeout ends the wait.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
	// Both forms of SendMessage: with a reply message, waits for the reply;
	// else replies go to replyTo (or the application), within this team.
	status_t Send(BMessage* message, BHandler* replyTo, BMessage* reply,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout) const;
	status_t SendLocal(BMessage* message, BHandler* replyTo, BMessage* reply,
		bigtime_t replyTimeout) const;
	bool LocalSignatureMatches() const;

	// Plain data only: copies are cheap and a messenger kept in a global
	// has nothing to destroy when the process exits.
	team_id fTeam = -1;
	int32 fToken = -1;			// -1: the application's preferred handler
	bool fPreferred = false;	// the preferred handler of fToken's looper
	bool fHasSignature = false;
	char fSignature[B_MIME_TYPE_LENGTH] = {};
};

#endif // _MESSENGER_H
