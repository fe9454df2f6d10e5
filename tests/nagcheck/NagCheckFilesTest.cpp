// nagcheck through its real command line on the two files: the report with
// a warning for every trap (at its line, with the value Tobrel really
// reads), the window test with the lines that decided, the command line's
// errors, and the hostile files that Tobrel survives.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

namespace {

// The worked example of the list file, lines ended by CR LF.
const char* const kExampleList =
	"Window rules\r\n"
	"TextCondition=Special offer\r\n"
	"TextCondition=Register now!\r\n"
	"SizeCondition=100-250\t200-400\r\n"
	"SizeConditionException=0-60\t0-60\r\n"
	"TextConditionException=Downloads\r\n";

// These are 9 + 17 + 42 = 68 bytes, a number the report test expects, so any edit here changes it.
// The first line is free text because a key at the very first byte is not read.
const char* const kExampleSettings =
	"Settings\n"
	"AlwaysWuffer=yes\n"
	"NagApp1=application/x-vnd.Example-Browser\n";


// True if a single line of text begins with start and holds all the parts, in any order. Parts
// spread over several lines do not count, and with no parts the beginning alone decides.
bool
HasLineWith(const std::string& text, const std::string& start,
	const std::vector<std::string>& parts)
{
	for (const std::string& line : LinesOf(text)) {
		// Searching backwards from position 0 can match only at the line's first byte, so the
		// indentation in start counts as well.
		if (line.rfind(start, 0) != 0)
			continue;
		bool all = true;
		for (const std::string& part : parts)
			all = all && line.find(part) != std::string::npos;
		if (all)
			return true;
	}
	return false;
}


// Runs nagcheck on files alone: no browser and no registrar are started, so the tests depend only
// on the bytes written into the configuration folder.
class NagCheckFilesTest : public testing::Test {
protected:
	// A std::string carries its length, so content with a NUL byte arrives whole.
	void Write(const char* name, const std::string& bytes)
	{
		fEnvironment.WriteConfigFile(name, bytes);
	}

	std::string PathOf(const char* name) const
	{
		return fEnvironment.ConfigDir() + "/" + name;
	}

	// A launcher, where given, stands before nagcheck's path and so becomes the program that is
	// started, with nagcheck as its argument.
	CommandResult NagCheck(const std::vector<std::string>& arguments,
		const std::vector<std::string>& launcher = {})
	{
		std::vector<std::string> argv = launcher;
		argv.push_back(BinaryPath("nagcheck"));
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		return RunCommand(argv, fEnvironment.ChildEnvironment(), 60.0);
	}

	TestEnvironment fEnvironment;
};

}	// namespace


// Pins the wording for files without a trap, where the status is 0 and standard error stays empty.
// The bounds are exclusive: 100-250 is reported as 101 to 249, and 0-60 as 1 to 59.
TEST_F(NagCheckFilesTest, ReportOfCleanFilesTellsWhatTheyMean)
{
	Write("tobrel.config", kExampleSettings);
	Write("wuffer.lst", kExampleList);
	CommandResult result = NagCheck({});
	EXPECT_EQ(result.status, 0) << result.out;
	EXPECT_EQ(result.err, "");
	for (const char* line : {
			"  68 bytes, all of them text (no NUL byte)",
			"  3 lines, each ended by a bare line feed (LF)",
			"  watching starts at launch: yes: line 2: AlwaysWuffer is \"yes\"",
			"    line 3: \"application/x-vnd.Example-Browser\"",
			"  6 lines, each ended by a carriage return and a line feed (CR LF)",
			"    line 2: title condition: the title is exactly \"Special offer\"",
			"    line 4: size condition: height 101 to 249 and width 201 to 399",
			"    line 5: size exception: spares height 1 to 59 and width 1 to 59",
			"    line 6: text exception: spares the title \"Downloads\"",
			"No warnings." }) {
		// Only the beginning of each line is compared, so the report may add words after it, but a
		// changed indent fails.
		EXPECT_TRUE(HasLineWith(result.out, line, {})) << line << "\n" << result.out;
	}
	EXPECT_TRUE(HasLineWith(result.out, "Settings file " + PathOf("tobrel.config"), {}));
	EXPECT_TRUE(HasLineWith(result.out, "List file " + PathOf("wuffer.lst"), {}));
}


