// The six-year result sheet windows on a real school database: opened from their menu items;
// their report keys and criteria; the range, "no record" and unknown code messages; the message
// naming a standard without result settings; each factory layout rendered to PDF with a stored
// earlier year and this year's marks.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/CodeCombo.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "results/ResultsForms.h"
#include "results/kdMonR6Y.h"
#include "results/kdSemR6Y.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

// Fills one school database once and lets all the tests work on it, so a changed seed row can
// shift the results of several of them. A test opens its own window through open(), sets the class
// and student boxes found by child(), calls PrepareData() and then looks at Master(), the recorded
// messages or the text of the rendered PDF.
class tst_Result6YWindows : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  // Holds a recorder only between init() and cleanup(), so it is still empty while initTestCase()
  // runs and must not be used there.
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *s_.school->main; }

  std::unique_ptr<TrepResult6Y> open(const QString& form) { return qvtest::OpenForm<TrepResult6Y>(main(), form); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    // The search covers nested widgets and gives null when no child has both this type and this
    // name. keysAndCriteria relies on that null to prove a control absent; elsewhere the result is
    // used at once, so the names must match the windows' object names.
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    // A failure here returns at once, and Qt Test then runs none of the test functions.
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterResultsForms();
    // Fixed, so that the year 2026 expected by keysAndCriteria does not depend on the day the
    // tests run.
    main().Session.WorkDate = QDate(2026, 6, 20);
    s_.Subject("4", "BM", "M", 1, 1);
    // 1A gets no students: messages() needs an existing class with nothing to print.
    for (const char* c : {"1A", "4A", "5A"}) s_.exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {QLatin1String(c), QLatin1String(c)});
    s_.Student("S1", "4A", 1);
    s_.exec("UPDATE Student SET Name = 'Pelajar Satu' WHERE Code = 'S1'");
    s_.Mark("4A", "S1", "BM", 1, 85);
    s_.Student("S2", "5A", 1);  // standard 5 has no result settings
    // Test 1 and semester 1 hold different marks, so the semester layout showing 72.5 proves that
    // it took the period's mark and not the test's *38.
    s_.Stored("S1", "BM", {"*38"}, {"72.5"}, {}, {}, 2024);
    s_.Stored("S1", "AVERG", {"38"}, {"72.5"}, {}, {}, 2024);
    // Growth and attendance: this year's from the growth record and the register, 2024's stored.
    s_.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, 1, 1, 'S1', 132.5, 30.2)");
    s_.Stored("S1", "HEIGHT", {}, {"118"}, {}, {}, 2024);
    s_.Stored("S1", "WEIGHT", {}, {"22.4"}, {}, {}, 2024);
    s_.Stored("S1", "HADIR", {}, {"95/98"}, {}, {}, 2024);
  }
  // Qt Test calls this before each data row too, so no row sees the messages of an earlier one.
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("monthly") << "repMonR6Y" << "Monthly Result Sheet (6 Years)";
    QTest::newRow("semester") << "repSemR6Y" << "Semester Result Sheet (6 Years)";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    QFETCH(QString, title);
    s_.OpensFromMenu(form, QStringLiteral("r6ymenu.fdb"), title);
  }

  // The base key, no type, order or "Re-Calculate"; the semester window ticks "Print not
  // calculate as grade".
  void keysAndCriteria() {
    auto m = open("repMonR6Y");
    QVERIFY2(m, "repMonR6Y is not registered");
    QCOMPARE(m->ReportKey, "repMonR6Y-Monthly Result Sheet (6 Years)");
    QCOMPARE(m->ppReport.TemplateName, "*Monthly Result Sheet (6 Years)");
    QVERIFY(!child<QComboBox>(m.get(), "cboRepType"));
    QVERIFY(!child<QCheckBox>(m.get(), "chkCalc"));
    QVERIFY(!child<QCheckBox>(m.get(), "chkGrade")->isChecked());
    QCOMPARE(child<QComboBox>(m.get(), "cboTestNo")->count(), 6);
    QCOMPARE(child<QSpinBox>(m.get(), "spnYear")->value(), 2026);
    auto s = open("repSemR6Y");
    QCOMPARE(s->ReportKey, "repSemR6Y-Semester Result Sheet (6 Years)");
    QVERIFY(child<QCheckBox>(s.get(), "chkGrade")->isChecked());
    QCOMPARE(child<QComboBox>(s.get(), "cboPeriod")->currentText(), "Semester 1");
  }

  void messages() {
    auto r = open("repSemR6Y");
    // The steps build on each other in one window: each changes only the boxes it needs and keeps
    // the rest. The class has to be filled again before the blank student code can be the one
    // reported.
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Starting Class Cannot Be Blank !");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboFromCode")->SetCode("");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "Starting Student ID Cannot Be Blank !");
    child<TCodeCombo>(r.get(), "cboFromCode")->SetCode("S1");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("1A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("1A");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "No record to print !");
    auto* code = child<TCodeCombo>(r.get(), "cboToCode");
    code->SetCode("NOPE");
    // CheckExists() belongs to the range widget that holds the box, so it is reached through the
    // box's parent; the cast gives null if the parent is of another type.
    auto* range = qobject_cast<TCodeRange*>(code->parentWidget());
    QVERIFY(range);
    QVERIFY(!range->CheckExists(code));
    QCOMPARE(msgs_->errors.last(), "Code NOPE Not Found !");
  }

  // A standard without result settings is named; the students of the others still print.
  void missingSettings() {
    auto r = open("repMonR6Y");
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("5A");
    // No attendance is entered for 2026 in the setup, so the expected text stops at the label.
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    // Of S1 in 4A and S2 in 5A only S1 remains.
    QCOMPARE(r->Master()->RecordCount(), 1);
    // Comparing the whole list also proves that the message comes once and that no other joins it.
    QCOMPARE(msgs_->Texts, QStringList{"No Result Default for Standard 5 ! Its students are not printed."});
  }

  void layoutsToPdf_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("shows");
    QTest::newRow("monthly") << "repMonR6Y" << QStringList{"TEST 1", "Std 2 (2024)", "Std 4 (2026): BM 85"};
    // The period sheet prints every year's height, weight and attendance.
    QTest::newRow("semester") << "repSemR6Y"
                              << QStringList{"SEMESTER 1", "Std 2 (2024): BM 72.5", "Height 118  Weight 22.4  Attendance 95/98",
                                             "Std 4 (2026): BM 85", "Height 132.5  Weight 30.2  Attendance"};
  }
  // Student S1 of 4A: 2024 (standard 2) stored, 2026 (standard 4) live.
  void layoutsToPdf() {
    QFETCH(QString, form);
    QFETCH(QStringList, shows);
    auto r = open(form);
    // Keeping to 4A leaves out S2 of standard 5, so one record is expected.
    child<TCodeCombo>(r.get(), "cboFromClass")->SetCode("4A");
    child<TCodeCombo>(r.get(), "cboToClass")->SetCode("4A");
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(r->Master()->RecordCount(), 1);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath("r6y.pdf"));
    for (const QString& s : QStringList{QStringLiteral("Pelajar Satu"), QStringLiteral("RESULT SHEET (6 YEARS)")} + shows)
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // S1 has heights for both years in the database, so their absence here comes from the monthly
    // sheet and not from lacking data.
    if (form == u"repMonR6Y") QVERIFY(!text.contains("Height"));
  }
};

QV_REGISTER_TEST(tst_Result6YWindows)
#include "tst_Result6YWindows.moc"
