// The input of the fuzz targets of the window test, read from libFuzzer's
// bytes: one mode byte, then the frame (mode even: four int16 coordinates,
// halved when mode & 2 so that fractions occur; mode odd: four raw floats,
// for NaN, infinities and huge values), then the title up to the first NUL,
// then the list text. Bytes that run out read as zeros.
#ifndef WINDOW_TEST_INPUT_H
#define WINDOW_TEST_INPUT_H

#include <cstdint>
#include <cstring>
#include <string>

#include <Rect.h>
#include <String.h>

struct WindowTestInput {
	BRect frame;
	std::string title;
	BString list;

	WindowTestInput(const uint8_t* data, size_t size)
	{
		frame = _TakeFrame(data, size);
		const void* end = memchr(data, '\0', size);
		size_t titleLength = end != nullptr ? (const uint8_t*)end - data : size;
		title.assign((const char*)data, titleLength);
		data += titleLength;
		size -= titleLength;
		if (size > 0) {
			data++;
			size--;
		}
		list.SetTo((const char*)data, (int32)(size > INT32_MAX ? INT32_MAX : size));
	}

private:
	static void _Take(const uint8_t*& data, size_t& size, void* out, size_t wanted)
	{
		size_t n = wanted < size ? wanted : size;
		memset(out, 0, wanted);
		memcpy(out, data, n);
		data += n;
		size -= n;
	}

	static BRect _TakeFrame(const uint8_t*& data, size_t& size)
	{
		uint8_t mode = 0;
		_Take(data, size, &mode, 1);
		float coordinates[4];
		if (mode & 1) {
			_Take(data, size, coordinates, sizeof(coordinates));
		} else {
			int16_t integers[4];
			_Take(data, size, integers, sizeof(integers));
			for (int i = 0; i < 4; i++)
				coordinates[i] = (mode & 2) ? integers[i] / 2.0f : integers[i];
		}
		return BRect(coordinates[0], coordinates[1], coordinates[2],
			coordinates[3]);
	}
};

#endif // WINDOW_TEST_INPUT_H
