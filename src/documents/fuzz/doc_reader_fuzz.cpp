// libFuzzer entry: feeds arbitrary bytes to the document decoders (binary,
// library, compressed, text forms), the Diagram sections a binary document
// frames to the Diagram model's decoders, and the rich-text reader, whose own
// output must read back to the model it came from. Build with -DZOR_FUZZ=ON
// and clang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagram/diagram_codec.h"
#include "documents/doc_io.h"
#include "documents/rich_text.h"

namespace {

void RichTextRoundTrip(std::string_view rtf) {
  zor::RichText block;
  std::string reason;
  if (!zor::ReadRichText(rtf, block, reason)) return;
  zor::RichText again;
  const std::string ours = zor::FormatRichText(block.paragraphs);
  if (!zor::ReadRichText(ours, again, reason) || !(again.paragraphs == block.paragraphs)) __builtin_trap();
}

}  // namespace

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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RichTextRoundTrip(bytes);
  // Mutated documents rarely start an RTF header: give their bytes one.
  if (bytes.substr(0, 5) != "{\\rtf") RichTextRoundTrip("{\\rtf1 " + std::string(bytes) + "}");
  return 0;
}
