// The registrar killed (SIGKILL) while tobrel and the stand-in browser run.
// The applications keep running and answer; the watcher goes on with the
// active application of the last page the dead registrar published; the
// applications start a new registrar and register with it again, and it
// serves the applications that start later. And a registrar that stalls
// (SIGSTOP) while a second tobrel starts: once it answers, it refuses the
// second, which ends with status 0, however late the answer comes.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <OS.h>
#include <Roster.h>

#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "RegistrarProtocol.h"
#include "ScriptingRequests.h"
#include "SessionLeftovers.h"
#include "TobrelProgram.h"

namespace {

const char* const kLaterBrowser = "application/x-vnd.Another-Browser";


// Scripting by team alone needs no roster, so it works with no registrar at
// all.
std::string
LabelByTeam(pid_t tobrel)
{
	return StatusViewText(tobrel, "Label", kButtonView);
}


bool
PressByTeam(pid_t tobrel)
{
	BMessage press = StartStopRequest();
	BMessage reply;
	return Script(tobrel, press, &reply) == B_OK;
}


// Renames the browser's first window: a nag window appears in a browser
// that was already scanned.
bool
RetitleFirstWindow(pid_t browser, const char* title)
{
	BMessage request = WindowRequest(B_SET_PROPERTY, "Title", 0);
	request.AddString("data", title);
	BMessage reply;
	return Script(browser, request, &reply) == B_OK
		&& !reply.HasName("error");
}


bool
IsListed(const char* signature, pid_t team)
{
	return be_roster->TeamFor(signature) == team;
}


// Holds the registrar's lock, so that no registrar can start, from the
// moment the running one lets go of it until Release.
class RegistrarLockHolder {
public:
	explicit RegistrarLockHolder(const std::string& path)
	{
		fFD = open(path.c_str(), O_RDWR | O_CLOEXEC);
		if (fFD < 0)
			return;
		// Waits in flock: taken the moment the registrar that holds it
		// dies, before any application has noticed and started another.
		fWaiter = std::thread([this] {
			fHeld = flock(fFD, LOCK_EX) == 0;
		});
	}

	~RegistrarLockHolder() { Release(); }

	bool WaitUntilHeld(double seconds)
	{
		if (fFD < 0)
			return false;
		if (fWaiter.joinable())
			WaitUntil([&] { return fHeld.load(); }, seconds);
		return fHeld;
	}

