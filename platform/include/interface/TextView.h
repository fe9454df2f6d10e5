// BTextView: a block of text, wrapped at word boundaries to the width of
// its text rectangle, optionally in several styles.
//
// The text is UTF-8 and every offset is a byte offset. A stylable text view
// keeps runs of style (a font and a colour, each run from its offset to the
// next run's); one that is not stylable has one style for the whole text,
// and setting a style on a range sets it on everything. A new text takes the
// style that the text view had at its start.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <string>
#include <vector>

#include <View.h>

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect,
		uint32 resizingMode, uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect,
		const BFont* initialFont, const rgb_color* initialColor,
		uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const;
	int32 TextLength() const;
	// Inserts at the byte offset (clamped to the text), in the style found
	// there; deletes the bytes [start, end).
	void Insert(int32 offset, const char* text, int32 length);
	void Delete(int32 start, int32 end);

	void SetStylable(bool stylable);
	bool IsStylable() const;
	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;

	// Sets the properties that mode names (B_FONT_SIZE, B_FONT_FACE,
	// B_FONT_ALL, ...) of the font, and the colour unless it is NULL, on
	// the bytes [start, end), or on the whole text.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
		const rgb_color* color = NULL);
	void SetFontAndColor(int32 start, int32 end, const BFont* font,
		uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);
	// The style of the byte at offset (the last byte's past the end).
	void GetFontAndColor(int32 offset, BFont* font,
		rgb_color* color = NULL) const;
	int32 CountRuns() const;

	void SetTextRect(BRect rect);
	BRect TextRect() const;
	int32 CountLines() const;
	// The height of the laid out text, all lines.
	float TextHeight() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	struct StyleRun {
		int32 offset;
		BFont font;
		rgb_color color;
	};
	struct Line {
		int32 start;
		int32 end;			// the line feed, if any, excluded
		float top;
		float ascent;
		float height;
	};

	void Init(BRect textRect, const BFont* font, const rgb_color* color);
	void TextChanged();
	int32 RunIndexAt(int32 offset) const;
	void SplitRunAt(int32 offset);
	void MergeRuns();
	float MeasureRange(int32 start, int32 end) const;
	void LayOut() const;
	void MeasureLine(Line* line) const;

	std::string fText;
	std::vector<StyleRun> fRuns;	// at least one, the first at offset 0
	BRect fTextRect;
	bool fStylable = false;
	bool fEditable = true;
	bool fSelectable = true;
	bool fWordWrap = true;
	alignment fAlignment = B_ALIGN_LEFT;

	mutable std::vector<Line> fLines;
	mutable bool fLaidOut = false;
};

#endif // _TEXT_VIEW_H
