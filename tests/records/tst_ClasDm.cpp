// The class document on a real database: the position and standard of a new class, subjects
// generated from the standard's subjects, a class stored without subjects, an edit replacing the
// stored subject rows, a failing post that leaves the stored class as it was, the refused delete
// of a class a student names, and the form teacher's own document list under the class check.
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "records/kdClasDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
QString Refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const EQuorvelError& e) {
    return e.Message();
  } catch (const EAbort&) {
    return QStringLiteral("(abort)");
  }
  return {};
}

// Standard 4: 4A (position 1, subjects BM and BI, form teacher T1) and 4C (position 2, no subject);
// the standard's subjects BI, BM, MT; one former student of 4A; form teacher T2 of 4C.
void Seed(DbConnection& db) {
  for (const char* t : {"ClassD", "Class", "StdSubj", "Student", "Teacher", "Subject", "SysConfig"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  db.ExecuteNonQuery("INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 1)");
  db.ExecuteNonQuery("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Siti', 'Si')");
  db.ExecuteNonQuery("INSERT INTO Teacher (Code, Name) VALUES ('O''NEIL', 'Cikgu Neil')");
  db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, FormTch, Session, ClassStd, ClassPos) "
                     "VALUES ('4A', 'Four A', 'T1', 'M', '4', 1)");
  db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, FormTch, Session, ClassStd, ClassPos) "
                     "VALUES ('4C', 'Four C', 'O''NEIL', 'A', '4', 2)");
  db.ExecuteNonQuery("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'BM', 'T1')");
  db.ExecuteNonQuery("INSERT INTO ClassD (Code, Subject) VALUES ('4A', 'BI')");
  for (const char* s : {"MT", "BM", "BI"})
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject) VALUES ('4', ?)"), {QString(s)});
  db.ExecuteNonQuery("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')");
  db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S1', 'Ahmad', '4A', 1, 2023)");
}

QString Row(DbConnection& db, const QString& code) {
  QSqlQuery q = db.Execute("SELECT CDesc, ClassStd, ClassPos FROM Class WHERE Code=?", {code});
  if (!q.next()) return {};
  return q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString();
}

QStringList Subjects(DbConnection& db, const QString& code) {
  QStringList out;
  QSqlQuery q = db.Execute("SELECT Subject FROM ClassD WHERE Code=? ORDER BY Subject", {code});
  while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList ScreenSubjects(TdmClass& dm) {
  QStringList out;
  for (dm.tblD->First(); !dm.tblD->Eof(); dm.tblD->Next()) out << dm.tblD->FieldByName("Subject").AsString();
  return out;
}

QStringList ListCodes(TdmClass& dm) {
  QStringList out;
  for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next())
    out << dm.sqlLookup->FieldValue("Code").toString();
  return out;
}
}  // namespace

