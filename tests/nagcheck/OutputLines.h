// A command's output as its lines, for the tests of nagcheck.
#ifndef OUTPUT_LINES_H
#define OUTPUT_LINES_H

#include <string>
#include <vector>

// The lines of text, without their line feeds.
inline std::vector<std::string>
OutputLines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

#endif // OUTPUT_LINES_H
