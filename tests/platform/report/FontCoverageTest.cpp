// The languages a school prints in: a line of Malay, Chinese and Tamil rendered through the
// engine is drawn with a glyph for every character (no empty boxes), on screen and in the PDF.
#include <QFontDatabase>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include "ReportFixtures.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/TestRegistry.h"

using namespace qv::report;
using namespace rptest;

namespace {

// How many glyphs of text Qt draws as the shape a font does not have (index 0, the empty box):
// the report's font first, then the fonts the system falls back to.
int MissingGlyphs(const QString& text, const QFont& font, QStringList* families) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  int missing = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    if (families) *families << run.rawFont().familyName();
    for (quint32 glyph : run.glyphIndexes())
      if (glyph == 0) ++missing;
  }
  return missing;
}

}  // namespace

class FontCoverageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyCharacterHasAGlyph_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Malay") << QString("Senarai Murid Kelas 1A: Nur Aisyah binti Ahmad, Muhammad Haziq, Siti Nurhaliza");
    QTest::newRow("Chinese") << QString("学生名单：一年级甲班，王小明，李美玲，陈志强");
    QTest::newRow("Tamil") << QString("மாணவர் பட்டியல்: முதலாம் வகுப்பு, கணேசன், பிரியா, செல்வி");
  }
  void everyCharacterHasAGlyph() {
    QFETCH(QString, text);
    ReportLayout l;
    l.pipeline = "plMaster";
    ReportItem memo = Field("NAME", 0, 0, 1900, 50);
    memo.kind = ItemKind::Memo;
    memo.stretch = true;
    l.bands << MakeBand(BandKind::Detail, 50, {memo});
    // Twice: a text drawn again is drawn from the glyphs kept of its first time.
    MemoryPipeline data("plMaster", {"NAME"}, {{text}, {text}});
    ReportRenderer r(l);
    r.addPipeline(&data);
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QCOMPARE(doc.pageCount(), 1);
    QString printed;
    for (const auto& p : doc.pages[0].items) {
      if (p.kind != Primitive::Text) continue;
      const FontSpec& f = doc.fonts.value(p.font);
      QFont font(f.family);
      font.setPointSizeF(f.size);
      QStringList families;
      const int missing = MissingGlyphs(p.text, font, &families);
      QVERIFY2(missing == 0, qPrintable(QString("%1 characters of \"%2\" without a glyph (fonts used: %3)")
                                            .arg(missing).arg(p.text, families.join(", "))));
      printed += p.text;
    }
    QCOMPARE(printed.remove(' '), QString(text + text).remove(' '));

    // The PDF embeds the fonts that drew it; pdftotext reads the words back where the script
    // keeps its characters in reading order (Latin and Chinese).
    QTemporaryDir dir;
    const QString file = dir.filePath("languages.pdf");
    QString err;
    QVERIFY2(ExportPdf(doc, file, &err), qPrintable(err));
    QProcess fonts;
    fonts.start("pdffonts", {file});
    QVERIFY(fonts.waitForFinished(30000));
    const QString fontList = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(fontList.count('\n') > 2, qPrintable(fontList));
    if (QString(QTest::currentDataTag()) != "Tamil") {
      QProcess toText;
      toText.start("pdftotext", {"-enc", "UTF-8", file, "-"});
      QVERIFY(toText.waitForFinished(30000));
      const QString back = QString::fromUtf8(toText.readAllStandardOutput()).remove(QRegularExpression("\\s"));
      QVERIFY2(back.contains(QString(text + text).remove(' ')), qPrintable(back));
    }
  }
};

QV_REGISTER_TEST(FontCoverageTest)
#include "FontCoverageTest.moc"
