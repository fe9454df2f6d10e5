// Who may hold a team's socket: a process that serves the sockets of teams
// other than its own (as a bridge to another window system does), which
// senders accept once the registrar lists it as serving them, and a process
// that takes over a team's socket, which senders refuse; and the priority
// every endpoint serves a request under: its sender's.
#include <thread>

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "FrameWriter.h"
#include "FramedSocket.h"
#include "MessageDelivery.h"
#include "RegistrarGuard.h"
#include "RegistrarLink.h"
#include "RegistrarProtocol.h"
#include "ScriptingRequests.h"
#include "SocketWait.h"
#include "TestEnvironment.h"
#include "ThreadPriority.h"
#include "Transport.h"
#include "TransportServer.h"
#include "UnixListener.h"
#include "WaitUntil.h"

using namespace kits;

namespace {

const bigtime_t kSecond = 1000000;
// No process has this id, so only this process's endpoint answers for it.
const team_id kServedTeam = 0x7ffffff0;
const char* const kServedSignature = "application/x-vnd.kits-test-served";
// No handler of this team has the token: the platform answers B_NO_REPLY.
const int32 kNoSuchHandler = 0x7ffffff1;


// What the served team answers: the token the request was for.
status_t
AnswerWithToken(BMessage* message, int32 token)
{
	BMessage reply(B_REPLY);
	reply.AddInt32("token", token);
	message->SendReply(&reply);
	delete message;
	return B_OK;
}


// What a served team answers: the policy and the thread that served it.
status_t
AnswerWithPolicy(BMessage* message, int32 token)
{
	BMessage reply(B_REPLY);
	reply.AddInt32("policy", sched_getscheduler(0));
	reply.AddInt32("thread", gettid());
	message->SendReply(&reply);
	delete message;
	return B_OK;
}


struct Served {
	int32 policy = -1;
	int32 thread = -1;
};


Served
ServedBy(const BMessage& reply)
{
	Served served;
	reply.FindInt32("policy", &served.policy);
	reply.FindInt32("thread", &served.thread);
	return served;
}


// Sends from a thread of its own, which has no connection kept yet.
status_t
SendFromNewThread(team_id team, BMessage* reply)
{
	status_t status = B_ERROR;
	std::thread sender([&] {
		status = Transport::Send(team, NULL, kNoSuchHandler, BMessage('ping'),
			reply, 5 * kSecond, 5 * kSecond);
	});
	sender.join();
	return status;
}

}	// namespace


TEST(EndpointTest, ServesTheSocketOfAnotherTeamAlongsideItsOwn)
{
	TestEnvironment environment;
	environment.Apply();
	ASSERT_EQ(Transport::Start(NULL), B_OK);
	ASSERT_EQ(TransportServer::Default().AddEndpoint(kServedTeam,
		kServedSignature, &AnswerWithToken), B_OK);

	// The served team's socket says its own hello and answers through its
	// own deliverer.
	FramedSocket socket(frame_kind_bit(kFrameHello)
		| frame_kind_bit(kFrameReply));
	bigtime_t deadline = deadline_after(5 * kSecond);
	ASSERT_EQ(socket.Connect("team-" + std::to_string(kServedTeam), deadline),
		B_OK);
	FrameHeader header;
	BMessage hello;
	ASSERT_EQ(socket.WaitForFrame(&header, deadline), B_OK);
	ASSERT_EQ(header.kind, kFrameHello);
	ASSERT_EQ(socket.Reader().Take(&hello), B_OK);
	const char* signature = "";
	EXPECT_EQ(hello.FindString(kHelloSignatureField, &signature), B_OK);
	EXPECT_STREQ(signature, kServedSignature);

	std::string frame;
	ASSERT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 0, 42,
		BMessage('ask?'), &frame), B_OK);
	uint32 serial;
	ASSERT_EQ(socket.SendRequest(&frame, deadline, &serial), B_OK);
	ASSERT_EQ(socket.AwaitReply(serial, deadline), B_OK);
	BMessage answer;
	ASSERT_EQ(socket.Reader().Take(&answer), B_OK);
	int32 token = 0;
	EXPECT_EQ(answer.FindInt32("token", &token), B_OK);
	EXPECT_EQ(token, 42);

	// Nobody lists this process as serving that team, so a sender refuses
	// the socket.
	BMessage reply;
	EXPECT_EQ(SendFromNewThread(kServedTeam, &reply), B_PERMISSION_DENIED);

	// Removed, the team's socket goes and its connection is cut; this
	// team's own endpoint goes on answering.
	TransportServer::Default().RemoveEndpoint(kServedTeam);
	EXPECT_NE(access(TeamSocketPath(environment, kServedTeam).c_str(), F_OK),
		0);
	EXPECT_EQ(socket.WaitForFrame(&header, deadline), B_BAD_PORT_ID);
	ASSERT_EQ(SendFromNewThread(getpid(), &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);

	Transport::Stop();
	EXPECT_NE(access(TeamSocketPath(environment, getpid()).c_str(), F_OK), 0);
}


