/*
 * Keeps one window's tree of views, draws it and routes the display's input into it. A change sets
 * fDirty and, in a shown window, posts one B_UPDATE_NEEDED; Dispatch then has UpdateIfNeeded draw
 * the tree into fBack, swap it with fFront and present it. Mouse and key messages go to views
 * first and draw pending changes straight after. The pointers to the focus, the mouse views and
 * the default button do not own their views, so ViewDetached clears them. Only the swap, the
 * reading and the final release of the images take fImageLock.
 */
#include "DisplayWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <AppDefs.h>
#include <Button.h>
#include <Message.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "Display.h"
#include "NativeWindow.h"
#include "Painter.h"
#include "ThreadPriority.h"

namespace kits {

namespace {

// Before the native window is touched: see the header.
void
LeaveTheBackground()
{
	ThreadPriority::Current().ServeInBackground(false);
}

}	// namespace


DisplayWindow::DisplayWindow(BWindow* window, BRect frame, const char* title,
	uint32 type, uint32 flags)
	:
	fWindow(window),
	fTopView(new BView(BRect(0, 0, frame.Width(), frame.Height()), "top view",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW)),
	fType(type),
	fFlags(flags),
	fFrame(frame),
	fTitle(title != NULL ? title : "")
{
	// ViewAttached adds each view to the window as a handler, and a looper's handlers may change
	// only while it is locked.
	fWindow->Lock();
	fTopView->AttachTo(fWindow, this);
	fWindow->Unlock();
}


DisplayWindow::~DisplayWindow()
{
	// The native window goes first, so the display's event thread lets go
	// of this window before anything else of it does.
	fNative.reset();
	// Views report to ViewDetached as they leave, so they are detached while this object's members
	// still exist.
	fTopView->DetachFromWindow();
	delete fTopView;

	std::lock_guard<std::mutex> guard(fImageLock);
	if (fFront != nullptr)
		cairo_surface_destroy(fFront);
	if (fBack != nullptr)
		cairo_surface_destroy(fBack);
}


// #pragma mark - the tree


void
DisplayWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}


bool
DisplayWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}


int32
DisplayWindow::CountChildren() const
{
	return fTopView->CountChildren();
}


BView*
DisplayWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}


BView*
DisplayWindow::FindView(const char* name) const
{
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* found = fTopView->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}


// Goes down one level at a time, turning the point into the coordinates of each view it hits. The
// top view is the answer when no child is hit, even for a point outside the window, so the result
// is never null.
BView*
DisplayWindow::ViewAt(BPoint where) const
{
	BView* view = fTopView;
	BPoint local = where;
	while (true) {
		BView* hit = nullptr;
		// Later children are drawn over earlier ones, so they are hit first.
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			BView* child = view->ChildAt(i);
			if (!child->fHidden && child->Frame().Contains(local)) {
				hit = child;
				break;
			}
		}
		if (hit == nullptr)
			return view;
		local = hit->ConvertFromParent(local);
		view = hit;
	}
}


void
DisplayWindow::ViewAttached(BView* view)
{
	fWindow->AddHandler(view);
	// Messages a view leaves unhandled go up the tree, then to the window.
	view->SetNextHandler(view->fParent != nullptr
		? static_cast<BHandler*>(view->fParent) : fWindow);
}


void
DisplayWindow::ViewDetached(BView* view)
{
	if (fDefaultButton == view)
		fDefaultButton = nullptr;
	if (fFocus == view)
		fFocus = nullptr;
	if (fMouseView == view)
		fMouseView = nullptr;
	if (fPointerView == view)
		fPointerView = nullptr;
	fWindow->RemoveHandler(view);
	view->SetNextHandler(nullptr);
}


void
DisplayWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* previous = fDefaultButton;
	// Stored before either button is told, so a call back into this method with the new button
	// returns at the test above.
	fDefaultButton = button;
	if (previous != nullptr)
		previous->MakeDefault(false);
	if (button != nullptr)
		button->MakeDefault(true);
	Invalidate();
}


void
DisplayWindow::SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	fFocus = view;
	Invalidate();
}


// #pragma mark - the window's life


void
DisplayWindow::Show()
{
	LeaveTheBackground();
	// The native window is made at the first Show and kept through Hide. Titles and frames set
	// earlier wait in fTitle and fFrame.
	if (fNative == nullptr)
		fNative = Display::Default().CreateWindow(this, fFrame, fTitle.c_str());
	fShown = true;
	// The first picture is drawn before the window appears, so it never
	// shows empty.
	fDirty = true;
	UpdateIfNeeded();
	fNative->Show();
}


void
DisplayWindow::Hide()
{
	LeaveTheBackground();
	fShown = false;
	if (fNative != nullptr)
		fNative->Hide();
}


void
DisplayWindow::TitleChanged(const char* title)
{
	LeaveTheBackground();
	fTitle = title != NULL ? title : "";
	if (fNative != nullptr)
		fNative->SetTitle(fTitle.c_str());
}


