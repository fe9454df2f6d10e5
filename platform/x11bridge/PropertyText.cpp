/*
 * Works through text one UTF-8 sequence or one code point at a time. ValidSequence holds the rules
 * of the encoding: IsValidUtf8 gives up at its first zero, while FromUtf8 copies what it accepts
 * and writes a replacement for what it rejects. FromLatin1 encodes each byte through Append
 * instead. Both builders test the limit before they add a whole piece, so a result never ends
 * inside a character.
 */
#include "PropertyText.h"

#include <cstring>

namespace kits {

namespace {

const unsigned kReplacement = 0xfffd;

// The UTF-8 encoding of the replacement character.
const char kReplacementBytes[] = "\xef\xbf\xbd";

}	// namespace


size_t
PropertyText::ValidSequence(const unsigned char* bytes, size_t length,
	size_t* consumed)
{
	*consumed = 1;
	unsigned char lead = bytes[0];
	if (lead < 0x80)
		return 1;
	size_t needed;
	// These bounds are for the second byte only; later ones may be anything from 0x80 to 0xbf.
	// After 0xe0 the second must reach 0xa0, so e0 80 80 fails with *consumed still 1.
	unsigned char low = 0x80;
	unsigned char high = 0xbf;
	if (lead >= 0xc2 && lead <= 0xdf)
		needed = 1;
	else if (lead >= 0xe0 && lead <= 0xef) {
		needed = 2;
		if (lead == 0xe0)
			low = 0xa0;		// no overlong forms
		else if (lead == 0xed)
			high = 0x9f;	// no surrogates
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		needed = 3;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;	// nothing past U+10FFFF
	} else
		return 0;

	// Each accepted byte raises *consumed. For e2 82 41 the third byte is refused with *consumed
	// at 2, so FromUtf8 writes one U+FFFD and goes on at 0x41.
	for (size_t i = 1; i <= needed; i++) {
		if (i >= length)
			return 0;
		unsigned char next = bytes[i];
		unsigned char from = i == 1 ? low : 0x80;
		unsigned char to = i == 1 ? high : 0xbf;
		if (next < from || next > to)
			return 0;
		*consumed = i + 1;
	}
	return needed + 1;
}


bool
PropertyText::IsValidUtf8(const char* bytes, size_t length)
{
	const unsigned char* in = (const unsigned char*)bytes;
	size_t at = 0;
	while (at < length) {
		size_t consumed;
		size_t valid = ValidSequence(in + at, length - at, &consumed);
		if (valid == 0)
			return false;
		at += valid;
	}
	return true;
}


bool
PropertyText::Append(std::string& text, unsigned codePoint, size_t limit)
{
	// Zero is replaced too, so Append never puts a NUL into the text.
	if (codePoint == 0 || codePoint > 0x10ffff
		|| (codePoint >= 0xd800 && codePoint <= 0xdfff))
		codePoint = kReplacement;
	char encoded[4];
	size_t size;
	if (codePoint < 0x80) {
		encoded[0] = (char)codePoint;
		size = 1;
	} else if (codePoint < 0x800) {
		// 0xe9 becomes c3 a9: its top bits, 3, go into the lead and its low six, 0x29, into the
		// second byte.
		encoded[0] = (char)(0xc0 | (codePoint >> 6));
		encoded[1] = (char)(0x80 | (codePoint & 0x3f));
		size = 2;
	} else if (codePoint < 0x10000) {
		encoded[0] = (char)(0xe0 | (codePoint >> 12));
		encoded[1] = (char)(0x80 | ((codePoint >> 6) & 0x3f));
		encoded[2] = (char)(0x80 | (codePoint & 0x3f));
		size = 3;
	} else {
		encoded[0] = (char)(0xf0 | (codePoint >> 18));
		encoded[1] = (char)(0x80 | ((codePoint >> 12) & 0x3f));
		encoded[2] = (char)(0x80 | ((codePoint >> 6) & 0x3f));
		encoded[3] = (char)(0x80 | (codePoint & 0x3f));
		size = 4;
	}
	if (text.size() + size > limit)
		return false;
	text.append(encoded, size);
	return true;
}


std::string
PropertyText::FromUtf8(const char* bytes, size_t length, size_t limit,
	bool* cut)
{
	if (cut != nullptr)
		*cut = false;
	const void* nul = memchr(bytes, '\0', length);
	if (nul != NULL)
		length = (const char*)nul - bytes;
	const unsigned char* in = (const unsigned char*)bytes;
	std::string text;
	text.reserve(length < limit ? length : limit);
	size_t at = 0;
	while (at < length) {
		size_t consumed;
		size_t valid = ValidSequence(in + at, length - at, &consumed);
		const char* piece = valid > 0 ? bytes + at : kReplacementBytes;
		size_t size = valid > 0 ? valid : 3;
		if (text.size() + size > limit) {
			if (cut != nullptr)
				*cut = true;
			break;
		}
		text.append(piece, size);
		// consumed is at least 1, so ill-formed input still moves the loop on.
		at += valid > 0 ? valid : consumed;
	}
	return text;
}


std::string
PropertyText::FromLatin1(const char* bytes, size_t length, size_t limit)
{
	std::string text;
	for (size_t at = 0; at < length && bytes[at] != '\0'; at++) {
		if (!Append(text, (unsigned char)bytes[at], limit))
			break;
	}
	return text;
}

}	// namespace kits
