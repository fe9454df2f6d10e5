/*
 * Copies one icon of a program file into a cairo image and writes that as a PNG. ProgramIcons
 * supplies the icon's indices and turns them into ARGB words, and nothing is written unless a
 * complete icon came back.
 */
#include "IconExport.h"

#include <cstring>

#include <cairo.h>

#include "ProgramIcons.h"

namespace kits {

status_t
export_program_icon(const char* programPath, uint32 size, const char* pngPath)
{
	if (programPath == nullptr || pngPath == nullptr)
		return B_BAD_VALUE;
	if (size != ProgramIcons::kLargeSize && size != ProgramIcons::kSmallSize)
		return B_BAD_VALUE;
	ProgramIcons icons(programPath);
	const std::vector<uint8>& indices = size == ProgramIcons::kLargeSize
		? icons.Large() : icons.Small();
	// Width, height, then the pixels.
	std::vector<uint32> argb;
	ProgramIcons::AppendArgb(indices, size, &argb);
	// A complete icon is two words of size followed by the pixels: 1026 words for size 32, 258 for
	// size 16.
	if (argb.size() != 2 + (size_t)size * size)
		return B_NAME_NOT_FOUND;

	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		(int)size, (int)size);
	if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(surface);
		return B_NO_MEMORY;
	}
	// Every pixel is opaque or wholly transparent (0), so the colours need
	// no premultiplying.
	cairo_surface_flush(surface);
	unsigned char* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	for (uint32 row = 0; row < size; row++) {
		// Copied row by row, because cairo's stride counts bytes and may be wider than the pixels
		// of a row.
		memcpy(data + (size_t)row * stride, argb.data() + 2 + (size_t)row * size,
			size * sizeof(uint32));
	}
	cairo_surface_mark_dirty(surface);
	cairo_status_t written = cairo_surface_write_to_png(surface, pngPath);
	cairo_surface_destroy(surface);
	return written == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

}	// namespace kits