	void Release()
	{
		if (fWaiter.joinable()) {
			// Ends a wait that never got the lock.
			if (!fHeld)
				flock(fFD, LOCK_UN);
			fWaiter.join();
		}
		if (fFD >= 0)
			close(fFD);
		fFD = -1;
	}

private:
	int fFD = -1;
	std::atomic<bool> fHeld{false};
	std::thread fWaiter;
};


class LostRegistrarTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		WriteTobrelFiles(fSession, ListingSettings(true) + "NagApp2="
			+ kLaterBrowser + "\n");
		fProgram = std::make_unique<TobrelProgram>(fSession);
		ASSERT_TRUE(fProgram->Started()) << fProgram->Errors();
		fBrowser = std::make_unique<BrowserSim>(fSession, WindowArgs("News"), 1);
		ASSERT_TRUE(fBrowser->Started());
		// The watcher scans the active browser.
		size_t mark = fBrowser->LogLines().size();
		ASSERT_TRUE(WaitUntil([&] {
			return fBrowser->LogLinesFrom(mark).size() >= 4;
		}, 20.0)) << "the watcher does not scan";
		fKilled = RegistrarPid(fSession.Environment());
		ASSERT_TRUE(IsProcessAlive(fKilled));
	}

	pid_t Tobrel() { return fProgram->Pid(); }
	pid_t Browser() { return fBrowser->Pid(); }

	void KillRegistrar()
	{
		fKilledAt = system_time();
		ASSERT_EQ(kill(fKilled, SIGKILL), 0);
		ASSERT_TRUE(WaitUntil([&] { return !IsProcessAlive(fKilled); }, 5.0));
	}

	// Waits for a registrar other than the killed one with both
	// applications registered again; returns how long that took from the
	// kill, in milliseconds (-1 when it did not happen).
	double WaitForReplacement(double seconds)
	{
		bool replaced = WaitUntil([&] {
			pid_t now = RegistrarPid(fSession.Environment());
			return now != fKilled && IsProcessAlive(now)
				&& IsListed(kTobrelSignature, Tobrel())
				&& IsListed(kBrowserSignature, Browser());
		}, seconds);
		return replaced ? (system_time() - fKilledAt) / 1000.0 : -1;
	}

	// The nag window that turns up in the running browser is closed, and
	// counted.
	void ExpectNagClosed(int32 count)
	{
		ASSERT_TRUE(RetitleFirstWindow(Browser(), "Special offer"));
		EXPECT_TRUE(WaitUntil([&] { return CountWindows(Browser()) == 0; },
			20.0)) << "the nag window stays\n" << fProgram->Errors();
		std::string expected = std::to_string(count) + " Wuffered Windows";
		EXPECT_TRUE(WaitUntil([&] {
			return StatusViewText(Tobrel(), "Text", kCounterView) == expected;
		}, 10.0));
	}

	// What the registrar that serves now does for applications that start
	// later: a new browser is watched by the tobrel that runs, and a second
	// tobrel is refused (single launch) and ends with status 0 at once.
	void ExpectLaterApplicationsServed()
	{
		BrowserSim later(fSession, Concat({WindowArgs("Special offer"),
			WindowArgs("Weather")}), -1, kLaterBrowser);
		ASSERT_TRUE(later.Started());
		EXPECT_TRUE(WaitUntil([&] {
			return later.WindowTitles() == std::vector<std::string>{"Weather"};
		}, 20.0)) << "the later browser is not watched\n" << fProgram->Errors();

		CommandResult second = RunCommand({BinaryPath("tobrel")},
			fSession.ChildEnvironment(), 20.0);
		EXPECT_FALSE(second.timedOut);
		EXPECT_EQ(second.status, 0);
		EXPECT_EQ(be_roster->TeamFor(kTobrelSignature), Tobrel());
		std::vector<team_id> tobrels;
		be_roster->GetAppList(kTobrelSignature, &tobrels);
		EXPECT_EQ(tobrels, std::vector<team_id>{Tobrel()});
		EXPECT_TRUE(WaitUntil([&] { return IsActive(Tobrel()); }, 10.0))
			<< "the second launch did not activate the first";

		BMessage quit(B_QUIT_REQUESTED);
		BMessage reply;
		ASSERT_EQ(Script(kLaterBrowser, quit, &reply), B_OK);
		std::optional<int> status = later.Process().Wait(10.0);
		ASSERT_TRUE(status.has_value());
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
	}

	void QuitEverything()
	{
		EXPECT_TRUE(fProgram->ClosingEndsWithStatusZero(10.0));

		BMessage quit(B_QUIT_REQUESTED);
		BMessage reply;
		ASSERT_EQ(Script(Browser(), quit, &reply), B_OK);
		std::optional<int> status = fBrowser->Process().Wait(10.0);
		ASSERT_TRUE(status.has_value()) << "browsersim did not end";
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
	}

	TestSession fSession;
	std::unique_ptr<TobrelProgram> fProgram;
	std::unique_ptr<BrowserSim> fBrowser;
	pid_t fKilled = -1;
	bigtime_t fKilledAt = 0;
};

}	// namespace


TEST_F(LostRegistrarTest, ApplicationsReplaceAKilledRegistrarAndCarryOn)
{
	ASSERT_NO_FATAL_FAILURE(KillRegistrar());
	double replaced = WaitForReplacement(10.0);
	ASSERT_GE(replaced, 0) << "no new registrar with both applications";
	printf("a new registrar serves both applications %.1f ms after the kill\n",
		replaced);
	EXPECT_TRUE(fProgram->Process().Running());
	EXPECT_TRUE(fBrowser->Process().Running());

	// The browser was the active application, and is again.
	EXPECT_TRUE(WaitUntil([&] { return IsActive(Browser()); }, 5.0));

	// hey, which looks tobrel up by its signature, and Stop and Start.
	CommandResult label = RunHey(HeyStatusViewArguments("Label", kButtonView),
		fSession.ChildEnvironment());
	EXPECT_EQ(label.status, 0) << label.err;
	EXPECT_EQ(label.out, "Stop Wuffering\n");
	ASSERT_TRUE(fProgram->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] { return fProgram->Label() == "Start Wuffering"; },
		10.0));
	ASSERT_TRUE(fProgram->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] { return fProgram->Label() == "Stop Wuffering"; },
		10.0));

	ExpectNagClosed(1);
	ExpectLaterApplicationsServed();
	QuitEverything();
}


