// A class description as long as the class table holds (50 characters) prints on every report
// of the school: no report window refuses to print because its work table keeps the
// description narrower than the class table does. Each factory layout is printed twice, with a
// short class description and with the long one; the window must say no more with the long one.
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
#include "framework/RbRepIO.h"
#include "platform/report/RenderedReport.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/SeedListingData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/TestRegistry.h"

namespace {

const QString kShortDesc = QStringLiteral("Empat");
const QString kLongDesc = QStringLiteral("Empat Bestari Cemerlang Gemilang Terbilang Dinamik");  // 50 characters

}  // namespace

class tst_LongClassDescription : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> windows_;
  const QVector<TRbLayoutEntry> layouts_ = BuiltInFactoryLayouts();

  // The layout printed with every class described as desc: "" when the window printed without a
  // word, else what it said or why nothing was printed.
  QString print(const TRbLayoutEntry& layout, const QString& desc) {
    s_.exec("UPDATE Class SET CDesc = ?", {desc});
    s_.main().RefreshDataSets();
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), windows_, layout, dir.filePath(QStringLiteral("report.pdf")));
    if (!printed.Failure.isEmpty()) return QStringLiteral("<not printed: ") + printed.Failure + u'>';
    if (!printed.Messages.isEmpty()) return printed.Messages.join(QStringLiteral("; "));
    if (printed.Rep->ppReport.LastOutput().pageCount() == 0) return QStringLiteral("<no pages>");
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    QCOMPARE(kLongDesc.size(), 50);
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Puan Siti', '西蒂')");
    s_.exec("UPDATE Class SET FormTch = 'T1'");
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    windows_ = qvtest::ReportWindowsByFolder(s_.main());
  }

  void printsWithTheLongestClassDescription_data() {
    QTest::addColumn<int>("layout");  // in layouts_
    for (int i = 0; i < layouts_.size(); ++i)
      QTest::newRow(qPrintable(layouts_[i].Folder + QStringLiteral(" / ") + layouts_[i].Name)) << i;
  }
  void printsWithTheLongestClassDescription() {
    QFETCH(int, layout);
    const QString withShort = print(layouts_[layout], kShortDesc);
    const QString withLong = print(layouts_[layout], kLongDesc);
    QCOMPARE(withLong, withShort);
  }
};

QV_REGISTER_TEST(tst_LongClassDescription)
#include "tst_LongClassDescription.moc"
