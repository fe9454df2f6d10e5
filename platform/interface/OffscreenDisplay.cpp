#include "OffscreenDisplay.h"

#include <AppDefs.h>
#include <Message.h>

#include "DisplayWindow.h"
#include "NativeWindow.h"

namespace kits {

namespace {

class OffscreenWindow : public NativeWindow {
public:
	explicit OffscreenWindow(DisplayWindow* owner) : fOwner(owner) {}

	virtual void Show()
	{
		// No window manager hands out the focus here: a window that shows
		// is the one the user would look at.
		BMessage* activated = new BMessage(B_WINDOW_ACTIVATED);
		activated->AddBool("active", true);
		fOwner->PostToWindow(activated);
	}

	virtual void Hide() {}
	virtual void SetTitle(const char* title) {}
	virtual void SetFrame(BRect frame) {}
	virtual void Activate() {}
	virtual void Present() {}

private:
	DisplayWindow* fOwner;
};

}	// namespace


BRect
OffscreenDisplay::ScreenFrame() const
{
	return BRect(0, 0, 1023, 767);
}


std::unique_ptr<NativeWindow>
OffscreenDisplay::CreateWindow(DisplayWindow* owner, BRect frame,
	const char* title)
{
	return std::make_unique<OffscreenWindow>(owner);
}

}	// namespace kits
