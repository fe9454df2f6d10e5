/*
 * Puts size ranges, title values and rule keys into the phrases that reports and verdicts are
 * built from; Size() and SizeTest() both word their numbers through Range(), so a range reads the
 * same everywhere.
 */
#include "RuleWords.h"

#include "ByteText.h"
#include "ListFileKeys.h"


std::string
RuleWords::Range(const SizeRanges::Range& range)
{
	if (range.IsEmpty())
		return "none";
	// Both ends belong to the range, so equal ends mean one accepted number: 120 to 120 is written
	// "120".
	if (range.low == range.high)
		return std::to_string((long long)range.low);
	return std::to_string((long long)range.low) + " to "
		+ std::to_string((long long)range.high);
}


std::string
RuleWords::Size(const SizeRanges& size)
{
	std::string height = size.height.IsEmpty() ? "no height"
		: "height " + Range(size.height);
	std::string width = size.width.IsEmpty() ? "no width"
		: "width " + Range(size.width);
	return height + " and " + width;
}


std::string
RuleWords::SizeTest(const SizeRanges& size, int32 width, int32 height)
{
	std::string widthText = "width " + std::to_string(width);
	std::string heightText = "height " + std::to_string(height);
	// Width is tested first and a failure returns at once, so when both fail only the width is
	// named: 300 by 300 against 1 to 59 gives "width 300 is not 1 to 59".
	if (!size.width.Contains(width))
		return widthText + " is not " + Range(size.width);
	if (!size.height.Contains(height))
		return heightText + " is not " + Range(size.height);
	return widthText + " is " + Range(size.width) + " and " + heightText
		+ " is " + Range(size.height);
}


std::string
RuleWords::Title(std::string_view value)
{
	if (value == kWildcardTitle)
		return "every title (\"*\")";
	return "the title is exactly " + ByteText::Quoted(value);
}


const char*
RuleWords::KeyText(ListRuleLine::Key key)
{
	// There is no default label, so a compiler that checks enum switches can point at a key added
	// without its text; the return below serves values outside the enum.
	switch (key) {
		case ListRuleLine::Key::kTitleCondition:
			return kTextConditionKey;
		case ListRuleLine::Key::kSizeCondition:
			return kSizeConditionKey;
		case ListRuleLine::Key::kSizeException:
			return kSizeExceptionKey;
		case ListRuleLine::Key::kTextException:
			return kTextExceptionKey;
	}
	return "";
}


const char*
RuleWords::KindName(ListRuleLine::Key key)
{
	switch (key) {
		case ListRuleLine::Key::kTitleCondition:
			return "title condition";
		case ListRuleLine::Key::kSizeCondition:
			return "size condition";
		case ListRuleLine::Key::kSizeException:
			return "size exception";
		case ListRuleLine::Key::kTextException:
			return "text exception";
	}
	return "";
}
