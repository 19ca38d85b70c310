// The Import Web Mark dialog: made from its menu item's form name; without a school code it
// says so and connects nothing; with the remote database set up in the installation settings it
// connects and imports the class range; a connection that fails leaves the import buttons off.
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSpinBox>
#include <QDir>
#include <QTest>
#include <csignal>

#include "exchange/ExchangeForms.h"
#include "exchange/kdWebDb.h"
#include "exchange/kdWebMark.h"
#include "exchange/WebMarkData.h"
#include "framework/ProcessRun.h"
#include "framework/kvOpenDb.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// The remote database of school "R202" made with the statements given, set up in the installation
// settings as the window reads them.
std::unique_ptr<qvtest::FbTestDb> MakeRemote(const QList<std::pair<QString, QVariantList>>& statements) {
  auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R202.fdb"));
  if (!remote) return remote;
  {
    auto r = remote->Connect();
    for (const auto& [sql, params] : statements) r->ExecuteNonQuery(sql, params);
    r->Disconnect();
  }
  qv::settings::IniFile ini;
  ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
  ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
  ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
  return remote;
}

// A school of classes 4A and 5A: S001-S006 in 4A, S501 in 5A; MATH a mark subject and PM a grade
// subject of standard 4; test 1 open; the comment codes C01, C02, C09. The window's session is a
// supervisor's, its work date in 2025, the school code R202.
void FillSchool(qvtest::School& school) {
  TdmMain& main = *school.main;
  DbConnection& local = *main.db;
  for (const char* t : {"Class", "Student", "StdSubj", "TestFile", "MarkSh", "MarkShD", "StuCome", "StuComeD", "StuGrow",
                        "StuGrowD", "ImportLog", "Comen"})
    local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('4A', 'Empat')"));
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('5A', 'Lima')"));
  for (int i = 1; i <= 6; ++i)
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '4A', 'M', ?, 0)"),
                          {QStringLiteral("S00%1").arg(i), QStringLiteral("Murid %1").arg(i), i});
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S501', 'Murid Lima', '5A', 'F', 1, 0)"));
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('4', 'MATH', 'M', 1)"));
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('4', 'PM', 'G', 0)"));
  local.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES ('4', 1, 'T1', 0)"));
  for (const char* code : {"C01", "C02", "C09"})
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES (?, 'x', 'x')"), {QLatin1String(code)});
  SysMem->CompanyInfo.ROC_No = QStringLiteral("R202");
  main.Session.WorkDate = QDate(2025, 3, 1);
  main.Session.UserCode = QStringLiteral("SUP");
  main.Session.Supervisor = true;
}

QStringList Lines(DbConnection& db, const QString& sql) {
  QStringList out;
  QSqlQuery q = db.Execute(sql);
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < q.record().count(); ++i) f << q.value(i).toString();
    out << f.join(u':');
  }
  return out;
}

