#include "documents/doc_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "documents/doc_binary.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/directives.h"
#include "equations/compiler.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {

double VersionNumberOf(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = '.';
  return std::strtod(t.c_str(), nullptr) + 0.0001;
}

double ProgramDocumentVersion() { return VersionNumberOf(kDocumentProgramVersion); }

namespace {
// No writer but the document's own save replaces the open document's file
// (core/paths.h).
[[maybe_unused]] const bool g_documentFileKept =
    (InstallOpenDocumentFile([] { return OpenDocument().FileName; }), true);
}  // namespace

OpenDocumentState& OpenDocument() {
  static OpenDocumentState s = [] {
    OpenDocumentState d;
    d.OptionsBlock = DefaultOptionsBlock();
    d.CustomColors = DefaultCustomColors();
    d.Windows.Slots.assign(kLoopedWindowSlots, WindowPlacementRec{});
    return d;
  }();
  return s;
}

const std::string& EquationsPassword() { return OpenDocument().Password; }

std::array<uint8_t, kOptionsBlockSize> DefaultOptionsBlock() {
  ByteWriter w;
  w.Bool(false);   // minimise
  w.I16(0);        // objective variable
  w.I16(400);      // function calls
  w.Extended(1e-4);
  w.I16(0);        // independent variables
  w.Zeros(20);
  w.I16(2);        // method
  w.Bool(false);   // stop on error
  w.U8(2);         // mutation-rate slider
  w.I16(1);        // packed population and generations
  w.I32(32);       // population
  w.I32(128);      // generations
  w.Zeros(kOptionsBlockSize - w.size());
  std::array<uint8_t, kOptionsBlockSize> a{};
  std::memcpy(a.data(), w.data().data(), a.size());
  return a;
}

std::vector<std::string> DefaultCustomColors() {
  std::vector<std::string> c;
  for (char l = 'A'; l <= 'P'; ++l) c.push_back(std::string("Color") + l + "=FFFFFF");
  return c;
}

namespace {

const std::array<uint8_t, kBlockHeadSize>* StoredHead(const std::string& uc) {
  for (const auto& [name, head] : OpenDocument().SubprogramHeads)
    if (name == uc) return &head;
  return nullptr;
}

void RebuildNameHash(BlockRec& b) {
  b.VarNameHash.assign(kBlockHashSlots + 1, 0);
  ResetNameIndex(b);
  b.ArrayBaseIndex.clear();
  b.ArrayTemplateIndex.clear();
  b.ArrayIndexCovered = 0;
  for (int k = 1; k <= b.NVars(); ++k) {
    int slot = VariableHashSlot(b, b.Var(k).UCName);
    if (slot > 0 && b.VarNameHash[static_cast<size_t>(slot)] == 0) b.VarNameHash[static_cast<size_t>(slot)] = k;
  }
}

}  // namespace

