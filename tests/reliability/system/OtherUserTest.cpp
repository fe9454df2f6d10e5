// A peer of another user on tobrel's socket and on the registrar's: refused
// before any message is read. The frames it sends would act if they were
// read (the same frames from this user do act), so nothing changing shows
// that nothing was read. Acting as another user needs root.
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Message.h>
#include <OS.h>
#include <Roster.h>

#include "FrameFormat.h"
#include "FrameWriter.h"
#include "MessageDelivery.h"
#include "OtherUserPeer.h"
#include "RegistrarGuard.h"
#include "RegistrarProtocol.h"
#include "TobrelProgram.h"

using namespace kits;

namespace {

const char* const kIntruderSignature = "application/x-vnd.tobrel-intruder";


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
		WriteTobrelFiles(fSession, ListingSettings(false));
		fProgram = std::make_unique<TobrelProgram>(fSession);
		ASSERT_TRUE(fProgram->Started()) << fProgram->Errors();

		fTobrelSocket = TeamSocketPath(fSession.Environment(), fProgram->Pid());
		fRegistrarSocket = RegistrarSocketPath(fSession.Environment());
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
	std::unique_ptr<TobrelProgram> fProgram;
	std::string fTobrelSocket;
	std::string fRegistrarSocket;
};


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
	// The Start/Stop button's message, sent to the status window: read, it
	// would switch the watcher on and change the label.
	std::string press = RequestFrame(kPreferredHandlerToken, StartStopRequest());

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

	EXPECT_TRUE(fProgram->ClosingEndsWithStatusZero(10.0));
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
	EXPECT_EQ(be_roster->TeamFor(kTobrelSignature), fProgram->Pid());
	CommandResult label = RunHey(HeyStatusViewArguments("Label", kButtonView),
		fSession.ChildEnvironment());
	EXPECT_EQ(label.status, 0) << label.err;
	EXPECT_EQ(label.out, "Start Wuffering\n");
}
