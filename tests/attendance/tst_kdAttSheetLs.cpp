// The Attendance Sheet and Attendance Sheet Summary windows on a real school database: opened
// from their menu items, their defaults (work date, lowest class, the settings' line count),
// "No Record to print !!! " and nothing printed for a class or range without students, and their
// factory layouts rendering to PDF with the title, the marks, a holiday down its column, the
// daily totals and the summary.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "attendance/AttendanceForms.h"
#include "attendance/kdAttSheetL2.h"
#include "attendance/kdAttSheetLs.h"
#include "framework/CodeCombo.h"
#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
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
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {
using qvtest::RenderToPdf;
}  // namespace

class tst_kdAttSheetLs : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  template <class W>
  std::unique_ptr<W> open(const char* form) { return qvtest::OpenForm<W>(main(), QLatin1String(form)); }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("attsheetw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(*main().db, QString());
    RegisterAttendanceForms();
    SysMem->WorkDate = QDate(2026, 12, 31);
    main().Session.WorkDate = QDate(2026, 3, 20);
    for (const char* t : {"AbsentD", "Absent", "Student", "Class", "Holiday"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    UpsertSingleRow(*main().db, QStringLiteral("SysConfig"),
                    {QStringLiteral("StDate1"), QStringLiteral("EnDate2"), QStringLiteral("RepLine"), QStringLiteral("AbsInit")},
                    {QDate(2026, 1, 2), QDate(2026, 11, 20), 40, 0});
    for (const char* c : {"2B", "3A", "3C"}) exec(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"), {QLatin1String(c), QLatin1String(c)});
    for (int i = 1; i <= 3; ++i)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, RegDate, GYear) VALUES (?, ?, '3A', ?, 'M', ?, 0)"),
           {QStringLiteral("A%1").arg(i), QStringLiteral("Murid Tiga %1").arg(i), i, QDate(2025, 1, 2)});
    exec(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('3', ?, 'Cuti')"), {QDate(2026, 3, 11)});
    exec(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES ('3A', ?)"), {QDate(2026, 3, 4)});
    exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('3A', ?, 1, 'A2', 'S')"), {QDate(2026, 3, 4)});
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // Each menu item opens its window on the main window's school.
  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::newRow("sheet") << "repAttSheetLs" << "Attendance Sheet";
    QTest::newRow("summary") << "repAttSheetL2" << "Attendance Sheet Summary";
  }
  void opensFromItsMenuItem() {
    QFETCH(QString, form);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("attmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available(form));
    QWidget* w = menu.Open(form);
    QVERIFY(w);
    QTEST(w->windowTitle(), "title");
    SysMem = school_.sysMem.get();
  }

  // The work date's month and year, the lowest class, the settings' line count; the hidden
  // order set to "Student Name".
  void sheetDefaults() {
    auto r = open<TrepAttSheetLs>("repAttSheetLs");
    QVERIFY2(r, "repAttSheetLs is not registered");
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Attendance Sheet"));
    const TAttSheetCriteria c = r->Criteria();
    QCOMPARE(c.Month, 3);
    QCOMPARE(c.Year, 2026);
    QCOMPARE(c.Class, QStringLiteral("2B"));
    QCOMPARE(c.TotalLines, 40);
    auto* order = child<QComboBox>(r.get(), "cboOrderBy");
    QVERIFY(order && order->isHidden());
    QCOMPARE(order->currentText(), QStringLiteral("Student Name"));
    auto r2 = open<TrepAttSheetL2>("repAttSheetL2");
    QVERIFY2(r2, "repAttSheetL2 is not registered");
    QCOMPARE(r2->ppReport.TemplateName, QStringLiteral("*Attendance Sheet Summary"));
    const TAttSheetSumCriteria s = r2->Criteria();
    QCOMPARE(s.FromClass, QStringLiteral("2B"));
    QCOMPARE(s.ToClass, QStringLiteral("3C"));
    QCOMPARE(s.Month, 3);
  }

  // A class, or a range, without a student in the month: the error and nothing previewed.
  void nothingToPrint() {
    auto r = open<TrepAttSheetLs>("repAttSheetLs");
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY(!previewed);
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("No Record to print !!! ")});
    auto r2 = open<TrepAttSheetL2>("repAttSheetL2");
    child<TCodeCombo>(r2.get(), "cboClass2")->SetCode(QStringLiteral("2B"));
    r2->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r2->btnPreview->click();
    QVERIFY(!previewed);
    QCOMPARE(msgs_->errors.size(), 2);
  }

  // The sheet of 3A for March from its factory layout: the title, the students, the sick mark, the
  // holiday's letters down the 11th, the blank lines numbered up to 40, the daily totals, the
  // summary; previewed through the Preview button.
  void sheetToPdf() {
    auto r = open<TrepAttSheetLs>("repAttSheetLs");
    child<TCodeCombo>(r.get(), "cboClass")->SetCode(QStringLiteral("3A"));
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(),
             QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Mac, Tahun 2026"));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath(QStringLiteral("sheet.pdf")));
    for (const QString& s : {QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Mac, Tahun 2026"), QStringLiteral("Murid Tiga 2"),
                             QStringLiteral("Jumlah yang tidak hadir"), QStringLiteral("Jumlah kedatangan yang sepatutnya"),
                             QStringLiteral("Purata kedatangan"), QStringLiteral("40")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QCOMPARE(r->Data().Master()->RecordCount(), 40);
    r->Data().Master()->First();
    QCOMPARE(r->Data().Master()->FieldValue(QStringLiteral("D11")).toString(), QStringLiteral("C"));
    // The footer and the summary are printed once, after the last line.
    QCOMPARE(text.count(QStringLiteral("Jumlah yang tidak hadir")), 1);
    QCOMPARE(text.count(QStringLiteral("Purata kedatangan")), 1);
    QVERIFY(text.indexOf(QStringLiteral("Jumlah yang tidak hadir")) > text.lastIndexOf(QStringLiteral("Murid Tiga 3")));
  }

  // With the default 55 lines the sheet, its three total lines and its summary make one page
  // that a clerk reads: nothing over another, nothing under 7 pt. Its text file has a line of
  // its own for every pupil.
  void defaultSheetOnOnePage() {
    auto r = open<TrepAttSheetLs>("repAttSheetLs");
    child<TCodeCombo>(r.get(), "cboClass")->SetCode(QStringLiteral("3A"));
    child<QSpinBox>(r.get(), "spnTotLin")->setValue(55);
    r->ppReport.PreviewHook = [](const qv::report::RenderedReport&) {};
    r->btnPreview->click();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u';')));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QCOMPARE(r->Data().Master()->RecordCount(), 55);
    QCOMPARE(out.pageCount(), 1);
    const QString page = out.pageLines(0).join(u'\n');
    for (const QString& s : {QStringLiteral("Jumlah kedatangan yang sepatutnya"), QStringLiteral("Purata kedatangan"),
                             QStringLiteral("Murid keluar")})
      QVERIFY2(page.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + page));
    const QStringList faults = qvtest::PrintingFaults(out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    const QStringList text = qv::report::ReportAsText(out).split(QStringLiteral("\r\n"));
    for (int i = 1; i <= 3; ++i) {
      const QString name = QStringLiteral("Murid Tiga %1").arg(i);
      QCOMPARE(text.filter(name).size(), 1);
      QVERIFY2(text.filter(name).first().count(QStringLiteral("Murid Tiga")) == 1, qPrintable(text.filter(name).first()));
    }
  }

  void summaryToPdf() {
    auto r = open<TrepAttSheetL2>("repAttSheetL2");
    QVERIFY(r->PrepareData());
    QCOMPARE(r->Data().Summary()->RecordCount(), 1);
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath(QStringLiteral("summary.pdf")));
    for (const QString& s : {QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Mac, Tahun 2026"), QStringLiteral("3A")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
  }

  // A pupil who joined the school in January in 3A and moved to 3C on 11 February came into 3C
  // in February: 3C's sheet counts her as come in then, not in January, when three new pupils
  // came; 3A's sheet counts her as come in January and gone in February.
  void transferComesInTheMonthOfItsDate_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("came");
    QTest::addColumn<QString>("left");
    QTest::newRow("3C January") << "3C" << 1 << "Murid masuk: 3" << "Murid keluar: 0";
    QTest::newRow("3C February") << "3C" << 2 << "Murid masuk: 1" << "Murid keluar: 0";
    QTest::newRow("3A January") << "3A" << 1 << "Murid masuk: 1" << "Murid keluar: 0";
    QTest::newRow("3A February") << "3A" << 2 << "Murid masuk: 0" << "Murid keluar: 1";
  }
  void transferComesInTheMonthOfItsDate() {
    QFETCH(QString, cls);
    QFETCH(int, month);
    const QString ins = QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, Sex, RegDate, GYear, TDate, TfFrom, OldCode, QDate) "
        "VALUES (?, ?, ?, ?, 'F', ?, 0, ?, ?, ?, ?)");
    const QVariant none{QMetaType(QMetaType::QDate)};
    for (int i = 1; i <= 3; ++i)
      exec(ins, {QStringLiteral("C%1").arg(i), QStringLiteral("Murid Baru %1").arg(i), "3C", i, QDate(2026, 1, 5 + 5 * i), none,
                 QString(), QString(), none});
    exec(ins, {"C4", "Murid Pindah", "3C", 4, QDate(2026, 1, 15), QDate(2026, 2, 11), "3A", QString(), none});
    exec(ins, {"C4T", "Murid Pindah", "3A", 4, QDate(2026, 1, 15), none, QString(), "C4", QDate(2026, 2, 11)});
    const auto removed = qScopeGuard([this] { exec(QStringLiteral("DELETE FROM Student WHERE Code STARTING WITH 'C'")); });
    auto r = open<TrepAttSheetLs>("repAttSheetLs");
    child<TCodeCombo>(r.get(), "cboClass")->SetCode(cls);
    child<QSpinBox>(r.get(), "spnMonth")->setValue(month);
    QVERIFY2(r->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QTemporaryDir dir;
    const QString text = RenderToPdf(*r, dir.filePath(QStringLiteral("moved.pdf")));
    QFETCH(QString, came);
    QFETCH(QString, left);
    for (const QString& figure : {came, left})
      QVERIFY2(text.contains(QRegularExpression(QRegularExpression::escape(figure) + QStringLiteral("(\\D|$)"))),
               qPrintable(figure + QStringLiteral(" missing in:\n") + text));
  }
};

QV_REGISTER_TEST(tst_kdAttSheetLs)
#include "tst_kdAttSheetLs.moc"
