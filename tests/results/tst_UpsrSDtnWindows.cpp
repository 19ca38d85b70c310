// The UPSR subject analysis windows on a real school database: opened from their menu items; the
// report key and factory layout following the type, the enabled controls; the minimum sum, the
// two-standard range, the unknown class and "no record" messages; every factory layout of both
// windows rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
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
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "results/ResultsForms.h"
#include "results/kdUPSRSDtn.h"
#include "shell/FormRegistry.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

// Drives the two UPSR subject analysis windows as a user would: open one, set its controls by
// object name, call PrepareData, then check the report key, the messages or the rendered PDF text.
// All cases share one school, filled once in initTestCase with a single graded student, and only
// read it afterwards. The message recorder is new for each case, so a message seen there cannot
// come from an earlier one.
class tst_UpsrSDtnWindows : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  // Optional so that init and cleanup can begin and end the recording around each case. The range
  // and unknown-class messages arrive in errors, the minimum-sum and no-record ones in others.
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *s_.school->main; }

  // Gives a null pointer when the form name is not registered, which keysAndControls checks before
  // using the window.
  std::unique_ptr<TrepUPSRSDtn> open(const QString& form) { return qvtest::OpenForm<TrepUPSRSDtn>(main(), form); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    // The object names are the link between test and window: findChild returns nullptr once a
    // control is renamed or changes its class.
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    // Layouts and form classes must be in place before a window is opened by name.
    SeedReportLayouts(s_.db(), QString());
    RegisterResultsForms();
    main().Session.WorkDate = QDate(2026, 6, 20);
    s_.Standard("6");
    for (const char* p : {"MA01", "MA02", "CH01", "CH02", "ING01", "ING02", "MATH", "SAINS"}) s_.Subject("6", p, "M", 1, 1);
    // The standard is the first character of the class code, so 5A belongs to standard 5 and makes
    // a two-standard range possible.
    for (const char* c : {"5A", "6A", "6B"})
      s_.exec("INSERT INTO Class (Code, CDesc, ClassStd) VALUES (?, ?, ?)", {QLatin1String(c), QLatin1String(c), QString(QLatin1Char(c[0]))});
    // The only student sits in 6A; 6B stays empty for the no-record message.
    s_.Student("S1", "6A", 1);
    s_.exec("UPDATE Student SET Name = 'Siti Aminah' WHERE Code = 'S1'");
    // Eight marks of 90 give eight A, the pattern "8 A," that layoutsToPdf looks for.
    for (const char* p : {"MA01", "MA02", "CH01", "CH02", "ING01", "ING02", "MATH", "SAINS"}) s_.Mark("6A", "S1", p, 1, 90);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("test") << "repUPSRSDtnT" << "UPSR Subject Analysis by Test";
    QTest::newRow("semester") << "repUPSRSDtnS" << "UPSR Subject Analysis by Semester";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    QFETCH(QString, title);
    s_.OpensFromMenu(form, QStringLiteral("upsrsmenu.fdb"), title);
  }

  // The key is the type's text; the minimums only for the distinction types, the paper only for
  // "Subject Analysis"; standard 6's classes by default.
  void keysAndControls() {
    auto r = open("repUPSRSDtnT");
    QVERIFY2(r, "repUPSRSDtnT is not registered");
    QCOMPARE(child<TCodeCombo>(r.get(), "cboStaClass")->Code(), "6A");
    QCOMPARE(child<TCodeCombo>(r.get(), "cboEndClass")->Code(), "6B");
    QCOMPARE(r->ReportKey, "Distinction Listing");
    // The asterisk before the key marks the factory layout.
    QCOMPARE(r->ppReport.TemplateName, "*Distinction Listing");
    QVERIFY(child<QGroupBox>(r.get(), "grpControl")->isEnabled());
    QVERIFY(!child<QComboBox>(r.get(), "cboSubject")->isEnabled());
    // Changing the index is enough: key, layout and enabled controls follow at once, before any
    // PrepareData.
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(2);
    QCOMPARE(r->ReportKey, "Subject Analysis");
    QCOMPARE(r->ppReport.TemplateName, "*Subject Analysis");
    QVERIFY(!child<QGroupBox>(r.get(), "grpControl")->isEnabled());
    QVERIFY(child<QComboBox>(r.get(), "cboSubject")->isEnabled());
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(3);
    QCOMPARE(r->ReportKey, "Subject Analysis (ALL)");
    QCOMPARE(child<QComboBox>(r.get(), "cboSubject")->currentText(), "Kesemua UPSR Subjek");
  }

  // Minimums of 9 stop the distinction types only; two standards, an unknown class, no student.
  void messages() {
    auto r = open("repUPSRSDtnT");
    // Four minimums of 2 and one of 1 make 9, one more than the eight papers.
    for (const char* n : {"spedtA", "spedtB", "spedtC", "spedtD"}) child<QSpinBox>(r.get(), n)->setValue(2);
    child<QSpinBox>(r.get(), "spedtE")->setValue(1);
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "A + B + C + D + E must not greater than 8");
    // The minimums still add up to 9, but this type does not use them, so the data is prepared.
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(2);
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    // The end class is still 6B, so the range now runs from standard 5 into standard 6.
    child<TCodeCombo>(r.get(), "cboStaClass")->SetCode("5A");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->errors.last(), "View only 1 standard at a time!");
    auto* code = child<TCodeCombo>(r.get(), "cboStaClass");
    code->SetCode("9Q");
    // The existence check belongs to the range control that holds the combo, so it is reached
    // through the combo's parent and called directly.
    auto* range = qobject_cast<TCodeRange*>(code->parentWidget());
    QVERIFY(range);
    QVERIFY(!range->CheckExists(code));
    QCOMPARE(msgs_->errors.last(), "Code 9Q Not Found !");
    // 6B to 6B is a valid range of one standard whose class has no students.
    code->SetCode("6B");
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others.last(), "No record to print !");
  }

  void layoutsToPdf_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("type");
    // Two windows by four types give eight rows, each rendered separately.
    for (const char* form : {"repUPSRSDtnT", "repUPSRSDtnS"})
      for (int type = 0; type < 4; ++type)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(form)).arg(type))) << QString::fromLatin1(form) << type;
  }
  void layoutsToPdf() {
    QFETCH(QString, form);
    QFETCH(int, type);
    auto r = open(form);
    child<QComboBox>(r.get(), "cboRepType")->setCurrentIndex(type);
    // Counted from 0, index 6 is the seventh paper, MATH.
    child<QComboBox>(r.get(), "cboSubject")->setCurrentIndex(6);  // Matematik
    // The combo's entries and ReportTypes must keep the same order, as the index is used for both.
    QCOMPARE(r->ppReport.TemplateName, u'*' + TUpsrSDtnData::ReportTypes().at(type));
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath("upsr.pdf"));
    // A text starting with "<" stands for a failed rendering and is shown as the reason.
    QVERIFY2(!text.startsWith(u'<'), qPrintable(text));
    // Type 0 prints students by name, type 1 the grade patterns, types 2 and 3 the papers by code.
    const QString expected = type == 0 ? QStringLiteral("Siti Aminah") : type == 1 ? QStringLiteral("8 A,") : QStringLiteral("MATH");
    QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // Only type 2 is limited to the chosen paper, so another paper's code must not appear.
    if (type == 2) QVERIFY(!text.contains("SAINS"));
  }
};

QV_REGISTER_TEST(tst_UpsrSDtnWindows)
#include "tst_UpsrSDtnWindows.moc"
