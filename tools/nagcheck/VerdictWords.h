// The window test's verdict in words, with the lines of the list file that
// decided it (FILE:LINE, the file by its name), from the explanation that
// the compiled rules give (CompiledWindowRules::Explain).
#ifndef VERDICT_WORDS_H
#define VERDICT_WORDS_H

#include <string>
#include <vector>

#include "WindowVerdict.h"

class VerdictWords {
public:
	// listName: the list file's name, "wuffer.lst".
	explicit VerdictWords(const std::string& listName);

	// Every step of the test, one a line: the title stage, the size stage
	// when it runs, each exception that was asked.
	std::vector<std::string> Steps(const WindowVerdict& verdict,
		const char* title) const;
	// The line that decided, in short, for one line of a table.
	std::string Deciding(const WindowVerdict& verdict) const;

private:
	std::string _At(int32 line) const;
	std::string _SizeStage(const WindowVerdict& verdict) const;
	std::string _SizeLines(const WindowVerdict& verdict) const;

	std::string fListName;
};

#endif // VERDICT_WORDS_H
