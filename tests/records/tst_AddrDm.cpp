// The address correction runs on a real school database: the parents' empty addresses filled from
// their first child, card and telephone numbers cleaned and carried into the students, the
// students' free-text addresses split (a refused student logged and passed over), the update log
// in the data folder, and the runs committing every 1001 records, keeping the committed batches
// when a later record fails.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <optional>

#include "platform/db/Connection.h"
#include "records/kdAddrDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
// Runs the three address corrections of TdmUpdAddr on small sets of parents and students, then
// reads the tables back by SQL to see what was stored. The helpers here insert the rows and turn a
// column, a row count or the log file into something a test can compare. The cases share one
// database and session, so the rows and the log are cleared before each of them. The last case
// makes a database of its own because it changes the schema.
void Exec(DbConnection& db, const char* sql, const QVariantList& values = {}) {
  db.ExecuteNonQuery(QString::fromUtf8(sql), values);
}

// One column of one row, NULL read as "<null>".
QString Value(DbConnection& db, const QString& table, const QString& key, const QString& code, const QString& column) {
  // Table, key and column go into the statement as text, so the column may also be an SQL
  // expression, such as several columns joined with ||; only the code is bound. A missing row gets
  // its own marker and is not mistaken for NULL.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {code});
  if (!q.next()) return QStringLiteral("<no row>");
  return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// The address list must hold three entries, as all three are read unchecked. A current student is
// one whose QDate is NULL, so the flag binds a null date; otherwise a fixed leaving date is
// stored.
void AddStudent(DbConnection& db, const QString& code, const QVariantList& addr, const QVariant& posCod,
                const QVariant& district = QString(), bool current = true) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, HAddr1, HAddr2, HAddr3, PosCod, "
                                    "District, QDate) VALUES (?, ?, '1A', 1, 0, ?, ?, ?, ?, ?, ?)"),
                     {code, QStringLiteral("Student ") + code, addr[0], addr[1], addr[2], posCod, district,
                      current ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(2025, 12, 1))});
}

// A file that cannot be opened reads as empty, which then fails the comparison in the calling
// test.
QByteArray Read(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A school with `count` parents "P-0001".. whose card numbers and home telephones need cleaning.
void SeedParents(DbConnection& db, int count) {
  Exec(db, "DELETE FROM Student");
  Exec(db, "DELETE FROM Parent");
  // The recursion yields 0 to 49 and the cross join combines two of these into 0 to 2499, so at
  // most 2500 parents can be asked for. For example a.i = 41 and b.i = 49 give 2099, which becomes
  // P-2100.
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Parent (IcNo, Name, HTel) WITH RECURSIVE n (i) AS (SELECT 0 FROM RDB$DATABASE "
                                    "UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
                                    "SELECT 'P-' || LPAD(a.i * 50 + b.i + 1, 4, '0'), 'Parent', '03-1111' FROM n a CROSS JOIN n b "
                                    "WHERE a.i * 50 + b.i < ?"),
                     {count});
}

int Count(DbConnection& db, const char* sql) { return db.Scalar(QString::fromUtf8(sql)).toInt(); }
}  // namespace

