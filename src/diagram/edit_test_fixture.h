// Shared by the Diagram editing tests: items built in a line, a model that
// starts empty for each test, and scripted answers for questions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/text_query.h"
#include "diagram/diagram_model.h"
#include "diagram/hit_testing.h"
#include "plots/window/plot_geometry.h"

namespace zor::edittest {

// Edges are narrowed by a plain cast, not clamped, so test coordinates should stay within -32768
// to 32767. They are also kept in the order given, which lets a test build a line running right to
// left.
inline DiagramObject Obj(PlotObjectKind kind, int l, int t, int r, int b, int window = 0) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(kind);
  o.Rec.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  o.Rec.WindowNo = static_cast<int16_t>(window);
  o.Rec.LineNo = 1;
  o.Rec.AspectRatio = 1.0f;
  return o;
}
inline DiagramObject Box(int l, int t, int r, int b, int window = 0) { return Obj(PlotObjectKind::Box, l, t, r, b, window); }
inline DiagramObject Line(int x1, int y1, int x2, int y2) { return Obj(PlotObjectKind::Line, x1, y1, x2, y2); }
// The zero rectangle is only a start: the vertices are stored first and the bounds refreshed from
// them afterwards.
inline DiagramObject Poly(const std::vector<CanvasPoint>& pts, bool open = true, int window = 0) {
  DiagramObject o = Obj(PlotObjectKind::PolyLine, 0, 0, 0, 0, window);
  o.Rec.SingleArrow = open;
  SetPolyVertices(o.Rec, pts);
  RefreshPolyBounds(o.Rec);
  return o;
}
inline DiagramTextRec Text(int l, int t, int r, int b, const std::string& s = "text", int window = 0) {
  DiagramTextRec x;
  x.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  x.theText = s;
  x.WindowNo = static_cast<int16_t>(window);
  x.SizeNo = 10;
  return x;
}

// Answers questions in turn and keeps what was asked.
struct ScriptedAlerts : HeadlessAlertHost {
  std::vector<std::string> shown;
  std::vector<int> answers;
  // Answers are used up front to back, and once the list is empty the reply is kModalYes. With one
  // scripted answer, the second question therefore gets kModalYes. The base call still runs, but
  // its result is dropped.
  int ShowMessage(const std::string& text, int kind, int help) override {
    shown.push_back(text);
    HeadlessAlertHost::ShowMessage(text, kind, help);
    if (answers.empty()) return kModalYes;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};
struct ScriptedName : TextQueryHost {
  std::string name;
  bool ok = true;
  std::string caption, prompt;
  // The text is overwritten with name even when ok is false, so a test of a cancelled question
  // also sees it change.
  bool AskText(const std::string& c, const std::string& p, std::string& text) override {
    caption = c, prompt = p;
    text = name;
    return ok;
  }
};

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAlertHost(&alerts);
    InstallTextQueryHost(&names);
  }
  // The installed hosts are members of this fixture, so they are uninstalled before it is
  // destroyed; otherwise the global pointers would dangle.
  void TearDown() override {
    InstallAlertHost(nullptr);
    InstallTextQueryHost(nullptr);
  }
  // Refers to the fixture's own m and sel, so changes made through one result show in the next.
  DiagramWindowRef W(int window = 0, bool edit = true) { return {m, sel, window, edit}; }
  DiagramModel m;
  DiagramSelection sel;
  ScriptedAlerts alerts;
  ScriptedName names;
};

}  // namespace zor::edittest
