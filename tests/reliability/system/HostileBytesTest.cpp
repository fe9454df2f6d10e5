// Malformed and oversized bytes on the sockets of the running system:
// tobrel's, the stand-in browser's and the registrar's. Every connection
// that carries them is cut, the application goes on answering requests, and
// at the end tobrel still closes a nag window and quits with status 0. A
// sound request of very many fields is answered like any other.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include "FrameFormat.h"
#include "FrameReader.h"
#include "FrameWriter.h"
#include "FramedSocket.h"
#include "MessageDelivery.h"
#include "ProcessInfo.h"
#include "RawConnection.h"
#include "RegistrarGuard.h"
#include "RegistrarProtocol.h"
#include "SocketWait.h"
#include "TestSeed.h"
#include "TobrelProgram.h"
#include "Transport.h"

using namespace kits;

namespace {

// One socket under attack, and how to tell that what owns it carries on.
struct Target {
	const char* name;
	std::string socketPath;
	bool isRegistrar;		// takes request frames only, without a hello
	pid_t pid;
};


std::string
HeaderBytes(const FrameHeader& header)
{
	return std::string((const char*)&header, kFrameHeaderSize);
}


std::string
Frame(uint8 kind, uint8 flags, int32 token, const BMessage& message)
{
	std::string frame;
	EXPECT_EQ(FrameWriter::Compose(kind, flags, 1, token, message, &frame),
		B_OK);
	return frame;
}


// A well-formed request that each kind of target answers.
BMessage
HarmlessRequest(const Target& target)
{
	if (target.isRegistrar)
		return BMessage(kGetAppList);
	BMessage request(B_COUNT_PROPERTIES);
	request.AddSpecifier("Window");
	return request;
}


std::string
GoodRequest(const Target& target)
{
	return Frame(kFrameRequest, kFrameWantsReply, kPreferredHandlerToken,
		HarmlessRequest(target));
}


// The good request's header changed by edit, its body kept.
template<typename Edit>
std::string
EditedHeader(const Target& target, Edit edit)
{
	std::string frame = GoodRequest(target);
	FrameHeader header;
	memcpy(&header, frame.data(), kFrameHeaderSize);
	edit(header);
	return HeaderBytes(header) + frame.substr(kFrameHeaderSize);
}


int
OpenDescriptorCount(pid_t pid)
{
	std::error_code error;
	int count = 0;
	for (auto it = std::filesystem::directory_iterator(
			"/proc/" + std::to_string(pid) + "/fd", error);
			it != std::filesystem::directory_iterator(); it.increment(error))
		count++;
	return error ? -1 : count;
}


struct HostileCase {
	const char* name;
	std::string bytes;
	std::vector<int> descriptors;
	bool shutdownAfter;		// end our writing: a short frame ends there
	bool cut;				// else the target keeps the connection open
	// Replies that may come before the cut: requests that came whole before
	// the fault are served. The registrar answers each before it reads on;
	// an application's reply may lose the race with the cut.
	int repliesAtLeast = 0;
	int repliesAtMost = 0;
};


class HostileBytesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		WriteTobrelFiles(fSession, ListingSettings(false));
		fProgram = std::make_unique<TobrelProgram>(fSession);
		ASSERT_TRUE(fProgram->Started()) << fProgram->Errors();
		fBrowser = std::make_unique<BrowserSim>(fSession, Concat({
			WindowArgs("Special offer"), WindowArgs("News")}), 2);
		ASSERT_TRUE(fBrowser->Started());

