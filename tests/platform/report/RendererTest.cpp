// The renderer: positions, page breaks, groups, "Page N of M", aggregates, sub-reports, empty
// reports, counted ranges, stretching memos, pictures and visibility, checked on the page model.
#include <QAbstractTableModel>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include "ReportFixtures.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/TestRegistry.h"

using namespace qv::report;
using namespace rptest;

Q_DECLARE_METATYPE(qv::report::ReportItem)
using ClassSizes = QVector<QPair<QString, int>>;

namespace {

RenderedReport Render(const ReportLayout& l, QVector<ReportPipeline*> pipes, int* passes = nullptr) {
  ReportRenderer r(l);
  for (auto* p : pipes) r.addPipeline(p);
  r.setPrintDate(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
  RenderedReport doc;
  if (!r.render(doc)) qWarning("render failed: %s", qPrintable(r.error()));
  if (passes) *passes = r.passCount();
  return doc;
}

// A model that hands out its rows in chunks, as a query model fetching from a server does.
class ChunkedModel : public QAbstractTableModel {
 public:
  explicit ChunkedModel(int total) : total_(total) {}
  int rowCount(const QModelIndex& = {}) const override { return loaded_; }
  int columnCount(const QModelIndex& = {}) const override { return 2; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::EditRole && role != Qt::DisplayRole) return {};
    return i.column() == 0 ? QVariant(QString("R%1").arg(i.row() + 1)) : QVariant(i.row() + 1);
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return s == 0 ? "CODE" : "N";
  }
  bool canFetchMore(const QModelIndex&) const override { return loaded_ < total_; }
  void fetchMore(const QModelIndex&) override {
    const int n = std::min(total_ - loaded_, 4);
    beginInsertRows({}, loaded_, loaded_ + n - 1);
    loaded_ += n;
    endInsertRows();
  }

 private:
  int total_, loaded_ = 0;
};

// A class list whose classes are kept together on a page, each headed and closed by a line.
ReportLayout ClassesKeptTogether() {
  ReportLayout l = BaseLayout();
  l.groups << GroupDef{"Class", "CLASS", false, true, false};
  l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class")
          << MakeBand(BandKind::Detail, 50, {Field("NAME")})
          << MakeBand(BandKind::GroupFooter, 50, {Text("End {CLASS}")}, "Class");
  return l;
}

}  // namespace

class RendererTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Bands are placed from the top margin down; items keep their offsets within the band; the
  // page footer sits on the bottom margin; rows that do not fit go to the next page.
  void positionsAndPageBreaks() {
    ReportLayout l = BaseLayout();
    auto right = Field("MARK", 1500, 10, 300);
    right.align = HAlign::Right;
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME", 0, 0), right});
    auto data = Students({{"1A", 120}});
    int passes = 0;
    const RenderedReport doc = Render(l, {data.get()}, &passes);
    // body 200..2770 holds 51 rows of 5 mm: 51 + 51 + 18
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(passes, 2);  // the footer prints the page count
    QCOMPARE(doc.pageWidth, 2100);
    const Primitive* first = FindText(doc, 0, "Student 1");
    QVERIFY(first);
    QCOMPARE(first->rect, QRect(100, 200, 600, 50));
    QCOMPARE(TopOf(doc, 0, "Student 2"), 250);
    const Primitive* mark = FindText(doc, 0, "2");
    QVERIFY(mark);
    QCOMPARE(mark->rect, QRect(1600, 260, 300, 50));
    QCOMPARE(mark->align, HAlign::Right);
    QVERIFY(FindText(doc, 0, "Student 51"));
    QVERIFY(!FindText(doc, 0, "Student 52"));
    QCOMPARE(TopOf(doc, 1, "Student 52"), 200);
    QVERIFY(FindText(doc, 2, "Student 120"));
    for (int p = 0; p < 3; ++p) {
      const Primitive* footer = FindText(doc, p, QString("Page %1 of 3").arg(p + 1));
      QVERIFY2(footer, qPrintable(QString("footer of page %1").arg(p + 1)));
      QCOMPARE(footer->rect.topLeft(), QPoint(1100, 2770));
      QCOMPARE(RectOf(doc, p, "Header").topLeft(), QPoint(100, 100));
    }
  }

  // Group headers and footers per class with totals; a total in the header is known before the
  // rows print (second pass); the summary holds the report's aggregates.
  void groupsAndAggregates() {
    ReportLayout l = BaseLayout();
    l.groups << GroupDef{"Class", "CLASS", false, false, false};
    l.bands << MakeBand(BandKind::Title, 60, {Text("Class list"), Text("of {Count()} with {Sum(MARK)}", 1000, 0)})
            << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}: {Count()} students, total {Sum(MARK)}")}, "Class")
            << MakeBand(BandKind::Detail, 50, {Field("NAME"), Text("{Sum(MARK)}", 800, 0)})
            << MakeBand(BandKind::GroupFooter, 50, {Text("Total {CLASS} {Sum(MARK)} avg {Avg(MARK)} n {Count()}")}, "Class")
            << MakeBand(BandKind::Summary, 50, {Text("All {Sum(MARK)} min {Min(MARK)} max {Max(MARK)} avg {Avg(MARK)} last {Line}")});
    auto data = Students({{"1A", 3}, {"1B", 2}, {"2A", 1}});
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 1);
    const QStringList lines = doc.pageLines(0);
    const QStringList expected = {
        "Header",
        "Class list of 6 with 21",
        "Class 1A: 3 students, total 6",
        "Student 1 1", "Student 2 3", "Student 3 6",  // running total in the detail
        "Total 1A 6 avg 2 n 3",
        "Class 1B: 2 students, total 9",
        "Student 4 10", "Student 5 15",
        "Total 1B 9 avg 4.5 n 2",
        "Class 2A: 1 students, total 6",
        "Student 6 21",
        "Total 2A 6 avg 6 n 1",
        "All 21 min 1 max 6 avg 3.5 last 6",
        "Page 1 of 1"};
    QCOMPARE(lines, expected);
    // The title comes right under the page header, the first group header under the title.
    QCOMPARE(TopOf(doc, 0, "Class list"), 200);
    QCOMPARE(TopOf(doc, 0, "Class 1A: 3 students, total 6"), 260);
  }

  // Two group levels by field and by expression; an explicit scope reaches an outer group from
  // an inner footer.
  void nestedGroups() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.groups << GroupDef{"Std", "Copy(CLASS, 1, 1)", false, false, false}
             << GroupDef{"Class", "CLASS", false, false, false};
    l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Std {Copy(CLASS, 1, 1)}")}, "Std")
            << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class")
            << MakeBand(BandKind::GroupFooter, 50, {Text("Class total {Sum(MARK)} of {Sum(MARK, 'Std')}")}, "Class")
            << MakeBand(BandKind::GroupFooter, 50, {Text("Std total {Sum(MARK)}")}, "Std");
    auto data = Students({{"1A", 1}, {"1B", 1}, {"2A", 2}});
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageLines(0), (QStringList{"Std 1", "Class 1A", "Class total 1 of 1", "Class 1B",
                                           "Class total 2 of 3", "Std total 3", "Std 2", "Class 2A",
                                           "Class total 7 of 7", "Std total 7"}));
  }

  // "New page" groups start each group after the first on a new page; a header marked for it is
  // printed again on the continued page.
  void groupNewPageAndReprint() {
    ReportLayout l = BaseLayout();
    l.groups << GroupDef{"Class", "CLASS", true, false, true};
    l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class")
            << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 60}, {"1B", 2}});
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 3);
    // page 1: header + 50 rows; page 2: header again + the 10 remaining rows; page 3: 1B
    QCOMPARE(TextsStarting(doc, 0, "Class "), QStringList{"Class 1A"});
    QVERIFY(FindText(doc, 0, "Student 50"));
    QCOMPARE(TopOf(doc, 1, "Class 1A"), 200);
    QCOMPARE(TopOf(doc, 1, "Student 51"), 250);
    QCOMPARE(TextsStarting(doc, 2, "Class "), QStringList{"Class 1B"});
    QCOMPARE(TopOf(doc, 2, "Class 1B"), 200);
  }

  // A group heading that fits at a page's foot but leaves no room for its first line goes to the
  // next page with that line.
  void groupHeadingKeptWithItsFirstLine() {
    ReportLayout l = BaseLayout();
    l.groups << GroupDef{"Class", "CLASS", false, false, false};
    l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class")
            << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 49}, {"1B", 2}});  // 1A ends at 2700: room for 1B's heading only
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(TextsStarting(doc, 0, "Class "), QStringList{"Class 1A"});
    QCOMPARE(TopOf(doc, 1, "Class 1B"), 200);
    QCOMPARE(TopOf(doc, 1, "Student 50"), 250);
  }

  // The page footer prints the values of the last row its page printed, also when the page ends
  // because the next row (a new class, a row too tall for what is left) goes to the next page.
  void pageFooterPrintsItsLastRow_data() {
    QTest::addColumn<ClassSizes>("classes");
    QTest::addColumn<int>("groupBreak");  // 0 no group, 1 group by class, 2 a new page for each class
    QTest::addColumn<QStringList>("footers");  // each page's footer
    // 1A fills the page but for room for 1B's heading alone: 1B starts the next page.
    QTest::newRow("heading moved to the next page") << ClassSizes{{"1A", 49}, {"1B", 3}} << 1
                                                    << QStringList{"1A Student 49 49", "1B Student 52 52"};
    QTest::newRow("a class on a page of its own") << ClassSizes{{"1A", 3}, {"1B", 3}, {"1C", 1}} << 2
                                                  << QStringList{"1A Student 3 3", "1B Student 6 6", "1C Student 7 7"};
    // 51 rows fill the body; the 52nd starts page 2.
    QTest::newRow("a row that does not fit") << ClassSizes{{"1A", 52}} << 0
                                             << QStringList{"1A Student 51 51", "1A Student 52 52"};
  }
  void pageFooterPrintsItsLastRow() {
    QFETCH(ClassSizes, classes);
    QFETCH(int, groupBreak);
    QFETCH(QStringList, footers);
    ReportLayout l = BaseLayout();
    l.bands[1].items << Text("{CLASS} {NAME} {Line}", 0, 50, 1000);
    if (groupBreak > 0) {
      l.groups << GroupDef{"Class", "CLASS", groupBreak == 2, false, false};
      l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class {CLASS}")}, "Class");
    }
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students(classes);
    const RenderedReport doc = Render(l, {data.get()});
    QStringList printed;
    for (int pg = 0; pg < doc.pageCount(); ++pg) {
      QStringList texts;
      for (const Primitive& p : doc.pages[pg].items)
        if (p.kind == Primitive::Text && p.rect.top() >= 2800) texts << p.text;
      printed << texts.join(u'|');
    }
    QCOMPARE(printed, footers);
  }

  // A row that grew by wrapping (a long name) and does not fit in what is left of a page goes to
  // the next page whole, whatever band it is: its last lines never open the next page as if they
  // were the row under them. A band taller than a whole page still starts where it is and runs on.
  void grownRowMovesWhole_data() {
    QTest::addColumn<int>("kind");  // 0 detail, 1 group heading, 2 sub-report row
    QTest::newRow("detail") << 0;
    QTest::newRow("group heading") << 1;
    QTest::newRow("sub-report row") << 2;
  }
  void grownRowMovesWhole() {
    QFETCH(int, kind);
    const QString longName = "Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim Shah";
    ReportLayout l = BaseLayout();
    // Rows of 50 up to 2700 (a group heading: 2600) leave room for a row as designed, not for one
    // of many lines.
    auto master = std::make_unique<MemoryPipeline>("plMaster", QStringList{"CLASS", "CODE", "NAME"});
    MemoryPipeline detail("plDetail", {"CODE", "NAME"});
    for (int i = kind == 1 ? 4 : 1; i <= 52; ++i) {
      const QString code = QString("S%1").arg(i, 4, 10, QChar('0'));
      const QString cls = kind == 1 && i == 51 ? longName : i <= 50 ? "1A" : "1B";
      master->appendRow({cls, code, kind == 0 && i == 51 ? longName : QString("Student %1").arg(i)});
    }
    const ReportItem wide = Field(kind == 1 ? "CLASS" : "NAME", 300, 0, 250);
    if (kind == 0) {
      l.bands << MakeBand(BandKind::Detail, 50, {Field("CODE", 0, 0, 250), wide});
    } else if (kind == 1) {
      l.groups << GroupDef{"Class", "CLASS", false, false, false};
      l.bands << MakeBand(BandKind::GroupHeader, 50, {Text("Class", 0, 0, 250), wide}, "Class")
              << MakeBand(BandKind::Detail, 50, {Field("CODE", 0, 0, 250)});
    } else {
      // The line under the row of S0050, at 2700.
      detail.appendRow({"S0050", longName});
      l.subReports << SubReportDef{"Lines", "plDetail", {"CODE"}, {"CODE"}, false, false, 0};
      l.bands << MakeBand(BandKind::Detail, 50, {Field("CODE", 0, 0, 250)})
              << MakeBand(BandKind::SubDetail, 50, {Text("Line", 0, 0, 250), wide}, "Lines");
    }
    const RenderedReport doc = Render(l, {master.get(), &detail});
    QVERIFY(doc.pageCount() >= 2);
    // Every line of the long text on one page, under the body's top, none cut off.
    int pageOf = -1;
    QStringList lines;
    for (int pg = 0; pg < doc.pageCount(); ++pg)
      for (const Primitive& p : doc.pages[pg].items) {
        if (p.kind != Primitive::Text || !(longName.contains(p.text) && p.text.size() > 3)) continue;
        QVERIFY2(pageOf < 0 || pageOf == pg, qPrintable(QString("'%1' on page %2 of a row begun on page %3").arg(p.text).arg(pg + 1).arg(pageOf + 1)));
        pageOf = pg;
        QVERIFY(p.rect.top() >= 200 && p.rect.bottom() < 2770);
        lines << p.text;
      }
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'|')));
    QCOMPARE(lines.join(u' '), longName);
    // A heading of many lines is not left at a page's foot without its first row under it.
    if (kind == 1) QVERIFY2(FindText(doc, pageOf, "S0051"), qPrintable(doc.pageLines(pageOf).join(u'|')));
    // No page opens with the further lines of a text begun on the page before.
    for (int pg = 0; pg < doc.pageCount(); ++pg)
      for (const Primitive& p : doc.pages[pg].items) {
        if (p.kind != Primitive::Text || !p.continued) continue;
        const bool headed = std::any_of(doc.pages[pg].items.begin(), doc.pages[pg].items.end(), [&p](const Primitive& q) {
          return q.kind == Primitive::Text && !q.continued && q.rect.left() == p.rect.left() && q.rect.top() < p.rect.top();
        });
        QVERIFY2(headed, qPrintable(QString("page %1 opens with '%2'").arg(pg + 1).arg(p.text)));
      }
  }

  // A sub-report read anew for each master row (a class's subjects) keeps its master row with its
  // first row: a class heading with no room under it for its header and first subject goes to the
  // next page, printed once; so does a heading grown by a line that wraps.
  void reopenedSubRowsKeptWithTheirMaster_data() {
    QTest::addColumn<bool>("grown");
    QTest::newRow("heading as designed") << false;
    QTest::newRow("heading wrapped") << true;
  }
  void reopenedSubRowsKeptWithTheirMaster() {
    QFETCH(bool, grown);
    ReportLayout l = BaseLayout();
    SubReportDef sub{"Subjects", "plDetail", {}, {}, true, false, 0};
    sub.reprintHeader = true;
    l.subReports << sub;
    l.bands << MakeBand(BandKind::Detail, 100, {Text("Class {CODE}", 0, 0, 300), Field("NAME", 300, 50, 400)})
            << MakeBand(BandKind::SubHeader, 50, {Text("Subject")}, "Subjects")
            << MakeBand(BandKind::SubDetail, 50, {Text("- {plDetail.SUBJ}")}, "Subjects");
    // A class takes 100 + 50 for its heading and header and 50 a subject. Seven classes end at
    // 2650 (grown: 2550): the eighth's heading fits under them, its first subject does not (under
    // a heading of three lines).
    const QVector<int> subjects = grown ? QVector<int>{4, 4, 4, 4, 4, 3, 3, 3, 1} : QVector<int>{4, 4, 4, 4, 4, 4, 4, 3, 1};
    auto master = std::make_unique<MemoryPipeline>("plMaster", QStringList{"CODE", "NAME"});
    for (int c = 1; c <= subjects.size(); ++c)
      master->appendRow({QString("%1A").arg(c), c == 8 && grown ? "Monitor Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim" : "Monitor"});
    MemoryPipeline detail("plDetail", {"SUBJ"});
    master->onTraversal = [&](ReportPipeline& m) {
      detail.clear();
      const QString code = m.value(0).toString();
      for (int i = 1; i <= subjects.value(code.left(1).toInt() - 1); ++i) detail.appendRow({QString("%1 %2").arg(code).arg(i)});
    };
    const RenderedReport doc = Render(l, {master.get(), &detail});
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(TextsStarting(doc, 0, "Class "), (QStringList{"Class 1A", "Class 2A", "Class 3A", "Class 4A", "Class 5A", "Class 6A", "Class 7A"}));
    QCOMPARE(TextsStarting(doc, 1, "Class "), (QStringList{"Class 8A", "Class 9A"}));
    QCOMPARE(TopOf(doc, 1, "Class 8A"), 200);
    QVERIFY(TopOf(doc, 1, "- 8A 1") > TopOf(doc, 1, "Class 8A"));
    if (grown) QVERIFY(doc.pageLines(1).join(u' ').contains("Khairul"));
  }

  // A group kept together moves to a new page when it would be split but fits on one.
  void keepTogether() {
    ReportLayout l = ClassesKeptTogether();
    // 1A takes 42 lines of 51; 1B (12 lines) does not fit in the 9 left and moves.
    auto data = Students({{"1A", 40}, {"1B", 10}});
    int passes = 0;
    const RenderedReport doc = Render(l, {data.get()}, &passes);
    QCOMPARE(passes, 2);
    QCOMPARE(doc.pageCount(), 2);
    QVERIFY(FindText(doc, 0, "End 1A"));
    QCOMPARE(TopOf(doc, 1, "Class 1B"), 200);
    QVERIFY(FindText(doc, 1, "End 1B"));
    // Without keep-together the group starts at the foot of page 1.
    l.groups[0].keepTogether = false;
    const RenderedReport split = Render(l, {data.get()});
    QVERIFY(FindText(split, 0, "Class 1B"));
  }

  // "Page N of M" counts the pages as printed when keeping a group together adds a page that the
  // first pass did not have: the passes repeat until the count is stable.
  void pageCountWithGroupsKeptTogether() {
    ReportLayout l = ClassesKeptTogether();
    // 32, 27 and 27 lines: two pages of 51 lines run on, three when no class is split.
    auto data = Students({{"1A", 30}, {"1B", 25}, {"1C", 25}});
    int passes = 0;
    const RenderedReport doc = Render(l, {data.get()}, &passes);
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(TopOf(doc, 1, "Class 1B"), 200);
    QCOMPARE(TopOf(doc, 2, "Class 1C"), 200);
    for (int p = 0; p < 3; ++p)
      QVERIFY2(FindText(doc, p, QString("Page %1 of 3").arg(p + 1)), qPrintable(doc.pageLines(p).join(" | ")));
    QCOMPARE(passes, 3);
  }

  // Pages handed to a sink as they are finished: the pages of a whole render, in order, with
  // the settled page count, while the output keeps only its first page. A sink that can start
  // over gets the pages again when a pass moves the count; one that cannot (a printer) gets them
  // only from a pass whose count is settled.
  void pagesToASink_data() {
    QTest::addColumn<bool>("restartable");
    QTest::newRow("file") << true;
    QTest::newRow("printer") << false;
  }
  void pagesToASink() {
    QFETCH(bool, restartable);
    ReportLayout l = ClassesKeptTogether();
    auto data = Students({{"1A", 30}, {"1B", 25}, {"1C", 25}});
    const RenderedReport whole = Render(l, {data.get()});
    QCOMPARE(whole.pageCount(), 3);

    struct Sink : PageSink {
      bool restartable = true;
      QList<QStringList> pages;
      int restarts = 0;
      bool page(const RenderedReport& doc, const RenderedPage& page) override {
        RenderedReport one;
        one.fonts = doc.fonts;
        one.pages = {page};
        pages << one.pageLines(0);
        return true;
      }
      bool canRestart() const override { return restartable; }
      bool restart() override {
        pages.clear();
        ++restarts;
        return true;
      }
    } sink;
    sink.restartable = restartable;
    ReportRenderer r(l);
    r.addPipeline(data.get());
    r.setPrintDate(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    r.setPageSink(&sink, 1);
    RenderedReport out;
    QVERIFY2(r.render(out), qPrintable(r.error()));
    QCOMPARE(out.pageCount(), 1);
    QCOMPARE(out.pageLines(0), whole.pageLines(0));
    QCOMPARE(sink.pages.size(), 3);
    for (int p = 0; p < 3; ++p) QCOMPARE(sink.pages[p], whole.pageLines(p));
    QCOMPARE(sink.restarts, restartable ? 1 : 0);
    QCOMPARE(r.passCount(), restartable ? 3 : 4);
  }

  // Pages handed to a sink and let go take with them the pictures only they showed (a photo a
  // card), while a picture on every page (the logo) and those of the kept pages stay; the sink
  // sees every picture of its page.
  void pictureOfAPageLetGoWithIt() {
    const auto png = [](QColor c) {
      QImage img(8, 8, QImage::Format_RGB32);
      img.fill(c);
      QByteArray blob;
      QBuffer buf(&blob);
      buf.open(QIODevice::WriteOnly);
      img.save(&buf, "PNG");
      return blob;
    };
    ReportLayout l;
    l.pipeline = "plMaster";
    ReportItem photo;
    photo.kind = ItemKind::Picture;
    photo.expression = "PHOTO";
    photo.width = 200, photo.height = 100;
    ReportItem logo = photo;
    logo.expression = "LOGO";
    logo.x = 1000;
    Band card = MakeBand(BandKind::Detail, 120, {photo, logo, Field("CODE", 0, 100)});
    card.newPageBefore = true;
    l.bands << card;
    MemoryPipeline data("plMaster", {"CODE", "PHOTO", "LOGO"});
    for (int i = 0; i < 5; ++i) data.appendRow({QString("S%1").arg(i), png(QColor(i * 40, 0, 0)), png(Qt::blue)});
    struct Sink : PageSink {
      int pages = 0, pictures = 0;
      bool page(const RenderedReport& doc, const RenderedPage& page) override {
        ++pages;
        for (const Primitive& p : page.items)
          if (p.kind == Primitive::Image && !doc.images.value(p.image).isNull()) ++pictures;
        return true;
      }
    } sink;
    ReportRenderer r(l);
    r.addPipeline(&data);
    r.setPageSink(&sink, 1);
    RenderedReport out;
    QVERIFY2(r.render(out), qPrintable(r.error()));
    QCOMPARE(sink.pages, 5);
    QCOMPARE(sink.pictures, 10);
    QCOMPARE(out.pageCount(), 1);
    int held = 0;
    for (const QImage& img : out.images) held += img.isNull() ? 0 : 1;
    QCOMPARE(held, 2);  // the logo and the kept page's photo
    for (const Primitive& p : out.pages[0].items)
      if (p.kind == Primitive::Image) QVERIFY(!out.images.value(p.image).isNull());
  }

  // A memo longer than a page is split across pages: every line once, in order, each inside the
  // body of its page (never below the paper's edge or over the footer), starting on the first
  // page under the title, and the bands after it follow its last line.
  void memoLongerThanAPage_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("withTitle");
    QTest::newRow("150 lines under a title") << 150 << true;
    QTest::newRow("150 lines") << 150 << false;
    QTest::newRow("exactly a page and a bit") << 75 << true;
  }
  void memoLongerThanAPage() {
    QFETCH(int, lines);
    QFETCH(bool, withTitle);
    ReportLayout l = BaseLayout();
    ReportItem memo = Field("NOTE", 0, 50, 1800, 50);
    memo.kind = ItemKind::Memo;
    memo.stretch = true;
    ReportItem box;
    box.kind = ItemKind::Box;
    box.x = 1850, box.y = 0, box.width = 40, box.height = 40;
    if (withTitle) l.bands << MakeBand(BandKind::Title, 100, {Text("Cover title")});
    l.bands << MakeBand(BandKind::Detail, 120, {Field("CODE", 0, 0, 300), box, memo})
            << MakeBand(BandKind::Summary, 50, {Text("End of report")});
    QStringList text;
    for (int i = 1; i <= lines; ++i) text << QString("Line %1").arg(i, 3, 10, QChar('0'));
    MemoryPipeline data("plMaster", {"CODE", "NOTE"}, {{"S0001", text.join('\n')}});
    const RenderedReport doc = Render(l, {&data});
    QVERIFY(doc.pageCount() >= 2);
    QStringList printed;
    int lastBottom = 0, lastPage = -1;
    for (int pg = 0; pg < doc.pageCount(); ++pg) {
      QVERIFY2(FindText(doc, pg, QString("Page %1 of %2").arg(pg + 1).arg(doc.pageCount())), "footer");
      for (const auto& p : doc.pages[pg].items) {
        if (p.kind != Primitive::Text || !p.text.startsWith("Line ")) continue;
        printed << p.text;
        QVERIFY2(p.rect.top() >= 200 && p.rect.bottom() < 2770,
                 qPrintable(QString("%1 on page %2 at %3..%4").arg(p.text).arg(pg + 1).arg(p.rect.top()).arg(p.rect.bottom())));
        lastBottom = p.rect.bottom();
        lastPage = pg;
      }
    }
    QCOMPARE(printed, text);
    // The first page carries the start of the memo with its row.
    QVERIFY(FindText(doc, 0, "Line 001"));
    QVERIFY(FindText(doc, 0, "S0001"));
    if (withTitle) QVERIFY(TopOf(doc, 0, "Cover title") < TopOf(doc, 0, "S0001"));
    // The summary follows the memo's last line, on its page or the next.
    const int endPage = FindText(doc, lastPage, "End of report") ? lastPage : lastPage + 1;
    QVERIFY(endPage < doc.pageCount());
    if (endPage == lastPage) QVERIFY(TopOf(doc, endPage, "End of report") > lastBottom);
    // Nothing of the report is drawn below the body of a page but the footer.
    for (int pg = 0; pg < doc.pageCount(); ++pg)
      for (const auto& p : doc.pages[pg].items)
        if (!(p.kind == Primitive::Text && p.text.startsWith("Page "))) QVERIFY(p.rect.bottom() < 2770);
  }

  // A band that asks for a new page after it (a cover title) breaks before the next band, and a
  // last band asking for it leaves no empty page; new page before a band.
  void bandPageBreaks() {
    ReportLayout l = BaseLayout();
    Band title = MakeBand(BandKind::Title, 50, {Text("Cover")});
    title.newPageAfter = true;
    Band summary = MakeBand(BandKind::Summary, 50, {Text("Summary")});
    summary.newPageBefore = true;
    summary.newPageAfter = true;
    l.bands << title << MakeBand(BandKind::Detail, 50, {Field("NAME")}) << summary;
    auto data = Students({{"1A", 2}});
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.pageLines(0), (QStringList{"Header", "Cover", "Page 1 of 3"}));
    QCOMPARE(doc.pageLines(1), (QStringList{"Header", "Student 1", "Student 2", "Page 2 of 3"}));
    QCOMPARE(doc.pageLines(2), (QStringList{"Header", "Summary", "Page 3 of 3"}));
  }

  // Page totals in the page footer, and a counted range of the first N rows.
  void pageTotalsAndRowLimit() {
    ReportLayout l = BaseLayout();
    l.bands[1].items << Text("Page sum {Sum(MARK)}", 0, 0);
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 60}});
    RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 2);
    QVERIFY(FindText(doc, 0, QString("Page sum %1").arg(51 * 52 / 2)));
    QVERIFY(FindText(doc, 1, QString("Page sum %1").arg(60 * 61 / 2 - 51 * 52 / 2)));
    l.rowLimit = 5;
    doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(TextsStarting(doc, 0, "Student ").size(), 5);
    QVERIFY(FindText(doc, 0, "Page sum 15"));
  }

  // A report without rows prints nothing unless "print when empty" is on; then the title,
  // summary and page bands print with empty aggregates.
  void emptyReport() {
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Title, 50, {Text("Title")}) << MakeBand(BandKind::Detail, 50, {Field("NAME")})
            << MakeBand(BandKind::Summary, 50, {Text("Count {Count()}")});
    auto data = Students({});
    QCOMPARE(Render(l, {data.get()}).pageCount(), 0);
    l.printWhenEmpty = true;
    const RenderedReport doc = Render(l, {data.get()});
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pageLines(0), (QStringList{"Header", "Title", "Count 0", "Page 1 of 1"}));
  }

  // The print-date item prints what its format asks: the date, the time of day, or both.
  void printDateFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printed");
    QTest::newRow("no format") << QString() << "13/12/2026";
    QTest::newRow("date and time") << "dd/MM/yyyy HH:mm" << "13/12/2026 09:05";
    QTest::newRow("time") << "hh:mm:ss" << "09:05:07";
  }
  void printDateFormats() {
    QFETCH(QString, format);
    QFETCH(QString, printed);
    ReportLayout l;
    ReportItem date;
    date.kind = ItemKind::PrintDate;
    date.format = format;
    l.bands << MakeBand(BandKind::PageHeader, 60, {date});
    ReportRenderer r(l);
    r.setPrintDate(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pageLines(0), QStringList{printed});
  }

  // Sub-reports linked by key fields print each master's rows after its detail band, with their
  // own header, footer and totals; a master without rows gets none unless print-when-empty.
  void subReportByKey() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.subReports << SubReportDef{"Honours", "plDetail", {"CODE"}, {"STUID"}, false, false, 0};
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")})
            << MakeBand(BandKind::SubHeader, 40, {Text("Honours of {plMaster.CODE}")}, "Honours")
            << MakeBand(BandKind::SubDetail, 40, {Text("- {HNRDESC}")}, "Honours")
            << MakeBand(BandKind::SubFooter, 40, {Text("{Count()} honours")}, "Honours")
            << MakeBand(BandKind::Summary, 40, {Text("Students {Count()}")});
    auto master = Students({{"1A", 3}});
    MemoryPipeline detail("plDetail", {"STUID", "HNRDESC"},
                          {{"S0003", "Chess"}, {"S0001", "Choir"}, {"S0001", "Football"}});
    RenderedReport doc = Render(l, {master.get(), &detail});
    QCOMPARE(doc.pageLines(0), (QStringList{"Student 1", "Honours of S0001", "- Choir", "- Football", "2 honours",
                                           "Student 2", "Student 3", "Honours of S0003", "- Chess", "1 honours",
                                           "Students 3"}));
    l.subReports[0].printWhenEmpty = true;
    l.subReports[0].rowLimit = 1;
    doc = Render(l, {master.get(), &detail});
    QCOMPARE(doc.pageLines(0), (QStringList{"Student 1", "Honours of S0001", "- Choir", "1 honours", "Student 2",
                                           "Honours of S0002", "0 honours", "Student 3", "Honours of S0003",
                                           "- Chess", "1 honours", "Students 3"}));
  }

  // A sub-report whose rows run on to a new page prints its master's row again above them; a
  // master row with room under it for itself only goes to the next page with its rows rather
  // than stand alone at the foot and be printed twice.
  void subReportRowsKeptWithTheirMaster() {
    ReportLayout l = BaseLayout();
    l.subReports << SubReportDef{"Aid", "plDetail", {"CODE"}, {"STUID"}, false, false, 0};
    l.subReports[0].reprintHeader = true;
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")}) << MakeBand(BandKind::SubDetail, 50, {Text("- {AID}")}, "Aid");
    const auto lines = [](const RenderedReport& doc, int page) {
      QStringList out;
      for (const auto& p : doc.pages[page].items)
        if (p.kind == Primitive::Text && (p.text.startsWith("Student") || p.text.startsWith("- "))) out << p.text;
      return out;
    };
    // 51 rows of 50 fill a page. Student 50 has room for one of his two rows; student 51, the
    // page's last line, for none.
    for (const int last : {50, 51}) {
      auto master = Students({{"1A", last}});
      const QString stu = QString("S%1").arg(last, 4, 10, QChar('0'));
      MemoryPipeline detail("plDetail", {"STUID", "AID"}, {{stu, "RMT"}, {stu, "KWAPM"}});
      const RenderedReport doc = Render(l, {master.get(), &detail});
      QCOMPARE(doc.pageCount(), 2);
      const QStringList first = lines(doc, 0), second = lines(doc, 1);
      if (last == 50) {
        QCOMPARE(first.mid(first.size() - 2), (QStringList{"Student 50", "- RMT"}));
        QCOMPARE(second, (QStringList{"Student 50", "- KWAPM"}));
      } else {
        QCOMPARE(first.last(), QString("Student 50"));
        QCOMPARE(second, (QStringList{"Student 51", "- RMT", "- KWAPM"}));
        QCOMPARE(TopOf(doc, 1, "Student 51"), 200);
      }
    }
  }

  // A master walked a part at a time (a work table refilled as the report goes): a sub-report
  // linked by key to a pipeline refilled with each part reads it again, so the pages equal those of
  // the whole table; a part that cannot be read stops the report with its message.
  void subReportByKeyRefilledInParts() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.subReports << SubReportDef{"Honours", "plDetail", {"CODE"}, {"STUID"}, false, false, 0};
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")})
            << MakeBand(BandKind::SubDetail, 40, {Text("- {HNRDESC}")}, "Honours")
            << MakeBand(BandKind::Summary, 40, {Text("Students {Count()}")});
    const QVector<QVector<QVector<QVariant>>> masterParts{
        {{"S1", "Student 1"}, {"S2", "Student 2"}}, {{"S3", "Student 3"}}, {{"S4", "Student 4"}}};
    const QVector<QVector<QVector<QVariant>>> detailParts{
        {{"S1", "Choir"}, {"S2", "Chess"}}, {{"S3", "Chess"}, {"S3", "Choir"}}, {}};
    MemoryPipeline wholeMaster("plMaster", {"CODE", "NAME"}), wholeDetail("plDetail", {"STUID", "HNRDESC"});
    for (int i = 0; i < masterParts.size(); ++i) {
      for (const auto& row : masterParts[i]) wholeMaster.appendRow(row);
      for (const auto& row : detailParts[i]) wholeDetail.appendRow(row);
    }
    const RenderedReport whole = Render(l, {&wholeMaster, &wholeDetail});
    QCOMPARE(whole.pageLines(0), (QStringList{"Student 1", "- Choir", "Student 2", "- Chess", "Student 3", "- Chess",
                                              "- Choir", "Student 4", "Students 4"}));

    MemoryPipeline partMaster("plMaster", {"CODE", "NAME"}), partDetail("plDetail", {"STUID", "HNRDESC"});
    int part = -1, failAt = -1;
    QString failure;
    CallbackPipeline master("plMaster",
                            {[] { return QStringList{"CODE", "NAME"}; },
                             [&] {
                               part = -1;
                               failure.clear();
                               partMaster.clear();
                             },
                             [&] {
                               while (!partMaster.next()) {
                                 if (++part >= masterParts.size()) return false;
                                 if (part == failAt) {
                                   failure = "part 2 could not be read";
                                   return false;
                                 }
                                 partMaster.rows() = masterParts[part];
                                 partMaster.reset();
                                 partDetail.rows() = detailParts[part];
                                 partDetail.markRefilled();
                               }
                               return true;
                             },
                             [&](int c) { return partMaster.value(c); }});
    struct FailingMaster : CallbackPipeline {
      using CallbackPipeline::CallbackPipeline;
      const QString* why = nullptr;
      QString failure() const override { return *why; }
    };
    for (const bool twoPasses : {false, true}) {
      if (twoPasses) l.bands << MakeBand(BandKind::PageFooter, 40, {Text("{Page} of {Pages}")});
      RenderedReport doc = Render(l, {&master, &partDetail});
      QCOMPARE(doc.pageCount(), 1);
      QStringList want = whole.pageLines(0);
      if (twoPasses) want << "1 of 1";
      QCOMPARE(doc.pageLines(0), want);
    }
    FailingMaster failing("plMaster", {[] { return QStringList{"CODE", "NAME"}; }, [&] { master.reset(); },
                                       [&] { return master.next(); }, [&](int c) { return master.value(c); }});
    failing.why = &failure;
    failAt = 1;
    ReportRenderer r(l);
    r.addPipeline(&failing);
    r.addPipeline(&partDetail);
    RenderedReport doc;
    QVERIFY(!r.render(doc));
    QCOMPARE(r.error(), "part 2 could not be read");
  }

  // A sub-report re-opened per master row: the master's traversal hook refills the detail.
  void subReportReopened() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.subReports << SubReportDef{"Marks", "plDetail", {}, {}, true, false, 0};
    l.bands << MakeBand(BandKind::Detail, 50, {Field("CODE")})
            << MakeBand(BandKind::SubDetail, 40, {Text("mark {plDetail.M}")}, "Marks");
    auto master = Students({{"1A", 3}});
    MemoryPipeline detail("plDetail", {"M"});
    int traversals = 0;
    master->onTraversal = [&](ReportPipeline& m) {
      ++traversals;
      detail.clear();
      const int n = m.value(3).toInt();
      for (int i = 0; i < n; ++i) detail.appendRow({n * 10 + i});
    };
    const RenderedReport doc = Render(l, {master.get(), &detail});
    QCOMPARE(doc.pageLines(0), (QStringList{"S0001", "mark 10", "S0002", "mark 20", "mark 21", "S0003", "mark 30",
                                           "mark 31", "mark 32"}));
    QCOMPARE(traversals, 3);
  }

  // Every item kind: memo stretching its band, word wrap, picture from a blob and from a file,
  // line, box, page number, print date, visibility of items and bands, variables, parameters.
  void itemKinds() {
    QTemporaryDir dir;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = dir.filePath("logo.png");
    QVERIFY(img.save(file));
    QByteArray blob;
    QBuffer buf(&blob);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");

    ReportLayout l;
    l.pipeline = "plMaster";
    l.variables << VariableDef{"Grade", "If(MARK >= 2, 'PASS', 'FAIL')"};
    ReportItem memo;
    memo.kind = ItemKind::Memo;
    memo.expression = "NOTE";
    memo.x = 0, memo.y = 0, memo.width = 400, memo.height = 50;
    memo.stretch = true;
    ReportItem pic;
    pic.kind = ItemKind::Picture;
    pic.expression = "PHOTO";
    pic.x = 1000, pic.y = 0, pic.width = 200, pic.height = 100;
    pic.scale = PictureScale::Stretch;
    ReportItem logo = pic;
    logo.expression.clear();
    logo.file = file;
    logo.x = 1300;
    logo.scale = PictureScale::KeepAspect;
    ReportItem line;
    line.kind = ItemKind::Line;
    line.x = 0, line.y = 0, line.width = 1900, line.height = 0;
    line.penWidth = 5;
    ReportItem box;
    box.kind = ItemKind::Box;
    box.x = 500, box.y = 0, box.width = 300, box.height = 100;
    box.fillColor = QColor("#eeeeee");
    ReportItem date;
    date.kind = ItemKind::PrintDate;
    date.x = 1500;
    ReportItem pageNo;
    pageNo.kind = ItemKind::PageNumber;
    pageNo.text = "p{Page}/{Pages}";
    pageNo.x = 1700;
    auto pass = Text("{Grade}", 500, 0);
    pass.visibleIf = "MARK >= 2";
    l.bands << MakeBand(BandKind::PageHeader, 120, {line, box, date, pageNo, logo, Text("School {School}", 0, 50)})
            << MakeBand(BandKind::Detail, 120, {memo, pic, pass, Text("below", 0, 60)});
    Band hidden = MakeBand(BandKind::Summary, 50, {Text("never")});
    hidden.visibleIf = "Line > 100";
    l.bands << hidden;

    MemoryPipeline data("plMaster", {"MARK", "NOTE", "PHOTO"});
    const QString longNote = QString("word ").repeated(60).trimmed();
    data.appendRow({1, "short", blob});
    data.appendRow({2, longNote, blob});
    ReportRenderer r(l);
    r.addPipeline(&data);
    r.setParameter("School", "SK Taman");
    r.setPrintDate(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.images.size(), 2);  // the blob is decoded once for both rows, the file once
    int lines = 0, rects = 0, images = 0;
    for (const auto& p : doc.pages[0].items) {
      lines += p.kind == Primitive::Line;
      rects += p.kind == Primitive::Rect;
      images += p.kind == Primitive::Image;
    }
    QCOMPARE(lines, 1);
    QCOMPARE(rects, 1);
    QCOMPARE(images, 3);
    QVERIFY(FindText(doc, 0, "13/12/2026"));
    QVERIFY(FindText(doc, 0, "p1/1"));
    QVERIFY(FindText(doc, 0, "School SK Taman"));
    // The blob picture fills its item; the file picture keeps its 2:1 shape, centred.
    QVector<QRect> picRects;
    for (const auto& p : doc.pages[0].items)
      if (p.kind == Primitive::Image) picRects << p.rect;
    QCOMPARE(picRects[0], QRect(1400, 100, 200, 100));
    QCOMPARE(picRects[1], QRect(1100, 220, 200, 100));
    // Row 1 is not shown as passing; row 2 is.
    QCOMPARE(TextsStarting(doc, 0, "PASS").size(), 1);
    QCOMPARE(TopOf(doc, 0, "PASS"), 340);
    // The long memo wraps into several lines within its width and stretches its band: the
    // summary is hidden, so the page ends after the second detail band.
    QStringList memoLines;
    int lastMemoBottom = 0;
    for (const auto& p : doc.pages[0].items)
      if (p.kind == Primitive::Text && p.text.startsWith("word")) {
        memoLines << p.text;
        lastMemoBottom = std::max(lastMemoBottom, p.rect.bottom() + 1);
        QCOMPARE(p.rect.width(), 400);
      }
    QVERIFY(memoLines.size() > 3);
    QCOMPARE(memoLines.join(' '), longNote);
    QVERIFY(lastMemoBottom > 340 + 120);
    QVERIFY(!FindText(doc, 0, "never"));
    // Items below a stretching memo keep their offsets.
    QCOMPARE(TopOf(doc, 0, "short"), 220);
  }

  // Layout errors name the band and item; a missing pipeline is reported.
  void errors_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("pipeline");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "NOSUCH" << "plMaster" << "band detail, item field: expression: unknown name \"NOSUCH\"";
    QTest::newRow("syntax") << "MARK +" << "plMaster" << "band detail, item field: expression: unexpected end of expression";
    QTest::newRow("bad scope") << "Sum(MARK, 'Nope')" << "plMaster" << "band detail, item field: expression: unknown aggregate scope \"Nope\"";
    QTest::newRow("missing pipeline") << "MARK" << "plOther" << "the pipeline \"plOther\" is not available";
  }
  void errors() {
    QFETCH(QString, expression);
    QFETCH(QString, pipeline);
    QFETCH(QString, message);
    ReportLayout l;
    l.pipeline = pipeline;
    l.bands << MakeBand(BandKind::Detail, 50, {Field(expression)});
    auto data = Students({{"1A", 1}});
    ReportRenderer r(l);
    r.addPipeline(data.get());
    RenderedReport doc;
    QVERIFY(!r.render(doc));
    QCOMPARE(r.error(), message);
  }

  // A layout that asks for more work than a print may do stops with a message naming the layout
  // and the item; a variable named many times (by an item, by other variables) is worked out once
  // per evaluation, so doublings cost no more than their names; a word far wider than its memo is
  // cut piece by piece as before.
  void workIsBounded_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("kind");  // 0 a field, 1 a memo 1 mm wide
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("message");
    QTest::newRow("a variable naming itself") << "Dbl" << 0 << "0" << QString();
    QTest::newRow("thirty doublings") << "V30" << 0 << "1073741824" << QString();
    QTest::newRow("more evaluations than allowed")
        << "V30 + V30 + V30 + V30 + V30 + V30 + V30 + V30 + V30 + V30" << 0 << QString()
        << "The report format \"Listing\" asks for more than one print may do, at item \"fldWork\" of the detail band: "
           "more than 1000 steps of evaluation.";
    QTest::newRow("more lines than allowed") << "Replicate('x', 2000)" << 1 << QString()
        << "The report format \"Listing\" asks for more than one print may do, at item \"fldWork\" of the detail band: "
           "a text wrapped to more than 500 lines in one item.";
    QTest::newRow("more text to wrap than allowed") << "Replicate('x', 5000)" << 1 << QString()
        << "The report format \"Listing\" asks for more than one print may do, at item \"fldWork\" of the detail band: "
           "a text of 5000 characters to wrap; at most 4000 are allowed in one item.";
    QTest::newRow("a long word cut") << "Replicate('x', 300)" << 1 << "x" << QString();
  }
  void workIsBounded() {
    QFETCH(QString, expression);
    QFETCH(int, kind);
    QFETCH(QString, printed);
    QFETCH(QString, message);
    ReportLayout l;
    l.name = "Listing";
    l.pipeline = "plMaster";
    l.variables << VariableDef{"Dbl", "Dbl + Dbl"} << VariableDef{"V0", "1"};
    for (int i = 1; i <= 30; ++i) l.variables << VariableDef{QString("V%1").arg(i), QString("V%1 + V%1").arg(i - 1)};
    ReportItem it = Field(expression);
    it.name = "fldWork";
    if (kind == 1) {
      it.kind = ItemKind::Memo;
      it.width = 10;
      it.stretch = true;
    }
    l.bands << MakeBand(BandKind::Detail, 50, {it});
    FunctionRegistry fn;
    fn.add({"Replicate", "String", "", [](const QVariantList& a) { return QVariant(a[0].toString().repeated(a[1].toInt())); }});
    auto data = Students({{"1A", 1}, {"1B", 2}});
    ReportRenderer r(l);
    r.setFunctions(&fn);
    RenderLimits limits;
    if (expression.contains("V30 + V30")) limits.evaluations = 1000;
    limits.wrappedLines = 500;
    limits.wrappedText = 4000;
    r.setLimits(limits);
    r.addPipeline(data.get());
    RenderedReport doc;
    const bool ok = r.render(doc);
    QCOMPARE(r.error(), message);
    QCOMPARE(ok, message.isEmpty());
    if (ok) {
      const QStringList texts = AllTexts(doc);
      QVERIFY2(texts.contains(printed), qPrintable(texts.mid(0, 5).join("|")));
      // A word cut by characters: every character printed, one piece a line.
      if (kind == 1) {
        QCOMPARE(texts.join("").size(), 900);
        QCOMPARE(texts.size(), 900);  // 'x' is wider than the memo: one a line
      }
    }
  }

  // The print's progress callback is asked while it works; false ends it at once as cancelled.
  void cancelledThroughProgress() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 50, {Field("CLASS")});
    auto data = Students({{"1A", 30}, {"1B", 30}});
    ReportRenderer r(l);
    r.addPipeline(data.get());
    int asked = 0;
    r.setProgress([&] { return ++asked < 3; });
    RenderedReport doc;
    QVERIFY(!r.render(doc));
    QVERIFY(r.cancelled());
    QCOMPARE(asked, 3);
    QCOMPARE(doc.pageCount(), 0);
    r.setProgress({});
    QVERIFY(r.render(doc));
    QVERIFY(!r.cancelled());
  }

  // The adapters: an item model read to its end through fetchMore, and a cursor given as
  // callables (the form a forward-only query takes).
  void adapters() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 50, {Text("{CODE}={N}")})
            << MakeBand(BandKind::Summary, 50, {Text("sum {Sum(N)}")});
    ChunkedModel model(10);
    ModelPipeline mp("plMaster", &model);
    QCOMPARE(mp.fieldNames(), (QStringList{"CODE", "N"}));
    RenderedReport doc = Render(l, {&mp});
    QCOMPARE(doc.pageLines(0).size(), 11);
    QCOMPARE(doc.pageLines(0).last(), QString("sum 55"));

    const QVector<int> values{3, 1, 2};
    int pos = -1;
    CallbackPipeline cp("plMaster", {[] { return QStringList{"CODE", "N"}; }, [&] { pos = -1; },
                                     [&] { return ++pos < values.size(); },
                                     [&](int c) { return c == 0 ? QVariant(QString("C%1").arg(pos)) : QVariant(values[pos]); }});
    doc = Render(l, {&cp});
    QCOMPARE(doc.pageLines(0), (QStringList{"C0=3", "C1=1", "C2=2", "sum 6"}));
  }

  // A one-row pipeline beside the main one (the report variables) is readable everywhere.
  void reportVariablesPipeline() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Title, 50, {Text("{plRepVar.Company_Name} - {Rep_Title}")})
            << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 1}});
    MemoryPipeline vars("plRepVar", {"Company_Name", "Rep_Title"}, {{"SK Taman", "Student List"}});
    const RenderedReport doc = Render(l, {data.get(), &vars});
    QCOMPARE(doc.pageLines(0), (QStringList{"SK Taman - Student List", "Student 1"}));
  }

  // A repeated item prints once per value of its parameter, each copy a step to the right and
  // reading its own value (a column per fee code): a heading and a value per code. Copies that
  // would pass the span share it; no value, no copy.
  void repeatedColumns_data() {
    QTest::addColumn<QVariant>("codes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("step");
    QTest::newRow("two codes") << QVariant(QStringList{"PIBG", "SUKAN"})
                               << QStringList{"Name PIBG Rec# SUKAN Rec#", "Student 1 R1 S1", "Student 2 R2 S2"} << 400;
    QTest::newRow("lines of text") << QVariant(QStringLiteral("PIBG\n\nSUKAN\n"))
                                   << QStringList{"Name PIBG Rec# SUKAN Rec#", "Student 1 R1 S1", "Student 2 R2 S2"} << 400;
    QTest::newRow("four codes share the span")
        << QVariant(QStringList{"A", "B", "C", "D"})
        << QStringList{"Name A Rec# B Rec# C Rec# D Rec#", "Student 1 A1 B1 C1 D1", "Student 2 A2 B2 C2 D2"} << 300;
    QTest::newRow("no code") << QVariant(QStringList{}) << QStringList{"Name", "Student 1", "Student 2"} << 0;
    QTest::newRow("no parameter") << QVariant() << QStringList{"Name", "Student 1", "Student 2"} << 0;
  }
  void repeatedColumns() {
    QFETCH(QVariant, codes);
    QFETCH(QStringList, lines);
    QFETCH(int, step);
    ReportLayout l;
    l.pipeline = "plMaster";
    auto heading = Text("{RepeatValue} Rec#", 1000, 0, 380);
    auto value = Field("GetValue(FEES, RepeatValue + '_R')", 1000, 0, 380);
    for (ReportItem* it : {&heading, &value}) {
      it->repeatOver = "FeeCodes";
      it->repeatStep = 400;
      it->repeatSpan = 1200;
    }
    l.bands << MakeBand(BandKind::Title, 50, {Text("Name", 0, 0, 900), heading})
            << MakeBand(BandKind::Detail, 50, {Field("NAME", 0, 0, 900), value});
    FunctionRegistry fn;
    fn.add({"GetValue", "", "", [](const QVariantList& a) {
              for (const QString& line : a.value(0).toString().split(u'\n'))
                if (line.section(u'=', 0, 0) == a.value(1).toString()) return QVariant(line.section(u'=', 1));
              return QVariant(QString());
            }});
    MemoryPipeline data("plMaster", {"NAME", "FEES"},
                        {{"Student 1", "A_R=A1\nB_R=B1\nC_R=C1\nD_R=D1\nPIBG_R=R1\nSUKAN_R=S1"},
                         {"Student 2", "A_R=A2\nB_R=B2\nC_R=C2\nD_R=D2\nPIBG_R=R2\nSUKAN_R=S2"}});
    ReportRenderer r(l);
    r.addPipeline(&data);
    r.setFunctions(&fn);
    if (codes.isValid()) r.setParameter("FeeCodes", codes);
    RenderedReport doc;
    QVERIFY2(r.render(doc), qPrintable(r.error()));
    QCOMPARE(doc.pageLines(0), lines);
    if (step > 0) {
      const QStringList values = lines[1].split(u' ').mid(2);
      const int left = RectOf(doc, 0, values[0]).x();  // the item's x within the margin
      QCOMPARE(RectOf(doc, 0, values[1]).x(), left + step);
      QVERIFY(RectOf(doc, 0, values.last()).right() <= left + 1200);
    }
  }

  // RepeatValue outside a repeated item is no name the layout may use.
  void repeatValueOnlyInRepeatedItems() {
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 50, {Field("RepeatValue")});
    auto data = Students({{"1A", 1}});
    ReportRenderer r(l);
    r.addPipeline(data.get());
    RenderedReport doc;
    QVERIFY(!r.render(doc));
    QVERIFY2(r.error().contains("RepeatValue"), qPrintable(r.error()));
  }

  // A field the pipeline says is money prints as money ("3,500.50") unless the item gives a
  // format of its own; an expression over it, and other fields, print as before.
  void moneyFieldsPrintAsMoney() {
    class MoneyPipeline : public MemoryPipeline {
     public:
      using MemoryPipeline::MemoryPipeline;
      QString numberFormat(int column) const override { return column == 1 ? QStringLiteral("#,##0.00") : QString(); }
    };
    MoneyPipeline data("plMaster", {"NAME", "AMOUNT", "DIST"}, {{"Ali", 3500.5, 3500.5}});
    ReportLayout l;
    l.pipeline = "plMaster";
    auto own = Field("AMOUNT", 0, 100);
    own.format = "0.0";
    l.bands << MakeBand(BandKind::Detail, 300,
                        {Field("plMaster.AMOUNT", 0, 0), Field("DIST", 0, 50), own, Field("AMOUNT * 2", 0, 150)});
    const RenderedReport doc = Render(l, {&data});
    QCOMPARE(doc.pageLines(0), (QStringList{"3,500.50", "3500.5", "3500.5", "7001"}));
  }

  // In a page header (which never grows) a one-line text too wide for its place even two points
  // smaller is printed cut short, and the page says so, and whether it was the layout's own text
  // or a value of the data; a figure is never cut, and a text that fits is not marked.
  void cutTextsAreMarked_data() {
    QTest::addColumn<ReportItem>("item");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("label");
    QTest::newRow("heading cut") << Text("Kecemerlangan Akademik", 0, 0, 150) << true << true;
    QTest::newRow("heading fits") << Text("Kelas", 0, 0, 150) << false << true;
    QTest::newRow("literal expression cut") << Field("'Kecemerlangan Akademik'", 0, 0, 150) << true << true;
    QTest::newRow("long name cut") << Field("NAME", 0, 0, 150) << true << false;
    QTest::newRow("template with a field") << Text("Nama {NAME}", 0, 0, 150) << true << false;
    QTest::newRow("figure never cut") << Field("AMOUNT", 0, 0, 60) << false << false;
  }
  void cutTextsAreMarked() {
    QFETCH(ReportItem, item);
    QFETCH(bool, cut);
    QFETCH(bool, label);
    MemoryPipeline data("plMaster", {"NAME", "AMOUNT"},
                        {{"Nur Aisyah Humaira binti Mohd Khairul Anuar", 123456789.25}});
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::PageHeader, 60, {item}) << MakeBand(BandKind::Detail, 10, {});
    const RenderedReport doc = Render(l, {&data});
    QCOMPARE(doc.pageCount(), 1);
    const QVector<Primitive>& items = doc.pages.at(0).items;
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].cut, cut);
    QCOMPARE(items[0].label, label);
    QCOMPARE(items[0].text.endsWith(QChar(0x2026)), cut);
  }

  // Elsewhere a text too wide even two points smaller prints whole: wrapped in that font (never
  // under 7 pt), its row grown, and the row under it below its last line; two names alike up to
  // their last word never print the same.
  void longTextsPrintWhole_data() {
    QTest::addColumn<ReportItem>("item");
    QTest::addColumn<QString>("whole");
    QTest::newRow("heading") << Text("Kecemerlangan Akademik Tahunan", 0, 0, 150) << "Kecemerlangan Akademik Tahunan";
    QTest::newRow("name") << Field("NAME", 0, 0, 150) << "Nur Aisyah Humaira binti Mohd Khairul Anuar A1";
    QTest::newRow("template with a field") << Text("Nama {NAME}", 0, 0, 150) << "Nama Nur Aisyah Humaira binti Mohd Khairul Anuar A1";
  }
  void longTextsPrintWhole() {
    QFETCH(ReportItem, item);
    QFETCH(QString, whole);
    MemoryPipeline data("plMaster", {"NAME"},
                        {{"Nur Aisyah Humaira binti Mohd Khairul Anuar A1"}, {"Nur Aisyah Humaira binti Mohd Khairul Anuar A2"}});
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 60, {item, Text("-", 200, 55, 50)});
    const RenderedReport doc = Render(l, {&data});
    QCOMPARE(doc.pageCount(), 1);
    // The first row's lines, up to the second row's.
    QString printed;
    int bottom = 0, next = -1;
    for (const Primitive& p : doc.pages.at(0).items) {
      if (p.text == u"-") {
        if (next < 0) QVERIFY(p.rect.top() >= bottom);  // the rule of the first row under its text
        next = next < 0 ? 0 : p.rect.top();
        continue;
      }
      if (next >= 0) continue;  // the second row's text
      QVERIFY(!p.cut);
      QVERIFY(doc.fonts.at(p.font).size >= 7);
      printed += (p.continued ? p.joint : QString()) + p.text;
      bottom = std::max(bottom, p.rect.bottom());
    }
    QCOMPARE(printed, whole);
    QVERIFY(next > bottom);  // the second row, under the first
    if (whole.endsWith(u"A1")) QVERIFY(doc.pageLines(0).join(u' ').contains(u"A2"));
  }

  // A figure too wide for its place (a standard position in a card's narrow column) prints whole
  // on one line, smaller where it must, however its item wraps: never broken across lines, never
  // cut short. In a page header, which never grows, too.
  void figuresPrintOnOneLine_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");  // 0 a field, 1 a field that wraps, 2 a memo, 3 a field in the page header
    for (const char* v : {"434/520", "9999/9999", "*39.25", "28/08/2026", "1,250.50", "800101-01-1111"})
      for (int kind = 0; kind < 4; ++kind) QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(v)).arg(kind))) << QString::fromLatin1(v) << kind;
  }
  void figuresPrintOnOneLine() {
    QFETCH(QString, value);
    QFETCH(int, kind);
    ReportItem item = Field("POS", 0, 0, 60, 45);
    item.wordWrap = kind == 1;
    if (kind == 2) item.kind = ItemKind::Memo;
    ReportLayout l;
    l.pipeline = "plMaster";
    if (kind == 3) l.bands << MakeBand(BandKind::PageHeader, 50, {item}) << MakeBand(BandKind::Detail, 10, {});
    else l.bands << MakeBand(BandKind::Detail, 50, {item});
    MemoryPipeline data("plMaster", {"POS"}, {{value}});
    const RenderedReport doc = Render(l, {&data});
    QCOMPARE(doc.pageCount(), 1);
    QStringList printed;
    for (const Primitive& p : doc.pages[0].items)
      if (p.kind == Primitive::Text) {
        printed << p.text;
        QVERIFY(!p.cut && !p.continued);
        QVERIFY(doc.fonts.at(p.font).size >= 7);
      }
    QCOMPARE(printed, QStringList{value});
  }

  // A text wrapped in a narrow column (the report card's test names: 15.6 mm, 8 pt bold) breaks
  // between its words: where a word is wider than the column, the text prints smaller (by half
  // points, down to 7 pt) until each word stands whole on a line. A word too wide even then still
  // breaks inside, the others stand whole; words that fit keep the item's size; Chinese breaks
  // between any two characters at the item's own size.
  void wrappedWordsStandWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");  // printed whole, each a line of its own
    QTest::addColumn<double>("size");  // 0: smaller than 8 pt, not under 7
    QTest::newRow("a word wider at 8 pt") << "UJIAN SEMESTER" << QStringList{"UJIAN", "SEMESTER"} << 0.0;
    QTest::newRow("beside a word too wide at 7 pt") << "PEPERIKSAAN SEMESTER" << QStringList{"SEMESTER"} << 0.0;
    QTest::newRow("words that fit") << "UJIAN 1 MAC" << QStringList{"UJIAN 1", "MAC"} << 8.0;
    QTest::newRow("a word too wide at any size") << "PEPERIKSAANPERTENGAHANTAHUN" << QStringList{} << 8.0;
    QTest::newRow("Chinese") << QStringLiteral("第一学期期中考试成绩") << QStringList{} << 8.0;
  }
  void wrappedWordsStandWhole() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(double, size);
    ReportItem memo = Field("NAME", 0, 0, 156, 45);
    memo.kind = ItemKind::Memo;
    memo.stretch = true;
    FontSpec bold;
    bold.size = 8;
    bold.bold = true;
    memo.font = bold;
    ReportLayout l;
    l.pipeline = "plMaster";
    l.bands << MakeBand(BandKind::Detail, 50, {memo});
    MemoryPipeline data("plMaster", {"NAME"}, {{text}});
    const RenderedReport doc = Render(l, {&data});
    QCOMPARE(doc.pageCount(), 1);
    QStringList printed;
    for (const Primitive& p : doc.pages[0].items)
      if (p.kind == Primitive::Text) {
        printed << p.text;
        const double printedSize = doc.fonts.at(p.font).size;
        QVERIFY2(size > 0 ? printedSize == size : printedSize < 8 && printedSize >= 7,
                 qPrintable(QString::number(printedSize) + u' ' + p.text));
        QVERIFY(doc.fonts.at(p.font).bold);
      }
    QVERIFY2(printed.size() > 1, qPrintable(printed.join(u'|')));
    QCOMPARE(printed.join(QString()).remove(u' '), QString(text).remove(u' '));
    for (const QString& line : lines) QVERIFY2(printed.contains(line), qPrintable(printed.join(u'|')));
  }
};

QV_REGISTER_TEST(RendererTest)
#include "RendererTest.moc"
