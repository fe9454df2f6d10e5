// BAlert: a small window with an icon, a text and up to three buttons.
//
// Buttons are given left to right; a NULL label means no such button. The
// last button is the default one, so Enter presses it. Go() shows the alert,
// waits until a button is pressed and answers that button's index (0 for
// the leftmost), or -1 when the alert was closed another way; the alert is
// gone (deleted, out of the window list) when Go returns. Go may be called
// from another window's thread: that window handles nothing meanwhile, its
// messages wait in its queue, and the display still shows what it drew.
//
// The buttons are named after their labels, so that scripting can find them
// ("View" by name) and press them (B_EXECUTE_PROPERTY).
#ifndef _ALERT_H
#define _ALERT_H

#include <memory>

#include <Window.h>

class BButton;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT = 1,
	B_IDEA_ALERT = 2,
	B_WARNING_ALERT = 3,
	B_STOP_ALERT = 4,
};

enum button_width {
	B_WIDTH_AS_USUAL = 0,		// a common width, wider for long labels
	B_WIDTH_FROM_WIDEST = 1,	// every button as wide as the widest label
	B_WIDTH_FROM_LABEL = 2,		// each button as wide as its own label
};

enum button_spacing {
	B_EVEN_SPACING = 0,			// the buttons in one row on the right
	B_OFFSET_SPACING = 1,		// the first button apart, on the left
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = NULL, const char* button2 = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1, const char* button2, button_width width,
		button_spacing spacing, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	int32 Go();
	// Fits the alert to its text (as styled by now), then shows it.
	virtual void Show();

	BTextView* TextView() const;
	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const;
	alert_type Type() const { return fType; }

	virtual void MessageReceived(BMessage* message);

private:
	struct Outcome;

	void Build(const char* text, const char* const labels[3],
		button_width width, button_spacing spacing);
	void FitToText();

	alert_type fType;
	BTextView* fTextView = nullptr;
	BButton* fButtons[3] = {};
	int32 fButtonCount = 0;
	std::shared_ptr<Outcome> fOutcome;
};

#endif // _ALERT_H
