// The test analyses by grade, the period analyses by grade and the mark sheet check as windows on
// a real school: each opens from its menu item; each factory layout prints (to a PDF file) from
// its window; the defaults and report keys; the analyses' subject lists are the windows' own (the
// shared subject table stays unfiltered); the subject check list; the refusals and the message
// naming a standard without result settings.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "results/ResultsForms.h"
#include "results/kdMarkChk.h"
#include "results/kdMarkClass.h"
#include "results/kdResultGrade.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

// Opens report windows by form name on a seeded school database and compares their controls,
// messages and printed lines with results worked out from the seed. initTestCase fills the
// database once and the later slots share it through school_, so a changed row can alter the
// expected values of several slots; only opensFromItsMenuItem builds a school of its own. The
// printing slots set the window's controls, print through PrintWithAskingLayout and read the page
// lines back from ppReport. Where messages matter, a MessageRecorder collects their texts in the
// order they came, and the slot compares them at the end.
class tst_GradeAnalysisWindows : public QObject {
  Q_OBJECT
  std::unique_ptr<resultstest::AnalysisSchool> school_;
  // Dereferences school_, so it may be called only after initTestCase has created the school and
  // before cleanupTestCase resets it.
  TdmMain& main() { return *school_->main; }

  // W is the class the caller expects behind the form name; several names share one class, as
  // repMarkClass and repTPClass both open as TrepMarkClass. The caller owns the window, which is
  // destroyed when the pointer leaves its scope.
  template <class W>
  std::unique_ptr<W> open(const QString& form) { return qvtest::OpenForm<W>(main(), form); }

