/*
 * Answers questions about size and type with a new GetStat on each call; when that fails, both
 * type tests simply say false.
 */
#include <Statable.h>


BStatable::~BStatable()
{
}


status_t
BStatable::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	*size = st.st_size;
	return B_OK;
}


bool
BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}


bool
BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}