// The child of the killed import: imports the remote database's marks (its connection string,
// user and password) into the parent's school (path, data folder) and kills itself as the import
// reaches its second class.
const char* const kImportKillEnv = "QUORVEL_WEBMARK_KILL_CHILD";
[[noreturn]] void RunImportKillChild(const QStringList& args) {
  int status = 3;
  try {
    qvtest::School school;
    qvtest::OpenParentSchool(school, args[0], args[1]);
    DbConnection remote;
    remote.SetDatabaseName(args[2]);
    remote.SetUserName(args[3]);
    remote.SetPassword(args[4]);
    remote.Connect();
    TWebMarkImport import(*school.main->db, remote, school.main->Session);
    int classes = 0;
    import.OnProgress = [&classes](const QString& status, int) {
      if (status.startsWith(QStringLiteral("Class ID: ")) && ++classes == 2) std::raise(SIGKILL);
    };
    import.ImportMarks({QStringLiteral("1A"), QStringLiteral("6Z"), 2025, 1});
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

const QString kRefusedHead = QStringLiteral(" (the remote results database holds them; a refused student keeps what the school had for him):\n");
}  // namespace

class tst_kdWebMark : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kImportKillEnv)) RunImportKillChild(qvtest::KillChildArgs(kImportKillEnv));
  }
  void cleanup() { qv::settings::IniFile().EraseSection(QStringLiteral("Remote Results")); }

  // An import of marks killed part-way (the program ended, the power gone) after its first class:
  // that class's sheet is in, the next one's is not, and the next open of the school names both.
  void killedImportSaysWhichClasses() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webmarkkill.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    FillSchool(school);
    DbConnection& local = *school.main->db;
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('5', 'MATH', 'M', 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES ('5', 1, 'T1', 0)"));
    const QString ins = QStringLiteral("INSERT INTO MarkShD VALUES (?, 'MATH', 2025, 1, 1, ?, 78, '')");
    auto remote = MakeRemote({{QStringLiteral("CREATE TABLE MarkShD (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, "
                                              "TestNo SMALLINT, ItemNo SMALLINT, StuID VARCHAR(10), Mark DOUBLE PRECISION, "
                                              "Grade VARCHAR(1))"),
                               {}},
                              {ins, {QStringLiteral("4A"), QStringLiteral("S001")}},
                              {ins, {QStringLiteral("5A"), QStringLiteral("S501")}}});
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString path = school.db->Path(), data = school.folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    local.Disconnect();  // the embedded engine opens a file for one process at a time
    QString output;
    QVERIFY2(qvtest::RunKilledChild(kImportKillEnv,
                                    {path, data, remote->ConnectionString(), remote->User(), remote->Password()},
                                    QStringLiteral("tst_kdWebMark"), QStringLiteral("killedImportSaysWhichClasses"), &output),
             qPrintable(output));
    local.Connect();
    QCOMPARE(Lines(local, QStringLiteral("SELECT Class, StuID, Mark FROM MarkShD ORDER BY Class")), QStringList{"4A:S001:78"});
    const QStringList told = InterruptedProcesses(LockFolderFor(data, path));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith(QStringLiteral("The import of marks from the remote results database, begun ")) &&
                 told[0].endsWith(QStringLiteral("was ended after it had finished Class 4A but not Class 5A: check what it "
                                                 "wrote and run it again for the rest.")),
             qPrintable(told[0]));
  }

  void opensAndImports() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webmarkwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    RegisterExchangeForms();
    const TMenuDef* item = FindMenuDef(QStringLiteral("frmWebMark"));
    QVERIFY(item);
    const FormFactory make = FindFormClass(QStringLiteral("frmWebMark"), main);
    QVERIFY(make);

    // No school code.
    SysMem->CompanyInfo.ROC_No = QString();
    {
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->windowTitle(), QStringLiteral("Import Web Mark"));
      QVERIFY(school.msgs->Texts.contains(QStringLiteral("School code not define ! Enter it as the Code in Setup > School Profile.")));
      QVERIFY(!static_cast<TfrmWebMark*>(w.get())->btnImpMark->isEnabled());
    }
    // A code, but the remote database is not set up: its message, the buttons off.
    SysMem->CompanyInfo.ROC_No = QStringLiteral("R200");
    school.msgs->Texts.clear();
    {
      TfrmWebMark w(main);
      QCOMPARE(school.msgs->Texts.size(), 1);
      QVERIFY(!w.btnImpGrow->isEnabled());
    }
    // Set up: connected, the work date's year, an import of heights and weights.
    auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R200.fdb"));
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      auto r = remote->Connect();
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                        "ItemNo SMALLINT, StuID VARCHAR(10), Height DOUBLE PRECISION, Weight DOUBLE PRECISION)"));
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, 1, 'S01', 120, 25)"));
      r->Disconnect();
    }
    qv::settings::IniFile ini;
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM Class"));
    main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('3A', 'Tiga')"));
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM Student WHERE Code = 'S01'"));
    main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S01', 'Satu', '3A', 'M', 1, 0)"));
    main.Session.WorkDate = QDate(2025, 3, 1);
    main.Session.UserCode = QStringLiteral("SUP");
    main.Session.Supervisor = true;  // the imports are a supervisor's process
    school.msgs->Texts.clear();
    TfrmWebMark w(main);
    QVERIFY2(w.btnImpGrow->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    QVERIFY(w.Remote()->Connected());
    const TWebImportCriteria c = w.Criteria();
    QCOMPARE(c.FromClass + c.ToClass, QStringLiteral("3A3A"));
    QCOMPARE(c.Year, 2025);
    QCOMPARE(c.TestNo, 1);
    w.btnImpGrow->click();
    QVERIFY2(school.msgs->Texts.contains(QStringLiteral("Import Height/Weigh Process Completed.\nRows stored: 1. Rows refused: 0.")),
             qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM StuGrowD WHERE Class = '3A' AND SmesYear = 2025")).toInt(), 1);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT Import_By FROM ImportLog WHERE Subject = 'H/W'")).toString(), QStringLiteral("SUP"));
    w.close();
    QVERIFY(!w.Remote()->Connected());
  }

  // A damaged remote database: marks that are no number ("nan", "abc"), no finite number
  // ("1e400"), out of the subject's range (1e300, -77), a student ID with a NUL inside, one of 40
  // characters, a student the school does not have, one student twice. Through "Import Mark":
  // only the good mark is stored, each other row is named in the one list under the closing
  // message, and a refused student keeps the mark the school had. A comment longer than the
  // school keeps is named the same way, as the remote database's.
  void damagedRemoteRowsAreRefusedAndNamed() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webmarkbad.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    DbConnection& local = *main.db;
    auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R201.fdb"));
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString longId = QStringLiteral("S").repeated(40);
    const QString nulId = QStringLiteral("S00") + QChar(0) + QStringLiteral("7");
    {
      auto r = remote->Connect();
      // The remote side keeps its columns as it likes: here wider, and the marks as text.
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE MarkShD (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, "
                                        "TestNo SMALLINT, ItemNo SMALLINT, StuID VARCHAR(40), Mark VARCHAR(20), Grade VARCHAR(1))"));
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE StuComeD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                        "ItemNo SMALLINT, StuID VARCHAR(40), Comen1 VARCHAR(40), Comen2 VARCHAR(6), "
                                        "Comen3 VARCHAR(6), Comen4 VARCHAR(6))"));
      const QString ins = QStringLiteral("INSERT INTO MarkShD VALUES ('3A', 'BM', 2025, 1, ?, ?, ?, '')");
      int item = 0;
      for (const auto& [stu, mark] : QList<std::pair<QString, QString>>{{"S001", "78"},
                                                                        {"S002", "nan"},
                                                                        {"S003", "1e400"},
                                                                        {"S004", "1e300"},
                                                                        {"S005", "-77"},
                                                                        {"S006", "abc"},
                                                                        {nulId, "60"},
                                                                        {"S999", "50"},
                                                                        {"S001", "80"},
                                                                        {longId, "70"}})
        r->ExecuteNonQuery(ins, {++item, stu, mark});
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                        "ItemNo SMALLINT, StuID VARCHAR(10), Height VARCHAR(20), Weight VARCHAR(20))"));
      const QString grow = QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, ?, ?, ?, ?)");
      item = 0;
      for (const auto& [stu, height, weight] : QList<std::tuple<QString, QString, QString>>{{"S001", "120.5", "25"},
                                                                                          {"S002", "nan", "24"},
                                                                                          {"S003", "130", "-inf"},
                                                                                          {"S004", "-5", "30"},
                                                                                          {"S005", "abc", "31"}})
        r->ExecuteNonQuery(grow, {++item, stu, height, weight});
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD VALUES ('3A', 2025, 1, 1, 'S001', 'C01', '', '', '')"));
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD VALUES ('3A', 2025, 1, 2, 'S002', ?, '', '', '')"),
                         {QStringLiteral("C").repeated(40)});
      r->Disconnect();
    }
    qv::settings::IniFile ini;
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
    for (const char* t : {"Class", "Student", "StdSubj", "TestFile", "MarkSh", "MarkShD", "StuCome", "StuComeD", "StuGrow",
                          "StuGrowD", "ImportLog", "Comen"})
      local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('3A', 'Tiga')"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('C01', 'x', 'x')"));
    for (int i = 1; i <= 7; ++i)
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '3A', 'M', ?, 0)"),
                            {QStringLiteral("S00%1").arg(i), QStringLiteral("Murid %1").arg(i), i});
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'BM', 'M', 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES ('3', 1, 'T1', 0)"));
    // What the school had: S001 30 (the remote sheet has him twice: the first is taken, and his
    // stored line must not stay beside it), S002 52, S003 72, S004 40.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('3A', 'BM', 2025, 1)"));
    for (const auto& [item, stu, mark] : {std::tuple{11, "S001", 30}, {2, "S002", 52}, {3, "S003", 72}, {4, "S004", 40}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                                           "VALUES ('3A', 'BM', 2025, 1, ?, ?, ?, '')"),
                            {item, QLatin1String(stu), mark});
    SysMem->CompanyInfo.ROC_No = QStringLiteral("R201");
    main.Session.WorkDate = QDate(2025, 3, 1);
    main.Session.UserCode = QStringLiteral("SUP");
    main.Session.Supervisor = true;
    school.msgs->Texts.clear();
    TfrmWebMark w(main);
    QVERIFY2(w.btnImpMark->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    QString details;
    school.msgs->Hook = [&](TMsgKind, const QString&, QMessageBox::StandardButtons buttons) {
      details = MessageDetails();
      return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    w.btnImpMark->click();
    const QString head = QStringLiteral("Class 3A; Subject BM; Test# 1; Student ID ");
    const QString tooLong = QStringLiteral(
        "the remote results database holds a student ID of 40 characters, where the school keeps 10. It cannot be shortened "
        "here: the row is left out; ask whoever keeps the remote results database to correct it.");
    const QStringList refused{head + "S002; Mark \"nan\": Mark is not a number !",
                              head + "S003; Mark \"1e400\": Mark is not a finite number !",
                              head + "S004; Mark \"1e300\": Marks should be in the range from -1 to 100 only !",
                              head + "S005; Mark \"-77\": Marks should be in the range from -1 to 100 only !",
                              head + "S006; Mark \"abc\": Mark is not a number !",
                              head + "S00\\07; Mark \"60\": the student ID holds a NUL character !",
                              head + "S999; Mark \"50\": Student ID Not Found !",
                              head + "S001; Mark \"80\": the student is on the sheet more than once !",
                              head + longId + "; Mark \"70\": " + tooLong};
    QCOMPARE(school.msgs->Texts.last(),
             "Import Mark Process Completed.\nMarks stored: 1. Rows refused: 9 (the remote results database holds them; a "
             "refused student keeps what the school had for him):\n" + refused.join(u'\n'));
    QCOMPARE(details, refused.join(u'\n'));
    QStringList stored;
    QSqlQuery q = local.Execute(QStringLiteral("SELECT ItemNo, StuID, Mark FROM MarkShD ORDER BY ItemNo"));
    while (q.next()) stored << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(stored, (QStringList{"1:S001:78", "2:S002:52", "3:S003:72", "4:S004:40"}));

    // Comments: the row with a comment code of 40 characters is named and its student keeps the
    // comments the school had; the other is stored.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuCome (Class, SmesYear, SmesNo) VALUES ('3A', 2025, 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1) "
                                         "VALUES ('3A', 2025, 1, 2, 'S002', 'C09')"));
    school.msgs->Texts.clear();
    w.btnComment->click();
    QCOMPARE(school.msgs->Texts.last(),
             "Import Comment Process Completed.\nRows stored: 1. Rows refused: 1 (the remote results database holds them; a "
             "refused student keeps what the school had for him):\nClass 3A; Semester 1; Item 2; Student ID S002; Comment 1 \"" +
                 QStringLiteral("C").repeated(40) +
                 "\": the remote results database holds a comment 1 of 40 characters, where the school keeps 6. It cannot be "
                 "shortened here: the row is left out; ask whoever keeps the remote results database to correct it.");
    QStringList comments;
    q = local.Execute(QStringLiteral("SELECT ItemNo, StuID, Comen1 FROM StuComeD ORDER BY ItemNo"));
    while (q.next()) comments << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(comments, (QStringList{"1:S001:C01", "2:S002:C09"}));

    // Heights and weights: "nan", "-inf", a negative height and a word are refused and named; a
    // refused student keeps the height and weight the school had.
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('3A', 2025, 1)"));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) "
                                         "VALUES ('3A', 2025, 1, 1, 'S002', 118, 23.5)"));
    school.msgs->Texts.clear();
    w.btnImpGrow->click();
    const QString semester = QStringLiteral("Class 3A; Semester 1; Item ");
    const QStringList growRefused{semester + "2; Student ID S002; Height \"nan\": not a number of zero or more !",
                                  semester + "3; Student ID S003; Weight \"-inf\": not a number of zero or more !",
                                  semester + "4; Student ID S004; Height \"-5\": not a number of zero or more !",
                                  semester + "5; Student ID S005; Height \"abc\": not a number of zero or more !"};
    QCOMPARE(school.msgs->Texts.last(),
             "Import Height/Weigh Process Completed.\nRows stored: 1. Rows refused: 4 (the remote results database holds them; a "
             "refused student keeps what the school had for him):\n" + growRefused.join(u'\n'));
    QStringList grown;
    q = local.Execute(QStringLiteral("SELECT ItemNo, StuID, Height, Weight FROM StuGrowD ORDER BY ItemNo"));
    while (q.next())
      grown << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    QCOMPARE(grown, (QStringList{"1:S001:120.5:25", "2:S002:118:23.5"}));
    w.close();
  }

  // 4A's sheets of MATH (marks) and PM (grades) in the remote database: a pupil of 5A on 4A's
  // sheet, the grades "Z" and "a", a mark with a grade on the grade subject, and rows without a
  // mark (NULL, and an empty text). Through "Import Mark": the pupil of 5A, "Z" and the mark with a
  // grade are refused and named with the file import's words; "a" is stored as "A", as the file
  // import stores it; a row without a mark leaves the student's stored line as it is, a grade
  // without a mark keeps the stored mark.
  void markSheetRowsOfAnotherClassOrGradeAreRefused() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webmarkcls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString ins = QStringLiteral("INSERT INTO MarkShD VALUES ('4A', ?, 2025, 1, ?, ?, ?, ?)");
    const QVariant none(QMetaType(QMetaType::QString));
    auto remote = MakeRemote({{QStringLiteral("CREATE TABLE MarkShD (Class VARCHAR(2), Subject VARCHAR(6), TestYear SMALLINT, "
                                              "TestNo SMALLINT, ItemNo SMALLINT, StuID VARCHAR(10), Mark VARCHAR(20), Grade VARCHAR(1))"),
                              {}},
                             {ins, {"MATH", 1, "S001", "78", ""}},
                             {ins, {"MATH", 2, "S002", none, ""}},
                             {ins, {"MATH", 3, "S003", "", ""}},
                             {ins, {"MATH", 4, "S501", "70", ""}},
                             {ins, {"PM", 1, "S001", "0", "A"}},
                             {ins, {"PM", 2, "S002", none, "Z"}},
                             {ins, {"PM", 3, "S003", none, "a"}},
                             {ins, {"PM", 4, "S004", "57", "A"}},
                             {ins, {"PM", 5, "S005", "-1", "B"}},
                             {ins, {"PM", 6, "S006", none, "C"}}});
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    FillSchool(school);
    DbConnection& local = *school.main->db;
    // What the school had: MATH S002 65, S003 40; PM S002 D, S003 E, S004 B, S006 F.
    const QString sheet = QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', ?, 2025, 1)");
    local.ExecuteNonQuery(sheet, {QStringLiteral("MATH")});
    local.ExecuteNonQuery(sheet, {QStringLiteral("PM")});
    for (const auto& [subj, item, stu, mark, grade] :
         {std::tuple{"MATH", 2, "S002", 65, ""}, {"MATH", 3, "S003", 40, ""}, {"PM", 2, "S002", -1, "D"}, {"PM", 3, "S003", -1, "E"},
          {"PM", 4, "S004", -1, "B"}, {"PM", 9, "S006", 0, "F"}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                                           "VALUES ('4A', ?, 2025, 1, ?, ?, ?, ?)"),
                            {QLatin1String(subj), item, QLatin1String(stu), mark, QLatin1String(grade)});
    TfrmWebMark w(*school.main);
    QVERIFY2(w.btnImpMark->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    w.btnImpMark->click();
    const QStringList refused{
        "Class 4A; Subject MATH; Test# 1; Student ID S501; Mark \"70\": the student is not in Class 4A (he is in Class 5A) !",
        "Class 4A; Subject PM; Test# 1; Student ID S002; Mark (none); Grade \"Z\": Grade should be A, B, C, D, E or F only !",
        "Class 4A; Subject PM; Test# 1; Student ID S004; Mark \"57\"; Grade \"A\": The subject should not have Mark !"};
    QCOMPARE(school.msgs->Texts.last(),
             "Import Mark Process Completed.\nMarks stored: 5. Rows without a mark or grade: 2 (each student keeps what the school "
             "had). Rows refused: 3" + kRefusedHead + refused.join(u'\n'));
    QCOMPARE(Lines(local, QStringLiteral("SELECT Subject, ItemNo, StuID, Mark, Grade FROM MarkShD ORDER BY Subject, ItemNo")),
             (QStringList{"MATH:1:S001:78:", "MATH:2:S002:65:", "MATH:3:S003:40:", "PM:1:S001:0:A", "PM:2:S002:-1:D",
                          "PM:3:S003:-1:A", "PM:4:S004:-1:B", "PM:5:S005:-1:B", "PM:6:S006:0:C"}));
    w.close();
  }

  // A remote height and weight sheet with a height and a weight of 1e+300, a height given in
  // metres, a student the school does not have and one student twice. Through "Import Hgt/Wgt":
  // each is refused and named, the closing message counts the rows stored and refused, and a
  // refused student keeps what the school had.
  void heightsAndWeightsNoChildHasAreRefused() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webgrowbad.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString ins = QStringLiteral("INSERT INTO StuGrowD VALUES ('4A', 2025, 1, ?, ?, ?, ?)");
    auto remote = MakeRemote({{QStringLiteral("CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                              "ItemNo SMALLINT, StuID VARCHAR(10), Height DOUBLE PRECISION, Weight DOUBLE PRECISION)"),
                              {}},
                             {ins, {1, "S001", 120.5, 25}},
                             {ins, {2, "S002", 0, 0}},
                             {ins, {3, "S003", 1e300, 30}},
                             {ins, {4, "S004", 130, 1e300}},
                             {ins, {5, "S005", 1.32, 28}},
                             {ins, {6, "S099", 125, 28}},
                             {ins, {7, "S006", 128, 27}},
                             {ins, {8, "S006", 129, 29}}});
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    FillSchool(school);
    DbConnection& local = *school.main->db;
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('4A', 2025, 1)"));
    for (const auto& [item, stu, height, weight] : {std::tuple{3, "S003", 118.0, 23.5}, {4, "S004", 119.0, 24.0}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) "
                                           "VALUES ('4A', 2025, 1, ?, ?, ?, ?)"),
                            {item, QLatin1String(stu), height, weight});
    TfrmWebMark w(*school.main);
    QVERIFY2(w.btnImpGrow->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    w.btnImpGrow->click();
    const QString head = QStringLiteral("Class 4A; Semester 1; Item ");
    const QStringList refused{head + "3; Student ID S003; Height 1e+300: not a height a child can measure (0 when not measured, "
                                     "else 40 to 200 cm) !",
                              head + "4; Student ID S004; Weight 1e+300: not a weight a child can measure (0 when not measured, "
                                     "else 5 to 150 kg) !",
                              head + "5; Student ID S005; Height 1.32: not a height a child can measure (0 when not measured, "
                                     "else 40 to 200 cm) !",
                              head + "6; Student ID S099; Student ID Not Found !",
                              head + "8; Student ID S006; the student is on the sheet more than once !"};
    QCOMPARE(school.msgs->Texts.last(),
             "Import Height/Weigh Process Completed.\nRows stored: 3. Rows refused: 5" + kRefusedHead + refused.join(u'\n'));
    QCOMPARE(Lines(local, QStringLiteral("SELECT ItemNo, StuID, Height, Weight FROM StuGrowD ORDER BY ItemNo")),
             (QStringList{"1:S001:120.5:25", "2:S002:0:0", "3:S003:118:23.5", "4:S004:119:24", "7:S006:128:27"}));
    w.close();
  }

  // A remote comment sheet with a student the school does not have, one student twice and a
  // comment code the comment table does not hold, and without S004 and S005. Through "Import
  // Comment": the three are refused and named; S003 (refused), S004 and S005 keep the comments
  // the school had.
  void commentsOfUnknownStudentsOrCodesAreRefused() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webcombad.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const QString ins = QStringLiteral("INSERT INTO StuComeD VALUES ('4A', 2025, 1, ?, ?, ?, '', '', ?)");
    auto remote = MakeRemote({{QStringLiteral("CREATE TABLE StuComeD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                              "ItemNo SMALLINT, StuID VARCHAR(10), Comen1 VARCHAR(6), Comen2 VARCHAR(6), "
                                              "Comen3 VARCHAR(6), Comen4 VARCHAR(200))"),
                              {}},
                             {ins, {1, "S001", "C01", "Rajin"}},
                             {ins, {2, "S002", "C02", ""}},
                             {ins, {3, "S003", "ZZZ", ""}},
                             {ins, {6, "S006", "C01", "Pertama"}},
                             {ins, {7, "S006", "C02", "Kedua"}},
                             {ins, {8, "S099", "C01", ""}}});
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    FillSchool(school);
    DbConnection& local = *school.main->db;
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuCome (Class, SmesYear, SmesNo) VALUES ('4A', 2025, 1)"));
    for (const auto& [item, stu, code] : {std::tuple{3, "S003", "C09"}, {4, "S004", "C01"}, {5, "S005", "C02"}})
      local.ExecuteNonQuery(QStringLiteral("INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1, Comen4) "
                                           "VALUES ('4A', 2025, 1, ?, ?, ?, 'kept')"),
                            {item, QLatin1String(stu), QLatin1String(code)});
    TfrmWebMark w(*school.main);
    QVERIFY2(w.btnComment->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    w.btnComment->click();
    const QString head = QStringLiteral("Class 4A; Semester 1; Item ");
    const QStringList refused{head + "3; Student ID S003; Comment 1 \"ZZZ\": the comment code is not in the comment table !",
                              head + "7; Student ID S006; the student is on the sheet more than once !",
                              head + "8; Student ID S099; Student ID Not Found !"};
    QCOMPARE(school.msgs->Texts.last(),
             "Import Comment Process Completed.\nRows stored: 3. Rows refused: 3" + kRefusedHead + refused.join(u'\n'));
    QCOMPARE(Lines(local, QStringLiteral("SELECT ItemNo, StuID, Comen1, Comen4 FROM StuComeD ORDER BY ItemNo")),
             (QStringList{"1:S001:C01:Rajin", "2:S002:C02:", "3:S003:C09:kept", "4:S004:C01:kept", "5:S005:C02:kept",
                          "6:S006:C01:Pertama"}));
    w.close();
  }
};

QV_REGISTER_TEST(tst_kdWebMark)
#include "tst_kdWebMark.moc"
