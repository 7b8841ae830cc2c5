/*
 * Answers the web-form writer's questions about window size, control font and object pictures from
 * the main Diagram window, through one object that InstallQtWebFormScreen registers.
 */
#include "diagram/ui/web_form_screen.h"

#include <QApplication>
#include <QFont>

#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/web_form.h"

namespace zor {
namespace {

class QtWebFormScreen : public WebFormScreen {
 public:
  void ClientSize(int& width, int& height) const override {
    // Without a Diagram window both values stay as the caller set them.
    if (const TDiagramForm* f = MainDiagramForm()) {
      width = f->width();
      height = f->height();
    }
  }
  std::string ControlFont() const override {
    const TDiagramForm* f = MainDiagramForm();
    // Falls back to the application's font when no window exists.
    return (f != nullptr ? f->font() : QApplication::font()).family().toStdString();
  }
  bool WritePicture(const DiagramModel& m, int object, const std::string& path) override {
    return MakeObjectGif(m, object, path);
  }
};

}  // namespace

void InstallQtWebFormScreen() {
  static QtWebFormScreen screen;  // one for the process, as the main Diagram window
  InstallWebFormScreen(&screen);
}

}  // namespace zor
