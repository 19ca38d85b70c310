// The export to the remote results database, with a second database in a temporary folder as
// the remote one: students of a range with an empty birth date, the duplicate-seat refusal before
// anything is removed, a failing export that leaves the remote table as it was, users with their
// hash only, "All" with every class, and the erase of past years' sheets.
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "exchange/WebMarkExpData.h"
#include "exchange/kdWebDb.h"
#include "framework/PasswordHash.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Checks an exporter that copies school records from one database to another, by running it
// between a seeded school database and a second one and reading the receiving tables back as text.
// Each test builds its own Fixture, so no rows carry over between tests, but the steps inside a
// test depend on the rows left by the steps before them. The usual path is to plant remote rows
// that should vanish or survive, run the export, then compare the rows ExpRows returns, one
// colon-joined string per record.
QStringList ExpRows(DbConnection& db, const QString& sql) {
  QStringList out;
  QSqlQuery q = db.Execute(sql);
  while (q.next()) {
    QStringList f;
    // NULL gets its own marker because toString() would turn it into an empty string. The users
    // check relies on this to tell "GONE:<null>" from "T01:".
    for (int i = 0; i < q.record().count(); ++i) f << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    out << f.join(u':');
  }
  return out;
}

// Members are destroyed in reverse order, so the remote connection goes before the database file
// it opened. The local pointer is borrowed from the school and must not be deleted here.
struct Fixture {
  qvtest::School school;
  std::unique_ptr<qvtest::FbTestDb> file;
  std::unique_ptr<TRemoteResultsDb> remote;
  DbConnection* local = nullptr;

  // Returns false as soon as either database cannot be created. The local pointer or the remote
  // one is then still null, so a test has to stop there, as the QVERIFY2 around each call does.
  bool Make(const QString& name) {
    if (!school.Create(name)) return false;
    local = school.main->db;
    // The base name must match the "R300" given to TRemoteResultsDb below, since the settings
    // carry only the folder and the login.
    file = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R300.fdb"));
    if (!file) return false;
    TRemoteResultsSettings s;
    s.Folder = file->Folder();
    s.User = file->User();
    s.Password = file->Password();
    remote = std::make_unique<TRemoteResultsDb>(s, QStringLiteral("R300"));
    remote->Connect();
    // The tables have no keys and no NOT NULL columns, so a test can plant a remote row with just
    // a code, and a row sent twice would show up in the comparisons instead of failing on insert.
    for (const char* ddl :
         {"CREATE TABLE Company (Roc_No VARCHAR(10), Name VARCHAR(70), CName VARCHAR(30), Address1 VARCHAR(35), "
          "Address2 VARCHAR(35), Address3 VARCHAR(35), Address4 VARCHAR(35), PosCod VARCHAR(6))",
          "CREATE TABLE Student (Code VARCHAR(10), BCert VARCHAR(25), FIcNo VARCHAR(25), MIcNo VARCHAR(25), GIcNo VARCHAR(25), "
          "Class VARCHAR(2), Name VARCHAR(70), CName VARCHAR(12), SeqNo VARCHAR(10), BDate TIMESTAMP)",
          "CREATE TABLE Class (Code VARCHAR(2), CDesc VARCHAR(50), FormTch VARCHAR(10), TotStu INTEGER, Session VARCHAR(1), "
          "ClassStd VARCHAR(1))",
          "CREATE TABLE ClassD (Code VARCHAR(2), Subject VARCHAR(6), SubjTch VARCHAR(10))",
          "CREATE TABLE Subject (Code VARCHAR(6), Description VARCHAR(8), CDesc VARCHAR(10))",  // short: a long name fails
          "CREATE TABLE StdSubj (Standard VARCHAR(1), Subject VARCHAR(6), SubType VARCHAR(1), TestNo1 INTEGER, TestNo2 INTEGER, "
          "TestNo3 INTEGER, TestNo4 INTEGER, TestNo5 INTEGER, TestNo6 INTEGER)",
          "CREATE TABLE TestFile (Standard VARCHAR(1), TestNo INTEGER, TDesc VARCHAR(20), Percent INTEGER, Closed INTEGER)",
          "CREATE TABLE Comen (Code VARCHAR(6), MDesc VARCHAR(200), CDesc VARCHAR(200))",
          "CREATE TABLE Users (Code VARCHAR(10), Name VARCHAR(70), Passwd VARCHAR(128), Supervisor INTEGER)",
          "CREATE TABLE MarkSh (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, TestNo SMALLINT)",
          "CREATE TABLE MarkShD (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, TestNo SMALLINT, ItemNo SMALLINT)",
          "CREATE TABLE StuGrow (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT)",
          "CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, ItemNo SMALLINT)",
          "CREATE TABLE StuCome (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT)",
          "CREATE TABLE StuComeD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, ItemNo SMALLINT)"})
      remote->Db().ExecuteNonQuery(QLatin1String(ddl));
    // Emptying these tables makes the exact counts and code lists below hold. With SysConfig empty
    // there is also no start date until deleteLastYear inserts one.
    for (const char* t : {"Student", "Class", "ClassD", "Users", "Subject", "StdSubj", "Comen", "TestFile", "SysConfig"})
      local->ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    const QString cls = QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, TotStu, Session, ClassStd) VALUES (?, ?, 'T01', 2, 'M', ?)");
    local->ExecuteNonQuery(cls, {"3A", "Tiga A", "3"});
    local->ExecuteNonQuery(cls, {"4A", "Empat A", "4"});
    const QString sub = QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, 'T01')");
    local->ExecuteNonQuery(sub, {"3A", "BM"});
    local->ExecuteNonQuery(sub, {"3A", "BI"});
    local->ExecuteNonQuery(sub, {"4A", "BM"});
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, BDate) VALUES (?, ?, ?, ?, 0, ?)");
    local->ExecuteNonQuery(stu, {"S01", "Aminah", "3A", 1, QDate(2017, 5, 4)});
    // A null variant typed as a date stores NULL, which gives the student without a birth date.
    local->ExecuteNonQuery(stu, {"S02", "Bala", "3A", 2, QVariant(QMetaType(QMetaType::QDate))});
    // The only student outside the range 3A to 3Z, so a range export that took too much would show
    // S41 in the remote table.
    local->ExecuteNonQuery(stu, {"S41", "Devi", "4A", 1, QDate(2016, 1, 2)});
    return true;
  }
  // Dereferences the remote pointer, so it may be used only after Make has returned true.
  DbConnection& R() { return remote->Db(); }
};
}  // namespace

