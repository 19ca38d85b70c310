// The intake's data module on a real school database: the ID series (the configured start, the
// numerically highest code, codes students hold skipped), a new row's seat and starting date,
// the chosen-class rule, the family derived before a save, the re-assignment of every ID and
// seat (order, classes, clashing old codes, rights, all or nothing) and the sort of one class.
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "records/kdNewDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

// A row of the intake a case starts with.
struct TIntakeRow {
  QString code, cls;
  // Cases may give two rows of a class the same seat or leave gaps, since addNew writes the number
  // as it is.
  int seat;
  // An empty sex is stored as 'M' by addNew.
  QString name, sex;
};
// Lets the list serve as a test data column: addColumn and QFETCH in reassign need the type known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<TIntakeRow>)

class tst_NewDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  // Built on *school_.main, so it has to be destroyed before the school is closed.
  std::unique_ptr<TdmNew> dm_;
  // Lives for one case: init starts it and cleanup reads it, so a message is charged to the case
  // that caused it.
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  // A reference, so a case that changes the login changes the one main holds.
  TSessionInfo& session() { return school_.main->Session; }
  Field& fld(const char* name) { return dm_->tblStu->FieldByName(QString::fromLatin1(name)); }
  // Cases write their rows and settings by SQL first and call this afterwards, so that a fresh
  // module starts from what the database then holds. The old module is gone before the new one is
  // built.
  void openModule(const QString& cls) {
    dm_.reset();
    dm_ = std::make_unique<TdmNew>(*school_.main);
    dm_->SetClassFilter(cls);
    dm_->tblStu->Refresh();
  }
  // Writes straight to the table, past the module's own numbering, which lets a case set up codes
  // and seats the module would not hand out.
  void addNew(const TIntakeRow& r) {
    exec(QStringLiteral("INSERT INTO StuNew (Code, Name, Class, SeqNo, Sex) VALUES (?, ?, ?, ?, ?)"),
         {r.code, r.name, r.cls, r.seat, r.sex.isEmpty() ? QStringLiteral("M") : r.sex});
  }
  // gYear is 0 for a current student and the year of leaving for a former one; both kinds hold
  // their code.
  void addStudent(const QString& code, int gYear) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES (?, 'OLD', '6A', 1, ?)"), {code, gYear});
  }
  // Starts a new student of the chosen class and fills the required fields.
  void fillNew(const QString& name) {
    // Append is what fills in the ID, class, seat and date. The code below leaves those fields
    // alone so that the cases can check them before the save.
    dm_->tblStu->Append();
    fld("NAME").SetValue(name);
    fld("SEX").SetValue(QStringLiteral("F"));
    fld("RACE").SetValue(QStringLiteral("C"));
    fld("RELIGION").SetValue(QStringLiteral("B"));
    fld("NATION").SetValue(QStringLiteral("WARGANEGARA"));
    fld("BCERT").SetValue(QStringLiteral("BC1"));
  }
  // Code, class and seat of every intake row in class and seat order, as "code class seat name".
  QStringList intake() {
    QStringList rows;
    // Code breaks the tie between rows on one seat, which keeps the order fixed when a before and
    // an after list are compared.
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code, Class, SeqNo, Name FROM StuNew ORDER BY Class, SeqNo, Code"));
    while (q.next())
      rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return rows;
  }
  // Gives the message of the program's own error, or an empty text when the action went through.
  // An exception of another type escapes and fails the case.
  QString refusal(const std::function<void()>& action) {
    try {
      action();
    } catch (const EQuorvelError& e) {
      return e.Message();
    }
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("new.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, NewStuID, StDateNY) VALUES (0, '100', ?)"), {QDate(2026, 1, 4)});
    // 1B sits before 1A in the standard's order only by code: positions say 1A first.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1B', 'Satu B', '1', 2, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1A', 'Satu A', '1', 1, 0)"));
    // The only closed class: it must be missing from the intake's classes, and its rows must
    // survive a re-assignment.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1C', 'Satu C', '1', 3, 1)"));
    exec(QStringLiteral("INSERT INTO ResultDef (Standard, ByGender) VALUES ('1', 0)"));
    // Differs from standard 1 on purpose of contrast: reading the wrong standard's row would show
    // as a gender order in intakeClasses.
    exec(QStringLiteral("INSERT INTO ResultDef (Standard, ByGender) VALUES ('2', 1)"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P1', 'FATHER', 1000)"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P2', 'MOTHER', 500)"));
  }
  void cleanupTestCase() {
    dm_.reset();
    recordstest::CloseSchool(school_);
  }
  void init() {
    msgs_.emplace();
    // Starts from an empty login each time, so a case that takes the supervisor flag away does not
    // affect the next one.
    session() = {};
    session().WorkDate = QDate::currentDate();
    session().Supervisor = true;
    session().UserCode = QStringLiteral("SUP");
    // Only students and intake rows are cleared; the classes, parents and result definitions of
    // initTestCase serve all the cases.
    for (const char* t : {"Student", "StuNew"}) exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Puts back the two settings that idSeries, reassign and reassignAllOrNothing change.
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID='100'"));
    exec(QStringLiteral("UPDATE ResultDef SET ByGender=0 WHERE Standard='1'"));
  }
  void cleanup() {
    // The module goes before the check, so a message raised while it closes counts too.
    dm_.reset();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));  // the module opens no box
    msgs_.reset();
  }

  // ---- The ID a new student is given.
  void idSeries_data() {
    QTest::addColumn<QString>("start");        // SYSCONFIG.NEWSTUID
    QTest::addColumn<QStringList>("intake");   // codes already in the intake (class 1B)
    QTest::addColumn<QStringList>("students"); // codes students hold
    QTest::addColumn<QStringList>("expected"); // the next two new students' IDs
    QTest::newRow("empty intake: the starting ID") << "2013001" << QStringList() << QStringList() << QStringList{"2013001", "2013002"};
    // The prefix stays and the number is padded to its old width: 0099 becomes 0100.
    QTest::newRow("digits keep their count") << "A0099" << QStringList() << QStringList() << QStringList{"A0099", "A0100"};
    // As text "99" is the highest and would lead to 100, which is taken; as a number 100 is, so
    // 101 comes next.
    QTest::newRow("numerically highest, not the text maximum")
        << "98" << QStringList{"98", "99", "100"} << QStringList() << QStringList{"101", "102"};
    // 100 is held, so the first new student gets 101; 102 is held as well, so the second gets 103.
    QTest::newRow("a former student's code is skipped")
        << "100" << QStringList() << QStringList{"100", "102"} << QStringList{"101", "103"};
    // The gap at 101 is not filled: the series goes on from 102.
    QTest::newRow("continues after the highest intake code") << "100" << QStringList{"100", "102"} << QStringList() << QStringList{"103", "104"};
    QTest::newRow("no starting ID: typed") << "" << QStringList() << QStringList() << QStringList{"", ""};
    // With a row in the intake the series follows that row and not the starting ID. X9 has one
    // digit and the count of digits is kept, so nothing can follow it.
    QTest::newRow("a series with no code left: typed") << "100" << QStringList{"X9"} << QStringList() << QStringList{"", ""};
  }
  void idSeries() {
    QFETCH(QString, start);
    QFETCH(QStringList, intake);
    QFETCH(QStringList, students);
    QFETCH(QStringList, expected);
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID=?"), {start});
    int seat = 0;
    // These rows sit in 1B while the new students join 1A, so the case also shows that the ID
    // series runs across classes.
    for (const QString& c : intake) addNew({c, QStringLiteral("1B"), ++seat, QStringLiteral("X") + c, {}});
    for (const QString& c : students) addStudent(c, 2020);
    openModule(QStringLiteral("1A"));
    // Each row is saved before the next is started, because the second ID depends on the first
    // being taken. A blank ID is cancelled instead, leaving the intake as it was for the second
    // try.
    for (const QString& want : expected) {
      fillNew(QStringLiteral("ANAK ") + want);
      QCOMPARE(fld("CODE").AsString(), want);
      if (want.isEmpty()) {
        dm_->tblStu->Cancel();
        continue;
      }
      QV_GUARD(dm_->tblStu->Post());
    }
  }

  // A typed ID a student already holds is saved as the next number nobody holds.
  void postSkipsStudentCodes() {
    // 500 belongs to a former student, 501 to a current one and 502 to an intake row, so 503 is
    // the first free number.
    addStudent(QStringLiteral("500"), 2019);
    addStudent(QStringLiteral("501"), 0);
    addNew({QStringLiteral("502"), QStringLiteral("1B"), 1, QStringLiteral("OTHER"), {}});
    openModule(QStringLiteral("1A"));
    fillNew(QStringLiteral("TYPED"));
    // The blanks around the code must not hide that it is 500.
    fld("CODE").SetValue(QStringLiteral(" 500 "));
    QV_GUARD(dm_->tblStu->Post());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Code FROM StuNew WHERE Name='TYPED'")).toString(), QStringLiteral("503"));
  }

  // Seat and starting date of a new row; the chosen class is required for add and edit.
  void newRowDefaults() {
    openModule(QStringLiteral("1B"));
    fillNew(QStringLiteral("FIRST"));
    QCOMPARE(fld("SEQNO").AsInteger(), 1);
    QCOMPARE(fld("CLASS").AsString(), QStringLiteral("1B"));
    QCOMPARE(fld("REGDATE").AsDate(), QDate(2026, 1, 4));  // the next year's starting date
    QCOMPARE(fld("HEALTHREM").AsString(), QStringLiteral("0000"));
    QCOMPARE(fld("GUARDTYPE").AsString(), QStringLiteral("B"));
    fld("REGDATE").SetValue(QDate(2026, 1, 11));
    QV_GUARD(dm_->tblStu->Post());
    fillNew(QStringLiteral("SECOND"));
    QCOMPARE(fld("SEQNO").AsInteger(), 2);
    QCOMPARE(fld("REGDATE").AsDate(), QDate(2026, 1, 11));  // the date saved last
    QV_GUARD(dm_->tblStu->Post());
    // After seat 1 is deleted the next row still takes the highest seat + 1.
    QVERIFY(dm_->tblStu->Locate(QStringLiteral("NAME"), QStringLiteral("FIRST")));
    // Only SECOND on seat 2 is left. Counting rows would give seat 2 again; the highest seat plus
    // one gives 3.
    QV_GUARD(dm_->tblStu->Delete());
    fillNew(QStringLiteral("THIRD"));
    QCOMPARE(fld("SEQNO").AsInteger(), 3);
    dm_->tblStu->Cancel();

    // An empty filter stands for no class chosen.
    dm_->SetClassFilter(QString());
    const QString msg = QStringLiteral("Please select a Class first before Add, Edit or Delete !");
    QCOMPARE(refusal([&] { dm_->tblStu->Append(); }), msg);
    dm_->tblStu->First();
    QCOMPARE(refusal([&] { dm_->tblStu->Edit(); }), msg);
    // The refused Edit must not leave the row in edit state.
    QVERIFY(!dm_->tblStu->IsEditing());
  }

  // With guardian type M the guardian's IC P2 becomes the mother's, though MICNO is never typed.
  // The income is that of both parents: 1000 + 500 = 1500.
  void familyDerived() {
    openModule(QStringLiteral("1A"));
    fillNew(QStringLiteral("FAMILY"));
    fld("GUARDTYPE").SetValue(QStringLiteral("M"));
    fld("GICNO").SetValue(QStringLiteral("P2"));
    fld("FICNO").SetValue(QStringLiteral("P1"));
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT FIcNo, MIcNo, GIcNo, Income FROM StuNew WHERE Name='FAMILY'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("P2"));
    QCOMPARE(q.value(3).toDouble(), 1500.0);
  }

  // ---- Re-assign every ID and seat.
  void reassign_data() {
    // 0 sorts by name alone, 1 puts boys first and 2 girls first.
    QTest::addColumn<int>("byGender");
    QTest::addColumn<QList<TIntakeRow>>("rows");
    QTest::addColumn<QStringList>("students");
    QTest::addColumn<QStringList>("expected");
    // Old codes that are final IDs of other rows, a code like the old class-and-seat temporary
    // one, and two rows of one class on the same seat.
    const QList<TIntakeRow> rows{{QStringLiteral("101"), QStringLiteral("1B"), 1, QStringLiteral("BOB"), QStringLiteral("M")},
                                 {QStringLiteral("1A2"), QStringLiteral("1A"), 1, QStringLiteral("ZUL"), QStringLiteral("M")},
                                 {QStringLiteral("100"), QStringLiteral("1A"), 2, QStringLiteral("MEI"), QStringLiteral("F")},
                                 {QStringLiteral("7"), QStringLiteral("1A"), 2, QStringLiteral("ALI"), QStringLiteral("M")},
                                 {QStringLiteral("1B1"), QStringLiteral("1B"), 9, QStringLiteral("ANN"), QStringLiteral("F")}};
    // ALI, MEI and ZUL of 1A take 100 to 102, then ANN and BOB of 1B take 103 and 104. MEI's new
    // ID 101 is BOB's old one, so writing final codes row by row could clash.
    QTest::newRow("by name, IDs run on across classes")
        << 0 << rows << QStringList()
        << QStringList{"100 1A 1 ALI", "101 1A 2 MEI", "102 1A 3 ZUL", "103 1B 1 ANN", "104 1B 2 BOB"};
    QTest::newRow("girls first") << 2 << rows << QStringList()
                                 << QStringList{"100 1A 1 MEI", "101 1A 2 ALI", "102 1A 3 ZUL", "103 1B 1 ANN", "104 1B 2 BOB"};
    // A student holds 101, so ZUL, second in 1A, gets 102 and the later IDs all move up by one.
    QTest::newRow("boys first, a student's code skipped")
        << 1 << rows << QStringList{"101"}
        << QStringList{"100 1A 1 ALI", "102 1A 2 ZUL", "103 1A 3 MEI", "104 1B 1 BOB", "105 1B 2 ANN"};
    // OLD keeps code 100 and seat 4. As that code stays in use, NEW gets 101 even though the
    // series starts at 100.
    QTest::newRow("a closed class keeps its rows")
        << 0 << QList<TIntakeRow>{{QStringLiteral("100"), QStringLiteral("1C"), 4, QStringLiteral("OLD"), {}},
                                  {QStringLiteral("X1"), QStringLiteral("1A"), 1, QStringLiteral("NEW"), {}}}
        << QStringList() << QStringList{"101 1A 1 NEW", "100 1C 4 OLD"};
  }
  void reassign() {
    QFETCH(int, byGender);
    QFETCH(QList<TIntakeRow>, rows);
    QFETCH(QStringList, students);
    QFETCH(QStringList, expected);
    exec(QStringLiteral("UPDATE ResultDef SET ByGender=? WHERE Standard='1'"), {byGender});
    for (const TIntakeRow& r : rows) addNew(r);
    for (const QString& c : students) addStudent(c, 0);
    openModule(QStringLiteral("1A"));
    int n = 0;
    QV_GUARD(n = dm_->ReassignIDs());
    QCOMPARE(intake(), expected);
    // The result counts the renumbered rows only: five in the first three cases, one of two where
    // a row sits in the closed class.
    QCOMPARE(n, int(rows.size()) - (QTest::currentDataTag() == QLatin1String("a closed class keeps its rows") ? 1 : 0));
    // The module shows the new numbers at once.
    dm_->tblStu->First();
    // Read from the dataset without a Refresh by the test, so ReassignIDs itself has to reload the
    // rows.
    QCOMPARE(dm_->tblStu->FieldValue(QStringLiteral("SEQNO")).toInt(), 1);
  }

  // A series that runs out part-way changes nothing; without the right nothing runs.
  void reassignAllOrNothing() {
    // Two digits leave only 98 and 99 for three rows, so the third has no code and the first two
    // must not be changed either.
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID='98'"));
    for (int i = 1; i <= 3; ++i) addNew({QStringLiteral("C%1").arg(i), QStringLiteral("1A"), i, QStringLiteral("N%1").arg(i), {}});
    const QStringList before = intake();
    openModule(QStringLiteral("1A"));
    QVERIFY(!refusal([&] { dm_->ReassignIDs(); }).isEmpty());
    QCOMPARE(intake(), before);

    // The series is long enough again, so from here only the missing right can stop the process.
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID='100'"));
    session().Supervisor = false;
    openModule(QStringLiteral("1A"));
    // 0x1F has the five lowest bits and lacks 0x20, the one bit that lets the process run further
    // down.
    dm_->tblStu->SetRightsProvider([] { return 0x1F; });
    bool refused = false;
    try {
      dm_->ReassignIDs();
    } catch (const ERightsError&) {
      refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(intake(), before);
    dm_->tblStu->SetRightsProvider([] { return 0x20; });
    QV_GUARD(dm_->ReassignIDs());
    QCOMPARE(intake().first(), QStringLiteral("100 1A 1 N1"));
  }

  // ---- The sort of one class's seats.
  void sortSeats_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("expected");  // names in seat order
    QTest::newRow("Student Name") << 0 << QStringList{"ALI", "BETTY", "CHONG", "DIANA"};
    // The IDs run against the names (ALI 104 to DIANA 101), so sorting by the wrong field gives a
    // visibly different list.
    QTest::newRow("Student ID") << 1 << QStringList{"DIANA", "CHONG", "BETTY", "ALI"};
    QTest::newRow("L->P; Student Name") << 2 << QStringList{"ALI", "CHONG", "BETTY", "DIANA"};
    QTest::newRow("P->L; Student Name") << 3 << QStringList{"BETTY", "DIANA", "ALI", "CHONG"};
    // Girls first, each group by ID: DIANA 101, BETTY 103, then CHONG 102, ALI 104.
    QTest::newRow("P->L; Student ID") << 5 << QStringList{"DIANA", "BETTY", "CHONG", "ALI"};
  }
  void sortSeats() {
    QFETCH(int, tag);
    QFETCH(QStringList, expected);
    // Two rows share seat 7 and seats 3 to 6 are unused; the sort must still end with seats 1 to
    // 4.
    addNew({QStringLiteral("104"), QStringLiteral("1A"), 7, QStringLiteral("ALI"), QStringLiteral("M")});
    addNew({QStringLiteral("103"), QStringLiteral("1A"), 7, QStringLiteral("BETTY"), QStringLiteral("F")});
    addNew({QStringLiteral("102"), QStringLiteral("1A"), 2, QStringLiteral("CHONG"), QStringLiteral("M")});
    addNew({QStringLiteral("101"), QStringLiteral("1A"), 1, QStringLiteral("DIANA"), QStringLiteral("F")});
    addNew({QStringLiteral("200"), QStringLiteral("1B"), 5, QStringLiteral("AAA"), QStringLiteral("M")});
    openModule(QStringLiteral("1A"));
    QCOMPARE(dm_->SortSeats(QStringLiteral("1A"), tag), 4);
    QStringList names;
    // Looks up each seat by number, so a seat left out would show as an empty name in the list.
    for (int i = 1; i <= 4; ++i)
      names << db().Scalar(QStringLiteral("SELECT Name FROM StuNew WHERE Class='1A' AND SeqNo=?"), {i}).toString();
    QCOMPARE(names, expected);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT SeqNo FROM StuNew WHERE Code='200'")).toInt(), 5);  // other classes untouched
  }

  // The class has no rows here, so the refusal comes from the login alone and not from the data.
  void sortNeedsSupervisor() {
    session().Supervisor = false;
    openModule(QStringLiteral("1A"));
    bool refused = false;
    try {
      dm_->SortSeats(QStringLiteral("1A"), 0);
    } catch (const ERightsError&) {
      refused = true;
    }
    QVERIFY(refused);
  }

  void intakeClasses() {
    openModule(QString());
    QCOMPARE(dm_->IntakeStandard(), QStringLiteral("1"));
    // 1A comes first by its position although 1B was inserted before it; the closed 1C is left
    // out.
    QCOMPARE(dm_->IntakeClasses(), (QStringList{QStringLiteral("1A"), QStringLiteral("1B")}));
    // Standard 1 has ByGender 0, so the order is by name with no gender part.
    QCOMPARE(dm_->ReassignOrder(), QStringLiteral(" ORDER BY Name"));
  }
};

QV_REGISTER_TEST(tst_NewDm)
#include "tst_NewDm.moc"
