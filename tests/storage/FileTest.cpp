// BFile on whatever may stand at a path: it opens only regular files, never
// blocks or crashes on the rest, and every call on a file that did not open
// fails with the same error.

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <File.h>

#include "TestEnvironment.h"

namespace {

const char kSettings[] = "Settings\nAlwaysWuffer=yes\nNagApp1=application/x-vnd.Example\n";
// The cast comes before the shift because 5 << 30 does not fit a 32-bit int; the result is
// 5368709120.
const off_t kHugeSize = (off_t)5 << 30;	// 5 GiB, past every 32-bit offset
const char kTailMarker[] = "the end";

// A time bound for cases where a wrong open would block for ever (a FIFO
// without a writer): the process dies instead of hanging.
class HangGuard {
public:
	// The alarm belongs to the whole process, so the destructor cancels it; otherwise it could go
	// off in a later test.
	HangGuard() { alarm(30); }
	~HangGuard() { alarm(0); }
};


std::string
MakeMissing(const TestEnvironment& env)
{
	return env.ConfigDir() + "/missing";
}


std::string
MakeFolder(const TestEnvironment& env)
{
	std::string path = env.ConfigDir() + "/folder";
	mkdir(path.c_str(), 0755);
	return path;
}


std::string
MakeFifo(const TestEnvironment& env)
{
	std::string path = env.ConfigDir() + "/fifo";
	mkfifo(path.c_str(), 0644);
	return path;
}


std::string
MakeSocket(const TestEnvironment& env)
{
	std::string path = env.ConfigDir() + "/socket";
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	// The structure is zeroed and one byte is held back, so the path stays terminated.
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	// Binding is what creates the node in the folder; it stays there after the descriptor is
	// closed.
	bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	close(fd);
	return path;
}


std::string
MakeDevice(const TestEnvironment&)
{
	return "/dev/null";
}


std::string
MakeBelowAFile(const TestEnvironment& env)
{
	// The path goes on through a regular file, so no entry can exist there.
	return env.WriteConfigFile("plain", "x") + "/below";
}


std::string
MakeEmpty(const TestEnvironment& env)
{
	return env.WriteConfigFile("empty", "");
}


// Through the platform's settings path, which maps onto XDG_CONFIG_HOME.
std::string
MakeSettings(const TestEnvironment& env)
{
	env.WriteConfigFile("tobrel.config", kSettings);
	return "/boot/home/config/settings/tobrel.config";
}


std::string
MakeHugeSparse(const TestEnvironment& env)
{
	std::string path = env.ConfigDir() + "/huge";
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	// Only the last 7 bytes are written, from offset 5368709113, which makes the size exactly
	// kHugeSize. Everything before them is a hole that reads as zeros.
	off_t markerAt = kHugeSize - (off_t)strlen(kTailMarker);
	EXPECT_EQ(pwrite(fd, kTailMarker, strlen(kTailMarker), markerAt),
		(ssize_t)strlen(kTailMarker));
	close(fd);
	return path;
}


// One kind of node and what BFile should make of it. When init is an error, size and firstBytes
// are not looked at, and init is also what the failing calls must return.
struct NodeCase {
	const char* name;
	std::string (*make)(const TestEnvironment&);
	status_t init;
	off_t size;				// when it opens
	std::string firstBytes;	// what a read of up to 64 bytes gives, when it opens
};

void
PrintTo(const NodeCase& c, std::ostream* out)
{
	*out << c.name;
}

class FileAtPath : public testing::TestWithParam<NodeCase> {};

TEST_P(FileAtPath, OpensOnlyRegularFilesAndNeverBlocks)
{
	const NodeCase& c = GetParam();
	TestEnvironment env;
	env.Apply();
	std::string path = c.make(env);
	// Armed once the node exists, and in force until the test returns by either way out.
	HangGuard guard;

	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), c.init);
	off_t size = -1;
	char buffer[64];
	if (c.init == B_OK) {
		ASSERT_EQ(file.GetSize(&size), B_OK);
		EXPECT_EQ(size, c.size);
		ssize_t count = file.Read(buffer, sizeof(buffer));
		ASSERT_GE(count, 0);
		// The string is built from the count, so zero bytes are compared too. The settings text is
		// 60 bytes, so one read of up to 64 takes it all and leaves the position at 60; the huge
		// file fills all 64 with zeros.
		EXPECT_EQ(std::string(buffer, count), c.firstBytes);
		EXPECT_EQ(file.Position(), (off_t)count);
		EXPECT_TRUE(file.IsReadable());
		EXPECT_FALSE(file.IsWritable());
		return;
	}
	// Reads, writes and seeks hand back the open error itself in place of a count or position, so
	// a caller that skipped InitCheck still learns the cause.
	EXPECT_EQ(file.GetSize(&size), c.init);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), c.init);
	EXPECT_EQ(file.ReadAt(0, buffer, sizeof(buffer)), c.init);
	EXPECT_EQ(file.Write("x", 1), c.init);
	EXPECT_EQ(file.WriteAt(0, "x", 1), c.init);
	EXPECT_EQ(file.Seek(0, SEEK_SET), c.init);
	EXPECT_EQ(file.Position(), c.init);
	EXPECT_EQ(file.SetSize(0), c.init);
	EXPECT_FALSE(file.IsReadable());
	EXPECT_FALSE(file.IsFile());
}

