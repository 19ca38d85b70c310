// The height and weight listing window: opened from the sheet's Print button, its defaults, and
// its factory layout previewed and written as a PDF.
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CocurricularForms.h"
#include "cocurricular/kdGrow.h"
#include "cocurricular/kdSHWLs.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "platform/report/RenderedReport.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

// Presses Print on the height and weight sheet and picks the listing window up by name from the
// open forms, since the click returns nothing. That one window then runs twice. For semester 1,
// which has a stored line, the preview hook must fire and the page's text is read back from a PDF.
// For semester 2, which has none, the hook must stay silent and a message must be recorded.
class tst_kdSHWLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void printsFromTheSheet() {
    CC_SCHOOL(school, "shwlswin.fdb");
    SeedReportLayouts(*main.db, QString());
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;
    Exec(main, QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('3A', 2025, 1)"));
    Exec(main, QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) "
                              "VALUES ('3A', 2025, 1, 1, 'S01', 120.5, 25.25)"));
    // 3B's sheet has no line yet.
    Exec(main, QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('3B', 2025, 1)"));
    TfrmGrow grow(main);
    // The sheet is a local variable, so closing it must not make Qt delete it as well.
    grow.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(grow.sBtnPrint->isEnabled());
    grow.sBtnPrint->click();
    auto* rep = qobject_cast<TrepSHWLs*>(FindFormByName(QStringLiteral("repSHWLs")));
    QVERIFY2(rep, qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(rep->windowTitle(), QStringLiteral("Height and Weight Listing"));
    const TSHWLsCriteria c = rep->Criteria();
    QCOMPARE(c.FromClass + u'-' + c.ToClass, QStringLiteral("3A-3B"));
    QCOMPARE(c.Year, 2025);  // the work date's
    QCOMPARE(c.SmesNo, 1);

    bool previewed = false;
    rep->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    rep->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(rep->ppReport.TemplateName, QStringLiteral("*Height and Weight Listing"));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*rep, dir.filePath(QStringLiteral("shwls.pdf")));
    for (const char* s : {"Height and Weight Listing", "Class: From 3A To 3B", "Year: 2025; Smester#: Penggal 1", "Tiga Amanah",
                          "Aminah", "120.5", "25.25", "Height (cm)"})
      QVERIFY2(text.contains(QLatin1String(s)), qPrintable(QLatin1String(s) + u'\n' + text));
    // The criteria line reads "Class: From 3A To 3B", so this text could come only from a class
    // heading of 3B.
    QVERIFY2(!text.contains(QStringLiteral("Class: 3B")), qPrintable(text));

    // Nothing for semester 2.
    rep->findChild<QComboBox*>(QStringLiteral("cboSmesNo"))->setCurrentIndex(1);
    // Still true from the first preview, so it is lowered before the run that must not preview.
    previewed = false;
    rep->btnPreview->click();
    QVERIFY(!previewed);
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("No record to print !")));
    // The listing window is no local of this test, so it is closed here, before the school goes
    // out of scope.
    CloseAllForms(false);
  }
};

QV_REGISTER_TEST(tst_kdSHWLs)
#include "tst_kdSHWLs.moc"
