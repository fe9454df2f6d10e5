// Messages between this process and a real peer application: the scripting
// conversation, replies that never come, peers that die, peers of another
// user, and malformed bytes on an application's socket.
#include <atomic>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "FrameReader.h"
#include "FrameWriter.h"
#include "MessageDelivery.h"
#include "OtherUserPeer.h"
#include "RawConnection.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"
#include "Transport.h"

using namespace kits;

namespace {

const char* const kPeerSignature = "application/x-vnd.kits-test-peer";
// bigtime_t counts microseconds.
const bigtime_t kSecond = 1000000;


class CrossTeamTest : public testing::Test {
protected:
	void SetUp() override { fEnvironment.Apply(); }

	// Without arguments the peer gets two windows, the second with fractional edges; tests that
	// need no window pass {}. A peer that never listens fails the test, but its pid is still
	// returned.
	pid_t StartPeer(const std::vector<std::string>& arguments = {
		"--window", "First", "10,20,310,220",
		"--window", "Second", "0.5,0,100,50.25" })
	{
		fPeers.push_back(StartProgram(fEnvironment, "scripting_peer",
			arguments));
		pid_t pid = fPeers.back()->Pid();
		EXPECT_TRUE(WaitForTeam(pid)) << "the peer never listened";
		return pid;
	}

	// Sends the request to the peer's application and waits for the reply.
	status_t Ask(pid_t peer, const BMessage& request, BMessage* reply,
		bigtime_t timeout = 10 * kSecond)
	{
		// Goes to the team by its pid alone: the NULL names no signature to compare. The one
		// timeout bounds both the sending and the wait for the reply.
		return Transport::Send(peer, NULL, kPreferredHandlerToken, request,
			reply, timeout, timeout);
	}

	// The peer answers an 'echo' as before.
	void ExpectAnswers(pid_t peer)
	{
		// A failed ASSERT here leaves only this helper; the calling test goes on.
		BMessage request('echo');
		request.AddString("word", "still here");
		BMessage reply;
		ASSERT_EQ(Ask(peer, request, &reply), B_OK);
		const char* word = "";
		EXPECT_EQ(reply.FindString("word", &word), B_OK);
		EXPECT_STREQ(word, "still here");
	}

	// Members are destroyed in reverse order: the peers go first, then the registrar's guard, and
	// the environment that both were started with goes last.
	TestEnvironment fEnvironment;
	RegistrarGuard fRegistrar{fEnvironment};
	std::vector<std::unique_ptr<ChildProcess>> fPeers;
};


}	// namespace


TEST_F(CrossTeamTest, ScriptsTheWindowsOfAnotherTeam)
{
	pid_t peer = StartPeer();
	BMessenger messenger(kPeerSignature, peer);
	ASSERT_TRUE(messenger.IsValid());
	EXPECT_EQ(CountWindows(messenger), 2);

	BMessage reply;
	BMessage suites = WindowRequest(B_GET_SUPPORTED_SUITES, nullptr, 0);
	ASSERT_EQ(messenger.SendMessage(&suites, &reply), B_OK);
	const char* suite = nullptr;
	EXPECT_EQ(reply.FindString("suites", &suite), B_OK);
	EXPECT_TRUE(reply.IsReply());

	// The halves and quarters are exact in a float, so the frames can be compared for equality
	// after the trip.
	struct {
		int32 index;
		const char* title;
		BRect frame;
	} windows[] = {
		{ 0, "First", BRect(10, 20, 310, 220) },
		{ 1, "Second", BRect(0.5, 0, 100, 50.25) },
	};
	for (const auto& window : windows) {
		BMessage title = WindowRequest(B_GET_PROPERTY, "Title", window.index);
		ASSERT_EQ(messenger.SendMessage(&title, &reply), B_OK);
		const char* text = nullptr;
		ASSERT_EQ(reply.FindString("result", &text), B_OK);
		EXPECT_STREQ(text, window.title);

		BMessage frame = WindowRequest(B_GET_PROPERTY, "Frame", window.index);
		ASSERT_EQ(messenger.SendMessage(&frame, &reply), B_OK);
		BRect rect;
		ASSERT_EQ(reply.FindRect("result", &rect), B_OK);
		EXPECT_EQ(rect, window.frame);
	}

	BMessage quit = WindowRequest(B_QUIT_REQUESTED, nullptr, 0);
	quit.AddBool("shortcut", false);
	ASSERT_EQ(messenger.SendMessage(&quit, &reply), B_OK);
	// The reply to the quit request may come before the window is gone, so the count is polled.
	// Once it is 1, "Second" has moved up from index 1 to 0.
	EXPECT_TRUE(WaitUntil([&] { return CountWindows(messenger) == 1; }, 5.0));
	BMessage title = WindowRequest(B_GET_PROPERTY, "Title", 0);
	ASSERT_EQ(messenger.SendMessage(&title, &reply), B_OK);
	const char* text = nullptr;
	ASSERT_EQ(reply.FindString("result", &text), B_OK);
	EXPECT_STREQ(text, "Second");
}


