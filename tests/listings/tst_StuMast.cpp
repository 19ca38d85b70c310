// The student master list on a school database: every particular with guardian, father and
// mother (no relation for the parents; a parent not on file leaves only the card number), the
// Chinese descriptions, the age on 1 January (empty without a birth date), the portal login name
// but never its password, duty codes as stored, and the rows in class and seat order also for
// students picked one by one.
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "listings/StuMastData.h"
#include "listings/kdStuMast.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Walks the whole dataset to collect one field as text, then goes back to the first row. The
// caller's earlier cursor position is lost, so Locate has to come after this call.
QStringList MastColumn(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  ds.First();
  return out;
}
}  // namespace

// The tests share one database, filled once in initTestCase and only read afterwards, so their
// order does not matter. particulars and noPassword check the data layer through build(), while
// the other two drive the TrepStuMast window.
class tst_StuMast : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Optional so that init can set up a fresh recorder before each test and cleanup can remove it.
  // Texts therefore holds only the running test's messages, which the exact comparison in
  // rangeChecks relies on.
  std::optional<qvtest::MessageRecorder> msgs_;
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  // Selects all three students: codes from empty to "ZZZZ", no class range, any status. The query
  // is local and gone on return, so the tests read rows that Build has already put in the Master
  // dataset.
  std::unique_ptr<TStuMastData> build() {
    TStuStatementCriteria c;
    c.FromCode = QString();
    c.ToCode = QStringLiteral("ZZZZ");
    c.ClassRange = false;
    c.State = TStuStatementCriteria::Status::All;
    c.OrderClause = QStringLiteral(" Order by Class,SeqNo");
    auto d = std::make_unique<TStuMastData>(*school_.main);
    d->OpenSharedTables();
    SqlQuery q;
    q.SetConnection(school_.main->db);
    StudentStatementBuilder::Build(c).ApplyTo(q);
    q.Open();
    // The fixed work date keeps the expected ages stable; with today's date they would change each
    // year.
    d->Build(q, QDate(2024, 6, 1), data_.path());
    return d;
  }

 private Q_SLOTS:
  void initTestCase() {
    // A failure here ends initTestCase, and Qt Test then runs none of the test functions. The skip
    // reason becomes the failure text.
    QVERIFY2(school_.Create(QStringLiteral("mast.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES ('1A', '一年A', 'T1', '1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('2B', '二年B', '2')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc) VALUES ('PKR', 'Pengakap', '童军')"));
    exec(QStringLiteral("INSERT INTO Occup (Code, Description) VALUES ('ENG', 'Jurutera')"));
    exec(QStringLiteral("INSERT INTO Relation (Code, Description) VALUES ('F', 'Bapa')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, CName, Relation, Occup, Income, HPhone) "
                        "VALUES ('F1', 'TAN BAPA', '陈父', 'F', 'ENG', 3000, '012-1')"));
    // Occupation 'XXX' has no row in Occup. The relation is filled in, so the missing PMRelation
    // field checked later cannot be put down to missing data.
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Relation, Occup, Income) VALUES ('M1', 'LIM IBU', 'F', 'XXX', 1500)"));
    // F1 is both guardian and father, so one Parent row has to fill both blocks. Seat 2 puts A
    // after B, which makes seat order differ from code order.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, BDate, GIcNo, FIcNo, MIcNo, ExC1, ExC4, Duty1, "
                        "DistceKM, Lib, UserName, UserPswd, GYear) VALUES ('A', 'ALI', '阿里', '1A', 2, '2015-01-10', 'F1', 'F1', "
                        "'M1', 'PKR', 'PKR', 'PUS', 3.456, 1, 'ali.portal', 'secret-pass', 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, BDate, FIcNo, UserPswd, GYear) "
                        "VALUES ('B', 'BALA', '1A', 1, '2015-12-01', 'NOPE', 'another-secret', 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, UserPswd, GYear) VALUES ('C', 'CHIN', '2B', 1, 'x', 0)"));
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void particulars() {
    auto d = build();
    MemDataset& m = *d->Master();
    QCOMPARE(MastColumn(m, "CODE"), (QStringList{"B", "A", "C"}));  // the query's order: class, seat
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("A")));
    // The expected ages fit 2024 - 2015 - 1 = 8 years and 12 minus the birth month: January gives
    // 11, and December gives 0 for B. The day of the month plays no part. A date in December 1899
    // put through the same sum would give the "124-0" ruled out for C.
    QCOMPARE(m.FieldValue(QStringLiteral("Age1stJan")).toString(), QStringLiteral("8-11"));
    // 3.456 is rounded to two decimals. B has no distance stored and gets "0 KM", without
    // decimals.
    QCOMPARE(m.FieldValue(QStringLiteral("DISTANCE")).toString(), QStringLiteral("3.46 KM"));
    QCOMPARE(m.FieldValue(QStringLiteral("LIB")).toString(), QStringLiteral("Ya"));
    QCOMPARE(m.FieldValue(QStringLiteral("DUTY1")).toString(), QStringLiteral("PUS"));
    QCOMPARE(m.FieldValue(QStringLiteral("EXC1")).toString(), QStringLiteral("Pengakap"));
    QCOMPARE(m.FieldValue(QStringLiteral("EXC4C")).toString(), QStringLiteral("童军"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassD")).toString(), QStringLiteral("一年A"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassTeacherC")).toString(), QStringLiteral("李老师"));
    QCOMPARE(m.FieldValue(QStringLiteral("PGRelation")).toString(), QStringLiteral("Bapa"));
    QCOMPARE(m.FieldValue(QStringLiteral("PFName")).toString(), QStringLiteral("TAN BAPA"));
    QCOMPARE(m.FieldValue(QStringLiteral("PFCName")).toString(), QStringLiteral("陈父"));
    // Two lookups in a row: the student's FIcNo finds Parent F1, whose code ENG finds "Jurutera"
    // in Occup.
    QCOMPARE(m.FieldValue(QStringLiteral("PFOccup")).toString(), QStringLiteral("Jurutera"));
    QCOMPARE(m.FieldValue(QStringLiteral("PFIncome")).toDouble(), 3000.0);
    QCOMPARE(m.FieldValue(QStringLiteral("PFHP")).toString(), QStringLiteral("012-1"));
    QCOMPARE(m.FieldValue(QStringLiteral("PMName")).toString(), QStringLiteral("LIM IBU"));
    QVERIFY(m.FieldValue(QStringLiteral("PMOccup")).toString().isEmpty());  // an unknown occupation
    QCOMPARE(m.FieldValue(QStringLiteral("PMIncome")).toDouble(), 1500.0);
    QVERIFY(!m.FindField(QStringLiteral("PFRelation")));
    QVERIFY(!m.FindField(QStringLiteral("PMRelation")));
    QCOMPARE(m.FieldValue(QStringLiteral("UserName")).toString(), QStringLiteral("ali.portal"));
    // B: born in December; a father not on file.
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("B")));
    QCOMPARE(m.FieldValue(QStringLiteral("Age1stJan")).toString(), QStringLiteral("8-0"));
    // The card number comes from the student's own record, so it stays when the Parent lookup
    // finds nothing.
    QCOMPARE(m.FieldValue(QStringLiteral("PFICNO")).toString(), QStringLiteral("NOPE"));
    QVERIFY(m.FieldValue(QStringLiteral("PFName")).toString().isEmpty());
    QCOMPARE(m.FieldValue(QStringLiteral("LIB")).toString(), QStringLiteral("-"));
    QCOMPARE(m.FieldValue(QStringLiteral("DISTANCE")).toString(), QStringLiteral("0 KM"));
    // C: no birth date gives an empty age, never "124-0".
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("C")));
    QCOMPARE(m.FieldValue(QStringLiteral("Age1stJan")).toString(), QString());
  }

  // The portal password stays out of the work table: its field is there, always empty.
  void noPassword() {
    auto d = build();
    MemDataset& m = *d->Master();
    QVERIFY(m.FindField(QStringLiteral("UserPswd")));
    QCOMPARE(MastColumn(m, "UserPswd"), QStringList(3, QString()));
    // Searches all fields, not just UserPswd, in case a password is copied elsewhere. "secret" is
    // part of A's and B's passwords; C's is the single letter x, so it is compared as a whole
    // value because ordinary text may contain that letter.
    for (m.First(); !m.Eof(); m.Next())
      for (int i = 0; i < m.FieldCount(); ++i) {
        const QString v = m.Fields(i).Value().toString();
        QVERIFY2(!v.contains(QStringLiteral("secret")) && v != u"x", qPrintable(m.Fields(i).FieldName()));
      }
  }

  // Picked students print in class and seat order, not in pick order.
  void pickedInClassOrder() {
    TrepStuMast r(*school_.main);
    // The window lives on the stack, so Qt must not delete it when it closes.
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.chkMultiSel->click();
    // Hands over the picks as the selection dialog would. The pick order C, A, B differs from the
    // expected B, A, C, so a listing left in pick order fails.
    r.cboFromCodeCloseDialog({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
    // The recorded messages are the failure text, so a refusal shows its reason.
    QVERIFY2(r.PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QVERIFY(r.sqlMaster()->SQL().endsWith(QStringLiteral(" Order by Class,SeqNo")));
    QCOMPARE(MastColumn(*r.Data().Master(), "CODE"), (QStringList{"B", "A", "C"}));
  }

  void rangeChecks() {
    TrepStuMast r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    // Start 2B lies after end 1A. PrepareData must refuse with this one message and no other.
    r.RangeEdits[0].first->SetText(QStringLiteral("2B"));
    r.RangeEdits[0].second->SetText(QStringLiteral("1A"));
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Invalid Range For Class")});
  }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
QV_REGISTER_TEST(tst_StuMast)
#include "tst_StuMast.moc"