TEST_F(LostRegistrarTest, ApplicationsCarryOnWhileNoRegistrarCanStart)
{
	RegistrarLockHolder lock(KitsRuntimeDir(fSession.Environment()) + "/"
		+ kits::kRegistrarLockFileName);
	ASSERT_NO_FATAL_FAILURE(KillRegistrar());
	ASSERT_TRUE(lock.WaitUntilHeld(5.0));

	// No registrar: the applications run and answer whoever addresses them
	// by team. A signature finds no team, since only the roster knows it.
	bigtime_t gapStart = system_time();
	EXPECT_TRUE(fProgram->Process().Running());
	EXPECT_TRUE(fBrowser->Process().Running());
	EXPECT_EQ(LabelByTeam(Tobrel()), "Stop Wuffering");
	EXPECT_LT(be_roster->TeamFor(kTobrelSignature), 0);
	ASSERT_TRUE(PressByTeam(Tobrel()));
	EXPECT_TRUE(WaitUntil([&] { return LabelByTeam(Tobrel()) == "Start Wuffering"; },
		10.0));
	ASSERT_TRUE(PressByTeam(Tobrel()));
	EXPECT_TRUE(WaitUntil([&] { return LabelByTeam(Tobrel()) == "Stop Wuffering"; },
		10.0));

	// The active-application page of the dead registrar stays mapped with
	// what it last said: the browser. The watcher goes on with it.
	app_info active;
	ASSERT_EQ(be_roster->GetActiveAppInfo(&active), B_OK);
	EXPECT_EQ(active.team, Browser());
	ExpectNagClosed(1);

	// hey by team: it finds no registrar either, starts one that cannot
	// take the lock, waits for it in vain and then sends all the same.
	bigtime_t heyStart = system_time();
	CommandResult label = RunHey(HeyStatusViewArguments("Label", kButtonView,
		std::to_string(Tobrel())), fSession.ChildEnvironment(), 30.0);
	EXPECT_EQ(label.status, 0) << label.err;
	EXPECT_EQ(label.out, "Stop Wuffering\n");
	printf("hey by team without a registrar took %.1f ms\n",
		(system_time() - heyStart) / 1000.0);

	// Long enough for the registrars the applications start meanwhile to
	// give up on the lock, so that they go on trying.
	snooze(std::max((bigtime_t)0, gapStart + 3000000 - system_time()));
	EXPECT_TRUE(fProgram->Process().Running());
	EXPECT_EQ(LabelByTeam(Tobrel()), "Stop Wuffering");
	EXPECT_EQ(RegistrarPid(fSession.Environment()), fKilled)
		<< "a registrar started while the lock was held";
	printf("%.1f ms without a registrar: tobrel answered, Stop and Start "
		"worked, a nag window was closed\n", (system_time() - gapStart) / 1000.0);

	// Once a registrar can start, the applications start one and register.
	lock.Release();
	bigtime_t released = system_time();
	double replaced = WaitForReplacement(15.0);
	ASSERT_GE(replaced, 0) << "no new registrar with both applications";
	printf("a new registrar serves both applications %.1f ms after the lock "
		"was let go\n", (system_time() - released) / 1000.0);

	ExpectLaterApplicationsServed();
	QuitEverything();
}


namespace {

class StalledRegistrarTest : public ::testing::TestWithParam<double> {};

}	// namespace