// Every trap: the file, its bytes, the line the warning names and what it
// must say (the value Tobrel really reads among it). The other file is the
// clean example.
TEST_F(NagCheckFilesTest, EveryTrapIsAWarningAtItsLine)
{
	// Several cases follow from how many bytes the reader skips. A list value loses two bytes at
	// its line end, so "Special offer" before a bare line feed is read as "Special offe"; a
	// settings value loses one, so CR LF leaves a carriage return in it. After NagApp two bytes
	// are skipped, a digit and the equals sign, so "NagApp=application" yields "pplication".
	struct Case {
		const char* name;
		const char* file;
		// A std::string rather than a C string, because one case has a NUL byte in the middle and
		// keys after it.
		std::string bytes;
		int line;		// 0: about the whole file
		// All of these have to stand in the same warning line, not just somewhere in the report.
		std::vector<std::string> says;
	} cases[] = {
		{ "bare line feed in the list", "wuffer.lst",
			"Window rules\r\nTextCondition=Special offer\n", 2,
			{ "bare line feed", "the value is \"Special offe\"", "CR LF" } },
		{ "CR LF in the settings", "tobrel.config",
			"Settings\r\nNagApp1=application/x-vnd.Example-Browser\r\n", 2,
			{ "carriage return", "\"application/x-vnd.Example-Browser\\r\"",
				"bare line feed" } },
		{ "CR LF after AlwaysWuffer", "tobrel.config",
			"Settings\r\nAlwaysWuffer=yes\r\nNagApp1=x/y\n", 2,
			{ "\"yes\\r\" is not \"yes\"" } },
		{ "list key at the first byte", "wuffer.lst",
			"TextCondition=Popup\r\n", 1, { "very first byte", "free text" } },
		{ "settings key at the first byte", "tobrel.config",
			"AlwaysWuffer=yes\nNagApp1=x/y\n", 1, { "very first byte" } },
		{ "last line without a line end", "wuffer.lst",
			"Window rules\r\nTextCondition=Popup", 2, { "no line end" } },
		{ "indented title condition", "wuffer.lst",
			"Window rules\r\n  TextCondition=Popup\r\n", 2,
			{ "does not start its line", "(\"  \" stands before it)" } },
		{ "title condition in mid-line", "wuffer.lst",
			"Window rules\r\nold TextCondition=Popup\r\n", 2,
			{ "does not start its line", "\"old \"" } },
		{ "size value without a tab", "wuffer.lst",
			"Window rules\r\nSizeCondition=100 200\r\n", 2,
			{ "\"100 200\" holds no tab" } },
		{ "bound that matches nothing", "wuffer.lst",
			"Window rules\r\nSizeCondition=300-\t200\r\n", 2,
			{ "height field \"300-\" matches no height" } },
		{ "size conditions without a size in common", "wuffer.lst",
			"Window rules\r\nSizeCondition=120\t300\r\nSizeCondition=50\t50\r\n", 3,
			{ "no window can meet the size conditions" } },
		{ "second text exception", "wuffer.lst",
			"Window rules\r\nTextCondition=*\r\nTextConditionException=Downloads\r\n"
				"TextConditionException=Mail\r\n", 4,
			{ "only the first TextConditionException line (line 3) is read" } },
		{ "second size exception", "wuffer.lst",
			"Window rules\r\nTextCondition=*\r\nSizeConditionException=0-60\t0-60\r\n"
				"SizeConditionException=0-90\t0-90\r\n", 4,
			{ "only the first SizeConditionException line (line 3)" } },
		{ "second AlwaysWuffer", "tobrel.config",
			"Settings\nAlwaysWuffer=no\nAlwaysWuffer=yes\nNagApp1=x/y\n", 3,
			{ "only the first AlwaysWuffer (line 2) is read" } },
		{ "keys after a NUL byte", "wuffer.lst",
			std::string("Window rules\r\nTextCondition=A\r\n") + '\0'
				+ "\r\nTextCondition=B\r\n", 4,
			{ "never read", "NUL byte on line 3" } },
		{ "key inside another entry's value", "wuffer.lst",
			"Window rules\r\nTextCondition=Buy SizeCondition=1\t2\r\n", 2,
			{ "SizeCondition= stands inside the value of the TextCondition=" } },
		{ "second NagApp on one line", "tobrel.config",
			"Settings\nNagApp1=a/b NagApp2=c/d\n", 2,
			{ "a second NagApp on this line is never read" } },
		{ "NagApp with one separator byte", "tobrel.config",
			"Settings\nNagApp=application/x-vnd.Example-Browser\n", 2,
			{ "\"pplication/x-vnd.Example-Browser\"",
				"NagApp1=application/x-vnd.Example-Browser" } },
		{ "key in other letters", "wuffer.lst",
			"Window rules\r\ntextcondition=Popup\r\n", 2,
			{ "keys are case-sensitive" } },
		{ "yes in other letters", "tobrel.config",
			"Settings\nAlwaysWuffer=Yes\nNagApp1=x/y\n", 2,
			{ "\"Yes\", not exactly \"yes\"" } },
		{ "text exception spares everything", "wuffer.lst",
			"Window rules\r\nTextCondition=Popup\r\nTextConditionException=*\r\n", 3,
			{ "spares every window" } },
		{ "no rule", "wuffer.lst", "Window rules\r\n", 0,
			{ "no title condition and no size condition is read" } },
		{ "no application", "tobrel.config", "Settings\nAlwaysWuffer=yes\n", 0,
			{ "no NagApp entry is read" } },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		bool list = std::string(test.file) == "wuffer.lst";
		// Both files are written anew for each case, the other one from the clean example, so no
		// trap of an earlier case is left and the status 1 comes from this case's file.
		Write("wuffer.lst", list ? test.bytes : kExampleList);
		Write("tobrel.config", list ? kExampleSettings : test.bytes);
		CommandResult result = NagCheck({});
		EXPECT_EQ(result.status, 1) << result.out;
		std::string where = PathOf(test.file)
			+ (test.line > 0 ? ":" + std::to_string(test.line) : "")
			+ ": warning: ";
		EXPECT_TRUE(HasLineWith(result.out, where, test.says)) << result.out;
	}
}


