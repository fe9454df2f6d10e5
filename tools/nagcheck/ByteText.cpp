/*
 * Turns raw bytes into a double-quoted, printable string in one pass. Each step of the loop takes
 * either one byte, as itself or as an escape, or a whole UTF-8 sequence that _SequenceLength has
 * checked. A byte that begins no valid sequence is escaped alone, and the loop goes on with the
 * byte after it.
 */
#include "ByteText.h"

#include <cstdio>


std::string
ByteText::Quoted(std::string_view bytes, size_t limit)
{
	std::string text = "\"";
	size_t at = 0;
	for (; at < bytes.size() && at < limit; at++) {
		unsigned char c = (unsigned char)bytes[at];
		switch (c) {
			case '"':
				text += "\\\"";
				continue;
			case '\\':
				text += "\\\\";
				continue;
			case '\r':
				text += "\\r";
				continue;
			case '\n':
				text += "\\n";
				continue;
			case '\t':
				text += "\\t";
				continue;
		}
		if (c >= 0x20 && c < 0x7f) {
			text += (char)c;
			continue;
		}
		size_t sequence = c >= 0x80 ? _SequenceLength(bytes, at) : 0;
		if (sequence > 0) {
			text.append(bytes.substr(at, sequence));
			// The loop's at++ adds the last step: a sequence of 3 bytes moves at by 2 here and by
			// 1 there.
			at += sequence - 1;
			continue;
		}
		char escaped[8];
		snprintf(escaped, sizeof(escaped), "\\x%02x", c);
		text += escaped;
	}
	text += "\"";
	// A sequence is not split at the limit, so at may end beyond it: with limit 200, a 2-byte
	// sequence at 199 ends at 201.
	if (at < bytes.size())
		text += "... (" + std::to_string(bytes.size()) + " bytes)";
	return text;
}


size_t
ByteText::_SequenceLength(std::string_view bytes, size_t at)
{
	unsigned char lead = (unsigned char)bytes[at];
	size_t length;
	unsigned int lowest;
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
		lowest = 0x80;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		lowest = 0x800;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		lowest = 0x10000;
	} else {
		return 0;
	}
	if (at + length > bytes.size())
		return 0;
	// The shift leaves the payload bits of the lead byte: 0x1f for length 2, 0x0f for 3, 0x07 for
	// 4.
	unsigned int code = lead & (0x7f >> length);
	for (size_t i = 1; i < length; i++) {
		unsigned char next = (unsigned char)bytes[at + i];
		if ((next & 0xc0) != 0x80)
			return 0;
		code = (code << 6) | (next & 0x3f);
	}
	// Overlong forms, surrogates and values beyond Unicode are no text.
	if (code < lowest || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
		return 0;
	return length;
}
