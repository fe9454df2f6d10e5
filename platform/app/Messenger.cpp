/*
 * Keeps the address of a handler (a team, a token and perhaps a signature) and delivers messages
 * to it. The constructors check and fill that address, and a local target is looked up again from
 * its token at each use, so no looper pointer is kept between calls. The public SendMessage forms
 * all end in Send, which splits on the team: SendLocal goes through MessageDelivery, other teams
 * through Transport. A sender passes either a reply handler or a reply message to wait for, never
 * both.
 */
#include <Messenger.h>

#include <string.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "HandlerRegistry.h"
#include "HandlerReplyRoute.h"
#include "LooperAccess.h"
#include "LooperRegistry.h"
#include "LooperState.h"
#include "MessageDelivery.h"
#include "SafePoint.h"
#include "Transport.h"

using namespace kits;


BMessenger::BMessenger()
{
}


BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
{
	status_t status = B_OK;
	if (signature == NULL) {
		// A team alone is enough of an address; a signature alone is not
		// without asking the roster.
		if (team < 0)
			status = B_BAD_VALUE;
	} else if (strlen(signature) >= sizeof(fSignature)) {
		// A signature as long as the buffer is refused too, because the strcpy below also needs
		// room for the closing zero.
		status = B_BAD_VALUE;
	} else {
		if (team < 0) {
			team = be_roster != NULL ? be_roster->TeamFor(signature) : -1;
			if (team < 0) {
				// Lookups that found no team, and a missing roster (-1), all become B_BAD_VALUE;
				// another negative result is passed on as the error it is.
				bool unknown = team == B_NAME_NOT_FOUND || team == B_BAD_TEAM_ID
					|| team == -1;
				status = unknown ? B_BAD_VALUE : team;
			}
		}
		strcpy(fSignature, signature);
		fHasSignature = true;
	}

	if (status == B_OK) {
		fTeam = team;
		fToken = kPreferredHandlerToken;
	} else {
		// A failed roster lookup gets here with the signature already copied, so it is taken back.
		fHasSignature = false;
		fSignature[0] = '\0';
	}
	if (result != NULL)
		*result = status;
}


BMessenger::BMessenger(const BHandler* handler, const BLooper* looper,
	status_t* result)
{
	status_t status = B_OK;
	if (handler != NULL) {
		BLooper* owner = handler->Looper();
		if (owner == NULL)
			status = B_BAD_HANDLER;
		else if (looper != NULL && looper != owner)
			status = B_BAD_VALUE;
		else
			fToken = handler->Token();
	} else if (looper != NULL) {
		// The token stays the looper's own so that lookups find this looper; SendLocal swaps it
		// for kPreferredHandlerToken when it delivers.
		fToken = looper->Token();
		fPreferred = true;
	} else {
		status = B_BAD_VALUE;
	}
	if (status == B_OK)
		fTeam = current_team_id();
	if (result != NULL)
		*result = status;
}


bool
BMessenger::IsValid() const
{
	if (fTeam < 0)
		return false;
	if (!IsTargetLocal())
		return Transport::Probe(fTeam, fHasSignature ? fSignature : NULL) == B_OK;
	std::shared_ptr<LooperState> looper = LooperAccess::StateFor(fToken);
	return looper != nullptr && !looper->IsClosed() && LocalSignatureMatches();
}


team_id
BMessenger::Team() const
{
	return fTeam;
}


bool
BMessenger::IsTargetLocal() const
{
	return fTeam >= 0 && fTeam == current_team_id();
}


BHandler*
BMessenger::Target(BLooper** looper) const
{
	BLooper* owner = NULL;
	BHandler* handler = NULL;
	if (IsTargetLocal()) {
		std::shared_ptr<LooperState> state = LooperAccess::StateFor(fToken);
		if (state != nullptr && !state->IsClosed()) {
			owner = state->Looper();
			// For a preferred target the handler stays NULL and only the looper is given, since
			// the token names no particular handler.
			if (fToken != kPreferredHandlerToken && !fPreferred)
				handler = HandlerRegistry::Default().HandlerFor(fToken);
		}
	}
	if (looper != NULL)
		*looper = owner;
	return handler;
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal())
		return B_BAD_VALUE;
	// The shared pointer keeps the lock's state alive while this thread waits, even if the looper
	// goes meanwhile.
	std::shared_ptr<LooperState> state = LooperAccess::StateFor(fToken);
	if (state == nullptr)
		return B_BAD_VALUE;
	status_t status = state->Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have left that looper while the lock was taken.
	if (LooperAccess::StateFor(fToken) != state) {
		state->Unlock();
		return B_BAD_VALUE;
	}
	// The lock is still held here, and the caller has to let it go.
	return B_OK;
}


status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo,
	bigtime_t timeout) const
{
	return Send(message, replyTo, NULL, timeout, B_INFINITE_TIMEOUT);
}


status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout) const
{
	if (reply == NULL) {
		// Send passes the safe point for every other call; this early return does not reach it.
		safe_point();
		return B_BAD_VALUE;
	}
	return Send(message, NULL, reply, deliveryTimeout, replyTimeout);
}


status_t
BMessenger::Send(BMessage* message, BHandler* replyTo, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout) const
{
	safe_point();
	if (message == NULL || fTeam < 0)
		return B_BAD_VALUE;
	// The delivery timeout is dropped for a local target: queueing does not wait, so only the
	// reply timeout counts.
	if (IsTargetLocal())
		return SendLocal(message, replyTo, reply, replyTimeout);
	// Across teams only a sender that waits gets a reply: replies to a
	// handler do not cross, the other side answers nobody.
	return Transport::Send(fTeam, fHasSignature ? fSignature : NULL, fToken,
		*message, reply, deliveryTimeout, replyTimeout);
}


bool
BMessenger::operator==(const BMessenger& other) const
{
	// The signature is left out: a messenger made from a signature equals one made from just the
	// team it resolved to.
	return fTeam == other.fTeam && fToken == other.fToken
		&& fPreferred == other.fPreferred;
}


status_t
BMessenger::SendLocal(BMessage* message, BHandler* replyTo, BMessage* reply,
	bigtime_t replyTimeout) const
{
	std::shared_ptr<LooperState> looper = LooperAccess::StateFor(fToken);
	if (looper == nullptr)
		return B_BAD_HANDLER;
	// As across teams: this team does not run under that signature.
	if (!LocalSignatureMatches())
		return B_BAD_TEAM_ID;
	// The caller holds the target's lock (it handles a message there): the
	// target cannot take the message before the caller stops waiting.
	if (reply != NULL && looper->IsLockedByCaller())
		return B_MESSAGE_TO_SELF;

	int32 token = fPreferred ? kPreferredHandlerToken : fToken;
	if (reply != NULL) {
		return MessageDelivery::SendAndWait(std::move(looper), *message, token,
			replyTimeout, reply);
	}
	// Post takes ownership of what it is given, so it gets a copy and the caller keeps its
	// message. SendAndWait above makes its own copy.
	return MessageDelivery::Post(std::move(looper), new BMessage(*message),
		token, HandlerReplyRoute::To(replyTo));
}


bool
BMessenger::LocalSignatureMatches() const
{
	// A signature matters only for the application's preferred handler; any other token is already
	// exact within the team.
	if (!fHasSignature || fToken != kPreferredHandlerToken)
		return true;
	return LooperRegistry::Default().IsApplicationSignature(fSignature);
}
