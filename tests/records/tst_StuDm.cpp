// The student data module on a real school database: the field checks, a new student's
// defaults, the checks before a save, the guardian and household income, the where-used refusal
// and the one-transaction delete, the audit trail and the portal upload.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>
#include <thread>

#include "framework/DBStructureEngine.h"
#include "framework/FormFuc.h"
#include "framework/TrxLog.h"
#include "framework/WhereUsed.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "records/PortalExport.h"
#include "records/kdStuDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <unistd.h>

namespace {
// The child process of killBetweenChangeAndAudit: edits student S002 of the parent's database
// and posts it while a second attachment of its own holds row KillGate, on which the audit
// trigger T_LOG_HOLD (made by the parent) waits. A watcher thread prints "held" once the audit
// insert waits inside the trigger, after the student's UPDATE in the same transaction; the parent
// then kills the process. The exit codes say where a run went wrong.
const char* const kKillChildEnv = "QUORVEL_STUDM_KILL_CHILD";
const char* const kHeld = "held";
[[noreturn]] void RunKillChild(const QString& path) {
  int status = 2;
  try {
    recordstest::School school;
    school.Open(path);
    school.main->Session.Supervisor = true;
    school.main->Session.WorkDate = QDate::currentDate();
    school.main->db->SetLockTimeout(-1);  // the audit insert waits for the gate as long as it takes
    DbConnection gate;
    gate.SetDatabaseName(path);
    gate.Connect();
    TransactionGuard hold(gate);
    gate.ExecuteNonQuery(QStringLiteral("UPDATE KillGate SET N = N + 1"));
    TdmStu dm(*school.main);
    dm.SetClassFilter(QStringLiteral("3A"));
    if (dm.tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("S002"))) {
      dm.tblStu->Edit();
      dm.tblStu->FieldByName(QStringLiteral("HADDR1")).SetValue(QStringLiteral("KILLED"));
      std::thread([path] {
        try {
          DbConnection mon;
          mon.SetDatabaseName(path);
          mon.Connect();
          while (mon.Scalar(QStringLiteral("SELECT COUNT(*) FROM MON$CALL_STACK WHERE MON$OBJECT_NAME = 'T_LOG_HOLD'")).toInt() == 0)
            QThread::msleep(20);
          std::fprintf(stdout, "\n%s\n", kHeld);
          std::fflush(stdout);
        } catch (...) {
          ::_exit(5);
        }
      }).detach();
      dm.tblStu->Post();
      status = 3;  // the post went through: the gate never held it
    }
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}
}  // namespace

