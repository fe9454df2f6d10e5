/*
 * Sets up a private X display, a registrar on it and the bridge that the registrar starts, then
 * gives test cases ways to inspect and drive them. BridgedDisplay builds the parts in order and
 * gives up at the first one missing, leaving the reason in fProblem. BridgedSessionCase creates it
 * in SetUp, borrows pointers to its parts, and ends it in TearDown, where unexpected lines on
 * standard error fail the case. The bridge is no child of this process, so it is found through
 * /proc by its parent and name.
 */
#include "ServiceTesting.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sstream>

#include <Roster.h>

#include "ProcessInfo.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

const char* const kXmessageSignature = "application/x-vnd.x11-xmessage";
const char* const kXtermSignature = "application/x-vnd.x11-xterm";

namespace {

// The parent and the name of a process, from /proc/<pid>/stat.
bool
ReadStat(pid_t pid, pid_t* parent, std::string* name)
{
	// A process that ends while it is read fails the read (ESRCH), which
	// ReadWholeFile takes as an empty text.
	std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
	// The name may itself hold spaces and parentheses, so it runs from the first '(' to the last
	// ')': "42 (a) b) S 7" gives the name "a) b", state S and parent 7.
	size_t open = text.find('(');
	size_t close = text.rfind(')');
	if (open == std::string::npos || close == std::string::npos)
		return false;
	*name = text.substr(open + 1, close - open - 1);
	std::istringstream rest(text.substr(close + 1));
	std::string state;
	rest >> state >> *parent;
	// A zombie or dead process still has an entry in /proc but counts as not there.
	return state != "Z" && state != "X";
}


std::vector<uint32_t>
ClientList(XTestClient& x)
{
	std::string list = x.Property(x.Root(), x.Atom("_NET_CLIENT_LIST"));
	// Window ids are 4 bytes each; a remainder of fewer than 4 bytes is dropped.
	std::vector<uint32_t> windows(list.size() / 4);
	if (!windows.empty())
		memcpy(windows.data(), list.data(), windows.size() * 4);
	return windows;
}


bool
InClientList(XTestClient& x, xcb_window_t window)
{
	std::vector<uint32_t> windows = ClientList(x);
	return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}	// namespace


bool
WaitUntilManaging(XTestClient& x)
{
	// A window manager names itself a little before it manages windows:
	// it is ready once a window mapped now shows up in its list.
	for (int attempt = 0; attempt < 20; attempt++) {
		// Each attempt maps a fresh window, because one mapped before the manager was ready might
		// never be listed. Twenty attempts of 0.5 seconds give it about 10 seconds.
		xcb_window_t probe = x.CreateWindow(0, 0, 10, 10);
		x.Map(probe);
		bool managed = WaitUntil([&] { return InClientList(x, probe); }, 0.5);
		x.Destroy(probe);
		if (managed)
			return true;
	}
	return false;
}


pid_t
BridgeProcessOf(pid_t registrar)
{
	// Parent 0 is real in /proc (init has it), so a missing registrar must not be searched for.
	if (registrar <= 0)
		return -1;
	DIR* folder = opendir("/proc");
	if (folder == nullptr)
		return -1;
	pid_t found = -1;
	while (dirent* entry = readdir(folder)) {
		// Entries that are not processes, such as "self", become 0 and are skipped.
		pid_t pid = (pid_t)atoi(entry->d_name);
		pid_t parent;
		std::string name;
		if (pid > 0 && ReadStat(pid, &parent, &name) && parent == registrar
			&& name == "x11bridge") {
			found = pid;
			break;
		}
	}
	closedir(folder);
	return found;
}


int
OpenDescriptors(pid_t pid)
{
	DIR* folder = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
	if (folder == nullptr)
		return -1;
	int count = 0;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			count++;
	}
	closedir(folder);
	return count;
}


