// Every factory layout that prints a date of printing, printed from its own report window to a
// PDF file: the date it prints is the one the window's Print Date holds, and on a window without
// one the work date chosen at the login, never the computer's date.
#include <QDateEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/RealSchoolData.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {

// The date typed into a window's Print Date, and the work date of a login on another day: both
// before the day the school's records end (16/12/2026), so neither is the computer's date.
const QDate kPrintBoxDate(2026, 11, 30);
const QDate kOtherWorkDate(2026, 12, 14);

// Whether a layout prints a date of printing: a print-date item, the engine's PrintDate or the
// window's Print_Date.
bool PrintsDate(const TRbLayoutEntry& e) {
  const QByteArray& t = e.Template;
  return t.contains("\"printDate\"") || t.contains("PrintDate") || t.contains("Print_Date");
}

void SetWorkDate(TdmMain& main, const QDate& d) {
  main.Session.WorkDate = d;
  if (SysMem) SysMem->WorkDate = d;
}

}  // namespace

class tst_FactoryPrintDate : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> formOfFolder_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Puan Siti Nurhaliza')");
    s_.exec("UPDATE Class SET CDesc = 'Empat Bestar', FormTch = 'T1'");
    s_.exec("UPDATE Student SET Race = 'M', Religion = 'I', Nation = 'MALAYSIA'");
    // A fee collection of every pupil of 4A.
    for (const char* fee : {"BUKU", "PIBG"}) {
      s_.exec("INSERT INTO Fees (Code, Description) VALUES (?, ?)", {QLatin1String(fee), QLatin1String(fee)});
      s_.exec("INSERT INTO StuFee (Class, Fees, TestYear, RecNo, Amount) VALUES ('4A', ?, 2026, 'R000001', 1250.5)", {QLatin1String(fee)});
      for (int i = 1; i <= 6; ++i)
        s_.exec("INSERT INTO StuFeeD (Class, Fees, TestYear, ItemNo, StuID, RecNo, Amount) VALUES ('4A', ?, 2026, ?, ?, ?, 1250.5)",
                {QLatin1String(fee), i, QStringLiteral("A%1").arg(i), QStringLiteral("R%1").arg(i, 6, 10, QChar(u'0'))});
    }
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try { reportstest::SeedResultData(s_); } catch (const std::exception& e) { QFAIL(e.what()); }
    try { reportstest::SeedRealSchoolData(s_); } catch (const std::exception& e) { QFAIL(e.what()); }
    formOfFolder_ = qvtest::ReportWindowsByFolder(s_.main());
  }
  // The login's work date is two days before the day the school's records end.
  void init() { SetWorkDate(s_.main(), kOtherWorkDate); }
  void cleanup() { SetWorkDate(s_.main(), qvtest::FirstTermSchool::WorkDate()); }

  // The clerk types another day into Print Date where the window shows one.
  void printsTheWindowsPrintDate_data() {
    QTest::addColumn<int>("index");  // in BuiltInFactoryLayouts
    int dated = 0;
    const QVector<TRbLayoutEntry> all = BuiltInFactoryLayouts();
    for (int i = 0; i < all.size(); ++i) {
      if (!PrintsDate(all[i])) continue;
      ++dated;
      QTest::newRow(qPrintable(all[i].Folder + QStringLiteral(" / ") + all[i].Name)) << i;
    }
    QVERIFY(dated > 100);
  }
  void printsTheWindowsPrintDate() {
    QFETCH(int, index);
    const TRbLayoutEntry layout = BuiltInFactoryLayouts().at(index);
    QTemporaryDir dir;
    bool hasBox = false;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")), [&](TrepRbRep& rep) {
          if (auto* box = rep.findChild<QDateEdit*>(QStringLiteral("dtpPrintDate")); box && box->isVisibleTo(&rep)) {
            box->setDate(kPrintBoxDate);
            hasBox = true;
          }
        });
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    QVERIFY2(printed.Messages.isEmpty(), qPrintable(printed.Messages.join(QStringLiteral("; "))));
    const TrepRbRep& rep = *printed.Rep;
    const QDate expected = hasBox ? kPrintBoxDate : kOtherWorkDate;
    QCOMPARE(rep.ppReport.PrintDate, expected);
    const QString text = qvtest::RenderedText(rep.ppReport.LastOutput());
    const QString date = expected.toString(QStringLiteral("dd/MM/yyyy"));
    if (!text.contains(date)) QFAIL(qPrintable(date + QStringLiteral(" is not printed:\n") + text.left(1500)));
  }
};

QV_REGISTER_TEST(tst_FactoryPrintDate)
#include "tst_FactoryPrintDate.moc"
