/*
 * Copies the image a window was last drawn into, so that pixels can be read and a PNG written
 * later without the window.
 */
#include "WindowPixels.h"

#include <cstring>

#include <cairo.h>

#include <Window.h>

#include "DisplayWindow.h"

namespace kits {

WindowPixels::WindowPixels(BWindow* window, bool drawPending)
{
	if (drawPending) {
		if (!window->Lock())
			return;
		window->fDisplay->UpdateIfNeeded();
		window->Unlock();
	}
	window->fDisplay->WithImage([this](cairo_surface_t* image) {
		fWidth = cairo_image_surface_get_width(image);
		fHeight = cairo_image_surface_get_height(image);
		int stride = cairo_image_surface_get_stride(image);
		const uint8* data = cairo_image_surface_get_data(image);
		fPixels.resize((size_t)fWidth * fHeight);
		// Copied row by row, because cairo may pad its rows: the stride can exceed four bytes
		// times the width, while fPixels has no gaps.
		for (int32 y = 0; y < fHeight; y++) {
			memcpy(&fPixels[(size_t)y * fWidth], data + (size_t)y * stride,
				(size_t)fWidth * 4);
		}
	});
}


rgb_color
WindowPixels::At(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return B_TRANSPARENT_COLOR;
	// A pixel of 0x00336699 comes apart as red 0x33, green 0x66 and blue 0x99.
	uint32 pixel = fPixels[(size_t)y * fWidth + x];
	return rgb_color{ (uint8)(pixel >> 16), (uint8)(pixel >> 8), (uint8)pixel,
		255 };
}


status_t
WindowPixels::WritePng(const char* path) const
{
	// An empty copy has no first pixel, so the row copy below must not be reached.
	if (fWidth == 0 || fHeight == 0)
		return B_NO_INIT;
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
		fWidth, fHeight);
	cairo_surface_flush(image);
	int stride = cairo_image_surface_get_stride(image);
	uint8* data = cairo_image_surface_get_data(image);
	for (int32 y = 0; y < fHeight; y++) {
		memcpy(data + (size_t)y * stride, &fPixels[(size_t)y * fWidth],
			(size_t)fWidth * 4);
	}
	// The pixels were written behind cairo's back, so it has to be told before it reads them.
	cairo_surface_mark_dirty(image);
	cairo_status_t status = cairo_surface_write_to_png(image, path);
	cairo_surface_destroy(image);
	return status == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

}	// namespace kits
