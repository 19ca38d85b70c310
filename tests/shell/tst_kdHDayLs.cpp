// The Holiday Listing window on a real school database: opened through the form registry with its
// defaults (the first standard, the current year), nothing printed for a refused range or an
// empty result, and the factory layout rendered to PDF.
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "shell/kdHDay.h"
#include "shell/kdHDayLs.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// One school serves all tests here. That works because they only read the holidays stored by
// initTestCase.
class tst_kdHDayLs : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  // Opens the window by its registered name, as the program does. The result is null when the name
  // is not registered or the factory makes another class.
  std::unique_ptr<TrepHDayLs> open() {
    const FormFactory make = FindFormClass(QStringLiteral("repHDayLs"), *school_.main);
    if (!make) return nullptr;
    std::unique_ptr<TrepHDayLs> r(qobject_cast<TrepHDayLs*>(make(nullptr)));
    // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed twice.
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }

 private Q_SLOTS:
  // The school comes first because the layouts and holidays are stored in its database, and the
  // forms must be registered before open can find the window.
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("hdayls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(db(), QString());
    RegisterHolidayForms();
    // The window starts with the current year, so holidays of a fixed year would fall outside its
    // default range.
    const int year = QDate::currentDate().year();
    // 31 August is stored before 1 January, so the listing cannot get its date order from the
    // order of insertion. The row of standard 2 must stay out of a listing for standard 1.
    for (const auto& [standard, d, desc] : {std::tuple{"1", QDate(year, 8, 31), "MERDEKA"},
                                       {"1", QDate(year, 1, 1), "TAHUN BARU"},
                                       {"2", QDate(year, 5, 1), "HARI PEKERJA"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(standard), d, QString::fromLatin1(desc)});
  }
  void cleanupTestCase() { UnregisterHolidayForms(); }
  // The recorder is shared by all tests, and the exact comparisons below would fail on messages
  // left by an earlier one.
  void init() {
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
  }

  void defaults() {
    auto r = open();
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Holiday Listing"));
    const int year = QDate::currentDate().year();
    QCOMPARE(r->findChild<QDateEdit*>(QStringLiteral("dtpStaDate"))->date(), QDate(year, 1, 1));
    QCOMPARE(r->findChild<QDateEdit*>(QStringLiteral("dtpEndDate"))->date(), QDate(year, 12, 31));
    auto* cboStd = r->findChild<QComboBox*>(QStringLiteral("cboStd"));
    // Ten entries, so the last one is at index 9, which nothingPrintedOnFailure selects.
    QCOMPARE(cboStd->count(), 10);
    QCOMPARE(cboStd->currentText(), QStringLiteral("1"));
    QCOMPARE(cboStd->itemText(9), QStringLiteral("Kindergarden"));
    QCOMPARE(r->Criteria().Standard, QStringLiteral("1"));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Holiday Listing"));
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'|')));
  }

  void nothingPrintedOnFailure() {
    auto r = open();
    bool previewed = false;
    // The hook only notes that a preview was reached; the flag is checked once, after both
    // refusals.
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    auto* from = r->findChild<QDateEdit*>(QStringLiteral("dtpStaDate"));
    auto* to = r->findChild<QDateEdit*>(QStringLiteral("dtpEndDate"));
    const QDate end = to->date();
    // One day past the end is the smallest invalid range.
    from->setDate(end.addDays(1));
    r->btnPreview->click();
    QCOMPARE(msgs().errors, QStringList{QStringLiteral("Invalid Range For Date")});
    // From 31 December of last year to 31 December of this one: a valid range that holds every
    // stored holiday, so the empty result comes from the standard alone.
    from->setDate(end.addYears(-1));
    r->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentIndex(9);  // no holidays
    r->btnPreview->click();
    QCOMPARE(msgs().others, QStringList{QStringLiteral("No record to print !")});
    QVERIFY(!previewed);
  }

  void factoryLayoutRendersToPdf() {
    auto r = open();
    // The data and the report variables are prepared before Render, which fills the layout with
    // them.
    QVERIFY(r->PrepareData());
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Holiday Listing"));
    // Only the start of the text is compared, since the year changes with the current date.
    QVERIFY(r->ReportVariable(QStringLiteral("Rep_Range")).toString().startsWith(QStringLiteral("Date: From 01/01/")));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    // The lines of all pages are joined, so the checks do not depend on where a page breaks.
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n');
    // TAHUN BARU must be present and come before MERDEKA, which proves the date order. On failure
    // the whole text is shown.
    QVERIFY2(text.indexOf(QStringLiteral("TAHUN BARU")) >= 0 &&
                 text.indexOf(QStringLiteral("TAHUN BARU")) < text.indexOf(QStringLiteral("MERDEKA")) &&
                 !text.contains(QStringLiteral("HARI PEKERJA")),
             qPrintable(text));
    // The printed range says whose holidays they are.
    QVERIFY2(text.contains(QStringLiteral("Standard: 1")), qPrintable(text));
    // Written to the school's own folder, apart from the user's files.
    const QString pdf = school_.folder.filePath(QStringLiteral("holidays.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A PDF file begins with these four bytes, so an empty file or one of another format fails
    // here.
    QVERIFY(f.read(4) == "%PDF");
  }
};

QV_REGISTER_TEST(tst_kdHDayLs)
#include "tst_kdHDayLs.moc"