BridgedDisplay::BridgedDisplay(const char* signature, bool withWindowManager)
{
	// After this return fX, fSession and fPrograms stay null, so callers must check HasServer() or
	// Problem() before using the accessors.
	if (!fServer.Running()) {
		fProblem = "no Xvfb";
		return;
	}
	fX = std::make_unique<XTestClient>(fServer.Display());
	// The registrar has the display, and so starts the bridge on it; this
	// process's application registers with it.
	fSession = std::make_unique<TestSession>(signature,
		std::vector<std::string>{ "DISPLAY=" + fServer.Display(),
			"KITS_X11_BRIDGE=1", "KITS_DISPLAY=" },
		[&](const TestEnvironment& environment) {
			fRegistrarErrors = environment.Root() + "/registrar.err";
			fRegistrarProcess = std::make_unique<ChildProcess>(
				std::vector<std::string>{ BinaryPath("registrar"), "--no-detach" },
				environment.ChildEnvironment(), "", fRegistrarErrors);
			WaitUntil([&] {
				return RegistrarPid(environment) == fRegistrarProcess->Pid();
			}, 10.0);
		});
	fRegistrar = std::make_unique<RegistrarGuard>(fSession->Environment());
	fPrograms = std::make_unique<XPrograms>(fSession->Environment(),
		fServer.Display());
	// This shows that the bridge process exists, not that it already serves the display.
	if (!WaitUntil([&] { return BridgePid() > 0; }, 10.0)) {
		fProblem = "the registrar started no bridge";
		return;
	}
	if (withWindowManager) {
		fWindowManager = fPrograms->Openbox();
		if (!WaitUntilManaging(*fX))
			fProblem = "openbox manages no window";
	}
}


BridgedDisplay::~BridgedDisplay()
{
	// Afterwards the members go in reverse order of declaration: the window manager first, the X
	// server last.
	End(nullptr);
}


bool
BridgedDisplay::End(std::vector<std::string>* errors)
{
	// Without a server there is nothing to end. A second call, as from the destructor after
	// TearDown, does nothing and leaves errors untouched.
	if (fSession == nullptr || fEnded)
		return true;
	fEnded = true;
	// The pid must be taken while the registrar lives: once it is gone, the bridge has another
	// parent and can no longer be found.
	pid_t bridge = BridgePid();
	fSession->EndApplication();
	fRegistrar->Stop();
	fRegistrarProcess->Stop();
	if (errors != nullptr)
		*errors = LinesOf(ReadWholeFile(fRegistrarErrors));
	// Having had no bridge at all also counts as success.
	return bridge <= 0 || !IsProcessAlive(bridge);
}


pid_t
BridgedDisplay::BridgePid() const
{
	return BridgeProcessOf(RegistrarPid(fSession->Environment()));
}


void
BridgedSessionCase::SetUp()
{
	for (const char* program : { "/usr/bin/xmessage", "/usr/bin/wish",
			"/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xterm" }) {
		// scripts/packages.txt installs them all.
		ASSERT_TRUE(XPrograms::Installed(program)) << program;
	}
	fDisplay = std::make_unique<BridgedDisplay>(
		"application/x-vnd.tobrel-bridge-test", WithWindowManager());
	// This comes before the check of Problem(), which is set without a server too and would turn
	// the skip into a failure.
	if (!fDisplay->HasServer())
		GTEST_SKIP() << "no Xvfb";
	ASSERT_EQ(fDisplay->Problem(), "");
	fServer = &fDisplay->Server();
	fSession = &fDisplay->Session();
	fPrograms = &fDisplay->Programs();
	fX = &fDisplay->X();
}


void
BridgedSessionCase::TearDown()
{
	// The case's programs go first, while their display still runs.
	fProcesses.clear();
	if (fDisplay == nullptr)
		return;
	std::vector<std::string> errors;
	EXPECT_TRUE(fDisplay->End(&errors)) << "the bridge outlived its registrar";
	for (const std::string& line : errors) {
		// A line must equal an expected one in full. It may repeat, and an expected line that
		// never comes is no failure.
		EXPECT_NE(std::find(fExpectedErrors.begin(), fExpectedErrors.end(),
			line), fExpectedErrors.end()) << line;
	}
	fDisplay.reset();
}


std::vector<team_id>
BridgedSessionCase::Teams(const char* signature) const
{
	std::vector<team_id> teams;
	be_roster->GetAppList(signature, &teams);
	return teams;
}


