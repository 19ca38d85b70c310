// The report card and result sheet windows on a real school database: opened from their menu
// items; the card's layout and report keys following the period and the From class; the range,
// selection and "no record" messages and the unknown code; the message naming a standard without
// result settings; each factory layout rendered to PDF, the card with its subjects and honours,
// each sheet with its summary.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/CodeCombo.h"
#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "results/ResultsForms.h"
#include "results/kdMonResult.h"
#include "results/kdRepCrd.h"
#include "results/kdSemResult.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {
using qvtest::RenderToPdf;
}  // namespace

class tst_ResultWindows : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *s_.school->main; }

  template <class W>
  std::unique_ptr<W> open(const char* form) { return qvtest::OpenForm<W>(main(), QLatin1String(form)); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterResultsForms();
    main().Session.WorkDate = QDate(2026, 6, 20);
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'", {qvtest::kResultDefTest | (1 << 18) | (1 << 24)});
    s_.Subject("4", "BM", "M", 1, 1);
    s_.Subject("4", "BI", "M", 1, 1);
    s_.exec("INSERT INTO Subject (Code, Description, OrdSeq) VALUES ('BM', 'Bahasa Melayu', 1)");
    s_.exec("INSERT INTO Subject (Code, Description, OrdSeq) VALUES ('BI', 'Bahasa Inggeris', 2)");
    for (const char* c : {"1A", "4A", "5A"}) s_.exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {QLatin1String(c), QLatin1String(c)});
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4A", 2);
    s_.exec("UPDATE Student SET Name = 'Ali bin Abu' WHERE Code = 'S1'");
    s_.Mark("4A", "S1", "BM", 1, 85);
    s_.Mark("4A", "S1", "BI", 1, 72);
    s_.Mark("4A", "S2", "BM", 1, 30);
    s_.Mark("4A", "S1", "BM", 4, 90);
    s_.exec("INSERT INTO HonourD (StuID, HnrYear, ItemNo, HnrDesc, AwdDesc, ExRepCd) VALUES ('S1', 2026, 1, 'Pertandingan Pidato', 'Johan', 1)");
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, 1, 1, 'S1', 131.5, 28.75)");
    s_.exec("INSERT INTO HonourD (StuID, HnrYear, ItemNo, HnrDesc, AwdDesc, ExRepCd) VALUES ('S1', 2026, 2, 'Tidak Dicetak', 'Naib', 0)");
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("card") << "repRepCrd" << "Report Card";
    QTest::newRow("monthly") << "repMonResult" << "Monthly Result Sheet";
    QTest::newRow("semester") << "repSemResult" << "Semester Result Sheet";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    QFETCH(QString, title);
    s_.OpensFromMenu(form, QStringLiteral("resmenu.fdb"), title);
  }

  // The first class of standard 1 in both class boxes; the layout and report keys follow the
  // period and the From class; without the school's own layout of that key, the factory one.
  void cardKeys() {
    auto r = open<TrepRepCrd>("repRepCrd");
    QVERIFY2(r, "repRepCrd is not registered");
    QCOMPARE(child<TCodeCombo>(r.get(), "cboFromClass")->Code(), "1A");
    QCOMPARE(child<TCodeCombo>(r.get(), "cboToClass")->Code(), "1A");
    auto* period = child<QComboBox>(r.get(), "cboPeriod");
    period->setCurrentIndex(0);
    auto* from = child<TCodeCombo>(r.get(), "cboFromClass");
    from->SetCode("5A");
    emit from->lineEdit()->editingFinished();
    QCOMPARE(child<TCodeCombo>(r.get(), "cboToClass")->Code(), "5A");
    QCOMPARE(r->LayoutKey(), "REPORT CARD S1 D5");
    QCOMPARE(r->ReportKey, "Report Card - Semester 1");
    QCOMPARE(r->ppReport.TemplateName, "*REPORT CARD S1");
    period->setCurrentIndex(1);
    QCOMPARE(r->LayoutKey(), "REPORT CARD S2 D5");
    QCOMPARE(r->ReportKey, "Report Card - Semester 2");
    QCOMPARE(r->ppReport.TemplateName, "*REPORT CARD S2");
  }

  void cardMessages() {
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors, QStringList{"Starting Class Cannot Be Blank !"});
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToCode")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Ending Student ID Cannot Be Blank !");
    child<TCodeCombo>(r.get(), "cboToCode")->SetCode("ZZZ");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("1A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("1A");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "No record to print !");
    child<QCheckBox>(r.get(), "chkMultiSel")->click();
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "No Record to print !!!");
    child<QCheckBox>(r.get(), "chkMultiSel")->click();
    // An unknown code typed into a student box.
    auto* code = child<TCodeCombo>(r.get(), "cboFromCode");
    code->SetCode("NOPE");
    auto* range = qobject_cast<TCodeRange*>(code->parentWidget());
    QVERIFY(range);
    QVERIFY(!range->CheckExists(code));
    QCOMPARE(msgs_->errors.last(), "Code NOPE Not Found !");
  }

  // A standard without result settings is named; the cards of the others still print.
  void missingSettingsMessage() {
    s_.Student("S5", "5A", 1);
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("5Z");
    QVERIFY(r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{"No Result Default for Standard 5 ! Its students are not printed."});
    QCOMPARE(r->Master()->RecordCount(), 2);
    auto m = open<TrepMonResult>("repMonResult");
    QVERIFY(m->PrepareData());
    QCOMPARE(msgs_->others.last(), "No Result Default for Standard 5 ! Its students are not printed.");
    // Only standard 5's cards asked for: the reason alone, through Preview and through the build.
    msgs_->others.clear();
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("5A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("5A");
    int previewed = 0;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { ++previewed; };
    r->btnPreview->click();
    QCOMPARE(previewed, 0);
    QCOMPARE(msgs_->others, QStringList{"No Result Default for Standard 5 ! Its students are not printed."});
    msgs_->others.clear();
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{"No Result Default for Standard 5 ! Its students are not printed."});
    s_.exec("DELETE FROM Student WHERE Code = 'S5'");
  }

  // A Result Default that ticks no test for a period the card shows: Preview says which standard
  // and period, and where to tick them, before anything prints; a card with no period counted
  // is not printed (its marks would all be empty), one with some periods counted prints.
  void untickedResultDefault_data() {
    QTest::addColumn<int>("defTest");
    QTest::addColumn<int>("period");  // the index of "Period": 0 semester 1, 1 semester 2
    QTest::addColumn<QString>("missing");  // the line naming the standard, "" for no message
    QTest::addColumn<int>("cards");
    QTest::newRow("nothing ticked, semester 1") << 0 << 0 << "Standard 4: Semester 1" << 0;
    QTest::newRow("nothing ticked, semester 2") << (1 << 24) << 1 << "Standard 4: Semester 1, Semester 2, Whole Year" << 0;
    QTest::newRow("semester 1 test 1, semester 1") << 1 << 0 << "" << 2;
    QTest::newRow("semester 1 test 1, semester 2") << 1 << 1 << "Standard 4: Semester 2, Whole Year" << 2;
    QTest::newRow("every period") << qvtest::kResultDefTest << 1 << "" << 2;
  }
  void untickedResultDefault() {
    QFETCH(int, defTest);
    QFETCH(int, period);
    QFETCH(QString, missing);
    QFETCH(int, cards);
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'", {defTest});
    const auto restore = qScopeGuard([this] {
      s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'", {qvtest::kResultDefTest | (1 << 18) | (1 << 24)});
    });
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<QComboBox>(r.get(), "cboPeriod")->setCurrentIndex(period);
    int previewed = 0, pages = 0;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport& doc) {
      ++previewed;
      pages = doc.pageCount();
    };
    r->btnPreview->click();
    const QString told = msgs_->others.join(u'|');
    if (missing.isEmpty()) {
      QVERIFY2(!told.contains("Result Default"), qPrintable(told));
    } else {
      QVERIFY2(told.contains("No test is ticked in Standard Maintenance > Result Default for\n" + missing + "\n"), qPrintable(told));
      QVERIFY2(told.contains("Tick the tests that count on the Result Default page"), qPrintable(told));
    }
    QCOMPARE(previewed, cards > 0 ? 1 : 0);
    if (cards > 0) QCOMPARE(pages, cards);
    // No card to print because no test is ticked: the reason is the one message.
    else QCOMPARE(msgs_->others.size(), 1);
  }

  // The semester 2 card of 4A: the subjects with their marks, the honours marked for the card
  // (and not the other), one page per card.
  void cardToPdf() {
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<QComboBox>(r.get(), "cboPeriod")->setCurrentIndex(1);
    QCOMPARE(r->ppReport.TemplateName, "*REPORT CARD S2");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath("card.pdf"));
    for (const QString& s : {QStringLiteral("Ali bin Abu"), QStringLiteral("Bahasa Melayu"), QStringLiteral("85"),
                             QStringLiteral("90"), QStringLiteral("Pertandingan Pidato"), QStringLiteral("Johan"),
                             QStringLiteral("Class Teacher")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains("Tidak Dicetak"));
    QCOMPARE(text.count("Pertandingan Pidato"), 1);  // S2 has no honours
    QCOMPARE(text.count("Class Teacher"), 2);
  }

  // The card lists the subjects in their printing order, not by code (BI sorts before BM).
  void cardSubjectsInPrintingOrder() {
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath("card.pdf"));
    QVERIFY2(text.indexOf("Bahasa Melayu") >= 0 && text.indexOf("Bahasa Melayu") < text.indexOf("Bahasa Inggeris"), qPrintable(text));
  }

  // The cards built a part at a time as the report walks them (one class, or one student, a
  // part) print the pages of the whole build, page for page; Print to a PDF file prints them so.
  void cardsPrintedInParts() {
    s_.exec("INSERT INTO Class (Code, CDesc) VALUES ('4B', '4B')");
    s_.Student("S6", "4B", 1);
    s_.Mark("4B", "S6", "BM", 1, 66);
    s_.Mark("4B", "S6", "BM", 4, 71);
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4Z");
    child<QComboBox>(r.get(), "cboPeriod")->setCurrentIndex(1);
    QVERIFY(r->PrepareData());
    qv::report::RenderedReport whole;
    QString error;
    QVERIFY2(r->ppReport.Render(whole, &error), qPrintable(error));
    QCOMPARE(whole.pageCount(), 3);
    const auto samePages = [&whole](const qv::report::RenderedReport& out) {
      if (out.pageCount() != whole.pageCount()) return QStringLiteral("%1 pages").arg(out.pageCount());
      for (int p = 0; p < whole.pageCount(); ++p)
        if (out.pageLines(p) != whole.pageLines(p)) return QStringLiteral("page %1:\n").arg(p + 1) + out.pageLines(p).join(u'\n');
      return QString();
    };
    for (const int partSize : {1, kRepCrdPartSize}) {
      QVERIFY(r->PrepareParts(partSize));
      qv::report::RenderedReport parts;
      QVERIFY2(r->ppReport.Render(parts, &error), qPrintable(error));
      r->FinishParts();
      QCOMPARE(samePages(parts), QString());
      // The last part is left; walked again the report builds its parts again.
      QCOMPARE(r->Master()->RecordCount(), 1);
      QVERIFY2(r->ppReport.Render(parts, &error), qPrintable(error));
      QCOMPARE(samePages(parts), QString());
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cards.pdf");
    r->chkPrnToFile->setChecked(true);
    r->SaveDialogHook = [&pdf](QString& file, int& type) {
      file = pdf;
      for (type = 0; TrepRbRep::SaveTypeExtension(type) != u"pdf";) ++type;
      return true;
    };
    r->btnPrint->click();
    QCOMPARE(msgs_->errors, QStringList());
    QCOMPARE(samePages(r->ppReport.LastOutput()), QString());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-");
    s_.exec("DELETE FROM MarkShD WHERE StuID = 'S6'");
    s_.exec("DELETE FROM Student WHERE Code = 'S6'");
    s_.exec("DELETE FROM Class WHERE Code = '4B'");
  }

  // Printed in semester 2, the yearly grade of MA01 goes into the student record once the cards
  // are printed, and also when the file dialog is cancelled and nothing prints.
  void cardGradeWriteBack_data() {
    QTest::addColumn<bool>("printed");
    QTest::newRow("printed") << true;
    QTest::newRow("dialog cancelled") << false;
  }
  void cardGradeWriteBack() {
    QFETCH(bool, printed);
    s_.Subject("4", "MA01", "G");
    s_.Mark("4A", "S1", "MA01", 4, 0, "B");
    s_.exec("UPDATE Student SET M1Gred4 = NULL");
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    child<QComboBox>(r.get(), "cboPeriod")->setCurrentIndex(1);
    QTemporaryDir dir;
    r->chkPrnToFile->setChecked(true);
    r->SaveDialogHook = [&](QString& file, int& type) {
      file = dir.filePath("cards.pdf");
      for (type = 0; TrepRbRep::SaveTypeExtension(type) != u"pdf";) ++type;
      return printed;
    };
    r->btnPrint->click();
    const QString grade = s_.StudentText("S1", "M1Gred4");
    s_.exec("DELETE FROM MarkShD WHERE Subject = 'MA01'");
    s_.exec("DELETE FROM StdSubj WHERE Subject = 'MA01'");
    QCOMPARE(msgs_->errors, QStringList());
    QCOMPARE(QFile::exists(dir.filePath("cards.pdf")), printed);
    QCOMPARE(grade, "B");
  }

  // Without Re-Calculate the card window says that the cards print the stored results, whose
  // attendance changes only when the calculation runs again.
  void cardSaysWhatStoredResultsAre() {
    auto r = open<TrepRepCrd>("repRepCrd");
    r->show();
    auto* calc = child<QCheckBox>(r.get(), "chkCalc");
    auto* said = child<QLabel>(r.get(), "lblStored");
    QVERIFY(said);
    QVERIFY(calc->isChecked());
    QVERIFY(!said->isVisible());
    calc->click();
    QApplication::processEvents();
    QVERIFY(said->isVisible());
    QVERIFY(said->text().contains(QStringLiteral("run the result calculation again")));
    // Shown whole, every line of it, within a 1366x768 screen.
    QVERIFY2(said->height() >= said->heightForWidth(said->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(said->height()).arg(said->heightForWidth(said->width()))));
    QVERIFY(r->height() <= 768);
  }

  // A school that has not filled in its semester dates yet still gets its cards: the next
  // semester's and next year's start dates are left empty.
  void cardWithoutSemesterDates() {
    s_.exec("UPDATE SysConfig SET StDate1 = NULL, EnDate1 = NULL, StDate2 = NULL, EnDate2 = NULL, StDateNY = NULL");
    auto r = open<TrepRepCrd>("repRepCrd");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    const bool ok = r->PrepareData();
    s_.exec("UPDATE SysConfig SET StDate1 = '2026-01-05', EnDate1 = '2026-05-29', StDate2 = '2026-06-15', "
            "EnDate2 = '2026-11-20', StDateNY = '2027-01-04'");
    QVERIFY2(ok, qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(r->Master()->RecordCount(), 2);
    QVERIFY(r->Master()->FieldByName("NxtSemSDate").IsNull());
  }

  void sheetsToPdf_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shows");
    QTest::newRow("monthly listing") << "repMonResult" << 0 << QStringList();
    QTest::newRow("monthly form") << "repMonResult" << 1 << QStringList();
    // The semester sheet adds the pupil's height and weight.
    QTest::newRow("semester listing") << "repSemResult" << 0 << QStringList{"Height", "Weight", "131.5", "28.75"};
    QTest::newRow("semester form") << "repSemResult" << 1 << QStringList{"Height : 131.5 cm   Weight : 28.75 kg"};
  }
  // Each sheet with the students' marks and, once after the class, its summary.
  void sheetsToPdf() {
    QFETCH(QString, form);
    QFETCH(int, type);
    QFETCH(QStringList, shows);
    const FormFactory make = FindFormClass(form, main());
    std::unique_ptr<TrepResultSheet> r(qobject_cast<TrepResultSheet*>(make(nullptr)));
    QVERIFY(r);
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(type);
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*%1 - %2").arg(r->windowTitle(), type == 0 ? "Listing" : "Form"));
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath("sheet.pdf"));
    for (const QString& s : QStringList{QStringLiteral("Ali bin Abu"), QStringLiteral("BM 85(A)"), QStringLiteral("Summary 4A"),
                                        QStringLiteral("passed all 1")} + shows)
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QCOMPARE(text.count("Summary 4A"), 1);
    QVERIFY(text.indexOf("Summary 4A") > text.lastIndexOf("Name S2"));
    const QStringList overflowing = qvtest::OverflowingTexts(*r);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
  }

  // A mark below the pass level prints with its star on mark and grade, from the marks and from
  // the stored results alike.
  void monthlySheetStarsAFailedMark_data() {
    QTest::addColumn<bool>("recalc");
    QTest::newRow("from the marks") << true;
    QTest::newRow("from the stored results") << false;
  }
  void monthlySheetStarsAFailedMark() {
    QFETCH(bool, recalc);
    s_.exec("DELETE FROM Marksheet");
    s_.exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T1G) VALUES ('S2', 'BM', 2026, '*30', 'D')");
    s_.exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T1G) VALUES ('S1', 'BM', 2026, '85', 'A')");
    auto r = open<TrepMonResult>("repMonResult");
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(0);
    child<QCheckBox>(r.get(), "chkCalc")->setChecked(recalc);
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath("sheet.pdf"));
    s_.exec("DELETE FROM Marksheet");
    QVERIFY2(text.contains(QStringLiteral("BM *30(*D)")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("BM 85(A)")), qPrintable(text));
  }

  // A typed order that is not a field of the sheet is refused with a message.
  void sheetTypedOrder() {
    auto r = open<TrepMonResult>("repMonResult");
    child<QLineEdit>(r.get(), "edtOrder")->setText("Class;Bogus");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Invalid Order Field : Bogus !");
    child<QLineEdit>(r.get(), "edtOrder")->setText("AVERG");
    QVERIFY(r->PrepareData());
    QCOMPARE(r->Master()->IndexFieldNames(), "AVERG");
    r->Master()->First();
    QCOMPARE(r->Master()->FieldValue("CODE").toString(), "S2");
  }
};

QV_REGISTER_TEST(tst_ResultWindows)
#include "tst_ResultWindows.moc"
