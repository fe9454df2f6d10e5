/*
 * Checks BString through its public calls, mainly at the edges: null and empty text, embedded
 * NULs, negative or oversized positions and lengths, and an object used as its own argument. Most
 * checks of resulting text go through ExpectText, which compares bytes, length and terminator
 * together, so a stale length cannot hide behind correct text. Search, copying and ordering are
 * driven by tables of cases, where a new edge case is one more entry.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Length and bytes agree, and the text is NUL-terminated where Length says.
void
ExpectText(const BString& s, const char* expected)
{
	EXPECT_STREQ(s.String(), expected);
	EXPECT_EQ(s.Length(), (int32)strlen(expected));
	EXPECT_EQ(s.String()[s.Length()], '\0');
}

} // namespace


TEST(StringTest, ConstructionAndAssignmentCopyBytesUpToTheFirstNul)
{
	BString empty;
	ExpectText(empty, "");
	EXPECT_TRUE(empty.IsEmpty());
	ExpectText(BString(nullptr), "");
	ExpectText(BString("abc"), "abc");
	ExpectText(BString("abcdef", 3), "abc");
	// The count is an upper bound: the NUL at index 2 ends the copy although 5 bytes were offered.
	ExpectText(BString("ab\0cd", 5), "ab");
	ExpectText(BString("abc", -1), "");

	BString s;
	// The array has no terminator at its end, so SetTo has to keep within the 4 bytes it is given.
	const char withNul[] = {'x', 'y', '\0', 'z'};
	s.SetTo(withNul, 4);
	ExpectText(s, "xy");
	s.SetTo("longer text");
	// Shorter text over longer: nothing of "longer text" may remain, and the count of 10 must not
	// carry the read past the NUL.
	s.SetTo("ab", 10);
	ExpectText(s, "ab");
	s.SetTo(nullptr);
	ExpectText(s, "");

	BString original("original");
	BString copy(original);
	BString moved(std::move(copy));
	ExpectText(moved, "original");
	// A moved-from BString is expected to be empty, which is stricter than what the standard
	// library promises for its own strings.
	ExpectText(copy, "");
	BString assigned;
	assigned = moved;
	assigned = assigned;
	ExpectText(assigned, "original");
	assigned = "other";
	ExpectText(assigned, "other");
	ExpectText(original, "original");
}

TEST(StringTest, FindFirstText)
{
	const BString s("abcabc");
	struct Case { const char* needle; int32 from; int32 expected; };
	// From 1 the next "abc" starts at 3, and from 4 only "bc" is left. A negative start counts as
	// 0. The empty needle matches where the search starts, up to and including the length 6, but
	// not at 7.
	const Case cases[] = {
		{"abc", 0, 0}, {"abc", 1, 3}, {"abc", 3, 3}, {"abc", 4, B_ERROR},
		{"bc", -5, 1}, {"c", 6, B_ERROR}, {"abcabcx", 0, B_ERROR},
		{"", 2, 2}, {"", 6, 6}, {"", 7, B_ERROR}, {"", -1, 0},
		{"x", 0, B_ERROR},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(s.FindFirst(c.needle, c.from), c.expected)
			<< "\"" << c.needle << "\" from " << c.from;
	}
	EXPECT_EQ(BString().FindFirst("a"), B_ERROR);
	EXPECT_EQ(BString().FindFirst(""), 0);
}

TEST(StringTest, FindFirstCharacter)
{
	const BString s("a\nb\n");
	struct Case { char c; int32 from; int32 expected; };
	// The terminator is not part of the text, so searching for NUL finds nothing.
	const Case cases[] = {
		{'\n', 0, 1}, {'\n', 1, 1}, {'\n', 2, 3}, {'\n', 4, B_ERROR},
		{'a', -3, 0}, {'z', 0, B_ERROR}, {'\0', 0, B_ERROR},
	};
	for (const Case& c : cases)
		EXPECT_EQ(s.FindFirst(c.c, c.from), c.expected) << (int)c.c << " from " << c.from;
	EXPECT_EQ(BString().FindFirst('\n'), B_ERROR);
}

TEST(StringTest, CopyIntoClipsToTheText)
{
	const BString s("0123456789");
	struct Case { int32 from; int32 length; const char* expected; };
	// A negative start is clipped, not shifted: -2 with length 4 covers positions -2 to 1, which
	// leaves "01". The INT32_MAX entries catch an end computed as from plus length in 32 bits,
	// which would overflow.
	const Case cases[] = {
		{0, 3, "012"}, {7, 3, "789"}, {7, 10, "789"}, {10, 1, ""}, {12, 2, ""},
		{3, 0, ""}, {3, -1, ""}, {-2, 4, "01"}, {5, INT32_MAX, "56789"},
		{INT32_MAX, INT32_MAX, ""},
	};
	for (const Case& c : cases) {
		BString into("previous");
		BString& result = s.CopyInto(into, c.from, c.length);
		EXPECT_EQ(&result, &into);
		ExpectText(into, c.expected);
	}

	BString self("abcdef");
	// Source and destination are one object, so the bytes must survive the destination being
	// rewritten.
	self.CopyInto(self, 2, 3);
	ExpectText(self, "cde");
}

TEST(StringTest, TruncateKeepsTheFirstBytes)
{
	BString s("abcdef");
	s.Truncate(10);
	ExpectText(s, "abcdef");
	s.Truncate(4);
	ExpectText(s, "abcd");
	s.Truncate(2, false);
	ExpectText(s, "ab");
	// Appending after a cut shows that new text starts at the shortened end, not at the old one.
	s.Append("xyz");
	ExpectText(s, "abxyz");
	s.Truncate(-3);
	ExpectText(s, "");
	s.Append("q");
	ExpectText(s, "q");
	s.Truncate(0, false);
	ExpectText(s, "");
}

TEST(StringTest, AppendAndStreamOperators)
{
	BString s;
	// The casts pick the overload. 4000000000 is above INT32_MAX and would come out negative if
	// treated as signed, and the two minimum values have no positive counterpart, so negating them
	// before printing would overflow.
	s << "n=" << (int32)-42 << ' ' << (uint32)4000000000u << ' '
		<< (int64)INT64_MIN << BString("|") << (int32)INT32_MIN;
	ExpectText(s, "n=-42 4000000000 -9223372036854775808|-2147483648");

	BString t("ab");
	t += "cd";
	t += BString("ef");
	t += 'g';
	// Appending a NUL adds nothing, the limit of 2 takes "hi" from "hij", and the count of 3 gives
	// "zzz".
	t.Append('\0');
	t.Append("hij", 2);
	t.Append('z', 3);
	t.Append(nullptr);
	ExpectText(t, "abcdefghizzz");

	// Appending itself, also while the buffer has to grow.
	BString self("0123456789");
	self.Append(self);
	ExpectText(self, "01234567890123456789");
	// The argument points into the string's own buffer, at its last five bytes "56789". Growing
	// may move that buffer, so the source must stay readable until it is copied.
	self.Append(self.String() + 15);
	ExpectText(self, "0123456789012345678956789");

	// Repeated appends keep every byte.
	BString big;
	for (int i = 0; i < 1000; i++)
		big << (int32)(i % 10);
	ASSERT_EQ(big.Length(), 1000);
	EXPECT_EQ(big.ByteAt(999), '9');
}

TEST(StringTest, ByteAccessAndComparison)
{
	const BString s("abc");
	EXPECT_EQ(s.ByteAt(0), 'a');
	EXPECT_EQ(s[2], 'c');
	EXPECT_EQ(s.ByteAt(3), '\0');
	EXPECT_EQ(s.ByteAt(-1), '\0');

	EXPECT_TRUE(s == "abc");
	EXPECT_TRUE("abc" == s);
	EXPECT_TRUE(s != "abcd");
	EXPECT_TRUE(s == BString("abc"));
	EXPECT_TRUE(s != BString("ab"));
	EXPECT_TRUE(BString() == "");
	EXPECT_TRUE(BString() == nullptr);

	// Ordered byte-wise as unsigned bytes, shorter prefix first, like strcmp.
	struct Case { const char* a; const char* b; };
	// The last pair tells unsigned from signed comparison: 0xC3 is 195 and sorts after 'z' (122),
	// but as a signed char it would be -61 and sort before it.
	const Case ordered[] = {{"", "a"}, {"ab", "abc"}, {"abc", "abd"}, {"z", "\xc3\xa9"}};
	for (const Case& c : ordered) {
		EXPECT_TRUE(BString(c.a) < BString(c.b)) << c.a << " < " << c.b;
		EXPECT_FALSE(BString(c.b) < BString(c.a)) << c.b << " < " << c.a;
		EXPECT_TRUE(BString(c.a) < c.b);
		EXPECT_TRUE(c.a < BString(c.b));
		EXPECT_LT(BString(c.a).Compare(c.b), 0);
		EXPECT_GT(BString(c.b).Compare(BString(c.a)), 0);
	}
	EXPECT_EQ(s.Compare("abc"), 0);
}
