#include <Alert.h>

#include <algorithm>
#include <cmath>

#include <Button.h>
#include <Message.h>
#include <OS.h>
#include <TextView.h>

#include "AlertIcons.h"
#include "Display.h"

namespace {

// The message of the alert's buttons; "which" is the button's index.
const uint32 kButtonPressed = 'ALbp';

const float kWidth = 310;
const float kMargin = 10;
const float kStripeWidth = 30;
const float kIconLeft = 14;
const float kTextLeft = 56;
const float kButtonHeight = 24;
const float kUsualButtonWidth = 75;
const float kButtonPadding = 20;
const float kButtonGap = 8;
const float kDefaultRing = 3;		// the default button's frame, each side
const float kTextToButtons = 12;

const rgb_color kStripe = { 192, 192, 192, 255 };

// The alert's background: the stripe on the left with the icon over it.
class AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type)
		:
		BView(frame, "alert view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fType(type)
	{
	}

	virtual void Draw(BRect updateRect)
	{
		BRect stripe = Bounds();
		stripe.right = kStripeWidth - 1;
		SetHighColor(kStripe);
		FillRect(stripe);
		if (const uint8* icon = kits::AlertIcons::IconFor(fType)) {
			DrawIndexedBitmap(icon, kits::AlertIcons::kSize,
				kits::AlertIcons::kSize, BPoint(kIconLeft, kMargin));
		}
	}

private:
	alert_type fType;
};

}	// namespace


struct BAlert::Outcome {
	int32 index = -1;
};


BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width,
	alert_type type)
	:
	BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}


BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width,
	button_spacing spacing, alert_type type)
	:
	BWindow(BRect(0, 0, kWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE | B_NOT_MINIMIZABLE),
	fType(type),
	fOutcome(std::make_shared<Outcome>())
{
	const char* labels[3] = { button0, button1, button2 };
	Lock();
	Build(text, labels, width, spacing);
	FitToText();
	Unlock();
}


BAlert::~BAlert()
{
}


void
BAlert::Build(const char* text, const char* const labels[3],
	button_width width, button_spacing spacing)
{
	BView* background = new AlertView(Bounds(), fType);
	AddChild(background);

	BRect textFrame(kTextLeft, kMargin, Bounds().right - kMargin, kMargin + 31);
	fTextView = new BTextView(textFrame, "text view",
		BRect(0, 0, textFrame.Width(), textFrame.Height()),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
	fTextView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTextView->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetText(text);
	background->AddChild(fTextView);

	// Button widths first: the row decides how wide the alert must be.
	float widths[3] = {};
	float widest = 0;
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		fButtonCount = i + 1;
		widths[i] = std::ceil(be_plain_font->StringWidth(labels[i])) + kButtonPadding;
		widest = std::max(widest, widths[i]);
	}
	for (int32 i = 0; i < fButtonCount; i++) {
		if (width == B_WIDTH_FROM_WIDEST)
			widths[i] = widest;
		else if (width == B_WIDTH_AS_USUAL)
			widths[i] = std::max(widths[i], kUsualButtonWidth);
	}

	// Laid out from the right; the last button is the default one, with
	// its frame around it.
	float right = Bounds().right - kMargin;
	float bottom = Bounds().bottom - kMargin;
	float rowWidth = 0;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		bool isDefault = i == fButtonCount - 1;
		float ring = isDefault ? kDefaultRing : 0;
		BRect frame(right - widths[i] - 2 * ring + 1,
			bottom - kButtonHeight - 2 * kDefaultRing + 1 + kDefaultRing - ring,
			right, bottom - kDefaultRing + ring);
		if (i == 0 && spacing == B_OFFSET_SPACING && fButtonCount > 1)
			frame.OffsetTo(kTextLeft, frame.top);
		BMessage* message = new BMessage(kButtonPressed);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(frame, labels[i], labels[i], message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		if (isDefault)
			fButtons[i]->MakeDefault(true);
		background->AddChild(fButtons[i]);
		right = frame.left - kButtonGap;
		rowWidth += frame.Width() + 1 + kButtonGap;
	}
	if (spacing == B_OFFSET_SPACING && fButtonCount > 1) {
		rowWidth += 2 * kButtonGap;
		fButtons[0]->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	}

	// Long labels widen the alert.
	float needed = kTextLeft + rowWidth - kButtonGap + kMargin;
	if (needed > Bounds().Width() + 1)
		ResizeTo(needed - 1, Bounds().Height());
}


void
BAlert::FitToText()
{
	float textHeight = std::max(fTextView->TextHeight(),
		(float)kits::AlertIcons::kSize);
	fTextView->ResizeTo(fTextView->Frame().Width(), std::ceil(textHeight) - 1);
	fTextView->SetTextRect(fTextView->Bounds());
	float height = kMargin + std::ceil(textHeight) + kTextToButtons
		+ kButtonHeight + 2 * kDefaultRing + kMargin;
	ResizeTo(Bounds().Width(), height - 1);

	// A little above the middle of the screen, as dialogs sit.
	BRect screen = kits::Display::Default().ScreenFrame();
	float left = std::floor((screen.Width() - Bounds().Width()) / 2);
	float top = std::floor((screen.Height() - Bounds().Height()) / 3);
	MoveTo(std::max(0.0f, left), std::max(0.0f, top));
}


int32
BAlert::Go()
{
	// The alert deletes itself once a button is pressed: keep what is
	// needed after that apart from it.
	std::shared_ptr<Outcome> outcome = fOutcome;
	Show();
	thread_id thread = Thread();
	status_t ignored;
	// The alert's thread ends only once the alert is deleted and out of
	// the window list. The calling thread handles nothing meanwhile: a
	// window that called keeps its messages queued until this returns.
	wait_for_thread(thread, &ignored);
	return outcome->index;
}


void
BAlert::Show()
{
	if (Lock()) {
		if (IsHidden())
			FitToText();
		Unlock();
	}
	BWindow::Show();
}


BTextView*
BAlert::TextView() const
{
	return fTextView;
}


BButton*
BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return NULL;
	return fButtons[index];
}


int32
BAlert::CountButtons() const
{
	return fButtonCount;
}


void
BAlert::MessageReceived(BMessage* message)
{
	int32 which;
	if (message->what == kButtonPressed
		&& message->FindInt32("which", &which) == B_OK
		&& which >= 0 && which < fButtonCount) {
		fOutcome->index = which;
		Quit();
		return;
	}
	BWindow::MessageReceived(message);
}
