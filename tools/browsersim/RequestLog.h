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
//
// With --log-windows the windows' coming and going have lines of their own,
// `open 3 "Title" (L, T, R, B)` and `gone 3`, and a request for a window
// index ends with " @3", the number of the window it reaches.
#ifndef REQUEST_LOG_H
#define REQUEST_LOG_H

#include <mutex>
#include <string>

#include <OS.h>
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

	void Write(const BMessage& message, const std::string& suffix = "");
	// A line of its own (the window events of --log-windows).
	void WriteLine(const std::string& line);

	static std::string Format(const BMessage& message);

private:
	void _Write(std::string line, bigtime_t now);

	std::mutex fLock;
	int fFile = -1;
	bool fWithTimes = false;
};

#endif // REQUEST_LOG_H
