// The batch-entry document base over a reference document of the tests' own (a header table
// and a detail table created in the test database, and the school's Student table): load,
// generate, post, edit, unpost, a failed post that changes nothing, and two users on one
// document.
#include <QSqlQuery>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "framework/DBStructureEngine.h"
#include "framework/TrxLog.h"
#include "framework/kvBatchDoc.h"
#include "framework/kvSchema.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

#include "tests/framework/tst_BatchDocSupport.h"

namespace {
struct Messages {
  QStringList texts;
  qvtest::MessageHookGuard hook{[this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
    texts << text;
    return QMessageBox::Ok;
  }};
};

// The stored rows of the reference document "ItemNo:StuID:Mark", in item order.
QStringList StoredRows(DbConnection& db) {
  QStringList out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT ItemNo, StuID, Mark FROM TstDocD ORDER BY Class, DocYear, DocNo, ItemNo"));
  while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble());
  return out;
}
QStringList MemoryRows(Dataset& d) {
  QStringList out;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3")
               .arg(d.FieldByName(QStringLiteral("ItemNo")).AsInteger())
               .arg(d.FieldByName(QStringLiteral("StuID")).AsString())
               .arg(d.FieldByName(QStringLiteral("Mark")).AsFloat());
  return out;
}
void SetMark(TdmBatchDoc& dm, const QString& stu, double mark) {
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), stu));
  dm.tblD->Edit();
  dm.tblD->FieldByName(QStringLiteral("Mark")).SetValue(mark);
  dm.tblD->Post();
}
// What an action was refused with: the message of the error it threw ("" when it went through,
// "<abort>" for a silent abort).
QString Refusal(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EAbort&) {
    return QStringLiteral("<abort>");
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}
// A new document of class 4A, generated from the class list.
void NewDocument(TdmBatchDoc& dm, int docNo) {
  dm.tblM->Append();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
  dm.tblM->FieldByName(QStringLiteral("DocNo")).SetValue(docNo);
  dm.GenerateDetail();
}
}  // namespace

class tst_BatchDoc : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void lifecycle_data() { qvtest::AddDbModes(); }
  void lifecycle();
  void failedPostChangesNothing_data() { qvtest::AddDbModes(); }
  void failedPostChangesNothing();
  void secondUserStaleSaveRefused_data() { qvtest::AddDbModes(); }
  void secondUserStaleSaveRefused();
  void concurrentSaves_data() { qvtest::AddDbModes(); }
  void concurrentSaves();
  void keyChecks_data() { qvtest::AddDbModes(); }
  void keyChecks();
  void classRightsOfTheSession();
  void seatNumbersStayUnique_data() { qvtest::AddDbModes(); }
  void seatNumbersStayUnique();
  void guardOfTheKind();
  void auditOfEditAndDelete_data() { qvtest::AddDbModes(); }
  void auditOfEditAndDelete();
  void loadReadsTheDocumentNotTheSchool_data() { qvtest::AddDbModes(); }
  void loadReadsTheDocumentNotTheSchool();
};

