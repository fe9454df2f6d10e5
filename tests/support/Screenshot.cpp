/*
 * Copies the pixels out of the X server in the constructor and disconnects again, so the picture
 * no longer needs the display. A failed connection, a missing reply or an unsuitable image leaves
 * the size at 0, and the other methods go by that.
 */
#include "Screenshot.h"

#include <cstdlib>
#include <cstring>

#include <cairo.h>
#include <xcb/xcb.h>

Screenshot::Screenshot(const std::string& display, uint32_t window)
{
	xcb_connection_t* connection = xcb_connect(display.c_str(), NULL);
	if (xcb_connection_has_error(connection)) {
		// A failed xcb_connect still returns an object that has to be released.
		xcb_disconnect(connection);
		return;
	}
	if (window == 0)
		window = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection,
		xcb_get_geometry(connection, window), NULL);
	if (geometry != NULL) {
		xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
			xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
				geometry->width, geometry->height, ~0u), NULL);
		// 24-bit visuals come as 32 bits a pixel, blue in the lowest byte.
		size_t pixels = (size_t)geometry->width * geometry->height;
		// The length check keeps the copy within the reply: 100 by 50 pixels need 20000 bytes.
		if (image != NULL && image->depth >= 24
			&& (size_t)xcb_get_image_data_length(image) >= pixels * 4) {
			fWidth = geometry->width;
			fHeight = geometry->height;
			fPixels.resize(pixels);
			memcpy(fPixels.data(), xcb_get_image_data(image), pixels * 4);
			// The top byte carries no colour; clearing it lets pixels be compared as 0xRRGGBB.
			for (uint32_t& pixel : fPixels)
				pixel &= 0xffffff;
		}
		free(image);
		free(geometry);
	}
	xcb_disconnect(connection);
}


uint32_t
Screenshot::Pixel(int x, int y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return 0;
	return fPixels[(size_t)y * fWidth + x];
}


bool
Screenshot::WritePng(const std::string& path) const
{
	if (!IsValid())
		return false;
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
		fWidth, fHeight);
	cairo_surface_flush(surface);
	unsigned char* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	// Rows go by cairo's stride, which may be wider than the pixels. RGB24 has the same 32-bit
	// layout as fPixels, so nothing is converted.
	for (int y = 0; y < fHeight; y++)
		memcpy(data + (size_t)y * stride, &fPixels[(size_t)y * fWidth], (size_t)fWidth * 4);
	cairo_surface_mark_dirty(surface);
	bool written = cairo_surface_write_to_png(surface, path.c_str())
		== CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(surface);
	return written;
}
