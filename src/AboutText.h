// What the status window says about the program and its maker: the About
// box's text and the homepage line.
//
// The maker's address is a placeholder in the reserved .example domain (the
// maker has no web site of its own); it is set here and nowhere else.
#ifndef ABOUT_TEXT_H
#define ABOUT_TEXT_H

#define TOBREL_MAKER_HOST "kelvorsmidt.example"

// The About box's text, UTF-8, one line feed after every line. Its first 7
// bytes (the name and its line feed) are the ones drawn large and bold.
inline constexpr char kAboutText[] =
	"Tobrel\n"
	"  - Wuffer for BeOS\n"
	"\n"
	"Written by the Tobrel developers\n"
	"for Kelvorsmidt\n"
	"Visit us on the web:\n"
	"https://" TOBREL_MAKER_HOST "/tobrel\n"
	"\n"
	"Copyright 2026 Kelvorsmidt, Norway. All rights reserved.\n";

// How many bytes at the start of kAboutText carry the program's name.
inline constexpr int kAboutTitleLength = 7;

// The homepage line: short enough to fit its 176 pixels at 10 points.
inline constexpr char kHomepageLine[] = "Visit " TOBREL_MAKER_HOST;

#endif // ABOUT_TEXT_H
