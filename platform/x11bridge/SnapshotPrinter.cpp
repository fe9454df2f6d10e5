/*
 * Formats a snapshot from top to bottom: a heading, each client with its windows beneath it, and a
 * last line when a platform team is active. Print builds the short parts in a fixed buffer and
 * relies on KeyName for the process or connection and on Quoted for the titles.
 */
#include "SnapshotPrinter.h"

#include <cstdio>

namespace kits {

std::string
SnapshotPrinter::KeyName(ClientKey key)
{
	char name[40];
	if (GroupingOf(key) == kGroupedByPid)
		snprintf(name, sizeof(name), "pid %u", (unsigned)(uint32)key);
	else
		snprintf(name, sizeof(name), "connection 0x%x", (unsigned)(uint32)key);
	return name;
}


std::string
SnapshotPrinter::Quoted(const std::string& text)
{
	std::string quoted = "\"";
	// Unsigned, because a signed char would put the UTF-8 bytes from 0x80 up below 0x20 and so
	// escape them.
	for (unsigned char c : text) {
		if (c == '"' || c == '\\') {
			quoted.push_back('\\');
			quoted.push_back((char)c);
		} else if (c < 0x20 || c == 0x7f) {
			char escaped[8];
			// A line feed becomes \x0a, which keeps a title on one line of the output.
			snprintf(escaped, sizeof(escaped), "\\x%02x", c);
			quoted += escaped;
		} else
			quoted.push_back((char)c);
	}
	return quoted + "\"";
}


std::string
SnapshotPrinter::Print(const DisplaySnapshot& snapshot)
{
	std::string text;
	char line[256];
	snprintf(line, sizeof(line), "display: %s, %zu clients, %zu windows"
		" followed%s\n",
		snapshot.windowManager ? "window manager" : "no window manager",
		snapshot.clients.size(), snapshot.trackedWindows,
		snapshot.scanned ? "" : " (not yet read)");
	text += line;
	for (const auto& client : snapshot.clients) {
		const char* source = client->pidSource == kPidFromWindow
			? " (_NET_WM_PID)" : client->pidSource == kPidFromServer
				? " (X server)" : "";
		snprintf(line, sizeof(line), "%s %s, %s%s%s\n",
			client->key == snapshot.activeClient ? "*" : " ",
			client->signature.c_str(), KeyName(client->key).c_str(), source,
			client->windows.empty() ? ", no window listed" : "");
		text += line;
		for (size_t i = 0; i < client->windows.size(); i++) {
			const BridgedWindow& window = client->windows[i];
			snprintf(line, sizeof(line),
				"    %zu: 0x%x (%g, %g, %g, %g)%s%s ", i, window.window,
				window.frame.left, window.frame.top, window.frame.right,
				window.frame.bottom, window.active ? " active" : "",
				window.deletable ? "" : " (takes no close)");
			text += line;
			// Appended outside the buffer, whose 256 bytes would cut a long title.
			text += Quoted(window.title) + "\n";
		}
	}
	// A negative number stands for no team; team 0 would still be printed.
	if (snapshot.activePlatformTeam >= 0) {
		snprintf(line, sizeof(line), "active: a window of the platform's team %d\n",
			(int)snapshot.activePlatformTeam);
		text += line;
	}
	return text;
}

}	// namespace kits
