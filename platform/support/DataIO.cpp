#include <DataIO.h>

#include <cstdio>


BDataIO::~BDataIO()
{
}


// Sequential access through the positioned one: at the current position,
// which then moves on by what was done.
ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return (ssize_t)position;
	ssize_t count = ReadAt(position, buffer, size);
	if (count > 0)
		Seek(position + count, SEEK_SET);
	return count;
}


ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return (ssize_t)position;
	ssize_t count = WriteAt(position, buffer, size);
	if (count > 0)
		Seek(position + count, SEEK_SET);
	return count;
}
