// Checks of where keys stand, the same for both files: the key-line lookup
// finds a key wherever its bytes stand, resumes after each line end, and
// knows no other case and nothing after the NUL that ends the text.
#ifndef KEY_CHECKS_H
#define KEY_CHECKS_H

#include <string_view>
#include <vector>

class FileReport;
class LoadedFile;

class KeyChecks {
public:
	// A used entry of a key: where the key stands and where its line ends.
	struct Entry {
		const char* key;
		size_t match;
		size_t lineFeed;
	};

	// An entry of one key that stands inside the value of an entry of
	// another key: read all the same, and taken in by that value too.
	static void KeysInsideValues(std::vector<Entry> entries, FileReport* report);
	// The same key once more on the line of an entry: never read, since the
	// lookup goes on after the line end, and part of the entry's value.
	static void KeysLaterOnTheLine(std::string_view text,
		const std::vector<Entry>& entries, FileReport* report);
	// Keys in the bytes after the NUL that ends the text: never read.
	static void KeysAfterNul(const LoadedFile& file,
		const std::vector<const char*>& keys, FileReport* report);
	// A key in other letter case at the start of a line (blanks before it
	// allowed): no key, since keys are case-sensitive.
	static void KeysInOtherCase(std::string_view text,
		const std::vector<const char*>& keys, FileReport* report);
};

#endif // KEY_CHECKS_H
