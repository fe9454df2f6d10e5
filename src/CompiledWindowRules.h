// The window rules compiled once from the list text, answering for every
// title, frame and text exactly what a literal reading of the text answers
// (LiteralWindowRules, the reference form the tests hold it against), without
// searching the text and without allocating.
//
// What the rules amount to, and what is kept of them:
//
//	close = (a title condition matches, or the size conditions match)
//	        and no exception spares the window
//
//	title conditions	the set of values of the lines that are taken, and
//						whether one of them is the wildcard.
//	size conditions		every taken line must match and at least one must be
//						taken (the carry flag), so the lines fold into one
//						range of widths and one of heights: the intersection
//						of what each line's fields accept.
//	size exception		the ranges of the first taken line.
//	text exception		the value of the first taken line.
//
// Each size field accepts one range: an exact field N accepts [N, N], a
// range field lo-hi accepts [lo + 1, hi - 1].
//
// Every rule keeps the line of the list text it came from, so that Explain
// can tell which lines decided a window. Explain answers from the size
// condition lines one by one, in the order of the text, where ShouldClose
// answers from their fold; both give the same answer.
#ifndef COMPILED_WINDOW_RULES_H
#define COMPILED_WINDOW_RULES_H

#include <string>
#include <vector>

#include <Rect.h>
#include <String.h>

#include "ListRuleLine.h"
#include "SizeRanges.h"
#include "WindowVerdict.h"

class CompiledWindowRules {
public:
	// No rules: every window stays open.
	CompiledWindowRules();
	// Compiles the rules; the text is not referred to afterwards. With
	// lines, every occurrence of a rule key is recorded there as well, taken
	// or not, in the order of the text; their values point into the text.
	explicit CompiledWindowRules(const BString& listText,
		std::vector<ListRuleLine>* lines = nullptr);

	// The window test: true to close the window.
	bool ShouldClose(const char* title, BRect frame) const;

	// True when no exception spares the window, false when one does.
	bool CheckForExceptions(const char* title, BRect frame) const;

	// The window test with the lines that decided it.
	WindowVerdict Explain(const char* title, BRect frame) const;

	// The fold of the size condition lines: what a window must meet to
	// match the size conditions. False when no size condition is taken.
	bool GetSizeConditions(SizeRanges* ranges) const;

private:
	struct SizeLine {
		SizeRanges ranges;
		int32 line;
	};

	void _CompileTitleConditions(const BString& listText,
		std::vector<ListRuleLine>* lines);
	void _CompileSizeConditions(const BString& listText,
		std::vector<ListRuleLine>* lines);
	void _CompileSizeException(const BString& listText,
		std::vector<ListRuleLine>* lines);
	void _CompileTextException(const BString& listText,
		std::vector<ListRuleLine>* lines);

	bool _TitleConditionMatches(const char* title) const;
	// The first line, in text order, of a title condition the title meets.
	int32 _TitleConditionLine(const char* title, bool* wildcard) const;
	bool _SparedByText(const char* title) const;

	// Title condition values, ordered by length and then by bytes, and the
	// first line that holds each (apart, so that the search runs over the
	// values alone).
	std::vector<std::string> fTitles;
	std::vector<int32> fTitleLines;
	int32 fTitleWildcardLine = 0;

	// The taken size condition lines in text order, and their fold.
	std::vector<SizeLine> fSizeLines;
	SizeRanges fSizeConditions;

	int32 fSizeExceptionLine = 0;
	SizeRanges fSizeException;

	int32 fTextExceptionLine = 0;
	std::string fTextException;
};

#endif // COMPILED_WINDOW_RULES_H
