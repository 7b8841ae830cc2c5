#include "diagram/install.h"

#include <string>

#include "app/shell_state.h"
#include "app/variable_references.h"
#include "core/binio.h"
#include "core/document_resets.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "diagram/diagram_codec.h"
#include "diagram/modes.h"
#include "diagram/run_items.h"
#include "diagram/web_form.h"
#include "documents/doc_binary.h"
#include "documents/doc_model.h"
#include "documents/section_codec.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "plots/model/plot_list.h"
#include "plots/window/plot_window_hosts.h"

namespace zor {
namespace {

// Whether the open document's Diagram sections are held by the model: a
// section that failed to read stays as stored bytes, and so do the others.
// Mutable state of the one open document, as the model itself.
bool g_declined = false;

void ReportUnreadable(const std::string& why) {
  std::string where = "the Diagram of " + FileNamePart(OpenDocument().FileName) + " (" + why + ")";
  if (where.size() > 160) where.resize(160);
  SetPlaceholder(1, "");
  SetPlaceholder(2, where);
  Alert(LoadMessage(kMsgUnexpectedReadError), -kAlertWarning, true);
}

class DiagramSectionCodec : public DocumentSectionCodec {
 public:
  bool Load(const std::vector<uint8_t>& bytes, double version, bool /*hasModeChar*/) override {
    DiagramModel& m = TheDiagram();
    ResetDiagram(m);
    g_declined = false;
    DiagramReadOptions opt;
    opt.Version = version;
    opt.PlotTabs = Plots().Count();
    std::string why;
    if (!DecodeDiagramSection(bytes, opt, m, why)) {
      g_declined = true;
      ReportUnreadable(why);
      return false;
    }
    // Files without an objects section: the backgrounds become pictures now.
    if (version < 4.43) ConvertOldBackgrounds(m);
    return true;
  }
  // The inputs show the values read for their variables; drop-downs that
  // showed another entry switch to the stored one.
  void Loaded() override {
    if (g_declined) return;
    DiagramEdit() = DiagramEditBox{};  // a box of the previous document holds nothing to store
    NameItemsByStoredNumbers(TheDiagram());
    UpdateInputs(TheDiagram());
  }
  std::string StoreProblem() override { return g_declined ? std::string() : DiagramStoreProblem(TheDiagram()); }
  bool Store(bool oldLayout, std::vector<uint8_t>& bytes) override {
    if (g_declined) return false;
    bytes = EncodeDiagramSection(TheDiagram(), oldLayout);
    ByteWriter empty;
    WriteEmptyDiagram(empty, oldLayout);
    if (bytes == empty.data()) bytes.clear();
    return true;
  }
};

class StringListCodec : public DocumentSectionCodec {
 public:
  bool Load(const std::vector<uint8_t>& /*bytes*/, double /*version*/, bool /*hasModeChar*/) override {
    return !g_declined;
  }
  bool Store(bool /*oldLayout*/, std::vector<uint8_t>& bytes) override {
    if (g_declined) return false;
    bytes.clear();  // the empty form: one entry, empty
    return true;
  }
};

class ObjectsCodec : public DocumentSectionCodec {
 public:
  bool Load(const std::vector<uint8_t>& bytes, double version, bool /*hasModeChar*/) override {
    if (g_declined) return false;
    DiagramModel& m = TheDiagram();
    DiagramReadOptions opt;
    opt.Version = version;
    opt.PlotTabs = Plots().Count();
    std::string why;
    int dropped = 0;
    if (!DecodeDiagramObjects(bytes, opt, m, why, &dropped)) {
      g_declined = true;
      ResetDiagram(m);
      ReportUnreadable(why);
      return false;
    }
    if (dropped > 0) ErrorBeep();
    ConvertOldBackgrounds(m);
    return true;
  }
  bool Store(bool oldLayout, std::vector<uint8_t>& bytes) override {
    if (g_declined) return false;
    bytes = EncodeDiagramObjects(TheDiagram(), oldLayout, Plots().Count());
    ByteWriter empty;
    WriteEmptyDiagramObjects(empty, oldLayout);
    if (bytes == empty.data()) bytes.clear();
    return true;
  }
};

class DiagramInputsService : public DiagramService {
 public:
  bool Visible() override { return TheDiagram().MainVisible; }
  void CollectInputs() override {
    DiagramInputModel& view = DiagramInputs();
    FillDiagramInputs(TheDiagram(), view);
    // Every compile of a calculation takes the inputs of a shown Diagram; the
    // compiles that only learn the variables (a new table, Check Units, Purge)
    // do not, and a table run takes them when "Use input from Diagram" is on.
    const RunContext& run = ActiveRun();
    view.TakesInputs = !(run.NewTableCompiling || run.CheckUnitsCompiling || run.PurgeVariablesRunning) &&
                       (!run.TableRunsBusy || UseDiagramInput);
    view.UpdateRunning = Shell().DiagramUpdating;
    DiagramService::CollectInputs();
  }
  void Compiled() override {
    // Only a calculation of the document's own equations tells of them.
    const RunContext& run = ActiveRun();
    if (run.NewTableCompiling || run.CheckUnitsCompiling || run.PurgeVariablesRunning) return;
    NameGoneOutputs(TheDiagram());
  }
};

class DiagramReferences : public VariableReferenceHolder {
 public:
  void CollectReferences(std::vector<int>& varNos) const override { CollectDiagramReferences(TheDiagram(), varNos); }
  void Renumber(const std::vector<int>& map) override { RenumberDiagramReferences(TheDiagram(), map); }
};

class DiagramPlotButtons : public PlotButtonHost {
 public:
  void DeletePlotButtons(int number) override { DeleteDiagramPlotButtons(TheDiagram(), number); }
  void RenumberPlotButtons(const std::vector<int>& oldNumbers) override {
    RenumberDiagramPlotButtons(TheDiagram(), oldNumbers);
  }
};

// The installed services live for the process, as the model they serve.
DiagramSectionCodec g_diagram;
StringListCodec g_strings;
ObjectsCodec g_objects;
DiagramInputsService g_service;
DiagramReferences g_references;
DiagramPlotButtons g_plotButtons;
bool g_resetAdded = false;  // the reset step is added once per process

}  // namespace

void InstallDiagramModel() {
  InstallDocumentSectionCodec(DocumentSection::Diagram, &g_diagram);
  InstallDocumentSectionCodec(DocumentSection::StringList, &g_strings);
  InstallDocumentSectionCodec(DocumentSection::DiagramObjects, &g_objects);
  InstallDiagramService(&g_service);
  AddVariableReferenceHolder(&g_references);
  InstallPlotButtons(&g_plotButtons);
  InstallWebFormWriter(&DiagramWebFormWriter());
  if (!g_resetAdded) {
    g_resetAdded = true;
    RegisterDocumentReset([] {
      g_declined = false;
      ResetDiagram(TheDiagram());
    });
  }
}

void UninstallDiagramModel() {
  InstallDocumentSectionCodec(DocumentSection::Diagram, nullptr);
  InstallDocumentSectionCodec(DocumentSection::StringList, nullptr);
  InstallDocumentSectionCodec(DocumentSection::DiagramObjects, nullptr);
  InstallDiagramService(nullptr);
  RemoveVariableReferenceHolder(&g_references);
  InstallPlotButtons(nullptr);
  InstallWebFormWriter(nullptr);
  g_declined = false;
  ResetDiagram(TheDiagram());
}

}  // namespace zor
