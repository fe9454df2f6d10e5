/*
 * Holds the tree of views in a window: their order, their places, and the state they draw with.
 * AddChild and RemoveChild hand the window and display to a whole subtree or take them away.
 * Changes of geometry, colour or visibility reach Invalidate, which asks the display for a redraw.
 * The drawing methods go to fPainter and put nothing on screen while it is null. Scripting
 * messages are offered to ViewScripting first and then to BHandler.
 */
#include <View.h>

#include <algorithm>
#include <cstring>

#include <Message.h>
#include <Window.h>

#include "DisplayWindow.h"
#include "Painter.h"
#include "ViewScripting.h"


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fViewColor(ui_color(B_PANEL_BACKGROUND_COLOR)),
	fHighColor(rgb_color{ 0, 0, 0, 255 }),
	fLowColor(ui_color(B_PANEL_BACKGROUND_COLOR)),
	fFont(be_plain_font)
{
}


BView::~BView()
{
	// A view deleted while it is still in a tree leaves it first, so its
	// parent and window keep no pointer to it.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr)
		DetachFromWindow();
	// A view owns its children and deletes them with itself. The list is emptied and fParent
	// cleared beforehand, so that a child's destructor does not call RemoveChild on this view
	// during the loop.
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = nullptr;
		delete child;
	}
}


// #pragma mark - hooks


void BView::AttachedToWindow() {}
void BView::DetachedFromWindow() {}
void BView::Draw(BRect updateRect) {}
void BView::MouseDown(BPoint where) {}
void BView::MouseUp(BPoint where) {}
void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) {}
void BView::KeyDown(const char* bytes, int32 numBytes) {}
void BView::KeyUp(const char* bytes, int32 numBytes) {}
void BView::FrameMoved(BPoint newPosition) {}
void BView::FrameResized(float newWidth, float newHeight) {}


void
BView::MakeFocus(bool focus)
{
	// The focus is kept by the display, so a view outside a window cannot take it. Giving it up
	// clears it only if this view has it; another view's focus stays.
	if (fDisplay == nullptr)
		return;
	if (focus)
		fDisplay->SetFocus(this);
	else if (fDisplay->CurrentFocus() == this)
		fDisplay->SetFocus(nullptr);
}


bool
BView::IsFocus() const
{
	return fDisplay != nullptr && fDisplay->CurrentFocus() == this;
}


// #pragma mark - tree


void
BView::AddChild(BView* child, BView* before)
{
	// A view has at most one parent. One that is already placed must be removed first; otherwise
	// the call leaves it where it is.
	if (child == nullptr || child == this || child->fParent != nullptr
		|| child->fWindow != nullptr)
		return;
	// When before is null or no child of this view, find answers end() and the child goes last, in
	// front of nothing.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	// Set ahead of AttachTo, so that the AttachedToWindow hook already finds the view in its place
	// in the tree.
	child->fParent = this;
	if (fWindow != nullptr)
		child->AttachTo(fWindow, fDisplay);
	Invalidate();
}


bool
BView::RemoveChild(BView* child)
{
	auto found = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == nullptr || found == fChildren.end())
		return false;
	Invalidate();
	fChildren.erase(found);
	// In DetachedFromWindow the child thus has no parent any more, though its window and display
	// are still set.
	child->fParent = nullptr;
	if (child->fWindow != nullptr)
		child->DetachFromWindow();
	// The child is taken out but not deleted: from here on it is up to the caller to add it
	// elsewhere or delete it.
	return true;
}


bool
BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}


int32
BView::CountChildren() const
{
	return (int32)fChildren.size();
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fChildren.size())
		return nullptr;
	return fChildren[index];
}


BView*
BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto self = std::find(siblings.begin(), siblings.end(), this);
	if (self == siblings.end() || self + 1 == siblings.end())
		return nullptr;
	return *(self + 1);
}


BView*
BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto self = std::find(siblings.begin(), siblings.end(), this);
	if (self == siblings.end() || self == siblings.begin())
		return nullptr;
	return *(self - 1);
}


BView*
BView::Parent() const
{
	// The window's own top view is nobody's business.
	if (fDisplay != nullptr && fParent == fDisplay->TopView())
		return nullptr;
	return fParent;
}


BWindow*
BView::Window() const
{
	return fWindow;
}


BView*
BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	// The search goes depth first and starts with this view, so of several views with the same
	// name the first in that order is found.
	if (Name() != nullptr && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}


void
BView::AttachTo(BWindow* window, kits::DisplayWindow* display)
{
	// Window and display are set before the hook runs, so it can use both. A view's hook comes
	// before those of its children.
	fWindow = window;
	fDisplay = display;
	display->ViewAttached(this);
	AttachedToWindow();
	for (BView* child : fChildren)
		child->AttachTo(window, display);
}


