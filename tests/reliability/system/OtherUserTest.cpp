// A peer of another user on tobrel's socket and on the registrar's: refused
// before any message is read. The frames it sends would act if they were
// read (the same frames from this user do act), so nothing changing shows
// that nothing was read. Acting as another user needs root.
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Message.h>
#include <OS.h>
#include <Roster.h>

#include "FrameFormat.h"
#include "FrameWriter.h"
#include "MessageDelivery.h"
#include "PeerTestSupport.h"
#include "RegistrarProtocol.h"
#include "WatcherProgram.h"

using namespace kits;

namespace {

const uid_t kOtherUser = 65534;
const char* const kIntruderSignature = "application/x-vnd.tobrel-intruder";


// What a peer in a child process saw of its connection.
struct PeerReport {
	enum Result : char {
		kRefused = 0,		// closed at once, nothing written back
		kSpoken = 1,		// the other end wrote something back
		kHeldOpen = 2,		// neither closed nor spoke within the time
		kNoConnect = 3,
		kNoSwitch = 4,		// could not become the other user
	};
	Result result = kNoSwitch;
};


// Connects from a child process, as the user given (or as this one with
// uid -1), sends the frame, keeps the connection for holdMilliseconds
// unless it is closed first, and reports. Everything the child needs is
// made before the fork; the child makes only system calls.
PeerReport
SendAsUser(uid_t uid, const std::string& socketPath, const std::string& frame,
	int holdMilliseconds)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	EXPECT_LT(socketPath.size(), sizeof(address.sun_path));
	memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
	int report[2];
	if (pipe(report) != 0)
		return {};
	pid_t child = fork();
	if (child == 0) {
		char result = PeerReport::kNoSwitch;
		if (uid == (uid_t)-1 || (setgid(uid) == 0 && setuid(uid) == 0)) {
			result = PeerReport::kNoConnect;
			int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (fd >= 0 && connect(fd, (sockaddr*)&address, sizeof(address)) == 0) {
				send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
				pollfd entry = { fd, POLLIN, 0 };
				result = PeerReport::kHeldOpen;
				if (poll(&entry, 1, holdMilliseconds) == 1) {
					char buffer[256];
					ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
					result = got > 0 ? PeerReport::kSpoken : PeerReport::kRefused;
					// Holds a connection that was taken, so that what it
					// started lasts while the test looks.
					if (got > 0)
						usleep((useconds_t)holdMilliseconds * 1000);
				}
			}
		}
		ssize_t ignored = write(report[1], &result, 1);
		(void)ignored;
		_exit(0);
	}
	close(report[1]);
	PeerReport peer;
	char result;
	if (child > 0 && read(report[0], &result, 1) == 1)
		peer.result = (PeerReport::Result)result;
	close(report[0]);
	if (child > 0)
		waitpid(child, nullptr, 0);
	return peer;
}


std::string
RequestFrame(int32 token, const BMessage& message)
{
	std::string frame;
	EXPECT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 1, token,
		message, &frame), B_OK);
	return frame;
}


class OtherUserTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (geteuid() != 0)
			GTEST_SKIP() << "needs root to act as another user";
		fSession.Environment().WriteConfigFile("tobrel.config",
			ListingSettings(false));
		fSession.Environment().WriteConfigFile("wuffer.lst", kNagList);
		fProgram = std::make_unique<WatcherProgram>(fSession);
		ASSERT_TRUE(fProgram->Started()) << fProgram->Errors();

		std::string folder = KitsRuntimeDir(fSession.Environment());
		fTobrelSocket = folder + "/team-" + std::to_string(fProgram->Process().Pid());
		fRegistrarSocket = folder + "/" + kRegistrarSocketName;
		for (const std::string& path : {fTobrelSocket, fRegistrarSocket})
			ASSERT_EQ(chmod(path.c_str(), 0777), 0) << path;
	}

	// The folders are closed to others, and the platform takes a runtime
	// folder open to others for no folder of its own. They are opened only
	// while the other user connects, so that what refuses that user is the
	// check of its credentials.
	PeerReport SendAsOtherUser(const std::string& socketPath,
		const std::string& frame)
	{
		std::vector<std::string> folders = {fSession.Environment().Root(),
			fSession.Environment().RuntimeDir(),
			KitsRuntimeDir(fSession.Environment())};
		for (const std::string& path : folders)
			EXPECT_EQ(chmod(path.c_str(), 0755), 0) << path;
		PeerReport report = SendAsUser(kOtherUser, socketPath, frame, 5000);
		for (const std::string& path : folders)
			EXPECT_EQ(chmod(path.c_str(), 0700), 0) << path;
		return report;
	}

	TestSession fSession;
	std::unique_ptr<WatcherProgram> fProgram;
	std::string fTobrelSocket;
	std::string fRegistrarSocket;
};