 private Q_SLOTS:
  void initTestCase() {
    school_ = std::make_unique<resultstest::AnalysisSchool>();
    // A failure here ends initTestCase, and Qt Test then runs none of the test slots, so they need
    // not check school_ themselves.
    QVERIFY2(school_->Create(QStringLiteral("gradewindows.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(*main().db, QString());
    RegisterResultsForms();
    // This date decides the defaults of the grade windows: the year 2026, and "Semester 1",
    // because 1 June lies after the first date pair below has ended (29 May) and before the second
    // begins (15 June).
    main().Session.WorkDate = QDate(2026, 6, 1);
    resultstest::AnalysisSchool& s = *school_;
    // The first start date falls in December 2025 on purpose of the checks in defaultsAndKeys: the
    // windows that take the school year's start show 2025, while those that take the work date's
    // year show 2026.
    s.Exec(QStringLiteral("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2) VALUES (?, ?, ?, ?)"),
           {QDate(2025, 12, 29), QDate(2026, 5, 29), QDate(2026, 6, 15), QDate(2026, 11, 20)});
    s.ResultDef(QStringLiteral("1"), QStringLiteral("ABC"));
    // Three six-bit groups packed into one integer: bits 0 to 2, bits 9 to 11 and bits 12 to 17
    // are set, giving 7 + 3584 + 258048 = 261639. The update has no WHERE clause and needs the row
    // that ResultDef has just added.
    s.Exec(QStringLiteral("UPDATE ResultDef SET DefTest = ?"), {0x7 | (0x38 << 6) | (0x3F << 12)});
    // Lower bounds from A downwards: 85 reaches 80 and is an A, 45 misses 50 but reaches 40 and is
    // a D. The expected lines in gradesBySex rest on these numbers.
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("1"), {80, 65, 50, 40, 0});
    // The position in the list gives the letter, so level 6 is an A and level 5, the second entry,
    // a B.
    s.Bands(QStringLiteral("TPGradeTbl"), QStringLiteral("1"), {6, 5, 4, 3, 2, 1});
    s.Subject(QStringLiteral("BM"), QStringLiteral("Bahasa Melayu"), 1);
    s.Subject(QStringLiteral("MZ"), QStringLiteral("Muzik"), 2);
    s.Subject(QStringLiteral("TPBM"), QStringLiteral("TP Bahasa"), 3);
    // The last argument is the subject type: "M" is graded by mark bands, "T" by TP level. It also
    // decides which subjects the mark windows and the TP windows offer.
    s.StdSubj(QStringLiteral("1"), QStringLiteral("BM"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("MZ"), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("1"), QStringLiteral("TPBM"), QStringLiteral("T"));
    s.StdSubj(QStringLiteral("2"), QStringLiteral("BM"), QStringLiteral("M"));
    // Without a WHERE clause this reaches only the rows inserted so far; a StdSubj call added
    // further down would not get the value.
    s.Exec(QStringLiteral("UPDATE StdSubj SET TestNo1 = 1"));
    s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'Ali')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos) VALUES ('1A', 'Satu A', 'T1', '1', 1)"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos) VALUES ('2A', 'Dua A', '2', 1)"));
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T1')"));
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'MZ', 'T1')"));
    s.Student(QStringLiteral("S1"), QStringLiteral("1A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("1A"), QStringLiteral("F"));
    s.Sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1);
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 1, QStringLiteral("S1"), 85);
    s.Line(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 1, 2, QStringLiteral("S2"), 45);
    s.Sheet(QStringLiteral("1A"), QStringLiteral("TPBM"), 2026, 1);
    s.Line(QStringLiteral("1A"), QStringLiteral("TPBM"), 2026, 1, 1, QStringLiteral("S1"), 5);
    // This sheet and the next belong to test 2 and have no lines. A run on test 1 therefore does
    // not meet standard 2, which lets layoutsPrint demand that no message appears;
    // refusalsAndMessages chooses test 2 to provoke the message.
    s.Sheet(QStringLiteral("1A"), QStringLiteral("MZ"), 2026, 2);
    s.Sheet(QStringLiteral("2A"), QStringLiteral("BM"), 2026, 2);  // standard 2 has no result settings
  }
  void cleanupTestCase() {
    // The windows were opened on the data module that school_ owns, so they have to go before it
    // is reset.
    CloseAllForms(false);
    school_.reset();
  }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    // The rows come from the definitions themselves, so an analysis added there is tested without
    // a change here.
    for (const TMarkAnalysisDef& d : MarkAnalysisDefs()) QTest::newRow(qPrintable(d.FormName)) << d.FormName << d.Caption;
    QTest::newRow("repResultGrade") << "repResultGrade" << "Result Analyse By Grade";
    QTest::newRow("repResultGradeD") << "repResultGradeD" << "Result Analyse By Grade (Individual)";
    QTest::newRow("repMarkChk") << "repMarkChk" << "Mark Sheet Checking Report";
  }
  // Runs once per data row, each time with a newly created school, so neither the shared seed nor
  // windows opened by other slots play a part.
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("menu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    // Menu item and form names differ for this one window. Both are passed to Open: the item to
    // trigger and the form expected to appear.
    const QString item = form == u"repTPSubject" ? QStringLiteral("repTPSubj") : form;  // the item's own name
    QVERIFY(menu.Available(item));
    QWidget* w = menu.Open(item, form);
    QVERIFY(w);
    // QTEST compares with the "title" column of the current row directly, which is why only "form"
    // is fetched above.
    QTEST(w->windowTitle(), "title");
  }

  void layoutsPrint_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("shows");
    // The layout name is built from the order item, for example "*By Std,Class,Subject". The
    // expected text is a subject of the matching type, so an analysis that picked up the wrong
    // kind of subject would fail.
    for (const TMarkAnalysisDef& d : MarkAnalysisDefs())
      QTest::newRow(qPrintable(d.FormName)) << d.FormName << (QStringLiteral("*By ") + d.OrderItem)
                                            << (d.TP ? QStringLiteral("TP Bahasa") : QStringLiteral("Bahasa Melayu"));
    // One row for each order of the grade analysis, so each of its layouts is printed and not just
    // the default one.
    for (int i = 0; i < TResultGradeData::Orders().size(); ++i)
      QTest::newRow(qPrintable(TrepResultGrade::LayoutName(i))) << "repResultGrade" << (u'*' + TrepResultGrade::LayoutName(i)) << "Bahasa Melayu";
    QTest::newRow("repResultGradeD") << "repResultGradeD" << "*Result Analyse By Grade (Individual)" << "Name S1";
    QTest::newRow("repMarkChk") << "repMarkChk" << "*Mark Sheet Checking Report" << "Muzik";
  }
  void layoutsPrint() {
    QFETCH(QString, form);
    QFETCH(QString, layout);
    QFETCH(QString, shows);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(form);
    QVERIFY(rep);
    // The seeded sheets are all of 2026, while some windows open on 2025 and would find nothing.
    // The controls are looked up by object name because the window is held as the base class, and
    // a window without the control is left as it is.
    if (auto* year = rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))) year->setValue(2026);
    if (auto* order = rep->findChild<QComboBox*>(QStringLiteral("cboOrderBy"))) {
      // Dropping four characters removes "*By ", so "*By Std,Class,Subject" looks for
      // "Std,Class,Subject". The individual analysis and the mark sheet check have layout names of
      // another form; the search then gives -1 and the order stays unchanged.
      const int i = order->findText(layout.mid(4));
      if (i >= 0) order->setCurrentIndex(i);
    }
    QTemporaryDir out;
    // The title is trimmed because the caption "TP Analysis By Class (School) " ends in a blank
    // and its layout folder does not.
    const recordstest::TListingPrint job =
        recordstest::PrintWithAskingLayout(*rep, rep->windowTitle().trimmed(), layout, out.filePath(QStringLiteral("report.pdf")));
    QVERIFY(job.loaded);
    // Checked before job.printed, so that a refused print fails with the text of its message
    // instead of a bare false.
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    QVERIFY(job.printed);
    QString text;
    // A reference into the window's own report, so rep must stay alive while the pages are read.
    const auto& rendered = rep->ppReport.LastOutput();
    for (int p = 0; p < rendered.pageCount(); ++p) text += rendered.pageLines(p).join(u'\n');
    QVERIFY2(text.contains(shows), qPrintable(text.left(600)));
  }

  // The analysis by grade is read by sex: a line of boys (L), of girls (P) and of both with the
  // percentages. Sheet 1A BM, test 1: S1 (L) 85 an A, S2 (P) 45 a D; both pass the mark of 40.
  void gradesBySex() {
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(QStringLiteral("repMarkGrade"));
    QVERIFY(rep);
    rep->findChild<QSpinBox*>(QStringLiteral("spnFromYear"))->setValue(2026);
    QTemporaryDir out;
    const recordstest::TListingPrint job = recordstest::PrintWithAskingLayout(
        *rep, rep->windowTitle().trimmed(), QStringLiteral("*By Std,Subject,Class,Test#"), out.filePath(QStringLiteral("report.pdf")));
    QVERIFY(job.printed);  // standard 2's sheet is named as not analysed
    const auto& rendered = rep->ppReport.LastOutput();
    QStringList lines;
    for (int p = 0; p < rendered.pageCount(); ++p) lines << rendered.pageLines(p);
    // The whole line has to match, spacing included. After "L" come the counts for A to F (1 0 0 0
    // 0 0), then Pass 1, Fail 0 and the boys' total 1.
    const qsizetype at = lines.indexOf(QStringLiteral("1 BM Bahasa Melayu 1A 1 L 1 0 0 0 0 0 1 0 1 2"));
    QVERIFY2(at >= 0, qPrintable(lines.join(u'\n')));
    // The girls' line must follow directly: 45 puts the single 1 under D, and it passes. value()
    // gives an empty string past the end of the list, so a missing line fails the comparison and
    // does not crash.
    QCOMPARE(lines.value(at + 1), QStringLiteral("P 0 0 0 1 0 0 1 0 1"));
    // Here each count is followed by its share of the two pupils: A and D are 1 of 2, so 50.00
    // each, and Pass is 2 of 2, so 100.00. The last 2 is the total.
    QCOMPARE(lines.value(at + 2), QStringLiteral("Total 1 50.00 0 0.00 0 0.00 1 50.00 0 0.00 0 0.00 2 100.00 0 0.00 2"));
    QVERIFY2(lines.contains(QStringLiteral("A B C D E F Pass Fail")), qPrintable(lines.join(u'\n')));
    const QStringList faults = qvtest::PrintingFaults(rendered);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // The period analysis by grade counts a TP subject by the grade its TP bands give the level, as
  // the cards and sheets print it: S1's level 5 in TPBM is a B (a pass from TP level 3), on the
  // class analysis and on the student's own line.
  void periodAnalysisCountsTPLevels() {
    qvtest::MessageRecorder msgs;
    // Returns the printed lines, or an empty list if the window does not open or print. QVERIFY
    // cannot be used inside, since it expands to a return without a value; the caller notices the
    // failure when its search finds nothing. The lines are copied out because the window is
    // destroyed on return. No year is set, as this window already opens on 2026.
    const auto printed = [this](const QString& form, const QString& layout) {
      std::unique_ptr<TrepRbRep> rep = open<TrepRbRep>(form);
      QStringList lines;
      if (!rep) return lines;
      QTemporaryDir out;
      const recordstest::TListingPrint job =
          recordstest::PrintWithAskingLayout(*rep, rep->windowTitle().trimmed(), layout, out.filePath(QStringLiteral("report.pdf")));
      if (!job.printed) return lines;
      const auto& rendered = rep->ppReport.LastOutput();
      for (int p = 0; p < rendered.pageCount(); ++p) lines << rendered.pageLines(p);
      return lines;
    };
    const QStringList cls = printed(QStringLiteral("repResultGrade"), QStringLiteral("*By Std,Smester#,Class,Subject"));
    const auto tp = std::find_if(cls.cbegin(), cls.cend(), [](const QString& l) { return l.contains(QStringLiteral("TP Bahasa")); });
    // Must stay ahead of the next check, which dereferences tp.
    QVERIFY2(tp != cls.cend(), qPrintable(cls.join(u'\n')));
    // A 0, B 1 (100%), C to F 0, Total 1, Pass 1 (100%), Fail 0.
    QVERIFY2(tp->endsWith(QStringLiteral(" 0 0.0 1 100.0 0 0.0 0 0.0 0 0.0 0 0.0 1 1 100.0 0 0.0")), qPrintable(*tp));
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
  }

  // The defaults, the report keys (the trailing blank of a caption kept), the status choice.
  void defaultsAndKeys() {
    auto mark = open<TrepMarkClass>(QStringLiteral("repMarkClass"));
    // In the analysis windows range 0 is the subject and range 1 the class. The subject range ends
    // at MZ although TPBM sorts later, because a mark analysis offers only mark subjects.
    QCOMPARE(mark->RangeEdits[0].first->Text(), QStringLiteral("BM"));
    QCOMPARE(mark->RangeEdits[0].second->Text(), QStringLiteral("MZ"));
    QCOMPARE(mark->RangeEdits[1].first->Text(), QStringLiteral("1A"));
    QCOMPARE(mark->RangeEdits[1].second->Text(), QStringLiteral("2A"));
    QCOMPARE(mark->spnFromYear->value(), 2025);  // the school year's start
    QCOMPARE(mark->spnFromTest->value(), 1);
    QCOMPARE(mark->ReportKey, QStringLiteral("Mark Analysis By Class - By Std,Class,Subject"));
    QVERIFY(!mark->findChild<QComboBox*>(QStringLiteral("cboStatus")));
    QVERIFY(mark->dtpPrintDate->isHidden());  // no print date among these criteria
    // The same class under another form name: it offers TP subjects only, so both ends of the
    // range are TPBM, and it has the status combo that repMarkClass lacks.
    auto tp = open<TrepMarkClass>(QStringLiteral("repTPClass"));
    QCOMPARE(tp->RangeEdits[0].first->Text(), QStringLiteral("TPBM"));
    QCOMPARE(tp->RangeEdits[0].second->Text(), QStringLiteral("TPBM"));
    auto* status = tp->findChild<QComboBox*>(QStringLiteral("cboStatus"));
    QVERIFY(status);
    QCOMPARE(status->currentText(), QStringLiteral("Current"));
    // The choice has to reach Criteria(), where AllStudents makes the class size include pupils
    // who have left; the grade counts do not depend on it.
    status->setCurrentIndex(status->findText(QStringLiteral("ALL")));
    QVERIFY(tp->Criteria().AllStudents);
    auto sch = open<TrepMarkClass>(QStringLiteral("repTPClassSch"));
    // The two blanks before the hyphen are intended: one ends the caption, the other belongs to
    // the " - " separator. Trimming the caption here would change the report key.
    QCOMPARE(sch->ReportKey, QStringLiteral("TP Analysis By Class (School)  - By Std,Subject"));
    QCOMPARE(sch->FolderName, QStringLiteral("TP Analysis By Class (School)"));  // layout folders are trimmed
    QCOMPARE(sch->ppReport.TemplateName, QStringLiteral("*By Std,Subject"));

    auto grade = open<TrepResultGrade>(QStringLiteral("repResultGrade"));
    QCOMPARE(grade->spnFromYear->value(), 2026);  // the work date's year
    QCOMPARE(grade->RangeEdits[1].first->Text(), QStringLiteral("1A"));
    QCOMPARE(grade->ReportKey, QStringLiteral("Result Analyse By Grade - By Std,Smester#,Class,Subject"));
    // Changing the order must renew both the report key and the selected layout at once, with no
    // print in between.
    grade->cboOrderBy->setCurrentIndex(1);
    QCOMPARE(grade->ReportKey, QStringLiteral("Result Analyse By Grade - By Std,Smester#,Subject,Class"));
    QCOMPARE(grade->ppReport.TemplateName, QStringLiteral("*By Std,Smester#,Subject,Class"));
    QCOMPARE(grade->cboPeriod->currentText(), QStringLiteral("Semester 1"));
    auto indv = open<TrepResultGradeD>(QStringLiteral("repResultGradeD"));
    // This window gives the user no choice of order, yet its key still carries the fixed order "By
    // Class,Subject".
    QVERIFY(indv->cboOrderBy->isHidden());
    QCOMPARE(indv->ReportKey, QStringLiteral("Result Analyse By Grade (Individual) - By Class,Subject"));

    auto chk = open<TrepMarkChk>(QStringLiteral("repMarkChk"));
    // Range 0 is the class here, and it opens on a single class, not on 1A to 2A as in the
    // analyses. A default across both classes would be refused, since they belong to two
    // standards.
    QCOMPARE(chk->RangeEdits[0].first->Text(), QStringLiteral("1A"));
    QCOMPARE(chk->RangeEdits[0].second->Text(), QStringLiteral("1A"));
    QCOMPARE(chk->spnFromYear->value(), 2025);
    // This key is built differently: form name, hyphen and caption, without an order.
    QCOMPARE(chk->ReportKey, QStringLiteral("repMarkChk-Mark Sheet Checking Report"));
  }

  // Each analysis window checks and searches its own subject list; the shared subject table
  // stays unfiltered while they are open and after they close.
  void ownSubjectLists() {
    qvtest::MessageRecorder msgs;
    {
      auto mark = open<TrepMarkClass>(QStringLiteral("repMarkClass"));
      auto tp = open<TrepMarkClass>(QStringLiteral("repTPClass"));
      // Each window is given a subject that exists in the school but belongs to the other kind, so
      // the refusal can only come from the window's own list.
      mark->RangeEdits[0].first->Edit()->setText(QStringLiteral("TPBM"));
      QVERIFY(!mark->RangeEdits[0].first->ValidateText());
      tp->RangeEdits[0].first->Edit()->setText(QStringLiteral("BM"));
      QVERIFY(!tp->RangeEdits[0].first->ValidateText());
      // The accepted code shows that the list is not simply refusing everything, and it must add
      // no message: exactly two are expected below.
      tp->RangeEdits[0].first->Edit()->setText(QStringLiteral("TPBM"));
      QVERIFY(tp->RangeEdits[0].first->ValidateText());
      QCOMPARE(tp->SubjectList()->RecordCount(), 1);
      mark->close();
      tp->close();
    }
    QCOMPARE(msgs.Texts, (QStringList{"Code TPBM Not Found !", "Code BM Not Found !"}));
    // Both windows are gone by now. The table is read again so that the count reflects its present
    // state: BM, MZ and TPBM make 3, where a leftover filter would leave 2 or 1.
    main().OpenOrRefresh({main().tblSubject});
    QVERIFY(!main().tblSubject->Filtered());
    QCOMPARE(main().tblSubject->RecordCount(), 3);
  }

  // "Multi Selection" lists the class range's analysed subjects in the check list, ticked when
  // they count, and swaps the subject range for it.
  void subjectCheckList() {
    auto grade = open<TrepResultGrade>(QStringLiteral("repResultGrade"));
    QVERIFY(!grade->clbSubject->isEnabled());
    // click() acts like the user and emits clicked as well as toggled, whereas setChecked would
    // emit only toggled.
    grade->chkPick->click();
    QVERIFY(grade->clbSubject->isEnabled());
    QVERIFY(!grade->RangeEdits[0].first->isEnabled());
    // Unlike the test analyses, this window takes mark and TP subjects together, so all three
    // subjects of class 1A are listed.
    QCOMPARE(grade->clbSubject->count(), 3);
    // Item 0 is BM, the first in subject order; with its tick removed, the criteria must hold just
    // the other two.
    grade->clbSubject->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(grade->Criteria().Subjects, (QStringList{"MZ", "TPBM"}));
    QVERIFY(grade->Criteria().MultiSel);
    grade->chkPick->click();
    QVERIFY(grade->RangeEdits[0].first->isEnabled());
  }

  // The refusals: the subject range checked before the class range, nothing in range, two
  // standards in the mark sheet check; and the message naming a standard without result
  // settings, after which the rows built print.
  void refusalsAndMessages() {
    qvtest::MessageRecorder msgs;
    {
      auto mark = open<TrepMarkClass>(QStringLiteral("repMarkClass"));
      // Both range starts are blank, yet only the subject message is expected: the check stops at
      // the first fault, and the subject range comes first.
      mark->RangeEdits[0].first->SetText(QString());
      mark->RangeEdits[1].first->SetText(QString());
      mark->btnPrint->click();
      mark->RangeEdits[0].first->SetText(QStringLiteral("BM"));
      mark->RangeEdits[1].first->SetText(QStringLiteral("1A"));
      // With the ranges valid again, a year without sheets leads to the second message.
      mark->spnFromYear->setValue(1999);
      mark->btnPrint->click();
    }
    {
      auto chk = open<TrepMarkChk>(QStringLiteral("repMarkChk"));
      // The start stays at the default 1A, so the range now covers standards 1 and 2.
      chk->RangeEdits[0].second->SetText(QStringLiteral("2A"));
      chk->btnPrint->click();
    }
    {
      auto grade = open<TrepResultGrade>(QStringLiteral("repResultGrade"));
      // No class of standard 3 was seeded, so the range is well formed but empty.
      grade->RangeEdits[1].first->SetText(QStringLiteral("3A"));
      grade->RangeEdits[1].second->SetText(QStringLiteral("3Z"));
      grade->btnPrint->click();
    }
    // One message per attempted print, in the order of the blocks above; a message too many or in
    // another place fails as well.
    QCOMPARE(msgs.Texts, (QStringList{"Starting Subject Cannot Be Blank !", "No record to print !", "View only 1 standard at a time!",
                                      "No record to print !"}));
    // Cleared so that the size check at the end counts only the messages of the last print.
    msgs.Texts.clear();
    auto mark = open<TrepMarkClass>(QStringLiteral("repMarkClass"));
    // Year 2026 and test 2 select the Muzik sheet of 1A and the BM sheet of 2A. The first gives a
    // row, the second stops the build at standard 2, so the report still prints and exactly one
    // message appears.
    mark->spnFromYear->setValue(2026);
    mark->spnFromTest->setValue(2);
    QTemporaryDir out;
    const recordstest::TListingPrint job = recordstest::PrintWithAskingLayout(
        *mark, mark->windowTitle(), QStringLiteral("*By Std,Class,Subject"), out.filePath(QStringLiteral("stop.pdf")));
    QVERIFY(job.printed);
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY2(msgs.Texts.first().startsWith(QStringLiteral("Standard 2 has no result settings")), qPrintable(msgs.Texts.first()));
  }
};

// The moc include has to follow the class, because a class with Q_OBJECT declared in a .cpp file
// needs its generated code compiled in that same file.
QV_REGISTER_TEST(tst_GradeAnalysisWindows)
#include "tst_GradeAnalysisWindows.moc"
