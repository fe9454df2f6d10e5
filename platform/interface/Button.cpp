/*
 * Draws a push button and turns a click, Enter or Space into BControl::Invoke(). A press starts
 * tracking in MouseDown(), MouseMoved() keeps fPressed in step with the pointer, and MouseUp()
 * decides whether the press counts. Being the default button is recorded twice, in fIsDefault and
 * in the window, and MakeDefault(), AttachedToWindow() and the destructor keep the two in
 * agreement.
 */
#include <Button.h>

#include <cmath>

#include <Window.h>

namespace {

const rgb_color kBorder = { 96, 96, 96, 255 };
const rgb_color kDefaultRing = { 48, 48, 48, 255 };
const rgb_color kDefaultGap = { 190, 190, 190, 255 };
const rgb_color kFace = { 236, 236, 236, 255 };
const rgb_color kPressedFace = { 184, 184, 184, 255 };
const rgb_color kShine = { 255, 255, 255, 255 };
const rgb_color kShadow = { 160, 160, 160, 255 };
const rgb_color kDarkShadow = { 128, 128, 128, 255 };
const rgb_color kLabel = { 0, 0, 0, 255 };
const rgb_color kDisabledLabel = { 150, 150, 150, 255 };

// The default frame takes this many pixels on each side.
const float kDefaultInset = 3;

}	// namespace


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags)
{
}


BButton::~BButton()
{
	// Clearing the window's pointer can call MakeDefault(false) on this button, which still works
	// here because the BButton part has not been destroyed yet.
	if (fIsDefault && Window() != NULL && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(NULL);
}


void
BButton::MakeDefault(bool flag)
{
	if (flag == fIsDefault)
		return;
	// Set before the window is told: DisplayWindow::SetDefaultButton() calls MakeDefault() back,
	// and the test above then ends the recursion. A button without a window just keeps the flag
	// until AttachedToWindow() registers it.
	fIsDefault = flag;
	if (Window() != NULL) {
		if (flag)
			Window()->SetDefaultButton(this);
		else if (Window()->DefaultButton() == this)
			Window()->SetDefaultButton(NULL);
	}
	Invalidate();
}


bool
BButton::IsDefault() const
{
	return fIsDefault;
}


void
BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fIsDefault)
		Window()->SetDefaultButton(this);
}


void
BButton::DrawFrame(BRect frame, bool pressed)
{
	// A one-pixel border with its corners left out, a bevel inside it
	// (light above and left, dark below and right; the other way round
	// while pressed) and the face.
	SetHighColor(pressed ? kPressedFace : kFace);
	FillRect(frame.InsetByCopy(1, 1));

	SetHighColor(kBorder);
	StrokeLine(BPoint(frame.left + 1, frame.top), BPoint(frame.right - 1, frame.top));
	StrokeLine(BPoint(frame.left + 1, frame.bottom),
		BPoint(frame.right - 1, frame.bottom));
	StrokeLine(BPoint(frame.left, frame.top + 1), BPoint(frame.left, frame.bottom - 1));
	StrokeLine(BPoint(frame.right, frame.top + 1),
		BPoint(frame.right, frame.bottom - 1));

	// The light and dark lines each stop short of the top right and bottom left corners, which
	// keep the colour of the face.
	BRect bevel = frame.InsetByCopy(1, 1);
	SetHighColor(pressed ? kDarkShadow : kShine);
	StrokeLine(bevel.LeftTop(), BPoint(bevel.right - 1, bevel.top));
	StrokeLine(bevel.LeftTop(), BPoint(bevel.left, bevel.bottom - 1));
	SetHighColor(pressed ? kFace : kShadow);
	StrokeLine(BPoint(bevel.left + 1, bevel.bottom), bevel.RightBottom());
	StrokeLine(BPoint(bevel.right, bevel.top + 1), bevel.RightBottom());
	if (!pressed) {
		BRect inner = bevel.InsetByCopy(1, 1);
		SetHighColor(rgb_color{ 208, 208, 208, 255 });
		StrokeLine(BPoint(inner.left + 1, inner.bottom), inner.RightBottom());
		StrokeLine(BPoint(inner.right, inner.top + 1), inner.RightBottom());
	}
}


void
BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	BRect frame = bounds;
	if (fIsDefault) {
		SetHighColor(kDefaultRing);
		StrokeRoundRect(bounds, 3, 3);
		SetHighColor(kDefaultGap);
		StrokeRect(bounds.InsetByCopy(1, 1));
		StrokeRect(bounds.InsetByCopy(2, 2));
		// The ring and the two gap lines use up the three pixels, so a default button needs a
		// frame six pixels wider and higher for the same face.
		frame = bounds.InsetByCopy(kDefaultInset, kDefaultInset);
	}
	DrawFrame(frame, fPressed);

	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(Label());
	// A BRect includes its right and bottom edges, hence the + 1. A frame from 0 to 74 is 75
	// pixels wide, so a label 40 wide starts at floor(35 / 2) = 17.
	float x = std::floor(frame.left + (frame.Width() + 1 - width) / 2);
	// This y is the baseline. With 24 pixels of height, ascent 9 and descent 3 it is (24 + 6) / 2
	// = 15, leaving 6 pixels above and below the text.
	float y = std::floor(frame.top
		+ (frame.Height() + 1 + height.ascent - height.descent) / 2);
	if (fPressed) {
		x += 1;
		y += 1;
	}
	SetLowColor(fPressed ? kPressedFace : kFace);
	SetHighColor(IsEnabled() ? kLabel : kDisabledLabel);
	DrawString(Label(), BPoint(x, y));

	// The keyboard's focus underlines the label.
	if (IsFocus() && Window()->IsActive()) {
		SetHighColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR));
		StrokeLine(BPoint(x, y + 2), BPoint(x + std::ceil(width) - 1, y + 2));
	}
}


void
BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	Invalidate();
}


void
BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
}


void
BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate();
	// Releasing outside the button cancels the press. The button is already back in its raised
	// state when the message goes out.
	if (Bounds().Contains(where))
		Invoke();
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
		if (IsEnabled())
			Invoke();
		// A disabled button swallows these keys too, rather than passing them to BControl.
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}
