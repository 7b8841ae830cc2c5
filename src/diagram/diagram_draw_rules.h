// What the Diagram draws and how, decided without a window: the units text
// and name suffix codes, the line and fill style tables, the run-mode
// visibility and variable bindings of drawn objects, the rotation geometry,
// and the fit of a Diagram on a printed page or in a picture file.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

// ---- Text codes -------------------------------------------------------------

// The units as a text item shows them, from units already resolved: with
// formatted names on, the first "OHM" (any case) becomes "\sW\", the first
// "DELTA" "\sD\", and the power after a letter ("m2", "s-1") is raised with
// "\u" when its digits end the text or are followed by a space, "]" or ".".
std::string FormatUnitsCode(std::string_view units, bool formattedNames);
// The same for stored units: "-" shows nothing, others are resolved through
// the string constants; the formatted-names option is read from the options.
std::string FormatUnitsText(std::string_view units);

// The name suffix codes turned into markup before a text item is drawn: the
// first "_DOT", "_BAR", "_HAT", "_TILDE", "|STAR", "_DDOT", "|PLUS", "|MINUS"
// (found in any case, in that order) become "\.", "\_", "\^", "\~", "*",
// "\:", "|+" and "|" with an en dash; then the prime suffixes become quotes.
void ConvertNameSuffixCodes(std::string& s);

// ---- Style tables -----------------------------------------------------------

enum class DiagramLineDraw : uint8_t { None, Straight, Patterned };
struct DiagramLineStyle {
  CanvasPen pen;                // kind and width (colour left to the caller)
  DiagramLineDraw line = DiagramLineDraw::Straight;  // how a line object draws
  bool transparentGaps = false; // the gaps of a pattern show what is below
};
// Line style n (0..9) at outputScale; `lineObject` picks the line objects'
// column (style 4 dashes a line but leaves a box or ellipse without outline).
// A number outside 0..9 keeps a solid pen of `currentWidth`.
DiagramLineStyle LineStyleFor(int n, bool lineObject, double outputScale, int currentWidth = 1);

// Fill style n (0..7); 0 is a clear brush, and a number outside 0..7 fills
// solid as 1 does.
BrushKind FillStyleFor(int n);

// ---- Variables --------------------------------------------------------------

// The value of a Main variable, or nothing when it has none. The default
// reads the Main block.
using DiagramValueFn = std::function<std::optional<double>(int varNo)>;
DiagramValueFn MainBlockValues();

// Rounds a variable's value to an int; nothing when it does not fit.
std::optional<int> RoundedValue(std::optional<double> v);

// ---- Visibility -------------------------------------------------------------

// Whether an object is drawn: always in edit mode; in run mode an object
// outside a group is hidden when its hide variable has a value rounding to 1,
// or, without a value, when Hide is set; a group member follows its group's
// record the same way (its own settings are not consulted).
bool DiagramObjectShown(const DiagramModel& m, const DiagramObject& o, bool editMode,
                        const DiagramValueFn& values);

// ---- Resolved drawing of one object ----------------------------------------

// How a picture object is drawn: mirrored pictures are neither turned nor
// transparent; a picture that shows a plot is never mirrored upside down
// alone (FlipVert without FlipHoriz).
struct DiagramPictureDraw {
  CanvasRect rect;
  bool flipHoriz = false, flipVert = false;
  int angle = 0;
  bool transparent = false;
};

struct DiagramDrawContext {
  bool editMode = true;
  bool printing = false;
  bool printColor = true;  // the colour-printing option while printing
  bool toClip = false;
  double outputScale = 1;
  // The surface's own drawing of pictures (mirrored, turned, transparent)
  // and of rich-text blocks; without it a picture goes to the canvas as it
  // is and a rich-text block draws nothing but its selection frame.
  std::function<void(const DiagramObject&, const DiagramPictureDraw&)> picture;
  std::function<void(const DiagramObject&, const CanvasRect&)> richText;
};

// An object's drawing properties with the run-mode bindings applied.
struct ResolvedObject {
  bool drawn = true;  // false: nothing at all, not even the selection marks
  uint32_t lineColor = 0;
  int lineStyleNo = 1;
  DiagramLineStyle lineStyle;
  CanvasRect rect;          // the drawing rectangle (a line: start and end)
  CanvasBrush fill;         // rectangles, ellipses, polygons
  int fillStyleNo = 0;
  bool transparent = false;
  int angle = 0;            // degrees, bound value in run mode
};
ResolvedObject ResolveObject(const PlotObject& o, const DiagramDrawContext& ctx, const DiagramValueFn& values);
// The picture drawing of a resolved picture object.
DiagramPictureDraw PictureDrawFor(const PlotObject& o, const ResolvedObject& r);

