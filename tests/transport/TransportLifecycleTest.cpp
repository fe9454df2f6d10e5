// The transport of this very process: started, served from many threads,
// stopped and started again, with nothing left behind.
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <Message.h>

#include "MessageDelivery.h"
#include "RegistrarGuard.h"
#include "TestEnvironment.h"
#include "Transport.h"

using namespace kits;

namespace {

// No handler of this team has the token, so each request is answered with
// B_NO_REPLY by the platform as soon as it arrives.
const int32 kNoSuchHandler = 0x7ffffff0;


status_t
AskSelf(BMessage* reply)
{
	BMessage request('ping');
	return Transport::Send(getpid(), NULL, kNoSuchHandler, request, reply,
		5000000, 5000000);
}

}	// namespace


TEST(TransportLifecycleTest, StartsStopsAndStartsAgain)
{
	TestEnvironment environment;
	environment.Apply();
	std::string socket = TeamSocketPath(environment, getpid());

	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		ASSERT_EQ(Transport::Start(NULL), B_OK);
		EXPECT_EQ(access(socket.c_str(), F_OK), 0);

		// This thread's connection is kept from round to round: after a
		// stop it is stale, and the next send replaces it.
		BMessage reply;
		ASSERT_EQ(AskSelf(&reply), B_OK);
		EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);

		std::vector<std::thread> senders;
		for (int i = 0; i < 6; i++) {
			senders.emplace_back([] {
				for (int n = 0; n < 30; n++) {
					BMessage answer;
					ASSERT_EQ(AskSelf(&answer), B_OK);
					ASSERT_EQ(answer.what, (uint32)B_NO_REPLY);
				}
			});
		}
		for (std::thread& sender : senders)
			sender.join();

		Transport::Stop();
		EXPECT_NE(access(socket.c_str(), F_OK), 0);
		EXPECT_NE(AskSelf(&reply), B_OK);
		EXPECT_NE(Transport::Probe(getpid(), NULL), B_OK);
	}
}
