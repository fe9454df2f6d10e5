// A picture of an X window (or of the whole screen) taken through xcb, for
// tests: its pixels, and the picture as a PNG.
#ifndef SCREENSHOT_H
#define SCREENSHOT_H

#include <cstdint>
#include <string>
#include <vector>

class Screenshot {
public:
	// window 0 takes the root window, the whole screen.
	Screenshot(const std::string& display, uint32_t window = 0);

	bool IsValid() const { return fWidth > 0; }
	int Width() const { return fWidth; }
	int Height() const { return fHeight; }
	// 0xRRGGBB; 0 outside.
	uint32_t Pixel(int x, int y) const;
	bool WritePng(const std::string& path) const;

private:
	int fWidth = 0;
	int fHeight = 0;
	std::vector<uint32_t> fPixels;
};

#endif // SCREENSHOT_H