void tst_BatchDoc::lifecycle() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  Messages msgs;
  TdmBatchDoc dm(qvtest::ReferenceDef(), db.get());
  QVERIFY(dm.tblM->IsEmpty());
  // The long operations report their progress to the window's callback: start, steps, end.
  QStringList progress;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (p.Finished) progress << QStringLiteral("end ") + p.Caption;
    else if (p.Status.isEmpty()) progress << p.Caption + QStringLiteral(": ") + p.Line;
    else if (p.Status.startsWith(QStringLiteral("Post To"))) progress << p.Status + QString::number(p.Percent);
  };

  // Generate: the class's active students in seat order, absent marks, names filled.
  NewDocument(dm, 1);
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:-1", "2:S02:-1", "3:S03:-1"}));
  dm.tblD->Last();
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Chong"));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("Sex")).DisplayText(), QStringLiteral("L"));
  // Entering the grid again generates nothing more.
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 3);
  SetMark(dm, "S01", 60);
  SetMark(dm, "S02", 70.5);
  dm.tblM->Post();
  QVERIFY2(msgs.texts.isEmpty(), qPrintable(msgs.texts.join('\n')));
  QCOMPARE(progress, (QStringList{"Generate Process: Generating record, Class: 4A", "end Generate Process",
                                  "Generate Process: Generating record, Class: 4A", "end Generate Process",
                                  "Post Entry: Posting record, Class: 4A Year: 2024 Doc#: 1", "Post To Master.25",
                                  "end Post Entry"}));
  dm.OnProgress = nullptr;
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:60", "2:S02:70.5", "3:S03:-1"}));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT Total FROM TstDoc")).toDouble(), 129.5);

  // Load it back through the document list.
  dm.sqlLookup->Refresh();
  dm.sqlLookup->First();
  dm.RetrieveDocument();
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:60", "2:S02:70.5", "3:S03:-1"}));
  QVERIFY(!dm.LoadedFingerprint().isEmpty());

  // Edit: the key is frozen, the rows replaced in one save.
  dm.tblM->Edit();
  QVERIFY(dm.Edited());
  QVERIFY(dm.tblM->FieldByName(QStringLiteral("Class")).ReadOnly);
  SetMark(dm, "S03", 90);
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S02")));
  dm.tblD->Delete();
  dm.tblM->Post();
  QVERIFY(!dm.Edited());
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:60", "3:S03:90"}));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT Total FROM TstDoc")).toDouble(), 150.0);

  // A student who joins the class later gets a row on the next generation; the removed one is
  // not stored and comes back.
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S07','Gan','4A','F',7,0)"));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:60", "2:S02:-1", "3:S03:90", "7:S07:-1"}));
  dm.tblM->Cancel();  // reloads the stored document
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:60", "3:S03:90"}));

  // Unpost: the stored rows go, then the rows in memory.
  dm.tblM->Delete();
  QVERIFY2(msgs.texts.isEmpty(), qPrintable(msgs.texts.join('\n')));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDoc")).toInt(), 0);
  QVERIFY(StoredRows(*db).isEmpty());
  QVERIFY(dm.tblD->IsEmpty());
}

void tst_BatchDoc::failedPostChangesNothing() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  Messages msgs;
  TdmBatchDoc dm(qvtest::ReferenceDef(), db.get());
  NewDocument(dm, 1);
  SetMark(dm, "S01", 50);
  dm.tblM->Post();
  const QStringList before = StoredRows(*db);

  // The database refuses the third row: the deletion of the stored rows is rolled back too.
  dm.tblM->Edit();
  SetMark(dm, "S01", 55);
  SetMark(dm, "S03", 500);
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());  // the database's own message
  QVERIFY(msgs.texts.isEmpty());
  QCOMPARE(dm.tblM->State(), DataSetState::Edit);
  QVERIFY(!db->InTransaction());
  QCOMPARE(StoredRows(*db), before);
  // The user mends the row and saves.
  SetMark(dm, "S03", 100);
  dm.tblM->Post();
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:55", "2:S02:-1", "3:S03:100"}));

  // A new document that fails leaves nothing stored.
  msgs.texts.clear();
  NewDocument(dm, 2);
  SetMark(dm, "S02", -5);
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QVERIFY(msgs.texts.isEmpty());
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDoc")).toInt(), 1);
  QCOMPARE(StoredRows(*db).size(), 3);
}

