// BButton: a bevelled push button with its label centred. A click (the
// mouse pressed and released inside it) invokes it, and so do Enter and
// Space while it has the focus (Tab moves the focus between the window's
// navigable views; the focused button's label is underlined). The window's default button is drawn with
// a dark frame around it, and Enter presses it wherever the focus is.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label,
		BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	// Makes the button its window's default button (or no longer). A
	// button made default before it is added becomes so when it joins
	// its window.
	virtual void MakeDefault(bool flag);
	bool IsDefault() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void AttachedToWindow();

private:
	void DrawFrame(BRect frame, bool pressed);

	bool fIsDefault = false;
	bool fPressed = false;
};

#endif // _BUTTON_H
