// Equations compiled from text, typeset and drawn through the QPainter
// canvas into a PNG and an SVG picture under the screenshot folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "windows/equations/typeset/typesetter.h"
#include "windows/equations/typeset/ui/painter_canvas.h"

namespace zor::typeset {
namespace {

class TypesetRender : public testing_support::EquationTextTest {};

// Lays out and draws every equation of the text, one a line, on painter.
int DrawAll(QPainter& painter, const std::vector<const EquationRec*>& eqs) {
  PainterCanvas canvas(painter);
  Typesetter ts(canvas);
  ts.SetupFonts(12);
  // Once for the whole run, because the typesetter carries its IF and DUPLICATE depths from one
  // equation to the next.
  ts.ResetPage();
  int y = 10, shown = 0;
  for (const EquationRec* e : eqs) {
    // ErrorState is global and tested after the layout, so an error left by one equation would
    // otherwise make the following ones be skipped too.
    ErrorState = 0;
    std::optional<ItemList> items = ts.Layout(*e, 0, 0);
    if (ErrorState != 0 || !items) continue;
    // The front item's box spans the equation. Subtracting its Top puts the upper edge at y
    // wherever the layout placed it: with Top -5 and y 10 the offset is 15.
    const Rect box = items->front().Box;
    int parens = 0;
    ts.Draw(*items, 20, y - box.Top, parens);
    y += box.Bottom - box.Top + ts.LineUnit;
    ++shown;
  }
  return shown;
}

TEST_F(TypesetRender, EquationsToPngAndSvg) {
  FormatInfo().ShowSubscripts = true;
  const char* text =
      "x = 3/4\n"
      "y_1 = 12/4 + a/b/c\n"
      "z = sin(x)^2 + (a+b)^2\n"
      "w = (a/b+c)^2\n"
      "v = x - (a+b)*(c+d)\n"
      "T_in = 3.14159265359*r^2\n"
      "alpha_dot = sqrt(x/(a+b)) + abs(c)\n"
      "q = 2.5E-8 * GAMMA_(x) + exp(-x) + sum(i^2, i=1, 5)\n"
      "h = enthalpy(R134a, T=300, P=100) + density(Water, T=T_1, P=100) * min(x[1..5])\n"
      "s = integral(t^2/(1+t), t, 0, 2) + integral(sqrt(x_1), x_1, 0, 1)\n"
      "a=1; b=2; c=3; d=4; r=1; T_1=300\nx[1..5]=[1,2,3,4,5]\n";
  ASSERT_EQ(Compile(text), 0);
  // Borrowed pointers: the main block keeps the equations, so it must not be recompiled while they
  // are in use.
  std::vector<const EquationRec*> eqs;
  for (const auto& e : MainBlock().Equations) eqs.push_back(e.get());
  // The ranges of ten taken below need at least this many entries.
  ASSERT_GE(eqs.size(), 10u);

  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  QImage image(620, 520, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A result of ten means that none of these equations was skipped for an error or an empty
    // layout.
    EXPECT_GE(DrawAll(p, {eqs.begin(), eqs.begin() + 10}), 10);
  }
  ASSERT_TRUE(image.save(dir + "/typeset_equations.png"));
  // Something was drawn in the lower half too: every line is set.
  bool ink = false;
  // Scans rows 290 to 439 and columns 0 to 499, and both loops stop at the first pixel that is not
  // white.
  for (int y = 290; y < 440 && !ink; ++y)
    for (int x = 0; x < 500 && !ink; ++x) ink = image.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(ink);

  QSvgGenerator svg;
  svg.setFileName(dir + "/typeset_equations.svg");
  svg.setSize(QSize(620, 520));
  svg.setViewBox(QRect(0, 0, 620, 520));
  {
    // The equations are laid out afresh for this painter. It has to be destroyed before the file
    // is read back, since the SVG is completed when painting ends.
    QPainter p(&svg);
    DrawAll(p, {eqs.begin(), eqs.begin() + 10});
  }
  QFile f(dir + "/typeset_equations.svg");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray body = f.readAll();
  EXPECT_TRUE(body.contains("<svg"));
}

// A page with a procedure (header, IF blocks, loops, footer), a subprogram
// and the calls of both, a table function and units beside a constant.
TEST_F(TypesetRender, RoutinesAndCallsToPng) {
  FormatInfo().ShowSubscripts = true;
  // The table exists before the text is compiled because the last equation looks up 'rho' in
  // 'Props' by name.
  TableRec* t = NewTable(kTableLookup, 3, 2, "Props");
  ASSERT_NE(t, nullptr);
  t->Columns[0].Title = "T";
  t->Columns[1].Title = "rho";
  const char* text =
      "procedure p(x, n : a, b)\n"
      "if (x > 0) then\n a := x\nelse\n a := -x\nendif\n"
      "b := 0\nduplicate i=1,n\n b := b + i^2\nend\n"
      "repeat\n b := b/2\nuntil (b < 1)\n"
      "if (b > 10) then call warning('b is large')\n"
      "end\n"
      "subprogram sp(u : v, w)\nv = u^2\nw = v/u\nend\n"
      "call p(2, 4 : c, d)\ncall sp(3 : e, f)\n"
      "g = lookup('Props', 2, 'rho') * 9.81 [m/s^2]\n";
  ASSERT_EQ(Compile(text), 0);
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  QImage image(620, 760, QImage::Format_ARGB32);
  image.fill(Qt::white);
  int lines = 0;
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PainterCanvas canvas(painter);
    Typesetter ts(canvas);
    ts.SetupFonts(12);
    ts.ShowConstantUnits = true;
    ts.ResetPage();
    int y = 10;
    // Takes the list by value because Draw needs a modifiable one. An empty list neither moves y
    // nor counts as a line; any other advances y by its height plus one LineUnit.
    auto put = [&](ItemList l, int x) {
      if (l.empty()) return;
      const Rect box = l.front().Box;
      int parens = 0;
      ts.Draw(l, x, y - box.Top, parens);
      y += box.Bottom - box.Top + ts.LineUnit;
      ++lines;
    };
    put(ts.RoutineHeader(1, false, 0), 10);
    for (const auto& e : Routine(1)->Eqns) {
      ErrorState = 0;
      // The 1 is the routine slot whose header was just drawn. The statements must go through in
      // order, as the IF and DUPLICATE depths build up from line to line.
      std::optional<ItemList> l = ts.Layout(*e, 0, 1);
      EXPECT_EQ(ErrorState, 0) << e->PEqn;
      // The body stands one IndentIf to the right of the header, and IFIndent adds the nesting
      // inside IF blocks.
      if (l) put(*l, 10 + ts.IndentIf + l->front().IFIndent);
    }
    put(ts.RoutineHeader(1, true, 0), 10);
    BlockRec* sub = Blocks().blocks[1].get();
    ASSERT_NE(sub, nullptr);
    put(ts.BlockHeader(*sub, false, 0), 10);
    // Variable names are now resolved in the subprogram. The pointer has to be cleared again
    // before the main equations, which use the current block.
    ts.Block = sub;
    for (const auto& e : sub->Equations) {
      ErrorState = 0;
      std::optional<ItemList> l = ts.Layout(*e, 0, 0);
      if (l) put(*l, 10 + ts.IndentIf);
    }
    ts.Block = nullptr;
    put(ts.BlockHeader(*sub, true, 0), 10);
    for (const auto& e : MainBlock().Equations) {
      if (e->EHide) continue;
      ErrorState = 0;
      // An empty result without an error is accepted here: the outputs of a CALL are gathered over
      // several equations, and a line may show nothing.
      std::optional<ItemList> l = ts.Layout(*e, 0, 0);
      EXPECT_EQ(ErrorState, 0) << e->PEqn;
      if (l) put(*l, 10);
    }
  }
  ResetAllTables();
  // The two headers and two footers are part of this count.
  EXPECT_GE(lines, 20);
  ASSERT_TRUE(image.save(dir + "/typeset_routines.png"));
}

}  // namespace
}  // namespace zor::typeset

namespace zor::typeset {
namespace {

// The equations' UTF-8 letters show as themselves beside the layout's own
// 8-bit signs (middle dot, en dash) and a stray byte of the 8-bit set.
TEST(PainterCanvasText, Utf8LettersAndTheLayoutsSigns) {
  EXPECT_EQ(PainterCanvas::TextFor("Temp\xC3\xA9rature du caf\xC3\xA9", kStylePlain),
            QString::fromUtf8("Temp\xC3\xA9rature du caf\xC3\xA9"));
  // 0xB7 follows a finished two-byte letter and cannot start one, so it becomes the middle dot;
  // 0x96 is 150, the en dash; 0xCE 0xB1 is read as one Greek letter.
  EXPECT_EQ(PainterCanvas::TextFor("\xC3\xA9\xB7x\x96\xCE\xB1", kStyleItalic),
            QString::fromUtf8("\xC3\xA9\xC2\xB7x\xE2\x80\x93\xCE\xB1"));
  // 0xE9 announces three bytes but only two remain, so it falls back to its Latin-1 letter.
  EXPECT_EQ(PainterCanvas::TextFor("a\xE9z", kStylePlain), QString::fromUtf8("a\xC3\xA9z"));
}

}  // namespace
}  // namespace zor::typeset
