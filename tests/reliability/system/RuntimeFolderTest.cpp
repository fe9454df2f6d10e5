// The runtime folder as an unlucky machine or another process leaves it:
// its files truncated and replaced while the applications run, a page the
// registrar hands over that is not what it should be, a full folder, sockets
// of teams that were killed, and folders and lock files made by someone
// else, with a display that cannot be opened beside them. Every case runs
// in folders of its own and ends with nothing of it left: no process of
// its session and no file but the registrar's lock.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include "FramedSocket.h"
#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "RegistrarProtocol.h"
#include "RosterPage.h"
#include "ScriptingRequests.h"
#include "SessionLeftovers.h"
#include "TobrelProgram.h"
#include "UnixListener.h"

namespace {

// The lines of the process's memory map that map a file, or a memory file,
// of that name.
std::vector<std::string>
MappingsOf(pid_t pid, const std::string& name)
{
	std::vector<std::string> found;
	for (const std::string& line : LinesOf(ReadWholeFile("/proc/"
			+ std::to_string(pid) + "/maps"))) {
		if (line.find(name) != std::string::npos)
			found.push_back(line);
	}
	return found;
}


// The team sockets in the runtime folder.
std::vector<pid_t>
TeamSockets(const TestEnvironment& environment)
{
	std::vector<pid_t> teams;
	std::error_code error;
	for (auto it = std::filesystem::directory_iterator(
			KitsRuntimeDir(environment), error);
			it != std::filesystem::directory_iterator(); it.increment(error)) {
		std::string name = it->path().filename();
		if (name.rfind("team-", 0) == 0)
			teams.push_back((pid_t)std::stol(name.substr(5)));
	}
	std::sort(teams.begin(), teams.end());
	return teams;
}


// Counts how often a file of the folder is opened: every registrar that
// starts opens its lock once.
class OpenCounter {
public:
	OpenCounter(const std::string& folder, const std::string& name)
		:
		fName(name)
	{
		fFD = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		if (fFD >= 0)
			inotify_add_watch(fFD, folder.c_str(), IN_OPEN);
	}

	~OpenCounter()
	{
		if (fFD >= 0)
			close(fFD);
	}

	int Count()
	{
		alignas(inotify_event) char buffer[4096];
		ssize_t got;
		while ((got = read(fFD, buffer, sizeof(buffer))) > 0) {
			for (char* at = buffer; at < buffer + got;) {
				inotify_event* event = (inotify_event*)at;
				if (event->len > 0 && fName == event->name)
					fOpened++;
				at += sizeof(inotify_event) + event->len;
			}
		}
		return fOpened;
	}

private:
	int fFD = -1;
	std::string fName;
	int fOpened = 0;
};


}	// namespace


// #pragma mark - the shared page


