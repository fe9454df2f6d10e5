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
#ifndef COMPILED_WINDOW_RULES_H
#define COMPILED_WINDOW_RULES_H

#include <string>
#include <vector>

#include <Rect.h>
#include <String.h>

class CompiledWindowRules {
public:
	// No rules: every window stays open.
	CompiledWindowRules();
	// Compiles the rules; the text is not referred to afterwards.
	explicit CompiledWindowRules(const BString& listText);

	// The window test: true to close the window.
	bool ShouldClose(const char* title, BRect frame) const;

	// True when no exception spares the window, false when one does.
	bool CheckForExceptions(const char* title, BRect frame) const;

private:
	// Dimensions low to high, both included; empty when low > high.
	// 64 bits, so that lo + 1 and hi - 1 cannot overflow.
	struct Range {
		int64 low = INT64_MIN;
		int64 high = INT64_MAX;

		bool Contains(int32 value) const { return low <= value && value <= high; }
		void Intersect(const Range& other);
	};

	struct SizeRanges {
		Range width;
		Range height;

		bool Contains(int32 width, int32 height) const;
		void Intersect(const SizeRanges& other);
	};

	// Reads a size value "height<TAB>width"; false when it holds no tab.
	static bool _ParseSizeValue(const char* value, int32 length, SizeRanges* ranges);
	static Range _ParseSizeField(const char* field, int32 length);

	bool _TitleConditionMatches(const char* title) const;

	// Title condition values, ordered by length and then by bytes.
	std::vector<std::string> fTitles;
	bool fTitleWildcard = false;

	bool fHasSizeConditions = false;
	SizeRanges fSizeConditions;

	bool fHasSizeException = false;
	SizeRanges fSizeException;

	bool fHasTextException = false;
	std::string fTextException;
};

#endif // COMPILED_WINDOW_RULES_H
