// How the lines of a text end, in words for a report: the only line end
// that Tobrel's lookups know is the line feed, and a carriage return before
// it is an ordinary byte (the list file's values drop it, the settings
// file's values keep it).
#ifndef LINE_ENDS_H
#define LINE_ENDS_H

#include <string>
#include <string_view>

#include <SupportDefs.h>

class LineEnds {
public:
	explicit LineEnds(std::string_view text);

	int64 CrLf() const { return fCrLf; }
	int64 BareLineFeeds() const { return fBareLineFeeds; }
	int64 LoneCarriageReturns() const { return fLoneCarriageReturns; }
	// The text does not end with a line feed (and is not empty).
	bool LastLineUnended() const { return fLastLineUnended; }
	int64 Lines() const;

	// "3 lines, each ended by a line feed (LF)" and the like.
	std::string Describe() const;

private:
	int64 fCrLf = 0;
	int64 fBareLineFeeds = 0;
	int64 fLoneCarriageReturns = 0;
	bool fLastLineUnended = false;
};

#endif // LINE_ENDS_H
