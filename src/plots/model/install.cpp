/*
 * Connects the global plot list to document reading and writing. Loading replaces all tabs with
 * those of the section, storing writes them out, and a document reset disposes of them.
 * InstallPlotModel hands the codec over and UninstallPlotModel takes it back.
 */
#include "plots/model/install.h"

#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "documents/doc_model.h"
#include "documents/section_codec.h"
#include "plots/model/plot_section.h"

#include "core/document_resets.h"

namespace zor {
namespace {

class PlotSections : public DocumentSectionCodec {
 public:
  bool Load(const std::vector<uint8_t>& bytes, double version, bool hasModeChar) override {
    PlotList& list = Plots();
    list.DisposeAll();
    PlotSectionOptions opt;
    opt.Version = version;
    opt.HasModeChar = hasModeChar;
    opt.TabStripHeight = list.TabStripHeight;
    PlotSectionResult res = ReadPlotSection(bytes.data(), bytes.size(), opt, list.Tabs);
    if (res.OldPlotNotRead) Alert(LoadMessage(kMsgOldPlotNotRead), kAlertError, true);
    // A failed read is reported with the tab it stopped at, yet Load still answers true and goes
    // on to select a tab.
    if (!res.Ok) {
      std::string where = "plot " + std::to_string(res.FailedTab) + " in " + FileNamePart(OpenDocument().FileName);
      if (where.size() > 120) where.resize(120);
      SetPlaceholder(1, "");
      SetPlaceholder(2, where);
      Alert(LoadMessage(kMsgUnexpectedReadError), -kAlertWarning, true);
    }
    list.Current = -1;
    list.Select(0);
    return true;
  }
  std::string StoreProblem() override { return PlotStoreProblem(Plots().Tabs); }
  bool Store(bool oldLayout, std::vector<uint8_t>& bytes) override {
    PlotList& list = Plots();
    // The current tab is freshened before writing. Freshen counts tabs from 1, Current from 0.
    if (list.CurrentTab()) list.Freshen(list.Current + 1);
    // No tabs: the document writes the section's empty form.
    if (list.Tabs.empty()) bytes.clear();
    else bytes = WritePlotSection(list.Tabs, oldLayout);
    return true;
  }
};

// Handed over by address, so it has static lifetime.
PlotSections g_sections;
bool g_resetAdded = false;

}  // namespace

void InstallPlotModel() {
  InstallDocumentSectionCodec(DocumentSection::Plots, &g_sections);
  // The reset stays registered after an uninstall, so the flag keeps a second install from adding
  // it twice.
  if (!g_resetAdded) {
    g_resetAdded = true;
    RegisterDocumentReset([] { Plots().DisposeAll(); });
  }
}

void UninstallPlotModel() {
  InstallDocumentSectionCodec(DocumentSection::Plots, nullptr);
  Plots().DisposeAll();
}

}  // namespace zor
