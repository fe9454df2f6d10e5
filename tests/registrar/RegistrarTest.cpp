// The registrar with real applications: started on demand, gone by itself
// after the last one, replaced while they run, single launch, and the
// active application in the shared page.
#include <algorithm>
#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <OS.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "RegistrarLink.h"
#include "RegistrarProtocol.h"
#include "ScriptingRequests.h"
#include "SessionLink.h"
#include "SocketWait.h"
#include "TestEnvironment.h"

namespace {

const char* const kPeerSignature = "application/x-vnd.kits-test-peer";
const char* const kSingleSignature = "application/x-vnd.kits-test-single";
// No program with this signature is started here; the tests only register it for made-up team ids.
const char* const kServedSignature = "application/x-vnd.x11-xmessage";


// Asks on the link about a served team; the registrar's status.
status_t
AskAboutServed(kits::RegistrarLink& link, uint32 what, team_id team,
	const char* signature = nullptr)
{
	// A negative team and a null signature are left out of the request altogether. So -1 serves
	// requests that name no team, such as kServeTeams, and also lets a test send a registration
	// that lacks the field.
	BMessage request(what);
	if (team >= 0)
		request.AddInt32("team", team);
	if (signature != nullptr)
		request.AddString("signature", signature);
	BMessage reply;
	status_t status = link.Request(request, &reply,
		kits::deadline_after(5000000));
	// Two kinds of failure share one result: an error of the exchange itself comes back as it is,
	// otherwise the status carried in the reply does. B_OK therefore means that the request got
	// through and was granted.
	return status != B_OK ? status : kits::RegistrarLink::ReplyStatus(reply);
}


// Registers a team on behalf of the link's process.
status_t
RegisterServed(kits::RegistrarLink& link, team_id team,
	const char* signature = kServedSignature)
{
	return AskAboutServed(link, kits::kRegisterServedTeam, team, signature);
}


status_t
UnregisterServed(kits::RegistrarLink& link, team_id team)
{
	return AskAboutServed(link, kits::kUnregisterServedTeam, team);
}


// The process the registrar lists as serving the team; -1 when none.
pid_t
ServingProcess(team_id team)
{
	// Goes through the static Ask and not through a test's own link. A failed request, an error
	// reply without the field and a team that is not listed all give -1.
	BMessage request(kits::kGetAppInfo);
	request.AddInt32("team", team);
	BMessage reply;
	int32 serving = -1;
	if (kits::RegistrarLink::Ask(request, &reply) != B_OK
		|| reply.FindInt32("serving", &serving) != B_OK)
		return -1;
	return serving;
}


class RegistrarTest : public testing::Test {
protected:
	void SetUp() override { fEnvironment.Apply(); }

	// GoogleTest runs this after a failed ASSERT in the test body too, so a session that was begun
	// is ended either way, while the fixture's members still exist.
	void TearDown() override
	{
		if (fSessionBegun)
			kits::SessionLink::Default().End();
	}

	// Returns once the peer is up and the registrar lists it, so callers may use the pid as a team
	// id at once. The checks are EXPECTs because an ASSERT cannot return from a function with a
	// value; after a failure the pid is returned all the same. The newest peer is fPeers.back().
	pid_t StartPeer(const char* program = "scripting_peer",
		const char* signature = kPeerSignature)
	{
		fPeers.push_back(StartProgram(fEnvironment, program,
			{ "--signature", signature }));
		pid_t pid = fPeers.back()->Pid();
		EXPECT_TRUE(WaitForTeam(pid));
		EXPECT_TRUE(WaitUntil([&] { return IsListed(pid); }, 5.0));
		return pid;
	}

	// This process joins the session too, so it has the roster page mapped.
	void BeginSession()
	{
		// A failing ASSERT leaves only this helper, not the calling test. The flag then stays
		// false and TearDown does not end a session that never began.
		ASSERT_EQ(kits::SessionLink::Default().Begin(
			"application/x-vnd.kits-test-observer", nullptr), B_OK);
		fSessionBegun = true;
	}

	// The status of GetAppList is dropped, so a request that fails without filling the list looks
	// like an empty list. IsListed inherits this: false can also mean that nobody answered.
	static std::vector<team_id> Teams(const char* signature = nullptr)
	{
		std::vector<team_id> teams;
		be_roster->GetAppList(signature, &teams);
		return teams;
	}

	static bool IsListed(pid_t team)
	{
		std::vector<team_id> teams = Teams();
		return std::find(teams.begin(), teams.end(), team) != teams.end();
	}

