// The fonts of the team: fontconfig finds a font file for a family and a
// face, cairo and FreeType size and draw it. Faces and sized fonts are made
// once and kept for the life of the process (threads may still measure text
// while the process ends), so the pointers handed out never go stale.
#ifndef _KITS_FONT_CACHE_H
#define _KITS_FONT_CACHE_H

#include <string>

#include <cairo.h>

#include <Font.h>

namespace kits {

class FontCache {
public:
	static FontCache& Default();

	// The sized font for the BFont, never NULL (a failed lookup gives
	// cairo's own fallback font).
	cairo_scaled_font_t* ScaledFont(const BFont& font);

	// Width and vertical metrics in pixels.
	float StringWidth(const BFont& font, const char* string, int32 length);
	void GetHeight(const BFont& font, font_height* height);

	// The options every drawing and measurement uses: grey antialiasing and
	// metrics hinted to whole pixels, so that text is crisp and widths
	// measured here match what is drawn.
	static const cairo_font_options_t* Options();

	// Text that cairo accepts: valid UTF-8, the first length bytes of
	// string (up to a NUL), with each malformed byte replaced by '?'.
	static std::string SanitizedText(const char* string, int32 length);

private:
	FontCache();
	struct Impl;
	Impl* fImpl;
};

}	// namespace kits

#endif // _KITS_FONT_CACHE_H
