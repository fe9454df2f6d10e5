/*
 * Remembers the last offset and its line, and counts onward from there.
 */
#include "LineCounter.h"

#include <algorithm>
#include <cassert>


LineCounter::LineCounter(const BString& text)
	:
	LineCounter(text.String(), (size_t)text.Length())
{
}


LineCounter::LineCounter(const char* bytes, size_t length)
	:
	fBytes(bytes),
	fLength(length)
{
}


int32
LineCounter::LineAt(size_t offset)
{
	assert(offset <= fLength);
	if (offset < fOffset) {
		fOffset = 0;
		fLine = 1;
	}
	fLine += (int32)std::count(fBytes + fOffset, fBytes + offset, '\n');
	fOffset = offset;
	return fLine;
}