class tst_WebMarkExpData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void studentsAndClasses() {
    Fixture f;
    QVERIFY2(f.Make(QStringLiteral("webexp1.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // OLD sits in a class inside the exported range and has no local record, so the export must
    // remove it. KEEP is in 4A, outside the range, and must stay.
    f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Class) VALUES ('OLD', '3A')"));
    f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Class) VALUES ('KEEP', '4A')"));
    TWebMarkExport exp(*f.local, f.R(), qvtest::SupervisorSession());
    QCOMPARE(exp.Export(TWebExport::Students, QStringLiteral("3A"), QStringLiteral("3Z")), 2);
    // The remote BDate is a TIMESTAMP, so a plain date comes back as midnight. S02's missing date
    // must arrive as NULL, not as some default day.
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code, Class, SeqNo, BDate FROM Student ORDER BY Code")),
             (QStringList{"KEEP:4A:<null>:<null>", "S01:3A:1:2017-05-04T00:00:00.000", "S02:3A:2:<null>"}));
    // The result counts classes only: 3A gives 1, although its two ClassD rows are sent along with
    // it.
    QCOMPARE(exp.Export(TWebExport::Classes, QStringLiteral("3A"), QStringLiteral("3A")), 1);
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code, CDesc, TotStu FROM Class")), QStringList{"3A:Tiga A:2"});
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code, Subject FROM ClassD ORDER BY Subject")), (QStringList{"3A:BI", "3A:BM"}));

