// A copy of the display as text, for people: every client with its
// signature and process, and its windows in their order with title, frame
// and state.
#ifndef _KITS_SNAPSHOT_PRINTER_H
#define _KITS_SNAPSHOT_PRINTER_H

#include <string>

#include "DisplaySnapshot.h"

namespace kits {

class SnapshotPrinter {
public:
	static std::string Print(const DisplaySnapshot& snapshot);
	static std::string KeyName(ClientKey key);
	// The title in double quotes, with quotes, backslashes and control
	// bytes escaped.
	static std::string Quoted(const std::string& text);
};

}	// namespace kits

#endif // _KITS_SNAPSHOT_PRINTER_H
