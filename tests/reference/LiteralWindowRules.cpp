/*
 * Decides whether a window is to be closed by walking the list text with KeyLineLookup, titles
 * first and sizes only if no title closed it. Both stages hand a match to CheckForExceptions,
 * which makes its own walks and has the last word. Each value is copied out of the text before it
 * is split or compared. Nothing is kept between calls, so the answer depends on the text, the
 * title and the frame alone.
 */
#include "LiteralWindowRules.h"

#include <cstdlib>
#include <cstring>

#include "DecimalField.h"
#include "KeyLineLookup.h"
#include "ListFileKeys.h"
#include "WindowDimensions.h"

namespace {

const KeyLineLookup::Extent kListExtent = KeyLineLookup::Extent::kBeforeLastByte;

// strtol on the field's own copy, so it cannot read past the field.
int32
ReadNumber(const BString& field)
{
	return DecimalField::Saturate(strtol(field.String(), nullptr, 10));
}


bool
SizeFieldMatches(const BString& field, int32 dimension)
{
	// The first dash splits the field, and an empty side reads as 0: "-5" means 0 < D < 5, while
	// "100-" asks for D above 100 and below 0, which nothing meets.
	int32 dash = field.FindFirst(kRangeSeparator);
	if (dash < 0)
		return dimension == ReadNumber(field);
	BString low(field);
	low.Truncate(dash);
	BString high;
	field.CopyInto(high, dash + 1, field.Length() - dash - 1);
	return ReadNumber(low) < dimension && dimension < ReadNumber(high);
}


// Splits a size value at its first tab: the height field before it, the
// width field (further tabs included) after it. False without a tab.
bool
SplitSizeValue(const BString& value, BString& height, BString& width)
{
	int32 tab = value.FindFirst(kSizeFieldSeparator);
	if (tab < 0)
		return false;
	height.SetTo(value.String(), tab);
	value.CopyInto(width, tab + 1, value.Length() - tab - 1);
	return true;
}


bool
TitleMatches(const BString& value, const char* title)
{
	return strcmp(value.String(), title) == 0
		|| strcmp(value.String(), kWildcardTitle) == 0;
}

} // namespace


LiteralWindowRules::LiteralWindowRules(const BString& listText)
	:
	fText(listText)
{
}


bool
LiteralWindowRules::ShouldClose(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	bool close = false;
	KeyLineLookup::Entry entry;
	BString value;

	KeyLineLookup titleConditions(fText, kTextConditionKey,
		kTextConditionValueOffset, kListExtent);
	while (titleConditions.Next(&entry)) {
		// A key found in the middle of a line is no title condition. The size stage below makes no
		// such check.
		if (fText.ByteAt(entry.match - 1) != '\n')
			continue;
		fText.CopyInto(value, entry.valueStart, entry.valueLength);
		// The exception test gets the same title and frame for every matching line, so each match
		// sets the same answer and the loop needs no early exit.
		if (TitleMatches(value, title))
			close = CheckForExceptions(title, frame);
	}
	if (close)
		return true;

	WindowDimensions size(frame);
	// Declared outside the loop because it spans all the lines. With "300<TAB>400" and then
	// "100<TAB>200", a window 400 wide and 300 high matches the first line, but width 200 on the
	// second clears carry and close, and the answer is false.
	bool carry = true;
	BString height;
	BString width;
	KeyLineLookup sizeConditions(fText, kSizeConditionKey,
		kSizeConditionValueOffset, kListExtent);
	while (sizeConditions.Next(&entry)) {
		fText.CopyInto(value, entry.valueStart, entry.valueLength);
		if (!SplitSizeValue(value, height, width))
			continue;
		_TestSizeField(width, size.Width(), carry, close, title, frame);
		_TestSizeField(height, size.Height(), carry, close, title, frame);
	}
	return close;
}


bool
LiteralWindowRules::CheckForExceptions(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	KeyLineLookup::Entry entry;
	BString value;

	WindowDimensions size(frame);
	BString height;
	BString width;
	KeyLineLookup sizeExceptions(fText, kSizeExceptionKey,
		kSizeExceptionValueOffset, kListExtent);
	while (sizeExceptions.Next(&entry)) {
		fText.CopyInto(value, entry.valueStart, entry.valueLength);
		if (!SplitSizeValue(value, height, width))
			continue;
		// Starts afresh here, unlike the carry of the size stage, and the first line that splits
		// settles the matter through the return or the break.
		bool carry = true;
		carry = carry && SizeFieldMatches(width, size.Width());
		carry = carry && SizeFieldMatches(height, size.Height());
		if (carry)
			return false;
		break;
	}

	KeyLineLookup textExceptions(fText, kTextExceptionKey,
		kTextExceptionValueOffset, kListExtent);
	if (textExceptions.Next(&entry)) {
		fText.CopyInto(value, entry.valueStart, entry.valueLength);
		if (TitleMatches(value, title))
			return false;
	}
	return true;
}


// A field that matches on a spared window sets close to false but leaves carry set, so the next
// field is still compared.
void
LiteralWindowRules::_TestSizeField(const BString& field, int32 dimension,
	bool& carry, bool& close, const char* title, BRect frame) const
{
	if (carry && SizeFieldMatches(field, dimension)) {
		close = CheckForExceptions(title, frame);
	} else {
		close = false;
		carry = false;
	}
}
