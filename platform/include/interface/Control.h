// BControl: a view the user operates (a button, say), with a label, a
// value, an enabled state and a message it sends when it is invoked.
//
// The control owns its message. Invoke sends a copy of it to the target;
// a control given no target sends it to its window (the window's own
// handler). Changing the label or the value redraws the control.
//
// Scripting: "Label" (text) and "Value" (int32), get and set; a
// B_EXECUTE_PROPERTY sent to the control itself invokes it.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Messenger.h>
#include <String.h>
#include <View.h>

class BLooper;

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

class BControl : public BView {
public:
	BControl(BRect frame, const char* name, const char* label,
		BMessage* message, uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// The message is owned from here on (NULL: none; the old one is
	// deleted).
	void SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;		// the message's what, 0 without one

	// A handler (and its looper; NULL takes the handler's), or a
	// messenger. No target (NULL, or an invalid messenger): the window.
	status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	status_t SetTarget(BMessenger messenger);
	BMessenger Messenger() const;
	bool HasTarget() const;

	// Sends a copy of the message (or of the control's own when NULL).
	// B_BAD_VALUE without a message, B_BAD_HANDLER with nowhere to send.
	virtual status_t Invoke(BMessage* message = NULL);

	virtual void MessageReceived(BMessage* message);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

protected:
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }

private:
	BString fLabel;
	int32 fValue = B_CONTROL_OFF;
	bool fEnabled = true;
	bool fTracking = false;
	BMessage* fMessage;
	BMessenger fTarget;
	bool fHasTarget = false;
};

#endif // _CONTROL_H
