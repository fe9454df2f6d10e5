// The drawing layer below the views: the colour map, fonts and the painter,
// checked on the pixels of a small image.
#include <gtest/gtest.h>

#include <cairo.h>

#include <Font.h>
#include <GraphicsDefs.h>

#include "FontCache.h"
#include "Painter.h"

namespace {

const rgb_color kWhite = { 255, 255, 255, 255 };
const rgb_color kBlack = { 0, 0, 0, 255 };
const rgb_color kRed = { 219, 0, 0, 255 };

// A small white image to draw on, read back pixel by pixel.
class Canvas {
public:
	// BRect edges are inclusive, so a canvas 30 pixels wide is filled from 0 to 29. The fill
	// matters because a new cairo image is zeroed, which is black in RGB24, and Inked() counts
	// whatever is not white.
	Canvas(int width, int height)
		:
		fImage(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))
	{
		kits::Painter painter(fImage);
		painter.SetView(BPoint(0, 0), BRect(0, 0, width - 1, height - 1));
		painter.SetColor(kWhite);
		painter.FillRect(BRect(0, 0, width - 1, height - 1));
	}

	~Canvas() { cairo_surface_destroy(fImage); }

	cairo_surface_t* Image() const { return fImage; }
	int Width() const { return cairo_image_surface_get_width(fImage); }
	int Height() const { return cairo_image_surface_get_height(fImage); }

	rgb_color At(int x, int y) const
	{
		// Cairo must finish pending drawing before the image memory is read directly.
		cairo_surface_flush(fImage);
		const uint8* row = cairo_image_surface_get_data(fImage)
			+ y * cairo_image_surface_get_stride(fImage);
		// RGB24 keeps each pixel in a native 32-bit word with red in bits 16 to 23, so 0x00db0000
		// reads as (219, 0, 0). The top byte is unused; alpha is set to 255 so that the result
		// compares equal to the opaque constants.
		uint32 pixel = ((const uint32*)row)[x];
		return rgb_color{ (uint8)(pixel >> 16), (uint8)(pixel >> 8),
			(uint8)pixel, 255 };
	}

	// The pixels that are not white, as their bounding box.
	BRect Inked() const
	{
		// A default BRect is invalid, and it is returned that way when the canvas is all white.
		BRect box;
		for (int y = 0; y < Height(); y++) {
			for (int x = 0; x < Width(); x++) {
				if (At(x, y) == kWhite)
					continue;
				// The first inked pixel replaces the invalid box. A union with its (0, 0, -1, -1)
				// would pull the left and top edges to 0.
				if (!box.IsValid())
					box = BRect(x, y, x, y);
				box = box | BRect(x, y, x, y);
			}
		}
		return box;
	}

private:
	cairo_surface_t* fImage;
};

}	// namespace


TEST(ColorMap, CubeGreysAndTransparentEntry)
{
	const rgb_color* map = system_colors();
	EXPECT_EQ(map[0], (rgb_color{ 0, 0, 0, 255 }));
	// The cube index is 36 * red + 6 * green + blue, with steps of 51: index 182 is red 5 (255),
	// green 0 and blue 2 (102).
	EXPECT_EQ(map[36 * 5 + 6 * 0 + 2], (rgb_color{ 255, 0, 102, 255 }));
	EXPECT_EQ(map[215], kWhite);
	// White stands at both 215 and 254, and black at both 0 and 216. That is why the loop below
	// compares colours and not indexes.
	EXPECT_EQ(map[216], kBlack);
	EXPECT_EQ(map[254], kWhite);
	EXPECT_EQ(map[B_TRANSPARENT_8_BIT].alpha, 0);
	// Every opaque entry is found again from its own colour (greys that
	// the cube also has map to the cube's index).
	for (int i = 0; i < 255; i++)
		EXPECT_EQ(map[index_for_color(map[i])], map[i]) << "index " << i;
	// Even the transparent colour is matched to an opaque entry, so code that wants transparency
	// must write B_TRANSPARENT_8_BIT itself.
	EXPECT_NE(index_for_color(B_TRANSPARENT_COLOR), B_TRANSPARENT_8_BIT);
}


