// A form teacher under the class check prints only her own class, from every report window: each
// factory layout printed through its window as teacher T1, form teacher of 4A alone, on a school
// whose other classes' pupils and their parents carry a name of their own. Nothing of another
// class reaches the pages, whatever the window's criteria (parents by IC number, pupils by code,
// names, dates); what is hers still prints.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "shell/FormRegistry.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/RealSchoolData.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

Q_DECLARE_METATYPE(TRbLayoutEntry)

namespace {
// The name every pupil of another class, and every parent with no child in 4A, carries.
const QString kOther = QStringLiteral("Zzlain");
}  // namespace

class tst_ClassLimitedPrint : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> formOfFolder_;
  QSet<QString> walked_;  // the report windows a layout was printed from
  qsizetype printed_ = 0;  // the layouts printed

  void limit(bool on) {
    SysMem->ServiceUser = s_.main().Session.ServiceUser = false;
    SysMem->Supervisor = s_.main().Session.Supervisor = !on;
    SysMem->UserCode = s_.main().Session.UserCode = on ? QStringLiteral("T1") : QStringLiteral("SUPER");
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Cikgu Aminah')");
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try {
      reportstest::SeedResultData(s_);
      reportstest::SeedRealSchoolData(s_);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    s_.exec("UPDATE ResultDef SET PassGrd = 'ABC' WHERE COALESCE(TRIM(PassGrd), '') = ''");
    // T1 is the form teacher of 4A alone; every other class is T2's.
    s_.exec("UPDATE Class SET FormTch = CASE WHEN Code = '4A' THEN 'T1' ELSE 'T2' END");
    s_.exec("UPDATE Student SET Name = ? || ' ' || Code, CName = ? WHERE Class <> '4A'", {kOther, kOther});
    // A parent of pupils of 4A alone keeps his name; one with a child elsewhere, or none, is marked.
    s_.exec("UPDATE Parent p SET Name = ? || ' ' || p.IcNo WHERE NOT EXISTS (SELECT 1 FROM Student s WHERE s.Class = '4A' AND "
            "(s.FIcNo = p.IcNo OR s.MIcNo = p.IcNo OR s.GIcNo = p.IcNo))",
            {kOther});
    s_.exec("UPDATE SysConfig SET SecuChk = 1");
    formOfFolder_ = qvtest::ReportWindowsByFolder(s_.main());
  }
  void cleanupTestCase() {
    limit(false);
    // Every report window of the registry printed at least one layout (when every layout was).
    if (printed_ < BuiltInFactoryLayouts().size()) return;
    QStringList missed;
    qvtest::MessageRecorder quiet;
    for (const QString& form : RegisteredFormClasses())
      if (qvtest::OpenReportWindow(form, s_.main()) && !walked_.contains(form.toUpper())) missed << form;
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u' ')));
  }

  void printsOnlyHerClass_data() {
    QTest::addColumn<TRbLayoutEntry>("layout");
    QTest::addColumn<bool>("hers");
    // Windows whose criteria are no class range: they print her pupils (and their parents), and
    // only hers.
    const QStringList printHers = {QStringLiteral("Parent Report"), QStringLiteral("Student In/Out Listing"),
                                   QStringLiteral("Student Listing By Print Check"), QStringLiteral("Student Listing By Standard"),
                                   QStringLiteral("Student Master List"), QStringLiteral("Report Card"),
                                   QStringLiteral("Attendance Sheet")};
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      QTest::newRow(qPrintable(e.Folder + QStringLiteral(" / ") + e.Name)) << e << printHers.contains(e.Folder.trimmed());
  }
  void printsOnlyHerClass() {
    QFETCH(TRbLayoutEntry, layout);
    QFETCH(bool, hers);
    limit(true);
    QTemporaryDir dir;
    // Her window as she sees it: the class choices hers, every other criterion as the window
    // offers it.
    const qvtest::PrintedLayout printed = qvtest::PrintThroughWindow(
        s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")), [](TrepRbRep& rep) { rep.LimitClassChoices(); });
    limit(false);
    ++printed_;
    if (printed.Rep) walked_ << printed.Rep->objectName().toUpper();
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    const QString text = qvtest::RenderedText(printed.Rep->ppReport.LastOutput());
    const qsizetype at = text.indexOf(kOther);
    QVERIFY2(at < 0, qPrintable(QStringLiteral("prints another class's: ") + text.mid(std::max<qsizetype>(0, at - 300), 600)));
    // 4A's pupils are "Murid A1" to "Murid A6".
    if (hers) QVERIFY2(text.contains(QStringLiteral("Murid A")), qPrintable(printed.Messages.join(u'|') + u'\n' + text.left(600)));
  }

  // A parent range that holds no parent of hers prints nothing and says so; the supervisor's
  // print of the same range holds him.
  void parentRangeOfNoneOfHers() {
    const QString ic = QStringLiteral("990909-09-9999");
    s_.exec("INSERT INTO Parent (IcNo, Name, Relation) VALUES (?, ?, 'F')", {ic, kOther + QStringLiteral(" Tanpa Anak")});
    for (const bool limited : {true, false}) {
      limit(limited);
      std::unique_ptr<TrepRbRep> rep = qvtest::OpenReportWindow(QStringLiteral("repPrtLs"), s_.main());
      QVERIFY(rep);
      auto* range = rep->findChild<TCodeRange*>();
      QVERIFY(range);
      range->SetRange(ic, ic);
      QTemporaryDir dir;
      const QString pdf = dir.filePath(QStringLiteral("parent.pdf"));
      rep->chkPrnToFile->setChecked(true);
      int asked = 0;
      rep->SaveDialogHook = [&](QString& file, int& type) {
        ++asked;
        file = pdf;
        type = 5;  // Portable Document Format
        return true;
      };
      qvtest::MessageRecorder msgs;
      rep->btnPrint->click();
      limit(false);
      if (limited) {
        QCOMPARE(msgs.Texts, QStringList{QStringLiteral("No record to print !")});
        QCOMPARE(asked, 0);
        QVERIFY(!QFile::exists(pdf));
      } else {
        QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
        QVERIFY(qvtest::RenderedText(rep->ppReport.LastOutput()).contains(ic));
      }
    }
  }
};

QV_REGISTER_TEST(tst_ClassLimitedPrint)
#include "tst_ClassLimitedPrint.moc"
