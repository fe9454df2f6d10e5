/*
 * Four separate checks that look for keys in places where they do not work as they seem to, and
 * add a warning to the report for each find. Two of them start from entries the caller has already
 * recognized and look along their lines; the other two search the file's bytes for a given list of
 * keys. None keeps any state, so they can be called in any order.
 */
#include "KeyChecks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <strings.h>

#include "ByteText.h"
#include "FileReport.h"
#include "LineCounter.h"
#include "LoadedFile.h"


void
KeyChecks::KeysInsideValues(std::vector<Entry> entries, FileReport* report)
{
	// The list is a copy, so sorting leaves the caller's order alone. Sorted by position, the
	// inner loop can stop at the first entry beyond the outer one's line feed.
	std::sort(entries.begin(), entries.end(),
		[](const Entry& a, const Entry& b) { return a.match < b.match; });
	for (size_t i = 0; i < entries.size(); i++) {
		const Entry& outer = entries[i];
		size_t valueFrom = outer.match + strlen(outer.key);
		// The entries after it on its own line.
		for (size_t j = i + 1; j < entries.size()
				&& entries[j].match < outer.lineFeed; j++) {
			const Entry& inner = entries[j];
			// With a key of 14 bytes at 10 the value starts at 24, so an entry at 20 overlaps the
			// key and not the value. The same key again is left to KeysLaterOnTheLine. A third key
			// on a line is warned about twice, once for each value that takes it in.
			if (inner.match < valueFrom || strcmp(inner.key, outer.key) == 0)
				continue;
			report->Warn(inner.match, std::string(inner.key)
				+ " stands inside the value of the " + outer.key
				+ " entry before it on this line: it is read as a "
				+ inner.key + " all the same, and that value takes it in as"
				" well; give each entry a line of its own");
		}
	}
}


void
KeyChecks::KeysLaterOnTheLine(std::string_view text,
	const std::vector<Entry>& entries, FileReport* report)
{
	for (const Entry& entry : entries) {
		size_t keyLength = strlen(entry.key);
		size_t from = entry.match + keyLength;
		// Keeps the substr below in range and skips an entry with nothing between its key and the
		// line end.
		if (entry.lineFeed > text.size() || from >= entry.lineFeed)
			continue;
		std::string_view rest = text.substr(from, entry.lineFeed - from);
		// Just the first repetition on the line is reported, however many follow.
		size_t again = rest.find(entry.key);
		if (again == std::string_view::npos)
			continue;
		report->Warn(from + again, std::string("a second ") + entry.key
			+ " on this line is never read: the search for the next "
			+ entry.key + " goes on after the line end, and the value of the"
			" first one runs to the line end and takes the second in; give each"
			" entry a line of its own");
	}
}


void
KeyChecks::KeysAfterNul(const LoadedFile& file,
	const std::vector<const char*>& keys, FileReport* report)
{
	if (!file.EndsAtNul())
		return;
	std::string_view bytes(file.Bytes());
	size_t nul = file.TextView().size();
	LineCounter lines(bytes.data(), bytes.size());
	std::string nulLine = std::to_string(lines.LineAt(nul));
	for (const char* key : keys) {
		for (size_t at = bytes.find(key, nul); at != std::string_view::npos;
				at = bytes.find(key, at + 1)) {
			report->Warn(at, std::string(key) + " is never read: Tobrel's text"
				" of the file ends at the NUL byte on line " + nulLine
				+ "; remove the NUL byte");
		}
	}
}


void
KeyChecks::KeysInOtherCase(std::string_view text,
	const std::vector<const char*>& keys, FileReport* report)
{
	size_t lineStart = 0;
	while (lineStart < text.size()) {
		size_t at = lineStart;
		while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
			at++;
		for (const char* key : keys) {
			size_t length = strlen(key);
			// Continues instead of ending the loop, since a shorter key may still fit before the
			// end of the text.
			if (at + length > text.size())
				continue;
			std::string_view word = text.substr(at, length);
			// The length bounds the comparison because word has no terminating NUL. For a key such
			// as TextCondition= the word textcondition= is reported, and the exact spelling is
			// not.
			if (strncasecmp(word.data(), key, length) == 0 && word != key) {
				report->Warn(at, ByteText::Quoted(word) + " is not the key "
					+ key + ": keys are case-sensitive, so this line is never"
					" read; write " + key);
			}
		}
		size_t lineFeed = text.find('\n', lineStart);
		// The last line needs no line feed to be checked: the search for keys comes before this
		// exit.
		if (lineFeed == std::string_view::npos)
			break;
		lineStart = lineFeed + 1;
	}
}
