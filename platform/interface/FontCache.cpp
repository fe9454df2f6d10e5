#include "FontCache.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include <malloc.h>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// fontconfig keeps a small block of its own that nothing points to once it
// has set itself up, and never frees it. The leak checker of the address
// sanitizer is told so here, for every program that draws text; it knows
// nothing else of ours.
#if defined(__SANITIZE_ADDRESS__)
#define KITS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KITS_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KITS_ADDRESS_SANITIZER)
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif

namespace kits {

namespace {

bool
IsContinuation(unsigned char byte)
{
	return (byte & 0xc0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at text (at most left bytes), or
// 0 when it is malformed: overlong forms, surrogates and code points past
// U+10FFFF are refused, as cairo refuses them.
int
SequenceLength(const unsigned char* text, size_t left)
{
	unsigned char lead = text[0];
	if (lead < 0x80)
		return 1;
	int length;
	uint32 minimum;
	uint32 codePoint;
	if ((lead & 0xe0) == 0xc0) {
		length = 2; minimum = 0x80; codePoint = lead & 0x1f;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3; minimum = 0x800; codePoint = lead & 0x0f;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4; minimum = 0x10000; codePoint = lead & 0x07;
	} else
		return 0;
	if ((size_t)length > left)
		return 0;
	for (int i = 1; i < length; i++) {
		if (!IsContinuation(text[i]))
			return 0;
		codePoint = (codePoint << 6) | (text[i] & 0x3f);
	}
	if (codePoint < minimum || codePoint > 0x10ffff
		|| (codePoint >= 0xd800 && codePoint <= 0xdfff))
		return 0;
	return length;
}

}	// namespace


typedef std::tuple<std::string, bool, bool> FaceKey;
typedef std::tuple<std::string, bool, bool, float> SizeKey;

struct FontCache::Impl {
	std::mutex lock;
	FT_Library library = NULL;
	std::map<FaceKey, cairo_font_face_t*> faces;
	std::map<SizeKey, cairo_scaled_font_t*> sized;

	cairo_font_face_t* Face(const FaceKey& key);
	cairo_font_face_t* FaceFromFile(const std::string& file, int index);
};


namespace {

// The font file that fontconfig picks for the family and face, and its
// index in that file; false when it picks none.
//
// fontconfig's whole configuration (parsed rules and the caches of every
// font on the system) is only needed to answer this, so it is set up for
// the lookup and let go of after it: a program that draws a few lines of
// text then holds only the faces it uses.
bool
FindFontFile(const FaceKey& key, std::string* file, int* index)
{
	if (!FcInit())
		return false;
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY,
		(const FcChar8*)std::get<0>(key).c_str());
	FcPatternAddInteger(pattern, FC_WEIGHT,
		std::get<1>(key) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcPatternAddInteger(pattern, FC_SLANT,
		std::get<2>(key) ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);

	bool found = false;
	FcChar8* path = NULL;
	if (match != NULL
		&& FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
		*file = (const char*)path;
		if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
			*index = 0;
		found = true;
	}
	if (match != NULL)
		FcPatternDestroy(match);
	FcFini();
	// What fontconfig freed lies scattered in the heap; give those pages
	// back rather than keep them for the life of the process.
	malloc_trim(0);
	return found;
}


void
DoneFace(void* face)
{
	FT_Done_Face((FT_Face)face);
}

const cairo_user_data_key_t kFreeTypeFaceKey = {};

}	// namespace


cairo_font_face_t*
FontCache::Impl::FaceFromFile(const std::string& file, int index)
{
	if (library == NULL && FT_Init_FreeType(&library) != 0) {
		library = NULL;
		return NULL;
	}
	FT_Face ftFace;
	if (FT_New_Face(library, file.c_str(), index, &ftFace) != 0)
		return NULL;
	cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
	// The FreeType face lives as long as cairo's face that draws with it.
	if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS
		|| cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, ftFace,
			DoneFace) != CAIRO_STATUS_SUCCESS) {
		cairo_font_face_destroy(face);
		FT_Done_Face(ftFace);
		return NULL;
	}
	return face;
}


cairo_font_face_t*
FontCache::Impl::Face(const FaceKey& key)
{
	auto found = faces.find(key);
	if (found != faces.end())
		return found->second;

	std::string file;
	int index = 0;
	cairo_font_face_t* face = NULL;
	if (FindFontFile(key, &file, &index))
		face = FaceFromFile(file, index);
	if (face == NULL) {
		face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
			CAIRO_FONT_WEIGHT_NORMAL);
	}
	faces[key] = face;
	return face;
}


FontCache&
FontCache::Default()
{
	static FontCache& cache = *new FontCache;
	return cache;
}


FontCache::FontCache()
	:
	fImpl(new Impl)
{
}


const cairo_font_options_t*
FontCache::Options()
{
	static cairo_font_options_t* options = [] {
		cairo_font_options_t* o = cairo_font_options_create();
		cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
		cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
		cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
		return o;
	}();
	return options;
}


cairo_scaled_font_t*
FontCache::ScaledFont(const BFont& font)
{
	bool bold = (font.Face() & B_BOLD_FACE) != 0;
	bool italic = (font.Face() & B_ITALIC_FACE) != 0;
	SizeKey key(font.Family(), bold, italic, font.Size());

	std::lock_guard<std::mutex> guard(fImpl->lock);
	auto found = fImpl->sized.find(key);
	if (found != fImpl->sized.end())
		return found->second;

	cairo_font_face_t* face = fImpl->Face(FaceKey(font.Family(), bold, italic));
	cairo_matrix_t fontMatrix;
	cairo_matrix_t identity;
	cairo_matrix_init_scale(&fontMatrix, font.Size(), font.Size());
	cairo_matrix_init_identity(&identity);
	cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix,
		&identity, Options());
	fImpl->sized[key] = scaled;
	return scaled;
}


float
FontCache::StringWidth(const BFont& font, const char* string, int32 length)
{
	if (string == NULL || length <= 0)
		return 0;
	std::string text = SanitizedText(string, length);
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(ScaledFont(font), text.c_str(), &extents);
	return (float)extents.x_advance;
}


void
FontCache::GetHeight(const BFont& font, font_height* height)
{
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(ScaledFont(font), &extents);
	height->ascent = (float)std::ceil(extents.ascent);
	height->descent = (float)std::ceil(extents.descent);
	double leading = extents.height - extents.ascent - extents.descent;
	height->leading = leading > 0 ? (float)std::ceil(leading) : 0;
}


std::string
FontCache::SanitizedText(const char* string, int32 length)
{
	std::string text;
	if (string == NULL || length <= 0)
		return text;
	size_t size = strnlen(string, (size_t)length);
	const unsigned char* bytes = (const unsigned char*)string;
	text.reserve(size);
	for (size_t i = 0; i < size;) {
		int sequence = SequenceLength(bytes + i, size - i);
		if (sequence == 0) {
			text.push_back('?');
			i++;
		} else {
			text.append(string + i, sequence);
			i += sequence;
		}
	}
	return text;
}

}	// namespace kits
