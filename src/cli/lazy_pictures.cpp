#include "cli/lazy_pictures.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "cli/picture_module.h"
#include "core/paths.h"
#include "macros/macro_print_commands.h"
#include "plots/output/plot_output.h"
#include "reports/print/line_printer.h"

namespace zor {

namespace {

// The module beside this program (its real path, links followed).
std::string ModulePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return kPictureModuleFile;
  const std::string folder = FolderPart(std::string(buf, static_cast<size_t>(n)));
  return (folder.empty() ? std::string(".") : folder) + "/" + kPictureModuleFile;
}

// The loaded module's entry `name`; nullptr with `reason` set when the module
// or the entry is missing. A module loaded stays loaded until the process
// ends (the services it installs live in it).
void* ModuleEntry(const char* name, std::string& reason) {
  const std::string path = ModulePath();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    reason = "the picture module " + path + " could not be loaded (" + (why != nullptr ? why : "unknown error") + ")";
    return nullptr;
  }
  void* entry = ::dlsym(module, name);
  if (entry == nullptr) reason = "the picture module " + path + " has no entry " + name;
  return entry;
}

class LazyPlotPictures : public PlotPictureService {
 public:
  int* argc = nullptr;
  char** argv = nullptr;

  bool WritePicture(PlotTab& tab, const PictureRequest& r, std::string& reason) override {
    return Load(reason) && PlotPictures().WritePicture(tab, r, reason);
  }
  bool CopyPicture(PlotTab& tab, const PictureRequest& r, std::string& reason) override {
    return Load(reason) && PlotPictures().CopyPicture(tab, r, reason);
  }
  bool PictureBytes(PlotTab& tab, const PictureRequest& r, std::vector<uint8_t>& bytes, std::string& reason) override {
    return Load(reason) && PlotPictures().PictureBytes(tab, r, bytes, reason);
  }
  std::vector<uint8_t> Thumbnail(PlotTab& tab, bool color) override {
    std::string reason;
    if (!Load(reason)) return {};
    return PlotPictures().Thumbnail(tab, color);
  }
  bool ReportPicture(PlotTab& tab, const PictureRequest& r, zor::ReportPicture& out, std::string& reason) override {
    return Load(reason) && PlotPictures().ReportPicture(tab, r, out, reason);
  }
  // The console's pictures are drawn for a screen of 96 pixels per inch.
  double ScreenDpi() const override { return 96.0; }

 private:
  // True once the module's service is installed in place of this one.
  bool Load(std::string& reason) {
    if (!failure_.empty()) {
      reason = failure_;
      return false;
    }
    auto install = reinterpret_cast<InstallPicturesEntry>(ModuleEntry(kInstallPicturesEntry, failure_));
    if (install == nullptr) {
      reason = failure_;
      return false;
    }
    install(argc, argv);
    return true;
  }
  std::string failure_;  // why the module could not be loaded
};

class LazyMacroPrinting : public MacroPrintService {
 public:
  std::string path;
  int* argc = nullptr;
  char** argv = nullptr;
  bool landscape = false;

  bool Available() const override { return true; }
  std::unique_ptr<PrintSurface> OpenJobSurface(std::string& reason) override {
    if (!Load(reason)) return nullptr;
    return MacroPrinting().OpenJobSurface(reason);
  }
  // There are no printers: every name leaves the PDF file, the default.
  bool SelectPrinter(const std::string&) override { return false; }
  void SetLandscape(bool on) override { landscape = on; }
  std::string JobFile() const override { return path; }
  // Once loaded, the module's service stands in this one's place.
  std::pair<int, int> JobPages() const override {
    return &MacroPrinting() == this ? std::pair{0, 0} : MacroPrinting().JobPages();
  }
  bool DiagramPicture(std::vector<uint8_t>& png, std::string& reason) override {
    return Load(reason) && MacroPrinting().DiagramPicture(png, reason);
  }

 private:
  bool Load(std::string& reason) {
    if (!failure_.empty()) {
      reason = failure_;
      return false;
    }
    auto install = reinterpret_cast<InstallPrintingEntry>(ModuleEntry(kInstallPrintingEntry, failure_));
    if (install == nullptr) {
      reason = failure_;
      return false;
    }
    install(path.c_str(), argc, argv);
    MacroPrinting().SetLandscape(landscape);
    return true;
  }
  std::string failure_;
};

// The installed stand-ins live as long as the process, as the services the
// engine holds pointers to must.
LazyPlotPictures g_pictures;
LazyMacroPrinting g_printing;

}  // namespace

void LazyPictureScreen::Start() {
  g_pictures.argc = &argc_;
  g_pictures.argv = argv_;
  InstallPlotPictureService(&g_pictures);
  InstallPlotExport();
}

void InstallLazyMacroPrinting(const std::string& pdfPath, int& argc, char** argv) {
  g_printing.path = pdfPath;
  g_printing.argc = &argc;
  g_printing.argv = argv;
  InstallMacroPrintService(&g_printing);
}

}  // namespace zor
