// The limits of a machine: a registrar flooded with connections up to its
// descriptor limit, applications started with few descriptors or a small
// address space. Each application either works (registered, reachable,
// answering a quit request) or ends at once with a line that says why and a
// non-zero status; the registrar neither spins nor turns anyone away for
// good. The limits are set with prlimit(1) in front of the program; every
// case has folders of its own and leaves nothing behind.
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>
#include <Roster.h>

#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "SessionLeftovers.h"
#include "TobrelProgram.h"

namespace {

const char* const kPrlimit = "/usr/bin/prlimit";
const char* const kLater = "application/x-vnd.tobrel-later";


std::vector<std::string>
Limited(const std::string& limit)
{
	return {kPrlimit, limit, "--"};
}


// "Max open files" of /proc/<pid>/limits: the soft and the hard limit.
std::pair<long, long>
DescriptorLimits(pid_t pid)
{
	for (const std::string& line : LinesOf(ReadWholeFile("/proc/"
			+ std::to_string(pid) + "/limits"))) {
		if (line.rfind("Max open files", 0) != 0)
			continue;
		long soft = -1;
		long hard = -1;
		sscanf(line.c_str() + 14, "%ld %ld", &soft, &hard);
		return {soft, hard};
	}
	return {-1, -1};
}


// Connections to a socket that never say a word: as many of those tried
// as the socket's backlog and its owner take, and at least atLeast of them.
class Flood {
public:
	Flood(const std::string& path, int count, int atLeast)
	{
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
		// A full backlog refuses at once (EAGAIN): that one never connected.
		// Below atLeast it is tried again shortly, for a few seconds at
		// most, since an owner slowed by a loaded machine accepts later.
		bigtime_t deadline = system_time() + 3000000;
		for (int tried = 0; tried < count && system_time() < deadline;) {
			int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
				0);
			if (fd < 0)
				break;
			if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
				int error = errno;
				close(fd);
				if (error != EAGAIN)
					break;
				if (fSockets.size() < (size_t)atLeast) {
					usleep(2000);
					continue;
				}
			} else {
				fSockets.push_back(fd);
			}
			tried++;
		}
	}

	~Flood()
	{
		for (int fd : fSockets)
			close(fd);
	}

	size_t Size() const { return fSockets.size(); }

	// How many the other end has closed.
	size_t Cut() const
	{
		size_t cut = 0;
		for (int fd : fSockets) {
			pollfd entry = { fd, POLLIN, 0 };
			char byte;
			if (poll(&entry, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
				cut++;
		}
		return cut;
	}

private:
	std::vector<int> fSockets;
};


// This process may hold the flood's descriptors.
bool
RaiseOwnDescriptorLimit(rlim_t wanted)
{
	rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < wanted)
		return false;
	limit.rlim_cur = limit.rlim_max;
	return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}


// Quits an application by its team as hey would, and expects status 0.
void
ExpectQuitEndsWithZero(ChildProcess& process)
{
	BMessage quit(B_QUIT_REQUESTED);
	BMessage reply;
	ASSERT_EQ(Script(process.Pid(), quit, &reply), B_OK);
	bool agreed = false;
	EXPECT_EQ(reply.FindBool("result", &agreed), B_OK);
	EXPECT_TRUE(agreed);
	std::optional<int> status = process.Wait(10.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}


class RegistrarLimitTest : public ::testing::Test {
protected:
	void SetUp() override { fEnvironment.Apply(); }

	// The first application, with the limit that its registrar inherits.
	pid_t StartFirst(const std::string& limit)
	{
		fFirst = StartOffscreenProgram(fEnvironment, "browsersim",
			WindowArgs("News"), Limited(limit));
		EXPECT_TRUE(WaitForTeam(fFirst->Pid()));
		EXPECT_TRUE(WaitUntil([&] {
			return be_roster->TeamFor(kBrowserSignature) == fFirst->Pid();
		}, 10.0));
		return RegistrarPid(fEnvironment);
	}

	void EndAll()
	{
		for (std::unique_ptr<ChildProcess>* process : {&fFirst, &fLater}) {
			if (*process != nullptr)
				ExpectQuitEndsWithZero(**process);
		}
		EXPECT_TRUE(NothingLeftBehind(fEnvironment));
	}

	TestEnvironment fEnvironment;
	std::unique_ptr<ChildProcess> fFirst;
	std::unique_ptr<ChildProcess> fLater;
};

}	// namespace


// Its starter's soft limit is no measure of how many may connect.
TEST_F(RegistrarLimitTest, TakesItsHardDescriptorLimit)
{
	pid_t registrar = StartFirst("--nofile=64:4096");
	ASSERT_TRUE(IsProcessAlive(registrar));
	EXPECT_EQ(DescriptorLimits(registrar), std::make_pair(4096L, 4096L));
	EndAll();
}


