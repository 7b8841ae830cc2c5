// libFuzzer entry: feeds arbitrary bytes to the document decoders (binary,
// library, compressed, text forms), and the Diagram sections a binary
// document frames to the Diagram model's decoders.
#include <cstddef>
#include <cstdint>

#include "diagram/diagram_codec.h"
#include "documents/doc_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::DocumentData d;
  std::string reason;
  if (zor::DecodeDocumentBytes(data, size, ".ZOR", d, reason) &&
      (!d.Opaque.Diagram.empty() || !d.Opaque.DiagramObjects.empty())) {
    zor::DiagramModel m;
    zor::DiagramReadOptions opt;
    opt.Version = d.Opaque.FormatVersion;
    std::string why;
    zor::DecodeDiagramSection(d.Opaque.Diagram, opt, m, why);
    zor::DecodeDiagramObjects(d.Opaque.DiagramObjects, opt, m, why);
    zor::EncodeDiagramSection(m, false);
    zor::EncodeDiagramObjects(m, true);
  }
  zor::DecodeDocumentBytes(data, size, ".ZOZ", d, reason);
  zor::DecodeDocumentBytes(data, size, ".LIB", d, reason);
  zor::DecodeDocumentBytes(data, size, ".XPT", d, reason);
  return 0;
}
