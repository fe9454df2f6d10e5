// The report on one of the two files: what Tobrel makes of it, one line
// after the other, and its warnings. A warning is a line
//
//	PATH:LINE: warning: TEXT
//
// (PATH: warning: TEXT about the file as a whole), which says what the line
// really does and how to write it. The lines of warnings are found from
// byte offsets of the file, so that a report can place them wherever it
// finds them and print them in the order of the file.
#ifndef FILE_REPORT_H
#define FILE_REPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include <SupportDefs.h>

class LoadedFile;

class FileReport {
public:
	// At most so many lines of the listing and warnings are printed; the
	// rest is counted.
	static constexpr size_t kShownLines = 1000;

	FileReport(const LoadedFile& file, const char* title);

	// A line of the listing (printed indented under the file's heading).
	void Say(const std::string& line);
	// A warning at the line of the byte at offset in the file (also past the
	// NUL that ends the text), or about the file as a whole.
	void Warn(size_t offset, const std::string& text);
	void WarnFile(const std::string& text);

	size_t CountWarnings() const { return fWarnings.size(); }

	// The file's heading, size, line ends and where its text ends.
	void SayFacts();

	void Print(FILE* out) const;
	// The warnings alone, in the order of the file.
	void PrintWarnings(FILE* out) const;

private:
	struct Warning {
		bool wholeFile;
		size_t offset;
		std::string text;
	};

	const LoadedFile& fFile;
	std::string fTitle;
	std::vector<std::string> fLines;
	std::vector<Warning> fWarnings;
};

#endif // FILE_REPORT_H
