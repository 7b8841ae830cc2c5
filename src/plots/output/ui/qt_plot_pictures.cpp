/*
 * Turns a plot tab into picture bytes, a file, clipboard data, a report picture or a thumbnail.
 * The usual path is the same: ScaledPlotTab puts the tab at the output scale, FrameOf() does a
 * trial drawing to find texts that stick out, and the real drawing follows with the frame's shift.
 * Vector formats draw straight into their generators, while bitmap formats go through
 * RenderPlotImage() and are then encoded. One static QtPlotPictures does the work for both kinds
 * of program; the console service wraps it and creates the Qt application before forwarding a
 * drawing request.
 */
#include "plots/output/ui/qt_plot_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/startup.h"
#include "plots/draw/plot_draw.h"
#include "plots/output/emf_canvas.h"
#include "plots/output/pixel_writers.h"
#include "plots/three_d/render3d.h"
#include "plots/three_d/scene3d.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

// PNG pictures are written with zlib's fastest level: the files are somewhat
// larger, but compressing at the default level cost several times the drawing.
constexpr int kFastPngQuality = 85;  // zlib level 1

// Both the trial drawing and the final one take their options from here, so the text settings that
// FrameOf() measures with are those used in the picture.
PlotDrawOptions ExportOptions(double scale, bool color, bool bitmap) {
  PlotDrawOptions o;
  o.Context.PlotScale = scale;
  o.Context.Exporting = true;
  o.Context.CopyInColor = color;
  o.Context.DoingBitmap = bitmap;
  o.Context.ToClip = true;
  o.Texts = DocumentTextItemOptions();
  o.Texts.TabStripHeight = 0;
  o.Texts.Printing = true;  // no selection frames in a picture
  return o;
}

// Draws the tab; answers the rectangle that holds the texts drawn.
QRect Draw(PlotTab& tab, QPainter& p, bool raster, double scale, bool color) {
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPlotCanvas canvas(p, raster);
  if (tab.Is3D()) {
    // The 3-D scene as the view shows it, over the whole picture.
    const QPaintDevice* d = p.device();
    // The scene takes the size of the paint device and not of the tab's layout, so whoever creates
    // the device decides the size of a 3-D picture.
    DrawPlot3D(tab, ViewOfTab(tab), canvas, {0, 0, d->width(), d->height()},
               ExportOptions(scale, color, raster).Context);
    return canvas.TextExtent();
  }
  DrawPlot(tab, canvas, ExportOptions(scale, color, raster));
  return canvas.TextExtent();
}

// The picture of a plot: the size laid out for it (the plot, its margins and
// its text items), grown where a text placed as it is drawn at the output
// size (an axis title beside its numbers, a scale note) would reach past an
// edge, and the shift that brings such a text inside.
struct PictureFrame {
  int width = 1, height = 1;
  QPoint shift;
};

// Finds the frame by drawing the tab once and keeping nothing but the text rectangle. For a width
// of 400 at scale 1 the pad is 4; texts reaching from x = -6 to 402 give left = 10 and right = 7,
// so the width becomes 417 and the drawing moves right by 10.
PictureFrame FrameOf(PlotTab& tab, const ScaledPlotTab& scaled, bool color) {
  PictureFrame f{scaled.Width(), scaled.Height(), {}};
  // A 3-D scene is drawn over the picture it is given.
  if (tab.Is3D()) return f;
  // One pixel is enough, since this drawing is made for its measurements and the image is thrown
  // away.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter p(&scratch);
  const QRect texts = Draw(tab, p, false, scaled.Scale(), color);
  p.end();
  if (texts.isEmpty()) return f;
  // The pad grows with the picture but not below 4 pixels: scale 2 gives 8, scale 0.5 gives 4.
  const int pad = std::max(4, static_cast<int>(std::lround(4 * scaled.Scale())));
  const int left = std::max(0, pad - texts.left()), top = std::max(0, pad - texts.top());
  // QRect::right() is the last pixel inside the rectangle, hence the + 1; bottom() is the same.
  const int right = std::max(0, texts.right() + 1 + pad - f.width);
  const int bottom = std::max(0, texts.bottom() + 1 + pad - f.height);
  f.width += left + right;
  f.height += top + bottom;
  f.shift = {left, top};
  return f;
}