// More connections than it has descriptors, none of which registers: the
// registrar rests instead of spinning, cuts them after its deadline, and an
// application that starts meanwhile registers and is found by hey.
TEST_F(RegistrarLimitTest, FloodedToItsLimitItNeitherSpinsNorRefusesForGood)
{
	const int kHard = 256;
	const int kFlood = 400;
	if (!RaiseOwnDescriptorLimit(kFlood + 64))
		GTEST_SKIP() << "this process may not hold the flood's descriptors";
	pid_t registrar = StartFirst("--nofile=" + std::to_string(kHard) + ":"
		+ std::to_string(kHard));
	ASSERT_TRUE(IsProcessAlive(registrar));

	Flood flood(RegistrarSocketPath(fEnvironment), kFlood, kHard + 1);
	ASSERT_GT(flood.Size(), (size_t)kHard) << "no more than it can hold";
	int64 before = ProcessorTime(registrar, registrar);
	bigtime_t start = system_time();
	fLater = StartOffscreenProgram(fEnvironment, "browsersim",
		{"--signature", kLater});
	EXPECT_TRUE(WaitUntil([&] {
		return be_roster->TeamFor(kLater) == fLater->Pid();
	}, 15.0)) << "the later application did not register";
	printf("registered %.0f ms into the flood\n",
		(system_time() - start) / 1000.0);

	CommandResult hey = RunHey({kLater, "getsuites"},
		fEnvironment.OffscreenChildEnvironment(), 20.0);
	EXPECT_EQ(hey.status, 0) << hey.err;
	EXPECT_TRUE(WaitUntil([&] { return flood.Cut() == flood.Size(); }, 10.0))
		<< flood.Cut() << " of " << flood.Size() << " cut";

	// Less than a fiftieth of a processor over the flood: it waited, it did
	// not poll its listener again and again.
	double seconds = (system_time() - start) / 1e6;
	double busy = (ProcessorTime(registrar, registrar) - before) / 1e9;
	printf("%zu connections; the registrar used %.3f s of processor in %.1f s\n",
		flood.Size(), busy, seconds);
	EXPECT_LT(busy, 0.02 * seconds);
	EXPECT_EQ(RegistrarPid(fEnvironment), registrar);
	EndAll();
}


namespace {

struct LimitCase {
	const char* name;
	const char* program;
	std::string limit;			// prlimit's option
	std::vector<std::string> arguments;
	// The line's words after "PROGRAM: "; empty when the program works.
	std::string words;
	bool needsRealAddressSpace;	// the sanitizers reserve far more
};


void
PrintTo(const LimitCase& test, std::ostream* out)
{
	*out << test.name;
}


class LimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
	void SetUp() override
	{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
		if (GetParam().needsRealAddressSpace)
			GTEST_SKIP() << "a sanitizer's shadow memory needs more address "
				"space than the limit gives";
#endif
		fEnvironment.Apply();
	}

	TestEnvironment fEnvironment;
};

}	// namespace


// Under the limit the program ends at once, with its line and status 1
// (hey 2), never by a signal nor running unreachable; over it, it works.
TEST_P(LimitTest, EitherWorksOrSaysWhyAndEnds)
{
	const LimitCase& test = GetParam();
	if (test.words.empty()) {
		std::unique_ptr<ChildProcess> program = StartOffscreenProgram(
			fEnvironment, test.program, test.arguments, Limited(test.limit));
		ASSERT_TRUE(WaitForTeam(program->Pid())) << "not reachable";
		EXPECT_EQ(CountWindows(program->Pid()), 1);
		EXPECT_TRUE(WaitUntil([&] {
			return be_roster->TeamFor(kTobrelSignature) == program->Pid();
		}, 10.0)) << "not registered";
		ExpectQuitEndsWithZero(*program);
	} else {
		std::vector<std::string> argv = Limited(test.limit);
		for (const std::string& word : ProgramCommand(test.program,
				test.arguments))
			argv.push_back(word);
		CommandResult result = RunCommand(argv,
			fEnvironment.OffscreenChildEnvironment(), 30.0);
		EXPECT_FALSE(result.timedOut) << "still running";
		int expected = std::string(test.program) == "hey" ? 2 : 1;
		EXPECT_EQ(result.status, expected) << result.err;
		std::vector<std::string> lines = LinesOf(result.err);
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines[0].rfind(std::string(test.program) + ": ", 0), 0u)
			<< lines[0];
		EXPECT_NE(lines[0].find(test.words), std::string::npos) << lines[0];
	}
	EXPECT_TRUE(NothingLeftBehind(fEnvironment));
}


INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::Values(
	LimitCase{"EightDescriptors", "tobrel", "--nofile=8:8", {},
		"too few file descriptors", false},
	LimitCase{"TwelveDescriptors", "tobrel", "--nofile=12:12", {},
		"too few file descriptors", false},
	LimitCase{"EnoughDescriptors", "tobrel", "--nofile=64:64", {}, "", false},
	LimitCase{"HeyInTwentyMegabytes", "hey", "--as=20480000",
		{kTobrelSignature, "count", "Window"}, "cannot", true},
	LimitCase{"TobrelInThirtyMegabytes", "tobrel", "--as=30720000", {},
		"cannot start", true},
	LimitCase{"TobrelInEnoughMemory", "tobrel", "--as=200000000", {}, "",
		true}),
	[](const auto& info) { return std::string(info.param.name); });
