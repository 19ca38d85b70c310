// The layout's JSON format: a full round trip, only meaningful attributes written, page sizes,
// and bad files refused with a message.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "ReportFixtures.h"
#include "platform/report/ItemKinds.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::report;
using namespace rptest;

namespace {

// Starts from BaseLayout, which supplies the page header and footer bands that
// sortsBandsIntoPrintingOrder expects and that are not added here. An attribute left at its
// default would compare equal in roundTrip even if it were never written, so a new attribute needs
// a different value here to be covered.
ReportLayout FullLayout() {
  ReportLayout l = BaseLayout();
  l.description = "every band and item kind";
  l.page.paper = "Custom";
  // The custom size is stored as for portrait. With Landscape set, pageWidth() gives 2800 and
  // pageHeight() 2400, which roundTrip checks.
  l.page.customWidth = 2400;
  l.page.customHeight = 2800;
  l.page.orientation = Orientation::Landscape;
  l.page.marginLeft = 150;
  l.font.size = 10;
  l.rowLimit = 10;
  l.printWhenEmpty = true;
  l.printDialog = true;
  l.variables << VariableDef{"Grade", "If(MARK > 1, 'A', 'B')"};
  // The order of the groups is their nesting: Class is the outer group and Sex the inner, so the
  // Sex bands print between those of Class.
  l.groups << GroupDef{"Class", "CLASS", true, true, true} << GroupDef{"Sex", "Upper(NAME)", false, false, false};
  // The two field lists pair up one for one, here CODE with STUID. The reader refuses lists of
  // different length.
  l.subReports << SubReportDef{"Honours", "plDetail", {"CODE"}, {"STUID"}, false, true, 3};
  ReportItem memo = Field("NAME", 10, 20, 300, 40);
  memo.kind = ItemKind::Memo;
  memo.stretch = true;
  memo.font = FontSpec{"DejaVu Serif", 12, true, true, true};
  memo.color = QColor("#102030");
  memo.align = HAlign::Center;
  ReportItem pic;
  pic.kind = ItemKind::Picture;
  pic.file = "logo.png";
  pic.scale = PictureScale::None;
  ReportItem box;
  box.kind = ItemKind::Box;
  // An alpha below 255, so a format that kept only red, green and blue would give back another
  // colour.
  box.fillColor = QColor(200, 200, 200, 128);
  box.penWidth = 7;
  ReportItem line;
  line.kind = ItemKind::Line;
  ReportItem date;
  date.kind = ItemKind::PrintDate;
  date.format = "d MMM yyyy";
  auto mark = Field("MARK");
  mark.format = "0.00";
  mark.blankWhenZero = true;
  mark.border = true;
  mark.visibleIf = "MARK > 0";
  mark.wordWrap = true;
  mark.repeatOver = "Codes";
  mark.repeatStep = 300;
  mark.repeatSpan = 900;
  Band title = MakeBand(BandKind::Title, 100, {pic, box, line, date});
  title.newPageAfter = true;
  Band detail = MakeBand(BandKind::Detail, 60, {memo, mark});
  detail.visibleIf = "Line < 5";
  detail.newPageBefore = true;
  // The last argument names the band's owner: one of the groups above for group bands, the
  // sub-report for the sub-report's bands. These names must match the definitions, as the reader
  // refuses a band of an unknown group.
  l.bands << title << MakeBand(BandKind::GroupHeader, 50, {Text("{CLASS}")}, "Class")
          << MakeBand(BandKind::GroupHeader, 50, {}, "Sex") << detail
          << MakeBand(BandKind::SubHeader, 40, {}, "Honours") << MakeBand(BandKind::SubDetail, 40, {}, "Honours")
          << MakeBand(BandKind::SubFooter, 40, {}, "Honours") << MakeBand(BandKind::GroupFooter, 40, {}, "Sex")
          << MakeBand(BandKind::GroupFooter, 40, {}, "Class") << MakeBand(BandKind::Summary, 40, {});
  return l;
}

}  // namespace

