// Replies of a delivered BMessage: once through its route, B_NO_REPLY by
// itself when it is deleted unanswered, and never through a copy.
#include <gtest/gtest.h>

#include <Message.h>

#include <memory>
#include <vector>

#include "ReplyRoute.h"

namespace {

using kits::MessageAccess;

// Records every reply it is handed.
class RecordingRoute : public kits::ReplyRoute {
public:
	// The answer is what every Deliver returns, so a test can play a failing route; senderWaits
	// decides whether deleting an unanswered message sends anything.
	explicit RecordingRoute(bool senderWaits = true, status_t answer = B_OK)
		:
		fSenderWaits(senderWaits),
		fAnswer(answer)
	{
	}

	// The reply is recorded before the answer is returned, so a delivery that reports failure is
	// counted as well. The vector holds copies, and these owe no reply of their own when the route
	// goes away.
	status_t Deliver(const BMessage& reply) override
	{
		replies.push_back(reply);
		return fAnswer;
	}

	bool SenderWaits() const override { return fSenderWaits; }

	std::vector<BMessage> replies;

private:
	bool fSenderWaits;
	status_t fAnswer;
};


// A message as the kits hand it to a handler, with its route.
std::unique_ptr<BMessage>
delivered(const std::shared_ptr<RecordingRoute>& route, uint32 what = B_GET_PROPERTY)
{
	// Team 4711 and the remote flag differ from what an undelivered message reports, so the tests
	// can tell delivery state that was set from state that was never there.
	auto message = std::make_unique<BMessage>(what);
	MessageAccess::SetDelivered(*message, route, 4711, true);
	return message;
}


TEST(MessageReplies, OneReplyGoesThroughTheRouteAndASecondIsRefused)
{
	auto route = std::make_shared<RecordingRoute>();
	auto request = delivered(route);
	EXPECT_TRUE(request->WasDelivered());
	EXPECT_TRUE(request->IsSourceRemote());
	EXPECT_EQ(request->SourceTeam(), 4711);
	EXPECT_TRUE(request->IsSourceWaiting());
	EXPECT_TRUE(MessageAccess::HasReplyRoute(*request));

	BMessage reply(B_REPLY);
	reply.AddString("result", "My Bank");
	ASSERT_EQ(request->SendReply(&reply), B_OK);
	EXPECT_FALSE(request->IsSourceWaiting());
	EXPECT_EQ(request->SendReply(&reply), B_BAD_REPLY);
	EXPECT_EQ(request->SendReply(B_REPLY), B_BAD_REPLY);

	// Deleting the message is the moment an owed B_NO_REPLY would go out, so the count is checked
	// only after this. The route outlives the message because the test holds its own shared
	// pointer.
	request.reset();
	ASSERT_EQ(route->replies.size(), 1u) << "a message that replied sends nothing more";
	const char* result;
	ASSERT_EQ(route->replies[0].FindString("result", &result), B_OK);
	EXPECT_STREQ(result, "My Bank");
}


TEST(MessageReplies, AMessageDeletedUnansweredAnswersNoReplyOnce)
{
	auto route = std::make_shared<RecordingRoute>();
	auto request = delivered(route);
	// Gives the request some content, so the IsEmpty check below shows that the automatic reply
	// takes nothing over from it.
	request->AddSpecifier("Frame");
	request.reset();
	ASSERT_EQ(route->replies.size(), 1u);
	EXPECT_EQ(route->replies[0].what, (uint32)B_NO_REPLY);
	EXPECT_TRUE(route->replies[0].IsEmpty());
}


TEST(MessageReplies, ASenderThatDoesNotWaitGetsNothingOnDeletion)
{
	// With false the route is present but the sender is not waiting: deletion stays silent, while
	// an explicit SendReply is still delivered.
	auto route = std::make_shared<RecordingRoute>(false);
	auto request = delivered(route);
	EXPECT_FALSE(request->IsSourceWaiting());
	request.reset();
	EXPECT_TRUE(route->replies.empty());

	// It still gets a reply that is sent to it.
	request = delivered(route);
	EXPECT_EQ(request->SendReply(B_REPLY), B_OK);
	request.reset();
	ASSERT_EQ(route->replies.size(), 1u);
	EXPECT_EQ(route->replies[0].what, (uint32)B_REPLY);
}


TEST(MessageReplies, WithoutARouteThereIsNoReply)
{
	BMessage posted(B_GET_PROPERTY);
	EXPECT_FALSE(posted.WasDelivered());
	EXPECT_EQ(posted.SourceTeam(), -1);
	EXPECT_FALSE(posted.IsSourceWaiting());
	EXPECT_EQ(posted.SendReply(B_REPLY), B_BAD_REPLY);
	// The cast picks the overload that takes a message pointer. A null reply is reported as
	// B_BAD_VALUE even here, where a valid reply would get B_BAD_REPLY for want of a route.
	EXPECT_EQ(posted.SendReply((BMessage*)nullptr), B_BAD_VALUE);

	// Delivered from a sender that does not wait for anything.
	MessageAccess::SetDelivered(posted, nullptr, 12, false);
	// Being delivered and being able to reply are separate: with a null route the source team is
	// known, yet there is nothing to send through.
	EXPECT_TRUE(posted.WasDelivered());
	EXPECT_FALSE(posted.IsSourceRemote());
	EXPECT_EQ(posted.SourceTeam(), 12);
	EXPECT_EQ(posted.SendReply(B_REPLY), B_BAD_REPLY);
}


TEST(MessageReplies, ARouteThatFailsIsStillUsedUp)
{
	auto route = std::make_shared<RecordingRoute>(true, B_BAD_PORT_ID);
	auto request = delivered(route);
	// The first call hands back the route's own error. The attempt has used up the route all the
	// same, so the second call is refused without reaching Deliver, and deletion adds no
	// B_NO_REPLY; one recorded reply remains.
	EXPECT_EQ(request->SendReply(B_REPLY), B_BAD_PORT_ID);
	EXPECT_EQ(request->SendReply(B_REPLY), B_BAD_REPLY);
	request.reset();
	EXPECT_EQ(route->replies.size(), 1u);
}


TEST(MessageReplies, CopiesCarryNoRouteAndNoDeliveryState)
{
	auto route = std::make_shared<RecordingRoute>();
	auto request = delivered(route);
	// Marks the original as a reply, so that the IsReply check on the copies would fail if the
	// flag were carried over.
	MessageAccess::SetIsReply(*request, true);
	request->AddInt32("n", 1);

	// The copy constructor and the assignment operator are separate ways to copy, so both results
	// go through the same checks.
	auto copy = std::make_unique<BMessage>(*request);
	BMessage assigned;
	assigned = *request;
	for (BMessage* message : { copy.get(), &assigned }) {
		EXPECT_TRUE(message->HasName("n"));
		EXPECT_FALSE(MessageAccess::HasReplyRoute(*message));
		EXPECT_FALSE(message->IsSourceWaiting());
		EXPECT_FALSE(message->WasDelivered());
		EXPECT_FALSE(message->IsReply());
		EXPECT_EQ(message->SourceTeam(), -1);
		EXPECT_EQ(message->SendReply(B_REPLY), B_BAD_REPLY);
	}
	// The request is still alive and unanswered here, so a reply recorded at this point could only
	// come from the copies.
	copy.reset();
	EXPECT_TRUE(route->replies.empty()) << "a copy owes nothing";

	// Content given to the delivered message leaves it owing its reply.
	BMessage other('othr');
	*request = other;
	// Assignment replaces the content and the what code but leaves the target's own route in
	// place, so deleting it still produces the B_NO_REPLY.
	EXPECT_TRUE(request->IsSourceWaiting());
	EXPECT_EQ(request->what, (uint32)'othr');
	request.reset();
	ASSERT_EQ(route->replies.size(), 1u);
	EXPECT_EQ(route->replies[0].what, (uint32)B_NO_REPLY);
}


TEST(MessageReplies, MoveReplyRouteHandsOverTheObligation)
{
	auto route = std::make_shared<RecordingRoute>();
	auto request = delivered(route);
	// The copy starts without a route, so what the checks find on it after the move must have come
	// from MoveReplyRoute.
	auto forwarded = std::make_unique<BMessage>(*request);

	MessageAccess::MoveReplyRoute(*request, *forwarded);
	EXPECT_FALSE(MessageAccess::HasReplyRoute(*request));
	EXPECT_FALSE(request->IsSourceWaiting());
	EXPECT_TRUE(forwarded->IsSourceWaiting());
	EXPECT_EQ(forwarded->SourceTeam(), 4711);
	EXPECT_TRUE(forwarded->IsSourceRemote());
	// The emptied request goes first, while the forwarded one still owes the answer: nothing may
	// be sent until that one replies.
	request.reset();
	EXPECT_TRUE(route->replies.empty());

	// Delivering the forwarded message again, now from a local sender that
	// does not wait, keeps the obligation it carries.
	MessageAccess::SetDelivered(*forwarded, nullptr, 1, false);
	// The null route did not displace the one received by the move; compare the next test, where a
	// real route does replace it.
	EXPECT_TRUE(forwarded->IsSourceWaiting());

	EXPECT_EQ(forwarded->SendReply(B_REPLY), B_OK);
	forwarded.reset();
	ASSERT_EQ(route->replies.size(), 1u);
	EXPECT_EQ(route->replies[0].what, (uint32)B_REPLY);
}


TEST(MessageReplies, TakingOnANewObligationAnswersTheOldOne)
{
	auto first = std::make_shared<RecordingRoute>();
	auto second = std::make_shared<RecordingRoute>();
	auto third = std::make_shared<RecordingRoute>();
	auto request = delivered(first);
	auto other = delivered(second);

	// The request already owes an answer to the first route, and a message holds one route at a
	// time. The first sender gets B_NO_REPLY at once, before any deletion, since otherwise it
	// would wait for an answer that could no longer come.
	MessageAccess::MoveReplyRoute(*other, *request);
	ASSERT_EQ(first->replies.size(), 1u);
	EXPECT_EQ(first->replies[0].what, (uint32)B_NO_REPLY);

	// The same rule applies when the new route arrives by delivery: the second route, moved in
	// above, is answered before the third takes its place.
	MessageAccess::SetDelivered(*request, third, 1, false);
	ASSERT_EQ(second->replies.size(), 1u);
	EXPECT_EQ(second->replies[0].what, (uint32)B_NO_REPLY);

	request->SendReply(B_REPLY);
	request.reset();
	// This message gave its route away, so its deletion must not answer the second route again;
	// each route ends with exactly one reply.
	other.reset();
	EXPECT_EQ(first->replies.size(), 1u);
	EXPECT_EQ(second->replies.size(), 1u);
	ASSERT_EQ(third->replies.size(), 1u);
	EXPECT_EQ(third->replies[0].what, (uint32)B_REPLY);
}

}	// namespace