class tst_StuDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::unique_ptr<TdmStu> dm_;
  std::optional<qvtest::MessageRecorder> msgs_;  // any box the module opened (none may be)
  QStringList refused_;
  QStringList portal_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  void addStudent(const QString& code, const QString& cls, int seq, int gYear = 0, const QVariant& qDate = {},
                  const QVariant& bcEnrl = {}) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, Race, Religion, Nation, BCert, GYear, "
                        "QDate, BCEnrlNo, RegDate, GuardType) VALUES (?, ?, ?, ?, 'M', 'C', 'B', 'WARGANEGARA', 'BC1', "
                        "?, ?, ?, ?, 'B')"),
         {code, QStringLiteral("NAME ") + code, cls, seq, gYear, qDate, bcEnrl, QDate(2020, 1, 2)});
  }
  // A module showing class cls, positioned on student code (when given).
  void openModule(const QString& cls, const QString& code = {}) {
    dm_.reset();
    dm_ = std::make_unique<TdmStu>(*school_.main);
    dm_->SetClassFilter(cls);
    if (!code.isEmpty()) QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), code));
  }
  Field& fld(const char* name) { return dm_->tblStu->FieldByName(QString::fromLatin1(name)); }
  // Fills the required fields of a new student.
  void fillNew(const QString& code) {
    fld("CODE").SetValue(code);
    fld("NAME").SetValue(QStringLiteral("NEW ") + code);
    fld("SEX").SetValue(QStringLiteral("F"));
    fld("RACE").SetValue(QStringLiteral("C"));
    fld("RELIGION").SetValue(QStringLiteral("B"));
    fld("NATION").SetValue(QStringLiteral("WARGANEGARA"));
    fld("BCERT").SetValue(QStringLiteral("BC9"));
  }
  // Runs an action that a check may refuse: true when it went through. The module shows nothing
  // itself: a refusal is thrown, and its message is kept in refused_ (the window's guard shows it).
  bool Passes(const std::function<void()>& action) {
    try {
      action();
      return true;
    } catch (const EAbort&) {
      refused_ << QStringLiteral("<silent>");
      return false;
    } catch (const EQuorvelError& e) {
      refused_ << e.Message();
      return false;
    }
  }
  TSessionInfo& session() { return school_.main->Session; }

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kKillChildEnv)) RunKillChild(qEnvironmentVariable(kKillChildEnv));
    QVERIFY2(school_.Create(QStringLiteral("stu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 1)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3A', 'Tiga A', '3', 'T1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3B', 'Tiga B', '3', 'T2')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P1', 'FATHER', 1000)"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P2', 'MOTHER', 500)"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P3', 'UNCLE', 300)"));
    PortalExport().ExportStudent = [this](const QString& cls, const QString& code, bool del) {
      // Told only after the change is committed: a removal finds no stored row.
      const int stored = count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code=?"), {code});
      portal_ << QStringLiteral("student %1 %2 %3 stored=%4").arg(cls, code, del ? u"del" : u"send").arg(stored);
    };
    PortalExport().ExportSubscribers = [this](const QString& cls, const QString& code, bool del) {
      portal_ << QStringLiteral("family %1 %2 %3").arg(cls, code, del ? u"del" : u"send");
    };
  }
  void cleanupTestCase() {
    PortalExport() = {};
    dm_.reset();
    recordstest::CloseSchool(school_);
  }
  void init() {
    msgs_.emplace();
    portal_.clear();
    refused_.clear();
    session() = {};
    session().WorkDate = QDate::currentDate();
    session().Supervisor = true;
    session().UserCode = QStringLiteral("SUP");
    for (const char* t : {"Student", "SuppTrx", "DepdTrx", "BkTrx", "MarkShD", "AbsentD", "TrxLog"})
      exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=0, TESSSTU=1"));
    addStudent(QStringLiteral("S001"), QStringLiteral("3A"), 1, 0, {}, 77);
    addStudent(QStringLiteral("S002"), QStringLiteral("3A"), 2, 0, {}, 0);
  }
  void cleanup() {
    dm_.reset();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));  // the module opens no box
    msgs_.reset();
  }

  // ---- Every field check, on a new student of 3A.
  void fieldRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");  // empty: accepted; wildcards allowed
    const QString blankIn = QStringLiteral("Invalid string ! Make sure there is no Blank Space within.");
    const QString upsr = QStringLiteral("UPSR Grade should be A, B, C, D, E, F, T or R only ! ");
    const QString grade = QStringLiteral("Grade should be A, B, C, D, or E only ! ");
    const QDate today = QDate::currentDate();
    QTest::newRow("code with a blank inside") << "CODE" << QVariant("AB 12") << blankIn;
    QTest::newRow("code already stored") << "CODE" << QVariant("S001") << "CODE S001 Already Exist !";
    QTest::newRow("code blank") << "CODE" << QVariant("") << "CODE Cannot Be Blank !";
    QTest::newRow("code new") << "CODE" << QVariant("S100") << "";
    for (const char* f : {"NAME", "CLASS", "SEX", "BCERT"})
      QTest::newRow(qPrintable(QStringLiteral("%1 blank").arg(f)))
          << f << QVariant("") << QStringLiteral("%1 Cannot Be Blank !").arg(f);
    // This school has no race, religion or nationality codes yet (a new school): the refusal says
    // where they are set up.
    for (const auto& [f, item] : {std::pair{"RACE", "Race"}, {"RELIGION", "Religion"}, {"NATION", "Nationality"}})
      QTest::newRow(qPrintable(QStringLiteral("%1 blank, no codes").arg(f)))
          << f << QVariant("")
          << QStringLiteral("%1 Cannot Be Blank ! The school has no codes for it yet: add them in Setup > Table Maintenance > "
                            "General > %2.")
                 .arg(QLatin1String(f), QLatin1String(item));
    QTest::newRow("birth date ahead") << "BDATE" << QVariant(today.addDays(3)) << "Forward Date Not Allowed !";
    QTest::newRow("birth date past") << "BDATE" << QVariant(QDate(2015, 3, 1)) << "";
    QTest::newRow("quit date ahead") << "QDATE" << QVariant(today.addDays(3)) << "Forward Date Not Allowed !";
    QTest::newRow("quit date before start") << "QDATE" << QVariant(today.addDays(-30)) << "Invalid Date ! * Below Starting Date.";
    QTest::newRow("quit date on start") << "QDATE" << QVariant(today) << "";
    QTest::newRow("UPSR F") << "UPSRC1" << QVariant("F") << "";
    QTest::newRow("UPSR R") << "UPSRS" << QVariant("R") << "";
    QTest::newRow("UPSR G") << "UPSRM" << QVariant("G") << upsr;
    QTest::newRow("UPSR two letters") << "UPSRB2" << QVariant("AB") << upsr;
    QTest::newRow("UPSR empty") << "UPSRE1" << QVariant("") << "";
    QTest::newRow("PAFA G") << "UPSRP" << QVariant("G") << "";
    QTest::newRow("PAFA X") << "UPSRP" << QVariant("X") << "UPSR PAFA should be L or G only ! ";
    QTest::newRow("PEKA IV") << "UPSRSP" << QVariant("IV") << "";
    QTest::newRow("PEKA V") << "UPSRSP" << QVariant("V") << "UPSR PEKA should be I,II,III or IV only ! ";
    QTest::newRow("interest E") << "SPORINT" << QVariant("E") << "";
    QTest::newRow("interest F") << "UNIFINT" << QVariant("F") << grade;
    QTest::newRow("BM exam F") << "M4GRED6" << QVariant("F") << grade;
    QTest::newRow("clock number in use") << "BCENRLNO" << QVariant(77) << "Number already in use !";
    QTest::newRow("clock number free") << "BCENRLNO" << QVariant(78) << "";
    QTest::newRow("clock number 0 not in use") << "BCENRLNO" << QVariant(0) << "";
    QTest::newRow("clock number emptied") << "BCENRLNO" << QVariant() << "";
  }
  void fieldRules() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    openModule(QStringLiteral("3A"));
    QV_GUARD(dm_->tblStu->Insert());
    Field& f = dm_->tblStu->FieldByName(field);
    const QVariant before = f.Value();
    const bool passed = Passes([&] { f.SetValue(value); });
    QCOMPARE(passed, message.isEmpty());
    if (message.isEmpty()) {
      QVERIFY2(refused_.isEmpty(), qPrintable(refused_.join(u'|')));
    } else {
      QCOMPARE(refused_.size(), 1);
      QVERIFY2(QRegularExpression(u'^' + QRegularExpression::escape(message).replace(QStringLiteral("\\*"), QStringLiteral(".*")) + u'$')
                   .match(refused_.first()).hasMatch(),
               qPrintable(refused_.first()));
      QCOMPARE(f.Value(), before);  // the refused value never stays in the row
    }
    dm_->tblStu->Cancel();
  }

  // The key of a stored student cannot be changed; a clock number in use is refused on a stored
  // student too, also when it reaches the post some other way.
  void storedRowChecks() {
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    QV_GUARD(dm_->tblStu->Edit());
    QVERIFY(fld("CODE").ReadOnly);
    QVERIFY_THROWS_EXCEPTION(EDatasetError, fld("CODE").SetValue(QStringLiteral("S009")));
    QVERIFY(!Passes([&] { fld("BCENRLNO").SetValue(77); }));
    QCOMPARE(refused_, QStringList{QStringLiteral("Number already in use !")});
    QV_GUARD(fld("BCENRLNO").SetValue(5));
    QV_GUARD(dm_->tblStu->Post());
    QVERIFY(!fld("CODE").ReadOnly);
    QCOMPARE(count(QStringLiteral("SELECT BCEnrlNo FROM Student WHERE Code='S002'")), 5);
  }

  // ---- A new student's defaults.
  void newRowDefaults() {
    addStudent(QStringLiteral("S003"), QStringLiteral("3A"), 30, 0, QDate(2024, 2, 1));  // quit, still counted
    addStudent(QStringLiteral("S004"), QStringLiteral("3A"), 50, 2023);                  // former: not counted
    openModule(QStringLiteral("3A"));
    QV_GUARD(dm_->tblStu->Insert());
    QCOMPARE(fld("SEQNO").AsInteger(), 31);
    QCOMPARE(fld("CLASS").AsString(), QStringLiteral("3A"));
    QCOMPARE(fld("REGDATE").AsDate(), QDate::currentDate());
    for (const char* f : {"LIB", "OKU", "YATIM", "PRINTSEL", "UNIFTAL", "SOCITAL", "SPORTAL", "GYEAR"})
      QCOMPARE(fld(f).Value(), QVariant(0));
    QCOMPARE(fld("HEALTHREM").AsString(), QStringLiteral("0000"));
    QCOMPARE(fld("GUARDTYPE").AsString(), QStringLiteral("B"));
    fillNew(QStringLiteral("S010"));
    fld("REGDATE").SetValue(QDate(2024, 1, 8));
    QV_GUARD(dm_->tblStu->Post());
    // The next new student starts on the date of the one saved before it; an empty class at 1.
    dm_->SetClassFilter(QStringLiteral("3B"));
    QV_GUARD(dm_->tblStu->Insert());
    QCOMPARE(fld("SEQNO").AsInteger(), 1);
    QCOMPARE(fld("REGDATE").AsDate(), QDate(2024, 1, 8));
    dm_->tblStu->Cancel();
  }

  // Add, edit and delete need a chosen class, and under the class check the form teacher.
  void classRights() {
    openModule(QString());
    QVERIFY(!Passes([&] { dm_->tblStu->Insert(); }));
    QCOMPARE(refused_, QStringList{QStringLiteral("Please select a Class first before Add, Edit or Delete !")});
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    session().Supervisor = false;
    session().UserCode = QStringLiteral("T2");
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    refused_.clear();
    QVERIFY(!Passes([&] { dm_->tblStu->Edit(); }));
    QVERIFY(!Passes([&] { dm_->tblStu->Delete(); }));
    QCOMPARE(refused_, QStringList(2, QStringLiteral("You have no right to add/edit/delete.")));
    QCOMPARE(dm_->sqlLookup->RecordCount(), 0);  // T2 teaches 3B, which has no students
    session().UserCode = QStringLiteral("T1");
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QCOMPARE(dm_->sqlLookup->RecordCount(), 2);
    QV_GUARD(dm_->tblStu->Edit());
    dm_->tblStu->Cancel();
  }

  // ---- The quit year.
  void quitYear_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("withQuitDate");
    QTest::addColumn<QString>("message");
    QTest::newRow("no quit date") << "" << false << "Quit date cannot be Blank while key in Quit year.";
    QTest::newRow("clean") << "" << true << "";
    QTest::newRow("book out") << "INSERT INTO BkTrx (StuID, BookID, DateOut) VALUES ('S001', 'B1', '2024-01-05')" << true
                              << "Cannot key in Quit year, record found in Book Trx";
    QTest::newRow("book returned")
        << "INSERT INTO BkTrx (StuID, BookID, DateOut, DateRet) VALUES ('S001', 'B1', '2024-01-05', '2024-01-09')" << true
        << "";
    QTest::newRow("mark sheet") << "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID) VALUES "
                                   "('2A', 'BM', 2019, 1, 1, 'S001')"
                                << true << "Cannot key in Quit year, record found in Mark Sheet";
    QTest::newRow("absent") << "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID) VALUES ('3A', '2024-02-02', 1, 'S001')"
                            << true << "Cannot key in Quit year, record found in Absent";
  }
  void quitYear() {
    QFETCH(QString, setup);
    QFETCH(bool, withQuitDate);
    QFETCH(QString, message);
    if (!setup.isEmpty()) exec(setup);
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QV_GUARD(dm_->tblStu->Edit());
    fld("GYEAR").SetValue(2024);
    if (withQuitDate) fld("QDATE").SetValue(QDate::currentDate());
    QCOMPARE(Passes([&] { dm_->tblStu->Post(); }), message.isEmpty());
    QCOMPARE(refused_, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(count(QStringLiteral("SELECT GYear FROM Student WHERE Code='S001'")), message.isEmpty() ? 2024 : 0);
    if (dm_->tblStu->IsEditing()) dm_->tblStu->Cancel();
  }

  // ---- Guardian and household income, derived before every save.
  void guardianAndIncome_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fmg");       // typed father, mother, guardian ICs
    QTest::addColumn<QStringList>("expected");  // saved father, mother, guardian ICs
    QTest::addColumn<double>("income");
    QTest::newRow("both: guardian from father") << "B" << QStringList{"P1", "P2", ""} << QStringList{"P1", "P2", "P1"} << 1500.0;
    QTest::newRow("father from guardian") << "F" << QStringList{"", "", "P1"} << QStringList{"P1", "", "P1"} << 1000.0;
    QTest::newRow("mother from guardian") << "M" << QStringList{"", "", "P2"} << QStringList{"", "P2", "P2"} << 500.0;
    QTest::newRow("mother: guardian from mother") << "M" << QStringList{"P1", "P2", ""} << QStringList{"P1", "P2", "P2"} << 1500.0;
    QTest::newRow("other type untouched") << "D" << QStringList{"", "", "P3"} << QStringList{"", "", "P3"} << 300.0;
    QTest::newRow("third-person guardian") << "B" << QStringList{"P1", "P2", "P3"} << QStringList{"P1", "P2", "P3"} << 1800.0;
    QTest::newRow("same IC for father and mother counted once")
        << "B" << QStringList{"P1", "P1", ""} << QStringList{"P1", "P1", "P1"} << 1000.0;
    QTest::newRow("unknown parent adds nothing") << "B" << QStringList{"PX", "P2", ""} << QStringList{"PX", "P2", "PX"} << 500.0;
  }
  void guardianAndIncome() {
    QFETCH(QString, type);
    QFETCH(QStringList, fmg);
    QFETCH(QStringList, expected);
    QFETCH(double, income);
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QV_GUARD(dm_->tblStu->Edit());
    fld("GUARDTYPE").SetValue(type);
    fld("FICNO").SetValue(fmg[0]);
    fld("MICNO").SetValue(fmg[1]);
    fld("GICNO").SetValue(fmg[2]);
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT FIcNo, MIcNo, GIcNo, Income FROM Student WHERE Code='S001'"));
    QVERIFY(q.next());
    QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}), expected);
    QCOMPARE(q.value(3).toDouble(), income);
  }

  // ---- Code and memo trimming before a save.
  void memosAndCodeTrimmed() {
    openModule(QStringLiteral("3A"));
    QV_GUARD(dm_->tblStu->Insert());
    fillNew(QStringLiteral(" S020 "));
    fld("EXREMUD").SetValue(QStringLiteral("  \r\nJohan  \r\n "));
    fld("EXREM1UD").SetValue(QStringLiteral("   \r\n  "));
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT ExRemUd, ExRem1Ud FROM Student WHERE Code='S020'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Johan\n"));
    QCOMPARE(q.value(1).toString(), QString());
  }

  // ---- Delete: the where-used refusal.
  void whereUsed_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("absent") << QStringList{"INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID) VALUES ('3A', '2024-02-02', 1, 'S001')"}
                            << "Cannot Delete S001\nFound In Absent";
    QTest::newRow("book and marks")
        << QStringList{"INSERT INTO BkTrx (StuID, BookID, DateOut, DateRet) VALUES ('S001', 'B1', '2024-01-05', '2024-01-09')",
                       "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID) VALUES ('3A', 'BM', 2024, 1, 1, 'S001')"}
        << "Cannot Delete S001\nFound In Book Transaction\nFound In Mark Sheet";
  }
  void whereUsed() {
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    for (const QString& s : setup) exec(s);
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QString refusal;
    try {
      dm_->tblStu->Delete();
    } catch (const EQuorvelError& e) {
      refusal = e.Message();
    }
    QCOMPARE(refusal, message);
    QVERIFY(!db().InTransaction());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S001'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(portal_.isEmpty());
  }

  // ---- Delete: a mark sheet row another workstation adds for the student between the where-used
  // check and the delete (locking the student as every writer of a reference does) is never left
  // pointing at a deleted student: the check and the delete are one transaction.
  // With codes set up, a blank race is refused with the plain message.
  void blankRaceWithCodes() {
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('C', 'Cina')"));
    school_.main->tblRace->Refresh();
    openModule(QStringLiteral("3A"));
    QV_GUARD(dm_->tblStu->Insert());
    QVERIFY(!Passes([&] { fld("RACE").SetValue(QString()); }));
    QCOMPARE(refused_, QStringList{QStringLiteral("RACE Cannot Be Blank !")});
    dm_->tblStu->Cancel();
    exec(QStringLiteral("DELETE FROM Race"));
    school_.main->tblRace->Refresh();
  }

  void whereUsedRace() {
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    auto other = school_.db->Connect();
    bool added = false;
    dm_->OnProgress = [&](int percent, const QString&) {
      if (percent < 100 || added) return;
      added = true;  // the scan is done and found nothing: now the other workstation writes
      TransactionGuard tx(*other);
      QVERIFY(LockReferencedRow(*other, QStringLiteral("Student"), QStringLiteral("Code"), QStringLiteral("S001")));
      other->ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID) "
                                            "VALUES ('3A', 'BM', 2024, 1, 1, 'S001')"));
      tx.Commit();
    };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->tblStu->Delete());
    QVERIFY(added);
    QVERIFY(!db().InTransaction());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S001'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE StuID='S001'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(portal_.isEmpty());
    // Tried again, the student is refused for the row now there.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm_->tblStu->Delete());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S001'")), 1);
  }

  // ---- Delete: the aid and dependant rows go with the student in one transaction; the log and
  // the portal are told after the commit; a delete the database refuses keeps everything.
  void deleteTransaction() {
    for (const char* c : {"S001", "S002"}) {
      exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID) VALUES (?, 'RMT')"), {QString::fromLatin1(c)});
      exec(QStringLiteral("INSERT INTO DepdTrx (StuID, DepdIC, DepdName) VALUES (?, 'D1', 'ADIK')"), {QString::fromLatin1(c)});
    }
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QCOMPARE(dm_->tblSuppTrx->RecordCount(), 1);
    QV_GUARD(dm_->tblStu->Delete());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S001'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppTrx WHERE StuID='S001'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DepdTrx WHERE StuID='S001'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppTrx WHERE StuID='S002'")), 1);
    QCOMPARE(portal_, QStringList{QStringLiteral("student 3A S001 del stored=0")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog WHERE LogType='D' AND DocNo='3A/1' AND CardID='S001'")), 1);

    // The database refuses the student's delete: its aid and dependants stay, nobody is told.
    exec(QStringLiteral("CREATE EXCEPTION E_STU_KEEP 'kept'"));
    exec(QStringLiteral("CREATE TRIGGER T_STU_KEEP FOR Student BEFORE DELETE AS BEGIN "
                        "IF (OLD.Code = 'S002') THEN EXCEPTION E_STU_KEEP; END"));
    portal_.clear();
    QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("S002")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->tblStu->Delete());
    exec(QStringLiteral("DROP TRIGGER T_STU_KEEP"));
    exec(QStringLiteral("DROP EXCEPTION E_STU_KEEP"));
    QVERIFY(!db().InTransaction());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S002'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppTrx WHERE StuID='S002'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DepdTrx WHERE StuID='S002'")), 1);
    QVERIFY(portal_.isEmpty());
  }

  // ---- With a deletion exporter the portal's record is read while the row is there and sent
  // after the commit; a delete the database refuses reads it but never sends it.
  void deleteReadBeforeSentAfter() {
    PortalExport().StudentDeletion = [this](const QString& cls, const QString& code) -> TPortalUpload {
      const int stored = count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code=?"), {code});
      portal_ << QStringLiteral("read %1 %2 stored=%3").arg(cls, code).arg(stored);
      return [this, code] {
        const int now = count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code=?"), {code});
        portal_ << QStringLiteral("sent %1 stored=%2").arg(code).arg(now);
      };
    };
    const auto reset = qScopeGuard([] { PortalExport().StudentDeletion = {}; });
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S091', 'GOES', '3B', 91, 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S092', 'STAYS', '3B', 92, 0)"));
    openModule(QStringLiteral("3B"), QStringLiteral("S091"));
    QV_GUARD(dm_->tblStu->Delete());
    QCOMPARE(portal_, QStringList({QStringLiteral("read 3B S091 stored=1"), QStringLiteral("sent S091 stored=0")}));
    exec(QStringLiteral("CREATE EXCEPTION E_STU_KEEP2 'kept'"));
    exec(QStringLiteral("CREATE TRIGGER T_STU_KEEP2 FOR Student BEFORE DELETE AS BEGIN "
                        "IF (OLD.Code = 'S092') THEN EXCEPTION E_STU_KEEP2; END"));
    portal_.clear();
    QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("S092")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->tblStu->Delete());
    exec(QStringLiteral("DROP TRIGGER T_STU_KEEP2"));
    exec(QStringLiteral("DROP EXCEPTION E_STU_KEEP2"));
    QCOMPARE(portal_, QStringList{QStringLiteral("read 3B S092 stored=1")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S092'")), 1);
  }

  // ---- The audit trail: a saved edit writes one row with both images, a cancel and an insert none.
  void auditLog() {
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    QV_GUARD(dm_->tblStu->Edit());
    fld("HADDR1").SetValue(QStringLiteral("JALAN 1"));
    dm_->tblStu->Cancel();
    QVERIFY(!dm_->EditLogging());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QV_GUARD(dm_->tblStu->Insert());
    fillNew(QStringLiteral("S030"));
    QV_GUARD(dm_->tblStu->Post());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("S002")));
    QV_GUARD(dm_->tblStu->Edit());
    QVERIFY(dm_->EditLogging());
    fld("HADDR1").SetValue(QStringLiteral("JALAN 2"));
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT LogType, DocNo, DocType, Source, CardID, Remark, History FROM TrxLog"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("E"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("3A/2"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("SAS"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("SA"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("S002"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("Student Maintenance"));
    const QString history = q.value(6).toString();
    QVERIFY2(history.contains(QStringLiteral("Old")) && history.contains(QStringLiteral("New")) &&
                 history.contains(QStringLiteral("JALAN 2")),
             qPrintable(history));
    QVERIFY(!q.next());
  }

  // ---- A save whose audit row cannot be written is not stored: the row, its audit row and the
  // portal go together or not at all; the edit stays open, and a later post logs it once.
  // The database refuses every TrxLog row (setup), until teardown.
  void auditWriteFails_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("teardown");
    QTest::addColumn<QString>("reason");  // in the error's message
    QTest::newRow("trigger raises an exception")
        << QStringList{"CREATE EXCEPTION E_LOG_FULL 'log full'",
                       "CREATE TRIGGER T_LOG_FULL FOR TrxLog BEFORE INSERT AS BEGIN EXCEPTION E_LOG_FULL; END"}
        << QStringList{"DROP TRIGGER T_LOG_FULL", "DROP EXCEPTION E_LOG_FULL"} << "log full";
    QTest::newRow("check constraint fails")
        << QStringList{"ALTER TABLE TrxLog ADD CONSTRAINT C_LOG_FULL CHECK (LogType = '#')"}
        << QStringList{"ALTER TABLE TrxLog DROP CONSTRAINT C_LOG_FULL"} << "C_LOG_FULL";
  }
  void auditWriteFails() {
    QFETCH(QStringList, setup);
    QFETCH(QStringList, teardown);
    QFETCH(QString, reason);
    for (const QString& sql : setup) exec(sql);
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    QV_GUARD(dm_->tblStu->Edit());
    fld("NAME").SetValue(QStringLiteral("RENAMED"));
    bool failed = false;
    try {
      dm_->tblStu->Post();
    } catch (const EQuorvelError& e) {
      failed = e.Message().contains(reason, Qt::CaseInsensitive);
    }
    for (const QString& sql : teardown) exec(sql);
    QVERIFY(failed);
    QVERIFY(!db().InTransaction());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Name FROM Student WHERE Code='S002'")).toString(), QStringLiteral("NAME S002"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(portal_.isEmpty());
    QCOMPARE(dm_->tblStu->State(), DataSetState::Edit);
    // Tried again, the save goes through with one audit row holding one before- and one after-image.
    QV_GUARD(dm_->tblStu->Post());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Name FROM Student WHERE Code='S002'")).toString(), QStringLiteral("RENAMED"));
    const QString history = db().Scalar(QStringLiteral("SELECT History FROM TrxLog")).toString();
    QCOMPARE(history.count(QStringLiteral("STUDENT         Old")), 1);
    QCOMPARE(history.count(QStringLiteral("STUDENT         New")), 1);
    QCOMPARE(portal_, QStringList{QStringLiteral("student 3A S002 send stored=1")});
  }

  // A delete whose audit row cannot be written leaves the student, its aid and dependant rows.
  void auditWriteFailsOnDelete() {
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID) VALUES ('S002', 'RMT')"));
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    exec(QStringLiteral("CREATE EXCEPTION E_LOG_FULL 'log full'"));
    exec(QStringLiteral("CREATE TRIGGER T_LOG_FULL FOR TrxLog BEFORE INSERT AS BEGIN EXCEPTION E_LOG_FULL; END"));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm_->tblStu->Delete());
    exec(QStringLiteral("DROP TRIGGER T_LOG_FULL"));
    exec(QStringLiteral("DROP EXCEPTION E_LOG_FULL"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S002'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppTrx WHERE StuID='S002'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(portal_.isEmpty());
  }

  // A process killed after the change was written but before its audit row leaves neither: the
  // child's audit insert waits inside a trigger (see RunKillChild) when it is killed.
  void killBetweenChangeAndAudit() {
    const QString path = school_.db->ConnectionString();
    if (school_.db->IsServer()) QSKIP("the child opens the embedded database");
    exec(QStringLiteral("CREATE TABLE KillGate (N INTEGER)"));
    exec(QStringLiteral("INSERT INTO KillGate (N) VALUES (0)"));
    exec(QStringLiteral("CREATE TRIGGER T_LOG_HOLD FOR TrxLog BEFORE INSERT AS BEGIN UPDATE KillGate SET N = N + 1; END"));
    dm_.reset();
    db().Disconnect();  // the embedded engine opens the file for one process at a time
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKillChildEnv), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-only"), QStringLiteral("tst_StuDm"), QStringLiteral("killBetweenChangeAndAudit")});
    QByteArray output;
    bool held = false;
    while (!held && child.waitForReadyRead(300000)) {
      output += child.readAll();
      held = output.split('\n').contains(QByteArray(kHeld));
    }
    const int exitCode = child.state() == QProcess::NotRunning ? child.exitCode() : -1;
    child.kill();
    child.waitForFinished(300000);
    db().Connect();
    const bool changed = db().Scalar(QStringLiteral("SELECT HAddr1 FROM Student WHERE Code='S002'")).toString() == u"KILLED";
    const int logged = count(QStringLiteral("SELECT COUNT(*) FROM TrxLog"));
    exec(QStringLiteral("DROP TRIGGER T_LOG_HOLD"));
    exec(QStringLiteral("DROP TABLE KillGate"));
    QVERIFY2(held, qPrintable(QStringLiteral("child exit %1: %2").arg(exitCode).arg(QString::fromLocal8Bit(output))));
    QVERIFY(!changed);
    QCOMPARE(logged, 0);
  }

  // ---- No secret reaches the audit trail: a password is logged as changed, without a value.
  void secretsNotLogged() {
    exec(QStringLiteral("UPDATE Student SET UserName='ALI', UserPswd='OldSecret1' WHERE Code='S002'"));
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    QV_GUARD(dm_->tblStu->Edit());
    fld("USERPSWD").SetValue(QStringLiteral("NewSecret2"));
    QV_GUARD(dm_->tblStu->Post());
    QV_GUARD(dm_->tblStu->Edit());
    fld("HADDR1").SetValue(QStringLiteral("JALAN 9"));  // the password itself unchanged
    QV_GUARD(dm_->tblStu->Post());
    QV_GUARD(dm_->tblStu->Delete());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT LogType, History FROM TrxLog ORDER BY LogType DESC, LogDate"));
    QStringList histories;
    while (q.next()) histories << q.value(0).toString() + u':' + q.value(1).toString();
    QCOMPARE(histories.size(), 3);
    for (const QString& h : histories) {
      QVERIFY2(!h.contains(QStringLiteral("Secret")), qPrintable(h));
      QVERIFY2(h.contains(QStringLiteral("USERPSWD")), qPrintable(h));  // the column is there, its value is not
    }
    // Where the password changed, the after-image says so; elsewhere the column stays empty.
    auto column = [](const QString& history, const QString& status) {
      const QStringList lines = history.mid(2).split(QStringLiteral("\r\n"));  // after "E:"
      const int at = lines[0].indexOf(QStringLiteral("USERPSWD"));
      for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("STUDENT         ") + status)) return l.mid(at, 8);
      return QStringLiteral("<none>");
    };
    QCOMPARE(column(histories[0], QStringLiteral("New")), QStringLiteral("changed "));
    QCOMPARE(column(histories[0], QStringLiteral("Old")), QString(8, u' '));
    QCOMPARE(column(histories[1], QStringLiteral("New")), QString(8, u' '));
    QVERIFY(histories[2].startsWith(u'D'));
    QCOMPARE(column(histories[2], QStringLiteral("Old")), QString(8, u' '));
  }

  // ---- The portal: only what it holds, only with the school's switch on.
  void portalExport() {
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    auto edit = [&](const char* field, const QVariant& v) {
      QV_GUARD(dm_->tblStu->Edit());
      fld(field).SetValue(v);
      QV_GUARD(dm_->tblStu->Post());
    };
    edit("HADDR1", QStringLiteral("JALAN 3"));
    QCOMPARE(portal_, QStringList());
    edit("NAME", QStringLiteral("ALI BIN ABU"));
    QCOMPARE(portal_, QStringList{QStringLiteral("student 3A S001 send stored=1")});
    portal_.clear();
    edit("FICNO", QStringLiteral("P1"));  // GICNO follows (type B): the family is sent
    QCOMPARE(portal_, QStringList{QStringLiteral("family 3A S001 send")});
    portal_.clear();
    // A parent saved with another mobile number: the family of the student is sent again.
    QV_GUARD(dm_->tblStu->Edit());
    QVERIFY(dm_->tblParent->Locate(QStringLiteral("ICNO"), QStringLiteral("P1")));
    QV_GUARD(dm_->tblParent->Edit());
    dm_->tblParent->FieldByName(QStringLiteral("HPHONE")).SetValue(QStringLiteral("012-3456789"));
    QV_GUARD(dm_->tblParent->Post());
    QV_GUARD(dm_->tblStu->Post());
    QCOMPARE(portal_, QStringList{QStringLiteral("family 3A S001 send")});
    portal_.clear();
    edit("QDATE", QDate::currentDate());
    edit("HADDR2", QStringLiteral("TAMAN"));
    QCOMPARE(portal_, QStringList(2, QStringLiteral("student 3A S001 del stored=1")));
    portal_.clear();
    exec(QStringLiteral("UPDATE SysConfig SET TESSSTU=0"));
    openModule(QStringLiteral("3A"), QStringLiteral("S002"));
    edit("NAME", QStringLiteral("OTHER"));
    QCOMPARE(portal_, QStringList());
  }

  // ---- Seat renumbering: current students first, then those who quit during the year; one
  // transaction, so an error leaves every seat as it was.
  void renumberSeats_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("expected");  // codes by new seat number
    QTest::newRow("by name") << 0 << "K2 K1 K3 K5 K4";
    QTest::newRow("by ID") << 1 << "K1 K2 K3 K4 K5";
    QTest::newRow("boys first by name") << 2 << "K2 K3 K1 K4 K5";
    QTest::newRow("girls first by name") << 3 << "K1 K2 K3 K5 K4";
    QTest::newRow("girls first by ID") << 5 << "K1 K2 K3 K5 K4";
  }
  void renumberSeats() {
    QFETCH(int, tag);
    QFETCH(QString, expected);
    exec(QStringLiteral("DELETE FROM Student"));
    // code, name, sex, quit
    const QList<QStringList> rows{{"K1", "CHONG", "F", ""}, {"K2", "AHMAD", "M", ""}, {"K3", "DAVID", "M", ""},
                                  {"K4", "ZAKI", "M", "Q"}, {"K5", "BETTY", "F", "Q"}};
    int seq = 10;
    for (const auto& r : rows)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, QDate) VALUES (?, ?, ?, '5A', ?, 0, ?)"),
           {r[0], r[1], r[2], seq--, r[3].isEmpty() ? QVariant() : QVariant(QDate(2024, 3, 1))});
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear) VALUES ('K9', 'AAA', 'M', '5A', 99, 2020)"));
    openModule(QStringLiteral("5A"));
    QV_GUARD(dm_->RenumberSeats(QStringLiteral("5A"), tag));
    QStringList got;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code, SeqNo FROM Student WHERE GYear=0 ORDER BY SeqNo"));
    int n = 0;
    while (q.next()) {
      QCOMPARE(q.value(1).toInt(), ++n);
      got << q.value(0).toString();
    }
    QCOMPARE(got.join(u' '), expected);
    QCOMPARE(count(QStringLiteral("SELECT SeqNo FROM Student WHERE Code='K9'")), 99);  // former student untouched
  }
  void renumberSeatsError() {
    exec(QStringLiteral("CREATE EXCEPTION E_SEQ_KEEP 'kept'"));
    exec(QStringLiteral("CREATE TRIGGER T_SEQ_KEEP FOR Student BEFORE UPDATE AS BEGIN "
                        "IF (OLD.Code = 'S002') THEN EXCEPTION E_SEQ_KEEP; END"));
    exec(QStringLiteral("UPDATE Student SET SeqNo=7 WHERE Code='S001'"));
    openModule(QStringLiteral("3A"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm_->RenumberSeats(QStringLiteral("3A"), 1));
    exec(QStringLiteral("DROP TRIGGER T_SEQ_KEEP"));
    exec(QStringLiteral("DROP EXCEPTION E_SEQ_KEEP"));
    QVERIFY(!db().InTransaction());
    QCOMPARE(count(QStringLiteral("SELECT SeqNo FROM Student WHERE Code='S001'")), 7);
  }

  // ---- Print selection: class, standard, all; anything else changes nothing.
  void printSelection_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("selected");  // rows with PrintSel = 1 afterwards (of 3A x2, 3B, 4B)
    QTest::newRow("class") << "C" << 2;
    QTest::newRow("standard, lower case") << "s" << 3;
    QTest::newRow("all") << "A" << 4;
    QTest::newRow("other") << "X" << 0;
  }
  void printSelection() {
    QFETCH(QString, answer);
    QFETCH(int, selected);
    addStudent(QStringLiteral("S003"), QStringLiteral("3B"), 1);
    addStudent(QStringLiteral("S004"), QStringLiteral("4B"), 1);
    exec(QStringLiteral("UPDATE Student SET PrintSel=0"));
    openModule(QStringLiteral("3A"));
    QCOMPARE(dm_->SetPrintSelection(answer, QStringLiteral("3A"), true), selected > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), selected);
    if (selected) {
      QV_GUARD(dm_->SetPrintSelection(answer, QStringLiteral("3A"), false));
      QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), 0);
    }
  }

  // A class code that starts with a LIKE wildcard selects its own standard only.
  void printSelectionWildcards_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("expected");  // the codes selected by "S"
    QTest::newRow("percent") << "%A" << QStringList{"W1", "W2"};
    QTest::newRow("underscore") << "_B" << QStringList{"W3"};
    QTest::newRow("backslash") << "\\C" << QStringList{"W4"};
  }
  void printSelectionWildcards() {
    QFETCH(QString, cls);
    QFETCH(QStringList, expected);
    addStudent(QStringLiteral("W1"), QStringLiteral("%A"), 1);
    addStudent(QStringLiteral("W2"), QStringLiteral("%B"), 1);
    addStudent(QStringLiteral("W3"), QStringLiteral("_B"), 1);
    addStudent(QStringLiteral("W4"), QStringLiteral("\\C"), 1);
    exec(QStringLiteral("UPDATE Student SET PrintSel=0"));
    openModule(cls);
    QV_GUARD(dm_->SetPrintSelection(QStringLiteral("S"), cls, true));
    QStringList got;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code FROM Student WHERE PrintSel=1 ORDER BY Code"));
    while (q.next()) got << q.value(0).toString();
    QCOMPARE(got, expected);
  }

  // ---- The student form's rights reach every write of the module: a form teacher with view
  // rights only cannot renumber his class or set print flags, nor change parent, aid or dependant rows.
  void formRights() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    session().Supervisor = false;
    session().UserCode = QStringLiteral("T1");  // form teacher of 3A
    exec(QStringLiteral("UPDATE Student SET SeqNo=7, PrintSel=0 WHERE Code='S001'"));
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    int mask = 8;  // print only
    dm_->tblStu->SetRightsProvider([&mask] { return mask; });
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->RenumberSeats(QStringLiteral("3A"), 1));
    for (const char* answer : {"C", "S", "A"})
      QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->SetPrintSelection(QString::fromLatin1(answer), QStringLiteral("3A"), true));
    QCOMPARE(count(QStringLiteral("SELECT SeqNo FROM Student WHERE Code='S001'")), 7);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), 0);
    QVERIFY(dm_->tblParent->Locate(QStringLiteral("ICNO"), QStringLiteral("P1")));
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->tblParent->Edit());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->tblParent->Insert());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->tblSuppTrx->Insert());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->tblDepdTrx->Insert());
    // With the edit right the same calls go through.
    mask = 1 | 2 | 8;
    QV_GUARD(dm_->RenumberSeats(QStringLiteral("3A"), 1));
    QCOMPARE(count(QStringLiteral("SELECT SeqNo FROM Student WHERE Code='S001'")), 1);
    QV_GUARD(dm_->SetPrintSelection(QStringLiteral("A"), QStringLiteral("3A"), true));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), 2);
    QV_GUARD(dm_->tblParent->Edit());
    dm_->tblParent->Cancel();
  }

  // ---- Parent, aid and dependant rows.
  void detailRows() {
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    QV_GUARD(dm_->tblStu->Edit());
    QV_GUARD(dm_->tblParent->Insert());
    auto& ic = dm_->tblParent->FieldByName(QStringLiteral("ICNO"));
    QVERIFY(!Passes([&] { ic.SetValue(QStringLiteral("P1")); }));
    QVERIFY(!Passes([&] { ic.SetValue(QStringLiteral("P 9")); }));
    QV_GUARD(ic.SetValue(QStringLiteral("P9")));
    QVERIFY(!Passes([&] { dm_->tblParent->Post(); }));  // no name
    QCOMPARE(refused_, (QStringList{"ICNO P1 Already Exist !", "Invalid string ! Make sure there is no Blank Space within.",
                                         "NAME Cannot Be Blank !"}));
    dm_->tblParent->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("GRANNY"));
    QV_GUARD(dm_->tblParent->Post());
    QVERIFY(school_.main->sqlParent->Locate(QStringLiteral("IcNo"), QStringLiteral("P9")));  // shared list re-read
    dm_->tblStu->Cancel();

    refused_.clear();
    QV_GUARD(dm_->tblSuppTrx->Insert());
    QCOMPARE(dm_->tblSuppTrx->FieldValue(QStringLiteral("STUID")).toString(), QStringLiteral("S001"));
    dm_->tblSuppTrx->FieldByName(QStringLiteral("SUPPID")).SetValue(QStringLiteral("RMT"));
    QV_GUARD(dm_->tblSuppTrx->Post());
    QV_GUARD(dm_->tblSuppTrx->Insert());
    QVERIFY(!Passes([&] { dm_->tblSuppTrx->FieldByName(QStringLiteral("SUPPID")).SetValue(QStringLiteral("RMT")); }));
    QCOMPARE(refused_, QStringList{QStringLiteral("Record Already Exist !")});
    dm_->tblSuppTrx->Cancel();
    QV_GUARD(dm_->tblDepdTrx->Insert());
    QCOMPARE(dm_->tblDepdTrx->FieldValue(QStringLiteral("DEPDREL")).toString(), QStringLiteral("01"));
    dm_->tblDepdTrx->Cancel();
    // Display texts.
    QCOMPARE(fld("SEX").DisplayText(), QStringLiteral("Lelaki"));
    QCOMPARE(fld("ClassDesc").AsString(), QStringLiteral("Tiga A"));
  }

  // The key of an aid or dependant row is typed only in a new row (read-only on stored rows,
  // browsing or edited), and a student has each key once: every new row is checked when the key
  // is typed and again when it is posted, with the module's message rather than the database's.
  void detailRowKeys_data() {
    QTest::addColumn<bool>("support");
    QTest::addColumn<QString>("key");
    QTest::newRow("aid") << true << "SUPPID";
    QTest::newRow("dependant") << false << "DEPDIC";
  }
  void detailRowKeys() {
    QFETCH(bool, support);
    QFETCH(QString, key);
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID) VALUES ('S001', 'RMT')"));
    exec(QStringLiteral("INSERT INTO DepdTrx (StuID, DepdIC, DepdName) VALUES ('S001', 'RMT', 'ADIK')"));
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID) VALUES ('S002', 'BUKU')"));
    exec(QStringLiteral("INSERT INTO DepdTrx (StuID, DepdIC, DepdName) VALUES ('S002', 'BUKU', 'ADIK')"));
    openModule(QStringLiteral("3A"), QStringLiteral("S001"));
    SqlTable* t = support ? dm_->tblSuppTrx : dm_->tblDepdTrx;
    Field& k = t->FieldByName(key);
    QCOMPARE(t->RecordCount(), 1);
    QVERIFY(k.ReadOnly);
    QV_GUARD(t->Edit());
    QVERIFY(k.ReadOnly);
    QVERIFY(!Passes([&] { k.SetValue(QStringLiteral("OTHER")); }));
    t->Cancel();
    QVERIFY(k.ReadOnly);

    QV_GUARD(t->Insert());
    QVERIFY(!k.ReadOnly);
    QVERIFY(!Passes([&] { k.SetValue(QStringLiteral("RMT")); }));
    QV_GUARD(k.SetValue(QStringLiteral("BUKU")));  // another student's key is no matter
    QV_GUARD(t->Post());
    QVERIFY(k.ReadOnly);
    QV_GUARD(t->Insert());
    QVERIFY(!Passes([&] { k.SetValue(QStringLiteral("RMT")); }));
    QVERIFY(!Passes([&] { k.SetValue(QStringLiteral("BUKU")); }));
    // Stored meanwhile by another workstation: refused by the post.
    QV_GUARD(k.SetValue(QStringLiteral("NEW")));
    exec(support ? QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID) VALUES ('S001', 'NEW')")
                 : QStringLiteral("INSERT INTO DepdTrx (StuID, DepdIC) VALUES ('S001', 'NEW')"));
    QVERIFY(!Passes([&] { t->Post(); }));
    QCOMPARE(t->State(), DataSetState::Insert);
    t->Cancel();
    QVERIFY(!Passes([&] { t->Insert(); t->Post(); }));  // no key
    t->Cancel();
    QCOMPARE(refused_, (QStringList{QStringLiteral("Field '") + key + QStringLiteral("' cannot be modified"), "Record Already Exist !",
                                    "Record Already Exist !", "Record Already Exist !", "Record Already Exist !",
                                    key + QStringLiteral(" Cannot Be Blank !")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + (support ? QStringLiteral("SuppTrx") : QStringLiteral("DepdTrx")) +
                   QStringLiteral(" WHERE StuID='S001'")),
             3);
  }

  // Aid and dependant rows are stored at once, so none is added to a student not yet saved (a
  // cancelled student would leave them without a student); once the student is saved they are.
  void detailRowsNeedSavedStudent_data() { detailRowKeys_data(); }
  void detailRowsNeedSavedStudent() {
    QFETCH(bool, support);
    QFETCH(QString, key);
    openModule(QStringLiteral("3A"));
    SqlTable* t = support ? dm_->tblSuppTrx : dm_->tblDepdTrx;
    const QString table = support ? QStringLiteral("SuppTrx") : QStringLiteral("DepdTrx");
    QV_GUARD(dm_->tblStu->Insert());
    fillNew(QStringLiteral("S040"));
    QVERIFY(!Passes([&] { t->Insert(); }));
    QCOMPARE(refused_, QStringList{QStringLiteral("Save The Student First !")});
    QCOMPARE(t->State(), DataSetState::Browse);
    QCOMPARE(dm_->tblStu->State(), DataSetState::Insert);  // the new student is kept as typed
    dm_->tblStu->Cancel();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE StuID='S040'")), 0);

    QV_GUARD(dm_->tblStu->Insert());
    fillNew(QStringLiteral("S040"));
    QV_GUARD(dm_->tblStu->Post());
    QV_GUARD(t->Insert());
    QV_GUARD(t->FieldByName(key).SetValue(QStringLiteral("RMT")));
    QV_GUARD(t->Post());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE StuID='S040'")), 1);
  }

  // Where the window moves the focus next: a nation whose SMM is "2", a hostel type whose SMM is
  // "A4" or above.
  void focusRules() {
    exec(QStringLiteral("DELETE FROM Nation"));
    exec(QStringLiteral("DELETE FROM HosType"));
    exec(QStringLiteral("INSERT INTO Nation (Nation, SMM) VALUES ('WARGANEGARA', '1')"));
    exec(QStringLiteral("INSERT INTO Nation (Nation, SMM) VALUES ('BUKAN', '2')"));
    exec(QStringLiteral("INSERT INTO Nation (Nation) VALUES ('TIADA')"));
    for (const auto& [code, smm] : {std::pair{"A", "A5"}, {"B", "A4"}, {"C", "A1"}, {"D", "B"}})
      exec(QStringLiteral("INSERT INTO HosType (Code, Description, SMM) VALUES (?, 'X', ?)"), {QString::fromLatin1(code), QString::fromLatin1(smm)});
    exec(QStringLiteral("INSERT INTO HosType (Code, Description) VALUES ('E', 'X')"));
    openModule(QStringLiteral("3A"));
    QCOMPARE((QList<bool>{dm_->ForeignNation(QStringLiteral("BUKAN")), dm_->ForeignNation(QStringLiteral("WARGANEGARA")),
                          dm_->ForeignNation(QStringLiteral("TIADA")), dm_->ForeignNation(QStringLiteral("LAIN")),
                          dm_->ForeignNation(QString())}),
             (QList<bool>{true, false, false, false, false}));
    QCOMPARE((QList<bool>{dm_->HostelAsksOku(QStringLiteral("A")), dm_->HostelAsksOku(QStringLiteral("B")),
                          dm_->HostelAsksOku(QStringLiteral("C")), dm_->HostelAsksOku(QStringLiteral("D")),
                          dm_->HostelAsksOku(QStringLiteral("E")), dm_->HostelAsksOku(QStringLiteral("Z"))}),
             (QList<bool>{true, true, false, true, false, false}));
  }
};

QV_REGISTER_TEST(tst_StuDm)
#include "tst_StuDm.moc"
