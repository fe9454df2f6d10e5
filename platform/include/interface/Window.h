// BWindow: a looper with a place on the screen.
//
// A window is made hidden; its first Show starts its thread. It joins the
// application's window list when it is made and leaves it when it agrees to
// quit (before its answer goes back to whoever asked) or is deleted.
//
// Everything about a window happens with it locked: on its own thread, or
// with Lock() held.
//
// Scripting (suite "suite/x-vnd.kits-window", after those of a subclass):
// "Title" (get, set from a "data" string), "Frame" (get), "Active" (get, set
// from a "data" bool: true activates the window and so its application),
// and, with no specifier, B_GET_SUPPORTED_SUITES and B_QUIT_REQUESTED.
// "View" (by index among the window's views, or by name anywhere in its
// tree) hands the message on to that view.
//
// Views: the window owns the views added to it and deletes them with
// itself. It draws them into its image and shows that on the display; the
// mouse and the keys go to them.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <string>

#include <Looper.h>
#include <Rect.h>

class BButton;
class BView;

namespace kits {
class DisplayWindow;
class WindowPixels;
}

enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_DOCUMENT_WINDOW = 2,
	B_MODAL_WINDOW = 3,
	B_FLOATING_WINDOW = 4,
	B_BORDERED_WINDOW = 5,
};

// Window flags.
enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_CLOSABLE = 0x00000004,
	B_NOT_MINIMIZABLE = 0x00000008,
	B_AVOID_FOCUS = 0x00000010,
	B_NOT_ZOOMABLE = 0x00000040,
	B_ASYNCHRONOUS_CONTROLS = 0x00000100,
};

// Workspaces.
enum : uint32 {
	B_CURRENT_WORKSPACE = 0,
	B_ALL_WORKSPACES = 0xffffffff,
};

class BWindow : public BLooper {
public:
	// frame: the content area in screen coordinates.
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// Show and Hide nest: a window hidden twice is shown by a second Show.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;

	// Leaves the window list, then quits as a looper does.
	virtual void Quit();
	virtual bool QuitRequested();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	BRect Frame() const;
	// (0, 0, width, height) of the frame.
	BRect Bounds() const;
	const char* Title() const;
	void SetTitle(const char* title);

	// Makes the window the active one (and its application the active
	// application), or takes that away. The display side adds to it.
	virtual void Activate(bool active = true);
	bool IsActive() const;
	// Called when the window becomes active or stops being so.
	virtual void WindowActivated(bool active);

	window_type Type() const;
	uint32 Flags() const;
	uint32 Workspaces() const;

	// Views. AddChild adds the view last (or before the given one).
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	// The button that Enter presses.
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	// Draws at once whatever waits to be drawn.
	void UpdateIfNeeded();

	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	// Called when the window was moved on the screen from outside (by the
	// window manager, say); where is the new top left of the content.
	virtual void FrameMoved(BPoint where);

private:
	friend class kits::WindowPixels;

	// Scripting of the window's own properties; false for any other.
	bool HandleScripting(BMessage* message, const char* property);
	void ReplyTitle(BMessage* message);
	void ReplyFrame(BMessage* message);
	void ReplyActive(BMessage* message);

	// Where the display side takes part: the native window and the tree of
	// views it draws belong there. Each is called with the window locked.
	void ShowOnDisplay();
	void HideOnDisplay();
	void TitleChangedOnDisplay();
	void ActivateOnDisplay(bool active);

	void FrameChanged();

	BRect fFrame;
	std::string fTitle;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspaces;
	int32 fShowLevel = 1;		// hidden while above 0
	bool fStarted = false;		// the first Show has started the thread
	bool fActive = false;
	kits::DisplayWindow* fDisplay;		// the views and the native window
};

#endif // _WINDOW_H
