/*
 * Turns messages into lines of text and appends them to a file. Write formats a message with
 * Format, WriteLine takes a finished text, and both end in _Write, which adds the time and the
 * line end. One mutex guards the descriptor and the time setting, so several threads can share a
 * log. Until Open has succeeded, lines are dropped silently.
 */
#include "RequestLog.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <Message.h>
#include <OS.h>

namespace {

// Takes the bytes from the highest down, so 'PGET' reads as PGET. One unprintable byte turns the
// whole code into hex: 1 becomes 0x00000001. The buffer fits that form exactly, with 2 + 8
// characters and the closing zero.
std::string
CodeText(uint32 code)
{
	char text[11];
	bool printable = true;
	for (int i = 0; i < 4; i++) {
		char c = (char)(code >> (24 - 8 * i));
		printable = printable && c >= 0x20 && c < 0x7f;
		text[i] = c;
	}
	if (!printable)
		snprintf(text, sizeof(text), "0x%08" PRIx32, code);
	else
		text[4] = '\0';
	return text;
}


std::string
Quoted(const char* text)
{
	std::string quoted = "\"";
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '"' || *c == '\\')
			quoted += '\\';
		quoted += *c;
	}
	return quoted + "\"";
}


std::string
FloatText(float value)
{
	char text[32];
	// %g drops needless zeros, so 50.0 is written as 50.
	snprintf(text, sizeof(text), "%g", value);
	return text;
}


std::string
SpecifierText(const BMessage& specifier)
{
	const char* property = "";
	// A specifier without a property keeps the empty text, so an index one then reads [3].
	specifier.FindString("property", &property);
	std::string text = property;
	int32 index = 0;
	const char* name = "";
	switch (specifier.what) {
		case B_DIRECT_SPECIFIER:
			break;
		case B_INDEX_SPECIFIER:
			specifier.FindInt32("index", &index);
			text += "[" + std::to_string(index) + "]";
			break;
		case B_REVERSE_INDEX_SPECIFIER:
			specifier.FindInt32("index", &index);
			text += "[reverse " + std::to_string(index) + "]";
			break;
		case B_NAME_SPECIFIER:
			specifier.FindString("name", &name);
			text += "[" + Quoted(name) + "]";
			break;
		default:
			text += "(kind " + std::to_string(specifier.what) + ")";
			break;
	}
	return text;
}


std::string
ItemText(const BMessage& message, const char* name, type_code type,
	int32 index)
{
	// Each value is set before the look-up, so a failed one still prints something defined.
	switch (type) {
		case B_BOOL_TYPE:
		{
			bool value = false;
			message.FindBool(name, index, &value);
			return value ? "true" : "false";
		}
		case B_INT8_TYPE:
		{
			int8 value = 0;
			message.FindInt8(name, index, &value);
			// An int8 is widened to int here, so it prints as a number and not as a character.
			return std::to_string(value);
		}
		case B_INT16_TYPE:
		{
			int16 value = 0;
			message.FindInt16(name, index, &value);
			return std::to_string(value);
		}
		case B_INT32_TYPE:
		{
			int32 value = 0;
			message.FindInt32(name, index, &value);
			return std::to_string(value);
		}
		case B_INT64_TYPE:
		{
			int64 value = 0;
			message.FindInt64(name, index, &value);
			return std::to_string(value);
		}
		case B_FLOAT_TYPE:
		{
			float value = 0;
			message.FindFloat(name, index, &value);
			return FloatText(value);
		}
		case B_STRING_TYPE:
		{
			const char* value = "";
			message.FindString(name, index, &value);
			return Quoted(value);
		}
		case B_RECT_TYPE:
		{
			BRect value;
			message.FindRect(name, index, &value);
			return "(" + FloatText(value.left) + ", " + FloatText(value.top)
				+ ", " + FloatText(value.right) + ", "
				+ FloatText(value.bottom) + ")";
		}
		default:
			// Other types show only their type code, not their content.
			return "<" + CodeText(type) + ">";
	}
}

} // namespace


RequestLog::~RequestLog()
{
	if (fFile >= 0)
		close(fFile);
}


status_t
RequestLog::Open(const char* path, bool withTimes)
{
	// Opened before the lock is taken; on failure an earlier log file stays in use.
	int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
		0644);
	if (file < 0)
		return B_ERROR;
	std::lock_guard<std::mutex> lock(fLock);
	// Swapped under the lock, so no thread is writing to the old descriptor as it is closed.
	if (fFile >= 0)
		close(fFile);
	fFile = file;
	fWithTimes = withTimes;
	return B_OK;
}


void
RequestLog::Write(const BMessage& message, const std::string& suffix)
{
	// The time first: it is the moment of arrival, not of the write.
	bigtime_t now = system_time();
	_Write(Format(message) + suffix, now);
}


void
RequestLog::WriteLine(const std::string& line)
{
	_Write(line, system_time());
}


void
RequestLog::_Write(std::string line, bigtime_t now)
{
	// Held until the whole line is out, so that lines of different threads do not mix even when
	// one takes several writes.
	std::lock_guard<std::mutex> lock(fLock);
	if (fFile < 0)
		return;
	if (fWithTimes)
		line = std::to_string(now) + " " + line;
	line += '\n';
	const char* bytes = line.data();
	size_t left = line.size();
	while (left > 0) {
		ssize_t written = write(fFile, bytes, left);
		// An interrupted write is tried again with the same bytes. A short one goes on where it
		// stopped: of 20 bytes with 12 written, 8 are left.
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		bytes += written;
		left -= (size_t)written;
	}
}


std::string
RequestLog::Format(const BMessage& message)
{
	std::string line = CodeText(message.what);

	std::string specifiers;
	for (int32 i = 0; i < message.CountSpecifiers(); i++) {
		BMessage specifier;
		if (message.SpecifierAt(i, &specifier) != B_OK)
			continue;
		if (!specifiers.empty())
			specifiers += "; ";
		specifiers += SpecifierText(specifier);
	}
	if (!specifiers.empty())
		line += " " + specifiers;

	const char* name;
	type_code type;
	int32 count;
	// Fields are counted up by index until GetInfo fails past the last one.
	for (int32 i = 0;
		message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		// A field with several items repeats its name: a=1 a=2.
		for (int32 item = 0; item < count; item++)
			line += std::string(" ") + name + "=" + ItemText(message, name, type, item);
	}
	return line;
}