	bool RegistrarRuns()
	{
		return IsProcessAlive(RegistrarPid(fEnvironment));
	}

	std::string RuntimeFile(const char* name)
	{
		return KitsRuntimeDir(fEnvironment) + "/" + name;
	}

	// The order of these members matters: fRegistrar is built from fEnvironment, so that must come
	// first. Destruction runs the other way: the peers go first, then the guard, then the
	// environment.
	TestEnvironment fEnvironment;
	RegistrarGuard fRegistrar{fEnvironment};
	std::vector<std::unique_ptr<ChildProcess>> fPeers;
	bool fSessionBegun = false;
};

}	// namespace


TEST_F(RegistrarTest, StartsOnDemandAndEndsAfterTheLastApplication)
{
	// With no registrar before the peer, the one found after StartPeer must have come up because
	// of it.
	EXPECT_EQ(RegistrarPid(fEnvironment), -1);
	pid_t peer = StartPeer();
	pid_t registrar = RegistrarPid(fEnvironment);
	ASSERT_TRUE(IsProcessAlive(registrar));
	EXPECT_NE(registrar, peer);

	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(peer, &info), B_OK);
	EXPECT_STREQ(info.signature, kPeerSignature);
	// The main thread of a Linux process has the process's id, so team and thread are the same
	// number here.
	EXPECT_EQ(info.thread, peer);
	EXPECT_EQ(be_roster->TeamFor(kPeerSignature), peer);
	// The upper-case spelling must find the same application: signatures are compared without
	// regard to case.
	EXPECT_TRUE(be_roster->IsRunning("APPLICATION/X-VND.KITS-TEST-PEER"));

	fPeers.back()->Stop();
	// The application's end is seen at once; the registrar stays a while
	// for the next one, then goes and takes its files with it.
	EXPECT_TRUE(WaitUntil([&] { return !be_roster->IsRunning(kPeerSignature); },
		5.0));
	// This has to follow the wait directly. The registrar ends by itself a little later, so a
	// pause put in between could make the check fail.
	EXPECT_TRUE(IsProcessAlive(registrar));
	EXPECT_TRUE(WaitUntil([&] { return !IsProcessAlive(registrar); }, 10.0));
	for (const char* name : { "registrar", "registrar.pid" })
		EXPECT_NE(access(RuntimeFile(name).c_str(), F_OK), 0) << name;
}


TEST_F(RegistrarTest, EndsByItselfWhenNoApplicationComes)
{
	// With --no-detach the child is the registrar itself, so its exit status can be collected
	// below.
	ChildProcess registrar({ BinaryPath("registrar"), "--no-detach" },
		fEnvironment.ChildEnvironment());
	ASSERT_TRUE(WaitUntil([&] { return RegistrarRuns(); }, 5.0));
	std::optional<int> status = registrar.Wait(10.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}


TEST_F(RegistrarTest, TwoStartedAtOnceLeaveOne)
{
	std::vector<std::string> argv = { BinaryPath("registrar"), "--no-detach" };
	ChildProcess first(argv, fEnvironment.ChildEnvironment());
	ChildProcess second(argv, fEnvironment.ChildEnvironment());
	ASSERT_TRUE(WaitUntil([&] { return !first.Running() || !second.Running(); },
		5.0));
	// Either one may lose the race, so the roles are given out afterwards. Should both have ended,
	// "serving" names the second, and the check that it runs fails.
	ChildProcess& ended = first.Running() ? second : first;
	ChildProcess& serving = first.Running() ? first : second;
	std::optional<int> status = ended.Wait(0);
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
	EXPECT_TRUE(serving.Running());
	EXPECT_TRUE(WaitUntil([&] {
		return RegistrarPid(fEnvironment) == serving.Pid();
	}, 5.0));
}


TEST_F(RegistrarTest, ApplicationsOutliveTheirRegistrar)
{
	BeginSession();
	pid_t first = StartPeer();
	// The observer is made active, not the peer, so the check after the restart shows that this
	// process won back its place.
	ASSERT_EQ(be_roster->ActivateApp(getpid()), B_OK);
	pid_t killed = RegistrarPid(fEnvironment);
	// Guards the kill below: with a pid of -1, kill() would signal every process this user may
	// signal.
	ASSERT_GT(killed, 0);
	kill(killed, SIGKILL);

	// The applications notice, start a new registrar and register again;
	// the one that was active is active again.
	ASSERT_TRUE(WaitUntil([&] {
		pid_t now = RegistrarPid(fEnvironment);
		// SIGKILL leaves the registrar no chance to clean up, so the old pid may still be on
		// record. Only a different pid that is alive counts as the new registrar.
		return now != killed && IsProcessAlive(now);
	}, 10.0));
	EXPECT_TRUE(WaitUntil([&] { return IsListed(first) && IsListed(getpid()); },
		10.0));
	EXPECT_TRUE(fPeers.back()->Running());
	app_info info;
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, getpid());

	// The new registrar's page is the one read now.
	pid_t second = StartPeer();
	ASSERT_EQ(be_roster->ActivateApp(second), B_OK);
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, second);
	// The vectors are compared in order: the peer that registered again comes before the later
	// one, and neither is listed twice.
	EXPECT_EQ(Teams(kPeerSignature), (std::vector<team_id>{ first, second }));
}