void tst_BatchDoc::secondUserStaleSaveRefused() {
  QV_TEST_DB(tdb);
  auto dbA = tdb->Connect();
  qvtest::CreateReferenceTables(*dbA);
  auto dbB = tdb->Connect();
  Messages msgs;
  TdmBatchDoc a(qvtest::ReferenceDef(), dbA.get());
  NewDocument(a, 1);
  a.tblM->Post();

  TdmBatchDoc b(qvtest::ReferenceDef(), dbB.get());  // loads the stored document
  QCOMPARE(b.tblD->RecordCount(), 3);
  a.tblM->Edit();
  b.tblM->Edit();
  SetMark(a, "S01", 80);
  a.tblM->Post();
  SetMark(b, "S02", 40);
  QCOMPARE(Refusal([&] { b.tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(StoredRows(*dbA), (QStringList{"1:S01:80", "2:S02:-1", "3:S03:-1"}));

  // Cancelling reloads the other user's version; the next save goes through.
  b.tblM->Cancel();
  QCOMPARE(MemoryRows(*b.tblD), (QStringList{"1:S01:80", "2:S02:-1", "3:S03:-1"}));
  b.tblM->Edit();
  SetMark(b, "S02", 40);
  b.tblM->Post();
  QCOMPARE(StoredRows(*dbA), (QStringList{"1:S01:80", "2:S02:40", "3:S03:-1"}));

  // A stale delete is refused as well.
  QCOMPARE(Refusal([&] { a.tblM->Delete(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(StoredRows(*dbA).size(), 3);
  QCOMPARE(a.tblD->RecordCount(), 3);

  // Two users entering the same new document: the second save is refused.
  NewDocument(a, 2);
  NewDocument(b, 2);
  a.tblM->Post();
  QCOMPARE(Refusal([&] { b.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  QVERIFY(msgs.texts.isEmpty());
}

// Two workstations saving one document at the same moment: the other's transaction holds the
// stored rows while this one saves; the save that meets them is refused with the document's own
// message (not the database's "deadlock - update conflicts") and writes nothing.
void tst_BatchDoc::concurrentSaves() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  Messages msgs;
  {
    TdmBatchDoc a(qvtest::ReferenceDef(), db.get());
    NewDocument(a, 1);
    a.tblM->Post();
  }
  TdmBatchDoc b(qvtest::ReferenceDef(), db.get());
  b.tblM->Edit();
  SetMark(b, "S02", 40);

  // The other workstation: its own connection in its own thread, saving the same rows; it
  // commits a moment after this save has begun (and is waiting for its rows).
  std::promise<bool> holding;
  std::thread other([&] {
    bool held = false;
    try {
      DbConnection c;
      tdb->Configure(c);
      c.Connect();
      c.StartTransaction();
      c.ExecuteNonQuery(QStringLiteral("UPDATE TstDocD SET Mark = 77 WHERE StuID = 'S01'"));
      held = true;
      holding.set_value(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      c.Commit();
    } catch (const std::exception&) {
      if (!held) holding.set_value(false);
    }
  });
  if (!holding.get_future().get()) {
    other.join();
    QFAIL("the other workstation could not hold the rows");
  }
  const QString refusal = Refusal([&] { b.tblM->Post(); });
  other.join();
  QCOMPARE(refusal, TdmBatchDoc::DocChangedMessage());
  QVERIFY(msgs.texts.isEmpty());
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:77", "2:S02:-1", "3:S03:-1"}));
}

void tst_BatchDoc::keyChecks() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  Messages msgs;
  TdmBatchDoc dm(qvtest::ReferenceDef(), db.get());
  dm.tblM->Append();
  QCOMPARE(dm.tblM->FieldByName(QStringLiteral("DocYear")).AsInteger(), 2024);  // the kind's default
  QVERIFY(dm.KeyIncomplete());
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Year, Doc# must have value ! "));
  // A header without rows is not stored.
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
  dm.tblM->FieldByName(QStringLiteral("DocNo")).SetValue(1);
  QVERIFY(!dm.KeyIncomplete());
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("<abort>"));
  QCOMPARE(msgs.texts, QStringList{QStringLiteral("Nothing to post !")});
  dm.GenerateDetail();
  dm.tblM->Post();
  QCOMPARE(dm.KeyText(), QStringLiteral("Class: 4A Year: 2024 Doc#: 1"));

  // Typing a stored key marks it found, and the post is refused.
  msgs.texts.clear();
  dm.tblM->Append();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
  dm.tblM->FieldByName(QStringLiteral("DocNo")).SetValue(1);
  QVERIFY(dm.KeyFound());
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("ItemNo")).SetValue(1);
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S01"));
  dm.tblD->Post();
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  QVERIFY(msgs.texts.isEmpty());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(true); }), QStringLiteral("Record already exists ! "));
  // A blank key field is refused.
  dm.tblM->Cancel();
  dm.tblM->Append();
  QVERIFY(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QString()); })
              .endsWith(QStringLiteral(" Cannot Be Blank !")));
  QVERIFY(msgs.texts.isEmpty());
}

// With the class check on, editing or deleting a document is for the module's session: the form
// teacher of the class or a supervisor; anyone else is refused with the rights error (the window's
// guard shows it), whatever the settings object's login, and nothing is written.
void tst_BatchDoc::classRightsOfTheSession() {
  auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("batchrights.fdb"));
  QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  for (const char* t : {"SysConfig", "Class"})
    CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QLatin1String(t))), *db);
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, FormTch) VALUES ('4A', 'T1')"));
  Messages msgs;
  TBatchDocDef def = qvtest::ReferenceDef();
  def.CheckClassRights = true;
  TdmBatchDoc dm(def, db.get());
  dm.Session.UserCode = QStringLiteral("T1");
  NewDocument(dm, 1);
  dm.tblM->Post();
  const QStringList stored = StoredRows(*db);
  QCOMPARE(stored.size(), 3);
  dm.sqlLookup->Refresh();
  dm.sqlLookup->First();
  dm.RetrieveDocument();

  dm.Session.UserCode = QStringLiteral("T2");
  QVERIFY_THROWS_EXCEPTION(ERightsError, dm.tblM->Edit());
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), QStringLiteral("You have no right to add/edit/delete."));
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), QStringLiteral("You have no right to add/edit/delete."));
  QCOMPARE(dm.tblM->State(), DataSetState::Browse);
  QCOMPARE(StoredRows(*db), stored);
  dm.Session = {};  // no login: refused too
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), QStringLiteral("You have no right to add/edit/delete."));

  dm.Session.UserCode = QStringLiteral("T1");
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), QString());
  dm.tblM->Cancel();
  dm.Session.UserCode = QStringLiteral("T2");
  dm.Session.Supervisor = true;
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), QString());
  QVERIFY(StoredRows(*db).isEmpty());
  QVERIFY(msgs.texts.isEmpty());
}