void
DisplayWindow::FrameChanged(BRect frame)
{
	LeaveTheBackground();
	// Compared before fFrame is overwritten. A plain move leaves the layout of the views alone.
	bool resized = frame.Width() != fFrame.Width()
		|| frame.Height() != fFrame.Height();
	fFrame = frame;
	if (resized)
		fTopView->ResizeTo(frame.Width(), frame.Height());
	if (fNative != nullptr)
		fNative->SetFrame(frame);
	Invalidate();
}


void
DisplayWindow::Activate()
{
	LeaveTheBackground();
	if (fNative != nullptr && fShown && !fActivatedByDisplay)
		fNative->Activate();
}


// #pragma mark - drawing


void
DisplayWindow::Invalidate()
{
	fDirty = true;
	// While hidden, a change only sets fDirty, since Show draws anyway. While an update is posted,
	// further changes share it.
	if (fShown && !fUpdatePosted) {
		fUpdatePosted = true;
		fWindow->PostMessage(B_UPDATE_NEEDED);
	}
}


// After a swap fBack is the former front image, so a new size replaces the two images in two
// successive updates, one in each.
bool
DisplayWindow::EnsureBackImage(int32 width, int32 height)
{
	if (fBack != nullptr && cairo_image_surface_get_width(fBack) == width
		&& cairo_image_surface_get_height(fBack) == height)
		return true;
	if (fBack != nullptr)
		cairo_surface_destroy(fBack);
	fBack = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
	// cairo reports failure through the surface's status, not a null pointer. Clearing fBack makes
	// the next update try again.
	if (cairo_surface_status(fBack) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(fBack);
		fBack = nullptr;
		return false;
	}
	return true;
}


// Draws a view and then its children, so children lie over their parent. A hidden or fully clipped
// view ends its whole branch. With parentOrigin (10, 10) and parentClip (10, 10, 59, 59), a child
// framed (40, 0, 79, 19) lands at (50, 10, 89, 29) and is clipped to (50, 10, 59, 29).
void
DisplayWindow::DrawView(BView* view, Painter& painter, BPoint parentOrigin,
	BRect parentClip)
{
	if (view->fHidden)
		return;
	BRect frame = view->Frame().OffsetByCopy(parentOrigin.x, parentOrigin.y);
	BRect clip = frame & parentClip;
	if (!clip.IsValid())
		return;
	BPoint origin = frame.LeftTop();
	// Children set their own origin and clip on this same painter, so the view's own drawing must
	// be finished before the loop below.
	painter.SetView(origin, clip);
	if (view->ViewColor().alpha != 0) {
		painter.SetColor(view->ViewColor());
		painter.FillRect(view->Bounds());
	}
	if ((view->Flags() & B_WILL_DRAW) != 0) {
		// Lent for the length of Draw only, as the painter is a local of UpdateIfNeeded.
		view->fPainter = &painter;
		view->Draw(view->Bounds());
		view->fPainter = nullptr;
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		DrawView(view->ChildAt(i), painter, origin, clip);
}


void
DisplayWindow::UpdateIfNeeded()
{
	if (!fDirty)
		return;
	LeaveTheBackground();
	// Cleared before drawing, so an Invalidate made from within a Draw stays pending for the next
	// update.
	fDirty = false;
	// BRect edges are inclusive: a frame from 10 to 109 has Width() 99 and needs 100 pixels.
	int32 width = (int32)fFrame.Width() + 1;
	int32 height = (int32)fFrame.Height() + 1;
	if (width <= 0 || height <= 0 || !EnsureBackImage(width, height))
		return;
	{
		// The block ends the painter, and its reference to the image, before other threads can see
		// that image.
		Painter painter(fBack);
		DrawView(fTopView, painter, BPoint(0, 0),
			BRect(0, 0, width - 1, height - 1));
	}
	cairo_surface_flush(fBack);
	{
		// Drawing happens outside the lock, so a repaint on the event thread waits only for the
		// swap. The guard ends before Present because the mutex is not recursive and WithImage
		// takes it too.
		std::lock_guard<std::mutex> guard(fImageLock);
		std::swap(fFront, fBack);
	}
	if (fNative != nullptr && fShown)
		fNative->Present();
}


// The function runs with the lock held, so it must not call WithImage or cause an update. It must
// not keep the surface either: after the next swap that image is drawn over or replaced.
void
DisplayWindow::WithImage(const std::function<void(cairo_surface_t*)>& use)
{
	std::lock_guard<std::mutex> guard(fImageLock);
	if (fFront != nullptr)
		use(fFront);
}


// #pragma mark - messages


bool
DisplayWindow::Dispatch(BMessage* message)
{
	switch (message->what) {
		case B_UPDATE_NEEDED:
			// Cleared first, so a change made while drawing can post a new update.
			fUpdatePosted = false;
			UpdateIfNeeded();
			return true;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			DispatchMouse(message);
			UpdateIfNeeded();
			return true;
		case B_KEY_DOWN:
		case B_KEY_UP:
			DispatchKey(message);
			UpdateIfNeeded();
			return true;
		case B_WINDOW_ACTIVATED:
		{
			bool active = true;
			message->FindBool("active", &active);
			Activated(active);
			return true;
		}
	}
	return false;
}


void
DisplayWindow::DispatchMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;

	if (message->what == B_MOUSE_DOWN) {
		BView* view = ViewAt(where);
		// Remembered before MouseDown runs, so the moves and the release that follow reach this
		// view even outside its bounds.
		fMouseView = view;
		if ((view->Flags() & B_NAVIGABLE) != 0 || dynamic_cast<BTextView*>(view))
			view->MakeFocus(true);
		view->MouseDown(where - view->OriginInWindow());
		return;
	}

	if (message->what == B_MOUSE_UP) {
		BView* view = fMouseView != nullptr ? fMouseView : ViewAt(where);
		fMouseView = nullptr;
		view->MouseUp(where - view->OriginInWindow());
		return;
	}

	// Moves go to the view that holds the mouse down, else to the view
	// under the pointer, which is told when the pointer enters and leaves.
	if (fMouseView != nullptr) {
		BPoint local = where - fMouseView->OriginInWindow();
		fMouseView->MouseMoved(local, fMouseView->Bounds().Contains(local)
			? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
		return;
	}
	BView* view = ViewAt(where);
	// Crossing from one view to another sends the old one B_EXITED_VIEW and the new one
	// B_ENTERED_VIEW; B_INSIDE_VIEW starts with the next move. Moves during a press leave
	// fPointerView as it was, so a crossing made then is reported at the first move after the
	// release.
	if (view != fPointerView) {
		if (fPointerView != nullptr) {
			fPointerView->MouseMoved(where - fPointerView->OriginInWindow(),
				B_EXITED_VIEW, nullptr);
		}
		fPointerView = view;
		view->MouseMoved(where - view->OriginInWindow(), B_ENTERED_VIEW, nullptr);
		return;
	}
	view->MouseMoved(where - view->OriginInWindow(), B_INSIDE_VIEW, nullptr);
}


void
DisplayWindow::DispatchKey(BMessage* message)
{
	const char* bytes;
	if (message->FindString("bytes", &bytes) != B_OK || bytes[0] == '\0')
		return;
	// Counted in bytes, so a character of several bytes never matches the one-byte Tab and Enter
	// tests below.
	int32 length = (int32)strlen(bytes);

	if (message->what == B_KEY_UP) {
		if (fFocus != nullptr)
			fFocus->KeyUp(bytes, length);
		return;
	}

	// Enter belongs to the default button, and Tab moves the focus on,
	// unless the focus is on text that takes them.
	BTextView* text = dynamic_cast<BTextView*>(fFocus);
	bool textTakesEnter = text != nullptr && text->IsEditable();
	if (length == 1 && bytes[0] == B_TAB && !textTakesEnter) {
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		FocusNext((modifiers & B_SHIFT_KEY) != 0);
		return;
	}
	if (length == 1 && bytes[0] == B_ENTER && fDefaultButton != nullptr
		&& !textTakesEnter) {
		fDefaultButton->KeyDown(bytes, length);
		return;
	}
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, length);
}


