// What the bridge makes of the bytes that X clients put into titles and
// classes: valid, bounded UTF-8 whatever the bytes, COMPOUND_TEXT as Xlib
// writes it, and signatures that fit the platform.
#include <gtest/gtest.h>

#include <string>

#include <Roster.h>

#include "ClientSignature.h"
#include "CompoundText.h"
#include "PropertyText.h"

using kits::ClientSignature;
using kits::CompoundText;
using kits::PropertyText;

namespace {

// U+FFFD is three bytes in UTF-8, so repaired text can be longer than its input: the three bytes
// of "a\xffz" become five.
const std::string kReplacement = "\xef\xbf\xbd";

std::string
Utf8(const std::string& bytes, size_t limit = PropertyText::kMaxBytes)
{
	return PropertyText::FromUtf8(bytes.data(), bytes.size(), limit);
}

bool
IsValidUtf8(const std::string& text)
{
	return PropertyText::IsValidUtf8(text.data(), text.size());
}

}	// namespace


TEST(PropertyText, Utf8IsMadeValid)
{
	// The number of replacements depends on where a sequence first goes wrong. After \xed only
	// \x80 to \x9f may follow, so \xed\xa0\x80 fails at once and each of its bytes counts alone.
	// \xe2\x80 is a good beginning that merely lacks its end, so both bytes share one replacement.
	struct Case {
		std::string in;
		std::string out;
	} cases[] = {
		{ "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xf0\x9f\x98\x80" },
		{ "a\xffz", "a" + kReplacement + "z" },
		{ "overlong \xc0\xaf", "overlong " + kReplacement + kReplacement },
		{ "surrogate \xed\xa0\x80", "surrogate " + kReplacement + kReplacement + kReplacement },
		{ "past the end \xf4\x90\x80\x80", "past the end " + kReplacement + kReplacement + kReplacement + kReplacement },
		// A sequence cut short is one replacement, and what follows stays.
		{ "cut \xe2\x80 ok", "cut " + kReplacement + " ok" },
		{ "cut at the end \xf0\x9f\x98", "cut at the end " + kReplacement },
		{ std::string("nul\0after", 9), "nul" },
	};
	for (const Case& c : cases)
		EXPECT_EQ(Utf8(c.in), c.out) << c.in;
}


TEST(PropertyText, BoundCutsAtACharacter)
{
	std::string many;
	for (int i = 0; i < 3000; i++)
		many += "\xc3\xa9";		// é, two bytes
	std::string text = Utf8(many);
	// Exact equality needs an even kMaxBytes of at most 6000, since the text is 3000 characters of
	// two bytes.
	EXPECT_EQ(text.size(), PropertyText::kMaxBytes);
	EXPECT_TRUE(IsValidUtf8(text));

	// The dash would need bytes three to five. With a limit of 4 it is dropped whole, neither
	// split nor replaced.
	EXPECT_EQ(Utf8("ab\xe2\x80\x94", 4), "ab");
	// Each of these bytes doubles in UTF-8, so the bound must hold for the output, not the input.
	std::string latin1(5000, '\xe9');
	std::string fromLatin1 = PropertyText::FromLatin1(latin1.data(),
		latin1.size());
	EXPECT_EQ(fromLatin1.size(), PropertyText::kMaxBytes);
	EXPECT_TRUE(IsValidUtf8(fromLatin1));
}


TEST(PropertyText, Latin1)
{
	// The literal is split because a hex escape takes every hex digit after it, and the "e" would
	// become part of \xdf.
	std::string bytes = "Gr\xfc\xdf" "e \xa9";
	EXPECT_EQ(PropertyText::FromLatin1(bytes.data(), bytes.size()),
		"Gr\xc3\xbc\xc3\x9f" "e \xc2\xa9");
}


