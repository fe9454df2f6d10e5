// The window test on a realistic list, answered from the text each time
// (the baseline) against the compiled rules, over the same windows in the
// same run. The list has 30 title conditions, 10 size conditions and one
// exception of each kind, with CR LF line ends; the windows are mostly
// ordinary browser windows, a few pop-ups by title and a few by size.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "LiteralWindowRules.h"

namespace {

const char* const kTitleConditions[] = {
	"Special offer", "Register now!", "You have won!", "Congratulations",
	"Free download", "Limited time only", "Act now", "Casino bonus",
	"Click here", "Hot deals", "Subscribe to our newsletter", "Survey",
	"Advertisement", "Sponsored", "Best prices online", "Cheap flights",
	"Exclusive offer", "Last chance", "Winner announcement", "Claim your prize",
	"Download accelerator", "Toolbar installer", "Your computer is at risk",
	"System alert", "Dating near you", "Lottery results", "Weight loss secrets",
	"Work from home", "Credit score check", "Mobile ringtones",
};

const char* const kSizeConditions[] = {
	"100-400\t200-600", "110-390\t210-590", "120-380\t220-580", "130-370\t230-570",
	"140-360\t240-560", "150-350\t250-550", "-340\t260-540", "160-330\t-530",
	"170-320\t270-520", "180-310\t280-510",
};

std::string
ListText()
{
	std::string text = "Tobrel window rules\r\n";
	for (const char* title : kTitleConditions)
		text.append("TextCondition=").append(title).append("\r\n");
	for (const char* size : kSizeConditions)
		text.append("SizeCondition=").append(size).append("\r\n");
	text.append("SizeConditionException=0-60\t0-60\r\n");
	text.append("TextConditionException=Downloads\r\n");
	return text;
}

struct Window {
	const char* title;
	BRect frame;
};

std::vector<Window>
Windows()
{
	const char* ordinary[] = {
		"Tobrel - the pop-up closer for the desktop",
		"Inbox (3) - Mail",
		"Bug 4521: crash when opening the preferences - Issue tracker",
		"Weather forecast for the next ten days",
		"Downloads",
		"News from around the world - Front page",
		"Search results for \"window rules\"",
		"Documentation: scripting protocol, chapter 4",
		"Online banking - Account overview",
		"Photo gallery: summer 2001 (page 2 of 7)",
		"Forum - General discussion - Re: keyboard shortcuts",
		"Special offers",		// near miss of a condition
	};
	const BRect frames[] = {
		BRect(0, 0, 800, 600), BRect(20, 20, 1020, 760), BRect(100, 80, 400, 200),
		BRect(50, 50, 450, 300), BRect(10.5f, 10, 310.25f, 250.75f), BRect(0, 0, 40, 30),
	};
	std::vector<Window> windows;
	for (const char* title : ordinary) {
		for (const BRect& frame : frames)
			windows.push_back({title, frame});
	}
	// A few that a title condition matches.
	windows.push_back({"Special offer", BRect(0, 0, 500, 400)});
	windows.push_back({"Casino bonus", BRect(30, 30, 330, 230)});
	windows.push_back({"Mobile ringtones", BRect(0, 0, 50, 40)});
	windows.push_back({"Survey", BRect(0, 0, 1024, 768)});
	return windows;
}

template <typename Rules>
void
RunWindowTest(benchmark::State& state, const Rules& rules,
	const std::vector<Window>& windows)
{
	int64_t closed = 0;
	for (auto _ : state) {
		for (const Window& window : windows) {
			bool close = rules.ShouldClose(window.title, window.frame);
			benchmark::DoNotOptimize(close);
			closed += close;
		}
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)windows.size());
	state.counters["closed_per_pass"] = benchmark::Counter(
		(double)closed / state.iterations());
}

void
BM_WindowTestLiteral(benchmark::State& state)
{
	BString list(ListText().c_str());
	LiteralWindowRules rules(list);
	RunWindowTest(state, rules, Windows());
}

void
BM_WindowTestCompiled(benchmark::State& state)
{
	BString list(ListText().c_str());
	CompiledWindowRules rules(list);
	RunWindowTest(state, rules, Windows());
}

// What compiling costs, once after the list is loaded.
void
BM_CompileRules(benchmark::State& state)
{
	BString list(ListText().c_str());
	for (auto _ : state) {
		CompiledWindowRules rules(list);
		benchmark::DoNotOptimize(&rules);
	}
}

} // namespace

BENCHMARK(BM_WindowTestLiteral);
BENCHMARK(BM_WindowTestCompiled);
BENCHMARK(BM_CompileRules);

BENCHMARK_MAIN();