// The Start/Stop button's message, sent to the status window: read, it
// would switch the watcher on and change the label.
BMessage
PressOfTheButton()
{
	BMessage press('nagb');
	press.AddSpecifier("Window", 0);
	return press;
}


// A registration: read, it would list the intruder for as long as its
// connection stays open.
BMessage
Registration()
{
	BMessage request(kRegisterApp);
	request.AddString("signature", kIntruderSignature);
	request.AddInt32("thread", 1);
	request.AddInt32("flags", B_MULTIPLE_LAUNCH);
	return request;
}

}	// namespace


TEST_F(OtherUserTest, TobrelRefusesAPeerOfAnotherUserBeforeReadingIt)
{
	std::string press = RequestFrame(kPreferredHandlerToken, PressOfTheButton());

	// From this user the frame acts: the label changes. Pressed again, by
	// the ordinary way, watching is off once more.
	PeerReport same = SendAsUser((uid_t)-1, fTobrelSocket, press, 300);
	EXPECT_EQ(same.result, PeerReport::kSpoken);
	EXPECT_TRUE(WaitUntil([&] { return fProgram->Label() == "Stop Wuffering"; },
		10.0));
	ASSERT_TRUE(fProgram->PressStartStop());
	ASSERT_TRUE(WaitUntil([&] { return fProgram->Label() == "Start Wuffering"; },
		10.0));

	PeerReport other = SendAsOtherUser(fTobrelSocket, press);
	if (other.result == PeerReport::kNoSwitch)
		GTEST_SKIP() << "cannot become uid " << kOtherUser << " here";
	EXPECT_EQ(other.result, PeerReport::kRefused)
		<< "no hello, no reply: the connection is closed at once";
	// Given time to act, had it been read.
	snooze(300000);
	EXPECT_EQ(fProgram->Label(), "Start Wuffering");
	EXPECT_EQ(fProgram->Counter(), "0 Wuffered Windows");

	ASSERT_TRUE(fProgram->CloseWindow());
	std::optional<int> status = fProgram->Process().Wait(10.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
		<< fProgram->Errors();
}


TEST_F(OtherUserTest, RegistrarRefusesAPeerOfAnotherUserBeforeReadingIt)
{
	std::string registration = RequestFrame(0, Registration());
	auto intruderListed = [] {
		return be_roster->TeamFor(kIntruderSignature) >= 0;
	};

	// From this user, in a process not yet registered, the frame registers
	// the intruder for as long as the connection stays open.
	bool seenListed = false;
	std::thread observer([&] {
		seenListed = WaitUntil(intruderListed, 5.0);
	});
	PeerReport same = SendAsUser((uid_t)-1, fRegistrarSocket, registration, 2000);
	observer.join();
	EXPECT_EQ(same.result, PeerReport::kSpoken);
	EXPECT_TRUE(seenListed) << "the frame does not register from this user";
	EXPECT_TRUE(WaitUntil([&] { return !intruderListed(); }, 5.0));

	pid_t registrar = RegistrarPid(fSession.Environment());
	bool listedMeanwhile = false;
	std::thread watch([&] {
		listedMeanwhile = WaitUntil(intruderListed, 1.0);
	});
	PeerReport other = SendAsOtherUser(fRegistrarSocket, registration);
	watch.join();
	if (other.result == PeerReport::kNoSwitch)
		GTEST_SKIP() << "cannot become uid " << kOtherUser << " here";
	EXPECT_EQ(other.result, PeerReport::kRefused);
	EXPECT_FALSE(listedMeanwhile) << "the other user's registration was read";

	// The same registrar carries on for this user's applications.
	EXPECT_EQ(RegistrarPid(fSession.Environment()), registrar);
	EXPECT_EQ(be_roster->TeamFor(kTobrelSignature), fProgram->Process().Pid());
	CommandResult label = RunCommand({BinaryPath("hey"), "-r", kTobrelSignature,
		"get", "Label", "of", "View", "tobrel button", "of", "View",
		"tobrel status view", "of", "Window", "0"}, fSession.ChildEnvironment());
	EXPECT_EQ(label.status, 0) << label.err;
	EXPECT_EQ(label.out, "Start Wuffering\n");
}