TEST_F(RegistrarTest, ActiveApplicationFollowsActivateApp)
{
	BeginSession();
	app_info info;
	// A marker value: the failing call must leave the caller's record as it was. It also shows
	// that joining the session does not by itself make this process active.
	info.team = 12345;
	EXPECT_EQ(be_roster->GetActiveAppInfo(&info), B_ERROR);
	EXPECT_EQ(info.team, 12345) << "the record was touched";

	pid_t peer = StartPeer();
	ASSERT_EQ(be_roster->ActivateApp(peer), B_OK);
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, peer);
	EXPECT_EQ(info.thread, peer);
	EXPECT_STREQ(info.signature, kPeerSignature);

	ASSERT_EQ(be_roster->ActivateApp(getpid()), B_OK);
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, getpid());
	EXPECT_STREQ(info.signature, "application/x-vnd.kits-test-observer");
	EXPECT_NE(be_roster->ActivateApp(0x7ffffff0), B_OK);

	// When the active application goes, none is active.
	ASSERT_EQ(be_roster->ActivateApp(peer), B_OK);
	fPeers.back()->Stop();
	EXPECT_TRUE(WaitUntil([&] {
		return be_roster->GetActiveAppInfo(&info) == B_ERROR;
	}, 5.0));
}


TEST_F(RegistrarTest, SecondStartOfASingleLaunchProgramActivatesTheFirst)
{
	BeginSession();
	pid_t first = StartPeer("single_launch_peer", kSingleSignature);
	// Makes another application active first, so that finding the first peer active at the end can
	// only be the work of the second start.
	ASSERT_EQ(be_roster->ActivateApp(getpid()), B_OK);

	bigtime_t start = system_time();
	CommandResult second = RunCommand({ BinaryPath("single_launch_peer"),
		"--signature", kSingleSignature }, fEnvironment.ChildEnvironment(), 10.0);
	EXPECT_FALSE(second.timedOut);
	EXPECT_EQ(second.status, 0);
	// system_time() counts microseconds, so the second start must be over within 3 seconds,
	// without staying on as an application.
	EXPECT_LT(system_time() - start, 3000000);

	app_info info;
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, first);
	EXPECT_EQ(Teams(kSingleSignature), std::vector<team_id>{ first });
}


TEST_F(RegistrarTest, ProgramWithoutResourcesRunsAnyNumberOfTimes)
{
	pid_t first = StartPeer();
	pid_t second = StartPeer();
	EXPECT_EQ(Teams(kPeerSignature), (std::vector<team_id>{ first, second }));
}


