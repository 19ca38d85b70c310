// The Import Web Mark dialog: made from its menu item's form name; without a school code it
// says so and connects nothing; with the remote database set up in the installation settings it
// connects and imports the class range; a connection that fails leaves the import buttons off.
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "exchange/kdWebDb.h"
#include "exchange/kdWebMark.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdWebMark : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { qv::settings::IniFile().EraseSection(QStringLiteral("Remote Results")); }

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
                          "StuGrowD", "ImportLog"})
      local.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    local.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('3A', 'Tiga')"));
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
        "the remote results database holds a text of 40 characters for MarkShD.StuID, which keeps 10 in the school's "
        "database. It cannot be shortened here: the row is left out; ask whoever keeps the remote results database to correct it.");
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
             "refused student keeps what the school had for him):\nClass 3A; Semester 1; Item 2; Student ID S002; Comen1 \"" +
                 QStringLiteral("C").repeated(40) +
                 "\": the remote results database holds a text of 40 characters for StuComeD.Comen1, which keeps 6 in the "
                 "school's database. It cannot be shortened here: the row is left out; ask whoever keeps the remote results "
                 "database to correct it.");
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
};

QV_REGISTER_TEST(tst_kdWebMark)
#include "tst_kdWebMark.moc"