// Everything in the runtime folder truncated and overwritten while tobrel
// watches the browser: the page is no file there, so both read on; and the
// page itself, reached through the registrar's own descriptor, can be
// neither shrunk nor written.
TEST(SharedPageTest, NothingInTheFolderCanShrinkWhatTheApplicationsRead)
{
	auto session = std::make_unique<TestSession>();
	const TestEnvironment& environment = session->Environment();
	std::unique_ptr<TobrelProgram> tobrel = StartWatchingTheBrowser(*session);
	ASSERT_TRUE(tobrel && tobrel->Started());
	{
		BrowserSim browser(*session, WindowArgs("News"), 1);
		ASSERT_TRUE(browser.Started());
		ASSERT_TRUE(browser.WaitUntilActive());

		for (pid_t pid : {tobrel->Pid(), browser.Pid()}) {
			std::vector<std::string> pages = MappingsOf(pid, "kits-roster-page");
			ASSERT_EQ(pages.size(), 1u) << pid;
			EXPECT_NE(pages[0].find(" r--s "), std::string::npos) << pages[0];
			EXPECT_TRUE(MappingsOf(pid, environment.RuntimeDir()).empty());
		}

		pid_t registrar = RegistrarPid(environment);
		ASSERT_TRUE(IsProcessAlive(registrar));
		// A clean-up script, or a full disk, at every file of the folder;
		// and a page file where one used to be.
		std::string folder = KitsRuntimeDir(environment);
		for (auto& entry : std::filesystem::directory_iterator(folder)) {
			if (entry.is_regular_file()) {
				ASSERT_EQ(truncate(entry.path().c_str(), 0), 0) << entry.path();
				ASSERT_TRUE(WriteWholeFile(entry.path(), "garbage"));
			}
		}
		ASSERT_TRUE(WriteWholeFile(folder + "/roster.page", ""));

		std::string page;
		for (auto& entry : std::filesystem::directory_iterator(
				"/proc/" + std::to_string(registrar) + "/fd")) {
			std::error_code error;
			std::string target = std::filesystem::read_symlink(entry, error);
			if (target.find("kits-roster-page") != std::string::npos)
				page = entry.path();
		}
		ASSERT_FALSE(page.empty()) << "the registrar holds no page";
		int fd = open(page.c_str(), O_RDWR | O_CLOEXEC);
		ASSERT_GE(fd, 0);
		EXPECT_NE(ftruncate(fd, 0), 0);
		EXPECT_NE(ftruncate(fd, kits::kRosterPageSize * 2), 0);
		EXPECT_NE(write(fd, "x", 1), 1);
		EXPECT_EQ(mmap(nullptr, kits::kRosterPageSize, PROT_WRITE, MAP_SHARED,
			fd, 0), MAP_FAILED);
		close(fd);

		// Both run, and the watcher still knows the browser is active.
		BMessage retitle = WindowRequest(B_SET_PROPERTY, "Title", 0);
		retitle.AddString("data", "Special offer");
		BMessage reply;
		ASSERT_EQ(Script(browser.Pid(), retitle, &reply), B_OK);
		EXPECT_TRUE(WaitUntil([&] { return browser.CountWindows() == 0; },
			20.0)) << tobrel->Errors();
		// The watcher's notice reaches the status window in idle time, a
		// moment after the window it closed has gone.
		EXPECT_TRUE(WaitUntil([&] {
			return tobrel->Counter() == "1 Wuffered Windows";
		}, 10.0)) << tobrel->Counter();
		EXPECT_TRUE(tobrel->Process().Running());
		EXPECT_TRUE(browser.Process().Running());

		BMessage quit(B_QUIT_REQUESTED);
		ASSERT_EQ(Script(browser.Pid(), quit, &reply), B_OK);
		ASSERT_TRUE(browser.Process().Wait(10.0).has_value());
	}
	EXPECT_TRUE(tobrel->ClosingEndsWithStatusZero(10.0));
	session->Leave();
	EXPECT_TRUE(NothingLeftBehind(environment, 10.0, {"kits/roster.page"}));
}


namespace {

// A registrar that hands out whatever page it is given: it answers every
// registration with that descriptor, and every other request plainly.
class FakeRegistrar {
public:
	explicit FakeRegistrar(int page)
		:
		fPage(page)
	{
		fListening = fListener.Listen(kits::kRegistrarSocketName) == B_OK;
		if (fListening)
			fThread = std::thread(&FakeRegistrar::Serve, this);
	}

	~FakeRegistrar()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
		fListener.Unlink();
	}

	bool Listening() const { return fListening; }

private:
	void Serve()
	{
		std::vector<std::unique_ptr<kits::FramedSocket>> clients;
		while (!fStop) {
			std::vector<pollfd> entries = {{fListener.FD(), POLLIN, 0}};
			for (auto& client : clients)
				entries.push_back({client->FD(), POLLIN, 0});
			if (poll(entries.data(), entries.size(), 50) <= 0)
				continue;
			int fd;
			kits::PeerCredentials peer;
			while (fListener.Accept(&fd, &peer) == B_OK) {
				clients.push_back(std::make_unique<kits::FramedSocket>(fd,
					kits::frame_kind_bit(kits::kFrameRequest)));
			}
			for (size_t i = entries.size() - 1; i >= 1; i--) {
				if (entries[i].revents != 0 && !Answer(*clients[i - 1]))
					clients.erase(clients.begin() + (i - 1));
			}
		}
	}

