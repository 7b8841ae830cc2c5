// Builds the user's manual (a PDF) from the help pages: the index first, then
// every page it links to in the order of its links, each page starting on a
// new sheet. Run at build time: make_manual HELP_FOLDER OUT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <cstdio>

namespace {

QString Body(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString html = QString::fromUtf8(f.readAll());
  const QRegularExpression body("<body[^>]*>(.*)</body>", QRegularExpression::DotMatchesEverythingOption |
                                                              QRegularExpression::CaseInsensitiveOption);
  const auto m = body.match(html);
  if (m.hasMatch()) html = m.captured(1);
  // Links between pages mean nothing on paper: keep their text.
  html.replace(QRegularExpression("<a [^>]*>", QRegularExpression::CaseInsensitiveOption), "");
  html.replace(QRegularExpression("</a>", QRegularExpression::CaseInsensitiveOption), "");
  return html;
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
    const QString body = Body(folder + "/" + p);
    if (body.isEmpty()) continue;
    html += "<div style=\"page-break-before: always\">" + body + "</div>";
  }
  html += "</body></html>";
  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setTitle("ZOR User's Manual");
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  QTextDocument doc;
  doc.setHtml(html);
  doc.print(&pdf);
  return 0;
}
