#include "CompiledWindowRules.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "DecimalField.h"
#include "KeyLineLookup.h"
#include "ListFileKeys.h"
#include "WindowDimensions.h"

namespace {

const KeyLineLookup::Extent kListExtent = KeyLineLookup::Extent::kBeforeLastByte;

// Shorter values first, then byte order: most comparisons end at the length.
struct ShorterFirst {
	bool operator()(std::string_view a, std::string_view b) const
	{
		if (a.size() != b.size())
			return a.size() < b.size();
		return a < b;
	}
};

bool
IsWildcard(std::string_view value)
{
	return value == kWildcardTitle;
}

} // namespace


void
CompiledWindowRules::Range::Intersect(const Range& other)
{
	low = std::max(low, other.low);
	high = std::min(high, other.high);
}


bool
CompiledWindowRules::SizeRanges::Contains(int32 width, int32 height) const
{
	return this->width.Contains(width) && this->height.Contains(height);
}


void
CompiledWindowRules::SizeRanges::Intersect(const SizeRanges& other)
{
	width.Intersect(other.width);
	height.Intersect(other.height);
}


CompiledWindowRules::CompiledWindowRules()
{
}


CompiledWindowRules::CompiledWindowRules(const BString& listText)
{
	KeyLineLookup::Entry entry;

	KeyLineLookup titleConditions(listText, kTextConditionKey,
		kTextConditionValueOffset, kListExtent);
	while (titleConditions.Next(&entry)) {
		if (listText.ByteAt(entry.match - 1) != '\n')
			continue;
		std::string value(entry.value, (size_t)entry.valueLength);
		if (IsWildcard(value))
			fTitleWildcard = true;
		fTitles.push_back(std::move(value));
	}
	std::sort(fTitles.begin(), fTitles.end(), ShorterFirst());
	fTitles.erase(std::unique(fTitles.begin(), fTitles.end()), fTitles.end());

	KeyLineLookup sizeConditions(listText, kSizeConditionKey,
		kSizeConditionValueOffset, kListExtent);
	while (sizeConditions.Next(&entry)) {
		SizeRanges line;
		if (!_ParseSizeValue(entry.value, entry.valueLength, &line))
			continue;
		fHasSizeConditions = true;
		fSizeConditions.Intersect(line);
	}

	KeyLineLookup sizeExceptions(listText, kSizeExceptionKey,
		kSizeExceptionValueOffset, kListExtent);
	while (sizeExceptions.Next(&entry)) {
		if (_ParseSizeValue(entry.value, entry.valueLength, &fSizeException)) {
			fHasSizeException = true;
			break;
		}
	}

	KeyLineLookup textExceptions(listText, kTextExceptionKey,
		kTextExceptionValueOffset, kListExtent);
	if (textExceptions.Next(&entry)) {
		fHasTextException = true;
		fTextException.assign(entry.value, (size_t)entry.valueLength);
	}
}


bool
CompiledWindowRules::ShouldClose(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	bool ruleMatches = _TitleConditionMatches(title);
	if (!ruleMatches && fHasSizeConditions) {
		WindowDimensions size(frame);
		ruleMatches = fSizeConditions.Contains(size.Width(), size.Height());
	}
	return ruleMatches && CheckForExceptions(title, frame);
}


bool
CompiledWindowRules::CheckForExceptions(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	if (fHasSizeException) {
		WindowDimensions size(frame);
		if (fSizeException.Contains(size.Width(), size.Height()))
			return false;
	}
	if (fHasTextException
		&& (IsWildcard(fTextException) || strcmp(fTextException.c_str(), title) == 0))
		return false;
	return true;
}


bool
CompiledWindowRules::_ParseSizeValue(const char* value, int32 length,
	SizeRanges* ranges)
{
	const void* tab = memchr(value, kSizeFieldSeparator, (size_t)length);
	if (tab == nullptr)
		return false;
	int32 heightLength = (int32)((const char*)tab - value);
	ranges->height = _ParseSizeField(value, heightLength);
	ranges->width = _ParseSizeField(value + heightLength + 1,
		length - heightLength - 1);
	return true;
}


CompiledWindowRules::Range
CompiledWindowRules::_ParseSizeField(const char* field, int32 length)
{
	Range range;
	const void* dash = memchr(field, kRangeSeparator, (size_t)length);
	if (dash == nullptr) {
		range.low = range.high = DecimalField::Read(field, length);
		return range;
	}
	int32 lowLength = (int32)((const char*)dash - field);
	// Both bounds are excluded.
	range.low = (int64)DecimalField::Read(field, lowLength) + 1;
	range.high = (int64)DecimalField::Read(field + lowLength + 1,
		length - lowLength - 1) - 1;
	return range;
}


bool
CompiledWindowRules::_TitleConditionMatches(const char* title) const
{
	if (fTitleWildcard)
		return true;
	if (fTitles.empty())
		return false;
	std::string_view wanted(title);
	auto found = std::lower_bound(fTitles.begin(), fTitles.end(), wanted,
		ShorterFirst());
	return found != fTitles.end() && *found == wanted;
}