// Two students on one seat, and students who left a stored document's class: every row still gets
// a number of its own (its seat when free, else one after the highest), so the document saves.
void tst_BatchDoc::seatNumbersStayUnique() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S08','Hani','4A','F',2,0)"));
  Messages msgs;
  TdmBatchDoc dm(qvtest::ReferenceDef(), db.get());
  NewDocument(dm, 1);
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:-1", "2:S02:-1", "3:S03:-1", "4:S08:-1"}));
  dm.tblM->Post();
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:-1", "2:S02:-1", "3:S03:-1", "4:S08:-1"}));

  // S01 and S02 leave, S03 moves to seat 1, S09 joins on seat 3: the seats go to the class list,
  // the rows of those who left follow after the highest.
  db->ExecuteNonQuery(QStringLiteral("UPDATE Student SET QDate='2024-05-01' WHERE Code IN ('S01','S02')"));
  db->ExecuteNonQuery(QStringLiteral("UPDATE Student SET SeqNo=1 WHERE Code='S03'"));
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S09','Ilham','4A','M',3,0)"));
  dm.tblM->Edit();
  SetMark(dm, "S01", 45);
  dm.GenerateDetail();
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S03:-1", "2:S08:-1", "3:S09:-1", "4:S01:45", "5:S02:-1"}));
  // Generating again changes nothing; a row of someone who left keeps a free number.
  dm.GenerateDetail();
  QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S03:-1", "2:S08:-1", "3:S09:-1", "4:S01:45", "5:S02:-1"}));
  dm.tblM->Post();
  QCOMPARE(StoredRows(*db), (QStringList{"1:S03:-1", "2:S08:-1", "3:S09:-1", "4:S01:45", "5:S02:-1"}));
  QVERIFY2(msgs.texts.isEmpty(), qPrintable(msgs.texts.join('\n')));
}

// The kind's guard is asked before an edit, a post (also of a new document) and a delete, and
// its refusal stops each before anything is written.
void tst_BatchDoc::guardOfTheKind() {
  auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("batchguard.fdb"));
  QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  Messages msgs;
  QStringList asked;
  QString refuse;  // the action refused
  TBatchDocDef def = qvtest::ReferenceDef();
  def.Guard = [&](TdmBatchDoc&, TBatchDocAction a) {
    const QString name = a == TBatchDocAction::Edit ? "edit" : a == TBatchDocAction::Post ? "post" : "delete";
    asked << name;
    if (name == refuse) throw EQuorvelError(QStringLiteral("Refused ") + name);
  };
  TdmBatchDoc dm(def, db.get());
  NewDocument(dm, 1);
  refuse = QStringLiteral("post");
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Refused post"));
  QCOMPARE(dm.tblM->State(), DataSetState::Insert);
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDoc")).toInt(), 0);
  refuse.clear();
  dm.tblM->Post();
  QCOMPARE(asked, (QStringList{"post", "post"}));

  asked.clear();
  refuse = QStringLiteral("edit");
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), QStringLiteral("Refused edit"));
  QCOMPARE(dm.tblM->State(), DataSetState::Browse);
  QVERIFY(!dm.Edited());
  refuse = QStringLiteral("delete");
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), QStringLiteral("Refused delete"));
  QCOMPARE(StoredRows(*db).size(), 3);
  QCOMPARE(dm.tblD->RecordCount(), 3);
  refuse.clear();
  dm.tblM->Edit();
  SetMark(dm, "S01", 10);
  dm.tblM->Post();
  dm.tblM->Delete();
  QCOMPARE(asked, (QStringList{"edit", "delete", "edit", "post", "delete"}));
  QVERIFY(StoredRows(*db).isEmpty());
  QVERIFY(msgs.texts.isEmpty());
}

