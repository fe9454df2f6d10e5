// The window test on one window, with the lines of the list text that
// decided it (lines count from 1; 0 stands for none), as
// CompiledWindowRules::Explain gives it.
//
//	close = (a title condition matches, or the size conditions match)
//	        and no exception spares the window
//
// The size stage runs only when no title condition matches. The exceptions
// are asked only when a rule matched: the size exception first, and the
// text exception when the size exception does not spare the window.
#ifndef WINDOW_VERDICT_H
#define WINDOW_VERDICT_H

#include <string>

#include "SizeRanges.h"

struct WindowVerdict {
	enum class Field { kNone, kWidth, kHeight };
	enum class Spared { kNo, kBySize, kByText };

	bool close = false;
	// The window's dimensions as the rules see them.
	int32 width = 0;
	int32 height = 0;

	// Title stage: the first taken title condition, in the order of the
	// text, that the title meets.
	int32 titleLine = 0;
	bool titleWildcard = false;		// that line's value is "*"

	// Size stage (when titleLine is 0): how many size condition lines are
	// taken, and the first of them, in the order of the text, that the
	// window fails, with the field that fails first (width before height)
	// and what that field accepts.
	bool sizeStageRun = false;
	int32 sizeLineCount = 0;
	int32 failedSizeLine = 0;
	Field failedField = Field::kNone;
	SizeRanges::Range failedRange;
	// When they all match: the first and the last taken size condition
	// line, and what they accept together.
	int32 firstSizeLine = 0;
	int32 lastSizeLine = 0;
	SizeRanges sizeConditions;

	// The exceptions in force, asked when a rule matched.
	bool exceptionsAsked = false;
	int32 sizeExceptionLine = 0;
	SizeRanges sizeException;
	int32 textExceptionLine = 0;
	std::string textException;		// its value
	Spared spared = Spared::kNo;

	bool RuleMatched() const
	{
		return titleLine > 0
			|| (sizeStageRun && sizeLineCount > 0 && failedSizeLine == 0);
	}
};

#endif // WINDOW_VERDICT_H
