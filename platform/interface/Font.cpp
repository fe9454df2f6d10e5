#include <Font.h>

#include <algorithm>
#include <cstring>

#include "FontCache.h"

namespace {

const char* const kPlainFamily = "DejaVu Sans";
const char* const kFixedFamily = "DejaVu Sans Mono";
const float kDefaultSize = 10.0f;

BFont
MakeFont(const char* family, uint16 face)
{
	BFont font((const BFont*)NULL);
	font.SetFamily(family);
	font.SetFace(face);
	return font;
}

// BFont has no destructor of its own, so these live on while the process
// ends without anything to tear down.
const BFont sPlainFont = MakeFont(kPlainFamily, B_REGULAR_FACE);
const BFont sBoldFont = MakeFont(kPlainFamily, B_BOLD_FACE);
const BFont sFixedFont = MakeFont(kFixedFamily, B_REGULAR_FACE);

}	// namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;


BFont::BFont()
{
	*this = *be_plain_font;
}


BFont::BFont(const BFont& font)
{
	*this = font;
}


BFont::BFont(const BFont* font)
{
	if (font != NULL) {
		*this = *font;
		return;
	}
	// The plain font, built from scratch: be_plain_font itself is made
	// through this path.
	strncpy(fFamily, kPlainFamily, sizeof(fFamily) - 1);
	fFamily[sizeof(fFamily) - 1] = '\0';
	fSize = kDefaultSize;
	fFace = B_REGULAR_FACE;
}


BFont&
BFont::operator=(const BFont& font)
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	fSize = font.fSize;
	fFace = font.fFace;
	return *this;
}


void
BFont::SetTo(const BFont& font, uint32 mask)
{
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0)
		memcpy(fFamily, font.fFamily, sizeof(fFamily));
	if ((mask & B_FONT_SIZE) != 0)
		fSize = font.fSize;
	// A family and style carries the face with it, as the style names it.
	if ((mask & (B_FONT_FACE | B_FONT_FAMILY_AND_STYLE)) != 0)
		fFace = font.fFace;
}


status_t
BFont::SetFamily(const char* family)
{
	if (family == NULL || family[0] == '\0')
		return B_BAD_VALUE;
	strncpy(fFamily, family, sizeof(fFamily) - 1);
	fFamily[sizeof(fFamily) - 1] = '\0';
	return B_OK;
}


void
BFont::GetFamily(font_family* family) const
{
	memcpy(*family, fFamily, sizeof(fFamily));
}


void
BFont::SetSize(float size)
{
	// NaN fails both comparisons and so ends as the smallest size.
	if (!(size >= 1.0f))
		size = 1.0f;
	fSize = std::min(size, 1000.0f);
}


void
BFont::SetFace(uint16 face)
{
	if (face == 0 || (face & B_REGULAR_FACE) != 0)
		face = B_REGULAR_FACE;
	fFace = face;
}


float
BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, (int32)strlen(string));
}


float
BFont::StringWidth(const char* string, int32 length) const
{
	return kits::FontCache::Default().StringWidth(*this, string, length);
}


void
BFont::GetHeight(font_height* height) const
{
	kits::FontCache::Default().GetHeight(*this, height);
}


bool
BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0 && fSize == font.fSize
		&& fFace == font.fFace;
}
