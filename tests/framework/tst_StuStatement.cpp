// The student query of the report criteria: its text and bound values for each kind of criteria
// (a table of cases), and the statements run on a school database: the picked form finds a code
// holding a quote and nothing else, the range form with every clause finds what it should.
#include <QSqlQuery>
#include <QTest>

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using Crit = TStuStatementCriteria;
using Params = QList<QPair<QString, QVariant>>;
// addColumn and QFETCH carry the criteria inside a QVariant, which needs this declaration. It must
// stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(TStuStatementCriteria)

namespace {
// The texts are compared character by character, so the line breaks and the blank after WHERE
// count. The code range comes first without an AND; each later clause brings its own leading "
// AND".
const QString kBase = QStringLiteral("SELECT * FROM Student\nWHERE \nCode BETWEEN :sFromCode AND :sToCode");
const QString kClass = QStringLiteral(" AND Class >=:StaClass AND Class <=:EndClass");
const QString kDate = QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
const QString kOrder = QStringLiteral(" Order by Class,SeqNo");

// State, CheckDate, Multi and ClassRange keep their defaults here. The first row of build_data
// relies on them: it expects the class clause, no date clause and "QDate is null".
Crit Range() {
  Crit c;
  c.FromCode = QStringLiteral("A");
  c.ToCode = QStringLiteral("Z");
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("6Z");
  c.OrderClause = kOrder;
  return c;
}
// The pairs stand in the order in which their placeholders appear in the statement. QList compares
// by position, so the same pairs in another order would fail.
Params RangeParams() {
  return {{"sFromCode", "A"}, {"sToCode", "Z"}, {"StaClass", "1A"}, {"EndClass", "6Z"}};
}
}  // namespace