TEST_F(RegistrarTest, ServedTeamsBelongToTheProcessThatRegisteredThem)
{
	BeginSession();
	kits::RegistrarLink link;
	ASSERT_EQ(link.Connect(kits::deadline_after(5000000)), B_OK);
	const team_id first = kits::kFirstServedTeam + 10;
	const team_id second = kits::kFirstServedTeam + 11;
	// One signature, two programs: served teams run any number of times.
	ASSERT_EQ(RegisterServed(link, first), B_OK);
	ASSERT_EQ(RegisterServed(link, second), B_OK);

	// Each row has one thing wrong. The id first + 5 is free and within the range, so the last two
	// rows are refused for their signature alone; -1 sends no team field at all.
	struct Refusal {
		const char* name;
		team_id team;
		const char* signature;
		status_t status;
	} refusals[] = {
		{ "a process's id", getpid(), kServedSignature, B_BAD_VALUE },
		{ "just below the range", kits::kFirstServedTeam - 1, kServedSignature,
			B_BAD_VALUE },
		{ "no team", -1, kServedSignature, B_BAD_VALUE },
		{ "a team listed already", first, kServedSignature, B_NAME_IN_USE },
		{ "no application's signature", first + 5, "text/plain", B_BAD_VALUE },
		{ "no signature", first + 5, nullptr, B_BAD_VALUE },
	};
	for (const Refusal& refusal : refusals) {
		SCOPED_TRACE(refusal.name);
		EXPECT_EQ(RegisterServed(link, refusal.team, refusal.signature),
			refusal.status);
	}

	// Listed as served by this process, whatever it claimed; no thread.
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(first, &info), B_OK);
	EXPECT_STREQ(info.signature, kServedSignature);
	EXPECT_EQ(info.thread, -1);
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, (uint32)B_MULTIPLE_LAUNCH);
	EXPECT_EQ(ServingProcess(first), getpid());
	// An ordinary application is listed as served by itself.
	EXPECT_EQ(ServingProcess(getpid()), getpid());
	// Exactly two entries also shows that none of the refused registrations left anything behind
	// in the list.
	EXPECT_EQ(Teams(kServedSignature), (std::vector<team_id>{ first, second }));
	ASSERT_EQ(be_roster->ActivateApp(second), B_OK);
	ASSERT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, second);

	// Only the connection that registered a team ends it.
	kits::RegistrarLink other;
	// The second link belongs to the same process, so the refusal below shows that the right to
	// end a team goes with the connection, not with the process.
	ASSERT_EQ(other.Connect(kits::deadline_after(5000000)), B_OK);
	EXPECT_EQ(UnregisterServed(other, first), B_BAD_TEAM_ID);
	EXPECT_TRUE(IsListed(first));
	EXPECT_EQ(UnregisterServed(link, second), B_OK);
	EXPECT_FALSE(IsListed(second));
	// The team just unregistered was the active one, so now none is active.
	EXPECT_EQ(be_roster->GetActiveAppInfo(&info), B_ERROR);

	// The rest end with the connection.
	link.Close();
	// Closing a link brings no reply to wait for, so the list is polled until the team is gone.
	EXPECT_TRUE(WaitUntil([&] { return !IsListed(first); }, 5.0));
}


// A connection that neither registers nor says that it serves teams is cut
// after a short while; one that serves teams is kept while it has none
// (a bridge of a display without clients).
TEST_F(RegistrarTest, KeepsOnlyConnectionsThatTakePart)
{
	// The session keeps an application registered, so the registrar does not end idle during the
	// wait. Otherwise its exit could close the silent link and pass for the cut.
	BeginSession();
	kits::RegistrarLink silent;
	ASSERT_EQ(silent.Connect(kits::deadline_after(5000000)), B_OK);
	kits::RegistrarLink serving;
	ASSERT_EQ(serving.Connect(kits::deadline_after(5000000)), B_OK);
	ASSERT_EQ(AskAboutServed(serving, kits::kServeTeams, -1), B_OK);

	EXPECT_TRUE(WaitUntil([&] {
		pollfd entry = { silent.FD(), POLLIN, 0 };
		char byte;
		// Readable with nothing to read is the end of the stream: recv gives 0 only when the other
		// side has closed. A byte of data would give 1, and a connection still open and quiet
		// leaves poll at 0.
		return poll(&entry, 1, 0) == 1
			&& recv(silent.FD(), &byte, 1, MSG_DONTWAIT) == 0;
	}, 10.0)) << "the silent connection was kept";
	EXPECT_EQ(AskAboutServed(serving, kits::kGetAppList, -1), B_OK);
	EXPECT_EQ(RegisterServed(serving, kits::kFirstServedTeam + 20), B_OK);
}


TEST_F(RegistrarTest, ServedTeamsDoNotKeepTheRegistrarFromEndingIdle)
{
	ChildProcess registrar({ BinaryPath("registrar"), "--no-detach" },
		fEnvironment.ChildEnvironment({ "DISPLAY=" }));
	ASSERT_TRUE(WaitUntil([&] { return RegistrarRuns(); }, 5.0));
	// No session is begun here, since this process would then count as an application. The link
	// stays open with its team through the wait below, so the registrar must end in spite of both.
	kits::RegistrarLink link;
	ASSERT_EQ(link.Connect(kits::deadline_after(5000000)), B_OK);
	ASSERT_EQ(RegisterServed(link, kits::kFirstServedTeam), B_OK);
	std::optional<int> status = registrar.Wait(10.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}