    // Two current students on one seat: refused before anything is removed.
    f.local->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S42', 'Eng', '4A', 1, 0)"));
    // S41 and S42 now share seat 1 of 4A, both with GYear 0.
    QCOMPARE(exp.DuplicateSeats(), QStringList{"Duplicate Student Serno in Class:4A Seqno:1"});
    // The duplicate is in 4A, outside the requested 3A to 3Z, and still stops the export: the
    // check covers more than the chosen range.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, exp.Export(TWebExport::Students, QStringLiteral("3A"), QStringLiteral("3Z")));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, exp.ExportAll());
    // The three rows are KEEP, S01 and S02 from the first export.
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT COUNT(*) FROM Student")), QStringList{"3"});
  }

  // A failing row leaves the remote table as it was; users go with their hash only; "All" sends
  // every class and drops the remote rows the school no longer has.
  void failureUsersAndAll() {
    Fixture f;
    QVERIFY2(f.Make(QStringLiteral("webexp2.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('OLD', 'Old')"));
    const QString subj = QStringLiteral("INSERT INTO Subject (Code, Description) VALUES (?, ?)");
    f.local->ExecuteNonQuery(subj, {"BM", "Melayu"});
    f.local->ExecuteNonQuery(subj, {"BI", "Bahasa Inggeris"});  // longer than the remote column
    TWebMarkExport exp(*f.local, f.R(), qvtest::SupervisorSession());
    try {
      exp.Export(TWebExport::Subjects);
      QFAIL("a description longer than the remote field was sent");
    } catch (const EQuorvelError& e) {
      // The 15 is the length of "Bahasa Inggeris" and the 8 comes from the VARCHAR(8) in the
      // fixture. The whole text is compared, so a change of wording or column width has to be made
      // here too.
      QCOMPARE(e.Message(), QStringLiteral("Subject BI: Description is a text of 15 characters, longer than the 8 that "
                                           "Subject.Description keeps in the remote results database, so nothing was sent "
                                           "(the remote database is as it was). The field is the remote database's: ask "
                                           "whoever keeps it to widen Subject.Description to 15 characters, then export again."));
    }
    // OLD is still there and BM, which would have fitted, is not: neither the removal nor a
    // partial insert remains.
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code FROM Subject")), QStringList{"OLD"});
    // "Inggeris" has exactly 8 characters, the most the column takes. Without this change
    // ExportAll below would fail on the same row.
    f.local->ExecuteNonQuery(QStringLiteral("UPDATE Subject SET Description = 'Inggeris' WHERE Code = 'BI'"));

    const QString hash = PasswordHash::Hash(QStringLiteral("pw"), 1000);
    const QString user = QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES (?, ?, ?, ?)");
    f.local->ExecuteNonQuery(user, {"SUP", "Super", hash, 1});
    f.local->ExecuteNonQuery(user, {"T01", "Guru", "128", 0});  // kept in clear
    f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code) VALUES ('GONE')"));
    // T01 counts as sent even though its password is withheld.
    QCOMPARE(exp.Export(TWebExport::Users), 2);
    // T01 arrives with an empty password instead of "128", while SUP's hash is copied unchanged.
    // GONE survives because exporting users alone does not remove unknown remote rows.
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code, Passwd FROM Users ORDER BY Code")),
             (QStringList{"GONE:<null>", QStringLiteral("SUP:") + hash, "T01:"}));

    exp.ExportAll();
    // Unlike the users export above, ExportAll drops GONE.
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code FROM Users ORDER BY Code")), (QStringList{"SUP", "T01"}));
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code FROM Class ORDER BY Code")), (QStringList{"3A", "4A"}));
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code FROM Student ORDER BY Code")), (QStringList{"S01", "S02", "S41"}));
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT Code FROM Subject ORDER BY Code")), (QStringList{"BI", "BM"}));
  }

  void deleteLastYear() {
    Fixture f;
    QVERIFY2(f.Make(QStringLiteral("webexp3.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TWebMarkExport exp(*f.local, f.R(), qvtest::SupervisorSession());
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, exp.DeleteLastYear());  // no start date
    f.local->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (StDate1) VALUES (?)"), {QDate(2025, 1, 6)});
    // One table of each header and detail pair is filled, which covers both year columns, TestYear
    // and SmesYear.
    for (int year : {2023, 2024, 2025}) {
      f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, TestYear) VALUES ('3A', ?)"), {year});
      f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrow (Class, SmesYear) VALUES ('3A', ?)"), {year});
      f.R().ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD (Class, SmesYear) VALUES ('3A', ?)"), {year});
    }
    // The start date in 2025 makes 2024 the last year to erase, and that year is returned. Rows of
    // 2023 go as well, so the erase covers every year up to it, not just that one.
    QCOMPARE(exp.DeleteLastYear(), 2024);
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT TestYear FROM MarkShD")), QStringList{"2025"});
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT SmesYear FROM StuGrow")), QStringList{"2025"});
    QCOMPARE(ExpRows(f.R(), QStringLiteral("SELECT SmesYear FROM StuComeD")), QStringList{"2025"});
  }
};

QV_REGISTER_TEST(tst_WebMarkExpData)
#include "tst_WebMarkExpData.moc"
