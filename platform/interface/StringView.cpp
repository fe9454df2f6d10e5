/*
 * Shows a text in a view, placed by the alignment and centred vertically, and lets scripts read
 * and replace it as the property "Text". ResolveSpecifier claims that property for the view, and
 * MessageReceived then answers the get or set; what they do not handle goes on to BView.
 */
#include <StringView.h>

#include <cmath>
#include <cstring>

#include <Message.h>

#include "ViewScripting.h"

using kits::ViewScripting;


BStringView::BStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fText(text)
{
}


BStringView::~BStringView()
{
}


void
BStringView::SetText(const char* text)
{
	// A null text counts as empty, and setting the text already held asks for no redraw.
	if (fText == (text != NULL ? text : ""))
		return;
	fText.SetTo(text);
	Invalidate();
}


const char*
BStringView::Text() const
{
	return fText.String();
}


void
BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}


alignment
BStringView::Alignment() const
{
	return fAlignment;
}


void
BStringView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	// Centres ascent plus descent in the height: with 20 pixels, ascent 12 and descent 4 the
	// baseline is (20 + 12 - 4) / 2 = 14, which leaves 2 pixels above and 2 below.
	float y = std::floor((bounds.Height() + 1 + height.ascent - height.descent) / 2);
	float x = 0;
	if (fAlignment != B_ALIGN_LEFT) {
		float width = StringWidth(fText.String());
		x = fAlignment == B_ALIGN_RIGHT ? bounds.right + 1 - width
			: std::floor((bounds.Width() + 1 - width) / 2);
	}
	DrawString(fText.String(), BPoint(x, y));
}


void
BStringView::MessageReceived(BMessage* message)
{
	BString storage;
	const char* property = ViewScripting::Property(message, &storage);
	if (property != NULL && strcmp(property, "Text") == 0) {
		if (message->what == B_GET_PROPERTY) {
			BMessage reply(B_REPLY);
			reply.AddString("result", Text());
			ViewScripting::Reply(message, &reply);
			return;
		}
		// A set request without a string under "data" is not answered here but passed on to BView
		// below.
		const char* text;
		if (message->what == B_SET_PROPERTY
			&& message->FindString("data", &text) == B_OK) {
			SetText(text);
			ViewScripting::ReplyOK(message);
			return;
		}
	}
	BView::MessageReceived(message);
}


BHandler*
BStringView::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	if (what == B_DIRECT_SPECIFIER && property != NULL
		&& strcmp(property, "Text") == 0)
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}


status_t
BStringView::GetSupportedSuites(BMessage* data)
{
	ViewScripting::AddSuite(data, ViewScripting::kStringViewSuite);
	return BView::GetSupportedSuites(data);
}
