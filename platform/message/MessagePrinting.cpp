// The readable form of a BMessage, as hey and the logs show it:
//
//   BMessage('PGET') {
//       result = string("My Bank")
//       frame = BRect(100, 80, 400, 200)
//       specifier[0] = direct("Frame")
//       specifier[1] = index("Window", 0) (current)
//   }
//
// One line a field, its items separated by commas; a message item is a block
// of its own, indented. Codes show as 'ABCD' when their four bytes are
// printable and as a number otherwise. Texts and names come from other teams
// too, so every byte that is not printable (or not part of valid UTF-8) is
// escaped: nothing printed can move the cursor of a terminal.
#include <Message.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

const int kIndentWidth = 4;
// A raw item shows at most this many of its bytes.
const ssize_t kMaxRawBytesShown = 32;


void
append_indent(std::string& out, int level)
{
	out.append((size_t)level * kIndentWidth, ' ');
}


void
append_code(std::string& out, uint32 code)
{
	char bytes[4] = { (char)(code >> 24), (char)(code >> 16), (char)(code >> 8),
		(char)code };
	bool printable = true;
	for (char c : bytes) {
		if (c < 0x20 || c > 0x7e || c == '\'' || c == '\\')
			printable = false;
	}
	char text[16];
	if (printable) {
		out += '\'';
		out.append(bytes, 4);
		out += '\'';
	} else if (code < 0x10000) {
		snprintf(text, sizeof(text), "%" PRIu32, code);
		out += text;
	} else {
		snprintf(text, sizeof(text), "0x%08" PRIx32, code);
		out += text;
	}
}


template<typename T>
void
append_number(std::string& out, T value)
{
	char text[64];
	std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
	out.append(text, result.ptr);
}


// The length of the valid UTF-8 sequence of more than one byte at bytes, or
// 0 when there is none.
size_t
utf8_sequence_length(const unsigned char* bytes, size_t left)
{
	unsigned char lead = bytes[0];
	size_t length;
	unsigned char low = 0x80, high = 0xbf;	// range of the second byte
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		if (lead == 0xe0)
			low = 0xa0;			// no overlong forms
		else if (lead == 0xed)
			high = 0x9f;		// no surrogates
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;		// nothing past U+10FFFF
	} else {
		return 0;
	}
	if (left < length || bytes[1] < low || bytes[1] > high)
		return 0;
	for (size_t i = 2; i < length; i++) {
		if ((bytes[i] & 0xc0) != 0x80)
			return 0;
	}
	return length;
}


void
append_escaped(std::string& out, const char* text, size_t length)
{
	const unsigned char* bytes = (const unsigned char*)text;
	for (size_t i = 0; i < length;) {
		unsigned char c = bytes[i];
		if (c >= 0x80) {
			size_t sequence = utf8_sequence_length(bytes + i, length - i);
			if (sequence > 0) {
				out.append(text + i, sequence);
				i += sequence;
				continue;
			}
		}
		i++;
		switch (c) {
			case '"': out += "\\\""; continue;
			case '\\': out += "\\\\"; continue;
			case '\n': out += "\\n"; continue;
			case '\r': out += "\\r"; continue;
			case '\t': out += "\\t"; continue;
		}
		if (c < 0x20 || c >= 0x7f) {
			char escape[8];
			snprintf(escape, sizeof(escape), "\\x%02x", c);
			out += escape;
		} else {
			out += (char)c;
		}
	}
}


void
append_text(std::string& out, const char* text)
{
	out += '"';
	append_escaped(out, text, strlen(text));
	out += '"';
}


template<typename T>
T
item_value(const void* data)
{
	T value;
	memcpy((void*)&value, data, sizeof(T));
	return value;
}


void append_message(std::string& out, const BMessage& message, int level);