TEST_F(CrossTeamTest, TellsWhoCannotBeReached)
{
	pid_t peer = StartPeer({});
	BMessage request('echo');
	BMessage reply;
	// The team runs under another signature than the one named.
	EXPECT_EQ(Transport::Send(peer, "application/x-vnd.someone-else",
		kPreferredHandlerToken, request, &reply, kSecond, kSecond),
		B_BAD_TEAM_ID);
	// Signatures are compared without regard to case.
	EXPECT_EQ(Transport::Send(peer, "APPLICATION/X-VND.KITS-TEST-PEER",
		kPreferredHandlerToken, request, &reply, kSecond, kSecond), B_OK);
	// No team listens under that id.
	EXPECT_EQ(Transport::Send(0x7ffffff0, NULL, kPreferredHandlerToken,
		request, &reply, kSecond, kSecond), B_BAD_TEAM_ID);
	// 0x7ffffff0 is 2147483632, far above the highest pid Linux gives out (4194304), so no process
	// can happen to have it.
	EXPECT_NE(Transport::Probe(0x7ffffff0, NULL), B_OK);
}


TEST_F(CrossTeamTest, AnswersForAHandlerThatDropsTheMessage)
{
	pid_t peer = StartPeer({});
	BMessage reply;
	ASSERT_EQ(Ask(peer, BMessage('drop'), &reply), B_OK);
	// The send itself succeeds: the sender gets a real reply with this code instead of waiting for
	// its timeout.
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, SkipsTheLateReplyOfARequestThatTimedOut)
{
	pid_t peer = StartPeer({});
	BMessage slow('slow');
	// The reply is due after 300 ms but awaited for only 50 ms, so it arrives while the next
	// request waits. Its word "late" differs from "still here", so a mix-up would show.
	slow.AddInt64("delay", 300000);
	slow.AddString("word", "late");
	BMessage reply;
	EXPECT_EQ(Transport::Send(peer, NULL, kPreferredHandlerToken, slow, &reply,
		kSecond, 50000), B_TIMED_OUT);
	// The same connection carries the next request; the late reply to the
	// first is not taken for its answer.
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, CarriesOnWhenTheSenderHasGone)
{
	pid_t peer = StartPeer({});
	// The application idle, so the request is handled as it is read, and
	// its sender is gone by the time the reply is written.
	ExpectAnswers(peer);
	usleep(100000);
	BMessage slow('slow');
	slow.AddInt64("delay", 200000);
	std::string frame;
	// Composed by hand and sent over a raw connection, because Transport::Send would stay for the
	// reply, and here the sender has to vanish.
	ASSERT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 1,
		kPreferredHandlerToken, slow, &frame), B_OK);
	{
		RawConnection connection(TeamSocketPath(fEnvironment, peer));
		ASSERT_TRUE(connection.IsConnected());
		char hello[256];
		// The hello shows that the application has accepted the connection. Closing before that
		// could test a connection that was never served.
		ASSERT_GT(recv(connection.Descriptor(), hello, sizeof(hello), 0), 0)
			<< "not accepted";
		ASSERT_TRUE(connection.Send(frame));
	}
	// Twice the handler's delay of 200 ms, so the reply to the closed connection has been
	// attempted before the peer is asked again.
	usleep(400000);
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, ASlowReaderGetsEveryReplyInOrderAndHoldsUpNobody)
{
	pid_t peer = StartPeer({});
	auto connection = std::make_unique<RawConnection>(
		TeamSocketPath(fEnvironment, peer));
	ASSERT_TRUE(connection->IsConnected());
	int fd = connection->Descriptor();
	// The reader is told which kinds to accept: on this side of the connection only a hello and
	// replies are expected.
	FrameReader reader(frame_kind_bit(kFrameHello) | frame_kind_bit(kFrameReply));
	FrameHeader header;
	BMessage message;
	ASSERT_EQ(reader.Fill(fd, system_time() + 10 * kSecond), B_OK);
	ASSERT_EQ(reader.Next(&header, &message), B_OK);
	ASSERT_EQ(header.kind, kFrameHello);

	// Far more replies than the socket holds, none read while they are
	// asked for: the application keeps them back and carries on.
	const uint32 kRequests = 300;
	// 300 words of some 4000 bytes are 1.2 million bytes in each direction. The serial at the end
	// of each word ties a reply's content to its request, not just its header.
	const std::string word(4000, 'w');
	std::string requests;
	for (uint32 serial = 1; serial <= kRequests; serial++) {
		BMessage echo('echo');
		echo.AddString("word", (word + std::to_string(serial)).c_str());
		std::string frame;
		ASSERT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, serial,
			kPreferredHandlerToken, echo, &frame), B_OK);
		requests += frame;
	}
	// Nothing is read until all requests are out, so the application has to go on reading them
	// while its own replies pile up.
	ASSERT_TRUE(connection->Send(requests));
	// This goes over another connection, and shows that the backlog of the first does not hold up
	// other senders.
	ExpectAnswers(peer);

	for (uint32 serial = 1; serial <= kRequests; serial++) {
		status_t status;
		// B_WOULD_BLOCK means that no whole frame is buffered yet. A reply may need several fills,
		// and one fill may bring several replies, so the reader is emptied before more is read.
		while ((status = reader.Next(&header, &message)) == B_WOULD_BLOCK)
			ASSERT_EQ(reader.Fill(fd, system_time() + 10 * kSecond), B_OK)
				<< "reply " << serial << " never came";
		ASSERT_EQ(status, B_OK);
		ASSERT_EQ(header.serial, serial);
		const char* echoed = "";
		EXPECT_EQ(message.FindString("word", &echoed), B_OK);
		EXPECT_EQ(echoed, word + std::to_string(serial));
	}
	connection.reset();
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, EndsTheWaitAtOnceWhenTheTargetDies)
{
	pid_t peer = StartPeer({});
	std::thread killer([&] {
		usleep(200000);
		kill(peer, SIGKILL);
	});
	BMessage reply;
	bigtime_t start = system_time();
	// With no timeout, only the peer's death, some 200 ms in, can end this wait.
	status_t status = Ask(peer, BMessage('hang'), &reply, B_INFINITE_TIMEOUT);
	bigtime_t waited = system_time() - start;
	// Joined before any check, since destroying a thread that is still joinable would end the
	// whole test program.
	killer.join();
	// A target that dies during the wait gives B_BAD_PORT_ID; one already gone when the request is
	// made gives B_BAD_TEAM_ID, as below.
	EXPECT_EQ(status, B_BAD_PORT_ID);
	EXPECT_LT(waited, 3 * kSecond);
	// The connection is gone with the team.
	EXPECT_EQ(Ask(peer, BMessage('echo'), &reply), B_BAD_TEAM_ID);
}