INSTANTIATE_TEST_SUITE_P(Nodes, FileAtPath, testing::Values(
	NodeCase{"Missing", MakeMissing, B_ENTRY_NOT_FOUND, 0, ""},
	NodeCase{"BelowAFile", MakeBelowAFile, B_ENTRY_NOT_FOUND, 0, ""},
	NodeCase{"Folder", MakeFolder, B_IS_A_DIRECTORY, 0, ""},
	NodeCase{"FifoWithoutWriter", MakeFifo, B_NOT_A_FILE, 0, ""},
	NodeCase{"Socket", MakeSocket, B_NOT_A_FILE, 0, ""},
	NodeCase{"Device", MakeDevice, B_NOT_A_FILE, 0, ""},
	NodeCase{"Empty", MakeEmpty, B_OK, 0, ""},
	NodeCase{"Settings", MakeSettings, B_OK, (off_t)strlen(kSettings), kSettings},
	NodeCase{"HugeSparse", MakeHugeSparse, B_OK, kHugeSize, std::string(64, '\0')}),
	[](const testing::TestParamInfo<NodeCase>& info) {
		return std::string(info.param.name); });


TEST(FileRead, ReachesPastFourGiBAndStopsAtTheEnd)
{
	TestEnvironment env;
	BFile file(MakeHugeSparse(env).c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	char buffer[32] = {};
	off_t markerAt = kHugeSize - (off_t)strlen(kTailMarker);
	// Asked for more than is left: gives what there is, up to the end.
	EXPECT_EQ(file.ReadAt(markerAt, buffer, sizeof(buffer)),
		(ssize_t)strlen(kTailMarker));
	// The buffer started zeroed and only 7 bytes were read into it, so it is a terminated string.
	EXPECT_STREQ(buffer, kTailMarker);
	// Starting exactly at the end is no error: it reads nothing and returns 0.
	EXPECT_EQ(file.ReadAt(kHugeSize, buffer, sizeof(buffer)), 0);
	// Read starts from the position Seek sets, here the last byte, while the ReadAt calls above
	// name their own offsets.
	EXPECT_EQ(file.Seek(-1, SEEK_END), kHugeSize - 1);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 1);
	EXPECT_EQ(buffer[0], 'd');
}


// Exit codes of the child below.
enum {
	// The child can report only through its exit code. kOpened also stands for a refusal with some
	// other error, since the three checks on the unreadable file are folded into one result.
	kRefused = 0,
	kOpened = 1,
	kReadableFileRefused = 2,
	kCannotDropPrivileges = 77,
};

