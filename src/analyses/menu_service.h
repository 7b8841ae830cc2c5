// Installs the analyses into the Calculate menu's service (app/analyses_service.h).
#pragma once

namespace zor {
void InstallAnalysesMenuService();
}  // namespace zor
