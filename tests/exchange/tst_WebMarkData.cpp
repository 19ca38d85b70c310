// The import from the remote results database, with a second database in a temporary folder as
// the remote one: the school code check and the database name, the settings with their scrambled
// password, a failed connection that shows no password, the mark import (grade "T", empty marks,
// a waiting ImportLog row, a closed test of a later class, a failing class left as it was), and
// the height and weight and comment imports with their ImportLog rows.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "exchange/WebMarkData.h"
#include "exchange/kdWebDb.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// The imports take their clock from imp.Now, which the tests set to this fixed moment, so that the
// Log_Date written to ImportLog can be compared to the exact text.
const QDateTime kNow(QDate(2025, 6, 2), QTime(10, 30));

// Runs f and hands back the message of the EQuorvelError it raised. An empty answer means f went
// through without one, so comparing with "" is a check that nothing was refused. Any other kind of
// exception is not caught here and fails the calling test.
QString Refusal(const std::function<void()>& f) {
  try {
    f();
    return {};
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}

// Flattens each row to its column values joined by a colon, in the order the statement names them.
// A null and an empty text both come out as nothing between the colons, so a test that must tell
// them apart has to do it in its SQL, as the empty grade test does with COALESCE. Without an ORDER
// BY the order of the answer is the database's own.
QStringList Rows(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QStringList out;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < q.record().count(); ++i) f << q.value(i).toString();
    out << f.join(u':');
  }
  return out;
}

// The remote database of school "R100" with its sheet tables (no keys: the remote side keeps
// them as it likes).
struct Remote {
  // Declared before the connection on purpose: members are destroyed in reverse order, so the
  // connection goes first and the database it is using afterwards.
  std::unique_ptr<qvtest::FbTestDb> file;
  std::unique_ptr<TRemoteResultsDb> db;
  // False means that no test database could be created, which the callers report with SkipReason.
  // A connection or a CREATE TABLE that fails raises instead.
  bool Make() {
    // The file name has to be the school code plus ".fdb", because the settings carry only a
    // folder and the database name is built from that and the code.
    file = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R100.fdb"));
    if (!file) return false;
    TRemoteResultsSettings s;
    s.Folder = file->Folder();
    s.User = file->User();
    s.Password = file->Password();
    // The blanks around the code are deliberate: the file is R100.fdb, so Connect finds it only
    // when they are dropped.
    db = std::make_unique<TRemoteResultsDb>(s, QStringLiteral(" R100 "));
    db->Connect();
    DbConnection& r = db->Db();
    // The INSERT statements of these tests name no columns for the remote tables, so the order of
    // the columns here must match the order of their values. With no key on the row number, the
    // remote side can hold two rows with the same ItemNo, which the failing class in marks()
    // depends on.
    r.ExecuteNonQuery(QStringLiteral("CREATE TABLE MarkShD (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, "
                                     "TestNo SMALLINT, ItemNo SMALLINT, StuID VARCHAR(10), Mark DOUBLE PRECISION, Grade VARCHAR(1))"));
    r.ExecuteNonQuery(QStringLiteral("CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                     "ItemNo SMALLINT, StuID VARCHAR(10), Height DOUBLE PRECISION, Weight DOUBLE PRECISION)"));
    r.ExecuteNonQuery(QStringLiteral("CREATE TABLE StuComeD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                     "ItemNo SMALLINT, StuID VARCHAR(10), Comen1 VARCHAR(6), Comen2 VARCHAR(6), "
                                     "Comen3 VARCHAR(6), Comen4 VARCHAR(6))"));
    return true;
  }
  // The year is fixed at 2025, the one Range asks for. The parameters follow the table, so test
  // goes before item although the arguments come the other way round.
  void Mark(const char* cls, const char* subj, int item, const char* stu, const QVariant& mark, const char* grade, int test = 1) {
    db->Db().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD VALUES (?, ?, 2025, ?, ?, ?, ?, ?)"),
                             {cls, subj, test, item, stu, mark, grade});
  }
};

