/*
 * Turns copied plot texts and objects into clipboard byte streams and back. The encoder fills one
 * writer: the counts and texts come first and are copied out as the text block, then the object
 * records follow and the whole buffer becomes the object block. Both decoders begin with
 * ReadTexts, which leaves the reader at the first object record, so the text decoder can stop
 * there while the object decoder carries on. Encoder and decoder share the same filter of kinds
 * and the same fixed record sizes, which have to stay in step.
 */
#include "plots/tools/plot_clipboard.h"

#include "core/binio.h"

namespace zor {

namespace {

// Largest picture the stream may carry (as the document reader allows).
constexpr int32_t kMaxClipPictureBytes = 64 * 1024 * 1024;

bool Drawable(uint8_t kind) {
  switch (static_cast<PlotObjectKind>(kind)) {
    case PlotObjectKind::Line:
    case PlotObjectKind::Box:
    case PlotObjectKind::Circle:
    case PlotObjectKind::Meta:
    case PlotObjectKind::PolyLine: return true;
    default: return false;
  }
}

// A picture without bytes would be stored with size 0, and the decoder refuses the whole stream
// for that, so it is dropped before it is counted.
bool Writable(const PlotObject& o) {
  if (!Drawable(o.ObjectType)) return false;
  return o.ObjectType != static_cast<uint8_t>(PlotObjectKind::Meta) || !o.Picture.empty();
}

// The decoder steps by fixed sizes, so a longer record is cut and a shorter one filled up with
// zeros.
void PutRecord(ByteWriter& w, const std::vector<uint8_t>& rec, size_t size) {
  if (rec.size() >= size) {
    w.Bytes(rec.data(), size);
  } else {
    w.Bytes(rec.data(), rec.size());
    w.Zeros(size - rec.size());
  }
}

// Reads the counts and the texts; nullopt when malformed.
std::optional<std::vector<PlotText>> ReadTexts(ByteReader& r, int32_t& nO) {
  const int32_t nT = r.I32();
  nO = r.I32();
  // The object count is only checked for its sign here, because a text block may state objects
  // that it does not carry.
  if (!r.ok() || nT < 0 || nO < 0) return std::nullopt;
  // Dividing avoids an overflowing product and bounds the reserve below: with 508 bytes left and
  // 408 per record, a count of 2 fails.
  if (static_cast<size_t>(nT) > r.remaining() / kPlotTextRecSize) return std::nullopt;
  std::vector<PlotText> texts;
  texts.reserve(static_cast<size_t>(nT));
  uint8_t rec[kPlotTextRecSize];
  for (int32_t i = 0; i < nT; ++i) {
    if (!r.Bytes(rec, sizeof rec)) return std::nullopt;
    PlotText t = DecodePlotText(rec, sizeof rec);
    t.Selected = false;
    texts.push_back(std::move(t));
  }
  return texts;
}

}  // namespace

PlotClipboardBlocks EncodePlotClipboard(const PlotClipItems& items) {
  PlotClipboardBlocks out;
  int32_t nO = 0;
  // This count precedes the records, so it must use the same test as the writing loop below.
  for (const PlotObject& o : items.Objects) nO += Writable(o) ? 1 : 0;
  const auto nT = static_cast<int32_t>(items.Texts.size());
  if (nT == 0 && nO == 0) return out;
  ByteWriter w;
  w.I32(nT);
  w.I32(nO);
  for (const PlotText& t : items.Texts) PutRecord(w, EncodePlotText(t, t.theText), kPlotTextRecSize);
  // This is a copy because the writer goes on to collect the objects.
  if (nT > 0) out.Texts = w.data();
  if (nO == 0) return out;
  for (const PlotObject& src : items.Objects) {
    if (!Writable(src)) continue;
    PlotObject o = src;
    o.HasMembers = false;
    const bool poly = o.ObjectType == static_cast<uint8_t>(PlotObjectKind::PolyLine);
    const bool pict = o.ObjectType == static_cast<uint8_t>(PlotObjectKind::Meta);
    o.aMetaSize = pict ? static_cast<int32_t>(o.Picture.size()) : 0;
    // One count out of range would make the decoder reject everything, so 600 becomes 500 and -3
    // becomes 0.
    if (poly && (o.NPts < 0 || o.NPts > kMaxPolylinePoints)) o.NPts = o.NPts < 0 ? 0 : kMaxPolylinePoints;
    PutRecord(w, EncodePlotObject(o), kPlotObjectRecSize);
    if (poly) {
      std::vector<uint8_t> pts = o.Points;
      // The block has its full size whatever NPts says; missing points are zeros.
      pts.resize(kPolylinePointBytes, 0);
      w.Bytes(pts.data(), pts.size());
    } else if (pict) {
      w.Bytes(o.Picture.data(), o.Picture.size());
    }
  }
  out.Objects = std::move(w.data());
  return out;
}

std::optional<std::vector<PlotText>> DecodePlotClipboardTexts(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  int32_t nO = 0;
  return ReadTexts(r, nO);
}

std::optional<std::vector<PlotObject>> DecodePlotClipboardObjects(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  int32_t nO = 0;
  if (!ReadTexts(r, nO)) return std::nullopt;
  // Each object takes at least its record.
  if (static_cast<size_t>(nO) > r.remaining() / kPlotObjectRecSize) return std::nullopt;
  std::vector<PlotObject> objects;
  objects.reserve(static_cast<size_t>(nO));
  uint8_t rec[kPlotObjectRecSize];
  for (int32_t i = 0; i < nO; ++i) {
    if (!r.Bytes(rec, sizeof rec)) return std::nullopt;
    PlotObject o = DecodePlotObject(rec, sizeof rec);
    if (!Drawable(o.ObjectType)) return std::nullopt;
    o.HasMembers = false;
    o.Selected = false;
    o.Points.clear();
    o.Picture.clear();
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    if (kind == PlotObjectKind::PolyLine) {
      if (o.NPts < 0 || o.NPts > kMaxPolylinePoints) return std::nullopt;
      o.Points.resize(kPolylinePointBytes);
      if (!r.Bytes(o.Points.data(), o.Points.size())) return std::nullopt;
      if (o.SelectedPt < 0 || o.SelectedPt > o.NPts) o.SelectedPt = 0;
    } else {
      o.NPts = 0;
      o.SelectedPt = 0;
    }
    if (kind == PlotObjectKind::Meta) {
      // The size is checked before the resize, so a wrong value cannot cause a huge allocation.
      if (o.aMetaSize < 1 || o.aMetaSize > kMaxClipPictureBytes ||
          static_cast<size_t>(o.aMetaSize) > r.remaining())
        return std::nullopt;
      o.Picture.resize(static_cast<size_t>(o.aMetaSize));
      if (!r.Bytes(o.Picture.data(), o.Picture.size())) return std::nullopt;
    } else {
      o.aMetaSize = 0;
    }
    objects.push_back(std::move(o));
  }
  return objects;
}

}  // namespace zor
