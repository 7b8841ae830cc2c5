// The sections of the binary document that later subsystems own: the plots,
// the Diagram's items, the string list of its drop-down texts, and the
// Diagram's graphic objects (among them the Report window's text object).
//
// The document code frames each section: it walks the stored records,
// checking every size, to find where the section ends, and keeps the
// section's bytes with the version of their layout (OpaqueSections,
// doc_model.h). The subsystem that owns a section installs a codec for it at
// start-up; the codec takes the bytes into the subsystem's model when a
// document is opened and gives the model back as bytes when one is saved. The
// default codec takes nothing: the bytes stay opaque, kept as read and written
// back unchanged, and a document that holds none gets the section's empty
// form. The document code never includes the subsystems that own the sections.
//
// How to use it (the plot subsystem, at start-up):
//   class PlotSections : public DocumentSectionCodec { ... };
//   InstallDocumentSectionCodec(DocumentSection::Plots, &plotSections);
// A section's owner resets its model through core/document_resets.h; the codec
// only moves bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

enum class DocumentSection { Plots, Diagram, StringList, DiagramObjects };
inline constexpr DocumentSection kDocumentSections[] = {DocumentSection::Plots, DocumentSection::Diagram,
                                                        DocumentSection::StringList,
                                                        DocumentSection::DiagramObjects};

class DocumentSectionCodec {
 public:
  virtual ~DocumentSectionCodec() = default;
  // Opening a document, once the whole file was read and the document was
  // emptied: the section's bytes as stored, in the layout of file version
  // `version` (not called when the document holds no such section);
  // hasModeChar is false for the oldest files, whose header carries no mode
  // character. Answers true when the owner took them into its model; the
  // document then keeps no copy. Default: false (the document keeps the bytes
  // opaque).
  virtual bool Load(const std::vector<uint8_t>& /*bytes*/, double /*version*/, bool /*hasModeChar*/) {
    return false;
  }
  // Saving: the section as the owner's model holds it, in the older layout
  // when oldLayout, into bytes (left empty when the model holds nothing: the
  // empty form is written). Answers false when the owner has no model of the
  // section. Default: false (the kept bytes, or the empty form, are written).
  virtual bool Store(bool /*oldLayout*/, std::vector<uint8_t>& /*bytes*/) { return false; }
  // Before a save: why the owner's model cannot be written in the section's
  // fields (a count past its 16-bit field, with the limit), or empty. A save
  // that meets a reason stops and leaves the old file. Default: none.
  virtual std::string StoreProblem() { return {}; }
  // A document was read whole (not merged, not a library): every section is
  // in its model and the variables hold their stored values. Default: nothing.
  virtual void Loaded() {}
};

// The codec of a section; never null (the opaque default until replaced).
DocumentSectionCodec& SectionCodec(DocumentSection s);
// nullptr restores the opaque default for the section.
void InstallDocumentSectionCodec(DocumentSection s, DocumentSectionCodec* codec);

}  // namespace zor