	// False once the client has gone.
	bool Answer(kits::FramedSocket& client)
	{
		bool drained;
		status_t status = client.Receive(&drained);
		if (status != B_OK)
			return status == B_WOULD_BLOCK;
		kits::FrameHeader header;
		BMessage request;
		while (client.Reader().Next(&header, &request) == B_OK) {
			BMessage reply(B_REPLY);
			int descriptor = request.what == kits::kRegisterApp ? fPage : -1;
			client.Reply(header.serial, reply, system_time() + 1000000,
				descriptor);
		}
		return true;
	}

	int fPage;
	kits::UnixListener fListener;
	bool fListening = false;
	std::atomic<bool> fStop{false};
	std::thread fThread;
};


struct BadPageCase {
	const char* name;
	// Makes the page's descriptor in the case's root folder.
	std::function<int(const std::string& root)> make;
};


// A page of the right form in every other way (the magic, the version,
// none active), in the file, which then gets the seals.
int
WithPage(int fd, size_t size, int seals)
{
	kits::RosterPage page = {};
	page.magic = kits::kRosterPageMagic;
	page.version = kits::kRosterPageVersion;
	page.team = -1;
	if (fd < 0 || ftruncate(fd, (off_t)size) != 0
		|| pwrite(fd, &page, std::min(sizeof(page), size), 0) <= 0
		|| (seals != 0 && fcntl(fd, F_ADD_SEALS, seals) != 0)) {
		if (fd >= 0)
			close(fd);
		return -1;
	}
	return fd;
}


int
PageFile(const std::string& root)
{
	return WithPage(open((root + "/roster.page").c_str(),
		O_RDWR | O_CREAT | O_CLOEXEC, 0600), kits::kRosterPageSize, 0);
}


int
MemoryPage(size_t size, int seals)
{
	return WithPage(memfd_create("kits-roster-page",
		MFD_CLOEXEC | MFD_ALLOW_SEALING), size, seals);
}


void
PrintTo(const BadPageCase& test, std::ostream* out)
{
	*out << test.name;
}


class BadPageTest : public ::testing::TestWithParam<BadPageCase> {};

}	// namespace


// A page that anyone could shrink is not mapped: shrunk while tobrel runs,
// it costs tobrel nothing.
TEST_P(BadPageTest, IsNotMappedAndShrinkingItHurtsNobody)
{
	TestEnvironment environment;
	environment.Apply();
	// Watching from the start: the watcher reads the page on every poll.
	environment.WriteConfigFile("tobrel.config", ListingSettings(true));
	int page = GetParam().make(environment.Root());
	ASSERT_GE(page, 0);
	{
		FakeRegistrar registrar(page);
		ASSERT_TRUE(registrar.Listening());
		std::unique_ptr<ChildProcess> tobrel = StartOffscreenProgram(environment,
			"tobrel");
		ASSERT_TRUE(WaitForTeam(tobrel->Pid()));
		ASSERT_EQ(CountWindows(tobrel->Pid()), 1);
		EXPECT_TRUE(MappingsOf(tobrel->Pid(), "roster.page").empty());
		EXPECT_TRUE(MappingsOf(tobrel->Pid(), "kits-roster-page").empty());

		// Shrunk where the page lets itself be shrunk.
		ftruncate(page, 0);
		snooze(300000);
		EXPECT_TRUE(tobrel->Running());
		EXPECT_EQ(CountWindows(tobrel->Pid()), 1);
		CloseWindowAndWait(*tobrel);
		std::optional<int> status = tobrel->Wait(0);
		ASSERT_TRUE(status.has_value());
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
	}
	close(page);
	EXPECT_TRUE(NothingLeftBehind(environment));
}


