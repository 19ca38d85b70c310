// The listing by duty on a school database: a duty held in any slot lists the student once,
// sorted by the student's first duty (then name, or class and seat); every row carries the chosen
// duty and the descriptions of the student's own three; an empty duty matches empty slots; and
// the window's bound duty clause and default duty.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <optional>

#include "framework/RbRepIO.h"
#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "listings/StuLsByDutyData.h"
#include "listings/kdStuLsByDuty.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList Column(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  ds.First();
  return out;
}
}  // namespace

class tst_StuLsByDuty : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  std::unique_ptr<TStuLsByDutyData> build(const QString& duty, TStuLsByDutyData::Order order) {
    TStuStatementCriteria c;
    c.FromCode = QString();
    c.ToCode = QStringLiteral("ZZZZ");
    c.ClassRange = false;
    c.OrderClause = QStringLiteral(" Order by Class,SeqNo");
    TStuLsByDutyData::AddDutyClause(c, duty);
    auto d = std::make_unique<TStuLsByDutyData>(*school_.main);
    d->OpenSharedTables();
    SqlQuery q;
    q.SetConnection(school_.main->db);
    StudentStatementBuilder::Build(c).ApplyTo(q);
    q.Open();
    d->Build(q, duty, order, QDate(2024, 6, 1), data_.path());
    return d;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("duty.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', '一A', '1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('2A', '二A', '2')"));
    for (const QVariantList& d : QList<QVariantList>{{"KEB", "Pengawas Kebersihan", "清洁"}, {"PUS", "Pengawas Pusat Sumber", "图书"},
                                                      {"ZZZ", "Ketua Kelas", "班长"}})
      exec(QStringLiteral("INSERT INTO Duty (Code, Description, CDesc) VALUES (?, ?, ?)"), d);
    // A holds PUS in Duty2 and ZZZ in Duty1; B holds PUS twice; C holds KEB in Duty1 and PUS in
    // Duty3 with an unknown duty in Duty2; D holds nothing (empty slots); E has null slots.
    const QList<QVariantList> students{{"A", "ALI", "1A", 2, "ZZZ", "PUS", QVariant()},
                                       {"B", "BALA", "2A", 1, "PUS", "PUS", QVariant()},
                                       {"C", "CHIN", "1A", 1, "KEB", "QQQ", "PUS"},
                                       {"D", "DEVI", "2A", 2, "", "", ""},
                                       {"E", "ELLA", "2A", 3, QVariant(), QVariant(), QVariant()}};
    for (const QVariantList& s : students)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Duty1, Duty2, Duty3, GIcNo, GYear) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, 'G1', 0)"),
           s);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void heldInAnySlot() {
    auto d = build(QStringLiteral("PUS"), TStuLsByDutyData::Order::Name);
    MemDataset& m = *d->Master();
    // Once each, by the first duty: KEB (C), PUS (B), ZZZ (A).
    QCOMPARE(Column(m, "CODE"), (QStringList{"C", "B", "A"}));
    QCOMPARE(Column(m, "DUTY"), QStringList(3, QStringLiteral("PUS")));
    QCOMPARE(Column(m, "DUTYM"), QStringList(3, QStringLiteral("Pengawas Pusat Sumber")));
    QCOMPARE(Column(m, "DUTYC"), QStringList(3, QStringLiteral("图书")));
    QCOMPARE(Column(m, "DUTY1M"), (QStringList{"Pengawas Kebersihan", "Pengawas Pusat Sumber", "Ketua Kelas"}));
    QCOMPARE(Column(m, "DUTY2M"), (QStringList{"", "Pengawas Pusat Sumber", "Pengawas Pusat Sumber"}));  // QQQ unknown
    QCOMPARE(Column(m, "DUTY3C"), (QStringList{"图书", "", ""}));
    QCOMPARE(Column(m, "ClassD"), (QStringList{"一A", "二A", "一A"}));
    for (const char* empty : {"EXC1", "EXC1C", "EXC1T", "NOTE1", "NOTE2"})
      QCOMPARE(Column(m, empty), QStringList(3, QString()));
    QVERIFY(!m.FindField(QStringLiteral("PGICNO")));
    QVERIFY(!m.FindField(QStringLiteral("ClassTeacher")));
    auto byClass = build(QStringLiteral("PUS"), TStuLsByDutyData::Order::ClassSeq);
    QCOMPARE(Column(*byClass->Master(), "CODE"), (QStringList{"C", "B", "A"}));
  }

  // A co-curricular duty is a duty too: F, who holds PUS only as his co-curricular duty, is listed
  // under it, his co-curricular duties in words.
  void heldAsCoCurricularDuty() {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, DutyC1, DutyC2, GIcNo, GYear) "
                        "VALUES ('F', 'FARID', '1A', 3, 'PUS', 'KEB', 'G1', 0)"));
    const auto removed = qScopeGuard([this] { exec(QStringLiteral("DELETE FROM Student WHERE Code = 'F'")); });
    auto d = build(QStringLiteral("PUS"), TStuLsByDutyData::Order::ClassSeq);
    MemDataset& m = *d->Master();
    QVERIFY2(Column(m, "CODE").contains(QStringLiteral("F")), qPrintable(Column(m, "CODE").join(u',')));
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("F")));
    QCOMPARE(m.FieldValue(QStringLiteral("DUTYCC1M")).toString(), QStringLiteral("Pengawas Pusat Sumber"));
    QCOMPARE(m.FieldValue(QStringLiteral("DUTYCC2C")).toString(), QStringLiteral("清洁"));
    // His row shows the duty he is listed under.
    TrepStuByDuty r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QFile layouts(QStringLiteral(":/reports/StudentListingByDuty.json"));
    QVERIFY(layouts.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseLayoutFile(layouts.readAll(), &error);
    QVERIFY2(entries && !entries->isEmpty(), qPrintable(error));
    auto layout = qv::report::ReportLayout::fromJsonBytes(entries->first().Template, &error);
    QVERIFY2(layout, qPrintable(error));
    qv::report::DatasetPipeline master(QStringLiteral("plMaster"), &m);
    qv::report::DatasetPipeline vars(QStringLiteral("plRepVar"), r.tblRepVar);
    qv::report::ReportRenderer renderer(*layout);
    renderer.addPipeline(&master);
    renderer.addPipeline(&vars);
    qv::report::RenderedReport doc;
    QVERIFY2(renderer.render(doc), qPrintable(renderer.error()));
    QString row;
    for (const QString& line : doc.pageLines(0))
      if (line.contains(QStringLiteral("FARID"))) row = line;
    QVERIFY2(row.contains(QStringLiteral("Pengawas Pusat Sumber")), qPrintable(doc.pageLines(0).join(u'\n')));
  }

  // An empty duty matches the empty slots, not the null ones.
  void emptyDuty() {
    auto d = build(QString(), TStuLsByDutyData::Order::Name);
    QCOMPARE(Column(*d->Master(), "CODE"), QStringList{"D"});
  }

  void window() {
    TrepStuByDuty r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.cboDuty->Text(), QStringLiteral("KEB"));
    QVERIFY(!r.chkMultiSel);
    QVERIFY(!r.spnTotLin);
    QCOMPARE(r.chkDate->text(), QStringLiteral("Check Date"));
    const TStuStatement s = r.Statement();
    QVERIFY(s.SQL.endsWith(QStringLiteral(" AND (Duty1 =:Duty OR Duty2 =:Duty OR Duty3 =:Duty OR DutyC1 =:Duty OR DutyC2 =:Duty)  AND QDate is null Order by Class,SeqNo")));
    QCOMPARE(s.Param(QStringLiteral("Duty")).toString(), QStringLiteral("KEB"));
    r.cboDuty->SetText(QStringLiteral("PUS"));
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Data().Master()->RecordCount(), 3);
    r.cboToCode->SetText(QString());
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Ending Student ID Cannot Be Blank !")});
  }

  // A duty typed in small letters, as a clerk types it, is the duty: taken on leaving the box,
  // listed.
  void dutyTypedInSmallLetters() {
    TrepStuByDuty r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QLineEdit* duty = r.cboDuty->Edit();
    duty->setFocus();
    duty->selectAll();
    QTest::keyClicks(duty, QStringLiteral("pus"));
    QTest::keyClick(duty, Qt::Key_Tab);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'\n')));
    QCOMPARE(r.cboDuty->Text(), QStringLiteral("PUS"));
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Data().Master()->RecordCount(), 3);
  }
};

QV_REGISTER_TEST(tst_StuLsByDuty)
#include "tst_StuLsByDuty.moc"
