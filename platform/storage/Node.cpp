/*
 * Holds a node's descriptor and status together; Unset closes the descriptor and resets both, so
 * calling it again does no harm.
 */
#include <Node.h>

#include <cerrno>

#include <unistd.h>


BNode::BNode()
{
}


BNode::~BNode()
{
	Unset();
}


status_t
BNode::InitCheck() const
{
	return fCStatus;
}


void
BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fCStatus = B_NO_INIT;
}


status_t
BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fFd < 0)
		return fCStatus != B_OK ? fCStatus : B_NO_INIT;
	if (fstat(fFd, st) != 0)
		return errno_to_status(errno);
	return B_OK;
}
