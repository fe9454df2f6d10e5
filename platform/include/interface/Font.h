// BFont: a family, a face and a size in points (one point is one pixel).
//
// A default-made BFont is be_plain_font: DejaVu Sans, regular, 10 points.
// Fonts are found through fontconfig and drawn through FreeType; a family
// that is not installed falls back to the one fontconfig picks for it.
#ifndef _FONT_H
#define _FONT_H

#include <InterfaceDefs.h>
#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63

typedef char font_family[B_FONT_FAMILY_LENGTH + 1];

struct font_height {
	float ascent;
	float descent;
	float leading;
};

class BFont {
public:
	BFont();						// a copy of be_plain_font
	BFont(const BFont& font);
	BFont(const BFont* font);		// NULL gives be_plain_font
	BFont& operator=(const BFont& font);

	// Only the properties that the mask names (B_FONT_FAMILY_AND_STYLE,
	// B_FONT_SIZE, B_FONT_FACE, ...) are copied from the font.
	void SetTo(const BFont& font, uint32 mask = B_FONT_ALL);

	status_t SetFamily(const char* family);
	void GetFamily(font_family* family) const;
	const char* Family() const { return fFamily; }

	void SetSize(float size);		// clamped to 1 .. 1000
	float Size() const { return fSize; }

	// B_REGULAR_FACE, or a combination of the other faces. 0 is regular.
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }

	// Width of the text (the first length bytes) as drawn in this font.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

private:
	font_family fFamily;
	float fSize;
	uint16 fFace;
};

extern const BFont* be_plain_font;		// DejaVu Sans, regular, 10
extern const BFont* be_bold_font;		// DejaVu Sans, bold, 10
extern const BFont* be_fixed_font;		// DejaVu Sans Mono, regular, 10

#endif // _FONT_H
