// A private folder for one test case: its own XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR, so that cases run in parallel and never see the user's
// files or applications. The folder is removed when the object goes.
#ifndef TEST_ENVIRONMENT_H
#define TEST_ENVIRONMENT_H

#include <string>
#include <vector>

class TestEnvironment {
public:
	TestEnvironment();
	~TestEnvironment();

	TestEnvironment(const TestEnvironment&) = delete;
	TestEnvironment& operator=(const TestEnvironment&) = delete;

	const std::string& Root() const { return fRoot; }
	const std::string& ConfigDir() const { return fConfig; }
	const std::string& RuntimeDir() const { return fRuntime; }

	// Writes a file into the config folder (bytes as they are) and returns
	// its path.
	std::string WriteConfigFile(const std::string& name,
		const std::string& bytes) const;

	// Points this process's XDG_CONFIG_HOME and XDG_RUNTIME_DIR at the
	// private folder (for in-process tests), and sets KITS_X11_BRIDGE=0:
	// a registrar that the case starts bridges no X display.
	void Apply() const;

	// The environment for a child process: this process's environment with
	// the two variables replaced. Extra entries ("NAME=value") take the
	// place of what this process has under the same names.
	std::vector<std::string> ChildEnvironment(
		const std::vector<std::string>& extra = {}) const;
	// The same without a display, so that the child's windows are
	// offscreen.
	std::vector<std::string> OffscreenChildEnvironment(
		const std::vector<std::string>& extra = {}) const;

private:
	std::string fRoot;
	std::string fConfig;
	std::string fRuntime;
};

// A build product: TOBREL_BIN_DIR/name.
std::string BinaryPath(const std::string& name);
// The command line that runs a build product with the arguments.
std::vector<std::string> ProgramCommand(const std::string& name,
	const std::vector<std::string>& arguments = {});

// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The lines of a text, without their line feeds.
std::vector<std::string> LinesOf(const std::string& text);
// Writes the bytes as the whole file; false when not all of them went.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

#endif // TEST_ENVIRONMENT_H