namespace {
struct LogRow {
  QString type, remark, source, docNo, docType, cardId, user, history;
};
QList<LogRow> LogRows(DbConnection& db) {
  QList<LogRow> out;
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT LogType, Remark, Source, DocNo, DocType, CardID, UserID, History FROM TrxLog ORDER BY LogDate, RDB$DB_KEY"));
  while (q.next())
    out << LogRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                  q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
  return out;
}
// The history lines of one table and status that name the student ("" for every line of them).
int Images(const QString& history, const QString& table, const QString& status, const QString& stu = {}) {
  int n = 0;
  for (const QString& line : history.split(QStringLiteral("\r\n")))
    if (line.startsWith(TTrxLog::RowPrefix(table, status)) && (stu.isEmpty() || line.contains(u' ' + stu + u' ')))
      ++n;
  return n;
}
}  // namespace

// A kind with an audit trail: a saved edit writes one "E" entry with the "Old" and "New" images
// of the rows changed, added (by the generation too) and removed, in the save's transaction (an
// audit that cannot be written stores nothing, and the next try writes each image once); a
// cancel drops the entry; a delete writes "D" with the header's "Old" image; a new document
// writes nothing.
void tst_BatchDoc::auditOfEditAndDelete() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QStringLiteral("TrxLog"))), *db);
  db->ExecuteNonQuery(QStringLiteral("ALTER TABLE TrxLog ADD CONSTRAINT CK_TrxLogUser CHECK (UserID <> 'NOBODY')"));
  Messages msgs;
  TBatchDocDef def = qvtest::ReferenceDef();
  def.Audit.Remark = QStringLiteral("Test Entry");
  def.Audit.Source = QStringLiteral("SA");
  def.Audit.Type = QStringLiteral("TST");
  def.Audit.DocNo = [](const TdmBatchDoc& d) { return d.tblM->FieldByName(QStringLiteral("DocYear")).AsString() + u'/' + d.tblM->FieldByName(QStringLiteral("DocNo")).AsString(); };
  def.Audit.CardID = [](const TdmBatchDoc& d) { return d.tblM->FieldByName(QStringLiteral("Class")).AsString(); };
  TdmBatchDoc dm(def, db.get());
  dm.Session.UserCode = QStringLiteral("T9");
  NewDocument(dm, 1);
  SetMark(dm, "S01", 50);
  dm.tblM->Post();
  QVERIFY(LogRows(*db).isEmpty());
  dm.sqlLookup->Refresh();
  dm.sqlLookup->First();
  dm.RetrieveDocument();

  // Edit: S01 changed, S02 removed, S07 joins through the generation.
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S07','Gan','4A','F',7,0)"));
  dm.tblM->Edit();
  QVERIFY(dm.AuditOpen());
  SetMark(dm, "S01", 60);
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S02")));
  dm.tblD->Delete();
  dm.GenerateDetail();
  dm.tblM->Post();
  QVERIFY(!dm.AuditOpen());
  QList<LogRow> rows = LogRows(*db);
  QCOMPARE(rows.size(), 1);
  const LogRow& e = rows[0];
  QCOMPARE(e.type, QStringLiteral("E"));
  QCOMPARE(e.remark, QStringLiteral("Test Entry"));
  QCOMPARE(e.source, QStringLiteral("SA"));
  QCOMPARE(e.docType, QStringLiteral("TST"));
  QCOMPARE(e.docNo, QStringLiteral("2024/1"));
  QCOMPARE(e.cardId, QStringLiteral("4A"));
  QCOMPARE(e.user, QStringLiteral("T9"));
  QCOMPARE(Images(e.history, "TSTDOCD", "Old", "S01"), 1);
  QCOMPARE(Images(e.history, "TSTDOCD", "New", "S01"), 1);
  QCOMPARE(Images(e.history, "TSTDOCD", "Old", "S02"), 1);
  QCOMPARE(Images(e.history, "TSTDOCD", "New", "S07"), 1);
  QCOMPARE(Images(e.history, "TSTDOCD", "Old"), 2);
  QCOMPARE(Images(e.history, "TSTDOCD", "New"), 2);

  // A cancelled edit leaves nothing for the next one.
  dm.tblM->Edit();
  SetMark(dm, "S03", 70);
  dm.tblM->Cancel();
  QVERIFY(!dm.AuditOpen());
  dm.tblM->Edit();
  SetMark(dm, "S01", 65);
  // The audit row is refused: the save, with its deletion of the stored rows, is rolled back.
  dm.Session.UserCode = QStringLiteral("NOBODY");
  const QStringList before = StoredRows(*db);
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QCOMPARE(StoredRows(*db), before);
  QCOMPARE(LogRows(*db).size(), 1);
  QCOMPARE(dm.tblM->State(), DataSetState::Edit);
  dm.Session.UserCode = QStringLiteral("T9");
  dm.tblM->Post();
  QCOMPARE(StoredRows(*db), (QStringList{"1:S01:65", "3:S03:-1", "7:S07:-1"}));
  rows = LogRows(*db);
  QCOMPARE(rows.size(), 2);
  QCOMPARE(Images(rows[1].history, "TSTDOCD", "Old", "S01"), 1);
  QCOMPARE(Images(rows[1].history, "TSTDOCD", "New", "S01"), 1);
  QCOMPARE(Images(rows[1].history, "TSTDOCD", "Old"), 1);
  QCOMPARE(Images(rows[1].history, "TSTDOCD", "New"), 1);

  // Delete: the header's "Old" image under "D", written with the deletion.
  dm.tblM->Delete();
  QVERIFY(StoredRows(*db).isEmpty());
  rows = LogRows(*db);
  QCOMPARE(rows.size(), 3);
  QCOMPARE(rows[2].type, QStringLiteral("D"));
  QCOMPARE(rows[2].docNo, QStringLiteral("2024/1"));
  QCOMPARE(Images(rows[2].history, "TSTDOC", "Old"), 1);
  QCOMPARE(Images(rows[2].history, "TSTDOCD", "Old"), 0);
  QVERIFY(msgs.texts.isEmpty());
}