		const TestEnvironment& environment = fSession.Environment();
		pid_t registrar = RegistrarPid(fSession.Environment());
		ASSERT_TRUE(IsProcessAlive(registrar));
		fTargets = {
			{"tobrel", TeamSocketPath(environment, fProgram->Pid()), false,
				fProgram->Pid()},
			{"browsersim", TeamSocketPath(environment, fBrowser->Pid()), false,
				fBrowser->Pid()},
			{"registrar", RegistrarSocketPath(environment), true, registrar},
		};
	}

	// The watcher still works: started now, it closes the nag window; and
	// closing the status window ends tobrel with status 0.
	void ExpectWatchesAndEndsCleanly()
	{
		ASSERT_TRUE(fProgram->PressStartStop());
		EXPECT_TRUE(WaitUntil([&] {
			return fBrowser->WindowTitles() == std::vector<std::string>{"News"}
				&& fProgram->Counter() == "1 Wuffered Windows";
		}, 20.0)) << fProgram->Errors();
		EXPECT_TRUE(fProgram->ClosingEndsWithStatusZero(10.0));
	}

	// The target answers a request of the ordinary kind, as its users send
	// it, and still holds what it held.
	void ExpectServes(const Target& target)
	{
		ASSERT_TRUE(IsProcessAlive(target.pid)) << target.name << " has ended";
		if (target.isRegistrar) {
			// The registrar still knows both applications; a new one would
			// not.
			EXPECT_EQ(RegistrarPid(fSession.Environment()), target.pid);
			EXPECT_EQ(be_roster->TeamFor(kTobrelSignature),
				fProgram->Process().Pid());
			EXPECT_EQ(be_roster->TeamFor(kBrowserSignature),
				fBrowser->Process().Pid());
		} else if (target.pid == fProgram->Process().Pid()) {
			EXPECT_EQ(fProgram->Label(), "Start Wuffering");
		} else {
			EXPECT_EQ(fBrowser->CountWindows(), 2);
		}
	}

	// Sends the case's bytes on a connection of their own and checks what
	// becomes of it.
	void Attack(const Target& target, const HostileCase& test)
	{
		SCOPED_TRACE(std::string(target.name) + ": " + test.name);
		RawConnection connection(target.socketPath);
		ASSERT_TRUE(connection.IsConnected());
		// A partial or refused send is fine: the target may cut the
		// connection before it has read everything.
		connection.Send(test.bytes, test.descriptors);
		if (test.shutdownAfter)
			connection.ShutdownWrite();

		std::string received;
		if (test.cut) {
			EXPECT_TRUE(connection.WaitForClose(5000, &received))
				<< "the connection was not cut";
		} else {
			EXPECT_FALSE(connection.WaitForClose(300, &received))
				<< "the connection was cut";
		}
		// Serves the others, also while this connection is still open.
		ExpectServes(target);
		ExpectOnlyAnswers(target, test, received);
	}

	// What came back on the connection: an application's hello, and the
	// replies to the whole requests before the fault.
	void ExpectOnlyAnswers(const Target& target, const HostileCase& test,
		const std::string& received)
	{
		FrameReader reader(frame_kind_bit(kFrameHello)
			| frame_kind_bit(kFrameReply));
		ASSERT_EQ(reader.Append(received.data(), received.size()), B_OK);
		FrameHeader header;
		BMessage message;
		if (!target.isRegistrar) {
			ASSERT_EQ(reader.Next(&header, &message), B_OK) << "no hello";
			EXPECT_EQ(header.kind, kFrameHello);
		}
		int replies = 0;
		while (reader.Next(&header, &message) == B_OK) {
			EXPECT_EQ(header.kind, kFrameReply);
			replies++;
		}
		EXPECT_GE(replies, test.repliesAtLeast);
		EXPECT_LE(replies, test.repliesAtMost);
		EXPECT_EQ(reader.Pending(), 0u) << "part of a frame came back";
	}

	std::vector<HostileCase> Cases(const Target& target, int file,
		int socket) const
	{
		std::string good = GoodRequest(target);
		FrameHeader requestHeader;
		requestHeader.kind = kFrameRequest;
		FrameHeader overCap = requestHeader;
		overCap.length = (uint32)kMaxMessageSize + 1;
		FrameHeader noMessage = requestHeader;
		noMessage.length = 64;
		// Counts and lengths of a flattened message that claim far more
		// than the body holds.
		std::string inflated = good;
		for (size_t i = kFrameHeaderSize + 8; i < inflated.size(); i += 4)
			inflated[i] = '\x7f';
		std::string channel = Frame(kFrameChannel, 0, 0, BMessage(kChannelCode));
		std::string manyGood;
		for (int i = 0; i < 200; i++)
			manyGood += good;
		int servedFirst = target.isRegistrar ? 1 : 0;
		int servedMany = target.isRegistrar ? 200 : 0;
		auto edited = [&](auto edit) { return EditedHeader(target, edit); };

		std::vector<HostileCase> cases = {
			{"bad magic", "KFRX" + good.substr(4), {}, false, true},
			{"kind 0", edited([](FrameHeader& h) { h.kind = 0; }), {}, false,
				true},
			{"kind 9", edited([](FrameHeader& h) { h.kind = 9; }), {}, false,
				true},
			{"kind 200", edited([](FrameHeader& h) { h.kind = 200; }), {},
				false, true},
			{"an unknown flag", edited([](FrameHeader& h) { h.flags |= 0x80; }),
				{}, false, true},
			{"reserved bits set",
				edited([](FrameHeader& h) { h.reserved = 0x100; }), {}, false,
				true},
			{"a length over the cap, the connection left open",
				HeaderBytes(overCap), {}, false, true},
			{"a length of 4 GiB",
				edited([](FrameHeader& h) { h.length = 0xffffffff; }), {}, false,
				true},
			{"a truncated header, then the end", good.substr(0, 11), {}, true,
				true},
			{"a truncated body, then the end", good.substr(0, good.size() - 5),
				{}, true, true},
			{"half a frame, the connection left open",
				good.substr(0, good.size() / 2), {}, false, false},
			{"a body that is no message",
				HeaderBytes(noMessage) + std::string(64, 'q'), {}, false, true},
			{"a message whose counts run past its body", inflated, {}, false,
				true},
			{"an empty body", HeaderBytes(requestHeader), {}, false, true},
			{"a reply where a request belongs",
				Frame(kFrameReply, 0, 0, BMessage(B_REPLY)), {}, false, true},
			{"a reply that asks for a reply",
				Frame(kFrameReply, kFrameWantsReply, 0, BMessage(B_REPLY)), {},
				false, true},
			{"a hello sent to the server",
				Frame(kFrameHello, 0, 0, BMessage(kHelloCode)), {}, false, true},
			{"a channel without its descriptor", channel, {}, false, true},
			{"a channel with a descriptor that is no socket", channel, {file},
				false, true},
			{"a channel that asks for a reply",
				Frame(kFrameChannel, kFrameWantsReply, 0, BMessage(kChannelCode)),
				{}, false, true},
			{"a good request, then garbage", good + std::string(40, '\xff'),
				{}, false, true, servedFirst, 1},
			{"two hundred good requests, then a bad header",
				manyGood + "KFRM" + std::string(16, '\xee'), {}, false, true,
				servedMany, 200},
		};
		if (target.isRegistrar) {
			// It takes requests alone, and its reads take no descriptors:
			// the kernel drops what comes along, and the request is served.
			cases.push_back({"a descriptor passed with a request", good, {file},
				false, false, 1, 1});
			cases.push_back({"a channel with its socket", channel, {socket},
				false, true});
		} else {
			cases.push_back({"a descriptor passed with a request", good, {file},
				false, true});
			// The one sound use of a descriptor: the sender's reply channel.
			cases.push_back({"a channel with its socket, then nothing more",
				channel, {socket}, false, false});
		}
		return cases;
	}

	TestSession fSession;
	std::unique_ptr<TobrelProgram> fProgram;
	std::unique_ptr<BrowserSim> fBrowser;
	std::vector<Target> fTargets;
};


