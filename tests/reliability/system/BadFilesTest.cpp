// The settings file and the list file as whatever stands at their paths:
// empty, binary garbage, 50 MiB, a NUL early, CR LF or LF line ends, a
// folder, a FIFO, no read permission, a device, a link to itself. tobrel starts every time without
// waiting on the file, its label and what it watches and closes are what
// the text it could read says, and it quits with status 0.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <OS.h>

#include "TobrelProgram.h"

namespace {

const char* const kBrowserListed = "NagApp1=application/x-vnd.Example-Browser";

// What stands at the file's path.
enum class Node {
	kFile,			// a regular file with the bytes
	kUnreadable,	// a regular file with the bytes and no read permission
	kFolder,
	kFifo,			// with nobody at its other end: opening it may block
	kLink,			// a symbolic link to the path the bytes give
};


// The bytes are made only when the case runs: two of them are 50 MiB.
struct FileCase {
	const char* name;
	Node node;
	std::function<std::string()> bytes;
};


// Seeded noise; without NUL bytes when asked, so that all of it is text.
std::string
Garbage(size_t size, bool withNul, uint32 seed)
{
	std::mt19937 random(seed);
	std::string bytes(size, '\0');
	for (char& c : bytes) {
		c = (char)random();
		if (!withNul && c == '\0')
			c = '\x01';
	}
	return bytes;
}


// 50 MiB of lines with no key in them, each ended as the file's lines are.
std::string
Filler(const char* lineEnd)
{
	const size_t kSize = 50u << 20;
	std::string line = "a line of filler that names no key at all, ";
	line += lineEnd;
	std::string text;
	text.reserve(kSize + line.size());
	while (text.size() < kSize)
		text += line;
	return text;
}


void
PutAtPath(const std::string& path, const FileCase& test)
{
	switch (test.node) {
		case Node::kFile:
		case Node::kUnreadable:
			ASSERT_TRUE(WriteWholeFile(path, test.bytes()));
			if (test.node == Node::kUnreadable) {
				ASSERT_EQ(chmod(path.c_str(), 0), 0);
			}
			break;
		case Node::kFolder:
			ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
			break;
		case Node::kFifo:
			ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
			break;
		case Node::kLink: {
			std::string target = test.bytes();
			if (target.empty())
				target = path;
			ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
			break;
		}
	}
}


// As root, a file without read permission is still readable; the program
// then runs without root's way around permissions.
std::vector<std::string>
LauncherFor(const FileCase& test)
{
	if (test.node == Node::kUnreadable && geteuid() == 0)
		return {BinaryPath("without_file_override")};
	return {};
}


template<typename Case>
class BadFileTest : public ::testing::TestWithParam<Case> {
protected:
	// Starts the program with the case's file in place and the other file
	// as given.
	void StartProgram(const char* name, const FileCase& file,
		const char* otherName, const std::string& otherBytes)
	{
		fSession.Environment().WriteConfigFile(otherName, otherBytes);
		PutAtPath(fSession.Environment().ConfigDir() + "/" + name, file);
		fProgram = std::make_unique<TobrelProgram>(fSession,
			TobrelLaunch::Through(LauncherFor(file)));
		if (!fProgram->Started() && !fProgram->Process().Running()) {
			std::optional<int> status = fProgram->Process().Wait(0);
			if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 77)
				GTEST_SKIP() << "cannot take root's file override away here";
		}
		ASSERT_TRUE(fProgram->Started())
			<< "no status window within the time\n" << fProgram->Errors();
	}