TEST(EndpointTest, RefusesASocketTakenOverFromItsTeam)
{
	TestEnvironment environment;
	environment.Apply();
	RegistrarGuard registrar(environment);
	std::unique_ptr<ChildProcess> peer = StartProgram(environment,
		"scripting_peer", {});
	ASSERT_TRUE(WaitForTeam(peer->Pid()));
	ASSERT_TRUE(WaitUntil([&] {
		app_info info;
		return be_roster->GetAppInfo(peer->Pid(), &info) == B_OK;
	}, 5.0)) << "the peer never registered";

	// This process takes the name of the peer's socket; the registrar lists
	// the peer as serving its own team, so a sender refuses this one
	// without a word.
	UnixListener impostor;
	ASSERT_EQ(impostor.Listen("team-" + std::to_string(peer->Pid())), B_OK);
	BMessage reply;
	EXPECT_EQ(SendFromNewThread(peer->Pid(), &reply), B_PERMISSION_DENIED);

	int fd = -1;
	PeerCredentials sender;
	ASSERT_EQ(impostor.Accept(&fd, &sender), B_OK);
	FramedSocket refused(fd, frame_kind_bit(kFrameRequest));
	FrameHeader header;
	EXPECT_EQ(refused.WaitForFrame(&header, deadline_after(5 * kSecond)),
		B_BAD_PORT_ID) << "the sender spoke to a socket it refused";
	EXPECT_EQ(refused.Reader().Pending(), 0u);
	impostor.Unlink();
}


TEST(EndpointTest, ATeamRegisteredOnItsServersBehalfIsReachedFromOtherProcesses)
{
	TestEnvironment environment;
	environment.Apply();
	RegistrarGuard registrar(environment);
	// An application of its own keeps the registrar from ending idle.
	std::unique_ptr<ChildProcess> peer = StartProgram(environment,
		"scripting_peer", {});
	ASSERT_TRUE(WaitUntil([&] {
		app_info info;
		return be_roster->GetAppInfo(peer->Pid(), &info) == B_OK;
	}, 5.0)) << "the peer never registered";

	const team_id served = kFirstServedTeam + 1;
	RegistrarLink link;
	ASSERT_EQ(link.Connect(deadline_after(5 * kSecond)), B_OK);
	BMessage request(kRegisterServedTeam);
	request.AddInt32("team", served);
	request.AddString("signature", kServedSignature);
	BMessage registered;
	ASSERT_EQ(link.Request(request, &registered, deadline_after(5 * kSecond)),
		B_OK);
	ASSERT_EQ(RegistrarLink::ReplyStatus(registered), B_OK);
	ASSERT_EQ(TransportServer::Default().AddEndpoint(served, kServedSignature,
		&AnswerWithToken), B_OK);

	// hey, another process, reaches it by signature and by team.
	for (const std::string& target : { std::string(kServedSignature),
			std::to_string(served) }) {
		CommandResult answer = RunHey({ "-r", target, "get", "Title" },
			environment.ChildEnvironment());
		EXPECT_EQ(answer.status, 0) << target << answer.err;
		EXPECT_EQ(answer.out, "") << target;
		CommandResult whole = RunHey({ target, "count", "Window" },
			environment.ChildEnvironment());
		EXPECT_NE(whole.out.find("token = int32(-1)"), std::string::npos)
			<< whole.out << whole.err;
	}
	BMessage reply;
	EXPECT_EQ(SendFromNewThread(served, &reply), B_OK);

	// Once the registrar no longer lists it (its connection closed), the
	// same socket is refused.
	link.Close();
	EXPECT_TRUE(WaitUntil([&] {
		app_info info;
		return be_roster->GetAppInfo(served, &info) != B_OK;
	}, 5.0));
	EXPECT_EQ(SendFromNewThread(served, &reply), B_PERMISSION_DENIED);
	TransportServer::Default().RemoveEndpoint(served);
}