DocumentData CaptureDocument() {
  const OpenDocumentState& o = OpenDocument();
  DocumentData d;
  d.Complex = MainBlock().doComplex || FormatInfo().doComplex;
  d.Usingj = FormatInfo().Usingj;
  d.Equations = Editor().Text();
  // The header names the convention the text is read back in: the one the
  // text states, else the user's, which is the one a text that states none
  // is opened in. (Not the one in effect: a file the text includes may have
  // switched it, and the reader would then convert the text away from the
  // convention the include puts back.)
  d.FileDecimalSeparator = UserDecimalSeparator();
  TakeStatedDecimalSeparator(d);
  d.Highlights = Editor().Highlights();
  d.Password = o.Password;
  d.NoUnitCheck = NoUnitCheckList();
  d.Units = UnitInfo();
  d.Stop = StopCriteria();
  d.Stop.logMaxConditionNumber = FormatInfo().ConditionNumberMaxExp;
  d.DefaultVars = DefaultVarInfo();
  d.MainVariables = MainBlock().Variable;
  // A string variable's value travels in the string-value section; its
  // record holds the value and guess every reader gives it (1).
  for (VariableRec& v : d.MainVariables)
    if (v.isStringVar) v.Value = v.Guess = 1.0;
  d.Opaque = o.Opaque;
  for (int k = 1; k <= 4; ++k) {
    for (const auto& t : TableList(k))
      if (t) d.Tables.Lists[static_cast<size_t>(k - 1)].push_back(std::make_shared<TableRec>(*t));
    d.Tables.Current[static_cast<size_t>(k - 1)] = std::max(1, CurrentTableID(k));
  }
  d.OptionsBlock = o.OptionsBlock;
  d.Windows = o.Windows;
  if (d.Windows.Slots.empty()) d.Windows.Slots.assign(kLoopedWindowSlots, WindowPlacementRec{});
  d.Windows.Slots[0].D = FormatInfo().ConditionNumberMaxExp;
  d.Uncertainty = o.Uncertainty;
  d.Integral = IntegralStepSettings();
  d.CustomColors = o.CustomColors;
  d.RoutineParameters = RoutineParInfoToSave();
  const auto& blocks = Blocks().blocks;
  for (size_t i = 1; i < blocks.size(); ++i) {
    const BlockRec* b = blocks[i].get();
    if (!b || b->isExternal) continue;
    const auto* head = StoredHead(b->UCName);
    if (!b->inEqnWindow && head == nullptr) continue;
    SubprogramData s;
    s.Name = b->Name;
    if (head) s.Head = *head;
    s.Head[33] = b->HasColon ? 1 : 0;
    s.Head[34] = b->AppendtoMain ? 1 : 0;
    s.Variables = b->Variable;
    for (VariableRec& v : s.Variables)
      if (v.isStringVar) v.Value = v.Guess = 1.0;
    d.Subprograms.push_back(std::move(s));
  }
  d.HasStringValues = true;
  for (const VariableRec& v : MainBlock().Variable)
    d.StringValues.push_back(v.isStringVar ? StringByIndex(static_cast<int>(v.Value)) : std::string());
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BlockRec* b = blocks[i].get();
    if (!b || b->VarInfoEqnList.empty()) continue;
    if (i > 0 && (b->isExternal || (!b->inEqnWindow && StoredHead(b->UCName) == nullptr))) continue;
    VarInfoListData l;
    l.LineCount = static_cast<int32_t>(b->VarInfoEqnList.size());
    l.BlockName = i == 0 ? "MAIN" : b->UCName;
    l.Text = JoinLines(b->VarInfoEqnList);
    d.VarInfoLists.push_back(std::move(l));
  }
  d.Version = ProgramDocumentVersion();
  d.Incomplete = o.Incomplete;
  return d;
}

