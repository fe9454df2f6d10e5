/*
 * Tells a WindowVerdict in words, in full through Steps() or as one short phrase through
 * Deciding(). Nothing is tested against the rules again to reach a verdict: the line numbers in
 * it, where 0 stands for none, and its spared field choose the wording. Both methods follow the
 * same precedence, in which a matching title leaves the size stage out and a size exception that
 * spares the window ends the matter before the text exception.
 */
#include "VerdictWords.h"

#include "ByteText.h"
#include "ListFileKeys.h"
#include "RuleWords.h"

namespace {

using Field = WindowVerdict::Field;
using Spared = WindowVerdict::Spared;


std::string
FailedField(const WindowVerdict& verdict)
{
	// Any field but kWidth is worded as the height, so this is called only once failedSizeLine
	// shows that a size condition failed.
	bool width = verdict.failedField == Field::kWidth;
	return std::string(width ? "width " : "height ")
		+ std::to_string(width ? verdict.width : verdict.height) + " is not "
		+ RuleWords::Range(verdict.failedRange);
}

}	// namespace


VerdictWords::VerdictWords(const std::string& listName)
	:
	fListName(listName)
{
}


std::string
VerdictWords::_At(int32 line) const
{
	return fListName + ":" + std::to_string(line) + ": ";
}


std::string
VerdictWords::_SizeLines(const WindowVerdict& verdict) const
{
	if (verdict.firstSizeLine == verdict.lastSizeLine)
		return _At(verdict.firstSizeLine) + "size condition";
	return fListName + ":" + std::to_string(verdict.firstSizeLine) + "-"
		+ std::to_string(verdict.lastSizeLine) + ": size conditions";
}


std::string
VerdictWords::_SizeStage(const WindowVerdict& verdict) const
{
	if (verdict.sizeLineCount == 0)
		return "size stage: no size condition";
	// One failed condition settles the stage, so its line is named alone. Otherwise the window is
	// shown against sizeConditions, the ranges that all the lines accept together.
	if (verdict.failedSizeLine > 0) {
		return _At(verdict.failedSizeLine) + "size condition: "
			+ FailedField(verdict) + ", so the size conditions do not match"
			+ (verdict.sizeLineCount > 1 ? " (a window must meet every one)" : "");
	}
	std::string test = RuleWords::SizeTest(verdict.sizeConditions,
		verdict.width, verdict.height);
	if (verdict.sizeLineCount == 1)
		return _SizeLines(verdict) + ": " + test;
	return _SizeLines(verdict) + ": all " + std::to_string(verdict.sizeLineCount)
		+ " lines match (together they accept " + test + ")";
}


std::vector<std::string>
VerdictWords::Steps(const WindowVerdict& verdict, const char* title) const
{
	std::vector<std::string> steps;
	// A title condition matches the exact title, so the window's own title can stand for the
	// condition's value; just the wildcard needs its own words.
	if (verdict.titleLine > 0) {
		steps.push_back(_At(verdict.titleLine) + "title condition: "
			+ (verdict.titleWildcard ? std::string("every title (\"*\")")
				: RuleWords::Title(title)));
	} else {
		steps.push_back("title stage: no title condition matches");
		steps.push_back(_SizeStage(verdict));
	}
	if (!verdict.RuleMatched()) {
		steps.push_back("no rule matches, so the window stays open");
		return steps;
	}

	if (verdict.sizeExceptionLine > 0) {
		bool spares = verdict.spared == Spared::kBySize;
		steps.push_back(_At(verdict.sizeExceptionLine) + "size exception: "
			+ (spares ? "spares it: " : "does not spare it: ")
			+ RuleWords::SizeTest(verdict.sizeException, verdict.width,
				verdict.height));
		// The text exception has no say once the size exception spares the window, so no step is
		// written for it.
		if (spares)
			return steps;
	}
	if (verdict.textExceptionLine > 0) {
		bool spares = verdict.spared == Spared::kByText;
		std::string how;
		if (verdict.textException == kWildcardTitle)
			how = "spares it: it spares every window (\"*\")";
		else if (spares)
			how = "spares it: the title is " + ByteText::Quoted(verdict.textException);
		else
			how = "does not spare it: the title is not "
				+ ByteText::Quoted(verdict.textException);
		steps.push_back(_At(verdict.textExceptionLine) + "text exception: " + how);
	}
	// Said only when neither exception has a line; otherwise the steps above already tell how each
	// one turned out.
	if (verdict.sizeExceptionLine == 0 && verdict.textExceptionLine == 0)
		steps.push_back("no exception spares it");
	return steps;
}


std::string
VerdictWords::Deciding(const WindowVerdict& verdict) const
{
	if (verdict.spared == Spared::kBySize)
		return _At(verdict.sizeExceptionLine) + "spared by the size exception";
	if (verdict.spared == Spared::kByText)
		return _At(verdict.textExceptionLine) + "spared by the text exception";
	if (verdict.titleLine > 0)
		return _At(verdict.titleLine) + "title condition";
	// No title line is left at this point, so a matched rule means that the size conditions
	// matched.
	if (verdict.RuleMatched())
		return _SizeLines(verdict);
	if (verdict.failedSizeLine > 0)
		return _At(verdict.failedSizeLine) + "size condition not met: "
			+ FailedField(verdict);
	return "no rule matches";
}
