// The listings module registers its windows with the shell's form registry; every student
// listing opens from its menu item on the main window's school and previews through its factory
// layout, which renders to PDF with the Chinese name in the CJK font.
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvRBRep.h"
#include "listings/ListingsForms.h"
#include "listings/kdStuLsByStd.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Drives the listing windows the way a user reaches them: register the forms, create a school,
// open a window through the menu helper, click preview. Each database test fills its own school,
// so the tests share no rows and can run in any order. Registration comes first in each because
// the windows are opened by form name. A hook on the report notes that the preview was reached,
// and a recorder keeps the messages, which serve both as expected results and as the explanation
// when a preview fails to come.
class TestListingsForms : public QObject {
  Q_OBJECT
 private slots:
  // There is nothing to compare; the test passes when the second call returns normally.
  void registersTwice() {
    RegisterListingsForms();
    RegisterListingsForms();  // a second call (every test program's set-up) is harmless
  }

  // A new school of standards 1 and 2 without sport groups: By Standard proposes 1 to 2 and
  // prints its pupils; By Sport Group says there is no sport group instead of asking for one.
  void newSchoolRanges() {
    RegisterListingsForms();
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("lsnew.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    // Captures the school by reference, so it is usable only while that local lives.
    auto exec = [&](const QString& sql) { school.main->db->ExecuteNonQuery(sql, {}); };
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 30)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('2B', 'Dua B', '2')"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('A', 'ALI BIN ABU', '1A', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('B', 'BALA A/L SAMY', '2B', 1, 0)"));
    qvtest::MenuWindow menu(school);
    // The cast gives null if the menu opened nothing or a window of another class, and the next
    // check stops the test before the pointer is used.
    auto* std = qobject_cast<TrepStuByStd*>(menu.Open(QStringLiteral("repStuByStd")));
    QVERIFY(std);
    // The proposed range comes from the two classes above, whose standards are 1 and 2; it is read
    // before anything is typed.
    QCOMPARE(std->cboStaID->currentText() + u'-' + std->cboEndID->currentText(), QStringLiteral("1-2"));
    bool previewed = false;
    std->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    std->btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs.Texts.join(u';')));
    // Must be empty here, so that the list compared at the end holds only what the sport group
    // window says.
    QVERIFY(msgs.Texts.isEmpty());
    auto* grp = qobject_cast<TrepRbRep*>(menu.Open(QStringLiteral("repStuBySGrp")));
    QVERIFY(grp);
    // The flag is shared by both windows; without the reset the first preview would make the check
    // below fail.
    previewed = false;
    grp->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    grp->btnPreview->click();
    QVERIFY(!previewed);
    QCOMPARE(msgs.Texts, QStringList{QStringLiteral("There is no Sport Group on file to report on !")});
  }

  void windowsOpenAndRender() {
    RegisterListingsForms();
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("lsmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    auto exec = [&](const QString& sql) { school.main->db->ExecuteNonQuery(sql, {}); };
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 3)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES ('1A', '一年A', 'T1', '1')"));
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('B', 'Buddha')"));
    exec(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES ('M', 'Merah')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('S1', 'SMK Satu')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc) VALUES ('PKR', 'Pengakap', '童军')"));
    exec(QStringLiteral("INSERT INTO Duty (Code, Description, CDesc) VALUES ('PUS', 'Pusat Sumber', '图书')"));
    // One pupil carries a value for each grouping, with codes that match the rows inserted above
    // (B, M, S1, PKR, PUS), so that all nine listings have this same pupil to print.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, NewClass, SeqNo, Religion, SGroup, SecdrSch, ExC1, Duty1, "
                        "PrintSel, GYear) VALUES ('A', 'ALI BIN ABU', '陈小明', '1A', '1A', 1, 'B', 'M', 'S1', 'PKR', 'PUS', 1, 0)"));
    qvtest::MenuWindow menu(school);
    // Form name as the menu knows it, then the class expected to open. A new listing is covered by
    // adding a pair, provided the pupil above qualifies for it.
    const std::pair<const char*, const char*> forms[] = {
        {"repStuMast", "TrepStuMast"},         {"repStuByCC", "TrepStuByCC"},     {"repStuByRlg", "TrepStuByRlg"},
        {"repStuBySGrp", "TrepStuBySGrp"},     {"repStuByPrnChk", "TrepStuByPrnChk"}, {"repStuByDuty", "TrepStuByDuty"},
        {"repStuBySecS", "TrepStuBySecS"},     {"repStuByStd", "TrepStuByStd"},   {"repStuByNYC", "TrepStuByNYC"}};
    QTemporaryDir dir;
    for (const auto& [name, cls] : forms) {
      const QString form = QString::fromLatin1(name);
      // Registration and menu are checked before opening, so a failure tells which of the two is
      // missing.
      QVERIFY2(FormClassRegistered(form), name);
      QVERIFY2(menu.Available(form), name);
      // The cast to the common base lets one loop drive all nine windows; the exact class is then
      // compared by its meta-object name.
      auto* w = qobject_cast<TrepRbRep*>(menu.Open(form));
      QVERIFY2(w, name);
      QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(cls));
      QCOMPARE(w->ppReport.TemplateName, u'*' + w->windowTitle());
      bool previewed = false;
      w->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
      w->btnPreview->click();
      // The recorder spans the whole loop, so the text shown may include messages from forms
      // opened earlier.
      QVERIFY2(previewed, qPrintable(form + u':' + msgs.Texts.join(u';')));
      qv::report::RenderedReport out;
      QString error;
      QVERIFY2(w->ppReport.Render(out, &error), qPrintable(error));
      // The folder is shared by the loop, and the form name keeps each PDF apart.
      const QString pdf = dir.filePath(form + QStringLiteral(".pdf"));
      QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      // A PDF begins with these five bytes, so an empty or foreign file is caught.
      QCOMPARE(f.read(5), QByteArray("%PDF-"));
      QVERIFY2(out.pageLines(0).join(u'\n').contains(QStringLiteral("ALI BIN ABU")), name);
      bool cjk = false;
      // Looks on the first page for a text item that is exactly the Chinese name and follows its
      // font index to the family. The flag stays false if the name was not printed at all, and
      // with several matches the last one decides.
      for (const qv::report::Primitive& p : out.pages[0].items)
        if (p.kind == qv::report::Primitive::Text && p.text == QStringLiteral("陈小明"))
          cjk = out.fonts[p.font].family == QStringLiteral("WenQuanYi Micro Hei");
      QVERIFY2(cjk, name);
      // Closed before the next form opens; the pointer is not used after this.
      w->close();
    }
  }
};

QV_REGISTER_TEST(TestListingsForms)
#include "tst_ListingsForms.moc"