QV_REGISTER_TEST(tst_BatchDoc)
// Loading a document reads its own rows and their students: the school's other students are not
// read, so a load takes as long in a school of thousands as in a small one. (The engine's record
// reads of the connection, taken outside any transaction, so that each count is fresh.)
void tst_BatchDoc::loadReadsTheDocumentNotTheSchool() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  TdmBatchDoc dm(qvtest::ReferenceDef(), db.get());
  NewDocument(dm, 1);
  dm.tblM->Post();
  auto reads = [&] {
    return db
        ->Scalar(QStringLiteral("SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS a "
                                "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID "
                                "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        .toLongLong();
  };
  // The records a load reads; the document comes back whole, with its students' names.
  auto loadReads = [&](qint64& count) {
    dm.sqlLookup->Refresh();
    dm.sqlLookup->First();
    const qint64 before = reads();
    dm.RetrieveDocument();
    count = reads() - before;
    QCOMPARE(MemoryRows(*dm.tblD), (QStringList{"1:S01:-1", "2:S02:-1", "3:S03:-1"}));
    dm.tblD->Last();
    QCOMPARE(dm.tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Chong"));
  };
  qint64 small = 0, large = 0;
  loadReads(small);
  if (QTest::currentTestFailed()) return;
  // Two hundred more students in another class.
  {
    TransactionGuard tg(*db);
    for (int i = 0; i < 200; ++i)
      db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?,?,'5C','F',?,0)"),
                          {QStringLiteral("X%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Other %1").arg(i), i + 1});
    tg.Commit();
  }
  loadReads(large);
  if (QTest::currentTestFailed()) return;
  QVERIFY2(large - small < 20, qPrintable(QStringLiteral("%1 records read, %2 before the school grew").arg(large).arg(small)));
}

#include "tst_BatchDoc.moc"
