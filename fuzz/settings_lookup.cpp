// Runs arbitrary settings texts through the key-line lookups and checks what
// every caller relies on: values lie inside the text, an every-occurrence
// walk moves strictly forward and so ends, entries come in text order, each
// entry is what a plain search of the text gives, and the settings keys
// agree with the lookups beneath them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <String.h>

#include "KeyLineLookup.h"
#include "NagSettings.h"

namespace {

void
Fail(const char* what, const char* key)
{
	fprintf(stderr, "lookup of \"%s\": %s\n", key, what);
	abort();
}

void
Check(bool holds, const char* what, const char* key)
{
	if (!holds)
		Fail(what, key);
}

struct Expected {
	int32 match;
	int32 lineFeed;
	int32 valueStart;
	int32 valueLength;
};

// The lookup written out plainly over a std::string: every occurrence that
// a line feed follows, resuming at that line feed, those at offset 0 left out.
std::vector<Expected>
PlainLookup(const std::string& text, const char* key, int32 valueOffset,
	KeyLineLookup::Extent extent)
{
	std::vector<Expected> found;
	size_t from = 0;
	for (;;) {
		size_t match = text.find(key, from);
		if (match == std::string::npos)
			break;
		size_t lineFeed = text.find('\n', match);
		if (lineFeed == std::string::npos)
			break;
		from = lineFeed;
		if (match == 0)
			continue;
		int64_t length = (int64_t)lineFeed - (int64_t)match - valueOffset
			- (extent == KeyLineLookup::Extent::kBeforeLastByte ? 1 : 0);
		if (length <= 0)
			found.push_back({(int32)match, (int32)lineFeed, (int32)lineFeed, 0});
		else
			found.push_back({(int32)match, (int32)lineFeed,
				(int32)(match + valueOffset), (int32)length});
	}
	return found;
}

void
CheckLookup(const BString& text, const char* key, int32 valueOffset,
	KeyLineLookup::Extent extent)
{
	std::string plain(text.String(), text.Length());
	std::vector<Expected> expected = PlainLookup(plain, key, valueOffset, extent);

	KeyLineLookup lookup(text, key, valueOffset, extent);
	KeyLineLookup::Entry entry;
	size_t count = 0;
	int32 previousLineFeed = -1;
	while (lookup.Next(&entry)) {
		Check(count < expected.size(), "more entries than the text holds", key);
		Check(entry.match > previousLineFeed, "entries not in increasing order", key);
		Check(entry.match > 0, "an entry at the first byte", key);
		Check(entry.valueStart >= 0 && entry.valueLength >= 0
			&& entry.valueStart + entry.valueLength <= text.Length(),
			"a value outside the text", key);
		Check(entry.value == text.String() + entry.valueStart, "value pointer", key);
		Check(text.ByteAt(entry.lineFeed) == '\n', "no line feed at the line end", key);
		Check(memcmp(text.String() + entry.match, key, strlen(key)) == 0,
			"the key is not at the match", key);
		const Expected& e = expected[count];
		Check(entry.match == e.match && entry.lineFeed == e.lineFeed
			&& entry.valueStart == e.valueStart && entry.valueLength == e.valueLength,
			"an entry differs from a plain search", key);
		previousLineFeed = entry.lineFeed;
		count++;
	}
	Check(count == expected.size(), "fewer entries than the text holds", key);
	Check(!lookup.Next(&entry), "an ended lookup goes on", key);

	KeyLineLookup::Entry first;
	bool found = KeyLineLookup::First(text, key, valueOffset, extent, &first);
	size_t firstMatch = plain.find(key);
	bool expectFirst = firstMatch != std::string::npos && firstMatch > 0
		&& plain.find('\n', firstMatch) != std::string::npos;
	Check(found == expectFirst, "first-occurrence form", key);
	if (found)
		Check(first.match == expected[0].match, "first-occurrence entry", key);
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BString text;
	text.SetTo((const char*)data, (int32)(size > INT32_MAX ? INT32_MAX : size));

	CheckLookup(text, "AlwaysWuffer", 13, KeyLineLookup::Extent::kToLineFeed);
	CheckLookup(text, "NagApp", 8, KeyLineLookup::Extent::kToLineFeed);
	CheckLookup(text, "TextCondition=", 14, KeyLineLookup::Extent::kBeforeLastByte);
	CheckLookup(text, "SizeConditionException", 23, KeyLineLookup::Extent::kBeforeLastByte);

	NagSettings settings(text);
	KeyLineLookup::Entry first;
	bool always = KeyLineLookup::First(text, "AlwaysWuffer", 13,
		KeyLineLookup::Extent::kToLineFeed, &first)
		&& first.valueLength == 3 && memcmp(first.value, "yes", 3) == 0;
	Check(settings.AlwaysWuffer() == always, "AlwaysWuffer decision", "AlwaysWuffer");

	// Every entry's own value names at least that entry.
	KeyLineLookup entries = settings.NagAppEntries();
	KeyLineLookup::Entry entry;
	if (entries.Next(&entry)) {
		std::string signature(entry.value, entry.valueLength);
		Check(settings.CountNagAppEntries(signature.c_str()) >= 1,
			"an entry does not match its own value", "NagApp");
	}
	return 0;
}
