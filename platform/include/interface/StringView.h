// BStringView: one line of text, drawn in the view's high colour and font.
// The baseline sits so that the font's ascent and descent are centred in
// the view's height.
//
// Scripting: "Text", get and set.
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <String.h>
#include <View.h>

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW);
	virtual ~BStringView();

	void SetText(const char* text);		// redraws; NULL is ""
	const char* Text() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;

	virtual void Draw(BRect updateRect);

	virtual void MessageReceived(BMessage* message);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	BString fText;
	alignment fAlignment = B_ALIGN_LEFT;
};

#endif // _STRING_VIEW_H
