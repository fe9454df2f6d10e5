/*
 * Ties a window's looper side to its display side: title, frame, show level and activation are
 * kept here, and changes to them are passed on to fDisplay, which also holds the views. Incoming
 * messages enter at DispatchMessage, where moves and display input are taken out before the looper
 * sees the rest. Scripting runs in two steps, ResolveSpecifier choosing the handler and
 * MessageReceived answering through HandleScripting. The window list follows along from
 * construction through title changes to Quit and destruction. The window's thread does not run
 * until the first Show.
 */
#include <Window.h>

#include <string.h>

#include <string>

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>
#include <View.h>

#include "DisplayWindow.h"
#include "Scripting.h"
#include "SessionLink.h"
#include "ViewScripting.h"
#include "WindowList.h"

using kits::WindowList;
using kits::reply_script_error;


BWindow::BWindow(BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspace)
	:
	BLooper(title),
	fFrame(frame),
	fTitle(title != NULL ? title : ""),
	fType(type),
	fFlags(flags),
	fWorkspaces(workspace),
	fDisplay(new kits::DisplayWindow(this, frame, fTitle.c_str(), type, flags))
{
	// The list gets fTitle instead of title, which may be NULL.
	WindowList::Default().Add(this, fTitle.c_str());
}


BWindow::~BWindow()
{
	// Quit takes the window out as well; this call covers a window that is deleted without it, so
	// after a Quit it runs a second time.
	WindowList::Default().Remove(this);
	// The display side is taken down here, while the window is still whole.
	delete fDisplay;
	fDisplay = NULL;
	WindowList::Default().Destroyed(this);
}


void
BWindow::Show()
{
	if (!Lock())
		return;
	// Calls nest with Hide: from level 2 the first Show leaves 1 and displays nothing, the second
	// reaches 0 and displays the window.
	fShowLevel--;
	if (fShowLevel == 0)
		ShowOnDisplay();
	// Read and set under the lock, so that of two threads calling Show at once only one starts the
	// window's thread.
	bool start = !fStarted;
	fStarted = true;
	Unlock();
	// The first Show starts the window's thread, which handles everything
	// from then on. A window without it could never be used nor closed:
	// the team ends, saying why.
	if (start) {
		thread_id thread = Run();
		if (thread < 0) {
			kits::SessionLink::Say(std::string("cannot start the thread of the"
				" window \"") + Title() + "\": " + status_text(thread));
			kits::SessionLink::EndTeam(1);
		}
	}
}


void
BWindow::Hide()
{
	if (!Lock())
		return;
	// Only the step from 0 to 1 takes the window off the display; deeper levels are just counted.
	fShowLevel++;
	if (fShowLevel == 1)
		HideOnDisplay();
	Unlock();
}


bool
BWindow::IsHidden() const
{
	return fShowLevel > 0;
}


void
BWindow::Quit()
{
	// Out of the list before anything else, so that whoever counts the
	// windows once the quit has been agreed to no longer sees this one.
	WindowList::Default().Remove(this);
	BLooper::Quit();
}


bool
BWindow::QuitRequested()
{
	return true;
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BPoint where;
	if (handler == this && message->what == B_WINDOW_MOVED) {
		// The frame follows; the display already shows the window there.
		// The display places a window at whole pixels, so a frame that
		// stands between pixels has not moved while its whole part stays.
		BPoint placed((float)(int32)fFrame.left, (float)(int32)fFrame.top);
		// With the frame at (10.5, 20), placed is (10, 20): a report of (10, 20) changes nothing
		// and keeps the half pixel, while (11, 20) moves the frame and calls FrameMoved. A report
		// of a position MoveTo has already stored matches too.
		if (message->FindPoint("where", &where) == B_OK && where != placed) {
			// Set directly, since MoveTo would send the position back to the display it came from.
			fFrame.OffsetTo(where.x, where.y);
			FrameMoved(where);
		}
		return;
	}
	// Input, updates and activation from the display go to the views.
	if (handler == this && fDisplay->Dispatch(message))
		return;
	BLooper::DispatchMessage(message, handler);
}


void
BWindow::FrameMoved(BPoint)
{
}


void
BWindow::MessageReceived(BMessage* message)
{
	int32 index;
	int32 what;
	const char* property;
	// A message without a current specifier is no scripting request and goes on to BLooper, as
	// does a property HandleScripting does not know.
	if (message->GetCurrentSpecifier(&index, NULL, &what, &property) == B_OK
		&& what == B_DIRECT_SPECIFIER && property != NULL
		&& HandleScripting(message, property))
		return;
	BLooper::MessageReceived(message);
}


// True means the message has been answered, if only with an error, so the caller must not pass it
// on.
bool
BWindow::HandleScripting(BMessage* message, const char* property)
{
	if (strcmp(property, "Title") == 0) {
		ReplyTitle(message);
		return true;
	}
	if (strcmp(property, "Frame") == 0) {
		ReplyFrame(message);
		return true;
	}
	if (strcmp(property, "Active") == 0) {
		ReplyActive(message);
		return true;
	}
	return false;
}


void
BWindow::ReplyTitle(BMessage* message)
{
	BMessage reply(B_REPLY);
	if (message->what == B_GET_PROPERTY) {
		reply.AddString("result", fTitle.c_str());
	} else if (message->what == B_SET_PROPERTY) {
		// The string belongs to the message; SetTitle puts it into fTitle, which lasts beyond it.
		const char* title;
		if (message->FindString("data", &title) != B_OK) {
			reply_script_error(message, B_BAD_VALUE,
				"a new Title comes as a \"data\" string");
			return;
		}
		SetTitle(title);
	} else {
		reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
			"Title can be got and set");
		return;
	}
	// A successful set is answered too, by a B_REPLY without "result".
	message->SendReply(&reply);
}


