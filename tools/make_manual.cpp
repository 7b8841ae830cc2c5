// Builds the user's manual (a PDF) from the help pages: the index first, then
// every page it links to in the order of its links, each page starting on a
// new sheet. A link to another page of the manual jumps to that page's first
// sheet; a web address stays a web link; a link to anything else keeps only
// its text. Run at build time: make_manual HELP_FOLDER OUT.pdf
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The name a page's first sheet is known by inside the manual.
QString AnchorOf(const QString& page) {
  QString a = page.toLower();
  a.replace(QRegularExpression("[^a-z0-9]"), "_");
  return "page_" + a;
}

QString Body(const QString& path, const QString& page, const QStringList& pages) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString html = QString::fromUtf8(f.readAll());
  const QRegularExpression body("<body[^>]*>(.*)</body>", QRegularExpression::DotMatchesEverythingOption |
                                                              QRegularExpression::CaseInsensitiveOption);
  const auto m = body.match(html);
  if (m.hasMatch()) html = m.captured(1);
  // Links to pages of the manual point at their place in it, web addresses
  // stay; any other link (a page the program makes while it runs) means
  // nothing on paper and keeps only its text.
  const QRegularExpression link("<a\\s+href=\"([^\"]*)\"[^>]*>(.*?)</a>", QRegularExpression::CaseInsensitiveOption |
                                                                              QRegularExpression::DotMatchesEverythingOption);
  QString out;
  qsizetype from = 0;
  for (auto it = link.globalMatch(html); it.hasNext();) {
    const auto l = it.next();
    out += html.mid(from, l.capturedStart() - from);
    from = l.capturedEnd();
    const QString target = l.captured(1).section('#', 0, 0);
    if (pages.contains(target))
      out += "<a href=\"#" + AnchorOf(target) + "\">" + l.captured(2) + "</a>";
    else if (target.startsWith("http://", Qt::CaseInsensitive) || target.startsWith("https://", Qt::CaseInsensitive))
      out += l.captured(0);
    else
      out += l.captured(2);
  }
  out += html.mid(from);
  // The page's first heading carries the name its links jump to.
  const QRegularExpression h1("<h1([^>]*)>(.*?)</h1>", QRegularExpression::CaseInsensitiveOption |
                                                            QRegularExpression::DotMatchesEverythingOption);
  const auto h = h1.match(out);
  const QString named = "<a name=\"" + AnchorOf(page) + "\">";
  if (h.hasMatch())
    out.replace(h.capturedStart(), h.capturedLength(), "<h1" + h.captured(1) + ">" + named + h.captured(2) + "</a></h1>");
  else
    out = "<p>" + named + "&nbsp;</a></p>" + out;
  return out;
}

// The sheet (from 0) on which each named place of the laid-out document lies.
std::map<QString, int> NamedSheets(const QTextDocument& doc, qreal sheetHeight) {
  std::map<QString, int> sheets;
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      if (!fr.isValid()) continue;
      for (const QString& name : fr.charFormat().anchorNames()) {
        qreal y = layout->blockBoundingRect(b).top();
        if (const QTextLayout* tl = b.layout()) {
          const QTextLine line = tl->lineForTextPosition(fr.position() - b.position());
          if (line.isValid()) y += line.y();
        }
        sheets.emplace(name, static_cast<int>(y / sheetHeight));
      }
    }
  }
  return sheets;
}