// A parent comes before its children, and a hidden view leaves out everything beneath it.
void
DisplayWindow::CollectNavigable(BView* view, std::vector<BView*>* views) const
{
	if (view->fHidden)
		return;
	if ((view->Flags() & B_NAVIGABLE) != 0)
		views->push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		CollectNavigable(view->ChildAt(i), views);
}


void
DisplayWindow::FocusNext(bool backwards)
{
	std::vector<BView*> views;
	CollectNavigable(fTopView, &views);
	if (views.empty())
		return;
	// Not found when nothing has the focus or the focused view is hidden or not navigable; the
	// walk then starts at the first view, or at the last when going backwards.
	auto current = std::find(views.begin(), views.end(), fFocus);
	int32 count = (int32)views.size();
	int32 index;
	if (current == views.end())
		index = backwards ? count - 1 : 0;
	else {
		index = (int32)(current - views.begin()) + (backwards ? -1 : 1);
		// Adding count keeps the remainder from going negative. With 3 views, back from index 0
		// gives (-1 + 3) % 3 = 2, and on from index 2 gives (3 + 3) % 3 = 0.
		index = (index + count) % count;
	}
	views[index]->MakeFocus(true);
}


void
DisplayWindow::Activated(bool active)
{
	if (active == fWindow->IsActive())
		return;
	// The display already gave (or took) the focus: only the window and
	// its application are to learn of it.
	fActivatedByDisplay = true;
	// If this call leads back to DisplayWindow::Activate, the flag keeps it from asking the native
	// window for a focus it already has.
	fWindow->Activate(active);
	fActivatedByDisplay = false;
}


// Can run without the window's lock, so it uses no member but fWindow, which is set once. The
// message must come from new and is gone when this returns.
void
DisplayWindow::PostToWindow(BMessage* message)
{
	fWindow->PostMessage(message);
	delete message;
}

}	// namespace kits
