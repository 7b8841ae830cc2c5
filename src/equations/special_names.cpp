/*
 * Answers texts for special names through a replaceable service and keeps the working folder
 * beside the open document while a calculation runs. Callers reach the service through one
 * pointer, which starts at the headless default. A shared depth counter lets nested folder scopes
 * leave the folder to the outermost one.
 */
#include "equations/special_names.h"

#include <ctime>

#include "core/paths.h"

namespace zor {
namespace {

SpecialNameService g_default;
SpecialNameService* g_service = &g_default;
// DocumentFolderScopes alive; only the outermost sets the folder.
int g_documentFolderDepth = 0;

}  // namespace

std::string SpecialNameService::Text(const std::string& ucName) {
  if (ucName != "DATE$" && ucName != "TIME$") return {};
  std::time_t now = std::time(nullptr);
  char buf[64] = {};
  std::tm tmv{};
  localtime_r(&now, &tmv);
  std::strftime(buf, sizeof buf, ucName == "DATE$" ? "%x" : "%X", &tmv);
  return buf;
}

SpecialNameService& SpecialNames() { return *g_service; }

// The pointer is kept, not owned, so an installed service must outlive its use here.
void InstallSpecialNameService(SpecialNameService* s) { g_service = s ? s : &g_default; }

std::string OpenDocumentPathOfNames() {
  const std::string name = SpecialNames().Text("ZORFILENAME$");
  return name.empty() ? std::string() : JoinPath(SpecialNames().Text("ZORFILEDIR$"), name);
}

DocumentFolderScope::DocumentFolderScope() {
  // Counted even when nothing is set, since every destructor counts down; scopes inside an
  // untitled document's scope therefore set no folder either.
  if (g_documentFolderDepth++ > 0) return;
  const std::string folder = SpecialNames().Text("ZORFILEDIR$");
  if (!folder.empty()) folder_.emplace(folder);
}

DocumentFolderScope::~DocumentFolderScope() { --g_documentFolderDepth; }

}  // namespace zor
