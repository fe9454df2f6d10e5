/*
 * Collects listing lines and warnings about one loaded file and prints them later, the listing
 * first. Warnings are kept with byte offsets and become line numbers only in PrintWarnings, so
 * callers may add them in any order. The file is held by reference and read again while printing,
 * so it must outlive the report.
 */
#include "FileReport.h"

#include <algorithm>

#include "LineCounter.h"
#include "LineEnds.h"
#include "LoadedFile.h"


FileReport::FileReport(const LoadedFile& file, const char* title)
	:
	fFile(file),
	fTitle(title)
{
}


void
FileReport::Say(const std::string& line)
{
	fLines.push_back(line);
}


void
FileReport::Warn(size_t offset, const std::string& text)
{
	// An offset past the end is moved to the end, so that the line lookup in PrintWarnings stays
	// within the bytes.
	fWarnings.push_back({false, std::min(offset, fFile.Bytes().size()), text});
}


void
FileReport::WarnFile(const std::string& text)
{
	fWarnings.push_back({true, 0, text});
}


void
FileReport::SayFacts()
{
	if (!fFile.WasRead()) {
		Say("not read: " + fFile.Problem() + "; Tobrel takes it as empty");
		return;
	}
	std::string size = std::to_string((long long)fFile.Size()) + " bytes";
	const std::string& bytes = fFile.Bytes();
	if (bytes.size() < (size_t)fFile.Size()) {
		size += ", of which the read gave " + std::to_string(bytes.size());
	}
	if (fFile.EndsAtNul()) {
		// The text stops at the NUL, so its length is the NUL's offset. With the NUL at byte 10 of
		// 25, the count of bytes not read is 15, the NUL included.
		size_t nul = fFile.TextView().size();
		LineCounter lines(bytes.data(), bytes.size());
		size += "; its text ends at the NUL byte at line "
			+ std::to_string(lines.LineAt(nul)) + " (byte "
			+ std::to_string(nul) + "): Tobrel never reads the "
			+ std::to_string(bytes.size() - nul) + " bytes from there on";
	} else if (bytes.empty()) {
		size += ": empty";
	} else {
		size += ", all of them text (no NUL byte)";
	}
	Say(size);
	if (!bytes.empty())
		Say(LineEnds(fFile.TextView()).Describe());
}


void
FileReport::Print(FILE* out) const
{
	fprintf(out, "%s %s\n", fTitle.c_str(), fFile.Path().c_str());
	size_t shown = std::min(fLines.size(), kShownLines);
	for (size_t i = 0; i < shown; i++)
		fprintf(out, "  %s\n", fLines[i].c_str());
	if (shown < fLines.size())
		fprintf(out, "  ... and %zu lines more\n", fLines.size() - shown);
	PrintWarnings(out);
}


void
FileReport::PrintWarnings(FILE* out) const
{
	// Pointers are sorted because the method is const; they stay valid as fWarnings does not
	// change meanwhile.
	std::vector<const Warning*> sorted;
	for (const Warning& warning : fWarnings)
		sorted.push_back(&warning);
	// Warnings about the whole file come first, then the others by offset. The stable sort keeps
	// those at the same offset in the order they were added.
	std::stable_sort(sorted.begin(), sorted.end(),
		[](const Warning* a, const Warning* b) {
			if (a->wholeFile != b->wholeFile)
				return a->wholeFile;
			return a->offset < b->offset;
		});
	const std::string& bytes = fFile.Bytes();
	LineCounter lines(bytes.data(), bytes.size());
	// Cut after sorting, so the warnings left out are those furthest down the file.
	size_t shown = std::min(sorted.size(), kShownLines);
	for (size_t i = 0; i < shown; i++) {
		const Warning& warning = *sorted[i];
		if (warning.wholeFile) {
			fprintf(out, "%s: warning: %s\n", fFile.Path().c_str(),
				warning.text.c_str());
		} else {
			fprintf(out, "%s:%d: warning: %s\n", fFile.Path().c_str(),
				(int)lines.LineAt(warning.offset), warning.text.c_str());
		}
	}
	if (shown < sorted.size()) {
		fprintf(out, "%s: warning: ... and %zu warnings more\n",
			fFile.Path().c_str(), sorted.size() - shown);
	}
}
