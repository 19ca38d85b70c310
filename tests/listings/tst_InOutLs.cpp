// The student in/out listing on a school database: who is in and who is out for a period, the
// bounds of the period included for all three dates, a student quitting on the last day only in
// the out list, one list empty, both empty, and the window's variables and factory layout.
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/kvMainDm.h"
#include "listings/InOutLsData.h"
#include "listings/kdInOutLs.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QString Codes(Dataset& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QStringLiteral("CODE")).toString();
  return out.join(u',');
}
}  // namespace

class tst_InOutLs : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("inout.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The period is March 2024. Code, class, seat, registered, transferred, quit.
    const QVariant none;
    const QList<QVariantList> students{
        {"REG1", "1A", 2, QDate(2024, 3, 1), none, none},                        // registered on the first day
        {"REG31", "1A", 1, QDate(2024, 3, 31), none, none},                      // ... on the last day
        {"REGAPR", "1A", 3, QDate(2024, 4, 1), none, none},                      // after the period
        {"TRF", "2A", 1, QDate(2023, 1, 5), QDate(2024, 3, 15), none},           // transferred in during it
        {"REGTOUT", "2A", 2, QDate(2024, 3, 5), QDate(2024, 4, 2), none},        // registered in it, transfer outside
        {"QLAST", "1B", 1, QDate(2024, 3, 2), none, QDate(2024, 3, 31)},         // quits on the last day
        {"QNEXT", "1B", 2, QDate(2024, 3, 2), none, QDate(2024, 4, 1)},          // quits the day after
        {"QFIRST", "1B", 3, QDate(2020, 3, 2), none, QDate(2024, 3, 1)},         // quits on the first day
        {"OLD", "1B", 4, QDate(2020, 3, 2), none, none}};
    for (const QVariantList& s : students)
      school_.main->db->ExecuteNonQuery(
          QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, RegDate, TDate, QDate, GYear) VALUES (?, 'N', ?, ?, ?, ?, ?, 0)"), s);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void lists() {
    TInOutLsData d(*school_.main);
    d.Build(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(Codes(*d.In()), QStringLiteral("REG31,REG1,QNEXT,TRF"));
    QCOMPARE(Codes(*d.Out()), QStringLiteral("QLAST,QFIRST"));
    QVERIFY(!d.In()->SQL().contains(u'\''));
    QVERIFY(!d.IsEmpty());
    // Only the out list has rows.
    d.Build(QDate(2024, 3, 31), QDate(2024, 3, 31));
    QCOMPARE(Codes(*d.In()), QStringLiteral("REG31"));
    d.Build(QDate(2024, 4, 1), QDate(2024, 4, 1));
    QCOMPARE(Codes(*d.In()), QStringLiteral("REGAPR"));
    QCOMPARE(Codes(*d.Out()), QStringLiteral("QNEXT"));
    // Start after end: both empty.
    d.Build(QDate(2024, 3, 31), QDate(2024, 3, 1));
    QVERIFY(d.IsEmpty());
  }

  void window() {
    TrepInOutLs r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.dtpFromDate->date(), QDate::currentDate());
    QCOMPARE(r.ReportKey, QStringLiteral("repInOutLs-Student In/Out Listing"));
    QCOMPARE(r.ppReport.TemplateName, QStringLiteral("*Student In/Out Listing"));
    r.dtpFromDate->setDate(QDate(2030, 1, 1));
    r.dtpToDate->setDate(QDate(2030, 1, 31));
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts, QStringList{"No record to print !"});
    // Only the out list: the report still prints.
    r.dtpFromDate->setDate(QDate(2024, 3, 1));
    r.dtpToDate->setDate(QDate(2024, 3, 1));
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(r.ReportVariable(QStringLiteral("DateFrom")).toDate(), QDate(2024, 3, 1));
    QCOMPARE(r.ReportVariable(QStringLiteral("DateTo")).toDate(), QDate(2024, 3, 1));
    r.dtpToDate->setDate(QDate(2024, 3, 31));
    QVERIFY(r.PrepareData());
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r.ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY2(qv::report::ExportPdf(out, dir.filePath(QStringLiteral("io.pdf")), &error), qPrintable(error));
    const QString text = out.pageLines(0).join(u'\n');
    QVERIFY(text.contains(QStringLiteral("Students In")));
    QVERIFY(text.contains(QStringLiteral("TRF")));
    QVERIFY(text.indexOf(QStringLiteral("QLAST")) > text.indexOf(QStringLiteral("Students Out")));
  }

  // A whole date typed over each date box after Ctrl+A, with or without its strokes, is that day.
  void wholeDateTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("digits") << QStringLiteral("01032024");
    QTest::newRow("with strokes") << QStringLiteral("01/03/2024");
  }
  void wholeDateTyped() {
    QFETCH(QString, typed);
    TrepInOutLs r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    for (QDateEdit* box : {r.dtpFromDate, r.dtpToDate}) {
      box->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(box, typed);
      QTest::keyClick(box, Qt::Key_Tab);
      QCOMPARE(box->date(), QDate(2024, 3, 1));
    }
  }
};

QV_REGISTER_TEST(tst_InOutLs)
#include "tst_InOutLs.moc"