// Draws the tab into its frame.
void DrawFramed(PlotTab& tab, QPainter& p, bool raster, double scale, bool color, const PictureFrame& f) {
  // The translation stays on the painter afterwards, so a painter is good for one picture.
  p.translate(f.shift);
  Draw(tab, p, raster, scale, color);
}

// Rounds to the nearest whole number: 96 dpi is 3779.5 dots per metre and gives 3780.
int DotsPerMeter(int dpi) { return static_cast<int>(dpi / 0.0254 + 0.5); }

// The image as the bitmap writers take it: 4 bits in colour, else 1 bit.
PixelBuffer ToPixels(const QImage& image, bool color) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // The pixels are packed row after row without the alpha byte, so pixel (x, y) is at y * width +
  // x.
  std::vector<uint32_t> px(static_cast<size_t>(rgb.width()) * static_cast<size_t>(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) px[static_cast<size_t>(y) * rgb.width() + x] = line[x] & 0xFFFFFF;
  }
  return ReduceToPalette(px, rgb.width(), rgb.height(), color ? 4 : 1);
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason) {
  // Refused before the file is touched, so an existing file is not replaced by an empty one.
  if (bytes.empty()) {
    reason = "the picture could not be made";
    return false;
  }
  return WriteFileBytes(path, bytes, reason);
}

std::vector<uint8_t> Bytes(const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

QByteArray JpegBytes(const QImage& image, int quality, bool color, std::string& reason) {
  // Larger than a JPEG can hold: the "too large" message.
  if (image.width() > 65500 || image.height() > 65500) {
    // The placeholder is set first so that it is in place when the message is loaded.
    SetPlaceholder(1, "Image too big");
    reason = LoadMessage(kMsgJpegTooLarge);
    return {};
  }
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpeg");
  w.setQuality(quality);
  // Without colour the picture is turned to grey here, so callers pass the colour image unchanged.
  if (!w.write(color ? image : image.convertToFormat(QImage::Format_Grayscale8))) {
    SetPlaceholder(1, w.errorString().toStdString());
    reason = LoadMessage(kMsgJpegFailed);
    return {};
  }
  return out;
}

QByteArray SvgBytes(PlotTab& tab, double scale, int dpi, bool color, const std::string& caption) {
  ScaledPlotTab scaled(tab, scale);
  const PictureFrame frame = FrameOf(tab, scaled, color);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QSvgGenerator gen;
  gen.setOutputDevice(&buf);
  gen.setSize(QSize(frame.width, frame.height));
  // The view box equals the size, so one drawing unit is one pixel of the frame.
  gen.setViewBox(QRect(0, 0, frame.width, frame.height));
  gen.setResolution(dpi);
  gen.setTitle(QString::fromStdString(caption));
  QPainter p(&gen);
  p.fillRect(QRect(0, 0, frame.width, frame.height), Qt::white);
  DrawFramed(tab, p, false, scaled.Scale(), color, frame);
  // The generator writes the document when painting ends, so this has to come before out is
  // returned.
  p.end();
  return out;
}

std::string NowText() {
  return QDateTime::currentDateTime().toString(QLocale().dateTimeFormat(QLocale::ShortFormat)).toStdString();
}

}  // namespace

// The size is tested twice: on the scaled layout, before the cost of a trial drawing, and again on
// the frame, which texts may have enlarged. A null image with `why` untouched means that the image
// itself could not be allocated; callers tell the two cases apart by this.
QImage RenderPlotImage(PlotTab& tab, double scale, bool color, std::string* why) {
  ScaledPlotTab scaled(tab, scale);
  if (std::string problem = scaled.SizeProblem(); !problem.empty()) {
    if (why != nullptr) *why = std::move(problem);
    return {};
  }
  const PictureFrame frame = FrameOf(tab, scaled, color);
  if (std::string problem = PlotPictureSizeProblem(frame.width, frame.height); !problem.empty()) {
    if (why != nullptr) *why = std::move(problem);
    return {};
  }
  QImage image(frame.width, frame.height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // A new QImage has undefined pixels, so the background must be filled before drawing.
  image.fill(Qt::white);
  QPainter p(&image);
  DrawFramed(tab, p, true, scaled.Scale(), color, frame);
  p.end();
  return image;
}

double QtPlotPictures::ScreenDpi() const {
  if (QGuiApplication::instance() != nullptr && QGuiApplication::primaryScreen() != nullptr)
    return QGuiApplication::primaryScreen()->logicalDotsPerInch();
  return 96.0;
}

// The whole picture is made in memory first, so a failed drawing leaves the file at the path as it
// was.
bool QtPlotPictures::WritePicture(PlotTab& tab, const PictureRequest& r, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!PictureBytes(tab, r, bytes, reason)) return false;
  return SaveBytes(r.Path, bytes, reason);
}