// A random blob: pure noise, noise behind a sound magic, a sound header
// with a noise body, or a good request with a few bytes changed.
std::string
RandomBlob(std::mt19937& random, const std::string& good)
{
	auto noise = [&](size_t size) {
		std::string bytes(size, '\0');
		for (char& c : bytes)
			c = (char)random();
		return bytes;
	};
	switch (random() % 4) {
		case 0:
			return noise(1 + random() % 4096);
		case 1:
			return good.substr(0, 4) + noise(random() % 600);
		case 2: {
			FrameHeader header;
			header.kind = (uint8)(random() % 6);
			header.flags = (uint8)(random() % 2);
			header.serial = (uint32)random();
			header.length = (uint32)(random() % 2048);
			return HeaderBytes(header) + noise(header.length);
		}
		default: {
			std::string bytes = good;
			int changes = 1 + (int)(random() % 8);
			for (int i = 0; i < changes; i++)
				bytes[random() % bytes.size()] = (char)random();
			return bytes;
		}
	}
}

}	// namespace


TEST_F(HostileBytesTest, CutsEveryMalformedFrameAndCarriesOn)
{
	// A descriptor that is no socket, to pass where none belongs.
	int file = open("/dev/null", O_RDWR | O_CLOEXEC);
	ASSERT_GE(file, 0);
	int pair[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);

	for (const Target& target : fTargets) {
		int descriptorsBefore = OpenDescriptorCount(target.pid);
		for (const HostileCase& test : Cases(target, file, pair[1]))
			Attack(target, test);
		// Nothing of the attacks stays behind in the target (its
		// connections are closed by now, and no descriptor that came along
		// is kept). The count settles once the last cut is done.
		EXPECT_TRUE(WaitUntil([&] {
			return OpenDescriptorCount(target.pid) <= descriptorsBefore;
		}, 5.0)) << target.name << ": " << OpenDescriptorCount(target.pid)
			<< " descriptors open, " << descriptorsBefore << " before";
	}
	close(file);
	close(pair[0]);
	close(pair[1]);

	// hey, a new application, is served by all three.
	CommandResult count = RunHey({"-r", kBrowserSignature, "count", "Window"},
		fSession.ChildEnvironment());
	EXPECT_EQ(count.status, 0) << count.err;
	EXPECT_EQ(count.out, "2\n");
	CommandResult label = RunHey(HeyStatusViewArguments("Label", kButtonView),
		fSession.ChildEnvironment());
	EXPECT_EQ(label.status, 0) << label.err;
	EXPECT_EQ(label.out, "Start Wuffering\n");

	ExpectWatchesAndEndsCleanly();
}