// Neither file is written. Each absence gets its own warning with its own consequence, and the
// status is 1, as for other warnings, not 2.
TEST_F(NagCheckFilesTest, MissingFilesAreWarnings)
{
	CommandResult result = NagCheck({});
	EXPECT_EQ(result.status, 1);
	EXPECT_TRUE(HasLineWith(result.out, PathOf("tobrel.config")
		+ ": warning: there is no such file", { "watches no application" }))
		<< result.out;
	EXPECT_TRUE(HasLineWith(result.out, PathOf("wuffer.lst")
		+ ": warning: there is no such file", { "closes no window" }))
		<< result.out;
}


// The worked example through --title and --frame: the first word is the
// verdict, then the lines that decided, each with FILE:LINE.
TEST_F(NagCheckFilesTest, WindowTestTellsTheLinesThatDecided)
{
	Write("tobrel.config", kExampleSettings);
	Write("wuffer.lst", kExampleList);
	// The frame is left, top, right, bottom. "10,10,210,110" is 200 wide and stays open, as the
	// range starts at 201. "0.5,0,300.4,100" is 299.9 wide and counts as 299. A title match
	// suffices without a size match: the first case closes at width 500, outside the size
	// condition.
	struct Case {
		const char* title;
		const char* frame;
		const char* verdict;
		std::vector<std::string> lines;
	} cases[] = {
		{ "Special offer", "0,0,500,400", "close", {
			"  window \"Special offer\": width 500, height 400",
			"  wuffer.lst:2: title condition: the title is exactly \"Special offer\"",
			"  wuffer.lst:5: size exception: does not spare it: width 500 is not 1 to 59",
			"  wuffer.lst:6: text exception: does not spare it: the title is not "
				"\"Downloads\"" } },
		{ "Special offer", "0,0,50,40", "keep", {
			"  wuffer.lst:2: title condition: the title is exactly \"Special offer\"",
			"  wuffer.lst:5: size exception: spares it: width 50 is 1 to 59 and "
				"height 40 is 1 to 59" } },
		{ "News", "0,0,300,150", "close", {
			"  title stage: no title condition matches",
			"  wuffer.lst:4: size condition: width 300 is 201 to 399 and height 150 "
				"is 101 to 249" } },
		{ "Downloads", "0,0,300,150", "keep", {
			"  wuffer.lst:4: size condition: width 300 is 201 to 399 and height 150 "
				"is 101 to 249",
			"  wuffer.lst:6: text exception: spares it: the title is \"Downloads\"" } },
		{ "News", "10,10,210,110", "keep", {
			"  wuffer.lst:4: size condition: width 200 is not 201 to 399, so the "
				"size conditions do not match",
			"  no rule matches, so the window stays open" } },
		// Fractions are cut toward zero.
		{ "News", "0.5,0,300.4,100", "keep", {
			"  window \"News\": width 299, height 100" } },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.title) + " " + test.frame);
		CommandResult result = NagCheck({"--title", test.title, "--frame", test.frame});
		// The status is 0 for close and for keep alike, so a caller has to read the verdict from
		// the first line.
		EXPECT_EQ(result.status, 0);
		std::vector<std::string> lines = LinesOf(result.out);
		// Stops this test before lines[0] is read if nagcheck printed nothing.
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines[0], test.verdict) << result.out;
		// Each line is looked for on its own, so neither the order of the deciding lines nor
		// additional ones are checked.
		for (const std::string& line : test.lines)
			EXPECT_TRUE(HasLineWith(result.out, line, {})) << line << "\n" << result.out;
	}
}