// Height / width of a rectangle as drawing stores it: +infinity when the
// width is 0.
float DiagramAspectRatio(const CanvasRect& r);

// ---- Rotation ---------------------------------------------------------------

// The corners of `r` turned about its centre by `angleDeg` (counter-clockwise
// on the screen), in the order top-left, bottom-left, bottom-right, top-right.
std::array<CanvasPoint, 4> ComputeRotatedRect(const CanvasRect& r, int angleDeg);
// Writes them into the object's RotatedRect (its fifth point is left alone).
void ComputeRotatedRect(PlotObject& o);

// Size of a w x h picture turned by angleDeg.
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
PixelSize RotatedBitmapSize(int w, int h, double angleDeg);

// A 24-bit picture: rows of width * 3 bytes, top row first.
struct Rgb24Image {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  Rgb24Image() = default;
  Rgb24Image(int w, int h, uint8_t fill) : width(w), height(h), bytes(size_t(w) * size_t(h) * 3, fill) {}
};
// The picture turned by angleDeg about its centre; pixels with no source
// keep `background` (one byte value for all three channels).
Rgb24Image RotateBitmap(const Rgb24Image& src, double angleDeg, uint8_t background = 255);

// ---- Printing and pictures ---------------------------------------------------

struct DiagramPrintPage {
  int pageWidth = 0, pageHeight = 0;  // printer pixels
  int marginLeft = 0, marginRight = 0;
  int dpiX = 96, dpiY = 96;
  int lineHeight = 1, linesPerPage = 60, currentLine = 0;
};
struct DiagramPrintFit {
  double fit = 1;           // the shrink factor (1 when the drawing fits)
  double outputScale = 1;   // printer pixels per Diagram pixel
  int originX = 0;          // page x of the extent's left edge
  int originY = 0;          // page y of the extent's top edge
  int linesUsed = 0;        // printer lines the drawing takes
  bool newPageAfter = false;
};
// Scales the extent to printer pixels (dpiX / 96), shrinks it to fit the
// printable width and the page height less 1.2 inches, never enlarges, and
// centres it on the full page width at the current line (advanced by one).
// A drawing taking more than linesPerPage - 8 lines is followed by a new
// page unless `justThisDiagram` (a Diagram's own Print button).
DiagramPrintFit FitDiagramOnPage(const CanvasRect& extent, const DiagramPrintPage& page, bool justThisDiagram);

// The background picture's size in pixels for a client area whose right
// and bottom edges are given (printer pixels while printing). In the
// isotropic and anisotropic mapping modes (7, 8) an x extent of 0 takes the
// client area less 20 pixels each way and stores the extents so found
// (0.01 mm at the output scale); a negative x extent scales the picture to
// the client width, its height in proportion; a positive one is in 0.01 mm,
// times the output scale while printing. Other modes take the extents as
// they are. Both sizes come out positive.
PixelSize PrepareBackground(DiagramPicture& pic, int clientRight, int clientBottom, double outputScale,
                            bool printing);

enum class DiagramPictureKind : uint8_t { Jpeg, Bitmap };
// ".bmp" in any case writes a bitmap; any other name a JPEG.
DiagramPictureKind PictureKindFor(std::string_view fileName);
// The picture's scale: 3, or 1 while an animation runs.
int PictureScale(bool animating);
// The picture's size in pixels for an extent at a scale.
PixelSize PictureSize(const CanvasRect& extent, int scale);
// A Diagram point in the picture: (p - extent's top-left) * scale, truncated.
CanvasPoint PictureTransform(CanvasPoint p, const CanvasRect& extent, double scale);

}  // namespace zor

namespace zor {

// ---- Text items ---------------------------------------------------------------

// Character 1 toggles greyed text in a text item's string.
inline constexpr char kGreyToggle = '\x01';

// What an output item shows of its variable.
struct OutputItemState {
  bool hasValueOrHold = false;  // a value, or a held value
  bool inUse = true;            // the variable is in use in the Main block
  bool solutionCurrent = true;  // the shown values belong to the last calculation
  std::optional<double> value;  // nothing when not set
  std::optional<double> hold;   // the held value, nothing when none
  std::string name, units;
  bool withUnits = false, showVar = false;
};
// The output item's text: the formatted value (the held value standing in,
// "????" without either), greyed when the solution is not current, with
// " [units]" and "name = " as asked. Without any value the held value shows
// greyed, else "????".
std::string OutputItemText(const OutputItemState& s, const std::function<std::string(double)>& format,
                           bool formattedNames);

// A text as printed: greyed characters come out as "*" and the toggles go.
std::string PrintedGreyText(std::string_view s);

// With formatted names, an array index before the first "=" draws as a
// subscript: "X[2] = 5" becomes "X_2 = 5".
std::string IndexAsSubscript(std::string_view s);

}  // namespace zor