// The second start finds the registrar and waits for its answer, gives up
// on it after a while and runs on its own; the registrar, going on, refuses
// it and activates the first. The second ends with 0 and the first runs on,
// the only one listed.
TEST_P(StalledRegistrarTest, SecondLaunchEndsOnceTheRegistrarAnswers)
{
	auto session = std::make_unique<TestSession>();
	const TestEnvironment& environment = session->Environment();
	WriteTobrelFiles(*session, ListingSettings(true));
	{
		TobrelProgram first(*session);
		ASSERT_TRUE(first.Started()) << first.Errors();
		pid_t registrar = RegistrarPid(environment);
		ASSERT_TRUE(IsProcessAlive(registrar));
		// Something else active, so that the refusal has to activate the
		// first.
		BrowserSim browser(*session, {"--plain-window", "Elsewhere", "0", "0",
			"200", "100"}, 1);
		ASSERT_TRUE(browser.Started());
		ASSERT_TRUE(WaitUntil([&] { return !IsActive(first.Pid()); }, 10.0));

		ASSERT_EQ(kill(registrar, SIGSTOP), 0);
		std::unique_ptr<ChildProcess> second = StartOffscreenProgram(environment,
			"tobrel");
		snooze((bigtime_t)(GetParam() * 1e6));
		EXPECT_TRUE(second->Running());
		ASSERT_EQ(kill(registrar, SIGCONT), 0);

		std::optional<int> status = second->Wait(20.0);
		ASSERT_TRUE(status.has_value()) << "the second tobrel runs on";
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
		EXPECT_TRUE(first.Process().Running());
		EXPECT_TRUE(WaitUntil([&] { return IsActive(first.Pid()); }, 10.0));
		std::vector<team_id> tobrels;
		be_roster->GetAppList(kTobrelSignature, &tobrels);
		EXPECT_EQ(tobrels, std::vector<team_id>{first.Pid()});
		EXPECT_EQ(first.Label(), "Stop Wuffering");

		BMessage quit(B_QUIT_REQUESTED);
		BMessage reply;
		ASSERT_EQ(Script(browser.Pid(), quit, &reply), B_OK);
		ASSERT_TRUE(browser.Process().Wait(10.0).has_value());
		EXPECT_TRUE(first.ClosingEndsWithStatusZero(10.0));
	}
	session->Leave();
	EXPECT_TRUE(NothingLeftBehind(environment));
}


// Shorter and longer than the second start waits for the registrar's
// answer.
INSTANTIATE_TEST_SUITE_P(Stalls, StalledRegistrarTest,
	::testing::Values(3.0, 7.0),
	[](const auto& info) {
		return std::to_string((int)info.param) + "Seconds";
	});


// hey tells a registrar that does not answer (stopped) from one that knows
// no such application; the application it names runs all along.
TEST(SilentRegistrarTest, HeyTellsItFromNoSuchApplication)
{
	TestEnvironment environment;
	environment.Apply();
	std::unique_ptr<ChildProcess> browser = StartOffscreenProgram(environment,
		"browsersim", WindowArgs("News"));
	ASSERT_TRUE(WaitForTeam(browser->Pid()));
	ASSERT_TRUE(WaitUntil([&] {
		return be_roster->TeamFor(kBrowserSignature) == browser->Pid();
	}, 10.0));
	std::vector<std::string> variables = environment.OffscreenChildEnvironment();

	CommandResult unknown = RunHey({"application/x-vnd.tobrel-nobody",
		"count", "Window"}, variables, 20.0);
	EXPECT_EQ(unknown.status, 2);
	EXPECT_EQ(unknown.err, "hey: application/x-vnd.tobrel-nobody: no such "
		"application is running\n");

	pid_t registrar = RegistrarPid(environment);
	ASSERT_EQ(kill(registrar, SIGSTOP), 0);
	CommandResult silent = RunHey({kBrowserSignature, "count", "Window"},
		variables, 20.0);
	EXPECT_EQ(silent.status, 2);
	EXPECT_EQ(silent.err, std::string("hey: ") + kBrowserSignature
		+ ": the registrar does not answer\n");
	// By its team the application answers all the same.
	CommandResult byTeam = RunHey({"-r", std::to_string(browser->Pid()),
		"count", "Window"}, variables, 20.0);
	EXPECT_EQ(byTeam.status, 0) << byTeam.err;
	EXPECT_EQ(byTeam.out, "1\n");
	ASSERT_EQ(kill(registrar, SIGCONT), 0);

	BMessage quit(B_QUIT_REQUESTED);
	BMessage reply;
	ASSERT_EQ(Script(browser->Pid(), quit, &reply), B_OK);
	ASSERT_TRUE(browser->Wait(10.0).has_value());
	EXPECT_TRUE(NothingLeftBehind(environment));
}
