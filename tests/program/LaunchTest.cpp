// The real tobrel on the offscreen display: a second launch while one runs,
// the program file's resources after strip, and a nag window that is open
// already when the program starts watching at launch.
#include <algorithm>

#include <gtest/gtest.h>

#include <GraphicsDefs.h>
#include <Roster.h>

#include "ResourceFormat.h"
#include "ResourceReader.h"
#include "ScriptingRequests.h"
#include "TobrelProgram.h"

using kits::ResourceReader;

namespace {

struct SecondLaunchCase {
	const char* name;
	bool stripped;
};


class SecondLaunchTest : public ::testing::TestWithParam<SecondLaunchCase> {
protected:
	TestSession fSession;
};


// The program is single-launch: a second start of the same program file
// (also of a stripped copy, which reads its launch flags from itself as
// well) ends at once with status 0 and activates the one that runs.
TEST_P(SecondLaunchTest, EndsAtOnceAndActivatesTheFirst)
{
	std::string path = BinaryPath("tobrel");
	if (GetParam().stripped) {
		path = StrippedCopy(fSession.Environment());
		ASSERT_FALSE(path.empty()) << "strip failed";
	}
	TobrelProgram first(fSession, TobrelLaunch::OfFile(path));
	ASSERT_TRUE(first.Started()) << first.Errors();
	// Something else is active when the second launch comes.
	BrowserSim browser(fSession, {"--plain-window", "Elsewhere", "0", "0",
		"200", "100"}, 1);
	ASSERT_TRUE(browser.Started());
	ASSERT_TRUE(WaitUntil([&] { return !IsActive(first.Process().Pid()); }, 10.0));

	CommandResult second = RunCommand({path}, fSession.ChildEnvironment(), 15.0);
	EXPECT_FALSE(second.timedOut);
	EXPECT_EQ(second.status, 0) << second.err;

	EXPECT_TRUE(WaitUntil([&] { return IsActive(first.Process().Pid()); }, 10.0));
	EXPECT_TRUE(first.Process().Running());
	EXPECT_EQ(first.Label(), "Start Wuffering");
}


INSTANTIATE_TEST_SUITE_P(ProgramFile, SecondLaunchTest, ::testing::Values(
	SecondLaunchCase{"AsBuilt", false},
	SecondLaunchCase{"Stripped", true}),
	[](const auto& info) { return std::string(info.param.name); });


TEST(ProgramResourcesTest, SurviveStripWithBothIcons)
{
	TestEnvironment environment;
	std::string stripped = StrippedCopy(environment);
	ASSERT_FALSE(stripped.empty());

	CommandResult listed = RunCommand({BinaryPath("listres"), stripped}, {}, 20.0);
	ASSERT_EQ(listed.status, 0) << listed.err;
	const char* expected[] = {
		"'MIMS'       1  BEOS:APP_SIG                  37  "
			"\"application/x-vnd.kelvorsmidt-Tobrel\"\n",
		"'APPF'       1  BEOS:APP_FLAGS                 4  0\n",
		"'MIMS'       2  BEOS:TYPE                     35  "
			"\"application/x-vnd.Be-elfexecutable\"\n",
		"'ICON'     101  BEOS:L:STD_ICON             1024  \n",
		"'MICN'     101  BEOS:M:STD_ICON              256  \n",
	};
	for (const char* line : expected)
		EXPECT_NE(listed.out.find(line), std::string::npos) << line << listed.out;

	// Each icon is a shape on the transparent index: its corners are
	// transparent, and it has pixels of its own.
	ResourceReader reader;
	ASSERT_EQ(reader.SetTo(stripped.c_str()), B_OK);
	struct Icon { type_code type; const char* name; size_t side; };
	for (Icon icon : {Icon{'ICON', "BEOS:L:STD_ICON", 32},
			Icon{'MICN', "BEOS:M:STD_ICON", 16}}) {
		const kits::ProgramResource* resource = reader.Find(icon.type, icon.name);
		ASSERT_NE(resource, nullptr) << icon.name;
		const std::string& bits = resource->data;
		ASSERT_EQ(bits.size(), icon.side * icon.side) << icon.name;
		size_t last = icon.side - 1;
		EXPECT_EQ((uint8)bits[0], B_TRANSPARENT_8_BIT) << icon.name;
		EXPECT_EQ((uint8)bits[last], B_TRANSPARENT_8_BIT) << icon.name;
		EXPECT_EQ((uint8)bits[last * icon.side], B_TRANSPARENT_8_BIT) << icon.name;
		size_t opaque = std::count_if(bits.begin(), bits.end(),
			[](char index) { return (uint8)index != B_TRANSPARENT_8_BIT; });
		EXPECT_GT(opaque, bits.size() / 2) << icon.name;
	}
}


// Watching from launch with a listed browser that shows a nag window
// already: the watcher may reach it before the status window is shown, and
// its notice must still be counted, as it is only resumed once the window
// exists.
TEST(ProgramStartUpTest, NagWindowOpenAtLaunchIsClosedAndCounted)
{
	TestSession session;
	WriteTobrelFiles(session, ListingSettings(true));
	BrowserSim browser(session, Concat({WindowArgs("Special offer"),
		WindowArgs("News")}), 2);
	ASSERT_TRUE(browser.Started());

	TobrelProgram program(session);
	ASSERT_TRUE(program.Started()) << program.Errors();
	EXPECT_EQ(program.Label(), "Stop Wuffering");
	// Showing the status window made the program active; the browser is
	// the one to watch.
	ASSERT_TRUE(browser.Activate());
	EXPECT_TRUE(WaitUntil([&] {
		return browser.WindowTitles() == std::vector<std::string>{"News"};
	}, 20.0));
	EXPECT_TRUE(WaitUntil([&] {
		return program.CounterThroughHey() == "1 Wuffered Windows";
	}, 10.0)) << program.CounterThroughHey();
	EXPECT_TRUE(program.Process().Running()) << program.Errors();
}

} // namespace
