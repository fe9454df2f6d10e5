/*
 * Keeps the label, value, enabled state and message that controls share, and delivers the message
 * when a control is invoked. Invoke() sends a copy to the explicit target if there is one, else to
 * the window the control is in. Setters redraw only on a real change. For scripting,
 * ResolveSpecifier() claims "Label" and "Value" for the control, and MessageReceived() then reads
 * or sets them.
 */
#include <Control.h>

#include <cstring>

#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include "ViewScripting.h"

using kits::ViewScripting;


BControl::BControl(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fLabel(label),
	fMessage(message)
{
}


BControl::~BControl()
{
	// The control owns its message, whether it came from the constructor or from SetMessage().
	delete fMessage;
}


void
BControl::SetLabel(const char* label)
{
	// A NULL label counts as an empty one, so setting NULL over an empty label redraws nothing.
	if (fLabel == (label != NULL ? label : ""))
		return;
	fLabel.SetTo(label);
	Invalidate();
}


const char*
BControl::Label() const
{
	return fLabel.String();
}


void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}


int32
BControl::Value() const
{
	return fValue;
}


void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


void
BControl::SetMessage(BMessage* message)
{
	// Without this test, setting the same message again would delete the one that is to be kept.
	if (message == fMessage)
		return;
	delete fMessage;
	fMessage = message;
}


BMessage*
BControl::Message() const
{
	return fMessage;
}


uint32
BControl::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}


status_t
BControl::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// With neither given, the explicit target is dropped and Invoke() goes back to using the
	// window.
	if (handler == NULL && looper == NULL) {
		fTarget = BMessenger();
		fHasTarget = false;
		return B_OK;
	}
	status_t status;
	BMessenger messenger(handler, looper, &status);
	// On failure the previous target stays in force.
	if (status != B_OK)
		return status;
	return SetTarget(messenger);
}


status_t
BControl::SetTarget(BMessenger messenger)
{
	fTarget = messenger;
	// An invalid messenger also makes the control fall back to its window, and the call still
	// returns B_OK.
	fHasTarget = messenger.IsValid();
	return B_OK;
}


BMessenger
BControl::Messenger() const
{
	// Same order of choice as in Invoke(); change both together.
	if (fHasTarget)
		return fTarget;
	if (Window() != NULL)
		return BMessenger(Window());
	return BMessenger();
}


bool
BControl::HasTarget() const
{
	return fHasTarget;
}


status_t
BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;
	// The message serves as a model for many invocations, so a copy is sent and the original stays
	// as it was set.
	BMessage copy(*message);
	if (fHasTarget)
		return fTarget.SendMessage(&copy);
	if (Window() != NULL)
		return Window()->PostMessage(&copy);
	return B_BAD_HANDLER;
}


void
BControl::MessageReceived(BMessage* message)
{
	BString storage;
	const char* property = ViewScripting::Property(message, &storage);

	// Sent to the control itself: press it.
	if (message->what == B_EXECUTE_PROPERTY && property == NULL) {
		status_t status = IsEnabled() ? Invoke() : B_NOT_ALLOWED;
		if (status == B_OK)
			ViewScripting::ReplyOK(message);
		else
			ViewScripting::ReplyError(message, status, "the control is not invoked");
		return;
	}

	if (property != NULL && strcmp(property, "Label") == 0) {
		if (message->what == B_GET_PROPERTY) {
			BMessage reply(B_REPLY);
			reply.AddString("result", Label());
			ViewScripting::Reply(message, &reply);
			return;
		}
		const char* label;
		// A set request without a string in "data" is not answered here but falls through to
		// BView, as do other commands on this property.
		if (message->what == B_SET_PROPERTY
			&& message->FindString("data", &label) == B_OK) {
			SetLabel(label);
			ViewScripting::ReplyOK(message);
			return;
		}
	}
	if (property != NULL && strcmp(property, "Value") == 0) {
		if (message->what == B_GET_PROPERTY) {
			BMessage reply(B_REPLY);
			reply.AddInt32("result", Value());
			ViewScripting::Reply(message, &reply);
			return;
		}
		int32 value;
		if (message->what == B_SET_PROPERTY
			&& message->FindInt32("data", &value) == B_OK) {
			SetValue(value);
			ViewScripting::ReplyOK(message);
			return;
		}
	}
	BView::MessageReceived(message);
}


BHandler*
BControl::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	// Just these two names with a direct specifier end here; the rest is left to BView to resolve.
	if (what == B_DIRECT_SPECIFIER && property != NULL
		&& (strcmp(property, "Label") == 0 || strcmp(property, "Value") == 0))
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}


status_t
BControl::GetSupportedSuites(BMessage* data)
{
	ViewScripting::AddSuite(data, ViewScripting::kControlSuite);
	return BView::GetSupportedSuites(data);
}