TEST(CompoundText, DecodesWhatXlibWrites)
{
	// An extended segment gives its length in two bytes, (M - 128) * 128 + (L - 128). \x80\x89 is
	// 9: "utf-8", \x02 and the three bytes of the euro sign, which leaves "!" outside. \x80\xff
	// claims 127 where 8 remain, and what is there is still decoded.
	struct Case {
		const char* what;
		std::string in;
		std::string out;
	} cases[] = {
		// xmessage -title "日本 Ω é": JIS X 0208, ASCII, Greek, Latin-1.
		{ "designations",
			"\x1b$(BF|K\\\x1b(B \x1b-F\xd9 \x1b-A\xe9",
			"\xe6\x97\xa5\xe6\x9c\xac \xce\xa9 \xc3\xa9" },
		{ "Latin-1 without designation", "caf\xe9", "caf\xc3\xa9" },
		{ "extended segment", std::string("\x1b%/1\x80\x89utf-8\x02\xe2\x82\xac!", 16),
			"\xe2\x82\xac!" },
		{ "UTF-8 escape", "a\x1b%G\xe2\x82\xac\x1b%@b", "a\xe2\x82\xac" "b" },
		{ "unknown set", "\x1b$(Z!!", kReplacement },
		{ "direction", "\x9b" "1]abc\x9b]", "abc" },
		{ "escape cut short", "abc\x1b$", "abc" },
		{ "segment longer than the bytes", std::string("\x1b%/1\x80\xff" "utf-8\x02xy", 14),
			"xy" },
	};
	// One decoder serves all cases, so the set designated in "unknown set" must not carry over
	// into the plain "abc" of the next case.
	CompoundText decoder;
	for (const Case& c : cases)
		EXPECT_EQ(decoder.Decode(c.in.data(), c.in.size()), c.out) << c.what;
}


TEST(CompoundText, AnyBytesGiveBoundedValidUtf8)
{
	CompoundText decoder;
	std::string bytes;
	// A fixed seed gives the same bytes on every run, so a failure can be repeated.
	unsigned seed = 7;
	for (int round = 0; round < 200; round++) {
		bytes.clear();
		for (int i = 0; i < 600; i++) {
			seed = seed * 1103515245 + 12345;
			// The low bits of such a generator repeat after short periods, so the byte comes from
			// bits 16 to 23.
			unsigned char c = (unsigned char)(seed >> 16);
			// Plenty of escapes and designations.
			if (c % 7 == 0)
				c = 0x1b;
			bytes.push_back((char)c);
		}
		std::string text = decoder.Decode(bytes.data(), bytes.size(), 256);
		// The size may stay below the limit, as a character that does not fit is left out whole.
		EXPECT_LE(text.size(), 256u);
		EXPECT_TRUE(IsValidUtf8(text));
	}
}


TEST(ClientSignature, FromWmClass)
{
	// The class is the second string of the property, and an empty or absent one gives "unknown"
	// rather than the instance name. Letters become lower case, and a space, a slash and each byte
	// beyond ASCII become "-", so the two bytes of é give "--".
	struct Case {
		// Lengths are given explicitly where a NUL lies inside, since a string built from the bare
		// literal would end there.
		std::string property;
		std::string signature;
	} cases[] = {
		{ std::string("xmessage\0Xmessage\0", 18), "application/x-vnd.x11-xmessage" },
		{ std::string("Navigator\0firefox-esr\0", 22), "application/x-vnd.x11-firefox-esr" },
		{ std::string("a\0Web Browser/2.0+\xc3\xa9\0", 22), "application/x-vnd.x11-web-browser-2.0+--" },
		{ std::string("xterm\0\0", 7), "application/x-vnd.x11-unknown" },
		{ std::string("xterm\0", 6), "application/x-vnd.x11-unknown" },
		{ "no terminator at all", "application/x-vnd.x11-unknown" },
		{ "", "application/x-vnd.x11-unknown" },
		// A class without its closing NUL still counts.
		{ std::string("i\0Chromium", 10), "application/x-vnd.x11-chromium" },
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ClientSignature::FromClassProperty(c.property.data(),
			c.property.size()), c.signature);
	}

	std::string longClass = std::string("i\0", 2) + std::string(1000, 'K');
	std::string signature = ClientSignature::FromClassProperty(
		longClass.data(), longClass.size());
	// One byte of B_MIME_TYPE_LENGTH stays free for the closing NUL.
	EXPECT_EQ(signature.size(), (size_t)B_MIME_TYPE_LENGTH - 1);
	EXPECT_EQ(signature.substr(0, 23), "application/x-vnd.x11-k");
}
