/*
 * Keeps one codec pointer for each DocumentSection, indexed by its enum value; an installed codec
 * stays the caller's and must outlive its use here.
 */
#include "documents/section_codec.h"

#include <array>
#include <cstddef>

namespace zor {
namespace {

DocumentSectionCodec g_opaque;
std::array<DocumentSectionCodec*, 4> g_codecs{&g_opaque, &g_opaque, &g_opaque, &g_opaque};

}  // namespace

DocumentSectionCodec& SectionCodec(DocumentSection s) { return *g_codecs[static_cast<size_t>(s)]; }

void InstallDocumentSectionCodec(DocumentSection s, DocumentSectionCodec* codec) {
  g_codecs[static_cast<size_t>(s)] = codec ? codec : &g_opaque;
}

}  // namespace zor
