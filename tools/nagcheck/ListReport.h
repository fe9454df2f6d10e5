// What Tobrel makes of the list file: its window rules, compiled by the very
// code the watcher runs (CompiledWindowRules), which records every
// occurrence of a rule key and whether it is taken; the report lists them in
// the order of the file, in words, and warns about every line that does not
// do what it seems to.
#ifndef LIST_REPORT_H
#define LIST_REPORT_H

#include <vector>

#include "CompiledWindowRules.h"
#include "ListRuleLine.h"

class FileReport;
class LoadedFile;

class ListReport {
public:
	// The file must outlive the report: the recorded lines point into its
	// text.
	explicit ListReport(const LoadedFile& file);

	// The window test of these rules, as Tobrel's watcher has it.
	const CompiledWindowRules& Rules() const { return fRules; }

	void Write(FileReport* report) const;

private:
	void _Describe(const ListRuleLine& line, const ListRuleLine* firstTaken,
		FileReport* report) const;
	void _WarnAboutTaken(const ListRuleLine& line, FileReport* report) const;
	void _WarnAboutSizeFields(const ListRuleLine& line, FileReport* report) const;

	const LoadedFile& fFile;
	// Filled by fRules' constructor, so declared before it.
	std::vector<ListRuleLine> fLines;
	CompiledWindowRules fRules;
};

#endif // LIST_REPORT_H
