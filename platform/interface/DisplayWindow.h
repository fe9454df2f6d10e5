// The display side of one BWindow: its tree of views, how they are drawn
// into the window's image, the input that reaches them, and the native
// window of the display backend that shows the image.
//
// The BWindow owns one DisplayWindow and calls it with the window locked
// (its own thread, or a thread that holds the lock). Two things happen on
// other threads, and only these: the display's event thread posts input to
// the window (PostToWindow) and repaints the native window from the last
// drawn image (under the image lock); tests read that image the same way.
// So a window whose thread is busy (an alert running on it) still shows what
// it drew last.
//
// Drawing is always whole: an update draws every view into the back image
// and then swaps it with the front one, which the display shows.
//
// What reaches the native window (showing, hiding, a new title or frame,
// activation, drawing) shares the display's locks with its event thread,
// which runs at normal priority: a thread serving a request in the
// background (ThreadPriority.h) does it under its own priority.
#ifndef _KITS_DISPLAY_WINDOW_H
#define _KITS_DISPLAY_WINDOW_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cairo.h>

#include <Rect.h>
#include <SupportDefs.h>

class BButton;
class BMessage;
class BView;
class BWindow;

namespace kits {

class NativeWindow;
class Painter;

class DisplayWindow {
public:
	DisplayWindow(BWindow* window, BRect frame, const char* title,
		uint32 type, uint32 flags);
	~DisplayWindow();		// deletes every view

	DisplayWindow(const DisplayWindow&) = delete;
	DisplayWindow& operator=(const DisplayWindow&) = delete;

	BWindow* Window() const { return fWindow; }
	BView* TopView() const { return fTopView; }

	// The tree seen from the window: the top view's children.
	void AddChild(BView* child, BView* before);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest shown view under the point (window coordinates).
	BView* ViewAt(BPoint where) const;

	// Called by views as they join and leave the window.
	void ViewAttached(BView* view);
	void ViewDetached(BView* view);

	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const { return fDefaultButton; }
	void SetFocus(BView* view);
	BView* CurrentFocus() const { return fFocus; }

	// The window's life, as the BWindow sees it.
	void Show();
	void Hide();
	void TitleChanged(const char* title);
	void FrameChanged(BRect frame);		// screen coordinates of the content
	// Asks the display to focus the window, unless the display itself
	// made it active.
	void Activate();

	// Something changed: an update is posted to the window once, and draws
	// everything when the window handles it.
	void Invalidate();
	// Draws now what is pending.
	void UpdateIfNeeded();

	// Handles the messages of the display (input, updates, activation) and
	// answers true; false for every other message.
	bool Dispatch(BMessage* message);

	// From the display's event thread: hands a message (owned) to the
	// window's queue.
	void PostToWindow(BMessage* message);

	// The last image drawn, under the image lock (any thread). The
	// function is not called before the first drawing.
	void WithImage(const std::function<void(cairo_surface_t*)>& use);

	// The window's type and flags, for the native window.
	uint32 Type() const { return fType; }
	uint32 Flags() const { return fFlags; }

private:
	void DrawView(BView* view, Painter& painter, BPoint parentOrigin,
		BRect parentClip);
	bool EnsureBackImage(int32 width, int32 height);
	void DispatchMouse(BMessage* message);
	void DispatchKey(BMessage* message);
	// Tab order: the navigable views, depth first.
	void CollectNavigable(BView* view, std::vector<BView*>* views) const;
	void FocusNext(bool backwards);
	void Activated(bool active);

	BWindow* fWindow;
	BView* fTopView;
	uint32 fType;
	uint32 fFlags;
	BRect fFrame;
	std::string fTitle;
	std::unique_ptr<NativeWindow> fNative;

	bool fShown = false;
	bool fDirty = true;
	bool fUpdatePosted = false;
	bool fActivatedByDisplay = false;

	BButton* fDefaultButton = nullptr;
	BView* fFocus = nullptr;
	BView* fMouseView = nullptr;		// got the mouse down, gets the up
	BView* fPointerView = nullptr;		// the pointer was last over it

	cairo_surface_t* fBack = nullptr;	// drawn into by the window's thread
	std::mutex fImageLock;
	cairo_surface_t* fFront = nullptr;	// guarded by fImageLock
};

}	// namespace kits

#endif // _KITS_DISPLAY_WINDOW_H