// What a spawned thread (the watcher) relies on: it may be suspended while
// it waits for a reply, stops at the end of the wait until it is resumed,
// and counts as at rest for kill_thread all the while.
struct WaitingSender {
	// The struct lives on the test's stack and the spawned thread writes to it, so it has to
	// outlive the thread. The flags are atomic because both threads use them.
	pid_t peer;
	std::atomic<bool> replied{false};
	std::atomic<bool> started{false};
};


status_t
SendAndWait(void* data)
{
	WaitingSender* sender = (WaitingSender*)data;
	BMessage slow('slow');
	slow.AddInt64("delay", 400000);
	BMessage reply;
	// Set just before the send, so it does not prove that the thread is waiting yet; the tests
	// sleep another 100 ms after seeing it.
	sender->started = true;
	status_t status = Transport::Send(sender->peer, NULL,
		kPreferredHandlerToken, slow, &reply, B_INFINITE_TIMEOUT,
		B_INFINITE_TIMEOUT);
	// Runs only once Send has returned, so the flag stays false while the thread is held in its
	// wait, even when the reply has arrived.
	sender->replied = status == B_OK;
	return status;
}


TEST_F(CrossTeamTest, WaitsForItsReplyAtASafePoint)
{
	pid_t peer = StartPeer({});
	WaitingSender sender;
	sender.peer = peer;
	thread_id thread = spawn_thread(SendAndWait, "waiting sender",
		B_NORMAL_PRIORITY, &sender);
	ASSERT_GE(thread, 0);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(WaitUntil([&] { return sender.started.load(); }, 5.0));
	// The reply is due 400 ms after the request. The thread is suspended at about 100 ms and
	// checked at about 900 ms, well after the reply has come.
	usleep(100000);
	ASSERT_EQ(suspend_thread(thread), B_OK);
	// The reply comes meanwhile; the thread stays where it waited.
	usleep(800000);
	EXPECT_FALSE(sender.replied);
	ASSERT_EQ(resume_thread(thread), B_OK);
	// Starts as an error, so B_OK below can only be the thread's own return value.
	status_t result = B_ERROR;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, B_OK);
	EXPECT_TRUE(sender.replied);

	// Killed while it waits: kill_thread returns at once, and the thread
	// never comes back to what its caller handed it.
	WaitingSender parked;
	parked.peer = peer;
	thread = spawn_thread(SendAndWait, "parked sender", B_NORMAL_PRIORITY,
		&parked);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(WaitUntil([&] { return parked.started.load(); }, 5.0));
	usleep(100000);
	bigtime_t start = system_time();
	EXPECT_EQ(kill_thread(thread), B_OK);
	// The reply is still about 300 ms away (400 less the 100 slept), so a kill that had to wait
	// for it would not fit in this bound.
	EXPECT_LT(system_time() - start, 300000);
	// Runs past the moment of the reply: had the thread survived, it would have set the flag by
	// now.
	usleep(800000);
	EXPECT_FALSE(parked.replied);
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, CarriesMessagesUpToTheCap)
{
	pid_t peer = StartPeer({});
	// The 4096 bytes left over make room for the message's own header and field data, which count
	// towards the cap as well.
	std::string big(kMaxMessageSize - 4096, 'x');
	BMessage request('echo');
	request.AddData("bytes", B_RAW_TYPE, big.data(), (ssize_t)big.size());
	BMessage reply;
	ASSERT_EQ(Ask(peer, request, &reply), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(reply.FindData("bytes", B_RAW_TYPE, &data, &size), B_OK);
	EXPECT_EQ((size_t)size, big.size());

	// Here the data alone fills the cap, so the message around it goes over. The peer has to
	// answer as before after the refusal.
	std::string tooBig(kMaxMessageSize, 'x');
	BMessage over('echo');
	over.AddData("bytes", B_RAW_TYPE, tooBig.data(), (ssize_t)tooBig.size());
	EXPECT_EQ(Ask(peer, over, &reply), B_MESSAGE_TOO_BIG);
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, ServesManyThreadsAtOnce)
{
	pid_t peer = StartPeer({});
	// One thread waits in a handler that blocks; the others still get
	// their answers.
	std::thread blocked([&] {
		BMessage slow('slow');
		slow.AddInt64("delay", 1000000);
		BMessage reply;
		EXPECT_EQ(Ask(peer, slow, &reply), B_OK);
	});
	std::vector<std::thread> senders;
	for (int i = 0; i < 8; i++) {
		// i is copied, as the loop changes it while the threads run. Each thread checks that its
		// own number comes back, so a reply given to the wrong one of the eight would be noticed.
		// A failed ASSERT ends only that thread's work.
		senders.emplace_back([&, i] {
			for (int round = 0; round < 20; round++) {
				BMessage request('echo');
				request.AddInt32("sender", i);
				BMessage reply;
				int32 sender = -1;
				ASSERT_EQ(Ask(peer, request, &reply), B_OK);
				ASSERT_EQ(reply.FindInt32("sender", &sender), B_OK);
				EXPECT_EQ(sender, i);
			}
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	blocked.join();
}


TEST_F(CrossTeamTest, CutsMalformedBytesAndCarriesOn)
{
	pid_t peer = StartPeer({});
	std::string good;
	ASSERT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 1,
		kPreferredHandlerToken, BMessage('echo'), &good), B_OK);
	FrameHeader header;
	header.kind = kFrameRequest;

	auto withHeader = [](FrameHeader h, const std::string& body) {
		// h is a copy, so the shared header keeps its length while the frame gets one that fits
		// its body. Only the body is wrong then, not the framing.
		h.length = (uint32)body.size();
		return std::string((const char*)&h, kFrameHeaderSize) + body;
	};
	FrameHeader overCap = header;
	// Only the header is sent, announcing one byte too many. The application has to cut the
	// connection on the length alone, without waiting for a body.
	overCap.length = (uint32)kMaxMessageSize + 1;
	// Three bytes short, the frame looks like one still on its way. Only the end of the stream
	// shows that the rest will not come, hence closeAfter in its case.
	std::string truncated = good.substr(0, good.size() - 3);

	struct Case {
		const char* name;
		std::string bytes;
		bool closeAfter;	// shut our side so a short frame ends
		bool answered;		// the good frame before the garbage is answered
	} cases[] = {
		{ "bad magic", "KFRX" + good.substr(4), false, false },
		{ "length past the cap",
			std::string((const char*)&overCap, kFrameHeaderSize), false, false },
		{ "truncated body", truncated, true, false },
		{ "body that is no message", withHeader(header, std::string(64, 'q')),
			false, false },
		{ "garbage after a good frame", good + std::string(40, '\xff'), false,
			true },
	};

	// The seed is fixed, so every run sends the same noise and a failure can be repeated.
	std::mt19937 random(20261222);
	std::vector<Case> all(std::begin(cases), std::end(cases));
	for (int i = 0; i < 4; i++) {
		std::string noise(1 + random() % 3000, '\0');
		for (char& c : noise)
			c = (char)random();
		// Noise may be as short as one byte, too little to be judged, so our side is shut to end
		// it.
		all.push_back({ "random bytes", noise, true, false });
	}

	for (const Case& test : all) {
		SCOPED_TRACE(test.name);
		std::string received;
		{
			RawConnection connection(TeamSocketPath(fEnvironment, peer));
			ASSERT_TRUE(connection.IsConnected());
			ASSERT_TRUE(connection.Send(test.bytes));
			if (test.closeAfter)
				connection.ShutdownWrite();
			EXPECT_TRUE(connection.WaitForClose(5000, &received))
				<< "the connection was not cut";
		}

		// The hello, and the reply when a good frame came first.
		FrameReader reader(frame_kind_bit(kFrameHello)
			| frame_kind_bit(kFrameReply));
		ASSERT_EQ(reader.Append(received.data(), received.size()), B_OK);
		BMessage message;
		ASSERT_EQ(reader.Next(&header, &message), B_OK);
		EXPECT_EQ(header.kind, kFrameHello);
		// header served as a template for the cases, which hold copies of its bytes, so it can be
		// overwritten here. Anything but B_OK means that no further reply was received.
		EXPECT_EQ(reader.Next(&header, &message) == B_OK, test.answered);

		ExpectAnswers(peer);
	}
}


TEST_F(CrossTeamTest, TakesOnlyItsSendersOwnReplyChannel)
{
	pid_t peer = StartPeer({});
	std::string channel;
	ASSERT_EQ(FrameWriter::Compose(kFrameChannel, 0, 0, 0, BMessage(kChannelCode),
		&channel), B_OK);
	std::string request;
	ASSERT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 1,
		kPreferredHandlerToken, BMessage('echo'), &request), B_OK);

	// One end of each pair is handed over and the other stays here. Passing a descriptor gives the
	// receiver a duplicate, so pair[1] can serve in several cases and all of them are still ours
	// to close at the end.
	int pair[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
	int other[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);
	int file = open("/dev/null", O_RDWR | O_CLOEXEC);
	int datagrams[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagrams), 0);

	struct {
		const char* name;
		std::string bytes;
		std::vector<int> descriptors;
		bool cut;
	} cases[] = {
		{ "a channel", channel, { pair[1] }, false },
		{ "a channel without its descriptor", channel, {}, true },
		{ "a channel that is no socket", channel, { file }, true },
		{ "a channel of datagrams", channel, { datagrams[1] }, true },
		{ "two descriptors", channel, { pair[1], other[1] }, true },
		{ "a descriptor with a request", request, { pair[1] }, true },
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		RawConnection connection(TeamSocketPath(fEnvironment, peer));
		ASSERT_TRUE(connection.IsConnected());
		ASSERT_TRUE(connection.Send(test.bytes, test.descriptors));
		// A connection that should be cut gets 5 seconds for it. The good one is only watched for
		// 300 ms, since its staying open costs the full wait.
		EXPECT_EQ(connection.WaitForClose(test.cut ? 5000 : 300), test.cut);
		if (!test.cut) {
			// The reply comes on the channel, not on the connection.
			ASSERT_TRUE(connection.Send(request));
			pollfd entry = { pair[0], POLLIN, 0 };
			EXPECT_EQ(poll(&entry, 1, 5000), 1);
			char buffer[256];
			// The failed poll above would not stop the test, so MSG_DONTWAIT keeps this from
			// blocking when nothing came.
			EXPECT_GT(recv(pair[0], buffer, sizeof(buffer), MSG_DONTWAIT), 0);
		}
	}
	for (int fd : { pair[0], pair[1], other[0], other[1], file, datagrams[0],
			datagrams[1] })
		close(fd);
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, RefusesAPeerOfAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	pid_t peer = StartPeer({});
	// The peer has joined the session (its registrar started in a folder
	// closed to others) before the folder is opened: a registrar that
	// starts in an open folder refuses it, and the peer would end.
	ASSERT_TRUE(WaitUntil([&] {
		return be_roster->TeamFor(kPeerSignature) == peer;
	}, 10.0));
	// The folder is closed to others; opened for this test alone, so that
	// what refuses the other user is the check of its credentials.
	std::string folder = KitsRuntimeDir(fEnvironment);
	std::string socketPath = TeamSocketPath(fEnvironment, peer);
	ASSERT_EQ(chmod(fEnvironment.Root().c_str(), 0755), 0);
	ASSERT_EQ(chmod(fEnvironment.RuntimeDir().c_str(), 0755), 0);
	ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
	ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);

	PeerReport other = SendAsUser(kOtherUser, socketPath, std::string(64, 'g'),
		5000);
	if (other.result == PeerReport::kNoSwitch)
		GTEST_SKIP() << "cannot drop to uid " << kOtherUser << " here";
	EXPECT_EQ(other.result, PeerReport::kRefused)
		<< "the other user's connection was not refused";
	ExpectAnswers(peer);
}