// The bare line feed costs the value its last letter, so the rule reads "Popu" and the window of
// that title is closed. The warning goes to standard error, which leaves the verdict first on
// standard output, and the status stays 0 where the plain report would give 1.
TEST_F(NagCheckFilesTest, WindowTestPutsTheWarningsOnStandardError)
{
	Write("tobrel.config", kExampleSettings);
	Write("wuffer.lst", "Window rules\nTextCondition=Popup\n");
	CommandResult result = NagCheck({"--title", "Popu", "--frame", "0,0,10,10"});
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(LinesOf(result.out).at(0), "close");
	EXPECT_TRUE(HasLineWith(result.err, PathOf("wuffer.lst") + ":2: warning: ",
		{ "\"Popu\"" })) << result.err;
}


TEST_F(NagCheckFilesTest, WrongCommandLinesExitTwo)
{
	// Covers an unknown option, a missing value, a title or frame without the other, frames with
	// three or five numbers or with something that is no finite number, a window test mixed with
	// --app, and team or application values that cannot name anything.
	const std::vector<std::string> cases[] = {
		{ "--bogus" },
		{ "--title" },
		{ "--title", "Popup" },
		{ "--frame", "0,0,10,10" },
		{ "--title", "Popup", "--frame", "0,0,10" },
		{ "--title", "Popup", "--frame", "a,b,c,d" },
		{ "--title", "Popup", "--frame", "0,0,10,10,5" },
		{ "--title", "Popup", "--frame", "0,0,nan,10" },
		{ "--title", "Popup", "--frame", "0,0,10,10", "--app", "a/b" },
		{ "--team", "0" },
		{ "--team", "twelve" },
		{ "--app", "" },
	};
	for (const std::vector<std::string>& arguments : cases) {
		SCOPED_TRACE(arguments.back());
		CommandResult result = NagCheck(arguments);
		EXPECT_EQ(result.status, 2);
		// An empty standard output keeps a script from taking part of a message for a verdict.
		EXPECT_EQ(result.out, "");
		EXPECT_NE(result.err.find("nagcheck: "), std::string::npos) << result.err;
	}
}


