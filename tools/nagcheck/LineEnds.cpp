/*
 * Counts the line ends of a text once, in the constructor, and puts the counts into words on
 * request. A line feed ends a line, whether or not a carriage return stands before it; a carriage
 * return alone does not.
 */
#include "LineEnds.h"

namespace {

std::string
Count(int64 count, const char* one, const char* many)
{
	return std::to_string(count) + " " + (count == 1 ? one : many);
}

}	// namespace


LineEnds::LineEnds(std::string_view text)
{
	// Each pair is counted at its line feed, by looking back, and a carriage return counts only if
	// no line feed follows. So "\r\r\n" gives one lone carriage return and one CR LF.
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\n') {
			if (i > 0 && text[i - 1] == '\r')
				fCrLf++;
			else
				fBareLineFeeds++;
		} else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
			fLoneCarriageReturns++;
		}
	}
	fLastLineUnended = !text.empty() && text.back() != '\n';
}


int64
LineEnds::Lines() const
{
	// An unended rest counts as a line: "a\r\nb" gives 1 + 0 + 1 = 2.
	return fCrLf + fBareLineFeeds + (fLastLineUnended ? 1 : 0);
}


std::string
LineEnds::Describe() const
{
	// True of an empty text only, since any other has a line feed or an unended last line.
	if (Lines() == 0)
		return "no lines";
	std::string text = Count(Lines(), "line", "lines");
	int64 ended = fCrLf + fBareLineFeeds;
	if (ended > 0 && fBareLineFeeds == 0) {
		text += ended == 1 ? ", ended by" : ", each ended by";
		text += " a carriage return and a line feed (CR LF)";
	} else if (ended > 0 && fCrLf == 0) {
		text += ended == 1 ? ", ended by" : ", each ended by";
		text += " a bare line feed (LF)";
	} else if (ended > 0) {
		text += ": " + std::to_string(fCrLf) + " ended by CR LF, "
			+ std::to_string(fBareLineFeeds) + " by a bare line feed";
	}
	if (fLastLineUnended)
		text += ended > 0 ? "; the last line has no line end"
			: ", without a line end";
	if (fLoneCarriageReturns > 0) {
		text += "; " + Count(fLoneCarriageReturns, "carriage return stands",
			"carriage returns stand") + " without a line feed (no line end)";
	}
	return text;
}
