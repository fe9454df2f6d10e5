// Prints the values of one field of a reply, one a line, for hey -r: text
// as it is, integers in decimal, true or false, a rectangle as L,T,R,B and
// a point as X,Y with each number as %g prints it.
#ifndef RESULT_PRINTER_H
#define RESULT_PRINTER_H

#include <cstdio>

#include <Message.h>

class ResultPrinter {
public:
	static void Print(const BMessage& reply, const char* field, FILE* out);
};

#endif // RESULT_PRINTER_H