// One item of a type that is not a message.
void
append_item(std::string& out, type_code type, const void* data, ssize_t size)
{
	switch (type) {
		case B_BOOL_TYPE:
			out += *(const uint8*)data != 0 ? "bool(true)" : "bool(false)";
			return;
		case B_INT8_TYPE:
			out += "int8(";
			append_number(out, (int)item_value<int8>(data));
			break;
		case B_INT16_TYPE:
			out += "int16(";
			append_number(out, item_value<int16>(data));
			break;
		case B_INT32_TYPE:
			out += "int32(";
			append_number(out, item_value<int32>(data));
			break;
		case B_INT64_TYPE:
			out += "int64(";
			append_number(out, item_value<int64>(data));
			break;
		case B_FLOAT_TYPE:
			out += "float(";
			append_number(out, item_value<float>(data));
			break;
		case B_DOUBLE_TYPE:
			out += "double(";
			append_number(out, item_value<double>(data));
			break;
		case B_STRING_TYPE:
			out += "string(";
			append_text(out, (const char*)data);
			break;
		case B_POINT_TYPE:
		{
			BPoint point = item_value<BPoint>(data);
			out += "BPoint(";
			append_number(out, point.x);
			out += ", ";
			append_number(out, point.y);
			break;
		}
		case B_RECT_TYPE:
		{
			BRect rect = item_value<BRect>(data);
			out += "BRect(";
			append_number(out, rect.left);
			out += ", ";
			append_number(out, rect.top);
			out += ", ";
			append_number(out, rect.right);
			out += ", ";
			append_number(out, rect.bottom);
			break;
		}
		default:
		{
			out += "data(";
			append_code(out, type);
			out += ", ";
			append_number(out, size);
			out += size == 1 ? " byte" : " bytes";
			const uint8* bytes = (const uint8*)data;
			for (ssize_t i = 0; i < size && i < kMaxRawBytesShown; i++) {
				char hex[4];
				snprintf(hex, sizeof(hex), "%02x", bytes[i]);
				out += i == 0 ? ": " : " ";
				out += hex;
			}
			if (size > kMaxRawBytesShown)
				out += " ...";
			break;
		}
	}
	out += ')';
}


void
append_field(std::string& out, const BMessage& message, const char* name,
	type_code type, int32 count, int level)
{
	if (type == B_MESSAGE_TYPE) {
		// Each message item is a block of its own.
		for (int32 i = 0; i < count; i++) {
			append_indent(out, level);
			append_escaped(out, name, strlen(name));
			if (count > 1) {
				out += '[';
				append_number(out, i);
				out += ']';
			}
			out += " = ";
			BMessage item;
			message.FindMessage(name, i, &item);
			append_message(out, item, level);
			out += '\n';
		}
		return;
	}

	append_indent(out, level);
	append_escaped(out, name, strlen(name));
	out += " = ";
	for (int32 i = 0; i < count; i++) {
		const void* data;
		ssize_t size;
		message.FindData(name, type, i, &data, &size);
		if (i > 0)
			out += ", ";
		append_item(out, type, data, size);
	}
	out += '\n';
}


// The short form of the usual specifiers, or false for any other.
bool
append_usual_specifier(std::string& out, const BMessage& specifier)
{
	const char* property;
	if (specifier.FindString("property", &property) != B_OK)
		return false;
	int32 index;
	const char* name;
	int32 fields = specifier.CountNames(B_ANY_TYPE);
	std::string form;
	switch (specifier.what) {
		case B_DIRECT_SPECIFIER:
			if (fields != 1)
				return false;
			form = "direct(";
			break;
		case B_INDEX_SPECIFIER:
		case B_REVERSE_INDEX_SPECIFIER:
			if (fields != 2 || specifier.FindInt32("index", &index) != B_OK)
				return false;
			form = specifier.what == B_INDEX_SPECIFIER ? "index(" : "reverse_index(";
			break;
		case B_NAME_SPECIFIER:
			if (fields != 2 || specifier.FindString("name", &name) != B_OK)
				return false;
			form = "name(";
			break;
		default:
			return false;
	}
	// Several items under one of the usual names make it unusual.
	for (int32 i = 0; i < fields; i++) {
		int32 count;
		specifier.GetInfo(B_ANY_TYPE, i, nullptr, nullptr, &count);
		if (count != 1)
			return false;
	}

	append_text(form, property);
	if (specifier.what == B_NAME_SPECIFIER) {
		form += ", ";
		append_text(form, name);
	} else if (specifier.what != B_DIRECT_SPECIFIER) {
		form += ", ";
		append_number(form, index);
	}
	out += form;
	out += ')';
	return true;
}


void
append_message(std::string& out, const BMessage& message, int level)
{
	out += "BMessage(";
	append_code(out, message.what);
	out += ") {\n";

	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
		append_field(out, message, name, type, count, level + 1);

	int32 current = -1;
	message.GetCurrentSpecifier(&current);
	for (int32 i = 0; i < message.CountSpecifiers(); i++) {
		BMessage specifier;
		message.SpecifierAt(i, &specifier);
		append_indent(out, level + 1);
		out += "specifier[";
		append_number(out, i);
		out += "] = ";
		if (!append_usual_specifier(out, specifier))
			append_message(out, specifier, level + 1);
		if (i == current)
			out += " (current)";
		out += '\n';
	}

	append_indent(out, level);
	out += '}';
}

}	// namespace


std::string
BMessage::ToString() const
{
	std::string out;
	append_message(out, *this, 0);
	return out;
}


void
BMessage::PrintToStream() const
{
	std::string text = ToString();
	text += '\n';
	fwrite(text.data(), 1, text.size(), stdout);
	fflush(stdout);
}