void
BWindow::ReplyFrame(BMessage* message)
{
	if (message->what != B_GET_PROPERTY) {
		reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
			"Frame can only be got");
		return;
	}
	BMessage reply(B_REPLY);
	reply.AddRect("result", fFrame);
	message->SendReply(&reply);
}


void
BWindow::ReplyActive(BMessage* message)
{
	BMessage reply(B_REPLY);
	if (message->what == B_GET_PROPERTY) {
		reply.AddBool("result", fActive);
	} else if (message->what == B_SET_PROPERTY) {
		bool active;
		if (message->FindBool("data", &active) != B_OK) {
			reply_script_error(message, B_BAD_VALUE,
				"Active is set from a \"data\" bool");
			return;
		}
		Activate(active);
	} else {
		reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
			"Active can be got and set");
		return;
	}
	message->SendReply(&reply);
}


BHandler*
BWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	if (property != NULL && (strcmp(property, "Title") == 0
			|| strcmp(property, "Frame") == 0
			|| strcmp(property, "Active") == 0)) {
		// The specifier stays on the message, because MessageReceived reads the property from it
		// again. HandleScripting is reached for direct specifiers only, so other forms are refused
		// here.
		if (what == B_DIRECT_SPECIFIER)
			return this;
		reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
			"the property is named directly");
		return NULL;
	}
	if (property != NULL && strcmp(property, "View") == 0) {
		BView* view = kits::ViewScripting::ChildFor(fDisplay->TopView(),
			message, specifier, what);
		// ChildFor has already sent the error reply.
		if (view == NULL)
			return NULL;
		// The "View" specifier is used up; the child must find the next one as the current one.
		message->PopSpecifier();
		return view;
	}
	return BLooper::ResolveSpecifier(message, index, specifier, what,
		property);
}


status_t
BWindow::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", kits::kWindowSuite);
	if (status != B_OK)
		return status;
	return BLooper::GetSupportedSuites(data);
}


BRect
BWindow::Frame() const
{
	return fFrame;
}


BRect
BWindow::Bounds() const
{
	// A frame of (100, 50, 400, 250) gives (0, 0, 300, 200).
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


const char*
BWindow::Title() const
{
	return fTitle.c_str();
}


void
BWindow::SetTitle(const char* title)
{
	fTitle = title != NULL ? title : "";
	WindowList::Default().SetTitle(this, fTitle.c_str());
	TitleChangedOnDisplay();
}


void
BWindow::Activate(bool active)
{
	if (active) {
		// The active window's application is the active application.
		be_roster->ActivateApp(Team());
	}
	ActivateOnDisplay(active);
	// The hook runs on a change only: activating an active window again still reaches the roster
	// and the display, but not WindowActivated.
	if (fActive != active) {
		fActive = active;
		WindowActivated(active);
	}
}


bool
BWindow::IsActive() const
{
	return fActive;
}


void
BWindow::WindowActivated(bool active)
{
}


window_type
BWindow::Type() const
{
	return fType;
}


uint32
BWindow::Flags() const
{
	return fFlags;
}


uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}


// #pragma mark - views


void
BWindow::AddChild(BView* child, BView* before)
{
	fDisplay->AddChild(child, before);
}


bool
BWindow::RemoveChild(BView* child)
{
	return fDisplay->RemoveChild(child);
}


int32
BWindow::CountChildren() const
{
	return fDisplay->CountChildren();
}


BView*
BWindow::ChildAt(int32 index) const
{
	return fDisplay->ChildAt(index);
}


BView*
BWindow::FindView(const char* name) const
{
	return fDisplay->FindView(name);
}


BView*
BWindow::FindView(BPoint point) const
{
	BView* view = fDisplay->ViewAt(point);
	// The top view belongs to the display side, so a point that hits nothing else counts as no
	// view.
	return view != fDisplay->TopView() ? view : NULL;
}


BView*
BWindow::CurrentFocus() const
{
	return fDisplay->CurrentFocus();
}


void
BWindow::SetDefaultButton(BButton* button)
{
	fDisplay->SetDefaultButton(button);
}


BButton*
BWindow::DefaultButton() const
{
	return fDisplay->DefaultButton();
}


void
BWindow::UpdateIfNeeded()
{
	fDisplay->UpdateIfNeeded();
}


void
BWindow::MoveTo(BPoint where)
{
	fFrame.OffsetTo(where.x, where.y);
	FrameChanged();
}


void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}


void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}


void
BWindow::ResizeTo(float width, float height)
{
	// The left top corner stays and negative sizes become 0: with left 10, a width of 100 gives
	// right 110, and a width of -5 gives right 10. ResizeBy relies on this when it shrinks by more
	// than there is.
	fFrame.right = fFrame.left + (width < 0 ? 0 : width);
	fFrame.bottom = fFrame.top + (height < 0 ? 0 : height);
	FrameChanged();
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


// #pragma mark - the display side


void
BWindow::FrameChanged()
{
	fDisplay->FrameChanged(fFrame);
}


void
BWindow::ShowOnDisplay()
{
	fDisplay->Show();
}


void
BWindow::HideOnDisplay()
{
	fDisplay->Hide();
}


void
BWindow::TitleChangedOnDisplay()
{
	fDisplay->TitleChanged(fTitle.c_str());
}


void
BWindow::ActivateOnDisplay(bool active)
{
	// Deactivation is not passed on; Activate(false) only changes fActive and calls the hook.
	if (active)
		fDisplay->Activate();
}
