// BView: a rectangle of a window that draws itself and takes the mouse and
// the keyboard.
//
// A view's frame is in its parent's coordinates (the window's content area
// for a view added to the window); its bounds are its own, with (0, 0) at
// its left top. Rectangles are inclusive. Views form a tree: a view owns
// the children added to it and deletes them with itself, and the window
// owns its views.
//
// Everything a view does (changing its state, drawing, the tree) happens
// with its window locked: on the window's thread, or with Lock() held.
//
// Drawing: before Draw is called, the view is filled with its view colour
// (none when it is B_TRANSPARENT_COLOR); then Draw draws over it in the high
// colour, the low colour and the font. The drawing calls draw only while the
// view is being drawn (inside Draw and the calls it makes); outside of that
// they do nothing, so a view that changes asks for Invalidate instead.
//
// Scripting: "Frame" (get) and "View" (a child, by index or name).
#ifndef _VIEW_H
#define _VIEW_H

#include <vector>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

class BMessage;
class BWindow;

namespace kits {
class DisplayWindow;
class Painter;
}

// How MouseMoved sees the pointer with regard to the view.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW,
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	// The tree. AddChild puts the child before the given sibling, or last.
	// A child that already has a parent or window is refused.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	BWindow* Window() const;
	// This view or the first view below it (depth first) with the name.
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BRect ConvertFromParent(BRect rect) const;
	uint32 ResizingMode() const;
	void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	void SetFlags(uint32 flags);

	void Hide();
	void Show();
	bool IsHidden() const;

	// Drawing state.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color ViewColor() const;
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint where);
	void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;

	// Asks for the view (or the part of it) to be drawn again soon.
	void Invalidate(BRect rect);
	void Invalidate();

	// Drawing, in the view's coordinates, while the view is being drawn.
	void FillRect(BRect rect, const pattern& ink = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& ink = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& ink = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& ink = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& ink = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, const pattern& ink = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, const pattern& ink = B_SOLID_HIGH);
	// From the pen location; the pen then stands at end.
	void StrokeLine(BPoint end, const pattern& ink = B_SOLID_HIGH);
	// The text's baseline starts at where (or at the pen location); the
	// pen then stands after the text.
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);
	void DrawString(const char* string);
	// A bitmap of colour map indices (see GraphicsDefs.h), one byte a
	// pixel, width bytes a row, its left top pixel at where.
	void DrawIndexedBitmap(const uint8* bits, int32 width, int32 height,
		BPoint where);
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Scripting.
	virtual void MessageReceived(BMessage* message);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	friend class kits::DisplayWindow;

	void AttachTo(BWindow* window, kits::DisplayWindow* display);
	void DetachFromWindow();
	BPoint OriginInWindow() const;
	void PrepareInk(const pattern& ink);
	void ScriptGetFrame(BMessage* message);

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	bool fHidden = false;

	BView* fParent = nullptr;
	std::vector<BView*> fChildren;
	BWindow* fWindow = nullptr;
	kits::DisplayWindow* fDisplay = nullptr;

	rgb_color fViewColor;
	rgb_color fHighColor;
	rgb_color fLowColor;
	BFont fFont;
	float fPenSize = 1;
	BPoint fPenLocation;

	// Set by the window while the view draws.
	kits::Painter* fPainter = nullptr;
};

#endif // _VIEW_H