TEST_F(CrossTeamTest, ReachesTeamsThroughADeepRuntimeFolder)
{
	// A runtime folder whose socket paths do not fit in sun_path.
	std::string deep = fEnvironment.Root();
	// sun_path holds 108 bytes on Linux. Each round adds 26, so the folder alone ends up with at
	// least 150: a root of 20 characters reaches exactly that after five rounds.
	while (deep.size() < 150)
		deep += "/a-rather-long-folder-name";
	std::filesystem::create_directories(deep);
	chmod(deep.c_str(), 0700);
	// Set for this process, while the peer gets the same value in its own environment below. Both
	// have to agree, or the socket would be looked for in another folder.
	setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
	ChildProcess peerProcess({ BinaryPath("scripting_peer") },
		fEnvironment.ChildEnvironment({ "XDG_RUNTIME_DIR=" + deep }));
	pid_t peer = peerProcess.Pid();
	ASSERT_TRUE(WaitForTeam(peer));
	ExpectAnswers(peer);

	// The registrar there, too.
	ASSERT_TRUE(WaitUntil([&] {
		// The pid file shows that a registrar came up in the deep folder.
		return access((deep + "/kits/registrar.pid").c_str(), F_OK) == 0;
	}, 5.0));
	peerProcess.Stop();
	// This registrar runs in a folder the test made up itself, so the test stops it by that path,
	// after the peer that used it.
	StopRegistrar(deep + "/kits");
}
