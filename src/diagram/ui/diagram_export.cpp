#include "diagram/ui/diagram_export.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/errors.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/draw/diagram_draw.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_output.h"
#include "plots/draw/plot_objects.h"
#include "plots/model/plot_list.h"
#include "plots/output/pixel_writers.h"
#include "plots/output/plot_output.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {
namespace {

// Writes the points back into the polyline's point block (x, y as 32-bit
// little-endian integers, eight bytes a point).
void PutPoints(PlotObject& o, const std::vector<CanvasPoint>& pts) {
  auto put = [&o](size_t at, int v) {
    for (size_t i = 0; i < 4 && at + i < o.Points.size(); ++i)
      o.Points[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  for (size_t i = 0; i < pts.size(); ++i) put(8 * i, pts[i].x), put(8 * i + 4, pts[i].y);
}

}  // namespace

bool SaveDiagramPictureAs(int windowNo, const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".JPG" && ext != ".BMP") {
    Alert("The Diagram window is saved as a JPEG (.jpg) or bitmap (.bmp) picture; " + path +
              " names neither, so nothing was written.",
          kAlertInformation, true);
    return false;
  }
  DiagramPictureOptions o;
  o.quality = 90;
  o.colour = true;
  return MakeDiagramPicture(TheDiagram(), windowNo, path, o);
}

ObjectPictureSize ObjectPictureSizeOf(const PlotObject& o) {
  int w = std::abs(o.theRect.Right - o.theRect.Left), h = std::abs(o.theRect.Bottom - o.theRect.Top);
  if (o.ObjectType == static_cast<uint8_t>(PlotObjectKind::Line) && o.ArrowHead != 0) {
    w = std::max(w, 1) + 5;
    h = std::max(h, 1) + 5;
  }
  return {std::max(w, 1), std::max(h, 1)};
}

bool MakeObjectGif(const DiagramModel& m, int index, const std::string& path) {
  if (index < 0 || static_cast<size_t>(index) >= m.ObjectList.size()) return false;
  // A copy of the object alone, moved to the picture's origin; the model's
  // own object is never touched.
  DiagramModel alone;
  DiagramObject obj = m.ObjectList[static_cast<size_t>(index)];
  obj.Rec.Selected = false;
  obj.Rec.WindowNo = 0;
  obj.InGroup = -1;
  const ObjectPictureSize size = ObjectPictureSizeOf(obj.Rec);
  SmallRect& r = obj.Rec.theRect;
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  // The shape's extent sits in the middle of the picture (an arrow's margin
  // shared by both ends); a line keeps its direction.
  const int dx = (size.width - std::abs(w)) / 2 - std::min(r.Left, r.Right);
  const int dy = (size.height - std::abs(h)) / 2 - std::min(r.Top, r.Bottom);
  r = {static_cast<int16_t>(r.Left + dx), static_cast<int16_t>(r.Top + dy), static_cast<int16_t>(r.Right + dx),
       static_cast<int16_t>(r.Bottom + dy)};
  if (obj.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::PolyLine)) {
    std::vector<CanvasPoint> pts = PlotObjectPoints(obj.Rec);
    int minX = 0, minY = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      if (i == 0 || pts[i].x < minX) minX = pts[i].x;
      if (i == 0 || pts[i].y < minY) minY = pts[i].y;
    }
    for (CanvasPoint& p : pts) p.x -= minX, p.y -= minY;
    PutPoints(obj.Rec, pts);
  }
  // A rectangle or ellipse is drawn with its outline centred on its edges; the
  // picture is the shape's size, so the shape is drawn inset by its pen width
  // to keep the whole outline inside the picture.
  const auto kind = static_cast<PlotObjectKind>(obj.Rec.ObjectType);
  if ((kind == PlotObjectKind::Box || kind == PlotObjectKind::Circle) && obj.Rec.Angle == 0) {
    DiagramDrawContext plain;
    plain.editMode = false;
    const int pen = std::max(1, ResolveObject(obj.Rec, plain, MainBlockValues()).lineStyle.pen.width);
    const int lead = pen / 2, trail = pen - lead;
    if (std::abs(w) > pen * 2 && std::abs(h) > pen * 2) {
      r.Left = static_cast<int16_t>(std::min(r.Left, r.Right) + lead);
      r.Top = static_cast<int16_t>(std::min(r.Top, r.Bottom) + lead);
      r.Right = static_cast<int16_t>(r.Left - lead + std::abs(w) - trail);
      r.Bottom = static_cast<int16_t>(r.Top - lead + std::abs(h) - trail);
    }
  }
  alone.ObjectList.push_back(std::move(obj));

  QImage img(size.width, size.height, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    QPainterPlotCanvas canvas(p, true);
    DiagramDrawContext ctx;
    ctx.editMode = false;
    ctx.toClip = true;
    DrawDiagramObjects(canvas, alone, 0, ctx, MainBlockValues());
  }
  // Eight bits: the drawn colours (a 6 x 6 x 6 cube when there are more than
  // 255), index 255 transparent.
  std::map<uint32_t, int> colours;
  bool many = false;
  for (int y = 0; y < img.height() && !many; ++y)
    for (int x = 0; x < img.width() && !many; ++x) {
      const QRgb c = img.pixel(x, y);
      if (qAlpha(c) < 128) continue;
      const uint32_t rgb = c & 0xFFFFFF;
      if (!colours.count(rgb)) {
        if (colours.size() == 255) many = true;
        else colours.emplace(rgb, static_cast<int>(colours.size()));
      }
    }
  PixelBuffer pb = PixelBuffer::Make(size.width, size.height, 8);
  pb.Palette.assign(256, 0xFFFFFF);
  if (many) {
    for (int i = 0; i < 216; ++i) pb.Palette[static_cast<size_t>(i)] = ((i / 36) * 51u << 16) | ((i / 6 % 6) * 51u << 8) | (i % 6) * 51u;
  } else {
    for (const auto& [rgb, i] : colours) pb.Palette[static_cast<size_t>(i)] = rgb;
  }
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qAlpha(c) < 128) {
        pb.Set(x, y, 255);
      } else if (many) {
        auto q = [](int v) { return (v + 25) / 51; };
        pb.Set(x, y, static_cast<uint32_t>(q(qRed(c)) * 36 + q(qGreen(c)) * 6 + q(qBlue(c))));
      } else {
        pb.Set(x, y, static_cast<uint32_t>(colours[c & 0xFFFFFF]));
      }
    }
  std::vector<uint8_t> gif;
  std::string reason;
  GifOptions go;
  go.transparentIndex = 255;
  go.minScreenWidth = 0;
  if (!EncodeGif(pb, gif, reason, go)) return false;
  return WriteFileBytes(path, gif, reason);
}

int UpdateDiagramPlotPictures(DiagramModel& m) {
  int renewed = 0;
  for (DiagramObject& o : m.ObjectList) {
    if (o.Rec.ObjectType != static_cast<uint8_t>(PlotObjectKind::Meta) || o.Rec.DiagPlotWindowNo <= 0) continue;
    PlotTab* tab = Plots().Tab(o.Rec.DiagPlotWindowNo);
    if (tab == nullptr) continue;
    std::string reason;
    std::vector<uint8_t> bytes = DiagramPlotPicture(*tab, reason);
    // A picture that can not be made keeps the one the object had.
    if (bytes.empty()) continue;
    o.Rec.aMetaSize = static_cast<int32_t>(bytes.size());
    o.Rec.Picture = std::move(bytes);
    ++renewed;
  }
  return renewed;
}

}  // namespace zor