// What Tobrel survives at the files' paths, nagcheck reads without blocking
// or crashing, and says what it found.
TEST_F(NagCheckFilesTest, HostileFilesAreReportedNotFeared)
{
	// 50 x 1048576 = 52428800, the byte count the report has to show for this case.
	const size_t kFiftyMebibytes = 50u << 20;
	struct Case {
		const char* name;
		int status;
		const char* says;
	} cases[] = {
		{ "empty", 1, "0 bytes: empty" },
		{ "binary", 1, "its text ends at the NUL byte" },
		{ "fifty mebibytes", 1, "52428800 bytes, all of them text" },
		{ "folder", 1, "it is a folder" },
		{ "fifo", 1, "no regular file" },
		{ "unreadable", 1, "permission denied" },
		{ "endless device", 1, "no regular file" },
		{ "link to itself", 1, "cannot be opened or read" },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Each case gets a fresh folder, since a folder, pipe or link left at the path would get
		// in the way of the next case.
		TestEnvironment environment;
		std::vector<std::string> launcher;
		// Both files are made hostile in the same way, so neither reader is covered by a good file
		// beside it.
		for (const char* name : { "tobrel.config", "wuffer.lst" }) {
			std::string path = environment.ConfigDir() + "/" + name;
			std::string kind = test.name;
			if (kind == "empty") {
				environment.WriteConfigFile(name, "");
			} else if (kind == "binary") {
				std::string bytes(64 << 10, '\0');
				for (size_t i = 0; i < bytes.size(); i++)
					bytes[i] = (char)(i * 7919 % 251);
				environment.WriteConfigFile(name, bytes);
			} else if (kind == "fifty mebibytes") {
				std::string line = "a line of filler that names no key at all\r\n";
				std::string bytes;
				bytes.reserve(kFiftyMebibytes);
				// Whole lines of 43 bytes are added while they fit: 1219274 of them make 52428782
				// bytes, and the append below fills the last 18 with x to reach the exact size.
				while (bytes.size() + line.size() <= kFiftyMebibytes)
					bytes += line;
				bytes.append(kFiftyMebibytes - bytes.size(), 'x');
				environment.WriteConfigFile(name, bytes);
			} else if (kind == "folder") {
				ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
			} else if (kind == "fifo") {
				// Opening a pipe for reading normally blocks until somebody opens it for writing,
				// which nobody does here. A plain open would hang until the time limit.
				ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
			} else if (kind == "unreadable") {
				environment.WriteConfigFile(name, kExampleSettings);
				// The content is valid settings text, so only the missing permission can cause the
				// failure.
				ASSERT_EQ(chmod(path.c_str(), 0), 0);
				// As root, without root's way around the permission bits.
				if (geteuid() == 0)
					launcher = { BinaryPath("without_file_override") };
			} else if (kind == "endless device") {
				// Reading this device never reaches an end, so a reader that went on to the end of
				// the file would not finish.
				ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
			} else {
				// A link may be made to a target that does not exist yet, so this succeeds;
				// opening it then fails because following it never ends.
				ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
			}
		}
		std::vector<std::string> argv = launcher;
		argv.push_back(BinaryPath("nagcheck"));
		CommandResult result = RunCommand(argv, environment.ChildEnvironment(), 60.0);
		// Checked before the status, so that a blocked or endless read shows up as such.
		ASSERT_FALSE(result.timedOut);
		if (result.status == 77)
			continue;	// the permission override cannot be dropped here
		EXPECT_EQ(result.status, test.status) << result.out << result.err;
		EXPECT_NE(result.out.find(test.says), std::string::npos) << result.out;
		// The window test still answers.
		argv.insert(argv.end(), { "--title", "Popup", "--frame", "0,0,10,10" });
		// The same launcher and files are used again, now with a window to judge.
		result = RunCommand(argv, environment.ChildEnvironment(), 60.0);
		EXPECT_EQ(result.status, 0);
		// No title or size condition can be read from any of these files, so the verdict has to be
		// keep.
		EXPECT_EQ(LinesOf(result.out).at(0), "keep");
	}
}
