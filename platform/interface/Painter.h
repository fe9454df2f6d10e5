// The one painter of the interface kit: every view draws through it, into a
// window's image, whichever display shows that image afterwards.
//
// Coordinates are those of the view being drawn (SetView places its origin
// and clip in the image). Rectangles are inclusive: FillRect(0, 0, 9, 9)
// covers 10 by 10 pixels. Lines and rectangle edges lie on whole pixels, so
// that they come out crisp.
#ifndef _KITS_PAINTER_H
#define _KITS_PAINTER_H

#include <cairo.h>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

namespace kits {

class Painter {
public:
	// Draws into the image; the painter keeps its own reference to it.
	explicit Painter(cairo_surface_t* image);
	~Painter();

	Painter(const Painter&) = delete;
	Painter& operator=(const Painter&) = delete;

	// origin: where the view's (0, 0) lies in the image; clip: the part of
	// the image the view may touch, in image coordinates (inclusive).
	void SetView(BPoint origin, BRect clip);

	// What the shapes and text are drawn with: one colour, or an 8 by 8
	// pattern of two (a set bit takes high, a clear one low).
	void SetColor(rgb_color color);
	void SetPattern(const pattern& ink, rgb_color high, rgb_color low);
	void SetPenSize(float penSize);

	void FillRect(BRect rect);
	void StrokeRect(BRect rect);
	void StrokeLine(BPoint from, BPoint to);
	void FillRoundRect(BRect rect, float radius);
	void StrokeRoundRect(BRect rect, float radius);
	void FillEllipse(BRect rect);
	void StrokeEllipse(BRect rect);

	// Draws the first length bytes of the text with its baseline starting
	// at where, and answers the width drawn.
	float DrawString(const char* string, int32 length, BPoint where,
		const BFont& font);

	// A bitmap of colour map indices, one byte a pixel, rows of bytesPerRow
	// bytes, its left top pixel at where. B_TRANSPARENT_8_BIT leaves the
	// pixel below as it is.
	void DrawIndexedBitmap(const uint8* bits, int32 width, int32 height,
		int32 bytesPerRow, BPoint where);

private:
	void RoundRectPath(BRect rect, float radius, float inset);
	void EllipsePath(BRect rect, float inset);

	cairo_t* fContext;
	float fPenSize = 1;
};

}	// namespace kits

#endif // _KITS_PAINTER_H
