#include "MessageDelivery.h"

#include "LocalReplyRoute.h"
#include "LooperAccess.h"
#include "LooperState.h"
#include "ReplyRoute.h"
#include "SafePoint.h"
#include "ThreadPriority.h"

namespace kits {

status_t
MessageDelivery::Post(std::shared_ptr<LooperState> looper, BMessage* message,
	int32 token, std::shared_ptr<ReplyRoute> route)
{
	MessageAccess::SetDelivered(*message, std::move(route), current_team_id(),
		false);
	return Hand(std::move(looper), message, token, false);
}


status_t
MessageDelivery::SendAndWait(std::shared_ptr<LooperState> looper,
	const BMessage& message, int32 token, bigtime_t timeout, BMessage* reply)
{
	auto waiting = std::make_shared<LocalReplyRoute>();
	status_t status = Post(std::move(looper), new BMessage(message), token,
		waiting);
	if (status != B_OK)
		return status;
	{
		BlockingWait wait;
		status = waiting->Wait(timeout);
	}
	// Out of the wait: the caller's reply message may be touched now.
	if (status == B_OK)
		waiting->TakeReply(reply);
	return status;
}


status_t
MessageDelivery::Hand(std::shared_ptr<LooperState> looper, BMessage* message,
	int32 token, bool mayHandleNow)
{
	// A message on its way in from another team, or on into the looper its
	// specifiers lead to, is the request the thread serves, and keeps the
	// request's priority when it has to be queued. One posted meanwhile (an
	// update, a notice) is handled as any other.
	bool background = mayHandleNow
		&& ThreadPriority::Current().ServesInBackground();
	for (;;) {
		bool handleNow;
		if (looper->Deliver(message, token, mayHandleNow, background,
				&handleNow) != B_OK)
			return B_BAD_HANDLER;
		if (!handleNow)
			return B_OK;

		// Idle and nothing queued before it: handled here and now, under
		// the lock that Deliver took for this thread.
		Forwarding forward;
		status_t status = LooperAccess::Dispatch(*looper, message, token,
			&forward);
		looper->Unlock();
		if (forward.message == nullptr)
			return status;

		// On into the next looper, with this one's lock let go first.
		message = forward.message;
		looper = std::move(forward.target);
		token = forward.token;
		mayHandleNow = true;
	}
}


status_t
deliver_incoming_message(BMessage* message, int32 token)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<LooperState> looper = LooperAccess::StateFor(token);
	if (looper == nullptr) {
		delete message;
		return B_BAD_HANDLER;
	}
	return MessageDelivery::Hand(std::move(looper), message, token, true);
}

}	// namespace kits
