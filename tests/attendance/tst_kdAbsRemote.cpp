// The online absence enquiry database: a second Firebird database on the loopback server (skipped
// with a message when none is configured) holding the two remote tables. A save writes the day
// log and the marks; a mark changed back to present removes its remote row; a delete removes the
// day log and the marks; a save that fails locally or remotely leaves no remote rows; a remote
// commit that fails after the local one is reported as such. With the setting off the remote
// database is never opened, and its settings come from quorvel.ini without a default password,
// which no message shows.
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "attendance/AbsRemote.h"
#include "attendance/kdAbsDm.h"
#include "platform/settings/SettingsStore.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace abstest;

namespace {
// The remote database of one test: the two tables, a reading connection and the settings that
// reach it.
struct RemoteDb {
  std::unique_ptr<qvtest::FbTestDb> db;
  std::unique_ptr<DbConnection> reader;

  bool Create() {
    db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Server, QStringLiteral("online.fdb"));
    if (!db) return false;
    reader = db->Connect();
    reader->ExecuteNonQuery(QStringLiteral(
        "CREATE TABLE attd_log (schid VARCHAR(20), class VARCHAR(2), log_date TIMESTAMP)"));
    // A remote row of student "X99" is refused (the remote's own failure in the tests).
    reader->ExecuteNonQuery(QStringLiteral(
        "CREATE TABLE absent (schid VARCHAR(20), stuid VARCHAR(10) CHECK (stuid <> 'X99'), log_date TIMESTAMP, "
        "type VARCHAR(1))"));
    return true;
  }
  TAbsentRemoteSettings Settings() const {
    TAbsentRemoteSettings s;
    const QString cs = db->ConnectionString();
    const int colon = cs.indexOf(u':');
    s.Server = cs.left(colon);
    s.Database = cs.mid(colon + 1);
    s.User = db->User();
    s.Password = db->Password();
    return s;
  }
  std::unique_ptr<TAbsentRemote> Remote() const { return TAbsentRemoteDb::Connect(Settings()); }
  QStringList Rows(const char* sql) const {
    QStringList out;
    QSqlQuery q = reader->Execute(QString::fromLatin1(sql));
    while (q.next()) {
      QStringList cols;
      for (int i = 0; i < q.record().count(); ++i)
        cols << (q.value(i).typeId() == QMetaType::QDateTime ? q.value(i).toDate().toString(Qt::ISODate)
                                                             : q.value(i).toString().trimmed());
      out << cols.join(u' ');
    }
    return out;
  }
  QStringList DayLog() const { return Rows("SELECT schid, class, log_date FROM attd_log ORDER BY class, log_date"); }
  QStringList Absences() const {
    return Rows("SELECT schid, stuid, log_date, type FROM absent ORDER BY stuid, log_date");
  }
};

// A remote whose commit fails once its statements have run (the line to the server dropped).
class CommitFails : public TAbsentRemoteDb {
 public:
  using TAbsentRemoteDb::TAbsentRemoteDb;
  void Commit() override {
    Rollback();
    throw EQuorvelError(QStringLiteral("connection lost"));
  }
};

#define REMOTE_DB(var)                                                                       \
  RemoteDb var;                                                                              \
  if (!var.Create()) {                                                                       \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));   \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                                       \
  }
}  // namespace

class TestAbsentRemote : public QObject {
  Q_OBJECT
 private slots:
  // Saved: the day log once, the marks other than present; a mark changed back to present
  // removes its remote row and writes none; deleted: the day log and the marks go.
  void saveEditDelete() {
    REMOTE_DB(online);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.abs2Web = 1});
    const QDate day(2016, 3, 2);
    auto dm = Make(*school.main, Config(*school.main), online.Remote());
    NewRegister(*dm, "4A", day);
    SetMark(*dm, "A02", "S");
    SetMark(*dm, "A03", "L");
    dm->tblM->Post();
    QCOMPARE(online.DayLog(), QStringList({"SKTD01 4A 2016-03-02"}));
    QCOMPARE(online.Absences(), QStringList({"SKTD01 A02 2016-03-02 S", "SKTD01 A03 2016-03-02 L"}));

    dm->tblM->Edit();
    SetMark(*dm, "A02", "1");
    dm->tblM->Post();
    QCOMPARE(online.DayLog(), QStringList({"SKTD01 4A 2016-03-02"}));
    QCOMPARE(online.Absences(), QStringList({"SKTD01 A03 2016-03-02 L"}));
    QCOMPARE(Stored(*school.main, "4A", day), QStringList({"3:A03:L"}));

    dm->tblM->Delete();
    QVERIFY(online.DayLog().isEmpty());
    QVERIFY(online.Absences().isEmpty());
  }

  // A save that fails in the school database leaves no remote rows, also of the lines before the
  // failing one; a remote statement that fails stops the save and leaves nothing on either side.
  void failedSaveLeavesNoRemoteRows() {
    REMOTE_DB(online);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.abs2Web = 1});
    // The school database refuses the truant mark.
    Exec(*school.main, "ALTER TABLE AbsentD ADD CONSTRAINT NoTruant CHECK (AbsType <> 'P')");
    const QDate day(2016, 3, 2);
    auto dm = Make(*school.main, Config(*school.main), online.Remote());
    NewRegister(*dm, "4A", day);
    SetMark(*dm, "A01", "S");
    SetMark(*dm, "A03", "P");
    QVERIFY(!Refusal([&] { dm->tblM->Post(); }).isEmpty());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 0);
    QVERIFY(online.DayLog().isEmpty());
    QVERIFY(online.Absences().isEmpty());

    // The remote refuses a row: nothing is stored locally, nothing stays remotely.
    Exec(*school.main, "UPDATE Student SET Code = 'X99' WHERE Code = 'A03'");
    dm->tblM->Cancel();
    NewRegister(*dm, "4A", day);
    QCOMPARE(Lines(*dm), QStringList({"1:A01:1", "2:A02:1", "3:X99:1"}));
    SetMark(*dm, "A01", "S");
    SetMark(*dm, "X99", "C");
    QVERIFY(!Refusal([&] { dm->tblM->Post(); }).isEmpty());
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 0);
    QVERIFY(online.DayLog().isEmpty());
    QVERIFY(online.Absences().isEmpty());
    QCOMPARE(dm->tblM->State(), DataSetState::Insert);  // the register stays to be saved again
  }

  // The remote commit fails after the local one: the register is stored and the failure is
  // reported as such.
  void remoteCommitFailureReported() {
    REMOTE_DB(online);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.abs2Web = 1});
    auto conn = online.db->Connect();
    auto dm = Make(*school.main, Config(*school.main), std::make_unique<CommitFails>(std::move(conn)));
    NewRegister(*dm, "4A", QDate(2016, 3, 2));
    SetMark(*dm, "A01", "S");
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }),
             QStringLiteral("The register is saved, but the online absence enquiry database was not updated: "
                            "connection lost"));
    QCOMPARE(dm->tblM->State(), DataSetState::Browse);
    QCOMPARE(Stored(*school.main, "4A", QDate(2016, 3, 2)), QStringList({"1:A01:S"}));
    QVERIFY(online.Absences().isEmpty());
  }

  // The settings are read from quorvel.ini's section; connecting with them reaches the database.
  void settingsFromTheIni() {
    REMOTE_DB(online);
    qv::settings::SettingsStore ini(QDir(qv::settings::ConfigDir()).filePath(QStringLiteral("remote-test.ini")), true);
    const TAbsentRemoteSettings want = online.Settings();
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Server"), want.Server);
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Database"), want.Database);
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("User"), want.User);
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Password"), want.Password);
    const TAbsentRemoteSettings got = TAbsentRemoteSettings::Read(ini);
    QVERIFY(got.Complete());
    auto remote = TAbsentRemoteDb::Connect(got);
    QVERIFY(remote->Active());
  }
};

