#include "LineCounter.h"

#include <algorithm>
#include <cassert>


LineCounter::LineCounter(const BString& text)
	:
	fText(text)
{
}


int32
LineCounter::LineAt(int32 offset)
{
	assert(offset >= 0 && offset <= fText.Length());
	if (offset < fOffset) {
		fOffset = 0;
		fLine = 1;
	}
	const char* text = fText.String();
	fLine += (int32)std::count(text + fOffset, text + offset, '\n');
	fOffset = offset;
	return fLine;
}
