// The teacher data module on real school databases: its field rules (one table of cases), the
// new-row defaults and the trimmed key, the teacher's login account (made once, without a usable
// password, never made again after a supervisor removed it, removed with the teacher), the
// where-used refusal of a delete, the portal hand-over only when something the portal holds
// changed, the delete and the save as one transaction with their audit rows (faults injected
// through the database), and the audit trail of edits and deletes.
#include <QDir>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/General.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/data/SqlDataset.h"
#include "records/kdTchDm.h"
#include "shell/kdUserDm.h"
#include "tests/framework/tst_SchemaSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

// The login of the tests: a supervisor working today in the school's folder.
TSessionInfo Supervisor(const QString& dataPath) {
  TSessionInfo s;
  s.UserCode = QStringLiteral("SUP");
  s.Supervisor = true;
  s.WorkDate = QDate::currentDate();
  s.DataPath = dataPath;
  return s;
}

void AddTeacherT01(DbConnection& db) {
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, Tel, TchType, RegDate) "
                                    "VALUES ('T01', 'Ahmad', 'M', '700101-01-1111', '03-1111', 'T', '2020-01-10')"));
}

// A fault the database raises while a write is under way: a trigger that raises a test-only
// exception, dropped again when the object goes.
class DbFault {
 public:
  DbFault(DbConnection& db, const QString& trigger) : db_(db) {
    db_.ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_TEST_FAULT 'test fault'"));
    db_.ExecuteNonQuery(trigger);
  }
  ~DbFault() {
    try {
      db_.ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_TEST_FAULT"));
      db_.ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_TEST_FAULT"));
    } catch (const std::exception& e) {
      qWarning("cannot drop the test fault: %s", e.what());
    }
  }
  DbFault(const DbFault&) = delete;
  DbFault& operator=(const DbFault&) = delete;

 private:
  DbConnection& db_;
};

// "CREATE TRIGGER T_TEST_FAULT FOR <table> <moment> AS BEGIN EXCEPTION E_TEST_FAULT; END".
QString FaultTrigger(const char* table, const char* moment) {
  return QStringLiteral("CREATE TRIGGER T_TEST_FAULT FOR %1 %2 AS BEGIN EXCEPTION E_TEST_FAULT; END")
      .arg(QLatin1String(table), QLatin1String(moment));
}

void fillNew(TdmTch& m, const QString& code) {
  m.tblTch->Insert();
  m.tblTch->FieldByName(QStringLiteral("CODE")).SetValue(code);
  m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Siti"));
  m.tblTch->FieldByName(QStringLiteral("SEX")).SetValue(QStringLiteral("F"));
  m.tblTch->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("800202-02-2222"));
}

void editT01(TdmTch& m) {
  QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
  m.tblTch->Edit();
}

}  // namespace