void
BView::DetachFromWindow()
{
	// The reverse of AttachTo: children leave before their parent, and window and display are
	// cleared last because the hook and ViewDetached come before that.
	for (BView* child : fChildren)
		child->DetachFromWindow();
	DetachedFromWindow();
	if (fDisplay != nullptr)
		fDisplay->ViewDetached(this);
	fWindow = nullptr;
	fDisplay = nullptr;
}


// #pragma mark - geometry


BRect
BView::Frame() const
{
	return fFrame;
}


BRect
BView::Bounds() const
{
	// The same size with the left top at 0: a frame from (10, 20) to (109, 69) has bounds from (0,
	// 0) to (99, 49).
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


void
BView::MoveTo(BPoint where)
{
	if (where == fFrame.LeftTop())
		return;
	Invalidate();
	fFrame.OffsetTo(where.x, where.y);
	Invalidate();
	// The hook is called only for a view in a window that has B_FRAME_EVENTS set, and after the
	// frame has changed.
	if (fWindow != nullptr && (fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(where);
}


void
BView::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}


void
BView::ResizeTo(float width, float height)
{
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	// Width and height are the distance between the edges, one less than the pixels covered. The
	// differences must be taken before fFrame changes below.
	float dx = width - fFrame.Width();
	float dy = height - fFrame.Height();
	Invalidate();
	// The view's own frame changes before its children's, so their frame hooks already see the
	// parent's new size.
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	// Children keep their distance to the edges they follow.
	for (BView* child : fChildren) {
		uint32 mode = child->fResizingMode;
		BRect frame = child->fFrame;
		// The low four bits tell how the child follows sideways, the next four how it follows up
		// and down. If the parent grows by 40, a child from 10 to 59 goes to 50 to 99 with
		// B_FOLLOW_RIGHT, 10 to 99 with B_FOLLOW_LEFT_RIGHT and 30 to 79 with B_FOLLOW_H_CENTER.
		// Other modes leave it in place, as frames count from the parent's left top.
		switch (mode & 0x0f) {
			case B_FOLLOW_RIGHT: frame.OffsetBy(dx, 0); break;
			case B_FOLLOW_LEFT_RIGHT: frame.right += dx; break;
			case B_FOLLOW_H_CENTER: frame.OffsetBy(dx / 2, 0); break;
		}
		switch (mode & 0xf0) {
			case B_FOLLOW_BOTTOM: frame.OffsetBy(0, dy); break;
			case B_FOLLOW_TOP_BOTTOM: frame.bottom += dy; break;
			case B_FOLLOW_V_CENTER: frame.OffsetBy(0, dy / 2); break;
		}
		// Both calls return at once when nothing changes, so untouched children get no hook;
		// ResizeTo passes the change on to the child's own children.
		child->MoveTo(frame.LeftTop());
		child->ResizeTo(frame.Width(), frame.Height());
	}
	Invalidate();
	if (fWindow != nullptr && (fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(width, height);
}


void
BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


void
BView::ConvertToParent(BPoint* point) const
{
	point->x += fFrame.left;
	point->y += fFrame.top;
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}


void
BView::ConvertFromParent(BPoint* point) const
{
	point->x -= fFrame.left;
	point->y -= fFrame.top;
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}


BRect
BView::ConvertToParent(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}


BRect
BView::ConvertFromParent(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}


BPoint
BView::OriginInWindow() const
{
	BPoint origin = fFrame.LeftTop();
	// Walks fParent rather than Parent(), which hides the window's top view, so that view's offset
	// counts too. A view at (10, 5) in a parent at (20, 30) below a top view at (0, 0) lies at
	// (30, 35).
	for (const BView* view = fParent; view != nullptr; view = view->fParent)
		origin = origin + view->fFrame.LeftTop();
	return origin;
}


uint32 BView::ResizingMode() const { return fResizingMode; }
void BView::SetResizingMode(uint32 mode) { fResizingMode = mode; }
uint32 BView::Flags() const { return fFlags; }


void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	Invalidate();
}


void
BView::Hide()
{
	// Calls are not counted: after two calls of Hide a single Show is enough.
	if (fHidden)
		return;
	fHidden = true;
	Invalidate();
}


void
BView::Show()
{
	if (!fHidden)
		return;
	fHidden = false;
	Invalidate();
}


bool
BView::IsHidden() const
{
	// A hidden view hides all below it, so Show on a child of a hidden parent changes its own mark
	// but not this answer.
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHidden)
			return true;
	}
	return false;
}


// #pragma mark - drawing state


void
BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(rgb_color{ r, g, b, a });
}


rgb_color BView::ViewColor() const { return fViewColor; }


void
BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
	// During drawing a new colour only matters to the calls that follow; a redraw asked for then
	// would make each Draw cause the next.
	if (fPainter == nullptr)
		Invalidate();
}


void
BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(rgb_color{ r, g, b, a });
}


rgb_color BView::HighColor() const { return fHighColor; }