void CommitDocument(DocumentData&& d) {
  OpenDocumentState& o = OpenDocument();
  const double V = d.Version;
  Editor().SetTextWithHighlights(d.Equations, d.Highlights);
  // The imaginary unit stored with a document that does not compute in
  // complex numbers means nothing: the user's choice stays.
  FormatInfo().doComplex = d.Complex;
  if (d.Complex) FormatInfo().Usingj = d.Usingj;
  MainBlock().doComplex = d.Complex;
  if (d.Complex) SyncImaginaryUnit();
  UnitInfo() = d.Units;
  StopCriteria() = d.Stop;
  if (V > 7.474 && d.Stop.logMaxConditionNumber > 0)
    FormatInfo().ConditionNumberMaxExp = d.Stop.logMaxConditionNumber;
  if (V > 7.027 && !d.Windows.Slots.empty()) {
    int c = d.Windows.Slots[0].D;
    FormatInfo().ConditionNumberMaxExp = static_cast<int16_t>(c >= 4 && c <= 35 ? c : 7);
  }
  if (V > 0 && V < 6.151 && FormatInfo().doBitmapPlotCopy >= 1) FormatInfo().doBitmapPlotCopy = 2;
  DefaultVarInfo() = d.DefaultVars;
  IntegralStepSettings() = d.Integral;

  BlockRec& main = MainBlock();
  main.Variable = std::move(d.MainVariables);
  RebuildNameHash(main);
  if (d.HasStringValues) {
    for (int k = 1; k <= main.NVars(); ++k) {
      VariableRec& v = main.Var(k);
      if (v.isStringVar && static_cast<size_t>(k - 1) < d.StringValues.size()) {
        v.Value = InternString(d.StringValues[static_cast<size_t>(k - 1)]);
        v.HoldValue = v.Value;
      }
    }
  }
  for (int k = 1; k <= 4; ++k) {
    const auto& list = d.Tables.Lists[static_cast<size_t>(k - 1)];
    for (const auto& t : list) AddTable(k, std::make_unique<TableRec>(*t));
    if (!list.empty()) SelectTable(k, d.Tables.Current[static_cast<size_t>(k - 1)]);
  }
  o.SubprogramHeads.clear();
  for (SubprogramData& s : d.Subprograms) {
    BlockRec& b = FindOrAddDocumentBlock(s.Name);
    b.Name = s.Name;
    b.UCName = UpperName(s.Name);
    b.HasColon = s.Head[33] != 0;
    b.AppendtoMain = s.Head[34] != 0;
    b.inEqnWindow = false;
    b.Variable = std::move(s.Variables);
    RebuildNameHash(b);
    o.SubprogramHeads.emplace_back(b.UCName, s.Head);
  }
  // The stored tables' numbers are in the document's unit system: a switch
  // after opening keeps them headed in its units (HeldColumnUnits). A
  // library loaded into the document leaves the document's tables alone.
  if (!ActiveRun().LoadingLibrary)
    for (int k : {kTableParametric, kTableIntegral})
      for (const auto& t : TableList(k))
        if (t) RecordFilledUnits(k, *t);
  for (const VarInfoListData& l : d.VarInfoLists) {
    for (auto& b : Blocks().blocks) {
      if (!b) continue;
      const bool isMain = b.get() == &main;
      if ((isMain && l.BlockName == "MAIN") || (!isMain && b->UCName == l.BlockName)) {
        b->VarInfoEqnList = l.Text.empty() ? std::vector<std::string>() : SplitLinesAtCrOrLf(l.Text, true);
        break;
      }
    }
  }
  o.Password = d.Password;
  // A stored password means the equations were saved protected.
  if (!ActiveRun().LoadingLibrary) Editor().SetReadOnly(!d.Password.empty());
  o.WorkingFolder = d.WorkingFolder;
  NoUnitCheckList() = d.NoUnitCheck;
  o.OptionsBlock = d.OptionsBlock;
  o.Windows = d.Windows;
  o.LastActiveWindow = d.Windows.ActiveWindow;
  o.Uncertainty = d.Uncertainty;
  o.CustomColors = d.CustomColors;
  TakeRoutineParInfo(d.RoutineParameters, ActiveRun().LoadingLibrary);
  o.HasStringValues = d.HasStringValues;
  o.StringValues = d.StringValues;
  o.Opaque = std::move(d.Opaque);
  // The sections whose owners take them are no longer kept here.
  if (!o.Opaque.Empty()) {
    bool kept = false;
    for (DocumentSection s : kDocumentSections) {
      std::vector<uint8_t>& bytes = o.Opaque.Bytes(s);
      if (!bytes.empty() && SectionCodec(s).Load(bytes, o.Opaque.FormatVersion, o.Opaque.HasModeChar)) bytes.clear();
      // A layout older than any this program writes cannot be written back.
      if (!bytes.empty() && o.Opaque.FormatVersion < kOldFormatNumber) {
        bytes.clear();
        d.Incomplete = true;
      }
      kept = kept || !bytes.empty();
    }
    if (!kept) o.Opaque = OpaqueSections{};
  }
  o.Incomplete = d.Incomplete;
  o.FileDecimalSeparator = d.FileDecimalSeparator;
  o.DocumentVersion = V;
}

}  // namespace zor