INSTANTIATE_TEST_SUITE_P(Pages, BadPageTest, ::testing::Values(
	BadPageCase{"AFileOfTheRightSize", PageFile},
	BadPageCase{"AMemoryFileWithoutSeals", [](const std::string&) {
		return MemoryPage(kits::kRosterPageSize, 0);
	}},
	BadPageCase{"AMemoryFileThatMayStillShrink", [](const std::string&) {
		return MemoryPage(kits::kRosterPageSize, F_SEAL_GROW | F_SEAL_SEAL);
	}},
	BadPageCase{"ASealedMemoryFileTooShort", [](const std::string&) {
		return MemoryPage(sizeof(kits::RosterPage),
			F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
	}}),
	[](const auto& info) { return std::string(info.param.name); });


// #pragma mark - a full folder


namespace {

// The case's runtime folder on a tmpfs of its own, filled to the last
// block. Mounting needs a privilege the run may not have.
class FullFolderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (mount("tmpfs", fEnvironment.RuntimeDir().c_str(), "tmpfs", 0,
				"size=64k,mode=0700") != 0) {
			GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
		}
		fMounted = true;
		ASSERT_EQ(mkdir(KitsRuntimeDir(fEnvironment).c_str(), 0700), 0);
		Fill();
	}

	void TearDown() override
	{
		if (fMounted)
			umount2(fEnvironment.RuntimeDir().c_str(), MNT_DETACH);
	}

	void Fill()
	{
		int fd = open(FillPath().c_str(), O_WRONLY | O_CREAT | O_APPEND
			| O_CLOEXEC, 0600);
		ASSERT_GE(fd, 0);
		std::string block(4096, 'x');
		while (write(fd, block.data(), block.size()) > 0) {
		}
		EXPECT_EQ(errno, ENOSPC);
		close(fd);
	}

	std::string FillPath() const { return fEnvironment.RuntimeDir() + "/fill"; }

	TestEnvironment fEnvironment;
	bool fMounted = false;
};

}	// namespace