TEST(EndpointTest, EveryEndpointServesARequestAtItsSendersPriority)
{
	if (!ThreadPriority::CanServeInBackground())
		GTEST_SKIP() << "this process may not bring a thread back from"
			" SCHED_IDLE, so nothing is served in the background";
	TestEnvironment environment;
	environment.Apply();
	TransportServer& server = TransportServer::Default();
	ASSERT_EQ(server.AddEndpoint(getpid(), "", &AnswerWithPolicy), B_OK);
	ASSERT_EQ(server.AddEndpoint(kServedTeam, kServedSignature,
		&AnswerWithPolicy), B_OK);

	// Through the transport, from a thread below B_LOW_PRIORITY and from
	// one of normal priority.
	struct Send {
		BMessage reply;
		status_t status = B_ERROR;
	};
	auto sendFrom = [](int32 priority) {
		Send send;
		thread_id thread = spawn_thread([](void* data) -> status_t {
			Send* send = static_cast<Send*>(data);
			send->status = Transport::Send(getpid(), NULL, 0, BMessage('pri?'),
				&send->reply, 5 * kSecond, 5 * kSecond);
			return B_OK;
		}, "sender", priority, &send);
		status_t result;
		if (thread < 0 || resume_thread(thread) != B_OK
			|| wait_for_thread(thread, &result) != B_OK)
			send.status = B_ERROR;
		return send;
	};
	Send low = sendFrom(B_LOWEST_ACTIVE_PRIORITY);
	ASSERT_EQ(low.status, B_OK);
	Served lowServed = ServedBy(low.reply);
	EXPECT_EQ(lowServed.policy, SCHED_IDLE);
	Send normal = sendFrom(B_NORMAL_PRIORITY);
	ASSERT_EQ(normal.status, B_OK);
	EXPECT_EQ(ServedBy(normal.reply).policy, SCHED_OTHER);
	// The low sender has gone, and its server has its own priority back.
	EXPECT_TRUE(WaitUntil([&] {
		return sched_getscheduler(lowServed.thread) == SCHED_OTHER;
	}, 10.0));

	// Any endpoint, as the frame says, on connections that stay open.
	for (uint8 background : { (uint8)kFrameBackground, (uint8)0 }) {
		FramedSocket socket(frame_kind_bit(kFrameHello)
			| frame_kind_bit(kFrameReply));
		bigtime_t deadline = deadline_after(5 * kSecond);
		ASSERT_EQ(socket.Connect("team-" + std::to_string(kServedTeam),
			deadline), B_OK);
		FrameHeader header;
		BMessage hello;
		ASSERT_EQ(socket.WaitForFrame(&header, deadline), B_OK);
		ASSERT_EQ(socket.Reader().Take(&hello), B_OK);
		std::string frame;
		ASSERT_EQ(FrameWriter::Compose(kFrameRequest,
			kFrameWantsReply | background, 0, 0, BMessage('pri?'), &frame),
			B_OK);
		uint32 serial;
		ASSERT_EQ(socket.SendRequest(&frame, deadline, &serial), B_OK);
		ASSERT_EQ(socket.AwaitReply(serial, deadline), B_OK);
		BMessage answer;
		ASSERT_EQ(socket.Reader().Take(&answer), B_OK);
		Served served = ServedBy(answer);
		EXPECT_EQ(served.policy, background != 0 ? SCHED_IDLE : SCHED_OTHER);
		// Once it stops waiting for the next request.
		EXPECT_TRUE(WaitUntil([&] {
			return sched_getscheduler(served.thread) == SCHED_OTHER;
		}, 10.0));
	}
	server.Stop();
}
