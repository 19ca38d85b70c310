// A page footer that prints a field of the rows (the class, as a clerk adds plMaster.CLASS to the
// Student Listing By Class's footer in the designer) prints the value of the last row its page
// printed: each class's page names that class, not the class that starts the next page.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/TestRegistry.h"

class tst_PageFooter : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
  }

  void footerNamesItsPagesClass() {
    const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
    const auto e = std::find_if(layouts.cbegin(), layouts.cend(),
                                [](const TRbLayoutEntry& l) { return l.Folder.trimmed() == u"Student Listing By Class"; });
    QVERIFY(e != layouts.cend());
    // The factory layout with the class in its page footer.
    TRbLayoutEntry layout = *e;
    QJsonObject root = QJsonDocument::fromJson(layout.Template).object();
    QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
    bool footer = false;
    for (qsizetype i = 0; i < bands.size(); ++i) {
      QJsonObject band = bands[i].toObject();
      if (band.value(QStringLiteral("type")).toString() != u"pageFooter") continue;
      QJsonArray items = band.value(QStringLiteral("items")).toArray();
      items.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("field")}, {QStringLiteral("name"), QStringLiteral("fldFootClass")},
                               {QStringLiteral("x"), 0}, {QStringLiteral("y"), 20}, {QStringLiteral("width"), 600}, {QStringLiteral("height"), 50},
                               {QStringLiteral("expression"), QStringLiteral("plMaster.CLASS")}});
      band[QStringLiteral("items")] = items;
      bands[i] = band;
      footer = true;
    }
    QVERIFY(footer);
    root[QStringLiteral("bands")] = bands;
    layout.Template = QJsonDocument(root).toJson(QJsonDocument::Compact);
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), qvtest::ReportWindowsByFolder(s_.main()), layout, dir.filePath(QStringLiteral("list.pdf")));
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    QVERIFY2(printed.Messages.isEmpty(), qPrintable(printed.Messages.join(QStringLiteral("; "))));
    const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
    QVERIFY(out.pageCount() >= 2);
    // Each page's class heading ("Class: 4A ...") and the class its footer prints.
    for (int page = 0; page < out.pageCount(); ++page) {
      QString heading, foot;
      int footTop = -1;
      for (const qv::report::Primitive& p : out.pages[page].items) {
        if (p.kind != qv::report::Primitive::Text) continue;
        if (p.text.startsWith(QStringLiteral("Class: "))) heading = p.text.section(u' ', 1, 1);
        if (p.rect.top() > footTop && p.rect.left() == 80 && (p.text == u"4A" || p.text == u"4B")) {
          foot = p.text;
          footTop = p.rect.top();
        }
      }
      QVERIFY2(!heading.isEmpty(), qPrintable(out.pageLines(page).join(u'|')));
      QCOMPARE(foot, heading);
    }
  }
};

QV_REGISTER_TEST(tst_PageFooter)
#include "tst_PageFooter.moc"