class tst_TchDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  QList<QPair<QString, bool>> portal_;

  TdmMain& main() { return *school_.main; }
  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  // What fails a write, and what a refused write says.
  template <class F>
  QString refusal(F&& write) {
    try {
      write();
    } catch (const EAbort&) {
      return QStringLiteral("(silent abort)");
    } catch (const EQuorvelError& e) {
      return e.Message();
    }
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tch.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.sysMem->WorkDate = QDate::currentDate();  // the date checks' "today"
    main().Session = Supervisor(school_.folder.path());
    SetTeacherPortalExport([this](const QString& code, bool del) { portal_ << qMakePair(code, del); });
  }
  void cleanupTestCase() { SetTeacherPortalExport({}); }
  void init() {
    msgs_.emplace();
    portal_.clear();
    for (const char* t : {"TrxLog", "ClassD", "Class", "ExClass", "UserRights", "Users", "Teacher", "SysConfig"})
      exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSTCH) VALUES (0, 0)"));
    AddTeacherT01(db());
  }
  void cleanup() { msgs_.reset(); }

  void fieldRules_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");  // empty: accepted
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QString fwd = QStringLiteral("Forward Date Not Allowed !");
    QTest::newRow("code blank") << true << "CODE" << QVariant(QString()) << "Teacher ID Cannot Be Blank !";
    QTest::newRow("code stored") << true << "CODE" << QVariant("T01") << "Teacher ID T01 Already Exist !";
    QTest::newRow("code new") << true << "CODE" << QVariant("T02") << "";
    QTest::newRow("name blank, new") << true << "NAME" << QVariant(QString()) << "Name Cannot Be Blank !";
    QTest::newRow("name blank") << false << "NAME" << QVariant(QString()) << "Name Cannot Be Blank !";
    QTest::newRow("sex blank") << false << "SEX" << QVariant(QString()) << "Sex Cannot Be Blank !";
    QTest::newRow("ic blank") << false << "ICNO" << QVariant(QString()) << "I/C No. Cannot Be Blank !";
    QTest::newRow("ic given") << false << "ICNO" << QVariant("1234") << "";
    QTest::newRow("birth forward") << false << "BDATE" << QVariant(tomorrow) << fwd;
    QTest::newRow("birth past") << false << "BDATE" << QVariant(QDate(1980, 5, 1)) << "";
    QTest::newRow("birth none") << false << "BDATE" << QVariant() << "";
    QTest::newRow("quit before start")
        << false << "QDATE" << QVariant(QDate(2020, 1, 9))
        << QStringLiteral("Invalid Date ! ") + DateToStr(QDate(2020, 1, 9)) + QStringLiteral(" Below Starting Date.");
    QTest::newRow("quit on start day") << false << "QDATE" << QVariant(QDate(2020, 1, 10)) << "";
    QTest::newRow("quit forward") << false << "QDATE" << QVariant(tomorrow) << fwd;
    QTest::newRow("quit none") << false << "QDATE" << QVariant() << "";
    // A new teacher starts today, so yesterday lies before his starting date.
    QTest::newRow("quit before today, new")
        << true << "QDATE" << QVariant(yesterday)
        << QStringLiteral("Invalid Date ! ") + DateToStr(yesterday) + QStringLiteral(" Below Starting Date.");
  }
  void fieldRules() {
    QFETCH(bool, inserting);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    TdmTch m(main());
    if (inserting) m.tblTch->Insert();
    else editT01(m);
    Field& f = m.tblTch->FieldByName(field);
    const QVariant before = f.Value();
    bool refused = false;
    try {
      f.SetValue(value);
    } catch (const EAbort&) {
      refused = true;
    } catch (const EQuorvelError& e) {
      refused = true;
      msgs_->errors << e.Message();  // the window's guard shows it
    }
    QCOMPARE(refused, !message.isEmpty());
    QCOMPARE(msgs_->errors, message.isEmpty() ? QStringList() : QStringList{message});
    if (refused) QCOMPARE(f.Value(), before);
    m.tblTch->Cancel();
  }

  void newRowDefaultsAndPost() {
    TdmTch m(main());
    m.tblTch->Insert();
    QCOMPARE(m.tblTch->FieldValue(QStringLiteral("TCHTYPE")).toString(), QStringLiteral("T"));
    QCOMPARE(m.tblTch->FieldByName(QStringLiteral("REGDATE")).AsDate(), QDate::currentDate());
    // A post without the required values is refused at the first failing rule; the row stays.
    m.tblTch->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral(" T05 "));
    QCOMPARE(refusal([&] { m.tblTch->Post(); }), QStringLiteral("Name Cannot Be Blank !"));
    QCOMPARE(m.tblTch->State(), DataSetState::Insert);
    m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Lim"));
    m.tblTch->FieldByName(QStringLiteral("SEX")).SetValue(QStringLiteral("F"));
    QCOMPARE(refusal([&] { m.tblTch->Post(); }), QStringLiteral("I/C No. Cannot Be Blank !"));
    m.tblTch->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("1"));
    QV_GUARD(m.tblTch->Post());
    // Stored with the blanks cut; the grid text of SEX.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T05'")), 1);
    QCOMPARE(m.tblTch->FieldByName(QStringLiteral("SEX")).DisplayText(), QStringLiteral("Perempuan"));
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QCOMPARE(m.tblTch->FieldByName(QStringLiteral("SEX")).DisplayText(), QStringLiteral("Lelaki"));
    QCOMPARE(m.tblTch->FieldByName(QStringLiteral("SEX")).Text(), QStringLiteral("M"));
    // The photo file is named by the code, kept inside the picture folder of the session's school.
    QCOMPARE(m.PhotoFileName(QStringLiteral("T01")), QDir(school_.folder.path()).filePath(QStringLiteral("Image/T01.jpg")));
    QVERIFY(m.PhotoFileName(QStringLiteral("../x")).endsWith(QStringLiteral("/Image/..-x.jpg")));
    QCOMPARE(TdmTch::PhotoFileName(QStringLiteral("/other"), QStringLiteral("T01")), QStringLiteral("/other/Image/T01.jpg"));
    // The key is read-only exactly while a stored row is edited.
    m.tblTch->Edit();
    QVERIFY(m.tblTch->FieldByName(QStringLiteral("CODE")).ReadOnly);
    m.tblTch->Cancel();
    QVERIFY(!m.tblTch->FieldByName(QStringLiteral("CODE")).ReadOnly);
    // A trimmed code that is stored already is refused as a duplicate.
    fillNew(m, QStringLiteral(" T05"));
    QCOMPARE(refusal([&] { m.tblTch->Post(); }), QStringLiteral("Teacher ID T05 Already Exist !"));
    QVERIFY(msgs_->errors.isEmpty());  // the module shows nothing itself
    m.tblTch->Cancel();
  }

  void codeFilterAndClasses() {
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo) VALUES ('T02', 'Bakar', 'M', '2')"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('MT', 'Matematik')"));
    exec(QStringLiteral("INSERT INTO Class (Code, FormTch) VALUES ('1A', 'T01')"));
    exec(QStringLiteral("INSERT INTO Class (Code, FormTch) VALUES ('1B', 'T02')"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T01')"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1B', 'MT', 'T01')"));
    TdmTch m(main());
    QCOMPARE(m.tblTch->RecordCount(), 2);
    m.SetCodeFilter(QStringLiteral("T02"));
    QCOMPARE(m.tblTch->RecordCount(), 1);
    QCOMPARE(m.tblTch->FieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Bakar"));
    m.SetCodeFilter({});
    QVERIFY(!m.tblTch->Filtered());
    QCOMPARE(m.tblTch->RecordCount(), 2);
    // The classes taught, starred where he is the form teacher too.
    m.sqlClass->SetParam(QStringLiteral("sCode"), QStringLiteral("T01"));
    QV_GUARD(m.sqlClass->Open());
    QStringList rows;
    for (m.sqlClass->First(); !m.sqlClass->Eof(); m.sqlClass->Next())
      rows << m.sqlClass->FieldValue(QStringLiteral("CODE")).toString() + u'[' +
                  m.sqlClass->FieldValue(QStringLiteral("STAR")).toString().trimmed() + u']' +
                  m.sqlClass->FieldValue(QStringLiteral("SUBJNAME")).toString();
    rows.sort();
    QCOMPARE(rows, (QStringList{"1A[*]Bahasa Melayu", "1B[]Matematik"}));
  }

  // The login account: made once for a new teacher, without a usable password; not made again
  // after a supervisor removed it; removed with its rights when the teacher is deleted.
  void loginAccount_data() { qvtest::AddDbModes(); }
  void loginAccount() {
    QV_TEST_DB(testDb);
    // The shared school is embedded only: on the database of this mode the case makes just the
    // tables the teacher module reads, with a main module of its own.
    TdmMain own;
    testDb->Configure(*own.db);
    QV_GUARD(own.db->Connect());
    for (const char* t : {"Teacher", "Users", "UserRights", "SysConfig", "Class", "ClassD", "ExClass", "Subject",
                          "BkTrx", "Book", "Race", "Religion", "Nation", "State", "TchSess", "TchPos", "TscJob",
                          "TccJob", "HemJob", "TrxLog"})
      QV_GUARD(CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QString::fromLatin1(t))), *own.db));
    own.Session = Supervisor(school_.folder.path());
    QV_GUARD(own.db->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSTCH) VALUES (0, 0)")));
    QV_GUARD(AddTeacherT01(*own.db));
    DbConnection& modeDb = *own.db;
    auto count = [&modeDb](const char* sql) { return modeDb.Scalar(QLatin1String(sql)).toInt(); };
    TdmTch m(own);
    fillNew(m, QStringLiteral("T07"));
    QV_GUARD(m.tblTch->Post());
    QCOMPARE(count("SELECT COUNT(*) FROM Teacher WHERE Code = 'T07'"), 1);
    QSqlQuery q = modeDb.Execute(QStringLiteral("SELECT Name, Passwd, Supervisor, User_Group FROM Users WHERE Code = 'T07'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Siti"));
    QVERIFY(q.value(1).toString().isEmpty());
    QCOMPARE(q.value(2).toInt(), 0);
    QVERIFY(q.value(3).toString().isEmpty());
    QVERIFY(!q.next());
    TdmUser users(modeDb);
    QVERIFY(!users.CheckPassword(QStringLiteral("T07"), QStringLiteral("T07")));
    QVERIFY(!users.CheckPassword(QStringLiteral("T07"), QString()));

    // Saving again adds nothing.
    m.tblTch->Edit();
    m.tblTch->FieldByName(QStringLiteral("TEL")).SetValue(QStringLiteral("012"));
    QV_GUARD(m.tblTch->Post());
    QCOMPARE(count("SELECT COUNT(*) FROM Users WHERE Code = 'T07'"), 1);

    // A supervisor removes the account: later saves leave it removed.
    QV_GUARD(users.DeleteUser(QStringLiteral("T07")));
    m.tblTch->Edit();
    m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Siti Aminah"));
    QV_GUARD(m.tblTch->Post());
    QCOMPARE(count("SELECT COUNT(*) FROM Users WHERE Code = 'T07'"), 0);

    // An account that exists (with rights) goes with the teacher.
    AddLoginAccount(modeDb, QStringLiteral("T01"), QStringLiteral("Ahmad"));
    modeDb.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMTCH', 3)"));
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QV_GUARD(m.tblTch->Delete());
    QCOMPARE(count("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM Users WHERE Code = 'T01'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM UserRights WHERE Code = 'T01'"), 0);
    QVERIFY(msgs_->errors.isEmpty());
  }

  void whereUsed_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("found");  // empty: the delete goes through
    QTest::newRow("form teacher") << "INSERT INTO Class (Code, FormTch) VALUES ('1A', 'T01')" << "Found In Class Form Teacher";
    QTest::newRow("health teacher") << "INSERT INTO Class (Code, HealTch) VALUES ('1A', 'T01')"
                                    << "Found In Class Health Teacher";
    QTest::newRow("subject teacher") << "INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('1A', 'BM', 'T01')"
                                     << "Found In Class Subject Teacher";
    QTest::newRow("co-curriculum teacher") << "INSERT INTO ExClass (Code, TchID) VALUES ('K01', 'T01')"
                                           << "Found In Co-C Teacher";
    QTest::newRow("reading teacher only") << "INSERT INTO Class (Code, NlamTch) VALUES ('1A', 'T01')" << "";
    QTest::newRow("another teacher's class") << "INSERT INTO Class (Code, FormTch, HealTch) VALUES ('1A', 'T02', 'T02')"
                                             << "";
  }
  void whereUsed() {
    QFETCH(QString, sql);
    QFETCH(QString, found);
    exec(sql);
    AddLoginAccount(db(), QStringLiteral("T01"), QStringLiteral("Ahmad"));
    exec(QStringLiteral("UPDATE SysConfig SET TESSTCH = 1"));
    TdmTch m(main());
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    if (found.isEmpty()) {
      QV_GUARD(m.tblTch->Delete());
      QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'")), 0);
      QCOMPARE(portal_, (QList<QPair<QString, bool>>{{"T01", true}}));
      QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog WHERE LogType = 'D'")), 1);
      return;
    }
    QString refusal;
    try {
      m.tblTch->Delete();
    } catch (const EQuorvelError& e) {
      refusal = e.Message();
    }
    QCOMPARE(refusal, QStringLiteral("Cannot Delete T01\n") + found);
    // Nothing changed: the teacher, his account, the portal and the log are untouched.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'T01'")), 1);
    QVERIFY(portal_.isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QCOMPARE(m.tblTch->State(), DataSetState::Browse);
  }

  void whereUsedListsEveryFinding() {
    exec(QStringLiteral("INSERT INTO Class (Code, FormTch, HealTch) VALUES ('1A', 'T01', 'T01')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, TchID) VALUES ('K01', 'T01')"));
    TdmTch m(main());
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QString refusal;
    try {
      m.tblTch->Delete();
    } catch (const EQuorvelError& e) {
      refusal = e.Message();
    }
    QCOMPARE(refusal, QStringLiteral("Cannot Delete T01\nFound In Class Form Teacher\nFound In Class Health Teacher\n"
                                     "Found In Co-C Teacher"));
  }

  // With the portal switch on, only a change of what the portal holds is sent.
  void portalHandOver() {
    auto m = std::make_unique<TdmTch>(main());
    auto save = [&](const char* field, const QVariant& v) {
      editT01(*m);
      m->tblTch->FieldByName(QString::fromLatin1(field)).SetValue(v);
      m->tblTch->Post();
    };
    QV_GUARD(save("ADDR1", QStringLiteral("Jalan 1")));  // switch off
    QVERIFY(portal_.isEmpty());
    // The switch is read when the module starts.
    exec(QStringLiteral("UPDATE SysConfig SET TESSTCH = 1"));
    QV_GUARD(save("TEL", QStringLiteral("03-1212")));
    QVERIFY(portal_.isEmpty());
    m = std::make_unique<TdmTch>(main());
    QV_GUARD(save("ADDR1", QStringLiteral("Jalan 2")));
    QVERIFY(portal_.isEmpty());
    QV_GUARD(save("TEL", QStringLiteral("03-2222")));
    QV_GUARD(save("TCHTYPE", QStringLiteral("G")));
    QV_GUARD(save("QDATE", QDate::currentDate()));
    QCOMPARE(portal_, (QList<QPair<QString, bool>>{{"T01", false}, {"T01", false}, {"T01", true}}));
    portal_.clear();
    fillNew(*m, QStringLiteral("T08"));
    QV_GUARD(m->tblTch->Post());
    QCOMPARE(portal_, (QList<QPair<QString, bool>>{{"T08", false}}));
    // A failed hand-over reaches the caller (the window shows it) but keeps the save.
    SetTeacherPortalExport([](const QString&, bool) { throw EQuorvelError(QStringLiteral("Portal down")); });
    QString told;
    try {
      save("TEL", QStringLiteral("03-3333"));
    } catch (const EQuorvelError& e) {
      told = e.Message();
    }
    SetTeacherPortalExport([this](const QString& code, bool del) { portal_ << qMakePair(code, del); });
    QCOMPARE(told, QStringLiteral("Portal down"));
    QCOMPARE(m->tblTch->State(), DataSetState::Browse);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Tel FROM Teacher WHERE Code = 'T01'")).toString(),
             QStringLiteral("03-3333"));
  }


  // A delete the database refuses leaves the teacher, his login account with its rights, the
  // audit trail and the portal untouched; a delete that goes through tells the portal after it.
  void deleteIsOneTransaction_data() {
    QTest::addColumn<QString>("refuse");  // the trigger that makes the delete fail
    QTest::newRow("teacher row refused") << FaultTrigger("Teacher", "BEFORE DELETE");
    QTest::newRow("rights rows refused") << FaultTrigger("UserRights", "BEFORE DELETE");
    QTest::newRow("login account refused") << FaultTrigger("Users", "BEFORE DELETE");
    QTest::newRow("audit row refused") << FaultTrigger("TrxLog", "BEFORE INSERT");
    QTest::newRow("none") << "";
  }
  void deleteIsOneTransaction() {
    QFETCH(QString, refuse);
    AddLoginAccount(db(), QStringLiteral("T01"), QStringLiteral("Ahmad"));
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMTCH', 3)"));
    exec(QStringLiteral("UPDATE SysConfig SET TESSTCH = 1"));
    TdmTch m(main());
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    bool refused = false;
    {
      std::optional<DbFault> fault;
      if (!refuse.isEmpty()) fault.emplace(db(), refuse);
      try {
        m.tblTch->Delete();
      } catch (const EDatabaseError& e) {
        refused = e.Message().contains(QStringLiteral("test fault"));
      }
    }
    QCOMPARE(refused, !refuse.isEmpty());
    QVERIFY(!db().InTransaction());
    const int kept = refused ? 1 : 0;
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'")), kept);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'T01'")), kept);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserRights WHERE Code = 'T01'")), kept);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog WHERE LogType = 'D'")), 1 - kept);
    const QList<QPair<QString, bool>> told = refused ? QList<QPair<QString, bool>>{} : QList<QPair<QString, bool>>{{"T01", true}};
    QCOMPARE(portal_, told);
    QCOMPARE(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")), refused);
  }

  // With a deletion exporter the teacher's portal record is read while his row is there and sent
  // after the commit; a refused delete reads it and sends nothing.
  void deletionReadBeforeSentAfter_data() {
    QTest::addColumn<QString>("refuse");
    QTest::newRow("teacher row refused") << FaultTrigger("Teacher", "BEFORE DELETE");
    QTest::newRow("none") << "";
  }
  void deletionReadBeforeSentAfter() {
    QFETCH(QString, refuse);
    QStringList seen;
    SetTeacherPortalDeletion([this, &seen](const QString& code) -> TPortalUpload {
      seen << QStringLiteral("read %1 stored=%2").arg(code).arg(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = ?"), {code}));
      return [this, &seen, code] {
        seen << QStringLiteral("sent %1 stored=%2").arg(code).arg(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = ?"), {code}));
      };
    });
    const auto reset = qScopeGuard([] { SetTeacherPortalDeletion({}); });
    exec(QStringLiteral("UPDATE SysConfig SET TESSTCH = 1"));
    TdmTch m(main());
    QVERIFY(m.tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    {
      std::optional<DbFault> fault;
      if (!refuse.isEmpty()) fault.emplace(db(), refuse);
      try {
        m.tblTch->Delete();
      } catch (const EDatabaseError&) {
      }
    }
    const QStringList expected = refuse.isEmpty() ? QStringList{"read T01 stored=1", "sent T01 stored=0"} : QStringList{"read T01 stored=1"};
    QCOMPARE(seen, expected);
    QVERIFY(portal_.isEmpty());  // the deletion exporter replaces the plain hand-over
  }

  // A save whose audit row cannot be written (the database refuses it) leaves the teacher row as
  // it was, tells nobody, and can be saved once the audit trail takes rows again.
  void auditWriteFails() {
    exec(QStringLiteral("UPDATE SysConfig SET TESSTCH = 1"));
    TdmTch m(main());
    editT01(m);
    m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Ahmad Ali"));
    {
      DbFault logFull(db(), FaultTrigger("TrxLog", "BEFORE INSERT"));
      QVERIFY(refusal([&] { m.tblTch->Post(); }).contains(QStringLiteral("test fault")));
    }
    QVERIFY(!db().InTransaction());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Name FROM Teacher WHERE Code = 'T01'")).toString(),
             QStringLiteral("Ahmad"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QVERIFY(portal_.isEmpty());
    // The edit is still open with its before-image: the retry stores the row and its audit row.
    QCOMPARE(m.tblTch->State(), DataSetState::Edit);
    QV_GUARD(m.tblTch->Post());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Name FROM Teacher WHERE Code = 'T01'")).toString(),
             QStringLiteral("Ahmad Ali"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog WHERE LogType = 'E' AND History CONTAINING 'Ahmad Ali'")), 1);
    QCOMPARE(portal_, (QList<QPair<QString, bool>>{{"T01", false}}));
  }

  // Edits leave one audit row with the before and after lines; a cancelled edit none.
  void auditTrail() {
    TdmTch m(main());
    editT01(m);
    m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Ahmad Ali"));
    m.tblTch->Cancel();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    editT01(m);
    m.tblTch->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Ahmad Ali"));
    QV_GUARD(m.tblTch->Post());
    QSqlQuery q = db().Execute(
        QStringLiteral("SELECT LogType, Remark, UserID, DocNo, CardID, History FROM TrxLog"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("E"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Teacher Maintenance"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("SUP"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("T01"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("T01"));
    const QStringList lines = q.value(5).toString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("TableName       Status CODE")));
    QVERIFY(lines[1].startsWith(QStringLiteral("TEACHER         Old    T01")));
    QVERIFY(lines[1].contains(QStringLiteral("Ahmad ")) && !lines[1].contains(QStringLiteral("Ahmad Ali")));
    QVERIFY(lines[2].startsWith(QStringLiteral("TEACHER         New    T01")));
    QVERIFY(lines[2].contains(QStringLiteral("Ahmad Ali")));
    QVERIFY(!q.next());
    // A new teacher is not logged.
    fillNew(m, QStringLiteral("T09"));
    QV_GUARD(m.tblTch->Post());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 1);
  }
};

QV_REGISTER_TEST(tst_TchDm)
#include "tst_TchDm.moc"
