// Every tool answers --help with its usage on standard output and exits 0,
// and says where to look when its command line is wrong.
#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

TEST(ToolHelp, EveryToolAnswersHelp)
{
	TestEnvironment environment;
	struct Case {
		const char* tool;
		const char* mentions;		// a word of its whole usage
		std::vector<std::string> wrong;
	} cases[] = {
		{ "hey", "Exit status", { "--bogus" } },
		{ "nagcheck", "--frame LEFT,TOP,RIGHT,BOTTOM", { "--bogus" } },
		{ "roster", "does not list itself", { "--bogus" } },
		{ "browsersim", "--log-windows", { "--bogus" } },
		{ "listres", "program file", {} },
		{ "registrar", "runtime folder", { "--bogus" } },
		{ "x11bridge", "WM_DELETE_WINDOW", { "--bogus" } },
		{ "iconexport", "PNG", { "tobrel", "24", "out.png" } },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.tool);
		CommandResult help = RunCommand({ BinaryPath(test.tool), "--help" },
			environment.ChildEnvironment());
		EXPECT_EQ(help.status, 0);
		EXPECT_EQ(help.out.rfind(std::string("usage: ") + test.tool, 0), 0u)
			<< help.out;
		EXPECT_NE(help.out.find(test.mentions), std::string::npos) << help.out;
		EXPECT_EQ(help.err, "");

		std::vector<std::string> wrong = { BinaryPath(test.tool) };
		wrong.insert(wrong.end(), test.wrong.begin(), test.wrong.end());
		CommandResult error = RunCommand(wrong, environment.ChildEnvironment());
		EXPECT_EQ(error.status, 2);
		EXPECT_EQ(error.out, "");
		EXPECT_NE(error.err.find("usage"), std::string::npos) << error.err;
	}
}