TEST_F(HostileBytesTest, CutsRandomBytesAndCarriesOn)
{
	uint32 seed = TestSeed("TOBREL_HOSTILE_SEED");
	printf("random bytes from seed %u (TOBREL_HOSTILE_SEED=%u repeats them)\n",
		seed, seed);
	RecordProperty("seed", std::to_string(seed));
	std::mt19937 random(seed);
	const int kBlobsPerTarget = 300;

	for (const Target& target : fTargets) {
		std::string good = GoodRequest(target);
		for (int i = 0; i < kBlobsPerTarget; i++) {
			std::string blob = RandomBlob(random, good);
			SCOPED_TRACE(std::string(target.name) + ", blob " + std::to_string(i)
				+ " of seed " + std::to_string(seed));
			RawConnection connection(target.socketPath);
			ASSERT_TRUE(connection.IsConnected());
			connection.Send(blob);
			// Whatever the target made of the blob, the end of the stream
			// leaves it nothing to wait for.
			connection.ShutdownWrite();
			ASSERT_TRUE(connection.WaitForClose(5000))
				<< "the connection stayed open";
			ASSERT_NO_FATAL_FAILURE(ExpectServes(target));
		}
	}

	ExpectWatchesAndEndsCleanly();
}


// A peer that sends requests for replies and never reads them. The socket
// fills up; the replies it does not take are kept back for a bounded time
// and amount, then the connection is cut, and the others are served
// meanwhile. For tobrel the replies come from its status window, which goes
// on answering others while they wait.
TEST_F(HostileBytesTest, CutsAPeerThatNeverReadsItsReplies)
{
	for (const Target& target : fTargets) {
		SCOPED_TRACE(target.name);
		BMessage request = target.isRegistrar ? BMessage(kGetAppList)
			: target.pid == fProgram->Pid()
				? StatusViewRequest("Label", kButtonView)
				: HarmlessRequest(target);
		std::string one = Frame(kFrameRequest, kFrameWantsReply,
			kPreferredHandlerToken, request);
		std::string flood;
		while (flood.size() < (4u << 20))
			flood += one;

		RawConnection connection(target.socketPath);
		ASSERT_TRUE(connection.IsConnected());
		bigtime_t start = system_time();
		// The send blocks until the target has taken it all in, or fails
		// once the target has cut the connection.
		std::thread sender([&] { connection.Send(flood); });

		// Meanwhile another client asks the same part of the target.
		bigtime_t longest = 0;
		bool cut = false;
		while (!cut && system_time() - start < 20000000) {
			bigtime_t asked = system_time();
			ASSERT_NO_FATAL_FAILURE(ExpectServes(target));
			longest = std::max(longest, system_time() - asked);
			cut = connection.WaitForHangUp(20);
		}
		sender.join();
		EXPECT_TRUE(cut) << "the peer that never reads was not cut";
		printf("%s: cut a peer that never reads %.0f ms after it began; "
			"the longest wait of another client meanwhile %.0f ms\n",
			target.name, (system_time() - start) / 1000.0, longest / 1000.0);
		EXPECT_LT(longest, 5000000);
		ExpectServes(target);
	}
}


