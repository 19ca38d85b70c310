// The attendance analysis and staff-time report windows on a real school database: each opens
// from its menu item (and the teacher log listing from the Print button of the daily log), their
// range and pick messages with nothing printed, the check list's layout following "Monthly", and
// every factory layout previewed and written to PDF with the report's data.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "attendance/AttendanceForms.h"
#include "attendance/kdAttAbsAnLs.h"
#include "attendance/kdAttChkLs.h"
#include "attendance/kdAttDailyLs.h"
#include "attendance/kdAttMthAnLs.h"
#include "attendance/kdAttMthCLs.h"
#include "attendance/kdAttRaceAnLs.h"
#include "attendance/kdStuAbsAn.h"
#include "attendance/kdTAbsLs.h"
#include "attendance/kdTLog.h"
#include "attendance/kdTLogLs.h"
#include "attendance/kdTchAbsAn.h"
#include "attendance/kdTchAbsLs.h"
#include "attendance/kdTchCard.h"
#include "attendance/kdTchDLogLs.h"
#include "attendance/kdTchMLogLs.h"
#include "attendance/kdTchWLogLs.h"
#include "framework/CodeCombo.h"
#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/RepCrit.h"
#include "framework/SysMems.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {
// A Wednesday. The fixture puts A1's absence, T01's two log times and T02's leave all on this day,
// so a window set to it has a student and a teacher case to print.
const QDate kReportDay(2026, 3, 4);

using qvtest::RenderToPdf;
}  // namespace