	// Starts the stand-in browser (which makes it the active application)
	// and waits until the watcher, if it scans the browser at all, has made
	// at least one whole scan of it: the second count request after the
	// browser came up starts the next scan.
	void StartBrowserAndLetTheWatcherWork(bool scanned)
	{
		fBrowser = std::make_unique<BrowserSim>(fSession, Concat({
			WindowArgs("Special offer"), WindowArgs("Special offe"),
			WindowArgs("News")}), -1);
		ASSERT_TRUE(fBrowser->Started());
		size_t mark = fBrowser->LogLines().size();
		if (scanned) {
			ASSERT_TRUE(WaitUntil([&] {
				int counts = 0;
				for (const std::string& line : fBrowser->LogLinesFrom(mark))
					counts += line == "PCNT Window";
				return counts >= 2;
			}, 30.0)) << "the watcher does not scan\n" << fProgram->Errors();
			return;
		}
		// Not listed: the watcher polls, and the browser hears nothing.
		int64 before = fProgram->WatcherProcessorTime();
		ASSERT_TRUE(WaitUntil([&] {
			return fProgram->WatcherProcessorTime() > before + 5000000;
		}, 30.0)) << "the watcher does not poll";
		EXPECT_EQ(fBrowser->LogLinesFrom(mark), std::vector<std::string>{});
	}

	TestSession fSession;
	std::unique_ptr<TobrelProgram> fProgram;
	std::unique_ptr<BrowserSim> fBrowser;
};


// The settings file: the label comes from the first AlwaysWuffer entry and
// the watched applications from the NagApp entries of the text read.
struct SettingsCase {
	FileCase file;
	const char* label;
	bool browserWatched;
};


void
PrintTo(const SettingsCase& c, std::ostream* out)
{
	*out << c.file.name;
}


const char* const kStart = "Start Wuffering";
const char* const kStop = "Stop Wuffering";


std::function<std::string()>
Text(const std::string& bytes)
{
	return [bytes] { return bytes; };
}


std::vector<SettingsCase>
SettingsCases()
{
	std::string lines = std::string("AlwaysWuffer=yes\n") + kBrowserListed + "\n";
	std::string valid = "Settings\n" + lines;
	return {
		{{"Empty", Node::kFile, Text("")}, kStart, false},
		{{"BinaryGarbage", Node::kFile,
			[] { return Garbage(64 << 10, true, 7); }}, kStart, false},
		{{"KeysAmidBinaryGarbage", Node::kFile, [lines] {
			return Garbage(64 << 10, false, 8) + "\n" + lines
				+ Garbage(64 << 10, false, 9);
		}}, kStop, true},
		{{"FiftyMebibytesKeysAtTheEnd", Node::kFile,
			[lines] { return Filler("\n") + lines; }}, kStop, true},
		// The text ends at the NUL: the entry before it counts, the one
		// after it does not.
		{{"NulEarly", Node::kFile, Text(std::string("Settings\n")
			+ kBrowserListed + "\n" + std::string(1, '\0')
			+ "AlwaysWuffer=yes\n")}, kStart, true},
		// The carriage return is part of every value: no "yes", no
		// signature.
		{{"CrLfLineEnds", Node::kFile, Text("Settings\r\nAlwaysWuffer=yes\r\n"
			+ std::string(kBrowserListed) + "\r\n")}, kStart, false},
		{{"LfLineEnds", Node::kFile, Text(valid)}, kStop, true},
		{{"Folder", Node::kFolder, Text("")}, kStart, false},
		{{"Fifo", Node::kFifo, Text("")}, kStart, false},
		{{"NoReadPermission", Node::kUnreadable, Text(valid)}, kStart, false},
		// A device that never ends, and a link to itself.
		{{"EndlessDevice", Node::kLink, Text("/dev/zero")}, kStart, false},
		{{"LinkLoop", Node::kLink, Text("")}, kStart, false},
	};
}


class SettingsFileTest : public BadFileTest<SettingsCase> {};


