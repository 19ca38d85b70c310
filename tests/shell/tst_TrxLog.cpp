// The transaction log: the exact History text of an edit and a delete, the header of each row,
// several tables under one header, selected fields, cut values and names, and the access check.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <optional>

#include "ShellTestUtil.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "framework/RbRepIO.h"
#include "framework/kvOpenDb.h"
#include "platform/report/RenderedReport.h"
#include "shell/FormRegistry.h"
#include "shell/TrxLogRp.h"
#include "framework/TrxLog.h"
#include "shell/TrxLogFm.h"
#include "shell/TrxLogPr.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
struct LogRow {
  QDateTime date;
  QString type, remark, user, source, docNo, docType, cardId, history;
};

QList<LogRow> ReadLog(DbConnection& db) {
  QList<LogRow> rows;
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT LogDate, LogType, Remark, UserID, Source, DocNo, DocType, CardID, History FROM TrxLog"));
  while (q.next())
    rows << LogRow{q.value(0).toDateTime(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                   q.value(8).toString()};
  return rows;
}

// STUDENT with a text CODE and an integer SEQNO, both of display width 10, and a memo.
void MakeStudentSet(MemDataset& ds) {
  ds.AddField(QStringLiteral("CODE"), FieldType::String, 10);
  ds.AddField(QStringLiteral("SEQNO"), FieldType::Integer);
  ds.AddField(QStringLiteral("NOTE"), FieldType::Memo);
  ds.CreateDataSet();
  ds.AppendRecord({QStringLiteral("A123"), 12, QStringLiteral("a memo is never logged")});
  ds.First();
}
}  // namespace