// All tests share one school database, filled once in initTestCase, and Qt Test runs the slots in
// the order they are declared. A test that adds rows or moves the work date therefore undoes it in
// a scope guard, which also runs when a failed check returns early; otherwise later tests would
// print its data.
class tst_AttReportWindows : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Optional so that init can build a new recorder before each test function and data row and
  // cleanup can drop it afterwards. The message lists then hold only what the current test caused.
  std::optional<qvtest::MessageRecorder> msgs_;
  // Each PDF is named after its window's object name, so a second preview of the same window, as
  // with the check list or the card, writes to the same path. The directory goes when the test
  // object is destroyed.
  QTemporaryDir pdfs_;
  TdmMain& main() { return *school_.main; }

  // The caller owns the window, which closes with the scope of the test. W has to be the class
  // registered for that form name.
  template <class W>
  std::unique_ptr<W> open(const char* form) { return qvtest::OpenForm<W>(main(), QLatin1String(form)); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    // Searches the whole widget tree by type and object name and gives null when either differs.
    // setTeacherRange uses the result unchecked, so it is only for windows that have both teacher
    // code fields.
    return w->findChild<W*>(QLatin1String(name));
  }

  // Previews the window through its Preview button; the PDF text of what it previewed.
  QString preview(TrepRbRep& r, const QString& layout) {
    // The flag turns true only if the click gets as far as a rendered report; a refused range or
    // an empty result leaves it false. The hook refers to this call's local, which is why each
    // helper installs its own hook before it clicks.
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    // Faults come back as marked text instead of failing here. The caller's search for report
    // words then fails, and its failure output shows the recorded messages or the layout that was
    // really used.
    if (!previewed) return QStringLiteral("<not previewed: ") + msgs_->Texts.join(u';') + u'>';
    // Compared after the click, because a window may choose its layout from its options, as the
    // check list does. The match is exact, including the leading asterisk.
    if (r.ppReport.TemplateName != layout) return QStringLiteral("<layout ") + r.ppReport.TemplateName + u'>';
    return RenderToPdf(r, pdfs_.filePath(r.objectName() + QStringLiteral(".pdf")));
  }
  // Clicks Preview and answers whether anything was previewed.
  static bool previews(TrepRbRep& r) {
    // The short form of preview for the refusal tests: no layout check and no PDF, since there the
    // expected answer is false.
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    return previewed;
  }
  static void setTeacherRange(QObject* w, const QString& from, const QString& to) {
    // Types the codes straight into the edits, without the pick dialog, so that a reversed range
    // can be entered as well.
    child<TCritCodeEdit>(w, "cboFromCode")->Edit()->setText(from);
    child<TCritCodeEdit>(w, "cboToCode")->Edit()->setText(to);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attrepw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The factory layouts have to be in the database before any preview, and the forms have to be
    // registered before open can find them by name.
    SeedReportLayouts(*main().db, QString());
    RegisterAttendanceForms();
    // The last day of 2026, so that no month of the school year under test lies after the work
    // date. Months that have not begun are counted as zero.
    main().Session.WorkDate = QDate(2026, 12, 31);
    const attrep::Fixture f{main()};
    // The tables start empty so that defaults and counts come from the rows below alone: the
    // teacher range offered is T01 to T02 because no other teacher exists.
    f.clear({"AbsentD", "Absent", "Student", "Class", "Holiday", "TchLog", "TchLogH", "TchAbs", "TchAbr", "Teacher", "TchSess",
             "TchPos"});
    f.schoolYear();
    f.cls(QStringLiteral("4A"));
    f.student(QStringLiteral("A1"), QStringLiteral("4A"), QStringLiteral("M"), QDate(2025, 1, 2));
    f.student(QStringLiteral("A2"), QStringLiteral("4A"), QStringLiteral("F"), QDate(2025, 1, 2));
    f.mark(QStringLiteral("4A"), kReportDay, QStringLiteral("A1"), QStringLiteral("S"));
    f.exec(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('PAGI', 'Pagi')"));
    f.exec(QStringLiteral("INSERT INTO TchAbr (Code, Description, RsType) VALUES ('CS', 'Cuti Sakit', 'CS')"));
    // The two teachers differ in type, G and T. That lets teacherReportsToPdf tell the windows
    // that print both from the card, whose first preview shows T01 alone.
    f.teacher(QStringLiteral("T01"), QStringLiteral("G"), QStringLiteral("PAGI"));
    f.teacher(QStringLiteral("T02"), QStringLiteral("T"), QStringLiteral("PAGI"));
    // T01 has an in and an out time and no absence; T02 has an absence and no log. One day thus
    // gives the log listings both a line with times and a line reading "Tidak Hadir".
    f.log(QStringLiteral("T01"), QDateTime(kReportDay, QTime(7, 20)), QStringLiteral("I"));
    f.log(QStringLiteral("T01"), QDateTime(kReportDay, QTime(14, 30)), QStringLiteral("O"));
    f.absence(QStringLiteral("T02"), kReportDay, kReportDay, QStringLiteral("CS"), QStringLiteral("0"), QStringLiteral("Demam"));
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // Each menu item opens its window on the main window's school.
  void opensFromItsMenuItem_data() {
    // The teacher log listing, repTchLog, has no row here because it is reached from the Print
    // button of the daily log, tested below.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("analysis") << "repAttMthAnLs" << "Monthly Attendance Analysis";
    QTest::newRow("by class") << "repAttMthCLs" << "Monthly Attendance By Class";
    QTest::newRow("absent") << "repAttAbsAnLs" << "Monthly Absent Analysis";
    QTest::newRow("race") << "repAttRaceAnLs" << "Monthly Race Analysis";
    QTest::newRow("check list") << "repAttChkLs" << "Attendance Check List";
    QTest::newRow("daily") << "repAttDailyLs" << "Daily Attendance Analysis";
    QTest::newRow("student") << "repStuAbsAn" << "Student Absent Analysis";
    QTest::newRow("card") << "repTchCard" << "Teacher Card";
    QTest::newRow("daily log") << "repTchDLog" << "Teacher Daily Log Listing";
    QTest::newRow("weekly log") << "repTchWLog" << "Teacher Weekly Log Listing";
    QTest::newRow("monthly log") << "repTchMLog" << "Teacher Monthly Log";
    QTest::newRow("absent listing") << "repTchAbsLs" << "Teacher Absent Listing";
    QTest::newRow("salary") << "repTchAbs" << "Teacher Absent Listing (Salary)";
    QTest::newRow("teacher analysis") << "repTchAbsAn" << "Teacher Absent Analysis";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    // Each row gets a school of its own for the menu window. The menu is declared after it and so
    // is destroyed first, while its school still exists.
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("attrepmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available(form));
    QWidget* w = menu.Open(form);
    QVERIFY(w);
    QTEST(w->windowTitle(), "title");
    // SysMem is a global, and the local school is about to be destroyed. Pointing it back at the
    // shared school keeps it valid for later tests, which write the user and the work date through
    // it.
    SysMem = school_.sysMem.get();
  }

  // The Print button of the daily log opens the teacher log listing.
  void teacherLogFromPrintButton() {
    // The user is held in two places, SysMem and the session, and both are set alike. They stay
    // set for the tests that follow.
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    main().Session.UserCode = SysMem->UserCode;
    main().Session.Supervisor = true;
    TfrmTchLog log(main());
    // The window is a local variable, so Qt must not delete it on close; CloseAllForms below would
    // otherwise free an object on the stack.
    log.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(log.sBtnPrint->isEnabled());
    log.sBtnPrint->click();
    // The click returns nothing, so the listing is looked up among the open forms by name. If it
    // did not open, the recorded messages say why.
    QWidget* w = FindFormByName(QStringLiteral("repTchLog"));
    QVERIFY2(w, qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(w->windowTitle(), QStringLiteral("Teacher Log Listing"));
    CloseAllForms(false);
  }

  // The teacher windows' defaults: the whole range, the first two types, the sessions as each
  // window offers them, the order shown first.
  void teacherDefaults() {
    auto log = open<TrepTchLog>("repTchLog");
    QVERIFY(log);
    TTchRepCriteria c = log->Criteria();
    // Both ends are joined into one string, so a failure shows the whole range at once.
    QCOMPARE(c.FromCode + u'-' + c.ToCode, QStringLiteral("T01-T02"));
    QCOMPARE(c.Types, (QStringList{"G", "T"}));
    QCOMPARE(c.Sessions, QStringList{"PAGI"});
    QCOMPARE(log->clbType->count(), 4);
    auto daily = open<TrepTchDLog>("repTchDLog");
    QVERIFY(daily->Criteria().Sessions.isEmpty());
    // The daily log starts with no session picked, unlike the log listing above. The double click
    // handler is called directly and takes the choice from nothing to every session, which in this
    // fixture is PAGI alone.
    daily->clbSessionDblClick();
    QCOMPARE(daily->Criteria().Sessions, QStringList{"PAGI"});
    QCOMPARE(daily->clbType->count(), 5);
    daily->show();
    QCOMPARE(daily->cboOrderBy->currentText(), QStringLiteral("Name"));
    daily->close();
    auto monthly = open<TrepTchMLog>("repTchMLog");
    QCOMPARE(monthly->cboSession->currentText(), QStringLiteral("ALL"));
    QCOMPARE(monthly->Criteria().Date.day(), 1);
    // The monthly log offers no choice of order, so its pointer to that box stays null.
    QVERIFY(!monthly->cboOrderBy);
  }

  // Range and pick faults: the message and nothing printed.
  void messages() {
    auto daily = open<TrepTchDLog>("repTchDLog");
    setTeacherRange(daily.get(), QStringLiteral("T02"), QStringLiteral("T01"));
    QVERIFY(!previews(*daily));
    // The whole list is compared, which also proves that one refusal gives one error. The later
    // checks use contains, because the recorder keeps collecting across the three windows.
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Invalid Range For Teacher ID")});
    // The range is put right first, so that the next refusal can only come from the date.
    setTeacherRange(daily.get(), QStringLiteral("T01"), QStringLiteral("T02"));
    daily->dtpStaDate->setDate(QDate(2019, 1, 1));  // nobody registered yet
    QVERIFY(!previews(*daily));
    QVERIFY(msgs_->Texts.contains(QStringLiteral("No record to print !")));

    auto stu = open<TrepStuAbsAn>("repStuAbsAn");
    stu->rngClass->SetRange(QStringLiteral("4A"), QString());
    QVERIFY(!previews(*stu));
    QVERIFY(msgs_->errors.contains(QStringLiteral("Ending Class ID Cannot Be Blank !")));
    // 9Z is not among the classes, of which the fixture has only 4A. The check is called directly
    // with the combo it has to test.
    stu->rngClass->FromCombo()->SetCode(QStringLiteral("9Z"));
    QVERIFY(!stu->rngClass->CheckExists(stu->rngClass->FromCombo()));
    QVERIFY(msgs_->Texts.contains(QStringLiteral("Code 9Z Not Found !")));

    auto card = open<TrepTchCard>("repTchCard");
    card->chkMultiSel->click();
    QVERIFY(!previews(*card));
    // Multiple selection is on but nothing has been picked. This wording differs from the "No
    // record to print !" of the daily log in capitals and punctuation, and the comparison is
    // exact.
    QVERIFY(msgs_->errors.contains(QStringLiteral("No Record to print !!!")));
  }

  // The check list prints the daily list with one layout and the monthly one with another.
  void checkListLayouts() {
    auto r = open<TrepAttChkLs>("repAttChkLs");
    r->dtpDate->setDate(kReportDay);
    QString text = preview(*r, QStringLiteral("*Attendance Check List - Daily"));
    QVERIFY2(text.contains(QStringLiteral("Kelas 4A")) && text.contains(QStringLiteral("04/03/2026")), qPrintable(text));
    // Only the box changes and the window stays open, so the second preview proves that the layout
    // is chosen anew at each click. The 31 looked for is the last day of March.
    r->chkMthly->setChecked(true);
    text = preview(*r, QStringLiteral("*Attendance Check List - Monthly"));
    QVERIFY2(text.contains(QStringLiteral("Kelas 4A")) && text.contains(QStringLiteral("31")), qPrintable(text));
  }

  // A login on 15 January of a new school year, before the computer's calendar reaches it: the
  // window offers the work date's year, January counts the registers of its first two weeks (10
  // school days, A1 absent on one: 19 of 20, 95.00) and the heading carries the work date.
  void byClassInTheNewYear() {
    const attrep::Fixture f{main()};
    const QDate work(2027, 1, 15);
    // Replaces the term dates with those of 2027, starting on Monday 4 January. The guard below
    // puts the 2026 dates back through schoolYear.
    UpsertSingleRow(*main().db, QStringLiteral("SysConfig"),
                    {QStringLiteral("StDate1"), QStringLiteral("EnDate1"), QStringLiteral("StDate2"), QStringLiteral("EnDate2")},
                    {QDate(2027, 1, 4), QDate(2027, 5, 28), QDate(2027, 6, 14), QDate(2027, 11, 19)});
    for (QDate d(2027, 1, 1); d <= work; d = d.addDays(1)) {
      // 1 January 2027 is a Friday, so the weekend test alone would miss it. What remains is the
      // 4th to the 8th and the 11th to the 15th: 10 registers for 2 pupils, or 20 student-days,
      // less A1's absence on the 5th.
      if (d.day() == 1 || d.dayOfWeek() >= 6)
        f.holiday(QStringLiteral("4"), d);
      else if (d.day() >= 4)
        f.takeRegister(QStringLiteral("4A"), d);
    }
    f.mark(QStringLiteral("4A"), QDate(2027, 1, 5), QStringLiteral("A1"), QStringLiteral("S"));
    const QDate before = main().Session.WorkDate;
    // The work date is kept both in the session and in SysMem, and the two are moved and restored
    // together. This has to happen before the window opens, because the year it offers is checked
    // straight after opening.
    main().Session.WorkDate = work;
    SysMem->WorkDate = work;
    // Declared before the window, so it runs after the window has been destroyed. The deletes
    // reach everything from 1 January 2027 on, which no other test uses.
    auto restore = qScopeGuard([&] {
      main().Session.WorkDate = before;
      SysMem->WorkDate = before;
      f.exec(QStringLiteral("DELETE FROM AbsentD WHERE AbsDate >= '2027-01-01'"));
      f.exec(QStringLiteral("DELETE FROM Absent WHERE AbsDate >= '2027-01-01'"));
      f.exec(QStringLiteral("DELETE FROM Holiday WHERE HDate >= '2027-01-01'"));
      f.schoolYear();
    });
    auto byClass = open<TrepAttMthCLs>("repAttMthCLs");
    QCOMPARE(byClass->spnFromYear->value(), 2027);
    // "Cass" is how the layout's stored name is spelled; since preview compares names exactly, the
    // spelling here has to match it.
    const QString text = preview(*byClass, QStringLiteral("*Monthly Attendance By Cass"));
    // Read only after the preview, whose click builds the figures from the criteria on screen.
    MemDataset& m = *byClass->Data().Master();
    QVERIFY(attrep::Seek(m, QStringLiteral("CLASS"), QStringLiteral("4A")));
    QCOMPARE(m.FieldValue(QStringLiteral("TotPresent")).toInt(), 19);
    QCOMPARE(m.FieldValue(QStringLiteral("TotStudent")).toInt(), 20);
    QCOMPARE(m.FieldValue(QStringLiteral("AttPcnt1")).toDouble(), 95.0);
    QVERIFY2(text.contains(QStringLiteral("95.00")) && text.contains(QStringLiteral("15/01/2027")), qPrintable(text));
  }

  // Every other window previewed with its factory layout and written to PDF.
  void studentReportsToPdf() {
    auto mth = open<TrepAttMthAnLs>("repAttMthAnLs");
    mth->spnFromYear->setValue(2026);
    QString text = preview(*mth, QStringLiteral("*Monthly Attendance Analysis"));
    QVERIFY2(text.contains(QStringLiteral("Monthly Attendance Analysis")) && text.contains(QStringLiteral("Disember")), qPrintable(text));

    auto byClass = open<TrepAttMthCLs>("repAttMthCLs");
    byClass->spnFromYear->setValue(2026);
    text = preview(*byClass, QStringLiteral("*Monthly Attendance By Cass"));
    // "Tt" is the code of the total line, so finding it shows that the line reached the paper as
    // well as the dataset.
    QVERIFY2(text.contains(QStringLiteral("Peratus Kehadiran Murid Mengikut Kelas Tahun 2026")) && text.contains(QStringLiteral("Tt")),
             qPrintable(text));

    auto absent = open<TrepAttAbsAnLs>("repAttAbsAnLs");
    absent->spnMonth->setValue(3);
    absent->spnYear->setValue(2026);
    text = preview(*absent, QStringLiteral("*Monthly Absent Analysis"));
    QVERIFY2(text.contains(QStringLiteral("Penyata Ketidakhadiran Dan Ponteng Bagi Bulan Mac, Tahun 2026")), qPrintable(text));

    auto race = open<TrepAttRaceAnLs>("repAttRaceAnLs");
    race->spnFromYear->setValue(2026);
    race->chkAtt->setChecked(true);
    text = preview(*race, QStringLiteral("*Monthly Race Analysis"));
    QVERIFY2(text.contains(QStringLiteral("Monthly Race Analysis")) && text.contains(QStringLiteral("Ogos")), qPrintable(text));

    auto daily = open<TrepAttDailyLs>("repAttDailyLs");
    daily->dtpDate->setDate(kReportDay);
    text = preview(*daily, QStringLiteral("*Daily Attendance Analysis"));
    QVERIFY2(text.contains(QStringLiteral("Wednesday")) && text.contains(QStringLiteral("4A")), qPrintable(text));

    auto stu = open<TrepStuAbsAn>("repStuAbsAn");
    stu->dtpStaDate->setDate(QDate(2026, 3, 1));
    stu->dtpEndDate->setDate(QDate(2026, 3, 31));
    text = preview(*stu, QStringLiteral("*Student Absent Analysis"));
    // A2 has no absence in March, so finding the name shows that pupils who were never absent are
    // listed too.
    QVERIFY2(text.contains(QStringLiteral("Analisa Kedatangan Murid")) && text.contains(QStringLiteral("Murid A2")), qPrintable(text));
  }

  void teacherReportsToPdf() {
    auto log = open<TrepTchLog>("repTchLog");
    log->dtpStaDate->setDate(kReportDay);
    QString text = preview(*log, QStringLiteral("*Teacher Log Listing"));
    QVERIFY2(text.contains(QStringLiteral("Senarai Log Guru")) && text.contains(QStringLiteral("07:20:00")) &&
                 text.contains(QStringLiteral("Tidak Hadir")),
             qPrintable(text));
    // Set during the preview from the defaults the window opened with. The session appears by its
    // description, "Pagi", and not by its code, PAGI.
    QCOMPARE(log->ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Teacher: From T01 To T02"));
    QCOMPARE(log->ReportVariable(QStringLiteral("Rep_Sess")).toString(), QStringLiteral("Pagi"));

    auto daily = open<TrepTchDLog>("repTchDLog");
    daily->dtpStaDate->setDate(kReportDay);
    text = preview(*daily, QStringLiteral("*Teacher Daily Log Listing"));
    QVERIFY2(text.contains(QStringLiteral("14:30:00")) && text.contains(QStringLiteral("Demam")), qPrintable(text));

    auto weekly = open<TrepTchWLog>("repTchWLog");
    // Friday 6 March, two days after the log entries. Wednesday's 07:20 must still be printed, so
    // the report has to cover the week around the date and not start at it. This layout shows
    // times with AM and PM, where the daily one shows seconds.
    weekly->dtpStaDate->setDate(kReportDay.addDays(2));
    text = preview(*weekly, QStringLiteral("*Teacher Weekly Log Listing"));
    QVERIFY2(text.contains(QStringLiteral("07:20 AM")) && text.contains(QStringLiteral("Tidak Hadir")), qPrintable(text));

    auto monthly = open<TrepTchMLog>("repTchMLog");
    monthly->dtpStaDate->setDate(QDate(2026, 3, 1));
    monthly->dtpEndDate->setDate(QDate(2026, 3, 31));
    text = preview(*monthly, QStringLiteral("*Teacher Monthly Log"));
    QVERIFY2(text.contains(QStringLiteral("Senarai Log Bulanan Guru")) && text.contains(QStringLiteral("31/03/2026")), qPrintable(text));

    auto analysis = open<TrepTchAbsAn>("repTchAbsAn");
    analysis->dtpStaDate->setDate(QDate(2026, 3, 1));
    analysis->dtpEndDate->setDate(QDate(2026, 3, 31));
    text = preview(*analysis, QStringLiteral("*Teacher Absent Analysis"));
    QVERIFY2(text.contains(QStringLiteral("Analisa Kedatangan Guru")) && text.contains(QStringLiteral("Cikgu T02")), qPrintable(text));

    auto salary = open<TrepTchAbs>("repTchAbs");
    salary->dtpStaDate->setDate(QDate(2026, 3, 1));
    salary->dtpEndDate->setDate(QDate(2026, 3, 31));
    text = preview(*salary, QStringLiteral("*Teacher Absent Listing (Salary)"));
    QVERIFY2(text.contains(QStringLiteral("04/03/2026")) && text.contains(QStringLiteral("Cikgu T02")), qPrintable(text));

    auto listing = open<TrepTchAbsLs>("repTchAbsLs");
    listing->dtpStaDate->setDate(QDate(2026, 3, 1));
    listing->dtpEndDate->setDate(QDate(2026, 3, 31));
    text = preview(*listing, QStringLiteral("*Teacher Absent Listing"));
    QVERIFY2(text.contains(QStringLiteral("Cuti Sakit")) && text.contains(QStringLiteral("Demam")), qPrintable(text));

    auto card = open<TrepTchCard>("repTchCard");
    text = preview(*card, QStringLiteral("*Teacher Card"));
    QVERIFY2(text.contains(QStringLiteral("Cikgu T01")) && !text.contains(QStringLiteral("Cikgu T02")), qPrintable(text));
    // Picked one by one: in pick order, whatever the type list says.
    card->chkMultiSel->click();
    // Hands the handler the codes as the pick dialog would on closing, with T02 first. Sorting by
    // code would put T01 first, and T02 was missing from the preview by type, so both the order
    // and the pick are proved.
    card->cboFromCodeCloseDialog({QStringLiteral("T02"), QStringLiteral("T01")});
    text = preview(*card, QStringLiteral("*Teacher Card"));
    // The first condition is needed because indexOf gives -1 for a missing name, which is less
    // than T01's position and would let the order check pass without T02.
    QVERIFY2(text.indexOf(QStringLiteral("Cikgu T02")) >= 0 && text.indexOf(QStringLiteral("Cikgu T02")) < text.indexOf(QStringLiteral("Cikgu T01")),
             qPrintable(text));
  }

  // Teacher Absent Listing prints an absence's kind and its placeholder remark in words: kind "0"
  // "Tidak Hadir" and "L" "Lewat" (not "0" and "L" under "Jenis"); the remark "REM" a new absence
  // of reason "LL" is given, as that reason's description; a remark typed by the clerk as typed.
  void absentListingPrintsWords() {
    const attrep::Fixture f{main()};
    f.exec(QStringLiteral("INSERT INTO TchAbr (Code, Description, RsType) VALUES ('LL', 'Lain-lain', '')"));
    f.exec(QStringLiteral("INSERT INTO TchAbr (Code, Description, RsType) VALUES ('LE', 'Datang Lewat', '')"));
    // Three days in April, which the other tests do not print. T01 has the first two and T02 the
    // last, so the expected lists read the same whether the rows come by date or by teacher.
    const QDate mon(2026, 4, 6), tue(2026, 4, 7), wed(2026, 4, 8);
    f.absence(QStringLiteral("T01"), mon, mon, QStringLiteral("LL"), QStringLiteral("0"), QStringLiteral("REM"));
    f.absence(QStringLiteral("T01"), tue, tue, QStringLiteral("LE"), QStringLiteral("L"), QStringLiteral("Jalan sesak"));
    // "REMBAU" begins with the placeholder but is a typed remark. It shows that only a remark
    // equal to "REM" as a whole may be replaced.
    f.absence(QStringLiteral("T02"), wed, wed, QStringLiteral("LL"), QStringLiteral("0"), QStringLiteral("REMBAU"));
    // The absences go before the reasons whose codes they carry. The listing is declared later and
    // so is destroyed first, together with its query on these rows.
    const auto undo = qScopeGuard([&f] {
      f.exec(QStringLiteral("DELETE FROM TchAbs WHERE AbDate >= '2026-04-01' AND AbDate <= '2026-04-30'"));
      f.exec(QStringLiteral("DELETE FROM TchAbr WHERE Code IN ('LL', 'LE')"));
    });
    auto listing = open<TrepTchAbsLs>("repTchAbsLs");
    listing->dtpStaDate->setDate(mon);
    listing->dtpEndDate->setDate(wed);
    const QString text = preview(*listing, QStringLiteral("*Teacher Absent Listing"));
    SqlQuery& q = *listing->Data().Master();
    QStringList kinds, remarks;
    // Starts from First because printing has already moved through the same query.
    for (q.First(); !q.Eof(); q.Next()) {
      kinds << q.FieldValue(QStringLiteral("ATYPE")).toString();
      remarks << q.FieldValue(QStringLiteral("REMARK")).toString();
    }
    QCOMPARE(kinds, (QStringList{"Tidak Hadir", "Lewat", "Tidak Hadir"}));
    QCOMPARE(remarks, (QStringList{"Lain-lain", "Jalan sesak", "REMBAU"}));
    // The dataset may hold the right words while the layout prints another column, so the PDF text
    // is checked separately.
    for (const QString& word : {QStringLiteral("Tidak Hadir"), QStringLiteral("Lewat"), QStringLiteral("Lain-lain"),
                                QStringLiteral("Jalan sesak"), QStringLiteral("REMBAU")})
      QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in:\n") + text));
    // The word boundaries let "REMBAU" pass and catch only a "REM" standing alone, which would
    // mean the placeholder had been printed.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\bREM\\b"))), qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_AttReportWindows)
#include "tst_AttReportWindows.moc"