TEST_P(SettingsFileTest, StartsAndWatchesWhatTheTextSays)
{
	const SettingsCase& c = GetParam();
	ASSERT_NO_FATAL_FAILURE(StartProgram("tobrel.config", c.file, "wuffer.lst",
		kNagList));
	if (IsSkipped())
		return;
	EXPECT_EQ(fProgram->Label(), c.label);
	if (std::string(c.label) == kStart) {
		ASSERT_TRUE(fProgram->PressStartStop());
		ASSERT_TRUE(WaitUntil([&] { return fProgram->Label() == kStop; }, 10.0));
	}

	ASSERT_NO_FATAL_FAILURE(StartBrowserAndLetTheWatcherWork(c.browserWatched));
	std::vector<std::string> left = {"Special offe", "News"};
	if (!c.browserWatched)
		left.insert(left.begin(), "Special offer");
	EXPECT_EQ(fBrowser->WindowTitles(), left);
	EXPECT_EQ(fProgram->Counter(), c.browserWatched ? "1 Wuffered Windows"
		: "0 Wuffered Windows");
	EXPECT_TRUE(fProgram->ClosingEndsWithStatusZero(15.0));
}


INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest,
	::testing::ValuesIn(SettingsCases()),
	[](const auto& info) { return std::string(info.param.file.name); });


// The list file: which of the windows "Special offer", "Special offe" and
// "News" the title rules of the text read select. A rule value loses its
// last byte before the line feed, a carriage return with CR LF line ends.
struct ListCase {
	FileCase file;
	std::vector<std::string> left;
};


std::vector<ListCase>
ListCases()
{
	const std::vector<std::string> all = {"Special offer", "Special offe", "News"};
	const std::vector<std::string> nagClosed = {"Special offe", "News"};
	std::string rule = "TextCondition=Special offer\r\n";
	std::string valid = "Window rules\r\n" + rule;
	return {
		{{"Empty", Node::kFile, Text("")}, all},
		{{"BinaryGarbage", Node::kFile,
			[] { return Garbage(64 << 10, true, 17); }}, all},
		{{"KeysAmidBinaryGarbage", Node::kFile, [rule] {
			return Garbage(64 << 10, false, 18) + "\r\n" + rule
				+ Garbage(64 << 10, false, 19);
		}}, nagClosed},
		{{"FiftyMebibytesKeysAtTheEnd", Node::kFile,
			[rule] { return Filler("\r\n") + rule; }}, nagClosed},
		{{"NulEarly", Node::kFile, Text("Window rules\r\nTextCondition=News\r\n"
			+ std::string(1, '\0') + rule)}, {"Special offer", "Special offe"}},
		{{"CrLfLineEnds", Node::kFile, Text(valid)}, nagClosed},
		// With bare line feeds the value loses its "r".
		{{"LfLineEnds", Node::kFile,
			Text("Window rules\nTextCondition=Special offer\n")},
			{"Special offer", "News"}},
		{{"Folder", Node::kFolder, Text("")}, all},
		{{"Fifo", Node::kFifo, Text("")}, all},
		{{"NoReadPermission", Node::kUnreadable, Text(valid)}, all},
		{{"EndlessDevice", Node::kLink, Text("/dev/zero")}, all},
		{{"LinkLoop", Node::kLink, Text("")}, all},
	};
}


void
PrintTo(const ListCase& c, std::ostream* out)
{
	*out << c.file.name;
}


class ListFileTest : public BadFileTest<ListCase> {};


TEST_P(ListFileTest, StartsAndClosesWhatTheRulesSay)
{
	const ListCase& c = GetParam();
	ASSERT_NO_FATAL_FAILURE(StartProgram("wuffer.lst", c.file, "tobrel.config",
		ListingSettings(true)));
	if (IsSkipped())
		return;
	EXPECT_EQ(fProgram->Label(), kStop);

	ASSERT_NO_FATAL_FAILURE(StartBrowserAndLetTheWatcherWork(true));
	EXPECT_EQ(fBrowser->WindowTitles(), c.left);
	EXPECT_EQ(fProgram->Counter(), std::to_string(3 - c.left.size())
		+ " Wuffered Windows");
	EXPECT_TRUE(fProgram->ClosingEndsWithStatusZero(15.0));
}


INSTANTIATE_TEST_SUITE_P(Files, ListFileTest,
	::testing::ValuesIn(ListCases()),
	[](const auto& info) { return std::string(info.param.file.name); });

}	// namespace