// Turns the links the PDF writer made for "#name" addresses (web links that
// lead nowhere) into jumps to the sheet of that name: each such link object
// is rewritten and the cross-reference table is made anew for the new
// offsets. False (the file left as written) when the file is not laid out as
// expected.
bool LinkSheets(const QString& path, const std::map<QString, int>& sheets) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray pdf = f.readAll();
  f.close();
  const qsizetype sx = pdf.lastIndexOf("startxref");
  if (sx < 0) return false;
  bool ok = false;
  const qsizetype xrefAt = pdf.mid(sx + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xrefAt <= 0 || xrefAt >= sx || !pdf.mid(xrefAt).startsWith("xref")) return false;
  // The table: "xref", "0 N", then N entries of 20 bytes, then the trailer.
  qsizetype p = pdf.indexOf('\n', xrefAt) + 1;
  const qsizetype headEnd = pdf.indexOf('\n', p);
  const QList<QByteArray> head = pdf.mid(p, headEnd - p).trimmed().split(' ');
  if (head.size() != 2 || head[0] != "0") return false;
  const int count = head[1].toInt(&ok);
  if (!ok || count <= 1) return false;
  p = headEnd + 1;
  std::vector<qsizetype> offsets(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i, p += 20) {
    const QByteArray e = pdf.mid(p, 20);
    if (e.size() < 18) return false;
    if (e[17] == 'n') offsets[static_cast<size_t>(i)] = e.left(10).toLongLong();
  }
  const qsizetype trailerAt = pdf.indexOf("trailer", p - 1);
  if (trailerAt < 0) return false;
  // Each object runs from its offset to the next object or the table.
  std::vector<std::pair<qsizetype, int>> order;
  for (int i = 1; i < count; ++i)
    if (offsets[static_cast<size_t>(i)] > 0 && offsets[static_cast<size_t>(i)] < xrefAt)
      order.emplace_back(offsets[static_cast<size_t>(i)], i);
  std::sort(order.begin(), order.end());
  if (order.empty()) return false;
  std::vector<QByteArray> objects(static_cast<size_t>(count));
  for (size_t k = 0; k < order.size(); ++k) {
    const qsizetype end = k + 1 < order.size() ? order[k + 1].first : xrefAt;
    objects[static_cast<size_t>(order[k].second)] = pdf.mid(order[k].first, end - order[k].first);
  }
  // The sheets in order, from the page tree's list of kids.
  QList<QByteArray> kids;
  QByteArray mediaTop = "842";
  for (const QByteArray& o : objects) {
    if (!o.contains("/Type /Pages")) continue;
    const auto km = QRegularExpression(R"(/Kids\s*\[([^\]]*)\])").match(QString::fromLatin1(o));
    if (!km.hasMatch()) continue;
    const auto refs = QRegularExpression(R"((\d+)\s+0\s+R)").globalMatch(km.captured(1));
    for (auto it = refs; it.hasNext();) kids << it.next().captured(1).toLatin1();
  }
  if (kids.isEmpty()) return false;
  for (const QByteArray& o : objects) {
    const auto mm = QRegularExpression(R"(/MediaBox\s*\[\s*[-\d.]+\s+[-\d.]+\s+[-\d.]+\s+([-\d.]+)\s*\])")
                        .match(QString::fromLatin1(o));
    if (o.contains("/Type /Page\n") && mm.hasMatch()) {
      mediaTop = mm.captured(1).toLatin1();
      break;
    }
  }
  const QRegularExpression action(R"(/A\s*<<\s*/Type\s*/Action\s*/S\s*/URI\s*/URI\s*\(#([^)]*)\)\s*>>)");
  for (QByteArray& o : objects) {
    if (!o.contains("/Subtype /Link")) continue;
    const QString text = QString::fromLatin1(o);
    const auto am = action.match(text);
    if (!am.hasMatch()) continue;
    const auto s = sheets.find(am.captured(1));
    if (s == sheets.end() || s->second < 0 || s->second >= kids.size()) return false;
    const QString dest = "/Dest [" + QString::fromLatin1(kids[s->second]) + " 0 R /FitH " + QString::fromLatin1(mediaTop) + "]";
    o = (text.left(am.capturedStart()) + dest + text.mid(am.capturedEnd())).toLatin1();
  }
  QByteArray out = pdf.left(order.front().first);
  std::vector<qsizetype> newOffsets(static_cast<size_t>(count), -1);
  for (const auto& [offset, i] : order) {
    newOffsets[static_cast<size_t>(i)] = out.size();
    out += objects[static_cast<size_t>(i)];
  }
  const qsizetype newXref = out.size();
  out += "xref\n0 " + QByteArray::number(count) + "\n";
  for (int i = 0; i < count; ++i) {
    const qsizetype o = newOffsets[static_cast<size_t>(i)];
    out += o >= 0 ? QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n" : QByteArray("0000000000 65535 f \n");
  }
  out += pdf.mid(trailerAt, sx - trailerAt);
  out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
  QFile w(path + ".tmp");
  if (!w.open(QIODevice::WriteOnly) || w.write(out) != out.size()) return false;
  w.close();
  QFile::remove(path);
  return QFile::rename(path + ".tmp", path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_manual HELP_FOLDER OUT.pdf\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QFile indexFile(folder + "/index.htm");
  if (!indexFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_manual: %s/index.htm is missing\n", argv[1]);
    return 1;
  }
  const QString index = QString::fromUtf8(indexFile.readAll());
  QStringList pages = {"index.htm"};
  const QRegularExpression href("href=\"([^\"#:/]+\\.htm)\"");
  for (auto it = href.globalMatch(index); it.hasNext();) {
    const QString p = it.next().captured(1);
    if (!pages.contains(p) && QFile::exists(folder + "/" + p)) pages << p;
  }
  QString html = "<html><body><h1>ZOR User's Manual</h1>";
  for (const QString& p : pages) {
    const QString body = Body(folder + "/" + p, p, pages);
    if (body.isEmpty()) continue;
    html += "<div style=\"page-break-before: always\">" + body + "</div>";
  }
  html += "</body></html>";
  const QString out = QString::fromLocal8Bit(argv[2]);
  std::map<QString, int> sheets;
  {
    QPdfWriter pdf(out);
    pdf.setTitle("ZOR User's Manual");
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPainter painter(&pdf);
    if (!painter.isActive()) {
      std::fprintf(stderr, "make_manual: cannot write %s\n", argv[2]);
      return 1;
    }
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&pdf);
    doc.setHtml(html);
    // Laid out as QTextDocument::print lays out a document: 2 cm inside the
    // page margins (screen units, scaled to the device by the layout), the
    // sheet number in the lower right corner.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal screenDpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    const qreal screenDpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    const int hMargin = int((2 / 2.54) * screenDpiX), vMargin = int((2 / 2.54) * screenDpiY);
    QTextFrameFormat fmt = doc.rootFrame()->frameFormat();
    fmt.setLeftMargin(hMargin);
    fmt.setRightMargin(hMargin);
    fmt.setTopMargin(vMargin);
    fmt.setBottomMargin(vMargin);
    doc.rootFrame()->setFrameFormat(fmt);
    const QRectF body(0, 0, pdf.width(), pdf.height());
    doc.setPageSize(body.size());
    const qreal scaleX = pdf.logicalDpiX() / screenDpiX, scaleY = pdf.logicalDpiY() / screenDpiY;
    const QPointF numberAt(body.width() - hMargin * scaleX,
                           body.height() - vMargin * scaleY + QFontMetrics(doc.defaultFont(), &pdf).ascent() +
                               5 * pdf.logicalDpiY() / 72.0);
    sheets = NamedSheets(doc, body.height());
    const int n = doc.pageCount();
    for (int i = 0; i < n; ++i) {
      if (i > 0) pdf.newPage();
      painter.save();
      painter.translate(0, -i * body.height());
      const QRectF view(0, i * body.height(), body.width(), body.height());
      painter.setClipRect(view);
      QAbstractTextDocumentLayout::PaintContext ctx;
      ctx.clip = view;
      ctx.palette.setColor(QPalette::Text, Qt::black);
      doc.documentLayout()->draw(&painter, ctx);
      painter.setClipping(false);
      painter.setFont(doc.defaultFont());
      const QString number = QString::number(i + 1);
      painter.drawText(qRound(numberAt.x() - painter.fontMetrics().horizontalAdvance(number)),
                       qRound(numberAt.y() + view.top()), number);
      painter.restore();
    }
  }
  // A PDF laid out otherwise than expected keeps its links as they are (they
  // then lead nowhere); the manual is still worth having.
  if (!LinkSheets(out, sheets))
    std::fprintf(stderr, "make_manual: warning: the links of %s could not be made to jump to their pages\n", argv[2]);
  return 0;
}
