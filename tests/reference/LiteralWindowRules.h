// The window rules, answered straight from the list text: every question
// searches the text afresh from its start, copying each value it looks at.
// This is the plain statement of the rules, kept with the tests as their
// reference; CompiledWindowRules answers the same from a form compiled once
// and is what the watcher uses.
//
// A window is closed when its title meets a title condition, or its size
// meets the size conditions, and no exception spares it:
//
//	title stage		every "TextCondition=" line that starts a line; its value
//					equal to the title (strcmp) or the wildcard "*" matches,
//					and the exception test decides.
//	size stage		run unless the title stage closed; every "SizeCondition="
//					line whose value holds a tab. Each line's width field is
//					tested against the width, then its height field against
//					the height, through one carry flag for the whole stage: a
//					field matches only while the carry holds, and a failing
//					field clears it.
//	exceptions		the first "SizeConditionException" line with a tab spares
//					a window whose width and height both match it; otherwise
//					the first "TextConditionException" line spares a window
//					whose title it equals (or every window, for "*").
//
// A size value is "height<TAB>width"; a field holding "-" is an open range
// lo-hi (lo < D < hi), any other an exact number.
#ifndef LITERAL_WINDOW_RULES_H
#define LITERAL_WINDOW_RULES_H

#include <Rect.h>
#include <String.h>

class LiteralWindowRules {
public:
	// The text is referred to, not copied; it must outlive this object.
	explicit LiteralWindowRules(const BString& listText);

	// The window test: true to close the window.
	bool ShouldClose(const char* title, BRect frame) const;

	// True when no exception spares the window (it may be closed), false
	// when an exception spares it.
	bool CheckForExceptions(const char* title, BRect frame) const;

private:
	// Tests one size field against a dimension under the carry flag, and
	// sets the close flag as the size stage does.
	void _TestSizeField(const BString& field, int32 dimension, bool& carry,
		bool& close, const char* title, BRect frame) const;

	const BString& fText;
};

#endif // LITERAL_WINDOW_RULES_H
