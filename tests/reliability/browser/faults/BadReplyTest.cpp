// Replies that are of the wrong type, lack their field, are errors, come
// under another code or are no reply at all, at each request of the scan,
// and window counts that are not the real one. Each fault skips what the
// watcher's failure rules say and nothing more: the first scan's requests
// (from the browser's request log), the windows left open and the counter
// show it. A reply's code is never examined, so a right field under another
// code is no fault.
#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserLog.h"
#include "TobrelProgram.h"

namespace {

const char* const kNag = "Special offer";

struct BadReplyCase {
	std::string name;
	std::vector<std::string> browserArgs;
	std::vector<std::string> firstScan;
	std::vector<std::string> titlesLeft;
	long counter;
};


// ctest shows each case by its name.
void
PrintTo(const BadReplyCase& c, std::ostream* out)
{
	*out << c.name;
}


std::vector<std::string>
Suites(int32 index)
{
	return {"SUIT Window[" + std::to_string(index) + "]"};
}


// Suites and title, no frame.
std::vector<std::string>
UpToTitle(int32 index)
{
	std::vector<std::string> lines = BrowserWindowRequests(index);
	lines.pop_back();
	return lines;
}


// Four windows: a nag, the nag that answers badly, a window that is no nag,
// and a nag. The count is four, whatever the fault (a bad count reply
// aside).
std::vector<std::string>
FourWindows(const std::vector<std::string>& badNag)
{
	return Concat({WindowArgs(kNag), badNag, WindowArgs("News"),
		WindowArgs(kNag)});
}


// The scan of the four windows when every nag is closed: at index 0 the
// first nag and then the second, each moving the windows behind it up one
// place; News stays at 0; the last nag is closed at index 1; the indices
// that are gone fail at their suites.
std::vector<std::string>
ScanClosingAllNags()
{
	return Concat({{"PCNT Window"}, ClosedWindowRequests(0), ClosedWindowRequests(0),
		BrowserWindowRequests(0), ClosedWindowRequests(1), Suites(1), Suites(2), Suites(3)});
}


// The scan when the bad nag's index is given up after the request in
// failed: it stays at 0, News is examined at 1, the last nag is closed at
// 2.
std::vector<std::string>
ScanSkippingTheBadNag(const std::vector<std::string>& failed)
{
	return Concat({{"PCNT Window"}, ClosedWindowRequests(0), failed,
		BrowserWindowRequests(1), ClosedWindowRequests(2), Suites(2), Suites(3)});
}


std::vector<BadReplyCase>
Cases()
{
	const char* kinds[] = {"wrong-type", "no-field", "error", "no-reply",
		"other-code"};
	std::vector<BadReplyCase> cases;
	for (const char* kind : kinds) {
		bool fault = std::string(kind) != "other-code";
		std::string suffix = std::string("_") + kind;
		for (char& c : suffix) {
			if (c == '-')
				c = '_';
		}

		// A count that cannot be read ends the scan at once.
		cases.push_back({"Count" + suffix,
			Concat({{"--bad-reply", "count", kind}, FourWindows(WindowArgs(kNag))}),
			fault ? std::vector<std::string>{"PCNT Window"} : ScanClosingAllNags(),
			fault ? std::vector<std::string>{kNag, kNag, "News", kNag}
				: std::vector<std::string>{"News"},
			fault ? 0 : 3});

		struct PerWindow {
			const char* request;
			std::vector<std::string> failed;
		} perWindow[] = {
			{"suites", Suites(0)},
			{"title", UpToTitle(0)},
			{"frame", BrowserWindowRequests(0)},
		};
		for (const PerWindow& request : perWindow) {
			std::string name = request.request;
			name[0] = (char)toupper(name[0]);
			cases.push_back({name + suffix,
				FourWindows({"--bad-window", request.request, kind, kNag,
					"0", "0", "400", "300"}),
				fault ? ScanSkippingTheBadNag(request.failed) : ScanClosingAllNags(),
				fault ? std::vector<std::string>{kNag, "News"}
					: std::vector<std::string>{"News"},
				fault ? 2 : 3});
		}

		// The quit reply is not examined: the window went, the scan goes on
		// as for any closed window.
		cases.push_back({"Quit" + suffix,
			FourWindows({"--bad-window", "quit", kind, kNag, "0", "0", "400",
				"300"}),
			ScanClosingAllNags(), {"News"}, 3});
	}

	// Counts that are not the real one: the scan goes by the count it got.
	std::vector<std::string> fourNags = FourWindows(WindowArgs(kNag));
	cases.push_back({"ClaimedCountZero",
		Concat({{"--claim-count", "0"}, fourNags}), {"PCNT Window"},
		{kNag, kNag, "News", kNag}, 0});
	cases.push_back({"ClaimedCountNegative",
		Concat({{"--claim-count", "-2147483648"}, fourNags}), {"PCNT Window"},
		{kNag, kNag, "News", kNag}, 0});
	cases.push_back({"ClaimedCountOne",
		Concat({{"--claim-count", "1"}, fourNags}),
		Concat({{"PCNT Window"}, ClosedWindowRequests(0), ClosedWindowRequests(0), BrowserWindowRequests(0)}),
		{"News", kNag}, 2});
	cases.push_back({"ClaimedCountBeyondTheWindows",
		Concat({{"--claim-count", "6"}, fourNags}),
		Concat({ScanClosingAllNags(), Suites(4), Suites(5)}), {"News"}, 3});
	return cases;
}


class BadReplyTest : public ::testing::TestWithParam<BadReplyCase> {
protected:
	TestSession fSession;
};


TEST_P(BadReplyTest, FaultSkipsOnlyWhatItMust)
{
	const BadReplyCase& c = GetParam();
	WriteTobrelFiles(fSession, ListingSettings(false));
	TobrelProgram program(fSession);
	ASSERT_TRUE(program.Started()) << program.Errors();
	// The faults are for the watcher; the test's own requests get the
	// true answers.
	BrowserSim browser(fSession, Concat({{"--hostile-to", kTobrelSignature},
		c.browserArgs}), 4);
	ASSERT_TRUE(browser.Started());
	size_t mark = browser.LogLines().size();

	ASSERT_TRUE(program.PressStartStop());
	// The first scan is over once the second has begun; until then the
	// test sends the browser nothing, so the log holds the watcher's alone.
	auto counts = [&] {
		std::vector<std::string> lines = browser.LogLinesFrom(mark);
		return std::count(lines.begin(), lines.end(), "PCNT Window");
	};
	ASSERT_TRUE(WaitUntil([&] { return counts() >= 2; }, 20.0))
		<< program.Errors();
	EXPECT_EQ(FirstScan(browser.LogLinesFrom(mark)), c.firstScan);

	EXPECT_TRUE(WaitUntil([&] {
		return CounterNumber(program.Counter()) == c.counter;
	}, 10.0)) << program.Counter();
	// Later polls change nothing.
	snooze(200000);
	EXPECT_EQ(CounterNumber(program.Counter()), c.counter);
	EXPECT_EQ(browser.WindowTitles(), c.titlesLeft);
	EXPECT_TRUE(program.Process().Running()) << program.Errors();
}


INSTANTIATE_TEST_SUITE_P(Faults, BadReplyTest, ::testing::ValuesIn(Cases()),
	[](const auto& info) { return info.param.name; });

} // namespace