class tst_StuStatement : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void build_data() {
    QTest::addColumn<Crit>("c");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);

    // The status clause adds text but no parameter, which is why this row, "quit" and "all" share
    // the same RangeParams.
    QTest::newRow("current students of a class range") << Range() << kBase + kClass + QStringLiteral(" AND QDate is null") + kOrder << RangeParams();
    Crit quit = Range();
    quit.State = Crit::Status::Quit;
    QTest::newRow("quit") << quit << kBase + kClass + QStringLiteral(" AND QDate is not null") + kOrder << RangeParams();
    Crit all = Range();
    all.State = Crit::Status::All;
    QTest::newRow("all: no status clause") << all << kBase + kClass + kOrder << RangeParams();

    Crit dated = Range();
    dated.CheckDate = true;
    dated.FromDate = d1;
    dated.ToDate = d2;
    QTest::newRow("date after the class") << dated << kBase + kClass + kDate + QStringLiteral(" AND QDate is null") + kOrder
                                          << RangeParams() + Params{{"StaDate", d1}, {"EndDate", d2}};
    Crit card = dated;
    // Moving the date clause in front of the class must move its two parameters as well, so the
    // expected list is written out in full instead of being appended to RangeParams.
    card.DateBeforeClass = true;
    QTest::newRow("date before the class (card)")
        << card << kBase + kDate + kClass + QStringLiteral(" AND QDate is null") + kOrder
        << Params{{"sFromCode", "A"}, {"sToCode", "Z"}, {"StaDate", d1}, {"EndDate", d2}, {"StaClass", "1A"}, {"EndClass", "6Z"}};

    Crit own = Range();
    // FromClass and ToClass are still filled from Range, yet neither the class clause nor its
    // parameters may appear once this is off.
    own.ClassRange = false;
    own.Ranges = {{QStringLiteral("Religion"), QStringLiteral("StaRlg"), QStringLiteral("EndRlg"), "B", "K"}};
    own.OwnClause = QStringLiteral(" AND PrintSel = :PrintSel");
    own.OwnParams = {{"PrintSel", 1}};
    own.State = Crit::Status::All;
    own.OrderClause = QStringLiteral(" Order by Religion,Class,SeqNo");
    // The clauses follow in the order code range, own range, own clause, order; the parameters do
    // the same, with PrintSel last.
    QTest::newRow("own range and clause instead of the class")
        << own << kBase + QStringLiteral(" AND Religion >=:StaRlg AND Religion <=:EndRlg AND PrintSel = :PrintSel Order by Religion,Class,SeqNo")
        << Params{{"sFromCode", "A"}, {"sToCode", "Z"}, {"StaRlg", "B"}, {"EndRlg", "K"}, {"PrintSel", 1}};

    Crit picked = dated;  // range, date and status are not applied to a pick
    picked.Multi = true;
    picked.Picked = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Each picked code gets its own placeholder, numbered from 0, so three codes give sPick0 to
    // sPick2. The order clause still follows the list.
    QTest::newRow("picked A, B, C")
        << picked << QStringLiteral("SELECT * FROM Student WHERE Code IN (:sPick0, :sPick1, :sPick2)") + kOrder
        << Params{{"sPick0", "A"}, {"sPick1", "B"}, {"sPick2", "C"}};
    Crit cardPick = picked;
    // OrderClause is still set through the copies of Range; this switch alone keeps it out of the
    // statement.
    cardPick.OrderWhenPicked = false;
    // The codes are bound in the order picked, unsorted, and the quote in O'NEIL is neither
    // doubled nor escaped. "112" and "12" check that a code contained in another stays a separate
    // value.
    cardPick.Picked = {QStringLiteral("C"), QStringLiteral("O'NEIL"), QStringLiteral("112"), QStringLiteral("12")};
    QTest::newRow("picked, the report orders them itself")
        << cardPick << QStringLiteral("SELECT * FROM Student WHERE Code IN (:sPick0, :sPick1, :sPick2, :sPick3)")
        << Params{{"sPick0", "C"}, {"sPick1", "O'NEIL"}, {"sPick2", "112"}, {"sPick3", "12"}};
  }
  void build() {
    QFETCH(Crit, c);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    const TStuStatement s = StudentStatementBuilder::Build(c);
    QCOMPARE(s.SQL, sql);
    QCOMPARE(s.Params, params);
  }

  void emptyPickIsRefused() {
    Crit c = Range();
    // The ranges are filled in, but with Multi set they do not stand in for the missing pick:
    // Build throws instead of falling back to them or writing an empty IN list.
    c.Multi = true;
    try {
      StudentStatementBuilder::Build(c);
      QFAIL("no error");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("No Record to print !!!"));
    }
  }

  // The statements run: a quote in a picked code is a value, never text of the statement.
  void runsOnTheSchool() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("stmt.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    // The values follow the question marks of the INSERT: Code, Class, SeqNo, QDate. Q1 is the
    // only student with a QDate, so it alone counts as quit.
    const QList<QVariantList> rows{{"O'NEIL", "1A", 1, QVariant()},
                                   {"112", "1A", 2, QVariant()},
                                   {"12", "2B", 1, QVariant()},
                                   {"Q1", "2B", 2, QDate(2024, 2, 1)}};
    for (const QVariantList& r : rows)
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate) VALUES (?, 'N', ?, ?, 0, ?)"), r);
    // Builds the statement, applies it to a new query on the school database and returns the codes
    // in the order the rows arrive, so the checks below cover sorting as well as selection.
    auto codes = [&](const Crit& c) {
      SqlQuery q;
      q.SetConnection(&db);
      StudentStatementBuilder::Build(c).ApplyTo(q);
      q.Open();
      QStringList out;
      for (q.First(); !q.Eof(); q.Next()) out << q.FieldValue(QStringLiteral("CODE")).toString();
      return out;
    };
    Crit picked;
    picked.Multi = true;
    picked.OrderClause = QStringLiteral(" Order by Code");
    picked.Picked = {QStringLiteral("O'NEIL")};
    QCOMPARE(codes(picked), QStringList{"O'NEIL"});
    // Pasted into the statement, the first value would close its quoted text and change the
    // condition. Bound as a value it is merely a code that no student has, so only 12 is found.
    picked.Picked = {QStringLiteral("A') OR ('"), QStringLiteral("12")};
    QCOMPARE(codes(picked), QStringList{"12"});

    Crit range;
    range.FromCode = QStringLiteral("0");
    range.ToCode = QStringLiteral("ZZ");
    range.FromClass = QStringLiteral("1A");
    range.ToClass = QStringLiteral("2B");
    range.OrderClause = kOrder;
    // Sorted by class and then number: O'NEIL (1A, 1), 112 (1A, 2), 12 (2B, 1). Q1 lies within
    // both ranges but is dropped by the default status.
    QCOMPARE(codes(range), (QStringList{"O'NEIL", "112", "12"}));
    range.State = Crit::Status::Quit;
    QCOMPARE(codes(range), QStringList{"Q1"});
    range.State = Crit::Status::All;
    // Starting at 2A removes the two students of 1A. With every status allowed, 12 and Q1 of class
    // 2B remain, in the order of their SeqNo.
    range.FromClass = QStringLiteral("2A");
    QCOMPARE(codes(range), (QStringList{"12", "Q1"}));
  }
};

QV_REGISTER_TEST(tst_StuStatement)
#include "tst_StuStatement.moc"
