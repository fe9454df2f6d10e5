// Line numbers of offsets in a text, counted from 1: the line of an offset
// is one more than the line feeds before it. Asked in rising order of
// offsets, as a lookup walks its text, each question counts only the line
// feeds since the one before, so numbering every entry of a text costs one
// pass over it.
#ifndef LINE_COUNTER_H
#define LINE_COUNTER_H

#include <cstddef>

#include <String.h>

class LineCounter {
public:
	// The text is referred to, not copied; it must outlive the counter.
	explicit LineCounter(const BString& text);
	LineCounter(const char* bytes, size_t length);

	// The line of the byte at offset (0 to the text's length). An offset
	// below the one asked before starts the count again from the top.
	int32 LineAt(size_t offset);

private:
	const char* fBytes;
	size_t fLength;
	size_t fOffset = 0;
	int32 fLine = 1;
};

#endif // LINE_COUNTER_H
