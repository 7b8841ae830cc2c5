// The rich-text model (documents/rich_text.h) as a QTextDocument and back,
// for the windows that show or edit formatted text, and the drawing of such a
// document into a rectangle at an output scale. What Qt has no form for is
// kept in user properties of the formats, so a document made from a model
// gives the same model back: a hidden run (drawn invisibly, one pixel a
// character, unless hidden text is shown, then grey), the protected flag, a
// raised or lowered run's offset, the font name of a Symbol-font run, and a
// picture's stored bytes. PNG, JPEG and DIB pictures show as images; metafile
// pictures as a framed placeholder of their size.
//
// How to use it:
//   QTextDocument doc;
//   RichTextToDocument(block.paragraphs, doc);
//   ... edit doc ...
//   block.paragraphs = RichTextFromDocument(doc);
//   MarkRichTextEdited(block);
#pragma once
#include <QRect>
#include <vector>

#include "documents/rich_text.h"

class QPainter;
class QTextDocument;
class QTextCharFormat;

namespace zor {

struct RichTextQtOptions {
  bool showHidden = false;  // hidden runs as grey text instead of invisibly
  // For a screen of this device pixel ratio: a picture larger than it shows
  // is shown from a copy made smoothly at its shown size, so that its thin
  // lines are not dropped (0: pictures shown from their own pixels, as
  // printing wants them).
  double screenPixelRatio = 0;
};

// Replaces the document's content by the paragraphs.
void RichTextToDocument(const std::vector<RichParagraph>& paragraphs, QTextDocument& doc,
                        const RichTextQtOptions& options = {});
// The paragraphs of the document.
std::vector<RichParagraph> RichTextFromDocument(const QTextDocument& doc);

// Whether a character format of such a document is of a hidden or of a
// protected run.
bool IsHiddenRichFormat(const QTextCharFormat& format);
bool IsProtectedRichFormat(const QTextCharFormat& format);

// Draws the document into rect, inset by round(5 × outputScale) on each side,
// laid out at screen size and scaled by outputScale (a printer or picture
// draws at its own resolution); clipped to the rectangle.
void PaintRichText(QPainter& painter, QTextDocument& doc, const QRect& rect, double outputScale);

}  // namespace zor