// Without a server: the switch off never opens anything; the settings have no default and a
// refusal never shows the password.
class TestAbsentRemoteSettings : public QObject {
  Q_OBJECT
 private slots:
  void offNeverOpens() {
    // quorvel.ini points at nothing reachable: with the switch off it is not even read.
    qv::settings::IniFile ini;
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Server"), QStringLiteral("127.0.0.1/1"));
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Database"), QStringLiteral("/nowhere.fdb"));
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("User"), QStringLiteral("SYSDBA"));
    ini.WriteString(TAbsentRemoteSettings::Section, QStringLiteral("Password"), QStringLiteral("Secr3t-pw"));
    auto cleanup = qScopeGuard([] { qv::settings::IniFile().EraseSection(TAbsentRemoteSettings::Section); });
    QVERIFY(!MakeAbsentRemote(0)->Active());

    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    auto dm = Make(*school.main, Config(*school.main));
    QVERIFY(!dm->Remote().Active());
    NewRegister(*dm, "4A", QDate(2016, 3, 2));
    SetMark(*dm, "A01", "S");
    dm->tblM->Post();
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD"), 1);

    // Switched on, the unreachable server is reported without the password.
    const QString refusal = Refusal([] { MakeAbsentRemote(1); });
    QVERIFY2(refusal.startsWith(QStringLiteral("Unable to connect to the online absence enquiry database")),
             qPrintable(refusal));
    QVERIFY(!refusal.contains(QStringLiteral("Secr3t-pw")));
  }

  void incompleteSettingsRefused_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("server") << "Server";
    QTest::newRow("database") << "Database";
    QTest::newRow("user") << "User";
    QTest::newRow("password") << "Password";
  }
  void incompleteSettingsRefused() {
    QFETCH(QString, missing);
    TAbsentRemoteSettings s{QStringLiteral("127.0.0.1/1"), QStringLiteral("/x.fdb"), QStringLiteral("SYSDBA"),
                            QStringLiteral("Secr3t-pw")};
    if (missing == u"Server") s.Server.clear();
    if (missing == u"Database") s.Database.clear();
    if (missing == u"User") s.User.clear();
    if (missing == u"Password") s.Password.clear();
    QVERIFY(!s.Complete());
    const QString refusal = Refusal([&] { TAbsentRemoteDb::Connect(s); });
    QVERIFY2(refusal.contains(QStringLiteral("[Online Absent]")), qPrintable(refusal));
    QVERIFY(!refusal.contains(QStringLiteral("Secr3t-pw")));
  }

  // The school code must be there while the switch is on.
  void schoolCodeMissing_data() {
    QTest::addColumn<int>("abs2Web");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("missing");
    QTest::newRow("on, no code") << 1 << "  " << true;
    QTest::newRow("on, code") << 1 << "SKTD01" << false;
    QTest::newRow("off, no code") << 0 << "" << false;
  }
  void schoolCodeMissing() {
    QFETCH(int, abs2Web);
    QFETCH(QString, code);
    QFETCH(bool, missing);
    TAbsentConfig c;
    c.Abs2Web = abs2Web;
    c.SchoolId = code;
    QCOMPARE(c.SchoolCodeMissing(), missing);
  }
};

QV_REGISTER_TEST(TestAbsentRemote)
QV_REGISTER_TEST(TestAbsentRemoteSettings)
#include "tst_kdAbsRemote.moc"
