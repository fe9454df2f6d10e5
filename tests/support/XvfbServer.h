// A private X server for a test: Xvfb on a display number it picks itself
// (-displayfd), with one 24-bit screen, stopped when the object goes.
// Running() is false when Xvfb is not installed or did not start; tests
// then skip.
#ifndef XVFB_SERVER_H
#define XVFB_SERVER_H

#include <string>
#include <vector>

#include <sys/types.h>

#include "ChildProcess.h"

class XvfbServer {
public:
	explicit XvfbServer(int width = 1024, int height = 768);
	~XvfbServer();

	XvfbServer(const XvfbServer&) = delete;
	XvfbServer& operator=(const XvfbServer&) = delete;

	bool Running() const { return fPid > 0 && !fDisplay.empty(); }
	// ":N", the value for $DISPLAY.
	const std::string& Display() const { return fDisplay; }

	void Stop();

	// Runs xdotool on this display (what a person does with the mouse and
	// the keyboard).
	CommandResult Xdotool(const std::vector<std::string>& arguments) const;

	static const char* ProgramPath();

private:
	pid_t fPid = -1;
	std::string fDisplay;
};

#endif // XVFB_SERVER_H