// Vector formats are finished inside the first switch. The others fall through to one shared
// rendering and are encoded by the second switch. On failure the answer is false, with the cause
// in `reason`.
bool QtPlotPictures::PictureBytes(PlotTab& tab, const PictureRequest& r, std::vector<uint8_t>& result,
                                  std::string& reason) {
  const bool vector = IsVectorFormat(r.Format);
  const double scale = OutputPlotScale(r.Resolution, vector, ScreenDpi());
  int dpi = ResolutionDpi(r.Resolution, vector);
  // Zero stands for no fixed resolution; the screen's is taken instead, rounded to a whole number.
  if (dpi == 0) dpi = static_cast<int>(ScreenDpi() + 0.5);
  switch (r.Format) {
    case PictureFormat::Svg:
      result = Bytes(SvgBytes(tab, scale, dpi, r.Color, r.Caption));
      return true;
    case PictureFormat::Pdf: {
      ScaledPlotTab scaled(tab, scale);
      const PictureFrame frame = FrameOf(tab, scaled, r.Color);
      QByteArray out;
      QBuffer buf(&out);
      buf.open(QIODevice::WriteOnly);
      QPdfWriter pdf(&buf);
      pdf.setResolution(dpi);
      pdf.setTitle(QString::fromStdString(r.Caption));
      pdf.setCreator("ZOR");
      // Page sizes are in points, 72 to the inch: a frame 800 pixels wide at 300 dpi makes a page
      // of 192 points. With the same dpi on the writer and no margins, frame pixels and page units
      // coincide.
      pdf.setPageSize(QPageSize(QSizeF(frame.width * 72.0 / dpi, frame.height * 72.0 / dpi), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter p;
      if (!p.begin(&pdf)) {
        reason = "the PDF writer did not start";
        return false;
      }
      DrawFramed(tab, p, false, scaled.Scale(), r.Color, frame);
      p.end();
      result = Bytes(out);
      return true;
    }
    case PictureFormat::Emf:
    case PictureFormat::Wmf: {
      // Laid out as the other formats are: the frame takes in every text
      // item as it is measured at the output size.
      ScaledPlotTab scaled(tab, scale);
      const PictureFrame frame = FrameOf(tab, scaled, r.Color);
      // The metafile canvas is given a Qt canvas for measuring; this small image merely gives that
      // canvas's painter something to work on.
      QImage scratch(8, 8, QImage::Format_RGB32);
      QPainter mp(&scratch);
      QPainterPlotCanvas measure(mp, false);
      MetafileInfo info;
      info.Width = frame.width, info.Height = frame.height, info.Dpi = dpi;
      info.Caption = r.Caption;
      info.Comment = PlotMetafileComment(kProgramVersion, r.DocumentPath, NowText(), Preferences().UserName);
      EmfPlotCanvas emf(measure, info);
      // Does for the metafile what DrawFramed() does for a painter.
      emf.Translate({frame.shift.x(), frame.shift.y()});
      DrawPlot(tab, emf, ExportOptions(scaled.Scale(), r.Color, false));
      std::vector<uint8_t> bytes = r.Format == PictureFormat::Emf ? emf.Finish(reason) : emf.FinishWmf(reason);
      if (bytes.empty()) {
        // An explanation from the metafile writer is kept; the general text is for when it gave
        // none.
        if (reason.empty()) reason = "the metafile could not be made";
        return false;
      }
      result = std::move(bytes);
      return true;
    }
    default: break;
  }
  // Turned away here, before the cost of rendering an image.
  if (r.Format == PictureFormat::Unknown) {
    reason = "the extension names no picture format";
    return false;
  }
  std::string tooLarge;
  const QImage image = RenderPlotImage(tab, scale, r.Color, &tooLarge);
  if (image.isNull()) {
    SetPlaceholder(1, "");
    reason = tooLarge.empty() ? LoadMessage(kMsgNoBitmapMemory) : tooLarge;
    return false;
  }
  switch (r.Format) {
    case PictureFormat::Png: {
      QImage out = r.Color ? image : image.convertToFormat(QImage::Format_Grayscale8);
      // The resolution goes into the file, so that a reader can work out the picture's physical
      // size.
      out.setDotsPerMeterX(DotsPerMeter(dpi));
      out.setDotsPerMeterY(DotsPerMeter(dpi));
      QByteArray bytes;
      QBuffer buf(&bytes);
      buf.open(QIODevice::WriteOnly);
      if (!out.save(&buf, "PNG", kFastPngQuality)) {
        reason = "the PNG writer failed";
        return false;
      }
      result = Bytes(bytes);
      return true;
    }
    case PictureFormat::Jpeg: {
      QImage out = image;
      out.setDotsPerMeterX(DotsPerMeter(dpi));
      out.setDotsPerMeterY(DotsPerMeter(dpi));
      const QByteArray bytes = JpegBytes(out, r.JpegQuality, r.Color, reason);
      if (bytes.isEmpty()) return false;
      result = Bytes(bytes);
      return true;
    }
    case PictureFormat::Bmp:
      result = EncodeBmp(ToPixels(image, r.Color), dpi);
      return true;
    case PictureFormat::Tiff:
      result = EncodeTiff(ToPixels(image, r.Color), dpi);
      return true;
    case PictureFormat::Gif: {
      std::vector<uint8_t> gif;
      // Encoded into a local buffer, so `result` is unchanged when the encoder fails.
      if (!EncodeGif(ToPixels(image, r.Color), gif, reason)) return false;
      result = std::move(gif);
      return true;
    }
    default: reason = "the extension names no picture format"; return false;
  }
}

// For a 2-D tab, BitmapCopy 0 gives vector formats alone, 1 the bitmap alone, and another value
// such as 2 gives both; a 3-D tab gets the bitmap whatever the choice. The result is null when no
// chosen kind could be supplied, but `reason` may be set beside a usable result.
std::unique_ptr<QMimeData> PlotClipboardData(PlotTab& tab, const PictureRequest& r, std::string& reason) {
  auto mime = std::make_unique<QMimeData>();
  const bool is3D = tab.Is3D();
  const bool vectors = !is3D && r.BitmapCopy != 1;
  const bool bitmap = is3D || r.BitmapCopy != 0;
  QtPlotPictures pictures;
  if (vectors) {
    const double scale = OutputPlotScale(r.Resolution, true, pictures.ScreenDpi());
    int dpi = ResolutionDpi(r.Resolution, true);
    if (dpi == 0) dpi = static_cast<int>(pictures.ScreenDpi() + 0.5);
    mime->setData("image/svg+xml", SvgBytes(tab, scale, dpi, r.Color, r.Caption));
    QTemporaryFile tmp;
    if (tmp.open()) {
      // A copy, so the caller's format and path stay as they are. The EMF takes the way through a
      // temporary file, which is removed when tmp goes out of scope, after its bytes have been
      // read.
      PictureRequest emf = r;
      emf.Format = PictureFormat::Emf;
      emf.Path = tmp.fileName().toStdString();
      std::string why;
      // A failure here goes no further than `why`: the clipboard then simply has no EMF, and the
      // SVG stays.
      if (pictures.WritePicture(tab, emf, why)) {
        QFile f(tmp.fileName());
        if (f.open(QIODevice::ReadOnly)) mime->setData("image/emf", f.readAll());
      }
    }
  }
  if (bitmap) {
    std::string tooLarge;
    const QImage image =
        RenderPlotImage(tab, OutputPlotScale(r.Resolution, false, pictures.ScreenDpi()), r.Color, &tooLarge);
    if (image.isNull()) {
      SetPlaceholder(1, "");
      reason = tooLarge.empty() ? LoadMessage(kMsgNoBitmapMemory) : tooLarge;
      // With vector formats already in the data, a failed bitmap does not make the copy fail.
      if (!vectors) return nullptr;
    } else {
      mime->setImageData(image);
    }
  }
  return mime;
}

bool QtPlotPictures::CopyPicture(PlotTab& tab, const PictureRequest& r, std::string& reason) {
  if (QGuiApplication::clipboard() == nullptr) {
    reason = "there is no clipboard";
    return false;
  }
  std::unique_ptr<QMimeData> mime = PlotClipboardData(tab, r, reason);
  if (!mime) return false;
  // The clipboard takes ownership of the data, so the pointer is released and must not be used
  // again.
  QGuiApplication::clipboard()->setMimeData(mime.release());
  return true;
}

bool QtPlotPictures::ReportPicture(PlotTab& tab, const PictureRequest& r, zor::ReportPicture& out,
                                   std::string& reason) {
  // Drawn at twice the screen's size, so that a printed report stays sharp,
  // and shown at 0.785 of the window's size.
  constexpr double kDraw = 2.0, kReportScale = 0.785, kTwipsPerPixel = 15.0;
  const QImage image = RenderPlotImage(tab, kDraw, r.Color, &reason);
  if (image.isNull()) {
    if (reason.empty()) reason = "the picture could not be made";
    return false;
  }
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (!image.save(&buf, "PNG", kFastPngQuality)) {
    reason = "the picture could not be encoded";
    return false;
  }
  out.Png = Bytes(png);
  out.Width = image.width();
  out.Height = image.height();
  // An image 1600 pixels wide was drawn at twice the window's 800; 800 * 0.785 = 628 pixels, times
  // 15 is a goal of 9420 twips.
  out.GoalWidth = static_cast<int>(std::lround(image.width() / kDraw * kReportScale * kTwipsPerPixel));
  out.GoalHeight = static_cast<int>(std::lround(image.height() / kDraw * kReportScale * kTwipsPerPixel));
  return true;
}

// An empty result stands for no curves, a failed rendering or a failed encoding alike; the cause
// is dropped.
std::vector<uint8_t> QtPlotPictures::Thumbnail(PlotTab& tab, bool color) {
  if (tab.Curves.empty()) return {};
  const QImage image = RenderPlotImage(tab, 1.0, color);
  if (image.isNull()) return {};
  std::string reason;
  return Bytes(JpegBytes(image, 60, color, reason));
}

namespace {
QtPlotPictures g_pictures;
}

void InstallQtPlotPictures() {
  InstallPlotPictureService(&g_pictures);
  InstallPlotExport();
}

namespace {

// Starts Qt on first use, so console commands that make no picture never
// load it.
class ConsolePlotPictures : public PlotPictureService {
 public:
  // A pointer to the caller's own argc, because QGuiApplication keeps a reference to it for as
  // long as it lives.
  int* argc = nullptr;
  char** argv = nullptr;
  // Has to run before a call is forwarded to a drawing method of g_pictures. It does nothing when
  // an application object already exists.
  void Start() {
    if (QGuiApplication::instance() != nullptr) return;
    // Qt reads the platform name while the application is constructed, so it is set before that; a
    // value chosen by the user is left alone.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication* app = new QGuiApplication(*argc, argv);
    (void)app;
  }
  bool WritePicture(PlotTab& tab, const PictureRequest& r, std::string& reason) override {
    Start();
    return g_pictures.WritePicture(tab, r, reason);
  }
  // Answers without starting Qt.
  bool CopyPicture(PlotTab&, const PictureRequest&, std::string& reason) override {
    reason = "a console program has no clipboard";
    return false;
  }
  bool PictureBytes(PlotTab& tab, const PictureRequest& r, std::vector<uint8_t>& bytes, std::string& reason) override {
    Start();
    return g_pictures.PictureBytes(tab, r, bytes, reason);
  }
  bool ReportPicture(PlotTab& tab, const PictureRequest& r, zor::ReportPicture& out, std::string& reason) override {
    Start();
    return g_pictures.ReportPicture(tab, r, out, reason);
  }
  std::vector<uint8_t> Thumbnail(PlotTab& tab, bool color) override {
    Start();
    return g_pictures.Thumbnail(tab, color);
  }
  // Answers without starting Qt. Forwarded requests do not use this value, since g_pictures asks
  // its own ScreenDpi().
  double ScreenDpi() const override { return 96.0; }
};
ConsolePlotPictures g_console;

}  // namespace

// Just stores the arguments, so both must stay valid until the first picture is asked for and as
// long as Qt runs.
void InstallConsolePlotPictures(int& argc, char** argv) {
  g_console.argc = &argc;
  g_console.argv = argv;
  InstallPlotPictureService(&g_console);
  InstallPlotExport();
}

}  // namespace zor
