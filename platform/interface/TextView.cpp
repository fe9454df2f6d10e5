/*
 * Keeps a text as UTF-8 bytes with a list of style runs, breaks it into lines and draws it. A run
 * reaches from its offset to that of the next run, or to the end of the text. Edits and style
 * changes adjust text and runs and then call TextChanged, which drops the layout; LayOut rebuilds
 * it when Draw, CountLines or TextHeight next needs it. fRuns is never empty and its first run
 * starts at 0, which the lookups rely on. Offsets count bytes, not characters.
 */
#include <TextView.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so offsets that stop
// at such a byte would cut a character in two.
bool
IsContinuationByte(char byte)
{
	return ((unsigned char)byte & 0xc0) == 0x80;
}

}	// namespace


BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	Init(textRect, NULL, NULL);
}


BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	const BFont* initialFont, const rgb_color* initialColor,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	Init(textRect, initialFont, initialColor);
}


BTextView::~BTextView()
{
}


void
BTextView::Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	fTextRect = textRect;
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	StyleRun run{ 0, BFont(font), color != NULL ? *color
		: ui_color(B_DOCUMENT_TEXT_COLOR) };
	fRuns.push_back(run);
}


void
BTextView::TextChanged()
{
	fLaidOut = false;
	Invalidate();
}


// #pragma mark - text


void
BTextView::SetText(const char* text)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0);
}


void
BTextView::SetText(const char* text, int32 length)
{
	// strnlen ends the text at a null byte even when length goes further, so fText holds none and
	// Text() shows all of it as a C string.
	fText.assign(text != NULL && length > 0 ? text : "",
		text != NULL && length > 0 ? strnlen(text, length) : 0);
	// The first run stays, so the new text takes the style the old one began with.
	fRuns.resize(1);
	TextChanged();
}


const char*
BTextView::Text() const
{
	return fText.c_str();
}


int32
BTextView::TextLength() const
{
	return (int32)fText.size();
}


void
BTextView::Insert(int32 offset, const char* text, int32 length)
{
	if (text == NULL || length <= 0)
		return;
	size_t size = strnlen(text, length);
	offset = std::clamp<int32>(offset, 0, TextLength());
	fText.insert(offset, text, size);
	// The inserted bytes belong to the run they were put into.
	for (StyleRun& run : fRuns) {
		// A run that starts exactly at offset stays put and takes the new bytes in. With runs at 0
		// and 5, three bytes inserted at 5 join the second run; inserted at 4, they move it to 8.
		if (run.offset > offset)
			run.offset += (int32)size;
	}
	TextChanged();
}


void
BTextView::Delete(int32 start, int32 end)
{
	start = std::clamp<int32>(start, 0, TextLength());
	end = std::clamp<int32>(end, 0, TextLength());
	if (start >= end)
		return;
	fText.erase(start, end - start);
	int32 removed = end - start;
	for (StyleRun& run : fRuns) {
		// Runs behind the gap move back, those starting inside it fall to start. Deleting 2 to 6
		// of ten bytes with runs at 0, 3, 5 and 8 gives 0, 2, 2 and 4, and MergeRuns then drops
		// the first of the two at 2.
		if (run.offset >= end)
			run.offset -= removed;
		else if (run.offset > start)
			run.offset = start;
	}
	MergeRuns();
	TextChanged();
}


// #pragma mark - settings


void BTextView::SetStylable(bool stylable) { fStylable = stylable; }
bool BTextView::IsStylable() const { return fStylable; }
void BTextView::MakeEditable(bool editable) { fEditable = editable; }
bool BTextView::IsEditable() const { return fEditable; }
void BTextView::MakeSelectable(bool selectable) { fSelectable = selectable; }
bool BTextView::IsSelectable() const { return fSelectable; }


void
BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	TextChanged();
}


bool BTextView::DoesWordWrap() const { return fWordWrap; }


void
BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	// Alignment only shifts the lines in Draw, so the layout stays valid.
	Invalidate();
}


alignment BTextView::Alignment() const { return fAlignment; }


void
BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	TextChanged();
}


BRect BTextView::TextRect() const { return fTextRect; }


// #pragma mark - style runs


int32
BTextView::RunIndexAt(int32 offset) const
{
	// Finds the last run starting at or before offset: with runs at 0, 5 and 9, offset 5 gives 1
	// and offset 20 gives 2.
	int32 index = 0;
	for (int32 i = 1; i < (int32)fRuns.size() && fRuns[i].offset <= offset; i++)
		index = i;
	return index;
}


