#include "KeyLineLookup.h"

#include <cassert>
#include <cstring>


bool
KeyLineLookup::Entry::ValueEquals(const char* string) const
{
	// A value never holds a NUL, so strcmp's equality is: same length,
	// same bytes.
	if (string == nullptr)
		string = "";
	return strncmp(value, string, (size_t)valueLength) == 0
		&& string[valueLength] == '\0';
}


int32
KeyLineLookup::Entry::FindInValue(char c) const
{
	const void* found = memchr(value, c, (size_t)valueLength);
	return found != nullptr ? (int32)((const char*)found - value) : -1;
}


KeyLineLookup::KeyLineLookup(const BString& text, const char* key,
		int32 valueOffset, Extent extent)
	:
	fText(text),
	fKey(key),
	fValueOffset(valueOffset),
	fExtent(extent)
{
	assert(key != nullptr && key[0] != '\0' && strchr(key, '\n') == nullptr);
	assert(valueOffset >= 0);
}


bool
KeyLineLookup::Next(Entry* entry)
{
	while (NextOccurrence(entry)) {
		if (entry->lineFeed < 0)
			return false;
		if (entry->match > 0)
			return true;
	}
	return false;
}


bool
KeyLineLookup::First(const BString& text, const char* key, int32 valueOffset,
	Extent extent, Entry* entry)
{
	KeyLineLookup lookup(text, key, valueOffset, extent);
	return lookup.NextOccurrence(entry) && entry->lineFeed >= 0
		&& entry->match > 0;
}


bool
KeyLineLookup::NextOccurrence(Entry* entry)
{
	if (fEnded)
		return false;
	int32 match = fText.FindFirst(fKey, fFrom);
	if (match < 0) {
		fEnded = true;
		return false;
	}
	int32 lineFeed = fText.FindFirst('\n', match);
	if (lineFeed < 0) {
		// The occurrence that ends the lookup: no line feed follows it.
		fEnded = true;
		entry->match = match;
		entry->lineFeed = -1;
		entry->valueStart = match;
		entry->valueLength = 0;
		entry->value = fText.String() + match;
		return true;
	}
	// The key holds no line feed, so the next search, from this line feed,
	// can only find a later occurrence.
	fFrom = lineFeed;

	int32 valueEnd = fExtent == Extent::kToLineFeed ? lineFeed : lineFeed - 1;
	// 64 bits: match + valueOffset may lie beyond any int32.
	int64 valueStart = (int64)match + fValueOffset;
	entry->match = match;
	entry->lineFeed = lineFeed;
	if (valueStart >= valueEnd) {
		// The line ends before the value would begin: an empty value,
		// placed at the line feed so that it still lies inside the text.
		entry->valueStart = lineFeed;
		entry->valueLength = 0;
	} else {
		entry->valueStart = (int32)valueStart;
		entry->valueLength = valueEnd - (int32)valueStart;
	}
	entry->value = fText.String() + entry->valueStart;
	return true;
}