TEST(FileOpen, FileWithoutReadPermissionIsRefused)
{
	TestEnvironment env;
	std::string secret = env.WriteConfigFile("secret", kSettings);
	// A control in the same folder: if it opens, a refusal of the other file comes from that
	// file's mode and not from an unreachable folder.
	std::string readablePath = env.WriteConfigFile("open", kSettings);
	ASSERT_EQ(chmod(secret.c_str(), 0), 0);
	ASSERT_EQ(chmod(readablePath.c_str(), 0644), 0);
	// The user the child becomes must be able to reach the folder.
	ASSERT_EQ(chmod(env.Root().c_str(), 0711), 0);
	ASSERT_EQ(chmod(env.ConfigDir().c_str(), 0711), 0);

	// Root reads any file, so the child gives up root first.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// Groups go first, then the group id, then the user id, because after setuid the process
		// may no longer change the others. A child that is not root skips this, as mode 0 shuts
		// out the owner as well.
		if (geteuid() == 0
			&& (setgroups(0, nullptr) != 0 || setgid(65534) != 0
				|| setuid(65534) != 0))
			_exit(kCannotDropPrivileges);
		BFile readable(readablePath.c_str(), B_READ_ONLY);
		if (readable.InitCheck() != B_OK)
			_exit(kReadableFileRefused);
		BFile file(secret.c_str(), B_READ_ONLY);
		off_t size;
		char buffer[8];
		bool refused = file.InitCheck() == B_PERMISSION_DENIED
			&& file.GetSize(&size) == B_PERMISSION_DENIED
			&& file.Read(buffer, sizeof(buffer)) == B_PERMISSION_DENIED;
		// _exit ends the child without running destructors or the rest of the test program, which
		// belong to the parent. No gtest checks are made in the child, since their failures would
		// stay in its copy of the process.
		_exit(refused ? kRefused : kOpened);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// A child killed by a signal has no exit code to read, so this comes first.
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == kCannotDropPrivileges)
		GTEST_SKIP() << "cannot become another user here";
	EXPECT_EQ(WEXITSTATUS(status), kRefused);
}


TEST(FileWrite, WritesSeeksAndSizesAtItsOwnPosition)
{
	TestEnvironment env;
	std::string path = env.ConfigDir() + "/written";
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_EQ(file.Write("hello", 5), 5);
	EXPECT_EQ(file.Position(), 5);
	EXPECT_EQ(file.WriteAt(8, "!", 1), 1);	// leaves a hole
	EXPECT_EQ(file.Position(), 5);

	char buffer[16] = {};
	EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
	// Asked for 16 bytes, it gives 9: five of the text, three zeros from the hole at offsets 5 to
	// 7, and the mark at 8.
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 9);
	EXPECT_EQ(std::string(buffer, 9), std::string("hello\0\0\0!", 9));
	EXPECT_EQ(file.Seek(-2, SEEK_CUR), 7);
	// 7 - 10 would be before the start of the file, so the call fails and the position stays at 7.
	EXPECT_EQ(file.Seek(-10, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(file.Position(), 7);
	EXPECT_EQ(file.Seek(0, 12345), B_BAD_VALUE);

	// The file shrinks below the current position of 7; seeking to the end then gives the new
	// size, 3.
	EXPECT_EQ(file.SetSize(3), B_OK);
	off_t size = 0;
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 3);
	EXPECT_EQ(file.Seek(0, SEEK_END), 3);
	EXPECT_EQ(file.SetSize(-1), B_BAD_VALUE);

	// Open modes: at the end, refusing an existing file, read only.
	BFile atEnd(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
	ASSERT_EQ(atEnd.InitCheck(), B_OK);
	EXPECT_EQ(atEnd.Position(), 3);
	EXPECT_EQ(atEnd.Read(buffer, 1), B_NOT_ALLOWED);
	BFile exclusive(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	EXPECT_EQ(exclusive.InitCheck(), B_NAME_IN_USE);
	BFile readOnly(path.c_str(), B_READ_ONLY);
	// The refused write and resize must leave the file alone: the last read of this test still
	// expects its 3 bytes.
	EXPECT_EQ(readOnly.Write("x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(readOnly.SetSize(0), B_NOT_ALLOWED);

	// One object goes from never set, through a failed SetTo, to a usable file, so an earlier
	// failure does not stick.
	BFile unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
	EXPECT_EQ(unset.SetTo(nullptr, B_READ_ONLY), B_BAD_VALUE);
	EXPECT_EQ(unset.SetTo(path.c_str(), B_READ_ONLY), B_OK);
	EXPECT_EQ(unset.Read(buffer, sizeof(buffer)), 3);
}

}	// namespace
