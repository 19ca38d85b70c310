// The data of the Table Listing on a real school database: every table of the fixed list can be
// read (range and rows), a table outside the list is never read, the range checks, the order and
// an empty result.
#include <QTest>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "shell/TblLsData.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Runs f and turns its outcome into text: the message of an EQuorvelError, or an empty string when
// f returns normally. Callers therefore read an empty result as success. An exception of another
// type is not caught here.
QString failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
  return {};
}
}  // namespace

// One school database serves the whole class: initTestCase fills it once and the tests run on it
// in turn. A test that changes rows must keep to tables whose contents the others don't check, as
// emptyTable does with CaseAct.
class tst_TblLsData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection& db() { return *school_.main->db; }
  // Walks q from its first row to the end and leaves it there. The codes come in the order of the
  // rows, so comparing the list checks sorting as well as selection.
  QStringList codes(SqlQuery& q) {
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName(QStringLiteral("CODE")).AsString();
    return l;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tblls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // Both tables are emptied first so that the counts and ranges expected below depend on these
    // rows alone.
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM Race"));
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchSess"));
    // The codes go in unsorted (M, C, I, L), so rows returned in order of insertion would not
    // match the lists in rangeAndOrder.
    for (const auto& [code, desc] : {std::pair{"M", "MELAYU"}, {"C", "CINA"}, {"I", "INDIA"}, {"L", "LAIN-LAIN"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Race (Code, Description) VALUES (?, ?)"),
                           {QString::fromLatin1(code), QString::fromLatin1(desc)});
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('P', 'PAGI')"));
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('T', 'PETANG')"));
  }

  void fixedList() {
    const QList<TTblLsType>& l = TableListTypes();
    QCOMPARE(l.size(), 39);
    QCOMPARE(l.first().Text, QStringLiteral("Race"));
    QCOMPARE(l.first().ReportID(), QStringLiteral("Race Listing"));
    QCOMPARE(l.last().Table, QStringLiteral("CaseAct"));
    // The lookup ignores case and gives a position in the list, or -1 for a table that is not in
    // it. Adding or moving an entry before this one changes the 27.
    QCOMPARE(FindTableListType(QStringLiteral("TCHSESS")), 27);
    QCOMPARE(FindTableListType(QStringLiteral("Users")), -1);
  }

  void everyTableReads() {
    TTblLsData data(&db());
    for (const TTblLsType& t : TableListTypes()) {
      const QString fault = failure([&] {
        // A QCOMPARE that fails in the lambda returns from the lambda only: the failure is
        // recorded and the loop goes on.
        QCOMPARE(data.CodeRange(t.Table).size(), 2);
        data.OpenCodes(t.Table);
        data.Build({t.Table, QStringLiteral("0"), QStringLiteral("Z"), true});
      });
      QVERIFY2(fault.isEmpty(), qPrintable(t.Table + QStringLiteral(": ") + fault));
      // The field must exist even where the range selects no rows.
      QVERIFY2(data.Master()->FindField(QStringLiteral("DESCRIPTION")), qPrintable(t.Table));
    }
  }

  void onlyListedTables() {
    TTblLsData data(&db());
    // The second name carries a statement of its own; the count of Race at the end shows that it
    // never ran. Each of the three calls has to refuse the name itself.
    for (const QString& table : {QStringLiteral("Users"), QStringLiteral("Race; DELETE FROM Race")}) {
      QVERIFY(!failure([&] { data.Build({table, QStringLiteral("A"), QStringLiteral("Z"), false}); }).isEmpty());
      QVERIFY(!failure([&] { data.CodeRange(table); }).isEmpty());
      QVERIFY(!failure([&] { data.OpenCodes(table); }).isEmpty());
    }
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Race")).toInt(), 4);
  }

  void rangeAndOrder() {
    TTblLsData data(&db());
    QCOMPARE(data.CodeRange(QStringLiteral("Race")), (QStringList{"C", "M"}));
    QCOMPARE(data.CodeRange(QStringLiteral("TchSess")), (QStringList{"P", "T"}));
    data.OpenCodes(QStringLiteral("TchSess"));
    QCOMPARE(codes(*data.Codes()), (QStringList{"P", "T"}));
    data.Build({QStringLiteral("Race"), QStringLiteral("C"), QStringLiteral("L"), false});
    QCOMPARE(codes(*data.Master()), (QStringList{"C", "I", "L"}));
    data.Build({QStringLiteral("Race"), QStringLiteral("C"), QStringLiteral("M"), true});
    QCOMPARE(codes(*data.Master()), (QStringList{"C", "I", "L", "M"}));  // CINA, INDIA, LAIN-LAIN, MELAYU
    // N to Z is a valid range above the highest code, M, so the query opens without rows instead
    // of raising an error.
    data.Build({QStringLiteral("Race"), QStringLiteral("N"), QStringLiteral("Z"), false});
    QVERIFY(data.Master()->IsEmpty());
  }

  void rangeChecks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank start") << "" << "M" << "Starting Code Cannot Be Blank !";
    QTest::newRow("blank end") << "C" << "" << "Ending Code Cannot Be Blank !";
    QTest::newRow("reversed") << "M" << "C" << "Invalid Range For Code";
  }
  void rangeChecks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TTblLsData data(&db());
    QCOMPARE(failure([&] { data.Build({QStringLiteral("Race"), from, to, false}); }), message);
    // The object is new for each data row, so an inactive Master shows that the range was refused
    // before the query was opened.
    QVERIFY(!data.Master()->Active());
  }

  void emptyTable() {
    TTblLsData data(&db());
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM CaseAct"));
    const QStringList range = data.CodeRange(QStringLiteral("CaseAct"));
    // An empty table still gives two entries, both blank, so range[0] and range[1] exist. Passed
    // on to Build, they stop at the check of the start, which comes before that of the end.
    QCOMPARE(range, (QStringList{"", ""}));
    QCOMPARE(failure([&] { data.Build({QStringLiteral("CaseAct"), range[0], range[1], false}); }),
             QStringLiteral("Starting Code Cannot Be Blank !"));
  }
};

QV_REGISTER_TEST(tst_TblLsData)
#include "tst_TblLsData.moc"
