// The window rules in words: what a size value accepts ("height 101 to 249
// and width 201 to 399"), what a title value matches, the keys and their
// kinds.
#ifndef RULE_WORDS_H
#define RULE_WORDS_H

#include <string>
#include <string_view>

#include "ListRuleLine.h"
#include "SizeRanges.h"

class RuleWords {
public:
	// "120", "101 to 249", or "none" for an empty range.
	static std::string Range(const SizeRanges::Range& range);
	// "height 101 to 249 and width 201 to 399", the height first, as the
	// file names it; "no height" for an empty one.
	static std::string Size(const SizeRanges& size);
	// "width 50 is 1 to 59 and height 40 is 1 to 59", or the first of the
	// two (width first) that fails: "width 300 is not 1 to 59".
	static std::string SizeTest(const SizeRanges& size, int32 width, int32 height);
	// "the title is exactly "Popup"", or "every title ("*")".
	static std::string Title(std::string_view value);

	// "TextCondition=", "SizeCondition=", ...
	static const char* KeyText(ListRuleLine::Key key);
	// "title condition", "size condition", ...
	static const char* KindName(ListRuleLine::Key key);
};

#endif // RULE_WORDS_H
