// libFuzzer entry: feeds arbitrary bytes to the document decoders (binary,
// library, compressed, text forms). Build with -DZOR_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>

#include "documents/doc_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::DocumentData d;
  std::string reason;
  zor::DecodeDocumentBytes(data, size, ".ZOR", d, reason);
  zor::DecodeDocumentBytes(data, size, ".ZOZ", d, reason);
  zor::DecodeDocumentBytes(data, size, ".LIB", d, reason);
  zor::DecodeDocumentBytes(data, size, ".XPT", d, reason);
  return 0;
}