// The registrar cannot write its pid file: it says so and ends with 1
// (run by itself, and detached by tobrel, which says it on its own
// standard error and ends with 1), hey tells the registrar's silence
// from a missing application, each started the registrar a few times at
// most, and nothing is left. With room again, tobrel runs.
TEST_F(FullFolderTest, RegistrarSaysWhyAndTheApplicationsEnd)
{
	std::string cannotStart = "registrar: cannot start: "
		+ KitsRuntimeDir(fEnvironment) + "/registrar.pid: " + strerror(ENOSPC);
	CommandResult registrar = RunCommand({BinaryPath("registrar"),
		"--no-detach"}, fEnvironment.OffscreenChildEnvironment(), 30.0);
	EXPECT_FALSE(registrar.timedOut);
	EXPECT_EQ(registrar.status, 1);
	EXPECT_EQ(registrar.err, cannotStart + "\n");

	OpenCounter registrarStarts(KitsRuntimeDir(fEnvironment),
		kits::kRegistrarLockFileName);
	CommandResult tobrel = RunCommand({BinaryPath("tobrel")},
		fEnvironment.OffscreenChildEnvironment(), 30.0);
	EXPECT_FALSE(tobrel.timedOut);
	EXPECT_EQ(tobrel.status, 1);
	std::vector<std::string> lines = LinesOf(tobrel.err);
	ASSERT_EQ(lines.size(), 1u) << tobrel.err;
	EXPECT_EQ(lines[0], "tobrel: " + cannotStart);
	int byTobrel = registrarStarts.Count();
	EXPECT_GE(byTobrel, 1);
	EXPECT_LE(byTobrel, 3);

	CommandResult hey = RunHey({kTobrelSignature, "count", "Window"},
		fEnvironment.OffscreenChildEnvironment(), 30.0);
	EXPECT_EQ(hey.status, 2);
	EXPECT_NE(hey.err.find("hey: registrar: cannot start: "), std::string::npos)
		<< hey.err;
	EXPECT_NE(hey.err.find("the registrar does not answer"), std::string::npos)
		<< hey.err;
	EXPECT_LE(registrarStarts.Count() - byTobrel, 3);
	EXPECT_TRUE(NothingLeftBehind(fEnvironment, 10.0, {"fill"}));

	ASSERT_EQ(unlink(FillPath().c_str()), 0);
	std::unique_ptr<ChildProcess> again = StartOffscreenProgram(fEnvironment, "tobrel");
	fEnvironment.Apply();
	ASSERT_TRUE(WaitForTeam(again->Pid()));
	CloseWindowAndWait(*again);
	std::optional<int> status = again->Wait(0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
	EXPECT_TRUE(NothingLeftBehind(fEnvironment));
}


// #pragma mark - sockets of dead teams


// Killed applications leave their sockets, whether the registrar outlives
// them or dies with them; a hey that dies of SIGPIPE as well. The registrar
// removes each once its team has gone, or as it starts.
TEST(DeadTeamsTest, LeaveNoSockets)
{
	TestEnvironment environment;
	environment.Apply();
	std::string settings = ListingSettings(true);
	environment.WriteConfigFile("tobrel.config", settings);
	environment.WriteConfigFile("wuffer.lst", kNagList);

	std::unique_ptr<ChildProcess> keeper = StartOffscreenProgram(environment,
		"browsersim", {"--signature", "application/x-vnd.tobrel-keeper"});
	ASSERT_TRUE(WaitForTeam(keeper->Pid()));
	for (int round = 0; round < 10; round++) {
		std::unique_ptr<ChildProcess> tobrel = StartOffscreenProgram(environment,
			"tobrel");
		std::unique_ptr<ChildProcess> browser = StartOffscreenProgram(environment,
			"browsersim", WindowArgs("News"));
		ASSERT_TRUE(WaitForTeam(tobrel->Pid()));
		ASSERT_TRUE(WaitForTeam(browser->Pid()));
		tobrel->Signal(SIGKILL);
		browser->Signal(SIGKILL);
		ASSERT_TRUE(tobrel->Wait(5.0).has_value());
		ASSERT_TRUE(browser->Wait(5.0).has_value());
	}
	EXPECT_TRUE(WaitUntil([&] {
		return TeamSockets(environment) == std::vector<pid_t>{keeper->Pid()};
	}, 5.0)) << TeamSockets(environment).size() << " sockets";

	CommandResult piped = RunCommand({"/bin/sh", "-c", "'" + BinaryPath("hey")
		+ "' application/x-vnd.tobrel-keeper getsuites | true"},
		environment.OffscreenChildEnvironment(), 15.0);
	EXPECT_FALSE(piped.timedOut);
	EXPECT_TRUE(WaitUntil([&] {
		return TeamSockets(environment) == std::vector<pid_t>{keeper->Pid()};
	}, 5.0)) << TeamSockets(environment).size() << " sockets";

	// A team killed between making its socket and its first word to the
	// registrar: the socket alone tells of it.
	std::string socketPath;
	pid_t silent = fork();
	ASSERT_GE(silent, 0);
	if (silent == 0) {
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		snprintf(address.sun_path, sizeof(address.sun_path), "%s",
			TeamSocketPath(environment, getpid()).c_str());
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		if (fd < 0 || bind(fd, (sockaddr*)&address, sizeof(address)) != 0
			|| listen(fd, 1) != 0)
			_exit(1);
		pause();
		_exit(0);
	}
	socketPath = TeamSocketPath(environment, silent);
	EXPECT_TRUE(WaitUntil([&] { return access(socketPath.c_str(), F_OK) == 0; },
		5.0));
	kill(silent, SIGKILL);
	ASSERT_EQ(waitpid(silent, nullptr, 0), silent);
	EXPECT_TRUE(WaitUntil([&] {
		return access(socketPath.c_str(), F_OK) != 0;
	}, 5.0)) << socketPath << " stayed";

	// With the registrar: the next one clears up as it starts. The keeper
	// is stopped first, so that it cannot start a registrar of its own
	// between the two kills, which would clear its socket away at once.
	pid_t registrar = RegistrarPid(environment);
	keeper->Signal(SIGSTOP);
	ASSERT_EQ(kill(registrar, SIGKILL), 0);
	keeper->Signal(SIGKILL);
	ASSERT_TRUE(keeper->Wait(5.0).has_value());
	ASSERT_TRUE(WaitUntil([&] { return !IsProcessAlive(registrar); }, 5.0));
	ASSERT_EQ(TeamSockets(environment), std::vector<pid_t>{keeper->Pid()});
	std::unique_ptr<ChildProcess> next = StartOffscreenProgram(environment,
		"browsersim");
	ASSERT_TRUE(WaitForTeam(next->Pid()));
	EXPECT_TRUE(WaitUntil([&] {
		return TeamSockets(environment) == std::vector<pid_t>{next->Pid()};
	}, 5.0));

	BMessage quit(B_QUIT_REQUESTED);
	BMessage reply;
	ASSERT_EQ(Script(next->Pid(), quit, &reply), B_OK);
	ASSERT_TRUE(next->Wait(10.0).has_value());
	EXPECT_TRUE(NothingLeftBehind(environment));
}


// #pragma mark - refusals that say why


namespace {

struct RefusalCase {
	const char* name;
	// Puts what is refused in place (in the case's folders).
	std::function<void(const TestEnvironment&)> setUp;
	// The words of the one line, after "tobrel: "; the runtime folder's
	// path stands for "%".
	std::string words;
	// Files of the case's own set-up in the runtime folder.
	std::vector<std::string> own;
	std::vector<std::string> environment;
	bool needsRoot = false;
};


void
PrintTo(const RefusalCase& test, std::ostream* out)
{
	*out << test.name;
}


std::string
FreeDisplay()
{
	for (int number = 900; number < 1000; number++) {
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		if (access(socket.c_str(), F_OK) != 0)
			return ":" + std::to_string(number);
	}
	return ":999";
}


const std::string kFreeDisplay = FreeDisplay();


void
MakeKits(const TestEnvironment& environment, mode_t mode)
{
	ASSERT_EQ(mkdir(KitsRuntimeDir(environment).c_str(), mode), 0);
	ASSERT_EQ(chmod(KitsRuntimeDir(environment).c_str(), mode), 0);
}


class RefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
	void SetUp() override
	{
		if (GetParam().needsRoot && geteuid() != 0)
			GTEST_SKIP() << "needs root to act as another user";
		GetParam().setUp(fEnvironment);
	}

	std::string Expected() const
	{
		std::string words = GetParam().words;
		size_t at = words.find('%');
		if (at != std::string::npos)
			words.replace(at, 1, KitsRuntimeDir(fEnvironment));
		return words;
	}

	TestEnvironment fEnvironment;
};

}	// namespace


