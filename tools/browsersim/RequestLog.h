// The request log of browsersim: one line for each scripting message, in
// order of arrival, written in one piece and at once, so that a reader
// following the file never sees half a line.
//
//	CODE SPECIFIERS FIELDS
//
// CODE is the four-character code; SPECIFIERS are the specifiers in the
// order they were appended, separated by "; ", an index one as Window[3], a
// name one as Window["Title"], a direct one as Title; FIELDS are the other
// fields as name=value, separated by blanks. Parts that are empty are left
// out: `PCNT Window`, `_QRQ Window[2] shortcut=false`.
#ifndef REQUEST_LOG_H
#define REQUEST_LOG_H

#include <mutex>
#include <string>

#include <SupportDefs.h>

class BMessage;

class RequestLog {
public:
	RequestLog() = default;
	~RequestLog();

	RequestLog(const RequestLog&) = delete;
	RequestLog& operator=(const RequestLog&) = delete;

	// Creates (or empties) the file. With times, every line starts with the
	// arrival time in microseconds of the monotonic clock and a blank.
	status_t Open(const char* path, bool withTimes);
	bool IsOpen() const { return fFile >= 0; }

	void Write(const BMessage& message);

	static std::string Format(const BMessage& message);

private:
	std::mutex fLock;
	int fFile = -1;
	bool fWithTimes = false;
};

#endif // REQUEST_LOG_H
