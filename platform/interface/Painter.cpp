/*
 * Draws the shapes, text and bitmaps of views into a cairo image, using rectangles whose right and
 * bottom pixels belong to them. SetView places the context on one view; the colour or pattern and
 * the pen size then stay in force for the calls that follow. Straight edges are filled as bands of
 * pixels through FillRect, while curves and slanted lines go through cairo paths. Text is measured
 * and drawn with the same scaled font from FontCache, so the width returned matches the one
 * measured there.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FontCache.h"

namespace kits {

Painter::Painter(cairo_surface_t* image)
	:
	fContext(cairo_create(image))
{
	cairo_set_font_options(fContext, FontCache::Options());
}


Painter::~Painter()
{
	cairo_destroy(fContext);
}


void
Painter::SetView(BPoint origin, BRect clip)
{
	// The old clip and origin are dropped first, since cairo would otherwise intersect the new
	// clip with the old one. The clip is in image coordinates, so it must be set before the
	// translation to the view's origin. The added 1 counts the last pixel: 0 to 9 is 10 pixels
	// wide.
	cairo_reset_clip(fContext);
	cairo_identity_matrix(fContext);
	cairo_new_path(fContext);
	if (clip.IsValid()) {
		cairo_rectangle(fContext, clip.left, clip.top, clip.Width() + 1,
			clip.Height() + 1);
	}
	// An invalid clip is an empty one: nothing of the view shows.
	cairo_clip(fContext);
	cairo_translate(fContext, origin.x, origin.y);
}


void
Painter::SetColor(rgb_color color)
{
	cairo_set_source_rgba(fContext, color.red / 255.0, color.green / 255.0,
		color.blue / 255.0, color.alpha / 255.0);
}


void
Painter::SetPattern(const pattern& ink, rgb_color high, rgb_color low)
{
	bool allHigh = true;
	bool allLow = true;
	for (uint8 row : ink.data) {
		allHigh = allHigh && row == 0xff;
		allLow = allLow && row == 0;
	}
	// A pattern of one colour needs no tile, so the common solid inks take the cheap path.
	if (allHigh || allLow) {
		SetColor(allHigh ? high : low);
		return;
	}

	cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	cairo_surface_flush(tile);
	uint8* data = cairo_image_surface_get_data(tile);
	int stride = cairo_image_surface_get_stride(tile);
	// ARGB32 holds colours already multiplied by alpha; adding 127 rounds to the nearest value. A
	// component of 201 at alpha 128 gives (25728 + 127) / 255 = 101. In the loop below, the
	// highest bit of a pattern byte is the leftmost pixel.
	auto premultiplied = [](rgb_color c) {
		auto scale = [&](uint8 v) { return (uint32)(v * c.alpha + 127) / 255; };
		return ((uint32)c.alpha << 24) | (scale(c.red) << 16)
			| (scale(c.green) << 8) | scale(c.blue);
	};
	for (int y = 0; y < 8; y++) {
		uint32* row = (uint32*)(data + y * stride);
		for (int x = 0; x < 8; x++)
			row[x] = premultiplied((ink.data[y] & (0x80 >> x)) ? high : low);
	}
	cairo_surface_mark_dirty(tile);
	cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
	cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	// The tile is fixed to the image, not to the view, so neighbouring
	// views' patterns line up.
	cairo_matrix_t matrix;
	cairo_get_matrix(fContext, &matrix);
	cairo_matrix_t toImage;
	cairo_matrix_init_translate(&toImage, matrix.x0, matrix.y0);
	// A pattern's matrix leads from view coordinates to tile coordinates, so adding the view's
	// origin gives image coordinates. For a view at (10, 3), its point (0, 0) reads tile pixel (2,
	// 3) after the repeat.
	cairo_pattern_set_matrix(source, &toImage);
	cairo_set_source(fContext, source);
	// The context holds the pattern and the pattern holds the tile, so both references taken here
	// can be dropped.
	cairo_pattern_destroy(source);
	cairo_surface_destroy(tile);
}


void
Painter::SetPenSize(float penSize)
{
	// A pen is at least one pixel wide; NaN also ends as 1, because the comparison with it fails.
	fPenSize = std::max(1.0f, penSize);
}


void
Painter::FillRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	cairo_rectangle(fContext, rect.left, rect.top, rect.Width() + 1,
		rect.Height() + 1);
	cairo_fill(fContext);
}


void
Painter::StrokeRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	float pen = std::round(fPenSize);
	// When two opposite bands would meet or overlap, the whole rectangle is filled instead.
	if (rect.Width() + 1 <= 2 * pen || rect.Height() + 1 <= 2 * pen) {
		FillRect(rect);
		return;
	}
	// Four bands inside the rectangle, so the edge covers exactly its
	// outer pixels.
	FillRect(BRect(rect.left, rect.top, rect.right, rect.top + pen - 1));
	FillRect(BRect(rect.left, rect.bottom - pen + 1, rect.right, rect.bottom));
	// The side bands run between the top and bottom ones, so a translucent colour is not laid
	// twice on the corners. With a pen of 2 on 0 to 9, the top takes rows 0 and 1, the bottom 8
	// and 9, and the sides 2 to 7.
	FillRect(BRect(rect.left, rect.top + pen, rect.left + pen - 1,
		rect.bottom - pen));
	FillRect(BRect(rect.right - pen + 1, rect.top + pen, rect.right,
		rect.bottom - pen));
}


void
Painter::StrokeLine(BPoint from, BPoint to)
{
	float pen = std::round(fPenSize);
	if (from.x == to.x || from.y == to.y) {
		// Upright lines are bands of whole pixels.
		float half = std::floor((pen - 1) / 2);
		// The ends are sorted because FillRect draws nothing for an inverted rectangle.
		BRect band(std::min(from.x, to.x), std::min(from.y, to.y),
			std::max(from.x, to.x), std::max(from.y, to.y));
		// An odd pen is centred on the line: pen 3 at y = 10 covers rows 9 to 11. An even pen has
		// its extra row below, so pen 4 covers 9 to 12. A single point also comes here.
		if (from.y == to.y) {
			band.top -= half;
			band.bottom = band.top + pen - 1;
		} else {
			band.left -= half;
			band.right = band.left + pen - 1;
		}
		FillRect(band);
		return;
	}
	cairo_set_line_width(fContext, pen);
	cairo_set_line_cap(fContext, CAIRO_LINE_CAP_SQUARE);
	// Half a pixel moves the ends to pixel centres, and the square caps carry the stroke past them
	// by half the pen.
	cairo_move_to(fContext, from.x + 0.5, from.y + 0.5);
	cairo_line_to(fContext, to.x + 0.5, to.y + 0.5);
	cairo_stroke(fContext);
}


void
Painter::RoundRectPath(BRect rect, float radius, float inset)
{
	double left = rect.left + inset;
	double top = rect.top + inset;
	double right = rect.right + 1 - inset;
	double bottom = rect.bottom + 1 - inset;
	// The radius shrinks with the inset, so the outer edge of a stroke keeps the radius asked for:
	// radius 4 with a pen of 2 gives a path of radius 3. It is also held to half the shorter side,
	// so the corners cannot overlap.
	double r = std::min<double>({ std::max(0.0f, radius - inset),
		(right - left) / 2, (bottom - top) / 2 });
	cairo_new_path(fContext);
	cairo_arc(fContext, right - r, top + r, r, -M_PI / 2, 0);
	cairo_arc(fContext, right - r, bottom - r, r, 0, M_PI / 2);
	cairo_arc(fContext, left + r, bottom - r, r, M_PI / 2, M_PI);
	cairo_arc(fContext, left + r, top + r, r, M_PI, 3 * M_PI / 2);
	cairo_close_path(fContext);
}


void
Painter::FillRoundRect(BRect rect, float radius)
{
	if (!rect.IsValid())
		return;
	RoundRectPath(rect, radius, 0);
	cairo_fill(fContext);
}


void
Painter::StrokeRoundRect(BRect rect, float radius)
{
	if (!rect.IsValid())
		return;
	float pen = fPenSize;
	// Cairo strokes to both sides of a path, so an inset of half the pen keeps the stroke inside
	// the rectangle.
	RoundRectPath(rect, radius, pen / 2);
	cairo_set_line_width(fContext, pen);
	cairo_stroke(fContext);
}


void
Painter::EllipsePath(BRect rect, float inset)
{
	double width = rect.Width() + 1 - 2 * inset;
	double height = rect.Height() + 1 - 2 * inset;
	// The path is cleared before the size check, so a pen too thick for the rectangle leaves an
	// empty path and the caller draws nothing.
	cairo_new_path(fContext);
	if (width <= 0 || height <= 0)
		return;
	cairo_save(fContext);
	cairo_translate(fContext, rect.left + inset + width / 2,
		rect.top + inset + height / 2);
	cairo_scale(fContext, width / 2, height / 2);
	cairo_arc(fContext, 0, 0, 1, 0, 2 * M_PI);
	// Restoring the matrix keeps the path but undoes the scale, which would otherwise stretch the
	// pen in a later stroke.
	cairo_restore(fContext);
}


void
Painter::FillEllipse(BRect rect)
{
	if (!rect.IsValid())
		return;
	EllipsePath(rect, 0);
	cairo_fill(fContext);
}


void
Painter::StrokeEllipse(BRect rect)
{
	if (!rect.IsValid())
		return;
	float pen = fPenSize;
	EllipsePath(rect, pen / 2);
	cairo_set_line_width(fContext, pen);
	cairo_stroke(fContext);
}


float
Painter::DrawString(const char* string, int32 length, BPoint where,
	const BFont& font)
{
	// Malformed UTF-8 would put the context in an error state that lasts, and later drawing would
	// be ignored.
	std::string text = FontCache::SanitizedText(string, length);
	if (text.empty())
		return 0;
	FontCache& fonts = FontCache::Default();
	cairo_scaled_font_t* scaled = fonts.ScaledFont(font);
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(scaled, text.c_str(), &extents);

	cairo_set_scaled_font(fContext, scaled);
	cairo_move_to(fContext, std::round(where.x), std::round(where.y));
	// Filled as outlines: cairo's glyph compositing would set up a glyph
	// cache of a quarter of a megabyte for the few labels a window has.
	cairo_text_path(fContext, text.c_str());
	cairo_fill(fContext);

	float width = (float)extents.x_advance;
	if ((font.Face() & (B_UNDERSCORE_FACE | B_STRIKEOUT_FACE)) != 0) {
		font_height height;
		fonts.GetHeight(font, &height);
		float left = std::round(where.x);
		// The fractional width is rounded up to whole pixels: a width of 30.4 gives a line of 31
		// pixels, from left to left + 30.
		float right = left + std::ceil(width) - 1;
		float baseline = std::round(where.y);
		if ((font.Face() & B_UNDERSCORE_FACE) != 0)
			FillRect(BRect(left, baseline + 1, right, baseline + 1));
		if ((font.Face() & B_STRIKEOUT_FACE) != 0) {
			float middle = baseline - std::round(height.ascent / 3);
			FillRect(BRect(left, middle, right, middle));
		}
	}
	return width;
}


void
Painter::DrawIndexedBitmap(const uint8* bits, int32 width, int32 height,
	int32 bytesPerRow, BPoint where)
{
	// Rows may carry padding but cannot be shorter than the width. The caller must supply
	// bytesPerRow bytes for each row, except that the last needs only width.
	if (bits == NULL || width <= 0 || height <= 0 || bytesPerRow < width)
		return;
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		width, height);
	if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(image);
		return;
	}
	const rgb_color* map = system_colors();
	cairo_surface_flush(image);
	uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	for (int32 y = 0; y < height; y++) {
		uint32* row = (uint32*)(data + y * stride);
		for (int32 x = 0; x < width; x++) {
			uint8 index = bits[y * bytesPerRow + x];
			rgb_color c = map[index];
			// Entries are opaque or wholly transparent, so premultiplying
			// changes nothing but the transparent one, which is all zero.
			row[x] = index == B_TRANSPARENT_8_BIT ? 0
				: (0xffu << 24) | ((uint32)c.red << 16) | ((uint32)c.green << 8)
					| c.blue;
		}
	}
	cairo_surface_mark_dirty(image);

	// This replaces the colour or pattern in force, so the caller must set its ink again before
	// drawing more shapes. The filter belongs to the new source and has to be set after it.
	cairo_set_source_surface(fContext, image, std::round(where.x),
		std::round(where.y));
	cairo_pattern_set_filter(cairo_get_source(fContext), CAIRO_FILTER_NEAREST);
	cairo_rectangle(fContext, std::round(where.x), std::round(where.y), width,
		height);
	cairo_fill(fContext);
	cairo_surface_destroy(image);
}

}	// namespace kits