void
BTextView::SplitRunAt(int32 offset)
{
	int32 index = RunIndexAt(offset);
	if (fRuns[index].offset == offset)
		return;
	// Both halves have the same style, so a split alone changes nothing visible. Inserting right
	// behind index keeps the runs in order of offset.
	StyleRun split = fRuns[index];
	split.offset = offset;
	fRuns.insert(fRuns.begin() + index + 1, split);
}


void
BTextView::MergeRuns()
{
	// Drops runs that cover nothing (another starts at the same offset, or
	// they start past the end) and joins neighbours of the same style.
	std::vector<StyleRun> result;
	for (size_t i = 0; i < fRuns.size(); i++) {
		const StyleRun& run = fRuns[i];
		bool empty = i + 1 < fRuns.size() && fRuns[i + 1].offset <= run.offset;
		// The first run is exempt, so an empty text still has a style for what is typed next.
		bool pastEnd = i > 0 && run.offset >= TextLength();
		if (empty || pastEnd)
			continue;
		if (!result.empty() && run.font == result.back().font
			&& run.color == result.back().color)
			continue;
		result.push_back(run);
	}
	// Deleting a whole text with runs at 0 and 2 leaves both at 0: the first is dropped as empty,
	// the second as past the end. The last run's style is kept then.
	if (result.empty())
		result.push_back(fRuns.back());
	result.front().offset = 0;
	fRuns.swap(result);
}


void
BTextView::SetFontAndColor(const BFont* font, uint32 mode,
	const rgb_color* color)
{
	SetFontAndColor(0, TextLength(), font, mode, color);
}


void
BTextView::SetFontAndColor(int32 start, int32 end, const BFont* font,
	uint32 mode, const rgb_color* color)
{
	if (!fStylable) {
		// One style for everything: the range does not matter.
		start = 0;
		// At least 1, so that the loop below also reaches the run at 0 when the text is empty.
		end = std::max(TextLength(), 1);
		fRuns.resize(1);
	} else {
		start = std::clamp<int32>(start, 0, TextLength());
		end = std::clamp<int32>(end, 0, TextLength());
		if (start >= end)
			return;
	}
	// With run borders at both ends, the loop can restyle whole runs: 3 to 6 within a single run
	// of ten bytes gives runs at 0, 3 and 6, and only the middle one changes.
	if (start < TextLength())
		SplitRunAt(start);
	if (end < TextLength())
		SplitRunAt(end);
	for (StyleRun& run : fRuns) {
		if (run.offset < start || run.offset >= end)
			continue;
		if (font != NULL)
			run.font.SetTo(*font, mode);
		if (color != NULL)
			run.color = *color;
	}
	MergeRuns();
	TextChanged();
}


void
BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	// Offsets at or past the end take the style of the last byte; an empty text gives -1, which
	// max below turns into 0.
	if (offset >= TextLength())
		offset = TextLength() - 1;
	const StyleRun& run = fRuns[RunIndexAt(std::max(offset, 0))];
	if (font != NULL)
		*font = run.font;
	if (color != NULL)
		*color = run.color;
}


int32
BTextView::CountRuns() const
{
	return (int32)fRuns.size();
}


// #pragma mark - layout


float
BTextView::MeasureRange(int32 start, int32 end) const
{
	// Each run's share is measured in its own font: 4 to 12 over runs at 0 and 10 is the width of
	// 4 to 10 plus that of 10 to 12.
	float width = 0;
	for (int32 i = RunIndexAt(start); i < (int32)fRuns.size() && start < end; i++) {
		int32 runEnd = i + 1 < (int32)fRuns.size() ? fRuns[i + 1].offset
			: TextLength();
		int32 segmentEnd = std::min(runEnd, end);
		if (segmentEnd > start) {
			width += fRuns[i].font.StringWidth(fText.c_str() + start,
				segmentEnd - start);
		}
		start = segmentEnd;
	}
	return width;
}


void
BTextView::MeasureLine(Line* line) const
{
	float ascent = 0;
	float below = 0;
	int32 first = RunIndexAt(line->start);
	// The line's last byte is at end - 1, so a run starting at end does not count. For an empty
	// line max falls back to its start, which still gives it a height.
	int32 last = RunIndexAt(std::max(line->start, line->end - 1));
	for (int32 i = first; i <= last; i++) {
		font_height height;
		fRuns[i].font.GetHeight(&height);
		ascent = std::max(ascent, height.ascent);
		below = std::max(below, height.descent + height.leading);
	}
	line->ascent = ascent;
	line->height = ascent + below;
}