// tobrel says in one line what is refused and why, and ends with 1; hey
// says the same and that the registrar does not answer. Nothing of the
// session stays.
TEST_P(RefusalTest, IsSaidInOneLineAndEndsTheApplication)
{
	std::vector<std::string> environment
		= fEnvironment.OffscreenChildEnvironment(GetParam().environment);
	CommandResult tobrel = RunCommand({BinaryPath("tobrel")}, environment, 30.0);
	EXPECT_FALSE(tobrel.timedOut);
	EXPECT_EQ(tobrel.status, 1);
	EXPECT_EQ(tobrel.err, "tobrel: " + Expected() + "\n");

	if (GetParam().environment.empty()) {
		CommandResult hey = RunHey({kTobrelSignature, "count", "Window"},
			environment, 30.0);
		EXPECT_EQ(hey.status, 2);
		EXPECT_EQ(hey.err, "hey: " + Expected() + "\nhey: " + kTobrelSignature
			+ ": the registrar does not answer\n");
	}
	EXPECT_TRUE(NothingLeftBehind(fEnvironment, 10.0, GetParam().own));
}


INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::Values(
	RefusalCase{"FolderOpenToOthers",
		[](const TestEnvironment& e) { MakeKits(e, 0755); },
		"the runtime folder % is open to other users (mode 0755, not 0700)",
		{}, {}},
	RefusalCase{"FolderIsALink", [](const TestEnvironment& e) {
			std::string elsewhere = e.Root() + "/elsewhere";
			ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
			ASSERT_EQ(symlink(elsewhere.c_str(), KitsRuntimeDir(e).c_str()), 0);
		}, "the runtime folder % is a symbolic link, not a folder of its own",
		{"kits"}, {}},
	RefusalCase{"FolderIsAFile", [](const TestEnvironment& e) {
			ASSERT_TRUE(WriteWholeFile(KitsRuntimeDir(e), ""));
		}, "the runtime folder % is not a folder", {"kits"}, {}},
	RefusalCase{"FolderOfAnotherUser", [](const TestEnvironment& e) {
			MakeKits(e, 0700);
			ASSERT_EQ(chown(KitsRuntimeDir(e).c_str(), 65534, 65534), 0);
		}, "the runtime folder % belongs to another user (uid 65534)", {}, {},
		true},
	RefusalCase{"LockIsAFolder", [](const TestEnvironment& e) {
			MakeKits(e, 0700);
			ASSERT_EQ(mkdir((KitsRuntimeDir(e) + "/registrar.lock").c_str(),
				0700), 0);
		}, "registrar: cannot start: %/registrar.lock: is a folder, not a lock"
			" file", {}, {}},
	RefusalCase{"LockIsALink", [](const TestEnvironment& e) {
			MakeKits(e, 0700);
			ASSERT_EQ(symlink((e.Root() + "/anywhere").c_str(),
				(KitsRuntimeDir(e) + "/registrar.lock").c_str()), 0);
		}, "registrar: cannot start: %/registrar.lock: is a symbolic link, not"
			" a lock file", {}, {}},
	RefusalCase{"DisplayThatCannotBeOpened", [](const TestEnvironment&) {},
		"cannot open the display " + kFreeDisplay
			+ " ($DISPLAY): no X server answers there", {},
		{"DISPLAY=" + kFreeDisplay, "KITS_DISPLAY="}}),
	[](const auto& info) { return std::string(info.param.name); });


