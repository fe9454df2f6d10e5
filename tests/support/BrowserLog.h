// The lines of the stand-in browser's request log, as the watcher's scans
// write them ("CODE SPECIFIERS FIELDS"):
//
//	PCNT Window						the window count, first of every scan
//	SUIT Window[i]					the suites of window i
//	PGET Title; Window[i]			its title
//	PGET Frame; Window[i]			its frame
//	_QRQ Window[i] shortcut=false	the quit request that closes it
#ifndef BROWSER_LOG_H
#define BROWSER_LOG_H

#include <string>
#include <vector>

#include <SupportDefs.h>

// The scan of one browser window at one index: suites, title, frame.
std::vector<std::string> BrowserWindowRequests(int32 index);
std::string QuitRequestLine(int32 index);
// The scan of a browser window that is closed: the three and the quit.
std::vector<std::string> ClosedWindowRequests(int32 index);

// The log cut into scans, each from its window count up to the line before
// the next one; lines before the first count are left out.
std::vector<std::vector<std::string>> Scans(const std::vector<std::string>& lines);
// The first of them; empty when there is none.
std::vector<std::string> FirstScan(const std::vector<std::string>& lines);

// How many lines are quit requests.
size_t CountQuitRequests(const std::vector<std::string>& lines);

#endif // BROWSER_LOG_H