void
BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
	if (fPainter == nullptr)
		Invalidate();
}


void
BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetLowColor(rgb_color{ r, g, b, a });
}


rgb_color BView::LowColor() const { return fLowColor; }


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	fFont.SetTo(*font, mask);
	if (fPainter == nullptr)
		Invalidate();
}


void
BView::GetFont(BFont* font) const
{
	*font = fFont;
}


void
BView::SetFontSize(float size)
{
	fFont.SetSize(size);
	if (fPainter == nullptr)
		Invalidate();
}


void
BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}


void
BView::SetPenSize(float size)
{
	// Sizes below 1, zero and negative ones included, are kept as 1.
	fPenSize = std::max(1.0f, size);
}


float BView::PenSize() const { return fPenSize; }
void BView::MovePenTo(BPoint where) { fPenLocation = where; }


void
BView::MovePenBy(float dx, float dy)
{
	fPenLocation = fPenLocation + BPoint(dx, dy);
}


BPoint BView::PenLocation() const { return fPenLocation; }


void
BView::Invalidate(BRect rect)
{
	// Updates draw the whole window, so the rectangle only says whether
	// anything is to be drawn at all.
	if (rect.IsValid())
		Invalidate();
}


void
BView::Invalidate()
{
	// Drawing that changes the view's own state while it draws asks for
	// nothing more.
	if (fDisplay != nullptr && fPainter == nullptr)
		fDisplay->Invalidate();
}


// #pragma mark - drawing


void
BView::PrepareInk(const pattern& ink)
{
	// The painter gets colours and pen size anew before each shape or text, so the setters need
	// not tell it of changes.
	fPainter->SetPattern(ink, fHighColor, fLowColor);
	fPainter->SetPenSize(fPenSize);
}


void
BView::FillRect(BRect rect, const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->FillRect(rect);
}


void
BView::StrokeRect(BRect rect, const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->StrokeRect(rect);
}


void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius,
	const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	// The painter takes a single radius, so corners with two different ones are rounded by the
	// smaller.
	fPainter->FillRoundRect(rect, std::min(xRadius, yRadius));
}


void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius,
	const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->StrokeRoundRect(rect, std::min(xRadius, yRadius));
}


void
BView::FillEllipse(BRect rect, const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->FillEllipse(rect);
}


void
BView::StrokeEllipse(BRect rect, const pattern& ink)
{
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->StrokeEllipse(rect);
}


void
BView::StrokeLine(BPoint start, BPoint end, const pattern& ink)
{
	// The pen moves even when nothing can be drawn, so a chain of lines built on StrokeLine(end)
	// keeps its points.
	fPenLocation = end;
	if (fPainter == nullptr)
		return;
	PrepareInk(ink);
	fPainter->StrokeLine(start, end);
}


void
BView::StrokeLine(BPoint end, const pattern& ink)
{
	// The start is passed by value, so the other overload can move the pen to end and still draw
	// from the old point.
	StrokeLine(fPenLocation, end, ink);
}


void
BView::DrawString(const char* string, BPoint where)
{
	if (string == nullptr)
		return;
	DrawString(string, (int32)strlen(string), where);
}


void
BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == nullptr || length <= 0)
		return;
	// The width is found with or without a painter, so the pen ends up behind the text either way:
	// from (10, 20) a text 35 wide leaves it at (45, 20).
	float width;
	if (fPainter != nullptr) {
		PrepareInk(B_SOLID_HIGH);
		width = fPainter->DrawString(string, length, where, fFont);
	} else
		width = fFont.StringWidth(string, length);
	fPenLocation = BPoint(where.x + width, where.y);
}


void
BView::DrawString(const char* string)
{
	DrawString(string, fPenLocation);
}


void
BView::DrawIndexedBitmap(const uint8* bits, int32 width, int32 height,
	BPoint where)
{
	if (fPainter == nullptr)
		return;
	// The second width is the bytes per row: the rows must follow each other without padding.
	fPainter->DrawIndexedBitmap(bits, width, height, width, where);
}


float
BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}


// #pragma mark - scripting


void
BView::MessageReceived(BMessage* message)
{
	if (kits::ViewScripting::HandleViewMessage(this, message))
		return;
	BHandler::MessageReceived(message);
}


BHandler*
BView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BHandler* target = kits::ViewScripting::ResolveViewSpecifier(this, message,
		specifier, what, property);
	// A null target means that neither "View" nor "Frame" led to a view here, so BHandler is asked
	// next.
	if (target != nullptr)
		return target;
	return BHandler::ResolveSpecifier(message, index, specifier, what, property);
}


status_t
BView::GetSupportedSuites(BMessage* data)
{
	// Each class adds its own suite before calling its base class, so a BStringView's suite is
	// added ahead of this one.
	kits::ViewScripting::AddSuite(data, kits::ViewScripting::kViewSuite);
	return BHandler::GetSupportedSuites(data);
}
