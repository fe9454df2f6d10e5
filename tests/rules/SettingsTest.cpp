/*
 * Runs tables of small texts through the key lookup and the settings built on it, then compares a
 * number reader with the C library. The lookup tests fix where a key counts as found and which
 * bytes form its value; the NagSettings tests fix what those rules mean for real keys. Line ends
 * matter throughout, since a carriage return stays in a settings value and then spoils an exact
 * comparison.
 */
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <String.h>

#include "DecimalField.h"
#include "KeyLineLookup.h"
#include "NagSettings.h"

namespace {

// Every entry the every-occurrence form yields, as "match:value".
std::vector<std::string>
Entries(const char* text, const char* key, int32 valueOffset, KeyLineLookup::Extent extent)
{
	BString string(text);
	KeyLineLookup lookup(string, key, valueOffset, extent);
	KeyLineLookup::Entry entry;
	std::vector<std::string> found;
	while (lookup.Next(&entry)) {
		// The value must stay inside the text even when the key has nothing behind it. In "\nK\n"
		// the match at 1 plus offset 2 gives 3, one past the line feed at 2, so the length has to
		// be held at 0.
		EXPECT_GE(entry.valueStart, 0);
		EXPECT_LE(entry.valueStart + entry.valueLength, string.Length());
		found.push_back(std::to_string(entry.match) + ":"
			+ std::string(entry.value, entry.valueLength));
	}
	EXPECT_FALSE(lookup.Next(&entry)) << "an ended lookup stays ended";
	return found;
}

// The first extent runs up to the line feed and keeps a carriage return. The second stops one byte
// earlier, which removes the carriage return or, with bare line feeds, the last byte of the value.
const KeyLineLookup::Extent kSettings = KeyLineLookup::Extent::kToLineFeed;
const KeyLineLookup::Extent kList = KeyLineLookup::Extent::kBeforeLastByte;

TEST(KeyLineLookup, EveryOccurrenceForm)
{
	struct Case {
		const char* text;
		KeyLineLookup::Extent extent;
		std::vector<std::string> expected;
	};
	// Offset 2 skips the key and one separator byte. In "\nK=a\nK=b\n" the keys stand at 1 and 5,
	// so the values start at 3 and 7.
	const Case cases[] = {
		{"", kSettings, {}},
		{"K=a\nK=b\n", kSettings, {"4:b"}},				// key at the first byte unused
		{"\nK=a\nK=b\n", kSettings, {"1:a", "5:b"}},
		{"\nK=a\r\nK=b\r\n", kSettings, {"1:a\r", "6:b\r"}},
		{"\nK=a\r\nK=b\r\n", kList, {"1:a", "6:b"}},
		{"\nK=ab\nK=cd\n", kList, {"1:a", "6:c"}},			// the list extent drops a byte
		{"\nK=a K=b\nK=c\n", kSettings, {"1:a K=b", "9:c"}},	// second key on a line unseen
		{"\nxK=a\n", kSettings, {"2:a"}},					// found in mid-line
		{"\nK=a\nK=b", kSettings, {"1:a"}},				// no line feed ends the lookup
		{"\nK=a\nK=b\rK=c\n", kSettings, {"1:a", "5:b\rK=c"}},
		{"\nK=\n", kSettings, {"1:"}},
		{"\nK\n", kSettings, {"1:"}},						// would be length -1: empty
		{"\nK=\n", kList, {"1:"}},						// would be length -1: empty
		{"\nK\nK=b\n", kList, {"1:", "3:"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Entries(c.text, "K", 2, c.extent), c.expected) << c.text;
}

// Unlike the Next loop, this form does not go on after an unusable first match: "K=a\nK=b\n" gives
// nothing here but "4:b" there.
TEST(KeyLineLookup, FirstOccurrenceFormEndsAtTheFirstMatch)
{
	struct Case { const char* text; bool found; const char* value; };
	const Case cases[] = {
		{"\nK=a\nK=b\n", true, "a"},
		{"K=a\nK=b\n", false, ""},		// first match unused, and the lookup ends
		{"\nK=a", false, ""},
		{"", false, ""},
		{"\nxK=a\n", true, "a"},
	};
	for (const Case& c : cases) {
		BString text(c.text);
		KeyLineLookup::Entry entry;
		bool found = KeyLineLookup::First(text, "K", 2, kSettings, &entry);
		EXPECT_EQ(found, c.found) << c.text;
		if (found && c.found) {
			EXPECT_EQ(std::string(entry.value, entry.valueLength), c.value) << c.text;
		}
	}
}

TEST(NagSettings, AlwaysWuffer)
{
	struct Case { const char* text; bool expected; };
	// One byte after the key is skipped whatever it is, so a colon passes, while "AlwaysWufferyes"
	// leaves "es" and fails.
	const Case cases[] = {
		{"Settings\nAlwaysWuffer=yes\n", true},
		{"AlwaysWuffer=yes\n", false},							// first byte of the file
		{"AlwaysWuffer=yes\nAlwaysWuffer=yes\n", false},		// the first one ends the lookup
		{"x\nAlwaysWuffer=no\nAlwaysWuffer=yes\n", false},		// only the first counts
		{"x\nAlwaysWuffer=Yes\n", false},
		{"x\nAlwaysWuffer=yes \n", false},
		{"x\nAlwaysWuffer=yes\r\n", false},
		{"x\nAlwaysWuffer=yess\n", false},
		{"x\nAlwaysWuffer:yes\n", true},						// separator not examined
		{"x\nAlwaysWufferyes\n", false},
		{"x\nAlwaysWuffer=yes", false},						// no line feed
		{"x\nAlwaysWuffer\n", false},							// negative length: empty
		{"x\nAlwaysWuffer=\n", false},
		{"x old AlwaysWuffer=yes\n", true},					// found in mid-line
		{"", false},
	};
	for (const Case& c : cases) {
		BString text(c.text);
		EXPECT_EQ(NagSettings(text).AlwaysWuffer(), c.expected) << c.text;
	}
}

TEST(NagSettings, NagAppEntriesInTextOrder)
{
	struct Case { const char* text; std::vector<std::string> values; };
	const Case cases[] = {
		{"Settings\nAlwaysWuffer=yes\nNagApp1=application/x-vnd.Example-Browser\n"
			"NagApp2=application/x-vnd.Another-Browser\n",
			{"application/x-vnd.Example-Browser", "application/x-vnd.Another-Browser"}},
		{"NagApp1=a\nNagApp2=b\n", {"b"}},							// first byte unused, next one seen
		{"x\nNagApp1=a\r\nNagApp2=b\r\n", {"a\r", "b\r"}},
		{"x\nNagApp1=a\nNagApp2=b", {"a"}},							// last line without line feed
		{"x\nold NagApp1=a\n", {"a"}},
		{"x\nNagApp1=a NagApp2=b\n", {"a NagApp2=b"}},
		{"x\nNagApp\nNagApp1\nNagApp1=\n", {"", "", ""}},
	};
	for (const Case& c : cases) {
		BString text(c.text);
		// The NagSettings object is a temporary that is gone before the first Next call, so the
		// lookup may depend on text, which outlives the loop, but not on that object.
		KeyLineLookup entries = NagSettings(text).NagAppEntries();
		KeyLineLookup::Entry entry;
		std::vector<std::string> values;
		while (entries.Next(&entry))
			values.push_back(std::string(entry.value, entry.valueLength));
		EXPECT_EQ(values, c.values) << c.text;
	}
}

TEST(NagSettings, SignatureMatchesWholeAndCaseSensitive)
{
	BString text("x\nNagApp1=app/a\nNagApp2=app/A\nNagApp3=app/a \nNagApp4=app/a\nNagApp5=app/ab\n");
	NagSettings settings(text);
	// Entries 1 and 4 match. Entry 3 has a trailing blank and entry 5 is longer, so neither
	// counts, and a mere prefix such as "app/" finds nothing.
	EXPECT_EQ(settings.CountNagAppEntries("app/a"), 2);
	EXPECT_EQ(settings.CountNagAppEntries("app/A"), 1);
	EXPECT_EQ(settings.CountNagAppEntries("app/"), 0);
	EXPECT_EQ(settings.CountNagAppEntries("app/abc"), 0);
	EXPECT_EQ(settings.CountNagAppEntries(""), 0);
}

TEST(DecimalField, ReadsAsStrtolWithinTheField)
{
	// The last field is split into two literals because a hex escape would otherwise take the 5 as
	// another digit.
	const char* fields[] = {
		"", "0", "120", "  42", "\t\v\f\r 7", "+5", "-5", "--5", "+-5", "- 5", "300 px",
		"px300", "*", "2147483647", "2147483648", "-2147483648", "-2147483649",
		"99999999999999999999999", "-99999999999999999999999", "0007", "12\t34",
		"\xc3\xa9" "5",
	};
	for (const char* field : fields) {
		// strtol stops at the limits of long, which may be wider than int32, so its result is
		// narrowed before the comparison.
		int32 expected = DecimalField::Saturate(strtol(field, nullptr, 10));
		EXPECT_EQ(DecimalField::Read(field, (int32)strlen(field)), expected) << field;
	}
	// Only the given bytes count.
	EXPECT_EQ(DecimalField::Read("12345", 2), 12);
	// A sign or blank cut off from its digit holds no number and reads as 0. With length 0 the
	// pointer may be null, so no byte may be touched.
	EXPECT_EQ(DecimalField::Read("-9", 1), 0);
	EXPECT_EQ(DecimalField::Read(" 9", 1), 0);
	EXPECT_EQ(DecimalField::Read(nullptr, 0), 0);
}

} // namespace