// Many peers that each send half a frame and then wait: none of them holds
// up the others, and all of them are let go when they close.
TEST_F(HostileBytesTest, ServesOthersWhileManyHalfFramesWait)
{
	const int kConnections = 200;
	for (const Target& target : fTargets) {
		SCOPED_TRACE(target.name);
		int descriptorsBefore = OpenDescriptorCount(target.pid);
		std::string half = GoodRequest(target).substr(0, kFrameHeaderSize + 3);
		bigtime_t began = system_time();
		std::vector<std::unique_ptr<RawConnection>> waiting;
		for (int i = 0; i < kConnections; i++) {
			waiting.push_back(std::make_unique<RawConnection>(target.socketPath));
			ASSERT_TRUE(waiting.back()->IsConnected()) << "connection " << i;
			ASSERT_TRUE(waiting.back()->Send(half));
		}
		ASSERT_NO_FATAL_FAILURE(ExpectServes(target));
		// All of them still wait for the rest of their frame; the registrar
		// lets a connection wait two seconds for a registration, and so
		// much time may have passed on a slow run.
		int cut = 0;
		for (auto& connection : waiting)
			cut += connection->WaitForClose(1);
		if (!target.isRegistrar || system_time() - began < 1500000) {
			EXPECT_EQ(cut, 0) << "connections that were cut";
		}
		waiting.clear();
		EXPECT_TRUE(WaitUntil([&] {
			return OpenDescriptorCount(target.pid) <= descriptorsBefore;
		}, 5.0)) << OpenDescriptorCount(target.pid) << " descriptors open, "
			<< descriptorsBefore << " before";
		ExpectServes(target);
	}
}


// A request of 40,000 fields (close to the cap of a message), whose
// receiver reads every one of them (the stand-in logs each): answered, as a
// request of one field is, by each of the three.
TEST_F(HostileBytesTest, AnswersARequestOfManyFields)
{
	const int32 kFields = 40000;
	for (const Target& target : fTargets) {
		SCOPED_TRACE(target.name);
		BMessage request = HarmlessRequest(target);
		for (int32 i = 0; i < kFields; i++)
			request.AddInt32(("f" + std::to_string(i)).c_str(), i);
		ASSERT_LT(request.FlattenedSize(), (ssize_t)kMaxMessageSize);
		size_t mark = fBrowser->LogLines().size();

		BMessage reply;
		bigtime_t start = system_time();
		status_t status = target.isRegistrar
			? FramedSocket::Ask(kRegistrarSocketName, request, &reply,
				deadline_after(10000000))
			: BMessenger(NULL, target.pid).SendMessage(&request, &reply,
				10000000, 10000000);
		ASSERT_EQ(status, B_OK);
		printf("%s: answered %d fields in %.0f ms\n", target.name, (int)kFields,
			(system_time() - start) / 1000.0);
		if (target.isRegistrar) {
			std::vector<team_id> teams;
			int32 team;
			for (int32 i = 0; reply.FindInt32("team", i, &team) == B_OK; i++)
				teams.push_back(team);
			EXPECT_EQ(teams.size(), 3u);	// tobrel, the stand-in, this test
		} else {
			int32 count = -1;
			EXPECT_EQ(reply.FindInt32("result", &count), B_OK);
			EXPECT_EQ(count, target.pid == fBrowser->Pid() ? 2 : 1);
		}
		if (target.pid == fBrowser->Pid()) {
			std::vector<std::string> lines = fBrowser->LogLinesFrom(mark);
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_NE(lines[0].find(" f39999=39999"), std::string::npos);
		}
		ExpectServes(target);
	}
}