// Stores a sheet header with a single line whose values (row 9, mark 1, grade "E") no remote row
// in marks() uses. Finding that line after an import therefore proves the sheet was left alone,
// and its absence that the sheet was replaced.
void LocalSheet(DbConnection& db, const char* cls, const char* subj, const char* stu) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, 2025, 1)"), {cls, subj});
  db.ExecuteNonQuery(
      QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, 2025, 1, 9, ?, 1, 'E')"),
      {cls, subj, stu});
}

// Both ends of the class range are included. The last number is the test for marks and the
// semester for the growth and comment sheets; the year matches what the remote rows are written
// with.
TWebImportCriteria Range(const char* from, const char* to, int test = 1) { return {QLatin1String(from), QLatin1String(to), 2025, test}; }
}  // namespace

// Each test that imports creates its own school database, under its own file name, and its own
// remote one, so these tests do not see each other's rows and can run in any order.
class tst_WebMarkData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void schoolCodeAndName() {
    // The second value is the exact message expected, with "" for a code that is accepted. The
    // word "refused" is a marker and not a message: for those codes only the beginning of the text
    // is compared. A code of blanks counts as none at all, while blanks around a good code do no
    // harm.
    const QList<std::pair<QString, QString>> codes{{"", "School code not define ! Enter it as the Code in Setup > School Profile."},
                                                   {"   ", "School code not define ! Enter it as the Code in Setup > School Profile."},
                                                   {" R100 ", ""},
                                                   {"ab-12_C", ""},
                                                   {"../x", "refused"},
                                                   {"a b", "refused"},
                                                   {"x:y", "refused"}};
    for (const auto& [code, expected] : codes) {
      const QString m = Refusal([&] { CheckSchoolCode(code); });
      if (expected == u"refused") QVERIFY2(m.startsWith(QStringLiteral("School code \"")), qPrintable(code));
      else QCOMPARE(m, expected);
    }
    // The port is written after the server with a slash, and -1 leaves it out:
    // "results.example/3051:" becomes "results.example:". The folder ends in a slash here, and the
    // expected name shows that it is not doubled.
    TRemoteResultsSettings s;
    s.Server = QStringLiteral("results.example");
    s.Port = 3051;
    s.Folder = QStringLiteral("/srv/fb/");
    QCOMPARE(s.DatabaseName(QStringLiteral("R100")), QStringLiteral("results.example/3051:/srv/fb/R100.fdb"));
    s.Port = -1;
    QCOMPARE(s.DatabaseName(QStringLiteral("R100")), QStringLiteral("results.example:/srv/fb/R100.fdb"));
    // No folder set: refused before anything is tried; a failed connection never names the password.
    TRemoteResultsSettings none;
    none.Password = QStringLiteral("s3cret-pw");
    TRemoteResultsDb unset(none, QStringLiteral("R100"));
    // The message must name the settings section, so that the user knows where the missing folder
    // belongs.
    QVERIFY(Refusal([&] { unset.Connect(); }).contains(QStringLiteral("[Remote Results]")));
    TRemoteResultsSettings wrong = none;
    wrong.Folder = QDir::tempPath() + QStringLiteral("/no-such-folder-here");
    TRemoteResultsDb bad(wrong, QStringLiteral("R100"));
    // Refusal would give back only the message, but the password must be absent from the details
    // as well, so the exception is caught here. QFAIL leaves the test, so a connection that
    // succeeds cannot pass unnoticed.
    try {
      bad.Connect();
      QFAIL("connected to a missing database");
    } catch (const EDatabaseError& e) {
      QVERIFY(!e.Message().contains(none.Password));
      QVERIFY(!e.Details().contains(none.Password));
    }
  }

  // The installation settings keep the password scrambled as [Default] SYSDBA does; Read hands it
  // back in clear, and the clear text is nowhere in quorvel.ini.
  void settingsKeepThePasswordScrambled() {
    const QString section = QStringLiteral("Remote Results");
    const QString clear = QStringLiteral("s3cret-pw");
    {
      // The writer lives in a block of its own and is gone before the section is read back, once
      // through Read and once as the raw bytes of the file.
      qv::settings::IniFile ini;
      // Written with blanks around it; the comparison below expects the server name without them.
      ini.WriteString(section, QStringLiteral("Server"), QStringLiteral(" results.example "));
      ini.WriteInteger(section, QStringLiteral("Port"), 3051);
      ini.WriteString(section, QStringLiteral("Folder"), QStringLiteral("/srv/fb"));
      ini.WriteString(section, QStringLiteral("User"), QStringLiteral("R100"));
      ini.WriteString(section, QStringLiteral("Password"), ScramblePassword(clear));
    }
    const TRemoteResultsSettings s = TRemoteResultsSettings::Read();
    QFile file(qv::settings::IniFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The section is erased before the values are compared, because a failing QCOMPARE returns at
    // once and would leave these settings behind for the tests that follow.
    qv::settings::IniFile().EraseSection(section);
    QCOMPARE(s.Password, clear);
    QCOMPARE(s.Server + u'|' + QString::number(s.Port) + u'|' + s.Folder + u'|' + s.User,
             QStringLiteral("results.example|3051|/srv/fb|R100"));
    QVERIFY2(!text.contains(clear.toUtf8()), text.constData());
    // The file holds a password, even if scrambled, so neither the group nor others may have read
    // permission: masked with those two bits, nothing may remain.
    QCOMPARE(QFile::permissions(qv::settings::IniFilePath()) & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
  }

  void marks() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("webmark.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Remote remote;
    QVERIFY2(remote.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& local = *school.main->db;
    // Emptied so that the queries below, some of which read a whole table, show only what this
    // test and its import have written.
    for (const char* t : {"MarkSh", "MarkShD", "ImportLog", "TestFile"}) local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
    // The students the remote sheets name, in their classes.
    for (const auto& [stu, cls] : {std::pair{"S01", "3A"}, {"S02", "3A"}, {"S11", "3B"}, {"S41", "4A"}, {"S31", "3C"}, {"S32", "3C"}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, ?, 'M', 1, 0)"),
                            {stu, stu, cls});
    remote.Mark("3A", "BM", 1, "S01", 80, "T");
    remote.Mark("3A", "BM", 2, "S02", QVariant(QMetaType(QMetaType::Double)), "A");
    remote.Mark("3A", "BI", 1, "S01", 55.5, "B");
    remote.Mark("3B", "BM", 1, "S11", 60, "");
    remote.Mark("4A", "BM", 1, "S41", 70, "");
    remote.Mark("3A", "BM", 1, "S01", 99, "", 2);  // another test
    LocalSheet(local, "3A", "BM", "S03");
    LocalSheet(local, "3B", "BM", "S12");
    LocalSheet(local, "3A", "PJ", "S03");  // a subject the remote side does not have
    // 3B has a waiting log row; standard 4 has test 1 closed.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO ImportLog (Class, Subject, TestYear, TestNo) VALUES ('3B', '', 2025, 1)"));
    // The closing is kept by standard and test, and class 4A belongs to standard 4. The open row
    // for standard 3 shows that a TestFile row alone does not stop an import; the Closed value
    // decides.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, Closed) VALUES ('4', 1, 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, Closed) VALUES ('3', 1, 0)"));

    TWebMarkImport imp(local, remote.db->Db(), qvtest::SupervisorSession(QStringLiteral("SUP")));
    imp.Now = [] { return kNow; };
    QStringList statuses;
    imp.OnProgress = [&](const QString& s, int) { statuses << s; };
    // The three classes take three different ways. 3A is fetched; 3B has a log row not yet signed,
    // so that row is filled in and its marks are not fetched; 4A is passed over because its test
    // is closed.
    const TWebImportResult r = imp.ImportMarks(Range("3A", "4Z"));
    QCOMPARE(r.Imported, QStringList{"3A"});
    QCOMPARE(r.Stamped, QStringList{"3B"});
    QCOMPARE(r.Closed, QStringList{"4A"});
    // Progress is reported for every class the range meets, including those from which no mark is
    // taken. Only the first three texts are compared, so later progress texts do not matter here.
    QCOMPARE(statuses.mid(0, 3), (QStringList{"Class ID: 3A", "Class ID: 3B", "Class ID: 4A"}));
    const QString sheet = QStringLiteral(
        "SELECT Class, Subject, ItemNo, StuID, Mark, Grade FROM MarkShD WHERE TestYear = 2025 AND TestNo = 1 ORDER BY Class, Subject, ItemNo");
    // In 3A BM the old line of S03 has given way to the two remote ones: grade "T" is stored empty
    // beside the mark 80, and the missing mark of S02 becomes -1. 3A PJ keeps its line, since only
    // subjects found on the remote side are replaced. 3B still has S12 and not the remote 60, and
    // 4A has no line.
    QCOMPARE(Rows(local, sheet), (QStringList{"3A:BI:1:S01:55.5:B", "3A:BM:1:S01:80:", "3A:BM:2:S02:-1:A", "3A:PJ:9:S03:1:E",
                                              "3B:BM:9:S12:1:E"}));
    // BI had no local sheet, so the import had to create its header as well as its lines. The
    // headers that were there before are not doubled, and the closed 4A gets none.
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class, Subject FROM MarkSh ORDER BY Class, Subject")),
             (QStringList{"3A:BI", "3A:BM", "3A:PJ", "3B:BM"}));
    // The waiting row was completed in place: its empty subject is now MARK, with the user and the
    // time. It is still the only row, so the mark import of 3A added none of its own.
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class, Subject, Import_By, Log_Date FROM ImportLog")),
             QStringList{QStringLiteral("3B:MARK:SUP:") + kNow.toString(Qt::ISODateWithMs)});

    // A class whose rows cannot be written stays as it was; the classes before it are replaced.
    remote.Mark("3C", "BM", 1, "S31", 40, "");
    remote.Mark("3C", "BM", 1, "S32", 41, "");  // the same row number twice
    LocalSheet(local, "3C", "BM", "S39");
    // The lines of 3A are taken away so that the next import has to bring them back. Finding its
    // two BM lines again afterwards proves that 3A was kept although 3C failed later in the same
    // call, so each class stands or falls by itself.
    local.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD WHERE Class = '3A'"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, imp.ImportMarks(Range("3A", "3C")));
    QCOMPARE(Rows(local, QStringLiteral("SELECT StuID FROM MarkShD WHERE Class = '3C'")), QStringList{"S39"});
    QCOMPARE(Rows(local, QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE Class = '3A' AND Subject = 'BM'")), QStringList{"2"});
    // A range the wrong way round fetches nothing.
    QVERIFY(imp.ImportMarks(Range("3Z", "3A")).Imported.isEmpty());
  }

  void heightsWeightsAndComments() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("webgrow.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Remote remote;
    QVERIFY2(remote.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& local = *school.main->db;
    for (const char* t : {"StuGrow", "StuGrowD", "StuCome", "StuComeD", "ImportLog", "Comen"})
      local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
    for (const auto& [stu, cls] : {std::pair{"S01", "3A"}, {"S02", "3A"}, {"S11", "3B"}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, ?, 'M', 1, 0)"),
                            {stu, stu, cls});
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('C01', 'x', 'x')"));
    DbConnection& r = remote.db->Db();
    r.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, 1, 'S01', 120.5, 25)"));
    r.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, 2, 'S02', 0, 0)"));
    // A row of the second semester. The import asks for the first, so 122 and 26 must not turn up
    // in the result.
    r.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 2, 1, 'S01', 122, 26)"));
    // Only C01 was put into Comen, yet C04 is expected to arrive too: the import stores a code the
    // local list lacks. The empty and the null code both read back as nothing.
    r.ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD VALUES ('3B', 2025, 1, 1, 'S11', 'C01', '', NULL, 'C04')"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('3A', 2025, 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) "
                                         "VALUES ('3A', 2025, 1, 7, 'S07', 1, 1)"));
    // A header for a class with no remote growth rows. It must survive the import, and 3B must not
    // be listed as imported.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('3B', 2025, 1)"));

    TWebMarkImport imp(local, r, qvtest::SupervisorSession(QStringLiteral("T01")));
    imp.Now = [] { return kNow; };
    QCOMPARE(imp.ImportSheets(TWebSheetKind::Growth, Range("3A", "3B")).Imported, QStringList{"3A"});
    // The old line of S07 in row 7 is gone and the two remote lines stand in its place. The zeros
    // of S02 are stored as they are, since 0 means not measured.
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class, SmesNo, ItemNo, StuID, Height, Weight FROM StuGrowD ORDER BY Class, ItemNo")),
             (QStringList{"3A:1:1:S01:120.5:25", "3A:1:2:S02:0:0"}));
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class FROM StuGrow ORDER BY Class")), (QStringList{"3A", "3B"}));
    QCOMPARE(imp.ImportSheets(TWebSheetKind::Comment, Range("3A", "3B")).Imported, QStringList{"3B"});
    QCOMPARE(Rows(local, QStringLiteral("SELECT StuID, Comen1, Comen2, Comen3, Comen4 FROM StuComeD")), QStringList{"S11:C01:::C04"});
    // Importing again adds another log row.
    imp.ImportSheets(TWebSheetKind::Growth, Range("3A", "3A"));
    // Unlike the mark import, these imports add a log row for each class they fetch: H/W for
    // heights and weights, CMT for comments. Growth has run twice for 3A by now and comments once
    // for 3B, hence three rows.
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class, Subject, TestYear, TestNo, Import_By FROM ImportLog ORDER BY Subject, Class")),
             (QStringList{"3B:CMT:2025:1:T01", "3A:H/W:2025:1:T01", "3A:H/W:2025:1:T01"}));
    // Imported twice, the sheets are replaced: no line is there twice.
    QCOMPARE(imp.ImportSheets(TWebSheetKind::Comment, Range("3B", "3B")).Imported, QStringList{"3B"});
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class, SmesNo, ItemNo, StuID, Height, Weight FROM StuGrowD ORDER BY Class, ItemNo")),
             (QStringList{"3A:1:1:S01:120.5:25", "3A:1:2:S02:0:0"}));
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class FROM StuGrow ORDER BY Class")), (QStringList{"3A", "3B"}));
    QCOMPARE(Rows(local, QStringLiteral("SELECT StuID, Comen1, Comen2, Comen3, Comen4 FROM StuComeD")), QStringList{"S11:C01:::C04"});
    QCOMPARE(Rows(local, QStringLiteral("SELECT Class FROM StuCome ORDER BY Class")), QStringList{"3B"});
  }

  // The edges of what a child can measure, one student a case on one remote sheet: 0 is "not
  // measured"; 40 to 200 cm and 5 to 150 kg are taken, a hair beyond is refused.
  void heightAndWeightBounds() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("webbounds.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Remote remote;
    QVERIFY2(remote.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& local = *school.main->db;
    for (const char* t : {"StuGrow", "StuGrowD", "ImportLog", "Student"}) local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
    struct Case {
      double Height, Weight;
      bool Taken;
    };
    // A line is taken only if both values hold, so a good weight does not save a height of 39.9.
    // The values 1.2, 1200 and 25000 are 120 cm in metres and in millimetres, and 25 kg in grams.
    // Of the eleven cases four are taken: S01, S02, S03 and S11.
    const QList<Case> cases{{0, 0, true},          {40, 5, true},       {200, 150, true},    {39.9, 20, false},
                            {200.1, 20, false},    {120, 4.9, false},   {120, 150.1, false}, {1.2, 25, false},
                            {120, 25000, false},   {1200, 25, false},   {132.5, 31.25, true}};
    QStringList expected;
    for (qsizetype i = 0; i < cases.size(); ++i) {
      // Padding to two digits, S01 to S11, makes the order of the codes the same as the order of
      // the cases.
      const QString stu = QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0'));
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '3A', 'M', ?, 0)"),
                            {stu, stu, int(i + 1)});
      remote.db->Db().ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, ?, ?, ?, ?)"),
                                      {int(i + 1), stu, cases[i].Height, cases[i].Weight});
      if (cases[i].Taken) expected << stu;
    }
    TWebMarkImport imp(local, remote.db->Db(), qvtest::SupervisorSession(QStringLiteral("SUP")));
    const TWebImportResult r = imp.ImportSheets(TWebSheetKind::Growth, Range("3A", "3A"));
    QCOMPARE(Rows(local, QStringLiteral("SELECT StuID FROM StuGrowD ORDER BY ItemNo")), expected);
    // Each line that was not stored must be reported once: 11 cases less 4 stored gives 7
    // refusals.
    QCOMPARE(r.Refused.size(), cases.size() - expected.size());
    for (const QString& line : r.Refused) QVERIFY2(line.contains(QStringLiteral("a child can measure")), qPrintable(line));
  }

  // The lines of a grade subject (PM, type "G") and of a mark subject (BM), one student a case
  // on one remote sheet: a grade "A" to "F" with the mark 0, -1 or none is taken; a lower-case or
  // other letter, and a mark other than 0 or -1, are refused; a mark subject's range holds.
  // An empty grade is stored null, as the mark sheet entry stores a line without a grade: a remote
  // grade that is empty, a blank, "T" or null, of a mark or a grade subject, and the kept line of
  // a refused student whose stored grade is an empty text.
  void emptyGradeStoredAsTheEntryStoresIt() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("webempty.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Remote remote;
    QVERIFY2(remote.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& local = *school.main->db;
    for (const char* t : {"MarkSh", "MarkShD", "ImportLog", "TestFile", "Student", "StdSubj"})
      local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
    // The standard is the first character of the class, so these rows rule the subjects of 3A.
    // SubType decides which checks a line goes through.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'PM', 'G', 0)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'BM', 'M', 1)"));
    for (int i = 1; i <= 6; ++i)
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '3A', 'M', ?, 0)"),
                            {QStringLiteral("S%1").arg(i), QStringLiteral("S%1").arg(i), i});
    const QVariant none(QMetaType(QMetaType::Double));
    remote.Mark("3A", "PM", 1, "S1", 0, "");
    remote.Mark("3A", "PM", 2, "S2", 0, " ");
    remote.Mark("3A", "PM", 3, "S3", 0, "T");
    remote.Mark("3A", "PM", 4, "S4", 0, nullptr);
    remote.Mark("3A", "PM", 5, "S5", 0, "B");
    // The counterpart to the four lines above: a real grade must come through unchanged.
    remote.Mark("3A", "PM", 6, "S6", 57, "A");  // refused: S6 keeps his stored line
    remote.Mark("3A", "BM", 1, "S1", 70, "");
    remote.Mark("3A", "BM", 2, "S2", 71, nullptr);
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('3A', 'PM', 2025, 1)"));
    // The stored grade is an empty text and not null. The remote line of S6 is refused, so this
    // one is kept, and in being kept its grade must turn into null like the others.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                                         "VALUES ('3A', 'PM', 2025, 1, 6, 'S6', -1, '')"));
    TWebMarkImport imp(local, remote.db->Db(), qvtest::SupervisorSession(QStringLiteral("SUP")));
    const TWebImportResult r = imp.ImportMarks(Range("3A", "3A"));
    QCOMPARE(r.Refused.size(), 1);
    // COALESCE is needed because Rows prints null and an empty text alike; an empty text left in
    // the table would show as nothing instead of <null>.
    QCOMPARE(Rows(local, QStringLiteral("SELECT Subject, StuID, Mark, COALESCE(Grade, '<null>') FROM MarkShD ORDER BY Subject, StuID")),
             (QStringList{"BM:S1:70:<null>", "BM:S2:71:<null>", "PM:S1:0:<null>", "PM:S2:0:<null>", "PM:S3:0:<null>",
                          "PM:S4:0:<null>", "PM:S5:0:B", "PM:S6:-1:<null>"}));
  }

  // Each case is one student with one remote line, and must end in exactly one of three ways:
  // stored, refused with a given message, or kept as it was. The stored lines, the refusals and
  // the count of kept lines are then compared separately.
  void gradeSubjectLines() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("webgrade.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Remote remote;
    QVERIFY2(remote.Make(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& local = *school.main->db;
    for (const char* t : {"MarkSh", "MarkShD", "ImportLog", "TestFile", "Student", "StdSubj"})
      local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'PM', 'G', 0)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'BM', 'M', 1)"));
    struct Case {
      const char* Subject;
      QVariant Mark;
      const char* Grade;
      const char* Stored;  // the line stored, or the refusal
    };
    const QVariant none(QMetaType(QMetaType::Double));
    // A missing mark of a grade subject is stored as -1. The mark 101 of a PM line gets the range
    // message and not the one about having a mark, so the range is checked first. The BM line with
    // neither mark nor grade brings nothing to store, and as no local line exists, none appears.
    const QList<Case> cases{{"PM", 0, "A", "0:A"},
                            {"PM", -1, "F", "-1:F"},
                            {"PM", none, "C", "-1:C"},
                            {"PM", 0, "", "0:"},
                            {"PM", none, "a", "-1:A"},  // as the file import takes it
                            {"PM", none, "Z", "Grade should be A, B, C, D, E or F only !"},
                            {"PM", none, "G", "Grade should be A, B, C, D, E or F only !"},
                            {"PM", 57, "A", "The subject should not have Mark !"},
                            {"PM", 1, "", "The subject should not have Mark !"},
                            {"PM", 101, "B", "Marks should be in the range from -1 to 100 only !"},
                            {"BM", 100, "", "100:"},
                            {"BM", none, "", "(kept)"},
                            {"BM", 100.5, "", "Marks should be in the range from -1 to 100 only !"}};
    QStringList expected, refusals;
    for (qsizetype i = 0; i < cases.size(); ++i) {
      const QString stu = QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0'));
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '3A', 'M', ?, 0)"),
                            {stu, stu, int(i + 1)});
      // The pointer qPrintable gives lives only until the end of this statement, which is enough
      // because Mark runs its INSERT before it returns.
      remote.Mark("3A", cases[i].Subject, int(i + 1), qPrintable(stu), cases[i].Mark, cases[i].Grade);
      const QString stored = QLatin1String(cases[i].Stored);
      // The closing exclamation mark is what tells a refusal from a stored line, so a new refusal
      // text in the cases must end in one too. The kept case goes into neither list.
      if (stored.endsWith(u'!')) refusals << stu + u' ' + stored;
      else if (stored != u"(kept)") expected << QLatin1String(cases[i].Subject) + u':' + stu + u':' + stored;
    }
    TWebMarkImport imp(local, remote.db->Db(), qvtest::SupervisorSession(QStringLiteral("SUP")));
    const TWebImportResult r = imp.ImportMarks(Range("3A", "3A"));
    QCOMPARE(Rows(local, QStringLiteral("SELECT Subject, StuID, Mark, Grade FROM MarkShD ORDER BY StuID")), expected);
    QStringList refused;
    // Cuts a refusal line down to the student and the reason: the code is what lies between
    // "Student ID " and the next semicolon, the reason what follows the last ": ". This works as
    // long as no reason contains ": " itself.
    for (const QString& line : r.Refused)
      refused << line.section(QStringLiteral("Student ID "), 1).section(u';', 0, 0) + u' ' + line.section(QStringLiteral(": "), -1);
    // The import may report the refusals in another order than the cases, for instance by subject.
    // Sorting by the padded student code brings them back to the order in which the expected list
    // was built.
    refused.sort();
    QCOMPARE(refused, refusals);
    // The one line with neither mark nor grade is counted here, apart from the refusals. With six
    // stored and six refused that accounts for all thirteen cases.
    QCOMPARE(r.Kept, 1);
  }
};

QV_REGISTER_TEST(tst_WebMarkData)
#include "tst_WebMarkData.moc"