class tst_AddrDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  DbConnection& db() { return *school_.main->db; }
  QString dataPath() const { return school_.folder.filePath(QStringLiteral("Data/SK1")); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("addr.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The service user may start all three runs, so the cases need no login of their own; only the
    // rights case changes these flags, and puts them back.
    school_.main->Session.UserCode = QStringLiteral("SERVICE");
    school_.main->Session.ServiceUser = true;
    school_.main->Session.DataPath = dataPath();
  }
  void init() {
    Exec(db(), "DELETE FROM Student");
    Exec(db(), "DELETE FROM Parent");
    // Log entries are appended, so a file left by an earlier case would upset the line count, the
    // byte-order mark check and the checks that no log exists.
    QFile::remove(QDir(dataPath()).filePath(QStringLiteral("UpdateError.Log")));
  }

  // Each parent field is filled only while empty, the address only when all three lines are
  // empty, by the first current child in code order (guardian, father, mother alike).
  void updateParentAddress() {
    for (const char* sql :
         {"INSERT INTO Parent (IcNo, Name) VALUES ('EMPTY', 'All empty')",
          "INSERT INTO Parent (IcNo, Name, Addr1, Addr2, Addr3, PosCod, District, State, HTel) "
          "VALUES ('PART', 'Partly filled', 'OLD 1', '', NULL, '', 'KEPT', NULL, '03-0000')",
          "INSERT INTO Parent (IcNo, Name) VALUES ('GUARD', 'Guardian only')",
          "INSERT INTO Parent (IcNo, Name) VALUES ('FORMER', 'Parent of a former student')"})
      Exec(db(), sql);
    const char* insert =
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, HAddr1, HAddr2, HAddr3, PosCod, District, State, HTel, "
        "FIcNo, MIcNo, GIcNo, QDate) VALUES (?, 'X', '1A', 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant current(QMetaType(QMetaType::QDate));
    // S2 goes in before S1 although both name EMPTY as father: the expected values are those of
    // S1, so insertion order cannot pass for code order.
    Exec(db(), insert, {"S2", "2 JALAN DUA", "TAMAN DUA", "", "22222", "DUA", "02", "02-2222", "EMPTY", "", "", current});
    Exec(db(), insert, {"S1", "1 JALAN SATU", "TAMAN SATU", "KL", "11111", "SATU", "14", "03-1111", "EMPTY", "PART", "GUARD", current});
    // S0 sorts before the others but has a leaving date, so its mother FORMER must stay without an
    // address.
    Exec(db(), insert, {"S0", "0 JALAN KOSONG", "", "", "00000", "KOSONG", "01", "00", "", "FORMER", "", QDate(2024, 1, 2)});

    TdmUpdAddr dm(*school_.main);
    dm.UpdateParentAddress();

    // PART shows the two rules side by side. Its first line is filled, so the empty second and the
    // NULL third line stay as they are, while postcode and state, each empty on its own, are taken
    // from S1; district and telephone keep their old values.
    const struct {
      const char* ic;
      const char* column;
      const char* value;
    } expected[] = {
        {"EMPTY", "Addr1", "1 JALAN SATU"}, {"EMPTY", "Addr2", "TAMAN SATU"}, {"EMPTY", "Addr3", "KL"},
        {"EMPTY", "PosCod", "11111"},       {"EMPTY", "District", "SATU"},    {"EMPTY", "State", "14"},
        {"EMPTY", "HTel", "03-1111"},       {"PART", "Addr1", "OLD 1"},       {"PART", "Addr2", ""},
        {"PART", "Addr3", "<null>"},        {"PART", "PosCod", "11111"},      {"PART", "District", "KEPT"},
        {"PART", "State", "14"},            {"PART", "HTel", "03-0000"},      {"GUARD", "Addr1", "1 JALAN SATU"},
        {"GUARD", "HTel", "03-1111"},       {"FORMER", "Addr1", "<null>"},    {"FORMER", "PosCod", "<null>"},
    };
    for (const auto& e : expected)
      QVERIFY2(Value(db(), "Parent", "IcNo", e.ic, e.column) == QString::fromUtf8(e.value),
               qPrintable(QStringLiteral("%1.%2 = %3").arg(e.ic, e.column, Value(db(), "Parent", "IcNo", e.ic, e.column))));
  }

  // Card numbers lose blanks and hyphens and the students follow (current or not), unless the
  // clean number belongs to another parent; telephones are cleaned either way.
  void verifyParentData() {
    // The card '800202 02-6666' would clean to 800202026666, which Holder already has, so it must
    // stay as typed while its office telephone is still cleaned. The home telephone '03-1234 5678'
    // becomes 0312345678.
    for (const char* sql :
         {"INSERT INTO Parent (IcNo, Name, HTel, OTel, HPhone) VALUES ('700101-01-5555', 'Hyphens', '03-1234 5678', NULL, '   ')",
          "INSERT INTO Parent (IcNo, Name, OTel) VALUES ('800202 02-6666', 'Taken', '012-345 6789')",
          "INSERT INTO Parent (IcNo, Name) VALUES ('800202026666', 'Holder')",
          "INSERT INTO Parent (IcNo, Name, HTel) VALUES ('900303 - 03-7777', 'Both', '0312345678')",
          "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
          "VALUES ('S1', 'A', '1A', 1, 0, '700101-01-5555', '800202 02-6666', '700101-01-5555')",
          "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo, QDate) "
          "VALUES ('S2', 'B', '1A', 2, 2024, '900303 - 03-7777', '700101-01-5555', '', '2024-01-02')"})
      Exec(db(), sql);

    TdmUpdAddr dm(*school_.main);
    QString lastProgress;
    dm.OnProgress = [&](int percent, const QString& text) { lastProgress = QString::number(percent) + ' ' + text; };
    dm.VerifyParentData();

    // The progress text carries the card number as it was before cleaning, and the last parent
    // reports 100 percent.
    QCOMPARE(lastProgress, QStringLiteral("100 Parent I/C: 900303 - 03-7777"));
    QSqlQuery q = db().Execute(QStringLiteral("SELECT IcNo, HTel, OTel, HPhone FROM Parent ORDER BY IcNo"));
    QStringList parents;
    while (q.next())
      parents << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).isNull() ? "<null>" : q.value(3).toString()}
                     .join('|');
    // Only the last field tells NULL from empty: a mobile number of blanks becomes an empty
    // string, whereas one that was NULL stays NULL. The other two telephones print as empty in
    // both cases.
    QCOMPARE(parents, QStringList({"700101015555|0312345678||", "800202 02-6666||0123456789|<null>",
                                   "800202026666|||<null>", "900303037777|0312345678||<null>"}));
    // Father and guardian are the same parent here and both columns follow; the mother's number
    // stays because that parent kept the old card. Joining with || gives NULL if one part is NULL,
    // so this also shows that none is.
    QCOMPARE(Value(db(), "Student", "Code", "S1", "FIcNo || '/' || MIcNo || '/' || GIcNo"),
             QStringLiteral("700101015555/800202 02-6666/700101015555"));
    // S2 has left the school, yet the card numbers must still match the parents' new ones.
    QCOMPARE(Value(db(), "Student", "Code", "S2", "FIcNo || '/' || MIcNo || '/' || GIcNo"),
             QStringLiteral("900303037777/700101015555/"));
  }

  // Current students without a postcode get their lines, postcode and district; a student the
  // database refuses (a third line longer than its column) keeps his address, is logged and
  // reported, and the others are still converted.
  void convertStudentAddress() {
    const QString y33(33, u'Y'), z35(35, u'Z'), w35(35, u'W');
    // A typed null stores the postcode as NULL, which marks the student as still to be converted.
    AddStudent(db(), "S1", {"NO 12 JALAN MAWAR", "TAMAN MELATI", "53100 KUALA LUMPUR"}, QVariant(QMetaType(QMetaType::QString)));
    // S2 and S3 must both be passed over: S2 already has a postcode, although its third line holds
    // a different one, and S3 is no longer current.
    AddStudent(db(), "S2", {"NO 1 JALAN A", "TAMAN B", "68000 AMPANG"}, "53100", "GOMBAK");
    AddStudent(db(), "S3", {"NO 3 JALAN C", "", "68000 AMPANG"}, QVariant(QMetaType(QMetaType::QString)), "", false);
    // The first line is 2 + 33 = 35 characters, as long as the other two. This is the student the
    // database refuses.
    AddStudent(db(), "S4", {"X " + y33, z35, w35}, QVariant(QMetaType(QMetaType::QString)));
    AddStudent(db(), "S5", {"LORONG 4", "KAMPUNG BARU", ""}, QVariant(QMetaType(QMetaType::QString)), "SENTUL");

    TdmUpdAddr dm(*school_.main);
    QStringList reported;
    dm.OnStudentError = [&](const QString& m) { reported << m; };
    dm.ConvertStudentAddress();

    auto row = [&](const char* code) {
      // The postcode shows NULL and empty differently, because a converted student without a
      // postcode ends with an empty one. The address lines have no such guard: one NULL line would
      // turn the whole row into "<null>".
      return Value(db(), "Student", "Code", code,
                   "HAddr1 || '|' || HAddr2 || '|' || HAddr3 || '|' || COALESCE(PosCod, '<null>') || '|' || COALESCE(District, '')");
    };
    // The postcode 53100 is cut out of the third line and the text after it becomes the district.
    // The first two lines are joined into one, with a blank left at its end.
    QCOMPARE(row("S1"), QStringLiteral("NO 12 JALAN MAWAR TAMAN MELATI |||53100|KUALA LUMPUR"));
    QCOMPARE(row("S2"), QStringLiteral("NO 1 JALAN A|TAMAN B|68000 AMPANG|53100|GOMBAK"));
    QCOMPARE(row("S3"), QStringLiteral("NO 3 JALAN C||68000 AMPANG|<null>|"));
    QCOMPARE(row("S4"), QStringLiteral("X %1|%2|%3|<null>|").arg(y33, z35, w35));
    // No postcode was found, so the lines are joined, the postcode goes from NULL to empty and the
    // district already stored is kept.
    QCOMPARE(row("S5"), QStringLiteral("LORONG 4 KAMPUNG BARU ||||SENTUL"));
    QCOMPARE(reported, QStringList{"Error in Address for Student code 'S4'"});

    const QByteArray log = Read(dm.LogFileName());
    QCOMPARE(QFileInfo(dm.LogFileName()).absolutePath(), QDir(dataPath()).absolutePath());
    QVERIFY2(log.startsWith("\xEF\xBB\xBF*** Convert Address for Student  ***\nStart DateTime : "), log.constData());
    QVERIFY2(log.endsWith("\nError in Address for Student code 'S4'\n"), log.constData());
    // Three line ends are the heading, the start time and the one error; converted and skipped
    // students leave no line.
    QCOMPARE(log.count('\n'), 3);
  }

  // The log is UTF-8 with one byte-order mark, written when the file is made; entries append.
  void updateLog() {
    TdmUpdAddr dm(*school_.main);
    QVERIFY(!QFile::exists(dm.LogFileName()));
    // Chinese characters show that the text is really written as UTF-8, and the second entry that
    // the mark is not repeated.
    dm.WriteUpdateLog(QStringLiteral("Pelajar 陈小明"));
    dm.WriteUpdateLog(QStringLiteral("second"));
    QFile f(dm.LogFileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Pelajar 陈小明\nsecond\n").toUtf8());
  }

  // The parent address run is for supervisors and the service user, the other two for the
  // service user only; a refused run changes nothing.
  void rights_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    // The letters must stand in the order in which the runs are called, P, V, C, because the test
    // collects the refusals in that order and compares the strings.
    QTest::addColumn<QString>("refused");  // the runs refused: P(arent address), V(erify), C(onvert)
    QTest::newRow("ordinary user") << false << false << "PVC";
    QTest::newRow("supervisor") << true << false << "VC";
    QTest::newRow("service user") << false << true << "";
  }
  void rights() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(QString, refused);
    // One parent and one student are enough, as each run leaves its own trace: the parent's first
    // address line, the cleaned card number and the student's postcode.
    Exec(db(), "INSERT INTO Parent (IcNo, Name, HTel) VALUES ('700101-01-5555', 'P', '03-1')");
    AddStudent(db(), "S1", {"NO 1 JALAN A", "53100 KL", ""}, QVariant(QMetaType(QMetaType::QString)));
    Exec(db(), "UPDATE Student SET FIcNo = '700101-01-5555'");
    TSessionInfo& session = school_.main->Session;
    const TSessionInfo was = session;
    // A failing QCOMPARE returns from the function at once; the guard still restores the session,
    // so the cases after this one do not run with reduced rights.
    const auto restore = qScopeGuard([&] { session = was; });
    session.Supervisor = supervisor;
    session.ServiceUser = service;
    TdmUpdAddr dm(*school_.main);
    const struct {
      QChar run;
      void (TdmUpdAddr::*call)();
      const char* message;
    } runs[] = {{u'P', &TdmUpdAddr::UpdateParentAddress, "Denied ! Only Supervisor allow to enter."},
                {u'V', &TdmUpdAddr::VerifyParentData, "Denied ! Only Service User allow to enter."},
                {u'C', &TdmUpdAddr::ConvertStudentAddress, "Denied ! Only Service User allow to enter."}};
    QString seen;
    // The parent address run comes before the conversion, which rewrites the student's lines; the
    // parent is expected to get the first line as it was entered.
    for (const auto& r : runs) {
      try {
        (dm.*r.call)();
      } catch (const ERightsError& e) {
        QCOMPARE(e.Message(), QString::fromLatin1(r.message));
        seen += r.run;
      }
    }
    QCOMPARE(seen, refused);
    QCOMPARE(db().Scalar("SELECT COALESCE(Addr1, '<null>') || '|' || IcNo FROM Parent").toString(),
             QStringLiteral("%1|%2").arg(refused.contains(u'P') ? "<null>" : "NO 1 JALAN A",
                                         refused.contains(u'V') ? "700101-01-5555" : "700101015555"));
    QCOMPARE(Value(db(), "Student", "Code", "S1", "COALESCE(PosCod, '<null>')"),
             refused.contains(u'C') ? QStringLiteral("<null>") : QStringLiteral("53100"));
    // Only the conversion is expected to make the log. In the supervisor's row the parent address
    // run goes through and there is still no file.
    QCOMPARE(QFile::exists(dm.LogFileName()), !refused.contains(u'C'));
  }

  // 2,100 records: committed after the 1001st, the 2002nd and at the end.
  void commitsEveryBatch() {
    SeedParents(db(), 2100);
    int commits = 0;
    // Transactions that end in a rollback are signalled as well but not counted. The handler
    // refers to a local variable while the connection object outlives this function, so it must be
    // disconnected before returning.
    const auto c = connect(&db(), &DbConnection::TransactionEnded, this, [&](bool committed) { commits += committed ? 1 : 0; });
    TdmUpdAddr dm(*school_.main);
    dm.VerifyParentData();
    disconnect(c);
    // The batches are 1001, 1001 and the remaining 98 records.
    QCOMPARE(commits, 3);
    QCOMPARE(Count(db(), "SELECT COUNT(*) FROM Parent WHERE IcNo NOT LIKE 'P-%' AND HTel = '031111'"), 2100);
  }

  // A record that fails ends the run with its message: the batch it was in is undone, the batch
  // committed before stays.
  void failureKeepsCommittedBatches() {
    // The trigger and the exception would stay in the shared database and refuse updates there, so
    // this case gets a school of its own.
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("addrfail.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    school.main->Session.ServiceUser = true;
    SeedParents(db, 1500);
    Exec(db, "CREATE EXCEPTION eRefused 'refused by the test'");
    // The trigger looks at the old card number, so the update of P-1400 is refused whatever new
    // values it brings. With 1500 parents that record falls into the second batch.
    Exec(db, "CREATE TRIGGER ParentRefuse FOR Parent BEFORE UPDATE AS BEGIN "
             "IF (OLD.IcNo = 'P-1400') THEN EXCEPTION eRefused; END");
    TdmUpdAddr dm(*school.main);
    try {
      dm.VerifyParentData();
      QFAIL("the run went through");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Verify Process Error ! Please check your data."));
      // The message is a general one for the clerk; the database's own reason is kept in the
      // details.
      QVERIFY2(e.Details().contains(QStringLiteral("refused by the test")), qPrintable(e.Details()));
    }
    QVERIFY(!db.InTransaction());
    // The first batch of 1001 stays cleaned. The records done after it are rolled back with the
    // failing one, so 1500 - 1001 = 499 parents still have their old telephone number.
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent WHERE IcNo NOT LIKE 'P-%'"), 1001);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent WHERE HTel = '03-1111'"), 499);
  }
};

QV_REGISTER_TEST(tst_AddrDm)
#include "tst_AddrDm.moc"