class tst_TrxLog : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  std::unique_ptr<DbConnection> db_;
  std::optional<qvtest::MessageRecorder> msgs_;

 private Q_SLOTS:
  void init() {
    shelltest::ResetSettings();
    school_.emplace();
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->UserCode = QStringLiteral("ALI");
    msgs_.emplace();
    db_ = school_->db->Connect();
  }
  void cleanup() {
    msgs_.reset();
    db_.reset();
    school_.reset();
  }

  // An edit: the header line, the Old and New rows, 45 characters each with a trailing blank;
  // SEQNO right-aligned in the header too; the memo left out; the row's header columns.
  void editHistory() {
    MemDataset ds;
    MakeStudentSet(ds);
    TTrxLog log;
    log.IB_Connection = db_.get();
    log.UserCode = QStringLiteral("ALI");
    log.BeginLog("E", "Student Maintenance", "ST", "A123", "STU", "CARD1");
    log.AddHistory("Student", "Old", &ds);
    ds.Edit();
    ds.FieldByName("SEQNO").SetValue(13);
    ds.Post();
    log.AddHistory("Student", "New", &ds);
    const QString expected = QStringLiteral(
        "TableName       Status CODE            SEQNO \r\n"
        "Student         Old    A123               12 \r\n"
        "Student         New    A123               13 \r\n");
    QCOMPARE(log.EntryText("STUDENT"), expected);
    for (const QString& line : expected.split("\r\n", Qt::SkipEmptyParts)) QCOMPARE(line.size(), 45);
    log.WriteLog();
    const QList<LogRow> rows = ReadLog(*db_);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].history, expected);
    QCOMPARE(rows[0].type, QStringLiteral("E"));
    QCOMPARE(rows[0].remark, QStringLiteral("Student Maintenance"));
    QCOMPARE(rows[0].user, QStringLiteral("ALI"));
    QCOMPARE(rows[0].source, QStringLiteral("ST"));
    QCOMPARE(rows[0].docNo, QStringLiteral("A123"));
    QCOMPARE(rows[0].docType, QStringLiteral("STU"));
    QCOMPARE(rows[0].cardId, QStringLiteral("CARD1"));
    QVERIFY(qAbs(rows[0].date.secsTo(QDateTime::currentDateTime())) < 60);
    // The entries stay after writing; the next BeginLog empties them.
    QCOMPARE(log.EntryNames(), QStringList{"STUDENT"});
    log.BeginLog("E", "", "", "", "", "");
    QVERIFY(log.EntryNames().isEmpty());
  }

  // The calling pattern of a data module on a real table: edit logged Old/New after the post, a
  // cancelled edit logs nothing, a delete logs the Old row, an insert logs nothing.
  void editAndDeleteOnTable() {
    db_->ExecuteNonQuery("CREATE TABLE Pupil (Code VARCHAR(10) NOT NULL PRIMARY KEY, Name VARCHAR(20), "
                         "Born DATE, Fee NUMERIC(15,2))");
    db_->ExecuteNonQuery("INSERT INTO Pupil VALUES ('P1', 'Ali bin Abu', '2015-03-04', 12.5)");
    SqlTable tbl;
    tbl.SetConnection(db_.get());
    tbl.SetTableName("Pupil");
    tbl.SetIndexFieldNames("Code");
    TTrxLog log;
    log.IB_Connection = db_.get();
    log.UserCode = QStringLiteral("ALI");
    log.LogMsg = "Pupil Maintenance";
    log.TrxSource = "PU";
    tbl.AfterEdit = [&](Dataset& d) { log.StartEntry("E", "PUPIL", d, d.FieldByName("CODE").AsString()); };
    tbl.AfterPost = [&](Dataset& d) { if (!log.EntryNames().isEmpty()) log.CompleteEntry("PUPIL", &d); log.ClearEntries(); };
    tbl.AfterCancel = [&](Dataset&) { log.ClearEntries(); };
    tbl.BeforeDelete = [&](Dataset& d) { log.StartEntry("D", "PUPIL", d, d.FieldByName("CODE").AsString()); };
    tbl.AfterDelete = [&](Dataset&) { log.CompleteEntry("PUPIL"); log.ClearEntries(); };
    tbl.Open();

    tbl.Edit();
    tbl.FieldByName("NAME").SetValue("Changed, cancelled");
    tbl.Cancel();
    QCOMPARE(ReadLog(*db_).size(), 0);

    tbl.Append();
    tbl.FieldByName("CODE").SetValue("P2");
    tbl.FieldByName("NAME").SetValue("Siti");
    tbl.Post();
    QCOMPARE(ReadLog(*db_).size(), 0);

    QVERIFY(tbl.Locate("CODE", "P1"));
    tbl.Edit();
    tbl.FieldByName("NAME").SetValue("Ali bin Ahmad");
    tbl.Post();
    // CODE 10, NAME 20, BORN 10 (a date), FEE 10: names and values padded to those widths.
    const QString header = "TableName       Status CODE       NAME                 BORN              FEE \r\n";
    QList<LogRow> rows = ReadLog(*db_);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].history,
             header + "PUPIL           Old    P1         Ali bin Abu          04/03/2015       12.5 \r\n"
                      "PUPIL           New    P1         Ali bin Ahmad        04/03/2015       12.5 \r\n");
    QCOMPARE(rows[0].docNo, QStringLiteral("P1"));

    db_->ExecuteNonQuery("DELETE FROM TrxLog");
    QVERIFY(tbl.Locate("CODE", "P2"));
    tbl.Delete();
    rows = ReadLog(*db_);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].type, QStringLiteral("D"));
    QCOMPARE(rows[0].history,
             header + "PUPIL           Old    P2         Siti                                       \r\n");
    QCOMPARE(rows[0].remark, QStringLiteral("Pupil Maintenance"));
  }

  // Two tables under one header: two rows with the same date, type, remark and user.
  void twoTablesOneHeader() {
    MemDataset a, b;
    MakeStudentSet(a);
    MakeStudentSet(b);
    TTrxLog log;
    log.IB_Connection = db_.get();
    log.UserCode = QStringLiteral("ALI");
    log.BeginLog("E", "Marks", "MK", "", "", "");
    log.AddHistory("Student", "Old", &a);
    log.AddHistory("StuMark", "Old", &b);
    log.AddHistory("Student", "New", &a);
    QCOMPARE(log.EntryNames(), QStringList({"STUDENT", "STUMARK"}));
    log.WriteLog();
    const QList<LogRow> rows = ReadLog(*db_);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].date, rows[1].date);
    for (const LogRow& r : rows) {
      QCOMPARE(r.type, QStringLiteral("E"));
      QCOMPARE(r.remark, QStringLiteral("Marks"));
      QCOMPARE(r.user, QStringLiteral("ALI"));
    }
    QList<int> lines{int(rows[0].history.count("\r\n")), int(rows[1].history.count("\r\n"))};
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, QList<int>({2, 3}));  // STUMARK: header, Old; STUDENT: header, Old, New
  }

  // Selected fields (either form), a value longer than its width cut, a long table name cut to
  // 15 in the rows while the header keeps its fixed text, a status cut to 6, OnStartTrxLog, the
  // DataSet-less entry, and a header value longer than its column cut instead of failing.
  void formatDetails() {
    MemDataset ds;
    ds.AddField("CODE", FieldType::String, 4);
    ds.AddField("NAME", FieldType::String, 8).SetDisplayWidth(6);
    ds.AddField("CLASS", FieldType::String, 5);
    ds.AddField("PAID", FieldType::Boolean);
    ds.CreateDataSet();
    ds.AppendRecord({"A1", "Muhammad", "5A", true});
    ds.First();
    TTrxLog log;
    log.IB_Connection = db_.get();
    log.UserCode = QStringLiteral("ALI");
    log.SetSelectedFields(QStringLiteral("name,Code"));
    QCOMPARE(log.SelectedFields(), QStringList({"NAME", "CODE"}));
    log.SetSelectedFields(QStringList{"Code", "Name"});
    QCOMPARE(log.SelectedFields(), QStringList({"CODE", "NAME"}));
    log.BeginLog("E", "", "", "", "", "");
    log.AddHistory("StudentParentLink", "Changed", &ds);
    QCOMPARE(log.EntryText("StudentParentLink"),
             QStringLiteral("TableName       Status CODE NAME   \r\n"
                            "StudentParentLi Change A1   Muhamm \r\n"));
    log.SetSelectedFields(QString());
    QCOMPARE(log.FormatRecord(ds, true), QStringLiteral("CODE NAME   CLASS PAID  "));
    QCOMPARE(log.FormatRecord(ds, false), QStringLiteral("A1   Muhamm 5A    True  "));

    log.OnStartTrxLog = [](const QString& type, QString& msg, QString& src, QString&, QString& ref, QString&) {
      msg = type + " adjusted";
      src = "XY";
      ref = "R1";
    };
    log.BeginLog("D", "A remark far longer than the thirty characters of its column", "", "", "", "");
    QCOMPARE(log.LogMsg, QStringLiteral("D adjusted"));
    log.OnStartTrxLog = nullptr;
    log.BeginLog("D", "A remark far longer than the thirty characters of its column", "S", "", "", "");
    log.AddHistory("Loose", "Gone", nullptr);
    log.AddHistory("Loose", "Again", nullptr);
    QCOMPARE(log.EntryText("LOOSE"), QStringLiteral("Loose Gone"));
    log.WriteLog();
    const QList<LogRow> rows = ReadLog(*db_);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].remark, QStringLiteral("A remark far longer than the t"));
    QCOMPARE(rows[0].history, QStringLiteral("Loose Gone"));
  }

  // A password column is in the history without its value: empty before, "changed" after when it
  // changed, whatever the table; other columns that only start like one keep their values.
  void secretFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("secret");
    QTest::newRow("student portal password") << "UserPswd" << true;
    QTest::newRow("user password") << "PASSWD" << true;
    QTest::newRow("password") << "Password" << true;
    QTest::newRow("pass level") << "PassLev" << false;
    QTest::newRow("pass grade") << "PassGrd" << false;
    QTest::newRow("user name") << "UserName" << false;
  }
  void secretFields() {
    QFETCH(QString, field);
    QFETCH(bool, secret);
    QCOMPARE(TTrxLog::IsSecretField(field), secret);
    MemDataset ds;
    ds.AddField("CODE", FieldType::String, 4);
    ds.AddField(field.toUpper(), FieldType::String, 12);
    ds.CreateDataSet();
    ds.AppendRecord({"A1", "Hidden99"});
    ds.First();
    TTrxLog log;
    log.BeginLog("E", "", "", "", "", "");
    log.AddHistory("Users", "Old", &ds);
    ds.Edit();
    ds.FieldByName(field.toUpper()).SetValue(QStringLiteral("Other77"));
    log.AddHistory("Users", "New", &ds);
    ds.Post();
    const QString text = log.EntryText("Users");
    QCOMPARE(text.contains(QStringLiteral("Hidden99")), !secret);
    QCOMPARE(text.contains(QStringLiteral("Other77")), !secret);
    if (secret) {
      const QStringList lines = text.split(QStringLiteral("\r\n"));
      QCOMPARE(lines[1].mid(28).trimmed(), QString());                     // Old
      QCOMPARE(lines[2].mid(28).trimmed(), TTrxLog::SecretChangedText());  // New
    }
  }

  // The menu command is registered by the shell.
  void menuCommand() {
    RegisterShellForms();
    QVERIFY(FindMenuCommand("mniAuditLog"));
  }

  // The proposed purge date: the day before the first of the previous month.
  void purgeProposal_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    QTest::newRow("15 March") << QDate(2026, 3, 15) << QDate(2026, 1, 31);
    QTest::newRow("January") << QDate(2026, 1, 1) << QDate(2025, 11, 30);
    QTest::newRow("31 July") << QDate(2026, 7, 31) << QDate(2026, 5, 31);
  }
  void purgeProposal() {
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    QCOMPARE(TfrmPurgeLog::ProposedDate(today), proposed);
  }

  // Purging until 31 January removes up to midnight at its start: that day's rows stay. A date
  // that does not convert keeps the dialog open.
  void purge() {
    const QList<QDateTime> dates{QDateTime(QDate(2026, 1, 30), QTime(23, 59)), QDateTime(QDate(2026, 1, 31), QTime(0, 0)),
                                 QDateTime(QDate(2026, 1, 31), QTime(8, 0)), QDateTime(QDate(2026, 2, 1), QTime(9, 0))};
    for (const QDateTime& d : dates)
      db_->ExecuteNonQuery("INSERT INTO TrxLog (LogDate, LogType, Remark, History) VALUES (?, 'E', 'x', 'h')", {d});
    TfrmTrxLog viewer(*db_);
    QCOMPARE(viewer.sqlTrxLog->RecordCount(), 4);
    QCOMPARE(viewer.PurgeUntil(QDate(2026, 1, 31)), 2);
    QCOMPARE(viewer.sqlTrxLog->RecordCount(), 2);
    QCOMPARE(viewer.sqlTrxLog->FieldByName("LOGDATE").AsDateTime(), dates[2]);
    QCOMPARE(viewer.memHistory->toPlainText(), QStringLiteral("h"));

    TfrmPurgeLog dlg;
    dlg.edtDate->setText("31/02/2026");
    dlg.btnOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(msgs_->errors.size(), 1);
    dlg.edtDate->setText("31/01/2026");
    dlg.btnOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Date(), QDate(2026, 1, 31));
  }

  // The filter: start-of-value match, case-insensitive, "%" anywhere, month-first dates, several
  // fields at once, and cleared again; locate from the start of Remark.
  void filterAndLocate() {
    auto add = [this](const QDateTime& d, const QString& type, const QString& remark, const QString& user,
                      const QString& history) {
      db_->ExecuteNonQuery("INSERT INTO TrxLog (LogDate, LogType, Remark, UserID, History) VALUES (?, ?, ?, ?, ?)",
                           {d, type, remark, user, history});
    };
    add(QDateTime(QDate(2026, 3, 4), QTime(10, 0)), "E", "Student Maintenance", "ALI", "STUDENT Old A1");
    add(QDateTime(QDate(2026, 3, 5), QTime(11, 0)), "D", "Student Maintenance", "ABU", "STUDENT Old A2");
    add(QDateTime(QDate(2026, 4, 3), QTime(12, 0)), "E", "Marks Entry", "ALI", "STUMARK Old A1");
    TfrmTrxLog viewer(*db_);
    auto count = [&](const QMap<QString, QString>& f) {
      if (!viewer.SetFilterConditions(f)) return -1;
      return viewer.sqlTrxLog->RecordCount();
    };
    QCOMPARE(count({{"Remark", "student"}}), 2);
    QCOMPARE(count({{"Remark", "Maintenance"}}), 0);
    QCOMPARE(count({{"Remark", "%maint"}}), 2);
    QCOMPARE(count({{"Remark", "student"}, {"UserID", "ali"}}), 1);
    QCOMPARE(count({{"LogDate", "03/05/2026"}}), 1);  // month first: 5 March
    QCOMPARE(count({{"History", "%A1"}}), 2);
    QCOMPARE(count({{"LogType", "D"}}), 1);
    QCOMPARE(viewer.memHistory->toPlainText(), QStringLiteral("STUDENT Old A2"));
    QCOMPARE(count({{"LogDate", "13/05/2026"}}), -1);
    QCOMPARE(msgs_->errors.size(), 1);
    QCOMPARE(viewer.sqlTrxLog->RecordCount(), 1);  // a refused filter keeps the last one
    QCOMPARE(count({}), 3);

    QVERIFY(viewer.LocateRow("Remark", "marks"));
    QCOMPARE(viewer.sqlTrxLog->FieldByName("USERID").AsString(), QStringLiteral("ALI"));
    QCOMPARE(viewer.memHistory->toPlainText(), QStringLiteral("STUMARK Old A1"));
    QVERIFY(!viewer.LocateRow("Remark", "Entry"));
    viewer.show();
    viewer.btnClose->click();
    QVERIFY(!viewer.sqlTrxLog->Active());
  }

  // The print dialog: the viewer's range proposed and its row kept, one whole day selected
  // from 00:00:00 to 23:59:59, user and document filters, and the factory layout printing the
  // History only with "Print Detail", and the time of printing in its header.
  void printListing() {
    CreateReportExplorerTriggers(*db_);
    SetMainConnectionProvider([this] { return db_.get(); });
    SeedReportLayouts(*db_, QString());
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Supervisor) VALUES ('ALI', 'Ali', 0)");
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Supervisor) VALUES ('SYSDBA', 'x', 1)");
    auto add = [this](const QDateTime& d, const QString& user, const QString& doc, const QString& history) {
      db_->ExecuteNonQuery("INSERT INTO TrxLog (LogDate, LogType, Remark, UserID, DocNo, History) VALUES (?, 'E', 'r', ?, ?, ?)",
                           {d, user, doc, history});
    };
    add(QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59)), "ALI", "D1", "BEFORE");
    add(QDateTime(QDate(2026, 3, 4), QTime(0, 0, 0)), "ALI", "D1", "MIDNIGHT");
    add(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59)), "ABU", "D2", "LATE");
    add(QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)), "ALI", "D1", "AFTER");
    TfrmTrxLog viewer(*db_);
    viewer.sqlTrxLog->SetRecNo(2);
    TrepPrnLog rep;
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    rep.TakeRangeFrom(*viewer.sqlTrxLog);
    QCOMPARE(rep.edtFromDate->text(), QStringLiteral("03/03/2026"));
    QCOMPARE(rep.edtToDate->text(), QStringLiteral("05/03/2026"));
    QCOMPARE(viewer.sqlTrxLog->RecNo(), 2);
    QCOMPARE(rep.cboUserID->findData("SYSDBA"), -1);
    QVERIFY(rep.cboUserID->findData("ALI") > 0);
    auto histories = [&] {
      QStringList out;
      for (rep.sqlTrxLog->First(); !rep.sqlTrxLog->Eof(); rep.sqlTrxLog->Next())
        out << rep.sqlTrxLog->FieldByName("HISTORY").AsString();
      return out;
    };
    rep.edtFromDate->setText("04/03/2026");
    rep.edtToDate->setText("04/03/2026");
    QVERIFY(rep.OpenLog());
    QCOMPARE(histories(), QStringList({"MIDNIGHT", "LATE"}));
    rep.cboUserID->setCurrentIndex(rep.cboUserID->findData("ALI"));
    QVERIFY(rep.OpenLog());
    QCOMPARE(histories(), QStringList({"MIDNIGHT"}));
    rep.cboUserID->setCurrentIndex(0);
    rep.edtDocNo->setText("D2");
    QVERIFY(rep.OpenLog());
    QCOMPARE(histories(), QStringList({"LATE"}));
    rep.edtToDate->setText("44/03/2026");
    QVERIFY(!rep.OpenLog());
    QVERIFY2(msgs_->errors.size() == 1, qPrintable(msgs_->errors.join('|')));
    QCOMPARE(rep.ppReport.TemplateName, QStringLiteral("*Print Transaction Log"));  // chosen from the store

    // The factory layout.
    QByteArray json;
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == "Print Transaction Log") json = e.Template;
    QVERIFY(!json.isEmpty());
    QString error;
    QVERIFY2(rep.ppReport.LoadTemplate(json, "*Print Transaction Log", &error), qPrintable(error));
    rep.edtToDate->setText("05/03/2026");
    rep.edtDocNo->clear();
    QVERIFY(rep.OpenLog());
    for (bool detail : {true, false}) {
      rep.SetReportVariable("Print_Detail", detail);
      qv::report::RenderedReport out;
      QVERIFY2(rep.ppReport.Render(out, &error), qPrintable(error));
      QVERIFY(out.pageCount() >= 1);
      const QString text = out.pageLines(0).join('\n');
      QVERIFY(text.contains("Transaction Log"));
      QVERIFY(text.contains("Document#"));
      QCOMPARE(text.contains("MIDNIGHT"), detail);
      // The header prints the date and the time of printing.
      QVERIFY2(QRegularExpression("Date : \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d").match(text).hasMatch(), qPrintable(text));
      QVERIFY(!text.contains("HH:mm"));
    }
    SetMainConnectionProvider({});
  }

  // Only a supervisor or the service user reaches the viewer.
  void viewerAccess() {
    SysMem->Supervisor = false;
    SysMem->ServiceUser = false;
    ShowTransactionLog(db_.get());
    QCOMPARE(msgs_->Texts,
             QStringList{"Access Denied ! You Must Be A Supervisor To View Transaction Log."});
  }
};

QV_REGISTER_TEST(tst_TrxLog)
#include "tst_TrxLog.moc"