TEST(Font, DefaultsAndMetrics)
{
	BFont plain;
	EXPECT_STREQ(plain.Family(), "DejaVu Sans");
	EXPECT_EQ(plain.Size(), 10.0f);
	EXPECT_EQ(plain.Face(), B_REGULAR_FACE);
	EXPECT_EQ(plain, *be_plain_font);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);

	BFont big(plain);
	big.SetSize(20);
	big.SetFace(B_BOLD_FACE);
	font_height small, large;
	plain.GetHeight(&small);
	big.GetHeight(&large);
	// One point a pixel: a 10-point font stands about ten pixels tall.
	EXPECT_GE(small.ascent + small.descent, 10);
	EXPECT_LE(small.ascent + small.descent, 15);
	// Twice the size should give about twice the ascent; 1.6 leaves room for rounding and for the
	// bold face's own metrics.
	EXPECT_GT(large.ascent, small.ascent * 1.6);

	float width = plain.StringWidth("Tobrel");
	EXPECT_GT(width, 20);
	EXPECT_LT(width, 45);
	// More than double, because the bold letters are wider as well as twice the size.
	EXPECT_GT(big.StringWidth("Tobrel"), 2 * width);
	// The length argument cuts the text after "Tobrel", so both widths must agree exactly.
	EXPECT_EQ(plain.StringWidth("Tobrel status", 6), width);
	EXPECT_EQ(plain.StringWidth(""), 0);
	EXPECT_EQ(plain.StringWidth(NULL), 0);
}


TEST(Font, MalformedTextIsMeasuredAndDrawnWithoutHarm)
{
	// Bytes that are no UTF-8 (a lone continuation byte, a cut sequence,
	// an overlong form) stand in as '?' and leave the font usable.
	EXPECT_EQ(kits::FontCache::SanitizedText("a\x80" "b\xc3", 4), "a?b?");
	// An overlong form gives one '?' for each of its bytes, not one for the whole sequence.
	EXPECT_EQ(kits::FontCache::SanitizedText("\xc0\xaf", 2), "??");
	// Valid two-byte characters pass through unchanged, at the start and at the very end of the
	// text.
	EXPECT_EQ(kits::FontCache::SanitizedText("\xc3\xa9t\xc3\xa9", 5), "\xc3\xa9t\xc3\xa9");
	BFont plain;
	// Measured before any bad text is used and compared again at the end, so a font left in an
	// error state would show up as a different width.
	float before = plain.StringWidth("Tobrel");
	EXPECT_GT(plain.StringWidth("\xff\xfe\x80"), 0);
	Canvas canvas(40, 20);
	kits::Painter painter(canvas.Image());
	painter.SetView(BPoint(0, 0), BRect(0, 0, 39, 19));
	painter.SetColor(kBlack);
	// These three bytes would encode the surrogate U+D800, which UTF-8 does not allow although the
	// byte pattern looks well formed.
	painter.DrawString("\xed\xa0\x80", 3, BPoint(2, 14), plain);
	EXPECT_EQ(plain.StringWidth("Tobrel"), before);
}


