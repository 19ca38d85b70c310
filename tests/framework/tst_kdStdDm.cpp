// The per-standard settings module: the default rows of a new school (once, in one
// transaction), the field checks on a grid edit and on a post, the DefTest bits, the closed flag
// of a test, the seat re-sort of a standard, and the "Generate ALL" copies, each of which leaves
// every table as it was when one of its writes fails.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

#include "framework/SeatNumbers.h"
#include "framework/kdStdDm.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
const QStringList kSettingsTables{"StdSubj", "TestFile", "GradeTbl", "TPGradeTbl", "GrdTblCc", "ResultDef",
                                  "NilamDef", "NilamRew", "Nilam2020Rew", "HeadCDef", "SegakGrd"};
}

class tst_kdStdDm : public QObject {
  Q_OBJECT

  std::unique_ptr<qvtest::School> school_;
  std::unique_ptr<TdmStdSub> dm_;

  DbConnection& db() { return *school_->main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  int num(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  QString text(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toString(); }
  void open() { dm_ = std::make_unique<TdmStdSub>(*school_->main); }

  // Every row of a table, in key order, as text.
  QString dump(const QString& table) {
    const TSchemaTable* t = FindSchemaTable(table);
    QString key = QString::fromLatin1(t->Key);
    QStringList rows;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key.replace(u';', u',')));
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
      rows << cells.join(u'|');
    }
    return rows.join(u'\n');
  }
  QStringList dumpAll() {
    QStringList all;
    for (const QString& t : kSettingsTables) all << dump(t);
    all << dump(QStringLiteral("Student"));
    return all;
  }
  // A table's rows of one standard as "key:from-to" (bands).
  QString bands(const QString& table, const QString& standard) {
    QStringList out;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Grade, MarkFrom, MarkTo FROM %1 WHERE Standard=? ORDER BY Grade").arg(table),
                               {standard});
    while (q.next()) out << q.value(0).toString() + u':' + q.value(1).toString() + u'-' + q.value(2).toString();
    return out.join(u' ');
  }
  // The band of one grade as "from/to".
  QString band(const QString& standard, const QString& grade) {
    QSqlQuery q = db().Execute("SELECT MarkFrom, MarkTo FROM GradeTbl WHERE Standard=? AND Grade=?", {standard, grade});
    return q.next() ? QString::number(q.value(0).toDouble()) + u'/' + QString::number(q.value(1).toDouble()) : QString();
  }
  void addStudent(const QString& code, const QString& name, const QString& sex, const QString& cls, int seq,
                  bool quit = false, int gYear = 0) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, QDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {code, name, sex, cls, seq, gYear, quit ? QVariant(QDate(2024, 3, 1)) : QVariant()});
  }
  void addClass(const QString& code, int pos, int closed = 0) {
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?)"),
         {code, code, code.left(1), pos, closed});
  }
  SqlTable* table(const QString& component) {
    for (SqlTable* t : dm_->SettingsTables())
      if (t->Name == component) return t;
    return nullptr;
  }

 private Q_SLOTS:
  void init() {
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_->main->Session.Supervisor = true;
  }
  void cleanup() {
    dm_.reset();
    school_.reset();
  }

  // ---- A new school gets its default rows once; a table that holds rows is left alone.
  void seeding() {
    // A school opened on a work date of January 2027: the head count's last year is 2026.
    school_->main->Session.WorkDate = QDate(2027, 1, 15);
    for (const QString& t : kSettingsTables) QCOMPARE(num(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0);
    open();
    const QList<std::pair<QString, int>> expected{{"StdSubj", 0},  {"TestFile", 36}, {"GradeTbl", 36}, {"TPGradeTbl", 36},
                                                  {"GrdTblCc", 30}, {"ResultDef", 6}, {"NilamDef", 6}, {"NilamRew", 24},
                                                  {"Nilam2020Rew", 30}, {"HeadCDef", 6}, {"SegakGrd", 0}};
    for (const auto& [t, n] : expected) QCOMPARE(num(QStringLiteral("SELECT COUNT(*) FROM ") + t), n);
    QCOMPARE(num("SELECT COUNT(*) FROM ResultDef WHERE PassLev=40 AND PassLevTP=3 AND DefTest=0 AND PassGrd IS NULL"), 6);
    QCOMPARE(num("SELECT COUNT(*) FROM GradeTbl WHERE MarkFrom=0 AND MarkTo=0 AND Grade BETWEEN 'A' AND 'F'"), 36);
    QCOMPARE(num("SELECT COUNT(*) FROM TestFile WHERE TestNo BETWEEN 1 AND 6 AND Closed=0 AND Percent=0"), 36);
    QCOMPARE(num("SELECT COUNT(*) FROM GrdTblCc WHERE Grade='F'"), 0);
    QCOMPARE(num("SELECT COUNT(*) FROM NilamRew WHERE Prize IN ('1G','2P','3E','4N')"), 24);
    QCOMPARE(num("SELECT COUNT(*) FROM Nilam2020Rew WHERE Prize IN ('1B','2B','3B','4B','5B')"), 30);
    QCOMPARE(num("SELECT COUNT(*) FROM HeadCDef WHERE TestNo='S2' AND ATI1='T1' AND ATI2='T2' AND ATI3='T4' AND "
                 "ATI4='T5' AND LastYear=?", {2026}),
             6);
    QVERIFY(!db().InTransaction());
    // The shared copies show them at once.
    QCOMPARE(school_->main->tblTest->RecordCount(), 36);
    QCOMPARE(school_->main->tblResult->RecordCount(), 6);

    // Opening again writes nothing; an emptied table alone is seeded again.
    exec("UPDATE ResultDef SET PassLev=55 WHERE Standard='1'");
    exec("DELETE FROM TestFile WHERE Standard='6' AND TestNo=6");
    exec("DELETE FROM GradeTbl");
    dm_.reset();
    open();
    QCOMPARE(num("SELECT COUNT(*) FROM GradeTbl"), 36);
    QCOMPARE(num("SELECT COUNT(*) FROM TestFile"), 35);
    QCOMPARE(num("SELECT PassLev FROM ResultDef WHERE Standard='1'"), 55);
    QCOMPARE(num("SELECT COUNT(*) FROM ResultDef"), 6);
  }

  // The default rows go in one transaction: a failing row leaves every table empty.
  void seedingFailure() {
    exec("CREATE EXCEPTION E_SEED 'no'");
    exec("CREATE TRIGGER T_SEED FOR HeadCDef BEFORE INSERT AS BEGIN IF (NEW.Standard = '4') THEN EXCEPTION E_SEED; END");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, open());
    QVERIFY(!db().InTransaction());
    for (const QString& t : kSettingsTables) QCOMPARE(num(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0);
  }

  // The same on both engines: the seeding, a failing copy rolled back whole, a re-sort.
  void bothEngines_data() { qvtest::AddDbModes(); }
  void bothEngines() {
    school_.reset();  // one school at a time
    QV_TEST_SCHOOL(other);
    other.main->Session.Supervisor = true;
    DbConnection& odb = *other.main->db;
    TdmStdSub dm(*other.main);
    QCOMPARE(odb.Scalar("SELECT COUNT(*) FROM GradeTbl").toInt(), 36);
    odb.ExecuteNonQuery("UPDATE GradeTbl SET MarkTo=5 WHERE Standard='2'");
    odb.ExecuteNonQuery("CREATE EXCEPTION E_GEN2 'no'");
    odb.ExecuteNonQuery("CREATE TRIGGER T_GEN2 FOR GradeTbl BEFORE UPDATE AS BEGIN IF (NEW.Standard = '6') THEN EXCEPTION E_GEN2; END");
    dm.SetStandard("2");
    QStringList progress;
    dm.OnProgress = [&](int percent, const QString& text) { progress << QString::number(percent) + u' ' + text; };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.GenerateAllGrades());
    QVERIFY(!odb.InTransaction());
    QCOMPARE(odb.Scalar("SELECT COUNT(*) FROM GradeTbl WHERE MarkTo=5").toInt(), 6);
    QCOMPARE(progress.first(), QStringLiteral("0 Standard 3"));
    odb.ExecuteNonQuery("DROP TRIGGER T_GEN2");
    progress.clear();
    QV_GUARD(dm.GenerateAllGrades());
    QCOMPARE(odb.Scalar("SELECT COUNT(*) FROM GradeTbl WHERE MarkTo=5").toInt(), 30);
    QCOMPARE(progress.size(), 5);  // standards 3 to 6, then done
    QCOMPARE(progress.last(), QStringLiteral("100 "));

    odb.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('2A', '2A', '2', 1, 0)");
    for (const char* code : {"K3", "K1", "K2"})
      odb.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES (?, ?, '2A', 0, 0)", {code, code});
    QV_GUARD(dm.tblResult->Edit());
    dm.tblResult->FieldByName("MAINORDER").SetValue(1);
    QV_GUARD(dm.ResortStudents());
    QCOMPARE(odb.Scalar("SELECT LIST(Code, ' ') FROM (SELECT Code FROM Student ORDER BY SeqNo)").toString(),
             QStringLiteral("K1 K2 K3"));
  }

  // ---- The DefTest bits change only while the result row is edited.
  void defTestBits() {
    open();
    dm_->SetStandard("2");
    QCOMPARE(dm_->tblResult->RecordCount(), 1);
    Field& def = dm_->tblResult->FieldByName("DEFTEST");
    QV_GUARD(dm_->SetDefTestBit(0, true));
    QCOMPARE(def.AsInteger(), 0);
    QV_GUARD(dm_->tblResult->Edit());
    for (int bit : {0, 6, 18}) QV_GUARD(dm_->SetDefTestBit(bit, true));
    QCOMPARE(def.AsInteger(), 262209);
    QV_GUARD(dm_->SetDefTestBit(6, false));
    QCOMPARE(def.AsInteger(), 262145);
    QV_GUARD(dm_->tblResult->Post());
    QV_GUARD(dm_->SetDefTestBit(25, true));  // browse again: nothing
    QCOMPARE(num("SELECT DefTest FROM ResultDef WHERE Standard='2'"), 262145);
    QVERIFY(school_->main->tblResult->Locate("STANDARD", "2"));
    QCOMPARE(school_->main->tblResult->FieldValue("DEFTEST").toInt(), 262145);
    QCOMPARE(num("SELECT SUM(DefTest) FROM ResultDef WHERE Standard<>'2'"), 0);
  }

  // ---- Toggling a test's closed flag twice restores it; closed shows "Yes".
  void toggleTestClosed() {
    open();
    dm_->SetStandard("4");
    QVERIFY(dm_->tblTest->Locate("STANDARD;TESTNO", QVariantList{"4", 2}));
    QV_GUARD(dm_->ToggleTestClosed());
    QCOMPARE(num("SELECT Closed FROM TestFile WHERE Standard='4' AND TestNo=2"), 1);
    QCOMPARE(dm_->tblTest->FieldByName("TESTNO").AsInteger(), 2);
    QCOMPARE(dm_->tblTest->FieldByName("CLOSED").DisplayText(), QStringLiteral("Yes"));
    QVERIFY(school_->main->tblTest->Locate("STANDARD;TESTNO", QVariantList{"4", 2}));
    QCOMPARE(school_->main->tblTest->FieldValue("CLOSED").toInt(), 1);
    QV_GUARD(dm_->ToggleTestClosed());
    QCOMPARE(num("SELECT Closed FROM TestFile WHERE Standard='4' AND TestNo=2"), 0);
    QCOMPARE(dm_->tblTest->FieldByName("CLOSED").DisplayText(), QString());
    QCOMPARE(num("SELECT SUM(Closed) FROM TestFile"), 0);
  }

  // ---- Keys are typed only in a new row; a new row takes the standard (and fitness test) shown.
  void keysAndNewRows() {
    open();
    dm_->SetStandard("5");
    dm_->SetSegakTest("NTB");
    QVERIFY(dm_->tblGrade->FieldByName("GRADE").ReadOnly);
    QV_GUARD(dm_->tblGrade->Edit());
    QVERIFY_THROWS_EXCEPTION(EDatasetError, dm_->tblGrade->FieldByName("GRADE").SetValue("Z"));
    QVERIFY_THROWS_EXCEPTION(EDatasetError, dm_->tblGrade->FieldByName("STANDARD").SetValue("1"));
    dm_->tblGrade->Cancel();
    QV_GUARD(dm_->tblSegkG->Append());
    QCOMPARE(dm_->tblSegkG->FieldByName("STANDARD").AsString(), QStringLiteral("5"));
    QCOMPARE(dm_->tblSegkG->FieldByName("SG_TYP").AsString(), QStringLiteral("NTB"));
    QV_GUARD(dm_->tblSegkG->FieldByName("GRADE").SetValue("A"));
    QV_GUARD(dm_->tblSegkG->Post());
    QVERIFY(dm_->tblSegkG->FieldByName("GRADE").ReadOnly);
    QCOMPARE(dm_->tblSegkG->RecordCount(), 1);
    dm_->SetSegakTest("TKT");
    QCOMPARE(dm_->tblSegkG->RecordCount(), 0);
    QCOMPARE(school_->main->tblSegkG->RecordCount(), 1);
    // Every table shows the standard chosen.
    for (SqlTable* t : dm_->SettingsTables())
      for (t->First(); !t->Eof(); t->Next()) QCOMPARE(t->FieldByName("STANDARD").AsString(), QStringLiteral("5"));
    QCOMPARE(dm_->tblTest->RecordCount(), 6);
    // A row its checks refuse keeps the standard shown.
    QV_GUARD(dm_->tblResult->Edit());
    {
      Field& f = dm_->tblResult->FieldByName("PASSLEVTP");
      auto check = std::move(f.OnValidate);
      f.OnValidate = nullptr;
      f.SetValue(9);
      f.OnValidate = std::move(check);
    }
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm_->SetStandard("2"));
    QCOMPARE(dm_->Standard(), QStringLiteral("5"));
    QVERIFY(dm_->tblResult->Filtered() && dm_->tblResult->IsEditing());
    dm_->tblResult->Cancel();
    QCOMPARE(dm_->tblResult->FieldByName("STANDARD").AsString(), QStringLiteral("5"));
  }

  // ---- Every check refuses with its message, on a grid edit and on a post; the row stays in
  // edit and nothing is written.
  void validators_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("locate");    // "FIELD=value" of the row to edit; empty: a new row
    QTest::addColumn<QStringList>("setup");  // "FIELD=value" set first (and accepted)
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString big = QStringLiteral("Value cannot greater than 100! ");
    QTest::newRow("subject blank") << "tblStd" << "" << QStringList{"SUBTYPE=M"} << "SUBJECT" << "" << "Code Cannot Be Blank !";
    QTest::newRow("subject unknown") << "tblStd" << "" << QStringList{"SUBTYPE=M"} << "SUBJECT" << "ZZ" << "Code ZZ Not Found !";
    QTest::newRow("subject twice") << "tblStd" << "" << QStringList{"SUBTYPE=M"} << "SUBJECT" << "BM" << "Record Already Exist !";
    QTest::newRow("type blank") << "tblStd" << "SUBJECT=BM" << QStringList{} << "SUBTYPE" << "" << "Type Cannot Be Blank !";
    QTest::newRow("calc on grade") << "tblStd" << "SUBJECT=PJ" << QStringList{} << "CALC" << "1"
                                   << "Grade Subject cannot be calculate ! ";
    QTest::newRow("top without calc") << "tblStd" << "SUBJECT=PJ" << QStringList{} << "TOPSUBJ" << "1"
                                      << "Only calculate subject allow ! ";
    // The type alone is fine: the row with it is not.
    QTest::newRow("grade after calc") << "tblStd" << "SUBJECT=BM" << QStringList{} << "SUBTYPE" << "G"
                                      << "post:Grade Subject cannot be calculate ! ";
    QTest::newRow("test twice") << "tblTest" << "" << QStringList{} << "TESTNO" << "2" << "Record Already Exist !";
    QTest::newRow("test blank") << "tblTest" << "" << QStringList{} << "TESTNO" << "" << "Test # Must Have A Value !";
    QTest::newRow("grade twice") << "tblGrade" << "" << QStringList{} << "GRADE" << "C" << "Record Already Exist !";
    QTest::newRow("cc grade twice") << "tblGradeCc" << "" << QStringList{} << "GRADE" << "E" << "Record Already Exist !";
    QTest::newRow("prize twice") << "tblNilamRew" << "" << QStringList{} << "PRIZE" << "2P" << "Record Already Exist !";
    QTest::newRow("fitness grade twice") << "tblSegkG" << "" << QStringList{} << "GRADE" << "B" << "Record Already Exist !";
    QTest::newRow("pass mark 101") << "tblResult" << "STANDARD=3" << QStringList{} << "PASSLEV" << "101" << big;
    QTest::newRow("pass mark -1") << "tblResult" << "STANDARD=3" << QStringList{} << "PASSLEV" << "-1"
                                  << "Value cannot smaller 0! ";
    QTest::newRow("pass TP 0") << "tblResult" << "STANDARD=3" << QStringList{} << "PASSLEVTP" << "0" << "Value must from 1 to 6 ! ";
    QTest::newRow("pass TP 7") << "tblResult" << "STANDARD=3" << QStringList{} << "PASSLEVTP" << "7" << "Value must from 1 to 6 ! ";
    QTest::newRow("default rate unchecked") << "tblHeadCDef" << "STANDARD=3" << QStringList{} << "UPSRMSR" << "101" << "";
    QTest::newRow("pass rate 101") << "tblHeadCDef" << "STANDARD=3" << QStringList{} << "UPSRMPR" << "101" << big;
    QTest::newRow("A+B+C over pass") << "tblHeadCDef" << "STANDARD=3"
                                     << QStringList{"UPSRC1PR=100", "UPSRC1AR=50", "UPSRC1BR=30"} << "UPSRC1CR" << "30"
                                     << "A+B+C% cannot greater than Pass%! ";
    QTest::newRow("pass below A+B+C") << "tblHeadCDef" << "STANDARD=3"
                                      << QStringList{"UPSREPR=90", "UPSREAR=40", "UPSREBR=30", "UPSRECR=20"} << "UPSREPR"
                                      << "80" << "A+B+C% cannot greater than Pass%! ";
  }
  void validators() {
    QFETCH(QString, component);
    QFETCH(QString, locate);
    QFETCH(QStringList, setup);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const bool postOnly = message.startsWith(QStringLiteral("post:"));
    if (postOnly) message = message.mid(5);
    exec("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')");
    exec("INSERT INTO Subject (Code, Description) VALUES ('PJ', 'Pendidikan Jasmani')");
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj) VALUES ('3', 'BM', 'M', 1, 0)");
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj) VALUES ('3', 'PJ', 'G', 0, 0)");
    exec("INSERT INTO SegakGrd (SG_Typ, Standard, Grade) VALUES ('NTB', '3', 'B')");
    open();
    dm_->SetStandard("3");
    dm_->SetSegakTest("NTB");
    SqlTable* t = table(component);
    QVERIFY(t);
    const QStringList before = dumpAll();

    auto begin = [&] {
      if (locate.isEmpty()) {
        t->Append();
      } else {
        const QStringList kv = locate.split(u'=');
        QVERIFY(t->Locate(kv[0], kv[1]));
        t->Edit();
      }
      for (const QString& s : setup) {
        const QStringList kv = s.split(u'=');
        t->FieldByName(kv[0]).SetValue(kv[1]);
      }
    };

    // A grid edit: the value is refused and the field keeps what it had.
    QV_GUARD(begin());
    Field& f = t->FieldByName(field);
    const QVariant old = f.Value();
    if (message.isEmpty()) {
      QV_GUARD(f.SetValue(value));
      QV_GUARD(t->Post());
      return;
    }
    if (postOnly) {
      QV_GUARD(f.SetValue(value));
      try {
        t->Post();
        QFAIL("the row was posted");
      } catch (const EQuorvelError& e) {
        QCOMPARE(e.Message(), message);
      }
      QVERIFY(t->IsEditing());
      t->Cancel();
      QCOMPARE(dumpAll(), before);
      return;
    }
    try {
      f.SetValue(value);
      QFAIL("the value was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
    QCOMPARE(f.Value(), old);
    t->Cancel();

    // A post: the same check refuses the row (the value got in past its field check, as a
    // value typed before another field changed does).
    QV_GUARD(begin());
    {
      auto check = std::move(f.OnValidate);
      f.OnValidate = nullptr;
      f.SetValue(value);
      f.OnValidate = std::move(check);
    }
    try {
      t->Post();
      QFAIL("the row was posted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
    QVERIFY(t->IsEditing());
    QCOMPARE(f.AsString(), value);
    t->Cancel();
    QCOMPARE(dumpAll(), before);
    QVERIFY(!db().InTransaction());
  }

  // A row without a standard is refused before its other checks.
  void standardRequired() {
    open();
    QV_GUARD(dm_->tblGrade->Append());
    dm_->tblGrade->FieldByName("GRADE").SetValue("G");
    try {
      dm_->tblGrade->Post();
      QFAIL("posted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Standard must have a value !"));
    }
    dm_->tblGrade->Cancel();
  }

  // The grade counts of a paper group give its total; "Use Current Year" off clears "Allow Edit".
  void headCountDerived() {
    open();
    dm_->SetStandard("6");
    QV_GUARD(dm_->tblHeadCDef->Edit());
    const QList<std::pair<const char*, int>> counts{{"UPSRMA", 3}, {"UPSRMB", 5}, {"UPSRMC", 7}, {"UPSRMD", 2}, {"UPSRME", 1}};
    for (const auto& [fld, n] : counts) dm_->tblHeadCDef->FieldByName(fld).SetValue(n);
    QCOMPARE(dm_->tblHeadCDef->FieldByName("UPSRMT").AsInteger(), 18);
    dm_->tblHeadCDef->FieldByName("CANEDIT").SetValue(1);
    dm_->tblHeadCDef->FieldByName("USECURY").SetValue(0);
    QCOMPARE(dm_->tblHeadCDef->FieldByName("CANEDIT").AsInteger(), 0);
    QV_GUARD(dm_->tblHeadCDef->Post());
    QCOMPARE(num("SELECT UPSRMT FROM HeadCDef WHERE Standard='6'"), 18);
  }

  // ---- Seat re-sort of a standard by its result row: boys first by name, then those who quit,
  // in every open class; other standards untouched; numbers past 99.
  void resortStudents() {
    addClass("3A", 1);
    addClass("3B", 2);
    addClass("3C", 3, 1);  // closed
    addClass("4A", 1);
    // code, name, sex, quit
    addStudent("A1", "ZUL", "M", "3A", 7);
    addStudent("A2", "AMY", "F", "3A", 6);
    addStudent("A3", "BADRUL", "M", "3A", 5);
    addStudent("A4", "CINDY", "F", "3A", 4);
    addStudent("A5", "ALI", "M", "3A", 3, true);
    addStudent("A6", "AISYAH", "F", "3A", 2, true);
    addStudent("A7", "OLD", "M", "3A", 9, false, 2020);
    addStudent("C1", "CLOSED", "M", "3C", 4);
    addStudent("D1", "FOURTH", "M", "4A", 8);
    for (int i = 0; i < 120; ++i) addStudent(QStringLiteral("B%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("N%1").arg(999 - i), "M", "3B", 1);
    open();
    dm_->SetStandard("3");
    QV_GUARD(dm_->tblResult->Edit());
    dm_->tblResult->FieldByName("BYGENDER").SetValue(1);
    dm_->tblResult->FieldByName("MAINORDER").SetValue(0);
    bool ok = false;
    QV_GUARD(ok = dm_->ResortStudents());
    QVERIFY(ok);
    QCOMPARE(dm_->tblResult->State(), DataSetState::Browse);
    QCOMPARE(num("SELECT ByGender FROM ResultDef WHERE Standard='3'"), 1);
    QStringList order;
    QSqlQuery q = db().Execute("SELECT Code, SeqNo FROM Student WHERE Class='3A' AND GYear=0 ORDER BY SeqNo");
    for (int n = 1; q.next(); ++n) {
      QCOMPARE(q.value(1).toInt(), n);
      order << q.value(0).toString();
    }
    QCOMPARE(order.join(u' '), QStringLiteral("A3 A1 A2 A4 A5 A6"));
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='A7'"), 0);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='C1'"), 0);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='D1'"), 8);
    QCOMPARE(num("SELECT MAX(SeqNo) FROM Student WHERE Class='3B'"), 120);
    QCOMPARE(num("SELECT COUNT(DISTINCT SeqNo) FROM Student WHERE Class='3B'"), 120);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='B119'"), 1);  // N880 is first by name
    QVERIFY(!db().InTransaction());

    // Only a supervisor or the service user re-sorts.
    school_->main->Session.Supervisor = false;
    QV_GUARD(dm_->tblResult->Edit());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->ResortStudents());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->GenerateAllSortOrder());
    dm_->tblResult->Cancel();
  }

  // A failing write leaves every seat number as it was.
  void resortFailure() {
    addClass("3A", 1);
    addStudent("A1", "ZUL", "M", "3A", 7);
    addStudent("A2", "AMY", "F", "3A", 6);
    exec("CREATE EXCEPTION E_SEQ 'no'");
    exec("CREATE TRIGGER T_SEQ FOR Student BEFORE UPDATE AS BEGIN IF (OLD.Code = 'A2' AND NEW.SeqNo > 0) THEN EXCEPTION E_SEQ; END");
    open();
    dm_->SetStandard("3");
    QV_GUARD(dm_->tblResult->Edit());
    dm_->tblResult->FieldByName("MAINORDER").SetValue(1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->ResortStudents());
    QVERIFY(!db().InTransaction());
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='A1'"), 7);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='A2'"), 6);
    QCOMPARE(dm_->tblResult->State(), DataSetState::Edit);
    dm_->tblResult->Cancel();
    QCOMPARE(num("SELECT MainOrder FROM ResultDef WHERE Standard='3'"), 0);
  }

  // The order clause of every sort choice.
  void seatOrderClause() {
    QCOMPARE(SeatOrderClause(0, 0), QStringLiteral(" ORDER BY Name"));
    QCOMPARE(SeatOrderClause(0, 1), QStringLiteral(" ORDER BY Code"));
    QCOMPARE(SeatOrderClause(1, 0), QStringLiteral(" ORDER BY Sex DESC, Name"));
    QCOMPARE(SeatOrderClause(1, 2), QStringLiteral(" ORDER BY Sex DESC, Code"));
    QCOMPARE(SeatOrderClause(2, 0), QStringLiteral(" ORDER BY Sex, Name"));
    QCOMPARE(SeatOrderClause(2, 1), QStringLiteral(" ORDER BY Sex, Code"));
    QCOMPARE(SeatOrderClause(3, 0), QString());
  }

  // ---- Generate ALL.
  void generateAllGrades() {
    open();
    const QStringList g{"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
      exec("UPDATE GradeTbl SET MarkFrom=?, MarkTo=? WHERE Standard='3' AND Grade=?", {80 - i * 15, 100 - i * 15, g[i]});
      exec("UPDATE GradeTbl SET MarkFrom=?, MarkTo=? WHERE Standard IN ('1','2') AND Grade=?", {i, i + 1, g[i]});
    }
    exec("DELETE FROM GradeTbl WHERE Standard='5' AND Grade IN ('B','F')");
    const QString one = bands("GradeTbl", "1"), two = bands("GradeTbl", "2"), three = bands("GradeTbl", "3");
    dm_->SetStandard("3");
    dm_->tblGrade->Refresh();
    QV_GUARD(dm_->GenerateAllGrades());
    for (const char* s : {"4", "5", "6"}) QCOMPARE(bands("GradeTbl", s), three);
    QCOMPARE(bands("GradeTbl", "1"), one);
    QCOMPARE(bands("GradeTbl", "2"), two);
    QCOMPARE(bands("GradeTbl", "3"), three);
    QCOMPARE(dm_->tblGrade->RecordCount(), 6);  // the standard shown again
    QVERIFY(dm_->tblGrade->Filtered());
    QVERIFY(!db().InTransaction());
  }

  // Grade F: only the standards without it get the band -999 to -999, then the copy; a
  // standard 1 without F beside another standard with F no longer stops the copy.
  void generateAllGradesFBand() {
    open();
    exec("DELETE FROM GradeTbl WHERE Grade='F' AND Standard<>'2'");
    exec("UPDATE GradeTbl SET MarkFrom=1, MarkTo=9 WHERE Grade='F' AND Standard='2'");
    exec("UPDATE GradeTbl SET MarkFrom=50, MarkTo=100 WHERE Grade='A' AND Standard='4'");
    dm_->SetStandard("4");
    dm_->tblGrade->Refresh();
    QV_GUARD(dm_->GenerateAllGrades());
    QCOMPARE(band("1", "F"), QStringLiteral("-999/-999"));
    QCOMPARE(band("2", "F"), QStringLiteral("1/9"));
    for (const char* s : {"3", "4", "5", "6"}) QCOMPARE(band(s, "F"), QStringLiteral("-999/-999"));
    QCOMPARE(bands("GradeTbl", "6"), bands("GradeTbl", "4"));
    QCOMPARE(num("SELECT MarkTo FROM GradeTbl WHERE Standard='5' AND Grade='A'"), 100);
    QCOMPARE(num("SELECT MarkTo FROM GradeTbl WHERE Standard='3' AND Grade='A'"), 0);
  }

  // Tests: every standard, tests 1-8, the source's description and percent, none closed.
  void generateAllTests() {
    open();
    for (int n = 1; n <= 6; ++n)
      exec("UPDATE TestFile SET TDesc=?, Percent=? WHERE Standard='3' AND TestNo=?", {QStringLiteral("UJIAN %1").arg(n), n * 5, n});
    exec("UPDATE TestFile SET Closed=1, TDesc='X' WHERE Standard IN ('1','6') AND TestNo=2");
    dm_->SetStandard("3");
    QV_GUARD(dm_->GenerateAllTests());
    QCOMPARE(num("SELECT COUNT(*) FROM TestFile"), 48);
    QCOMPARE(num("SELECT SUM(Closed) FROM TestFile"), 0);
    for (const char* s : {"1", "2", "3", "4", "5", "6"}) {
      QCOMPARE(text("SELECT TDesc FROM TestFile WHERE Standard=? AND TestNo=2", {s}), QStringLiteral("UJIAN 2"));
      QCOMPARE(num("SELECT Percent FROM TestFile WHERE Standard=? AND TestNo=6", {s}), 30);
      QCOMPARE(text("SELECT TDesc FROM TestFile WHERE Standard=? AND TestNo=7", {s}), QStringLiteral("SEMESTER 1"));
      QCOMPARE(text("SELECT TDesc FROM TestFile WHERE Standard=? AND TestNo=8", {s}), QStringLiteral("SEMESTER 2"));
    }
  }

  // Result defaults leave PassGrd, MainOrder and ByGender; book ranges leave the mark ranges;
  // fitness bands only of the chosen test; head count with rates the target's pass rate would
  // have refused field by field.
  void generateAllCopies() {
    open();
    exec("UPDATE ResultDef SET DefTest=7, PassLev=45, PassLevTP=4, MaxDays_S=9, PassGrd='AB', MainOrder=1, ByGender=2 "
         "WHERE Standard='2'");
    exec("UPDATE ResultDef SET PassGrd='ABC', MainOrder=0, ByGender=1 WHERE Standard='5'");
    exec("UPDATE NilamRew SET JFrom=10, JTo=20, RFrom=30, RTo=40 WHERE Standard='2'");
    exec("UPDATE NilamRew SET RFrom=1, RTo=2 WHERE Standard='4'");
    exec("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES ('NTB', '2', 'A', 1, 2, 3, 4)");
    exec("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES ('TKT', '2', 'A', 5, 6, 7, 8)");
    exec("UPDATE HeadCDef SET UPSRMAR=50, UPSRMBR=30, UPSRMCR=10, UPSRMPR=100, UPSRMA=4, UPSRMT=4, UseCurY=1, "
         "TOVMAR=77, LastYear=2019 WHERE Standard='2'");
    dm_->SetStandard("2");
    dm_->SetSegakTest("NTB");
    QV_GUARD(dm_->GenerateAllResultDef());
    QV_GUARD(dm_->GenerateAllNilamRewards("J"));
    QV_GUARD(dm_->GenerateAllSegakGrades());
    QV_GUARD(dm_->GenerateAllHeadCountDef());
    for (const char* s : {"3", "4", "5", "6"}) {
      QCOMPARE(text("SELECT DefTest || '/' || PassLev || '/' || PassLevTP || '/' || MaxDays_S FROM ResultDef WHERE Standard=?", {s}),
               QStringLiteral("7/45/4/9"));
      QCOMPARE(text("SELECT JFrom || '/' || JTo FROM NilamRew WHERE Standard=? AND Prize='3E'", {s}), QStringLiteral("10/20"));
      QCOMPARE(text("SELECT MFrom || '/' || FTo FROM SegakGrd WHERE SG_Typ='NTB' AND Standard=? AND Grade='A'", {s}),
               QStringLiteral("1/4"));
      QCOMPARE(text("SELECT UPSRMAR || '/' || UPSRMPR || '/' || UPSRMT || '/' || LastYear FROM HeadCDef WHERE Standard=?", {s}),
               QStringLiteral("50/100/4/2019"));
      // Not copied: as the untouched standard 1 has them.
      for (const char* col : {"TOVMAR", "UseCurY"})
        QCOMPARE(db().Scalar(QStringLiteral("SELECT %1 FROM HeadCDef WHERE Standard=?").arg(col), {s}),
                 db().Scalar(QStringLiteral("SELECT %1 FROM HeadCDef WHERE Standard='1'").arg(col)));
    }
    QCOMPARE(num("SELECT COUNT(*) FROM SegakGrd WHERE Standard>'2' AND SG_Typ='NTB'"), 20);
    QCOMPARE(num("SELECT COUNT(*) FROM SegakGrd WHERE SG_Typ='TKT'"), 1);
    QCOMPARE(text("SELECT PassGrd || '/' || MainOrder || '/' || ByGender FROM ResultDef WHERE Standard='5'"), QStringLiteral("ABC/0/1"));
    QCOMPARE(text("SELECT RFrom || '/' || RTo FROM NilamRew WHERE Standard='4' AND Prize='1G'"), QStringLiteral("1/2"));
    QCOMPARE(text("SELECT PassLev FROM ResultDef WHERE Standard='1'"), QStringLiteral("40"));
    // Marks ranges too, with the other kind.
    QV_GUARD(dm_->GenerateAllNilamRewards("R"));
    QCOMPARE(text("SELECT RFrom || '/' || RTo FROM NilamRew WHERE Standard='4' AND Prize='1G'"), QStringLiteral("30/40"));
  }

  // The sort order of this standard and those above, each re-sorted.
  void generateAllSortOrder() {
    addClass("3A", 1);
    addClass("5A", 1);
    addClass("2A", 1);
    addStudent("A1", "ZUL", "M", "3A", 1);
    addStudent("A2", "AMY", "F", "3A", 2);
    addStudent("E1", "ZUL", "M", "5A", 1);
    addStudent("E2", "AMY", "F", "5A", 2);
    addStudent("F1", "ZUL", "M", "2A", 1);
    addStudent("F2", "AMY", "F", "2A", 2);
    open();
    exec("UPDATE ResultDef SET ByGender=2, MainOrder=0 WHERE Standard='3'");
    dm_->SetStandard("3");
    QV_GUARD(dm_->GenerateAllSortOrder());
    QCOMPARE(num("SELECT COUNT(*) FROM ResultDef WHERE ByGender=2 AND Standard>='3'"), 4);
    QCOMPARE(num("SELECT COUNT(*) FROM ResultDef WHERE ByGender=0"), 2);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='A2'"), 1);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='E2'"), 1);
    QCOMPARE(num("SELECT SeqNo FROM Student WHERE Code='F2'"), 2);
  }

  // Any operation whose write fails leaves every table as it was (and the seat numbers).
  void generateAllFailure_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    for (const auto& [op, t] : QList<std::pair<const char*, const char*>>{{"Tests", "TestFile"},
                                                                          {"Grades", "GradeTbl"},
                                                                          {"TPGrades", "TPGradeTbl"},
                                                                          {"CcGrades", "GrdTblCc"},
                                                                          {"ResultDef", "ResultDef"},
                                                                          {"SortOrder", "ResultDef"},
                                                                          {"NilamDef", "NilamDef"},
                                                                          {"NilamRewardsJ", "NilamRew"},
                                                                          {"NilamRewardsR", "NilamRew"},
                                                                          {"Nilam2020Rewards", "Nilam2020Rew"},
                                                                          {"HeadCountDef", "HeadCDef"},
                                                                          {"SegakGrades", "SegakGrd"}})
      QTest::newRow(op) << QString::fromLatin1(op) << QString::fromLatin1(t);
  }
  void generateAllFailure() {
    QFETCH(QString, operation);
    QFETCH(QString, table);
    addClass("3A", 1);
    addClass("4A", 1);
    addStudent("A1", "ZUL", "M", "3A", 5);
    addStudent("A2", "AMY", "F", "3A", 6);
    addStudent("D1", "ZUL", "M", "4A", 5);
    addStudent("D2", "AMY", "F", "4A", 6);
    open();
    // Source values that differ from the targets', so every operation writes.
    exec("UPDATE TestFile SET TDesc='T', Percent=10 WHERE Standard='3'");
    exec("DELETE FROM GradeTbl WHERE Grade='F' AND Standard IN ('1','6')");
    exec("UPDATE GradeTbl SET MarkTo=5 WHERE Standard='3'");
    exec("UPDATE TPGradeTbl SET MarkTo=5 WHERE Standard='3'");
    exec("UPDATE GrdTblCc SET MarkTo=5 WHERE Standard='3'");
    exec("UPDATE ResultDef SET PassLev=50, MainOrder=1, ByGender=1 WHERE Standard='3'");
    exec("UPDATE NilamDef SET PageTot=9 WHERE Standard='3'");
    exec("UPDATE NilamRew SET JTo=9, RTo=9 WHERE Standard='3'");
    exec("UPDATE Nilam2020Rew SET JTo=9 WHERE Standard='3'");
    exec("UPDATE HeadCDef SET UPSRMA=9 WHERE Standard='3'");
    for (const char* g : {"A", "B", "C", "D", "E"})
      exec("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MTo) VALUES ('NTB', '3', ?, 9)", {g});
    exec("DELETE FROM GradeTbl WHERE Standard='6' AND Grade='B'");  // a row to append
    dm_->SetStandard("3");
    dm_->SetSegakTest("NTB");
    for (SqlTable* t : dm_->SettingsTables()) t->Refresh();
    exec("CREATE EXCEPTION E_GEN 'no'");
    exec(QStringLiteral("CREATE TRIGGER T_GEN FOR %1 BEFORE INSERT OR UPDATE AS BEGIN "
                        "IF (NEW.Standard = '5') THEN EXCEPTION E_GEN; END").arg(table));
    const QStringList before = dumpAll();

    const QMap<QString, std::function<void()>> ops{
        {"Tests", [&] { dm_->GenerateAllTests(); }},
        {"Grades", [&] { dm_->GenerateAllGrades(); }},
        {"TPGrades", [&] { dm_->GenerateAllTPGrades(); }},
        {"CcGrades", [&] { dm_->GenerateAllCcGrades(); }},
        {"ResultDef", [&] { dm_->GenerateAllResultDef(); }},
        {"SortOrder", [&] { dm_->GenerateAllSortOrder(); }},
        {"NilamDef", [&] { dm_->GenerateAllNilamDef(); }},
        {"NilamRewardsJ", [&] { dm_->GenerateAllNilamRewards("J"); }},
        {"NilamRewardsR", [&] { dm_->GenerateAllNilamRewards("R"); }},
        {"Nilam2020Rewards", [&] { dm_->GenerateAllNilam2020Rewards(); }},
        {"HeadCountDef", [&] { dm_->GenerateAllHeadCountDef(); }},
        {"SegakGrades", [&] { dm_->GenerateAllSegakGrades(); }},
    };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ops.value(operation)());
    QVERIFY(!db().InTransaction());
    const QStringList after = dumpAll();
    for (qsizetype i = 0; i < before.size(); ++i) QCOMPARE(after.at(i), before.at(i));
    // The module and the shared copies show the database's rows, the module the standard chosen.
    for (SqlTable* t : dm_->SettingsTables()) {
      QVERIFY(!t->IsEditing());
      QVERIFY(t->Filtered());
      const QString name = t->TableName();
      if (name != table.toUpper()) continue;
      QCOMPARE(dm_->SharedCopy(t)->RecordCount(), num(QStringLiteral("SELECT COUNT(*) FROM ") + name));
      if (t != dm_->tblSegkG)
        QCOMPARE(t->RecordCount(), num(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Standard='3'").arg(name)));
    }
    // Without the fault the same operation goes through.
    exec("DROP TRIGGER T_GEN");
    QV_GUARD(ops.value(operation)());
    QVERIFY(dumpAll() != before);
  }
};

QV_REGISTER_TEST(tst_kdStdDm)
#include "tst_kdStdDm.moc"