// The slots share no state: each builds its own layout, so they can run alone or in any order. A
// slot whose name ends in _data supplies the rows that Qt Test feeds, one at a time, to the slot
// of the same name without the ending.
class LayoutJsonTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Takes the same layout through both ways out and back, bytes in memory and a file on disk, and
  // compares whole layouts with operator==.
  void roundTrip() {
    const ReportLayout l = FullLayout();
    QString err;
    auto back = ReportLayout::fromJsonBytes(l.toJsonBytes(), &err);
    // QVERIFY2 leaves the slot when it fails, so the dereferences below are reached only with a
    // layout that was read.
    QVERIFY2(back, qPrintable(err));
    QVERIFY(*back == l);
    QCOMPARE(back->page.pageWidth(), 2800);  // landscape custom paper
    QCOMPARE(back->page.pageHeight(), 2400);
    QTemporaryDir dir;
    QVERIFY(l.saveToFile(dir.filePath("l.json"), &err));
    auto fromFile = ReportLayout::loadFromFile(dir.filePath("l.json"), &err);
    QVERIFY(fromFile && *fromFile == l);
  }

  // The factory layouts shipped with the program read, and their items write back as the same
  // JSON they were stored as (layouts stored in a school's database were written the same way),
  // so the item kinds' table changed nothing of the format.
  void factoryLayoutsReadAndWriteBackUnchanged() {
    const QDir dir(qvtest::SourceDir() + QStringLiteral("/reports"));
    const QStringList files = dir.entryList({"*.json"}, QDir::Files);
    // A missing or empty directory gives an empty list, and the loop below would then check
    // nothing and pass. The lower bounds here and after the loop rule that out, while still
    // letting layouts be added.
    QVERIFY(files.size() >= 5);
    int layouts = 0;
    QSet<QString> kinds;
    for (const QString& name : files) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QJsonObject file = QJsonDocument::fromJson(f.readAll()).object();
      // A factory file is a container: each entry of "layouts" holds its layout under "layout".
      // That is why the parts go to fromJson one by one instead of the file going to loadFromFile.
      for (const auto& entry : file.value("layouts").toArray()) {
        const QJsonObject stored = entry.toObject().value("layout").toObject();
        QString err;
        const auto l = ReportLayout::fromJson(stored, &err);
        QVERIFY2(l, qPrintable(name + ": " + err));
        const auto again = ReportLayout::fromJson(l->toJson(), &err);
        // The layout as a whole is compared by its values after a second reading, so the stored
        // file may spell other parts differently. Only the items are held to identical JSON below.
        QVERIFY2(again && *again == *l, qPrintable(name + ": " + err));
        // Items, which the kinds' table reads and writes, come back as they were stored.
        const QJsonArray storedBands = stored.value("bands").toArray(), writtenBands = l->toJson().value("bands").toArray();
        // The loop runs over the stored bands, so without this check an extra written band would
        // go unnoticed.
        QCOMPARE(writtenBands.size(), storedBands.size());
        for (int b = 0; b < storedBands.size(); ++b)
          QCOMPARE(writtenBands[b].toObject().value("items"), storedBands[b].toObject().value("items"));
        for (const auto& b : l->bands)
          for (const auto& it : b.items) kinds << ItemKindName(it.kind);
        ++layouts;
      }
    }
    QVERIFY(layouts >= 5);
    QVERIFY(kinds.size() >= 3);
  }

  // Every kind is one unit of the table: a distinct name that reads back to it, a designer
  // caption, and JSON that keeps what the kind uses.
  void itemKindTable() {
    QSet<QString> names;
    for (const ItemKindUnit* unit : ItemKindUnits()) {
      const QString name = ItemKindName(unit->kind);
      QVERIFY(!names.contains(name));
      names << name;
      // The upper-case name must find the kind too: the lookup ignores case.
      QCOMPARE(ItemKindFromName(name.toUpper()), std::optional<ItemKind>(unit->kind));
      // Compares addresses: the lookup must return the table's own unit, not an equal copy.
      QCOMPARE(&ItemKindUnitOf(unit->kind), unit);
      QVERIFY(qstrlen(unit->caption) > 0);
      ReportItem it;
      it.kind = unit->kind;
      // initNew is optional. A kind without it keeps the values of a plain ReportItem.
      if (unit->initNew) unit->initNew(it, NewItemContext{"CODE"});
      // Set on every kind, whether it uses them or not. A kind that uses the pen width must read
      // back 9; for the others the value is dropped in writing or reading and the default returns.
      // The picture scale works the same way.
      it.penWidth = 9;
      it.scale = PictureScale::None;
      ReportLayout l;
      l.bands << MakeBand(BandKind::Detail, 50, {it});
      const auto back = ReportLayout::fromJsonBytes(l.toJsonBytes());
      QVERIFY(back);
      const ReportItem& got = back->bands[0].items[0];
      QCOMPARE(got.kind, unit->kind);
      QCOMPARE(got.text, it.text);
      QCOMPARE(got.expression, it.expression);
      QCOMPARE(got.penWidth, unit->uses(kPropPenWidth) ? 9 : ReportItem{}.penWidth);
      QCOMPARE(got.scale, unit->uses(kPropScale) ? PictureScale::None : ReportItem{}.scale);
    }
    // A new kind in the table means raising this number.
    QCOMPARE(names.size(), 8);
    // refusesBadFiles also relies on "chart" being unknown, so a kind of that name would break
    // both tests.
    QVERIFY(!ItemKindFromName("chart"));
  }

  // Defaults are left out, so a layout file reads like what was designed.
  void writesOnlyMeaningfulAttributes() {
    ReportLayout l;
    l.bands << MakeBand(BandKind::Detail, 50, {Text("x")});
    const QJsonObject o = l.toJson();
    QCOMPARE(o.value("version").toInt(), kLayoutFormatVersion);
    QCOMPARE(o.value("units").toString(), QString("0.1mm"));
    QVERIFY(!o.contains("font"));
    QVERIFY(!o.contains("groups"));
    QVERIFY(!o.contains("rowLimit"));
    QVERIFY(!o.value("page").toObject().contains("width"));  // a named paper needs no size
    const QJsonObject item = o.value("bands").toArray()[0].toObject().value("items").toArray()[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of writing.
    QCOMPARE(item.keys(), (QStringList{"height", "kind", "text", "width", "x", "y"}));
  }

  // Sizes are in tenths of a millimetre. Letter is 8.5 by 11 inches: 8.5 x 254 = 2159 and 11 x 254
  // = 2794; Legal is 14 inches high, 14 x 254 = 3556.
  void paperSizes_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("A4") << "A4" << 2100 << 2970;
    QTest::newRow("letter, any case") << "letter" << 2159 << 2794;
    QTest::newRow("legal") << "Legal" << 2159 << 3556;
    QTest::newRow("custom") << "Custom" << 1000 << 1500;
  }
  // The custom size is filled in for every row, so the named papers also show that they ignore it.
  void paperSizes() {
    QFETCH(QString, paper);
    QFETCH(int, width);
    QFETCH(int, height);
    PageSetup p;
    p.paper = paper;
    p.customWidth = 1000;
    p.customHeight = 1500;
    QCOMPARE(p.pageWidth(), width);
    QCOMPARE(p.pageHeight(), height);
  }

  void refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // A valid start for the rows that must get past the format and version checks, so that their
    // refusal comes from the part added after it.
    const QByteArray head = R"("format":"quorvel-report","version":1)";
    QTest::newRow("not json") << QByteArray("{oops") << "the layout is not valid JSON";
    QTest::newRow("other format") << QByteArray(R"({"format":"x","version":1})") << "not a report layout";
    QTest::newRow("newer version") << QByteArray(R"({"format":"quorvel-report","version":99})")
                                   << "unsupported layout version 99";
    QTest::newRow("unknown band") << "{" + head + R"(,"bands":[{"type":"footnote"}]})" << "unknown band type \"footnote\"";
    QTest::newRow("unknown item") << "{" + head + R"(,"bands":[{"type":"detail","items":[{"kind":"chart"}]}]})"
                                  << "unknown item kind \"chart\"";
    QTest::newRow("negative size") << "{" + head + R"(,"bands":[{"type":"detail","items":[{"kind":"text","width":-5}]}]})"
                                   << "\"width\" is out of range: -5";
    QTest::newRow("band of a missing group") << "{" + head + R"(,"bands":[{"type":"groupHeader","group":"G"}]})"
                                             << "band of unknown group \"G\"";
    // The first and third margins lie on the width: 1100 + 1100 = 2200, more than A4's 2100.
    QTest::newRow("margins too wide") << "{" + head + R"(,"page":{"paper":"A4","margins":[1100,0,1100,0]}})"
                                      << "the margins leave no room on the page";
    QTest::newRow("link fields differ") << "{" + head + R"(,"subReports":[{"name":"s","pipeline":"p","masterFields":["A"]}]})"
                                        << "sub-report \"s\": master and detail fields differ in number";
  }
  // A layout whose expression nests 200,000 levels deep is refused when it is read (import and
  // load), with the place and the reason; wherever the expression sits.
  void refusesTooDeepExpressions_data() {
    // "where" picks the one place that gets the deep expression. The messages stop before the
    // limit itself, so changing the limit leaves these rows valid.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("message");
    QTest::newRow("item expression") << "expression" << "band detail, item field: the expression nests more than";
    QTest::newRow("item visibility") << "visibleIf" << "band detail, item field: the expression nests more than";
    QTest::newRow("text template") << "text" << "band detail, item field: the expression nests more than";
    QTest::newRow("band visibility") << "band" << "band detail, visibility: the expression nests more than";
    QTest::newRow("group") << "group" << "group G: the expression nests more than";
    QTest::newRow("variable") << "variable" << "variable V: the expression nests more than";
  }
  void refusesTooDeepExpressions() {
    QFETCH(QString, where);
    QFETCH(QString, message);
    // 200,000 brackets on each side of a 1: balanced, so the depth is the only thing to object to.
    // A parser that recursed once per bracket with no limit could run out of stack.
    const QString deep = QString("(").repeated(200000) + "1" + QString(")").repeated(200000);
    ReportLayout l = BaseLayout();
    // The group and the variable exist in every row, with a short expression unless they are the
    // place under test.
    l.groups << GroupDef{"G", where == "group" ? deep : "CLASS", false, false, false};
    l.variables << VariableDef{"V", where == "variable" ? deep : "1"};
    auto it = Field(where == "expression" ? deep : "NAME");
    if (where == "visibleIf") it.visibleIf = deep;
    if (where == "text") {
      // With the expression cleared, the item's deep nesting sits only between the braces of its
      // text.
      it.expression.clear();
      it.text = "Total {" + deep + "}";
    }
    Band detail = MakeBand(BandKind::Detail, 50, {it});
    if (where == "band") detail.visibleIf = deep;
    l.bands << detail;
    // Writing does not check the depth: both toJsonBytes and saveToFile succeed, and the refusal
    // comes on reading.
    const QByteArray bytes = l.toJsonBytes();
    QString err;
    QVERIFY(!ReportLayout::fromJsonBytes(bytes, &err));
    QVERIFY2(err.startsWith(message), qPrintable(err));
    QTemporaryDir dir;
    const QString file = dir.filePath("deep.json");
    QVERIFY(l.saveToFile(file));
    // Without this the second check could pass on the message left by the first.
    err.clear();
    QVERIFY(!ReportLayout::loadFromFile(file, &err));
    QVERIFY2(err.startsWith(message), qPrintable(err));
  }

  void refusesBadFiles() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString err;
    QVERIFY(!ReportLayout::fromJsonBytes(json, &err));
    // Only the start is compared, so a message may go on with details, such as where the JSON
    // broke off.
    QVERIFY2(err.startsWith(message), qPrintable(err));
  }

  // A new layout has the report windows' design defaults: A4, margins of 6.4 mm, no print dialog
  // (a layout file that does not ask for it gets none).
  void newLayoutDefaults() {
    const ReportLayout l = ReportLayout::NewLayout("Mine");
    QCOMPARE(l.page.paper, QStringLiteral("A4"));
    QCOMPARE(l.page.pageWidth(), 2100);
    QCOMPARE(l.page.pageHeight(), 2970);
    QCOMPARE(l.page.marginLeft, 64);
    QCOMPARE(l.bands.size(), 3);
    QVERIFY(l.findBand(BandKind::Detail));
    QVERIFY(!l.printDialog);
    QVERIFY(!l.toJson().contains(QStringLiteral("printDialog")));
    auto back = ReportLayout::fromJsonBytes(l.toJsonBytes());
    QVERIFY(back && *back == l);
  }

  void sortsBandsIntoPrintingOrder() {
    ReportLayout l = FullLayout();
    // With twelve bands a full reversal leaves none in its place. It also puts Sex before Class
    // among the headers, so sorting by band kind alone would not be enough: headers must follow
    // the order of l.groups and footers the opposite order.
    std::reverse(l.bands.begin(), l.bands.end());
    l.sortBands();
    QStringList order;
    for (const auto& b : l.bands) {
      // A band here belongs to a group, to a sub-report or to neither, so joining the two names
      // gives its one owner or an empty string.
      const QString owner = b.group + b.subReport;
      order << BandKindName(b.kind) + (owner.isEmpty() ? QString() : ":" + owner);
    }
    QCOMPARE(order, (QStringList{"title", "pageHeader", "groupHeader:Class", "groupHeader:Sex", "detail",
                                 "subHeader:Honours", "subDetail:Honours", "subFooter:Honours", "groupFooter:Sex",
                                 "groupFooter:Class", "summary", "pageFooter"}));
  }
};

QV_REGISTER_TEST(LayoutJsonTest)
#include "LayoutJsonTest.moc"