void
BTextView::LayOut() const
{
	if (fLaidOut)
		return;
	fLines.clear();
	// A rectangle includes both edges, so left 0 and right 99 leave room for 100 pixels.
	float width = fTextRect.Width() + 1;
	float top = fTextRect.top;
	int32 length = TextLength();
	int32 start = 0;
	while (true) {
		int32 paragraphEnd = start;
		while (paragraphEnd < length && fText[paragraphEnd] != '\n')
			paragraphEnd++;

		// Fill the line up to the last whole word that fits; a word wider
		// than the line is cut between characters.
		int32 end = paragraphEnd;
		if (fWordWrap && MeasureRange(start, end) > width) {
			int32 fits = start;
			int32 lastBreak = -1;
			for (int32 i = start; i < paragraphEnd;) {
				int32 next = i + 1;
				while (next < paragraphEnd && IsContinuationByte(fText[next]))
					next++;
				if (MeasureRange(start, next) > width)
					break;
				fits = next;
				if (fText[i] == ' ')
					lastBreak = next;
				i = next;
			}
			// The line ends behind the last space that fits: "aa bbb" with room for five
			// characters breaks after "aa ". When not even one character fits, start + 1 and the
			// loop below take a whole one, so every pass moves on and the outer loop ends.
			end = lastBreak > start ? lastBreak : std::max(fits, start + 1);
			while (end < paragraphEnd && IsContinuationByte(fText[end]))
				end++;
		}

		Line line{ start, end, top, 0, 0 };
		MeasureLine(&line);
		fLines.push_back(line);
		top += line.height;

		// A wrapped line continues at end, while a finished paragraph skips its newline. A newline
		// at the very end leaves start at length, which makes one more, empty line: "a" and a
		// newline give two.
		if (end < paragraphEnd)
			start = end;
		else if (paragraphEnd < length)
			start = paragraphEnd + 1;
		else
			break;
	}
	fLaidOut = true;
}


int32
BTextView::CountLines() const
{
	LayOut();
	return (int32)fLines.size();
}


float
BTextView::TextHeight() const
{
	LayOut();
	if (fLines.empty())
		return 0;
	return fLines.back().top + fLines.back().height - fLines.front().top;
}


void
BTextView::FrameResized(float newWidth, float newHeight)
{
	fLaidOut = false;
	BView::FrameResized(newWidth, newHeight);
}


// #pragma mark - drawing and input


void
BTextView::Draw(BRect updateRect)
{
	LayOut();
	for (const Line& line : fLines) {
		// Trailing spaces of a wrapped line take no room.
		int32 visibleEnd = line.end;
		while (visibleEnd > line.start && fText[visibleEnd - 1] == ' ')
			visibleEnd--;
		float x = fTextRect.left;
		if (fAlignment != B_ALIGN_LEFT) {
			float room = fTextRect.Width() + 1 - MeasureRange(line.start, visibleEnd);
			x += fAlignment == B_ALIGN_RIGHT ? room : std::floor(room / 2);
		}
		float baseline = std::floor(line.top + line.ascent);
		int32 offset = line.start;
		for (int32 i = RunIndexAt(offset); offset < visibleEnd; i++) {
			int32 runEnd = i + 1 < (int32)fRuns.size() ? fRuns[i + 1].offset
				: TextLength();
			int32 segmentEnd = std::min(runEnd, visibleEnd);
			// While a painter is set, SetFont and SetHighColor ask for no redraw, so they can be
			// used here freely. They leave the view with the last run's style.
			SetFont(&fRuns[i].font);
			SetHighColor(fRuns[i].color);
			DrawString(fText.c_str() + offset, segmentEnd - offset,
				BPoint(x, baseline));
			// DrawString leaves the pen behind the drawn text, where the next run's part begins.
			x = PenLocation().x;
			offset = segmentEnd;
		}
	}
}


void
BTextView::MouseDown(BPoint where)
{
	if (fEditable)
		MakeFocus(true);
}


void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	// Typing adds at the end of the text; Backspace takes the last
	// character away.
	if (!fEditable || numBytes <= 0)
		return;
	if (numBytes == 1 && bytes[0] == B_BACKSPACE) {
		// Passes over continuation bytes, then takes one more for the first byte of the character.
		// For an "a" and a two-byte character start goes from 3 to 2, and Delete removes 1 to 3.
		int32 start = TextLength();
		while (start > 0 && IsContinuationByte(fText[start - 1]))
			start--;
		Delete(std::max(start - 1, 0), TextLength());
		return;
	}
	// Enter is let through and starts a new paragraph. The cast keeps bytes from 0x80 up, negative
	// where char is signed, from counting as control characters.
	if (numBytes == 1 && (unsigned char)bytes[0] < B_SPACE && bytes[0] != B_ENTER)
		return;
	Insert(TextLength(), bytes, numBytes);
}
