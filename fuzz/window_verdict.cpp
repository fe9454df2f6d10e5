// Feeds arbitrary list texts, titles and frames to the compiled window rules
// and stops at the first input on which their explanation disagrees with
// them: the explained verdict (from the size condition lines one by one)
// must be the window test's answer (from their fold), the exceptions it
// names must be the exception test's, every line it names must be a taken
// rule line of the right key, and recording the rule lines must change no
// answer. The recorded lines must stand at the lines of their offsets, in
// the order of the text. The input's form: WindowTestInput.h.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "ListRuleLine.h"
#include "WindowTestInput.h"

namespace {

using Key = ListRuleLine::Key;
using Use = ListRuleLine::Use;


[[noreturn]] void
Fail(const char* what, const std::string& title, BRect frame)
{
	fprintf(stderr, "%s, for title \"%s\" frame (%g, %g, %g, %g)\n", what,
		title.c_str(), frame.left, frame.top, frame.right, frame.bottom);
	abort();
}


// The taken recorded line of the key at that line, if any.
bool
IsTakenLine(const std::vector<ListRuleLine>& lines, Key key, int32 line)
{
	return std::any_of(lines.begin(), lines.end(), [&](const ListRuleLine& l) {
		return l.key == key && l.use == Use::kTaken && l.line == line;
	});
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	WindowTestInput input(data, size);
	const BRect& frame = input.frame;
	const std::string& title = input.title;
	const BString& list = input.list;
	std::vector<ListRuleLine> lines;
	CompiledWindowRules recorded(list, &lines);
	CompiledWindowRules rules(list);

	bool close = rules.ShouldClose(title.c_str(), frame);
	bool notSpared = rules.CheckForExceptions(title.c_str(), frame);
	WindowVerdict verdict = rules.Explain(title.c_str(), frame);
	if (verdict.close != close)
		Fail("the explained verdict is not the window test's", title, frame);
	if (recorded.ShouldClose(title.c_str(), frame) != close
		|| recorded.CheckForExceptions(title.c_str(), frame) != notSpared)
		Fail("recording the rule lines changed an answer", title, frame);
	if (recorded.Explain(title.c_str(), frame).close != close)
		Fail("recording changed the explanation", title, frame);
	if (verdict.exceptionsAsked
		&& (verdict.spared == WindowVerdict::Spared::kNo) != notSpared)
		Fail("the explained exceptions are not the exception test's", title, frame);

	if (verdict.titleLine > 0
		&& !IsTakenLine(lines, Key::kTitleCondition, verdict.titleLine))
		Fail("the title line is no taken title condition", title, frame);
	for (int32 line : { verdict.failedSizeLine, verdict.firstSizeLine,
			verdict.lastSizeLine }) {
		if (line > 0 && !IsTakenLine(lines, Key::kSizeCondition, line))
			Fail("a size line is no taken size condition", title, frame);
	}
	if (verdict.sizeExceptionLine > 0
		&& !IsTakenLine(lines, Key::kSizeException, verdict.sizeExceptionLine))
		Fail("the size exception line is not taken", title, frame);
	if (verdict.textExceptionLine > 0
		&& !IsTakenLine(lines, Key::kTextException, verdict.textExceptionLine))
		Fail("the text exception line is not taken", title, frame);

	// Each recorded line at the line of its offset, in the order of the text.
	int32 previousMatch = -1;
	for (const ListRuleLine& line : lines) {
		int32 match = line.entry.match;
		if (match <= previousMatch || match >= list.Length())
			Fail("recorded lines out of order", title, frame);
		int32 expected = 1 + (int32)std::count(list.String(), list.String() + match, '\n');
		if (line.line != expected)
			Fail("a recorded line has the wrong line number", title, frame);
		previousMatch = match;
	}
	return 0;
}
