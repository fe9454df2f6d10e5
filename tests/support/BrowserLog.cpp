/*
 * Builds the log lines expected for a window index and takes a recorded log apart, so that tests
 * can compare the two as lists of strings. The builders stack: a closed window's lines are the
 * ordinary requests followed by the quit line.
 */
#include "BrowserLog.h"

namespace {

const char* const kWindowCount = "PCNT Window";

} // namespace


std::vector<std::string>
BrowserWindowRequests(int32 index)
{
	std::string window = "Window[" + std::to_string(index) + "]";
	return {"SUIT " + window, "PGET Title; " + window, "PGET Frame; " + window};
}


std::string
QuitRequestLine(int32 index)
{
	return "_QRQ Window[" + std::to_string(index) + "] shortcut=false";
}


std::vector<std::string>
ClosedWindowRequests(int32 index)
{
	std::vector<std::string> lines = BrowserWindowRequests(index);
	lines.push_back(QuitRequestLine(index));
	return lines;
}


std::vector<std::vector<std::string>>
Scans(const std::vector<std::string>& lines)
{
	std::vector<std::vector<std::string>> scans;
	for (const std::string& line : lines) {
		if (line == kWindowCount)
			scans.emplace_back();
		// Runs for the count line too, so each scan begins with it; before the first count there
		// is no scan to add to.
		if (!scans.empty())
			scans.back().push_back(line);
	}
	return scans;
}


std::vector<std::string>
FirstScan(const std::vector<std::string>& lines)
{
	std::vector<std::vector<std::string>> scans = Scans(lines);
	return scans.empty() ? std::vector<std::string>{} : scans.front();
}


size_t
CountQuitRequests(const std::vector<std::string>& lines)
{
	size_t count = 0;
	// Only the first five characters are compared, so a shorter line simply does not match.
	for (const std::string& line : lines)
		count += line.compare(0, 5, "_QRQ ") == 0;
	return count;
}