class tst_ClasDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("cls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // A subject the database refuses: the fault a failing post meets.
    db().ExecuteNonQuery("ALTER TABLE ClassD ADD CONSTRAINT ChkNoBad CHECK (Subject <> 'BAD')");
  }

  void init() {
    main().Session.UserCode = QStringLiteral("ADMIN");
    main().Session.Supervisor = true;
    msgs_.emplace();
    Seed(db());
  }

  void cleanup() {
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join('|')));
    msgs_.reset();
  }

  // The first class loaded with its names; its subjects in subject order.
  void loadsFirstClass() {
    TdmClass dm(main());
    QCOMPARE(dm.tblM->FieldByName("Code").AsString(), QStringLiteral("4A"));
    QCOMPARE(dm.tblM->FieldByName("TchName").AsString(), QStringLiteral("Cikgu Siti"));
    QCOMPARE(dm.tblM->FieldByName("TchCName").AsString(), QStringLiteral("Si"));
    QCOMPARE(ScreenSubjects(dm), QStringList({"BI", "BM"}));
    QVERIFY(dm.tblD->Locate("Subject", "BM"));
    QCOMPARE(dm.tblD->FieldByName("SubjDesc").AsString(), QStringLiteral("Bahasa Melayu"));
    QCOMPARE(dm.tblD->FieldByName("TchName").AsString(), QStringLiteral("Cikgu Siti"));
  }

  // A new class takes the next position of its standard (1 in an empty one) and its standard
  // from the code; it may be stored without subjects.
  void newClassPosition_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("row");
    QTest::newRow("4B after 1 and 2") << "4B" << "New/4/3";
    QTest::newRow("6A in an empty standard") << "6A" << "New/6/1";
  }
  void newClassPosition() {
    QFETCH(QString, code);
    QFETCH(QString, row);
    TdmClass dm(main());
    dm.tblM->Append();
    QCOMPARE(dm.tblM->FieldByName("Session").AsString(), QStringLiteral("M"));
    dm.tblM->FieldByName("Code").SetValue(code);
    dm.tblM->FieldByName("CDesc").SetValue("New");
    dm.tblM->Post();
    QCOMPARE(Row(db(), code), row);
    QVERIFY(Subjects(db(), code).isEmpty());
    // The shared copy sees the new class.
    QVERIFY(main().tblClass->Locate("Code", code));
  }

  // The standard is set again from the code on every post, also of a stored class.
  void editSetsStandard() {
    db().ExecuteNonQuery("UPDATE Class SET ClassStd='X' WHERE Code='4A'");
    TdmClass dm(main());
    QVERIFY(dm.sqlLookup->Locate("Code", "4A"));
    dm.RetrieveDocument();
    dm.tblM->Edit();
    dm.tblM->FieldByName("CDesc").SetValue("Four A again");
    dm.tblM->Post();
    QCOMPARE(Row(db(), "4A"), QStringLiteral("Four A again/4/1"));
  }

  // A new class gets the standard's subjects in subject order, once; a stored class only those
  // not stored yet (a subject removed in the same edit stays removed).
  void generateSubjects() {
    TdmClass dm(main());
    dm.tblM->Append();
    dm.tblM->FieldByName("Code").SetValue("4B");
    dm.GenerateDetail();
    QCOMPARE(ScreenSubjects(dm), QStringList({"BI", "BM", "MT"}));
    dm.GenerateDetail();
    QCOMPARE(ScreenSubjects(dm), QStringList({"BI", "BM", "MT"}));
    dm.tblM->Post();
    QCOMPARE(Subjects(db(), "4B"), QStringList({"BI", "BM", "MT"}));

    dm.sqlLookup->Close();
    dm.sqlLookup->Open();
    QVERIFY(dm.sqlLookup->Locate("Code", "4A"));
    dm.RetrieveDocument();
    dm.tblM->Edit();
    QVERIFY(dm.tblD->Locate("Subject", "BI"));
    dm.tblD->Delete();
    dm.GenerateDetail();
    QCOMPARE(ScreenSubjects(dm), QStringList({"BM", "MT"}));
    dm.tblM->Post();
    // The edit replaced the stored rows by the ones on screen.
    QCOMPARE(Subjects(db(), "4A"), QStringList({"BM", "MT"}));
  }

  // The same subject twice in one class is refused by the link.
  void duplicateSubjectRefused() {
    TdmClass dm(main());
    dm.tblM->Edit();
    dm.tblD->Append();
    dm.tblD->FieldByName("Subject").SetValue("BM");
    QVERIFY(!Refusal([&] { dm.tblD->Post(); }).isEmpty());
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Record Already Entered !")});
    msgs_->Texts.clear();
    dm.tblD->Cancel();
    dm.tblM->Cancel();
    QCOMPARE(Subjects(db(), "4A"), QStringList({"BI", "BM"}));
  }

  // A post the database refuses part-way leaves the stored class and its subjects as they were
  // and the document in edit.
  void failingPostChangesNothing() {
    TdmClass dm(main());
    dm.tblM->Edit();
    dm.tblM->FieldByName("CDesc").SetValue("Changed");
    dm.tblD->Append();
    dm.tblD->FieldByName("Subject").SetValue("BAD");
    dm.tblD->Post();
    QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
    QCOMPARE(dm.tblM->State(), DataSetState::Edit);
    QCOMPARE(Row(db(), "4A"), QStringLiteral("Four A/4/1"));
    QCOMPARE(Subjects(db(), "4A"), QStringList({"BI", "BM"}));
    dm.tblM->Cancel();

    // A new class whose post fails is not stored at all.
    dm.tblM->Append();
    dm.tblM->FieldByName("Code").SetValue("4B");
    dm.tblD->Append();
    dm.tblD->FieldByName("Subject").SetValue("BM");
    dm.tblD->Post();
    dm.tblD->Append();
    dm.tblD->FieldByName("Subject").SetValue("BAD");
    dm.tblD->Post();
    QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
    QCOMPARE(dm.tblM->State(), DataSetState::Insert);
    QVERIFY(Row(db(), "4B").isEmpty());
    QVERIFY(Subjects(db(), "4B").isEmpty());
    dm.tblM->Cancel();
  }

  // A class a student names (a former student too) is not deleted; an unused one goes with its
  // subjects.
  void deleteInUse() {
    TdmClass dm(main());
    QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), QStringLiteral("Cannot Delete ! Class code 4A already in used."));
    QCOMPARE(Row(db(), "4A"), QStringLiteral("Four A/4/1"));
    QCOMPARE(Subjects(db(), "4A"), QStringList({"BI", "BM"}));

    db().ExecuteNonQuery("INSERT INTO ClassD (Code, Subject) VALUES ('4C', 'BM')");
    QVERIFY(dm.sqlLookup->Locate("Code", "4C"));
    dm.RetrieveDocument();
    dm.tblM->Delete();
    QVERIFY(Row(db(), "4C").isEmpty());
    QVERIFY(Subjects(db(), "4C").isEmpty());
    QVERIFY(!main().tblClass->Locate("Code", "4C"));
  }

  // Under the class check a form teacher's list holds his own classes only (the user code bound,
  // a quote in it too); a supervisor and a check that is off list every class.
  void documentList_data() {
    QTest::addColumn<int>("secuChk");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("own class") << 1 << "T1" << false << QStringList{"4A"};
    QTest::newRow("quoted code") << 1 << "O'NEIL" << false << QStringList{"4C"};
    QTest::newRow("supervisor") << 1 << "T1" << true << QStringList{"4A", "4C"};
    QTest::newRow("check off") << 0 << "T1" << false << QStringList{"4A", "4C"};
  }
  void documentList() {
    QFETCH(int, secuChk);
    QFETCH(QString, user);
    QFETCH(bool, supervisor);
    QFETCH(QStringList, codes);
    db().ExecuteNonQuery("UPDATE SysConfig SET SecuChk=?", {secuChk});
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    TdmClass dm(main());
    QCOMPARE(dm.tblM->FieldByName("Code").AsString(), codes.first());
    QCOMPARE(ListCodes(dm), codes);
  }
};

QV_REGISTER_TEST(tst_ClasDm)
#include "tst_ClasDm.moc"