// The runtime folder of a session without XDG_RUNTIME_DIR, /tmp/kits-UID,
// made by another user first. Seen in a /tmp of its own (a mount namespace),
// so no other session of the machine meets it; that needs root. The new
// /tmp would hide a build tree that lies under the old one, so the
// program's folder is bound back at its place from the old /tmp, which the
// shell keeps open as descriptor 3.
TEST(SquattedFolderTest, IsSaidAndEndsTheApplication)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root for a /tmp of its own and another user";
	TestEnvironment environment;
	std::string folder = "/tmp/kits-" + std::to_string(geteuid());
	std::string program = BinaryPath("tobrel");
	std::string programFolder = program.substr(0, program.rfind('/'));
	std::string bindBack;
	if (programFolder.rfind("/tmp/", 0) == 0) {
		// Not canonicalized: mount would turn the source into the path
		// that the new /tmp hides.
		bindBack = " && mkdir -p '" + programFolder + "' && mount --bind"
			" --no-canonicalize '/proc/self/fd/3/" + programFolder.substr(5)
			+ "' '" + programFolder + "'";
	}
	std::string script = "exec 3</tmp && mount -t tmpfs tmpfs /tmp"
		+ bindBack + " && exec 3<&- && mkdir -m 0700 " + folder
		+ " && chown 65534 " + folder + " && exec '" + program + "'";
	CommandResult tobrel = RunCommand({"/usr/bin/unshare", "--mount",
		"--propagation", "private", "/bin/sh", "-c", script},
		environment.OffscreenChildEnvironment({"XDG_RUNTIME_DIR="}), 30.0);
	EXPECT_FALSE(tobrel.timedOut);
	EXPECT_EQ(tobrel.status, 1);
	EXPECT_EQ(tobrel.err, "tobrel: the runtime folder " + folder
		+ " belongs to another user (uid 65534)\n");
}
