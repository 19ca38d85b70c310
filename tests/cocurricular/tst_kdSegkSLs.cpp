// The SEGAK score report window: opened from its menu item and from the SEGAK sheet's Print
// button, its defaults and criteria, and its factory layout previewed and written as a PDF, for
// one year and for three.
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CocurricularForms.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdSegkSLs.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "platform/report/RenderedReport.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

// Reaches the score report by two routes: as a menu item, and through the Print button of the
// SEGAK sheet, after which the window is looked up by name among the open forms. The second test
// stores one student's scores, height and weight with a matching grade band, checks the criteria
// the window starts with, then previews and renders the report for one year. With older rows added
// and the three-year box ticked, the same window runs again, and the order of the years is read
// from the text of the PDF.
class tst_kdSegkSLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensFromItsMenuItem() {
    RegisterCocurricularForms();
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("segkslsmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    const QList<std::pair<const char*, const char*>> items{{"repSegkSLs", "Segak Skor Report"},
                                                           {"frmGrow", "Height and Weight Processing"}};
    for (const auto& [item, title] : items) {
      QVERIFY2(menu.Available(QLatin1String(item)), item);
      QWidget* w = menu.Open(QLatin1String(item));
      QVERIFY2(w, item);
      QCOMPARE(w->windowTitle(), QLatin1String(title));
    }
  }

  void printsFromTheSheet() {
    CC_SCHOOL(school, "segkslswin.fdb");
    SeedReportLayouts(*main.db, QString());
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;
    // The NTB score of 12 stored below lies within 10 to 20, so it earns grade A. The M and F
    // limits are equal, so the grade does not depend on the student's sex.
    Exec(main, QStringLiteral("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES ('NTB', '3', 'A', 10, 20, 10, 20)"));
    Exec(main, QStringLiteral("INSERT INTO StuSegkD (Class, SmesYear, SmesNo, ItemNo, StuID, NTB, TKT, RTS, JKM) "
                              "VALUES ('3A', 2025, 1, 2, 'S02', 12, 0, 0, 0)"));
    // Chosen for a round result: 45 / (1.5 x 1.5) = 20.0, one of the texts looked for in the PDF.
    Exec(main, QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) "
                              "VALUES ('3A', 2025, 1, 2, 'S02', 150, 45)"));
    TfrmSegk segk(main);
    // A local variable again: Qt must not delete the sheet when it is closed.
    segk.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(segk.sBtnPrint->isEnabled());
    segk.sBtnPrint->click();
    auto* rep = qobject_cast<TrepSegkSLs*>(FindFormByName(QStringLiteral("repSegkSLs")));
    QVERIFY2(rep, qPrintable(school.msgs->Texts.join(u';')));
    const TSegkSLsCriteria c = rep->Criteria();
    QCOMPARE(c.FromClass + u'-' + c.ToClass, QStringLiteral("3A-3B"));
    QCOMPARE(c.FromCode + u'-' + c.ToCode, QStringLiteral("S01-S11"));  // students not graduated
    QCOMPARE(c.Year, 2025);
    QCOMPARE(c.SmesNo, 1);
    QVERIFY(!c.ThreeYears);
    // Criteria() has to follow the box at the moment it is called. The box is cleared again
    // because the first preview is the one for a single year.
    rep->findChild<QCheckBox*>(QStringLiteral("chk3Yr"))->setChecked(true);
    QVERIFY(rep->Criteria().ThreeYears);
    rep->findChild<QCheckBox*>(QStringLiteral("chk3Yr"))->setChecked(false);

    bool previewed = false;
    rep->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    rep->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(rep->ppReport.TemplateName, QStringLiteral("*Segak Skor Report"));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*rep, dir.filePath(QStringLiteral("segk.pdf")));
    // The list must be empty; if it is not, its entries are printed one to a line as the failure
    // message.
    const QStringList wide = qvtest::OverflowingTexts(*rep);
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
    for (const char* s : {"Segak Skor Report", "Year: 2025; Smester#: Penggal 1", "Tiga Amanah", "Bala", "20.0",
                          "150.0"})
      QVERIFY2(text.contains(QLatin1String(s)), qPrintable(QLatin1String(s) + u'\n' + text));
    QVERIFY2(!text.contains(QLatin1String("2024")), qPrintable(text));  // one year: no earlier lines

    // Over three years the two years before follow the student, newest first: 2024's SEGAK history
    // row and 2023's stored height.
    Exec(main, QStringLiteral("INSERT INTO StuSegkH (StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM) "
                              "VALUES ('S02', 2024, 1, '2A', 37, 0, 0, 0)"));
    // This height is kept as a mark: subject HEIGHT, with the text '131.5' in S1M. The year 2023
    // thus gets its line without a row in StuSegkH or StuGrowD.
    Exec(main, QStringLiteral("INSERT INTO Marksheet (StuID, Subject, SmesYear, S1M) VALUES ('S02', 'HEIGHT', 2023, '131.5')"));
    rep->findChild<QCheckBox*>(QStringLiteral("chk3Yr"))->setChecked(true);
    // Lowered again, or the first preview would make the next check pass by itself.
    previewed = false;
    rep->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    const QString three = qvtest::RenderToPdf(*rep, dir.filePath(QStringLiteral("segk3.pdf")));
    // The newline before 2024 and 2023 requires those lines to begin with the year, so the name
    // and sex stand on the 2025 line alone. The "12 A" is the score with the grade from the band
    // above.
    const qsizetype y2025 = three.indexOf(QStringLiteral("Bala L 2025 12 A")),
                    y2024 = three.indexOf(QStringLiteral("\n2024 37 ")), y2023 = three.indexOf(QStringLiteral("\n2023 131.5 "));
    // indexOf gives -1 for a text not found. With y2025 at least 0 and each later position greater
    // than the one before, a missing year fails just as a wrong order does.
    QVERIFY2(y2025 >= 0 && y2024 > y2025 && y2023 > y2024, qPrintable(three));
    CloseAllForms(false);
  }
};

QV_REGISTER_TEST(tst_kdSegkSLs)
#include "tst_kdSegkSLs.moc"
