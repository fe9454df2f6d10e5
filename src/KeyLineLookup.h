// The key-line lookup, through which every key of the settings file and of
// the list file is found.
//
// A key is searched byte for byte, case-sensitive, from a running offset;
// it counts wherever it stands, also in mid-line or inside another value.
// An occurrence is used only when a line feed follows it and it does not
// stand at the text's very first byte. Its value starts valueOffset bytes
// after the match and ends at that line feed (settings extent) or one byte
// before it (list extent, which drops the carriage return of CR LF lines).
// A value that would come out shorter than nothing is empty.
//
// The every-occurrence form resumes at the line feed just found, so a second
// occurrence on the same line is never an entry of its own. The lookup ends
// at the first occurrence that has no line feed after it.
//
// Entries are views into the text: nothing is allocated, and the text must
// outlive the lookup and its entries.
#ifndef KEY_LINE_LOOKUP_H
#define KEY_LINE_LOOKUP_H

#include <String.h>

class KeyLineLookup {
public:
	enum class Extent {
		kToLineFeed,		// settings file: the value runs to the line feed
		kBeforeLastByte		// list file: the byte before the line feed is dropped
	};

	struct Entry {
		int32 match = 0;		// offset of the key
		int32 lineFeed = 0;		// offset of the first line feed after it, or
								// -1 when none follows (NextOccurrence only)
		int32 valueStart = 0;	// offset of the value's first byte
		int32 valueLength = 0;	// never below 0
		const char* value = "";	// valueLength bytes, not NUL-terminated

		// strcmp(value, string) == 0: the same bytes and the same length.
		bool ValueEquals(const char* string) const;
		// Offset of c within the value, or -1.
		int32 FindInValue(char c) const;
	};

	// key must not be empty and must hold no line feed, which is what
	// makes every resumed search move forward.
	KeyLineLookup(const BString& text, const char* key, int32 valueOffset,
		Extent extent);

	// The next used entry in text order; false once the lookup has ended.
	bool Next(Entry* entry);

	// The next occurrence in text order, used or not: also one at the
	// text's first byte (its match is 0), which Next passes over, and, last
	// of all, the one that no line feed follows and that ends the lookup
	// (its lineFeed is -1 and its value empty). What Next answers is made
	// of these, so a report of the text sees exactly what the lookup sees.
	bool NextOccurrence(Entry* entry);

	// The first occurrence only: false when there is none, when no line
	// feed follows it or when it stands at the text's first byte.
	static bool First(const BString& text, const char* key, int32 valueOffset,
		Extent extent, Entry* entry);

private:
	const BString& fText;
	const char* fKey;
	int32 fValueOffset;
	Extent fExtent;
	int32 fFrom = 0;
	bool fEnded = false;
};

#endif // KEY_LINE_LOOKUP_H
