// The Function Information model's picture libraries and value lists
// (categories 6..8) and where its help, View Code and Fluid Info buttons lead.
#include <algorithm>

#include "app/userlib/outside_loader.h"
#include "core/catalogue.h"
#include "core/model.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "windows/equations/funcinfo/funcinfo.h"

namespace zor {

// Turns the selection in the picture and value-list categories into an example call, and any
// selection into a help, code or substance request. ShowPictureKind sets the library kind and
// loads the first table through SelectTable; from there ShowPicture derives the example and the
// file to view from the sub menu and picture position. The kind sits behind a reference outside
// the model, so it has to be set before the table lists are read. HelpFor, ViewCode and
// SubstanceInfo are const: they read the selection and return a FuncInfoHelp, a default one when
// there is nothing to open.
int& RememberedPicLibKind();

namespace {

constexpr int kTopicFunctions = 36;
constexpr int kTopicIncompressible = 397;
constexpr int kTopicCurveFit = 483;
constexpr int kTopicNasa = 590;

FuncInfoHelp Topic(int topic) {
  FuncInfoHelp h;
  h.What = FuncInfoHelp::Kind::Topic;
  h.Topic = topic;
  return h;
}

FuncInfoHelp Window(std::string file, std::string func, bool libFile = false) {
  FuncInfoHelp h;
  h.What = FuncInfoHelp::Kind::Window;
  h.FileName = std::move(file);
  h.FuncName = std::move(func);
  h.LibFile = libFile;
  return h;
}

// A help file with its topic number replaced by the first topic (the index).
std::string FirstTopic(std::string file) {
  // At most ten characters after '@' are replaced, so "a.chm@250" (at = 5, three characters left)
  // becomes "a.chm@1". A name without '@' comes back unchanged.
  const size_t at = file.find('@');
  if (at == std::string::npos) return file;
  file.replace(at + 1, std::min<size_t>(10, file.size() - at - 1), "1");
  return file;
}

// The help file registered with a routine of a routine library ("" none).
std::string RoutineHelpFile(const std::string& name, bool function) {
  // Only the wanted name is upper-cased, so a registered name matches only if it is stored in
  // upper case. The function flag keeps a function and a procedure of the same name apart.
  for (const LoadedRoutine& r : LoadedRoutines())
    if (r.Function == function && r.Name == UpperCase(name)) return r.HelpFile;
  return {};
}

// A library file's own help file: shown by the viewer when it has one, else
// the help text inside the library file.
FuncInfoHelp LibraryHelp(const std::string& libraryFile, const std::string& name) {
  // Both paths are upper-cased, so a difference in case still matches. A help file name shorter
  // than three characters counts as none and falls through to the library file's own text.
  for (const LibraryFileEntry& e : LibraryFiles())
    if (UpperCase(e.Path) == UpperCase(libraryFile) && e.HelpFile.size() >= 3) return Window(e.HelpFile, name);
  return Window(libraryFile, name, true);
}

}  // namespace

bool FuncInfoModel::PictureKindAvailable(int kind) const {
  // The range test has to come first, as it guards the index into Kinds.
  return kind >= 1 && kind <= 3 && !tables_.Kinds[static_cast<size_t>(kind)].empty();
}

int FuncInfoModel::PicLibKind() const { return RememberedPicLibKind(); }

const TocEntry* FuncInfoModel::CurrentTable() const {
  // table_ is a position in the sorted list of the current kind, not a lasting key, so it means
  // something only together with PicLibKind().
  const std::vector<const TocEntry*> names = tables_.Sorted(PicLibKind());
  return table_ >= 0 && table_ < static_cast<int>(names.size()) ? names[static_cast<size_t>(table_)] : nullptr;
}

void FuncInfoModel::ShowPictureKind() {
  // Categories 6, 7 and 8 become kinds 1, 2 and 3.
  RememberedPicLibKind() = static_cast<int>(category_) - 5;
  example_.clear();
  viewEnabled_ = false;
  viewFile_.clear();
  // SelectTable returns before setting table_ when the kind has no tables, so the old position is
  // dropped here.
  table_ = 0;
  SelectTable(0);
}

void FuncInfoModel::SelectTable(int index) {
  const std::vector<const TocEntry*> names = tables_.Sorted(PicLibKind());
  // The old contents go before the index is checked, so an index out of range leaves neither
  // pictures nor values behind.
  pictures_ = PictureLibrary{};
  values_ = ValueList{};
  subMenu_ = picturePos_ = 0;
  example_.clear();
  if (index < 0 || index >= static_cast<int>(names.size())) return;
  table_ = index;
  const TocEntry& t = *names[static_cast<size_t>(index)];
  if (t.ValueList()) {
    // A value list has no example until SelectValueRow picks a row.
    values_ = ReadValueList(t.Folder, t.Name);
    return;
  }
  pictures_ = ReadPictureLibrary(t.Folder, t.Name);
  ShowPicture();
  // Runs after ShowPicture so that the first entry's name replaces the one set there, and is set
  // even when the first sub menu shows no picture.
  if (!pictures_.Entries.empty()) viewFile_ = pictures_.Entries.front().Name;
}

void FuncInfoModel::SelectSubMenu(int index) {
  if (index < 0 || index >= static_cast<int>(pictures_.SubMenus.size())) return;
  // A separator line is passed over to the next line.
  if (pictures_.SubMenus[static_cast<size_t>(index)].rfind('-', 0) == 0 &&
      index + 1 < static_cast<int>(pictures_.SubMenus.size()))
    ++index;
  // The step over a separator is taken once, so of two separators in a row the second is selected.
  subMenu_ = index;
  picturePos_ = 0;
  ShowPicture();
}

void FuncInfoModel::SetPicturePosition(int position) {
  // std::clamp requires that PictureScrollMax() is not below 0.
  picturePos_ = std::clamp(position, 0, PictureScrollMax());
  ShowPicture();
}

const PicInfo* FuncInfoModel::ShownPicture() const {
  // The bound check also lets a library without sub menus through, where subMenu_ is 0 and there
  // is no line to test.
  if (subMenu_ < static_cast<int>(pictures_.SubMenus.size()) &&
      IsSeparatorSubMenu(pictures_.SubMenus[static_cast<size_t>(subMenu_)]))
    return nullptr;
  return GetPicInfo(pictures_, picturePos_, subMenu_);
}

std::string FuncInfoModel::PictureCaption() const {
  const PicInfo* p = ShownPicture();
  return p ? p->Name : std::string();
}

void FuncInfoModel::ShowPicture() {
  const PicInfo* p = ShownPicture();
  // Without a picture the example is emptied, but viewFile_ keeps its last name.
  if (p == nullptr) {
    example_.clear();
    return;
  }
  viewFile_ = p->Name;
  example_ = PicLibExample(*p);
}

void FuncInfoModel::SelectValueRow(int row) {
  if (row < 0 || row >= static_cast<int>(values_.Rows.size())) return;
  example_ = ValueListExample(values_.Caption, values_.Rows[static_cast<size_t>(row)][0]);
}

FuncInfoHelp FuncInfoModel::HelpFor(bool index) const {
  switch (category_) {
    case FuncInfoCategory::Math: {
      if (function_ < 0 || function_ >= static_cast<int>(functions_.size())) return Topic(kTopicFunctions);
      const int slot = functions_[static_cast<size_t>(function_)].Object;
      const FunctionCatalogueRec& f = FunctionCatalogueSlot(slot);
      if (f.HelpContext > 0) return Topic(f.HelpContext);
      // A function without a topic of its own opens the page made for it
      // from the function table.
      if (f.HelpContext == 0) return Topic(1000 + slot);
      const auto& files = FunctionHelpFiles();
      // A negative HelpContext is a one-based position in the help file list: -3 gives k = 3 and
      // files[2]. Past the end the window request carries an empty file name.
      const size_t k = static_cast<size_t>(-f.HelpContext);
      return Window(k <= files.size() ? files[k - 1] : std::string(), f.Name);
    }
    case FuncInfoCategory::Properties:
      if (function_ < 0 || function_ >= static_cast<int>(functions_.size())) return Topic(kTopicFunctions);
      return Topic(PropertyFunctionSlot(functions_[static_cast<size_t>(function_)].Object).HelpContext);
    case FuncInfoCategory::Library: {
      // Node numbers carry the type: below 0 a library file, 1 to 750 a routine, above 750 a
      // block, so 751 is block 1.
      if (node_ < 0) return FileNodeHelp(node_);
      if (node_ > 750) {
        const auto& blocks = Blocks().blocks;
        const size_t b = static_cast<size_t>(node_ - 750);
        if (b >= blocks.size() || !blocks[b]) return {};
        return LibraryHelp(blocks[b]->inFileName, UpperCase(blocks[b]->Name));
      }
      if (node_ <= 0) return {};
      const FuncProcRec* r = Routine(node_);
      if (r == nullptr || r->LibraryFile.empty()) return {};
      return LibraryHelp(r->LibraryFile, r->UCName);
    }
    case FuncInfoCategory::Outside: {
      if (node_ < 0) return FileNodeHelp(node_);
      if (node_ == 0) return {};
      const int nFunc = static_cast<int>(OutsideFunctions().size());
      // Functions are numbered first and routines follow: with three functions, node 3 is function
      // index 2 and node 4 is routine index 0.
      if (node_ <= nFunc) {
        const OutsideFunctionRec& f = *OutsideFunctions()[static_cast<size_t>(node_ - 1)];
        return Window(RoutineHelpFile(f.Name, true), f.Name);
      }
      const size_t k = static_cast<size_t>(node_ - nFunc - 1);
      if (k >= OutsideRoutines().size()) return {};
      const OutsideRoutineRec& r = *OutsideRoutines()[k];
      if (r.Name == "CURVEFIT1D") return Topic(kTopicCurveFit);
      return Window(RoutineHelpFile(r.Name, false), r.Name);
    }
    case FuncInfoCategory::Incompressible:
      return Topic(kTopicIncompressible);
    case FuncInfoCategory::HeatTransfer:
    case FuncInfoCategory::MachineDesign:
    case FuncInfoCategory::UserDefined: {
      const TocEntry* t = CurrentTable();
      if (t == nullptr) return {};
      if (t->ValueList()) return Window(values_.Caption + ".chm", t->Name);
      const PicInfo* p = GetPicInfo(pictures_, picturePos_, subMenu_);
      if (p == nullptr) return {};
      // Joined without a separator, so Directory has to end with its own.
      std::string file = p->Directory + p->HLP;
      if (index) file = FirstTopic(file);
      return Window(file, p->Name);
    }
  }
  return {};
}

FuncInfoHelp FuncInfoModel::FileNodeHelp(int node) const {
  // Node -1 is entry 0 and -2 is entry 1.
  const size_t k = static_cast<size_t>(-node - 1);
  return Window(k < fileHelp_.size() ? fileHelp_[k] : std::string(), std::string());
}

FuncInfoHelp FuncInfoModel::ViewCode() const {
  FuncInfoHelp h;
  h.What = FuncInfoHelp::Kind::Window;
  h.DoWrap = false;
  h.ViewLibFile = true;
  // Relies on the picture categories standing last in the enumeration.
  if (category_ >= FuncInfoCategory::HeatTransfer) {
    const PicInfo* p = ShownPicture();
    if (p == nullptr) return {};
    h.FileName = p->Directory + p->LIB;
    // The entry's own call: the example box may hold the not-loaded notice.
    h.SearchFor = PicLibViewSearchText(p->Example);
    h.FuncName = viewFile_;
    return h;
  }
  if (viewFile_.empty()) return {};
  h.FileName = viewFile_;
  h.FuncName = viewFile_;
  h.SearchFor = example_;
  if (const size_t call = example_.find("CALL "); call != std::string::npos) h.SearchFor = example_.substr(5);
  return h;
}

FuncInfoHelp FuncInfoModel::SubstanceInfo() const {
  FuncInfoHelp h;
  if (category_ == FuncInfoCategory::Incompressible) {
    if (solidNone_ || substance_ < 0 || substance_ >= static_cast<int>(substances_.size())) return h;
    h.What = FuncInfoHelp::Kind::MaterialInfo;
    h.Text = substances_[static_cast<size_t>(substance_)].Text;
    h.FileName = SolidFolder;
    return h;
  }
  if (category_ != FuncInfoCategory::Properties) return h;
  // Tested before the selection, so the NASA family has its topic even with no species chosen.
  if (family_ == SubstanceFamily::Nasa) return Topic(kTopicNasa);
  if (substance_ < 0 || substance_ >= static_cast<int>(substances_.size())) return h;
  const int n = substances_[static_cast<size_t>(substance_)].Object;
  const auto& table = SubstanceTable();
  if (n < 0 || n >= static_cast<int>(table.size())) return h;
  const int context = table[static_cast<size_t>(n)].HelpContext;
  if (context > 0) return Topic(context);
  return h;
}

}  // namespace zor