TEST(Painter, ShapesCoverTheirInclusivePixels)
{
	struct Case {
		const char* what;
		// A plain function pointer is enough because the lambdas capture nothing.
		void (*draw)(kits::Painter&);
		BRect inked;
	};
	const Case cases[] = {
		{ "fill", [](kits::Painter& p) { p.FillRect(BRect(2, 3, 11, 7)); },
			BRect(2, 3, 11, 7) },
		{ "stroke", [](kits::Painter& p) { p.StrokeRect(BRect(1, 1, 20, 10)); },
			BRect(1, 1, 20, 10) },
		{ "line", [](kits::Painter& p) { p.StrokeLine(BPoint(4, 9), BPoint(15, 9)); },
			BRect(4, 9, 15, 9) },
		{ "dot", [](kits::Painter& p) { p.StrokeLine(BPoint(6, 6), BPoint(6, 6)); },
			BRect(6, 6, 6, 6) },
		{ "clipped", [](kits::Painter& p) {
			// Replaces the view set in the loop below. The fill covers the whole canvas, so only
			// the clipping can limit the ink to 5 to 8.
			p.SetView(BPoint(0, 0), BRect(5, 5, 8, 8));
			p.FillRect(BRect(0, 0, 29, 19)); }, BRect(5, 5, 8, 8) },
		{ "moved origin", [](kits::Painter& p) {
			// The origin is added to local coordinates: (0, 0, 2, 2) lands on (10, 4, 12, 6).
			p.SetView(BPoint(10, 4), BRect(0, 0, 29, 19));
			p.FillRect(BRect(0, 0, 2, 2)); }, BRect(10, 4, 12, 6) },
	};
	for (const Case& c : cases) {
		// Each case gets a fresh canvas, since Inked() would also take in the ink of earlier
		// cases.
		Canvas canvas(30, 20);
		kits::Painter painter(canvas.Image());
		painter.SetView(BPoint(0, 0), BRect(0, 0, 29, 19));
		painter.SetColor(kRed);
		c.draw(painter);
		EXPECT_EQ(canvas.Inked(), c.inked) << c.what;
	}

	// A stroked rectangle leaves its inside alone.
	Canvas canvas(30, 20);
	kits::Painter painter(canvas.Image());
	painter.SetView(BPoint(0, 0), BRect(0, 0, 29, 19));
	painter.SetColor(kRed);
	// The bounding box checked above is the same for a filled and a stroked rectangle, so the
	// inside needs this check of its own.
	painter.StrokeRect(BRect(1, 1, 20, 10));
	EXPECT_EQ(canvas.At(1, 1), kRed);
	EXPECT_EQ(canvas.At(20, 10), kRed);
	EXPECT_EQ(canvas.At(10, 5), kWhite);
}


TEST(Painter, TextStaysNearItsBaselineAndWidth)
{
	Canvas canvas(80, 30);
	kits::Painter painter(canvas.Image());
	painter.SetView(BPoint(0, 0), BRect(0, 0, 79, 29));
	painter.SetColor(kBlack);
	BFont plain;
	float width = painter.DrawString("Tobrel", 6, BPoint(5, 20), plain);
	EXPECT_EQ(width, plain.StringWidth("Tobrel"));
	BRect inked = canvas.Inked();
	// An invalid box would make the limits below meaningless, so the test stops here if nothing
	// was drawn.
	ASSERT_TRUE(inked.IsValid());
	EXPECT_GE(inked.left, 5 - 1);		// antialiasing may touch the pixel before
	EXPECT_LE(inked.right, 5 + width);
	EXPECT_LE(inked.bottom, 20 + 3);	// no descenders in "Tobrel"
	EXPECT_GE(inked.top, 20 - 10);
	EXPECT_GT(inked.Height(), 5);
}


TEST(Painter, IndexedBitmapUsesTheColourMapAndKeepsTransparentPixels)
{
	const uint8 red = index_for_color(rgb_color{ 255, 0, 0, 255 });
	const uint8 bits[] = {
		red, B_TRANSPARENT_8_BIT,
		B_TRANSPARENT_8_BIT, 216,
	};
	Canvas canvas(4, 4);
	kits::Painter painter(canvas.Image());
	painter.SetView(BPoint(0, 0), BRect(0, 0, 3, 3));
	painter.DrawIndexedBitmap(bits, 2, 2, 2, BPoint(1, 1));
	EXPECT_EQ(canvas.At(1, 1), (rgb_color{ 255, 0, 0, 255 }));
	EXPECT_EQ(canvas.At(2, 1), kWhite);
	EXPECT_EQ(canvas.At(1, 2), kWhite);
	EXPECT_EQ(canvas.At(2, 2), kBlack);
	// The two opaque pixels lie on the diagonal, so their box spans the whole 2 by 2 bitmap and
	// also shows that nothing was drawn outside it.
	EXPECT_EQ(canvas.Inked(), BRect(1, 1, 2, 2));
}