team_id
BridgedSessionCase::WaitForTeamWithTitle(const char* signature,
	const std::string& title, double seconds) const
{
	team_id found = -1;
	WaitUntil([&] {
		for (team_id team : Teams(signature)) {
			BMessage request = WindowRequest(B_GET_PROPERTY, "Title", 0);
			BMessage reply;
			const char* text;
			// A team that does not answer, or has no window yet, is passed over and asked again at
			// the next poll.
			if (Script(team, request, &reply) == B_OK
				&& reply.FindString("result", &text) == B_OK && title == text) {
				found = team;
				return true;
			}
		}
		return false;
	}, seconds, 0.02);
	return found;
}


pid_t
BridgedSessionCase::BridgePid() const
{
	return fDisplay->BridgePid();
}


CommandResult
BridgedSessionCase::Hey(const std::vector<std::string>& arguments) const
{
	return RunHey(arguments, fSession->ChildEnvironment());
}


CommandResult
BridgedSessionCase::Roster() const
{
	return RunCommand({ BinaryPath("roster") }, fSession->ChildEnvironment());
}


std::string
BridgedSessionCase::HeyResult(const std::vector<std::string>& arguments) const
{
	std::vector<std::string> withResult = { "-r" };
	withResult.insert(withResult.end(), arguments.begin(), arguments.end());
	CommandResult result = Hey(withResult);
	// A failure is returned as text, such as "<hey 1: ...>", so a comparison with the expected
	// output fails and shows why.
	if (result.status != 0)
		return "<hey " + std::to_string(result.status) + ": " + result.out
			+ result.err + ">";
	return result.out;
}


bool
BridgedSessionCase::ActivateOnDisplay(xcb_window_t window) const
{
	return fPrograms->Xdotool({ WithWindowManager() ? "windowactivate"
		: "windowfocus", "--sync", std::to_string(window) }).status == 0;
}


void
BridgedSessionCase::ActivateNag(const std::string& title) const
{
	xcb_window_t window = WindowTitled(title, 2.0);
	// The window may close before or during the call, so neither a missing window nor xdotool's
	// status is reported.
	if (window != 0) {
		fPrograms->Xdotool({ WithWindowManager() ? "windowactivate"
			: "windowfocus", std::to_string(window) });
	}
}


xcb_window_t
BridgedSessionCase::WindowTitled(const std::string& title,
	double seconds) const
{
	// _NET_CLIENT_LIST is kept by a window manager; without one, the mapped windows are searched
	// instead.
	if (!WithWindowManager())
		return fX->FindMapped(title.c_str(), seconds);
	xcb_window_t found = 0;
	WaitUntil([&] {
		for (uint32_t window : ClientList(*fX)) {
			if (fX->Property(window, XCB_ATOM_WM_NAME) == title
				|| fX->Property(window, fX->Atom("_NET_WM_NAME")) == title) {
				found = window;
				return true;
			}
		}
		return false;
	}, seconds, 0.01);
	return found;
}


std::unique_ptr<TobrelProgram>
BridgedSessionCase::StartTobrel(const char* signature, const std::string& list,
	bool watchFromLaunch)
{
	WriteTobrelFiles(*fSession, ListingSettings(watchFromLaunch, signature),
		list);
	auto tobrel = std::make_unique<TobrelProgram>(*fSession,
		TobrelLaunch::OnDisplay(fServer->Display()));
	if (!tobrel->Started())
		return nullptr;
	return tobrel;
}


bool
BridgedSessionCase::WatcherHasPolled(const TobrelProgram& tobrel,
	double seconds)
{
	int64 start = tobrel.WatcherProcessorTime();
	return start >= 0 && WaitUntil([&] {
		// Processor time is counted in nanoseconds, so a stalled watcher makes no progress here:
		// from 120 ms it must reach 170 ms.
		return tobrel.WatcherProcessorTime() - start >= 50000000;
	}, seconds, 0.02);
}


ChildProcess&
BridgedSessionCase::Start(std::unique_ptr<ChildProcess> process)
{
	fProcesses.push_back(std::move(process));
	// The reference stays valid when the vector grows, since only the owning pointers move; it
	// ends with the clear in TearDown.
	return *fProcesses.back();
}
