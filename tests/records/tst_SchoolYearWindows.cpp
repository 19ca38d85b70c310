// The windows of the school-year processes and the student fast edits: each opens from its menu
// item; the process windows ask first, report completion and close, or report the error pair and
// stay; the fast edits load their students, refuse the values of their validation table, enable
// Post only once rows are loaded, empty the grid when the criterion changes, write the group
// kind's columns and ask before closing over unposted changes.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "records/RecordsForms.h"
#include "records/kdGenG.h"
#include "records/kdProm.h"
#include "records/kdStuCoCFE.h"
#include "records/kdStuNyCFE.h"
#include "records/kdStuUpsrFE.h"
#include "records/kdTran.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
// Empties and refills the tables the cases read. It runs from init before each case and each data
// row, so a case may change these rows without disturbing the next one. Tables outside the list,
// such as SportGrp, are not reset here.
void Seed(DbConnection& db) {
  for (const char* t : {"Student", "Class", "StuRank3", "NewClass", "ExClass", "UserRights"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + t);
  // ClassStd is the first character of the class code, so 3A and 3B belong to standard 3 and 6A to
  // standard 6.
  for (const char* c : {"3A", "3B", "6A"})
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES (?, ?, ?)"),
                       {QLatin1String(c), QStringLiteral("Class ") + QLatin1String(c), QString(QLatin1Char(c[0]))});
  // The columns are code, class, sequence number and GYear. GYear 0 marks a current student; S5
  // with 2025 is a former one, so a list of standard 6 must come out without S5.
  const char* rows[][4] = {{"S1", "3A", "1", "0"}, {"S2", "3B", "2", "0"}, {"S3", "6A", "1", "0"},
                           {"S4", "6A", "2", "0"}, {"S5", "6A", "3", "2025"}};
  // Each student is in the unit PANDU through ExC2 and gets a candidate number made from the code,
  // such as NS3 for S3. UPSRYear and NewClass are not set, so a case that depends on them writes
  // them first.
  for (const auto& r : rows)
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, ExC2, UPSRNo) "
                                      "VALUES (?, ?, ?, ?, ?, 'F', 'PANDU', ?)"),
                       {QLatin1String(r[0]), QStringLiteral("Name ") + QLatin1String(r[0]), QLatin1String(r[1]),
                        QString::fromLatin1(r[2]).toInt(), QString::fromLatin1(r[3]).toInt(),
                        QStringLiteral("N") + QLatin1String(r[0])});
  // The ranks run against code and class order: S2 of 3B is first, S1 of 3A second. A list sorted
  // by code or class would give S1, S2 and fail the next-year class case.
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, SeqNo, StdRank, Mark) VALUES ('S2', '3', '3B', 2, 1, 90)"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, SeqNo, StdRank, Mark) VALUES ('S1', '3', '3A', 1, 2, 80)"));
  // ExType is the kind of group, U for PANDU and S for BOLA. The co-curriculum window chooses the
  // columns it writes by this kind.
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO ExClass (Code, Description, ExType) VALUES ('PANDU', 'Pengakap', 'U')"));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO ExClass (Code, Description, ExType) VALUES ('BOLA', 'Bola Sepak', 'S')"));
}

// Builds a window through its registered factory, without a parent, and gives null when the form
// is not a W. The caller owns it, so deletion on close is switched off: otherwise closing would
// delete the widget behind the unique_ptr, and a later isVisible or the pointer's own delete would
// touch a dead object.
template <class W>
std::unique_ptr<W> Open(TdmMain& main, const char* name) {
  std::unique_ptr<W> w(qobject_cast<W*>(FindFormClass(QLatin1String(name), main)(nullptr)));
  if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

// Collects one field of all rows in dataset order, so a single comparison checks both which rows
// are loaded and how they are sorted. An empty dataset gives an empty list.
QStringList Column(Dataset* ds, const QString& field) {
  QStringList out;
  for (int r = 0; r < ds->RecordCount(); ++r) out << ds->RowValue(r, ds->FieldByName(field).Index()).toString();
  return out;
}
}  // namespace

// One database and one message recorder serve all the cases. Between them init restores the seeded
// rows, the message lists, the default answer and the supervisor session; whatever else a case
// alters, such as the work date, SysMem or a trigger, it has to put back itself.
class tst_SchoolYearWindows : public QObject {
  Q_OBJECT
  recordstest::School school_{recordstest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("yearwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // Open finds windows by name, so the forms must be registered before the first case runs.
    RegisterRecordsForms();
  }
  void init() {
    Seed(db());
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
    // With no function set, the recorder gives its default reply, on which the processes go ahead.
    // A case that tests a refusal sets a function returning No.
    msgs().Answer = {};
    school_.main->Session.Supervisor = true;
    school_.main->Session.UserCode = QStringLiteral("SUP");
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  void opensFromItsMenuItem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("new class") << "frmNewClass" << "New Class Process";
    QTest::newRow("sport group") << "frmGenGrp" << "Sport Group Process";
    QTest::newRow("transfer") << "frmTransf" << "Transfer Class Process";
    QTest::newRow("next year class") << "frmEdtNyC" << "Edit Student Next Year Class";
    QTest::newRow("co-curriculum grade") << "frmEdtCoC" << "Edit Co-Curriculum Grade";
    QTest::newRow("UPSR result") << "frmEdtUpsr" << "Edit Student UPSR";
  }
  // Goes through a real main window instead of Open, on a second school database. The same name
  // has to work as the menu item and as the name the opened form is found under.
  void opensFromItsMenuItem() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("yearmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      TfrmMain main;
      school.db->Configure(main.db());
      main.db().Connect();
      SysMem->UserCode = QStringLiteral("MANAGER");
      SysMem->Supervisor = true;
      // The session is taken from SysMem, so the user code and supervisor flag must be set before
      // this line.
      main.MainModule()->Session = SysMem->Session();
      main.SecurityDlg()->ApplyMenuRights(false);
      QVERIFY(main.MenuItemAvailable(main.MenuItem(name)));
      main.RunMenuItem(name);
      QWidget* w = FindFormByName(name);
      QVERIFY(w);
      QCOMPARE(w->windowTitle(), caption);
      // Forms are closed while the connection is still open. The main window then goes at the end
      // of the block, before the local school whose database it used.
      CloseAllForms(false);
      main.db().Disconnect();
    }
    // This case worked with another school, so the global is pointed back at the fixture's object
    // for the cases that follow.
    SysMem = school_.sysMem.get();
  }

  // New Class Process: its defaults and methods; No writes nothing; Yes runs, says so and closes.
  void newClassAsksRunsAndCloses() {
    // ZZ is a marker that no seeded class can lead to; finding it after the No answer shows that
    // nothing was written.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='ZZ'"));
    auto w = Open<TfrmNewClass>(*school_.main, "frmNewClass");
    QVERIFY(w);
    w->show();
    QCOMPARE(w->spnNoOfStu->value(), 50);
    QCOMPARE(w->spnStd->value(), 0);
    // The user sees the item text, while the item data holds the method code, such as N for
    // Direct. Comparing both lists in order catches a text paired with the wrong code.
    QStringList items, codes;
    for (int i = 0; i < w->cboType->count(); ++i) {
      items << w->cboType->itemText(i);
      codes << w->cboType->itemData(i).toString();
    }
    QCOMPARE(items, QStringList({"Direct", "Ranking", "P+S", "P+D", "S+S", "P+S (Sex)", "S+S (Sex)"}));
    QCOMPARE(codes, QStringList({"N", "R", "S", "D", "S2", "PS", "SS"}));
    QCOMPARE(w->cboType->currentIndex(), 0);
    msgs().Answer = [](const QString&) { return QMessageBox::No; };
    w->btnStart->click();
    QCOMPARE(db().Scalar(QStringLiteral("SELECT NewClass FROM Student WHERE Code='S1'")).toString(), QStringLiteral("ZZ"));
    msgs().Answer = {};
    msgs().Texts.clear();
    w->btnStart->click();
    QCOMPARE(msgs().Texts, QStringList({"This operation will update Next Year Class for Student Master records. \n"
                                        "Do you wish to continue ?",
                                        "New Class Process Completed."}));
    // Standard 0 means all standards, and the default Direct method raises the standard and keeps
    // the letter: 3B becomes 4B.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT NewClass FROM Student WHERE Code='S2'")).toString(), QStringLiteral("4B"));
    QVERIFY(!w->isVisible());
  }

  // A run that fails: the error pair, and the window stays.
  void processErrorKeepsTheWindow() {
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_WINTEST 'refused by the test'"));
    // One trigger makes both processes fail. Direct takes S2 from 3B to 4B, and with A as the
    // single row of SportGrp, a student given a group gets SGroup A. The error is raised inside
    // the database, as a real write failure would be.
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER T_WINTEST FOR Student BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.SGroup = 'A' OR NEW.NewClass = '4B') THEN EXCEPTION E_WINTEST; END"));
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM SportGrp"));
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES ('A', 'Merah')"));
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET Class='1A' WHERE Code='S1'"));
    auto nc = Open<TfrmNewClass>(*school_.main, "frmNewClass");
    nc->show();
    nc->btnStart->click();
    auto gg = Open<TfrmGenGrp>(*school_.main, "frmGenGrp");
    gg->show();
    gg->btnStart->click();
    // Dropped before the checks, because a failing check returns at once and would leave the
    // trigger in place for later cases. The trigger goes first since it depends on the exception.
    db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_WINTEST"));
    db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_WINTEST"));
    // Each failed run reports a general message followed by a second one, so two runs give four
    // entries and the general ones stand at 0 and 2.
    QCOMPARE(msgs().errors.size(), 4);
    QCOMPARE(msgs().errors[0], QStringLiteral("New Class Process Error ! Please check your data."));
    QCOMPARE(msgs().errors[2], QStringLiteral("Sport Group Process Error ! Please check your data."));
    QVERIFY(nc->isVisible());
    QVERIFY(gg->isVisible());
    QVERIFY(!db().InTransaction());
  }

  // Transfer Class Process: nothing without both codes; the question, the transfer, completion.
  void transferAsksRunsAndCloses() {
    // The transfer is dated the work date, not the computer's.
    school_.main->Session.WorkDate = QDate(2026, 2, 9);
    // init does not reset the work date, so the guard does it, also when a failing check leaves
    // the function early.
    const auto back = qScopeGuard([this] { school_.main->Session.WorkDate = QDate::currentDate(); });
    auto w = Open<TfrmTransf>(*school_.main, "frmTransf");
    QVERIFY(w);
    w->show();
    // The window takes its date from the session when it opens, which is why WorkDate is set
    // before Open.
    QCOMPARE(w->dtpTrans->date(), QDate(2026, 2, 9));
    w->cboStu->SetText(QStringLiteral("S1"));
    // The class is still empty here, so the click must end before the question is even asked.
    w->btnStart->click();
    QVERIFY(msgs().Texts.isEmpty());
    w->cboClass->SetText(QStringLiteral("3B"));
    w->dtpTrans->setDate(QDate(2026, 6, 15));
    w->btnStart->click();
    QCOMPARE(msgs().Texts, QStringList({"This operation will transfer Class for Student Master records. \n"
                                        "Do you wish to continue ?",
                                        "Transfer Process Completed."}));
    // S1 keeps its code and moves to the new class. A second Student row, with T added to the
    // code, keeps the class moved to in QuitTo.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='S1'")).toString(), QStringLiteral("3B"));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT QuitTo FROM Student WHERE Code='S1T'")).toString(), QStringLiteral("3B"));
    QVERIFY(!w->isVisible());
  }

  // A refused transfer shows the error pair and changes nothing.
  void transferErrorPair() {
    auto w = Open<TfrmTransf>(*school_.main, "frmTransf");
    w->show();
    w->cboStu->SetText(QStringLiteral("S1"));
    w->cboClass->SetText(QStringLiteral("3A"));
    w->btnStart->click();
    // S1 is seeded in 3A, so the target equals the present class. The general message comes first,
    // then the reason; the missing S1T row shows that the transfer did not begin to write.
    QCOMPARE(msgs().errors, QStringList({"Transfer Process Error ! Please check your data.",
                                         "Student S1 is already in class 3A !"}));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='S1T'")).toInt(), 0);
    QVERIFY(w->isVisible());
  }

  // The next-year class of a standard in rank order; Post enabled once rows are loaded, the
  // grid emptied by another standard; the lookup column the only editable one.
  void nextYearClassWindow() {
    auto w = Open<TfrmEdtNyC>(*school_.main, "frmEdtNyC");
    QVERIFY(w);
    QVERIFY(SystemMenuItem(w.get(), SC_SETUSERRIGHTS));
    QVERIFY(!w->btnPost->isEnabled());
    w->spnStd->setValue(3);
    w->btnGen->click();
    Dataset* ds = w->DataModule()->tblEdit;
    QCOMPARE(Column(ds, QStringLiteral("STUID")), QStringList({"S2", "S1"}));
    QVERIFY(w->btnPost->isEnabled());
    QCOMPARE(w->grdEdit->FixedCols(), 7);
    // A new standard drops the loaded rows and disables Post, so rows generated for standard 3
    // cannot be posted while the window shows 4.
    w->spnStd->setValue(4);
    QCOMPARE(ds->RecordCount(), 0);
    QVERIFY(!w->btnPost->isEnabled());
    w->spnStd->setValue(3);
    w->btnGen->click();
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NEWCLASS")).SetAsString(QStringLiteral("4C"));
    // Saving takes two steps: this Post puts the row into the edit table only, and the window's
    // Post button then writes it to Student and empties the grid.
    ds->Post();
    w->btnPost->click();
    QCOMPARE(db().Scalar(QStringLiteral("SELECT NewClass FROM Student WHERE Code='S2'")).toString(), QStringLiteral("4C"));
    QCOMPARE(ds->RecordCount(), 0);
  }

  // The values each fast edit accepts (an empty value always).
  void validationTable_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    // The texts are compared whole, so the blank at the end of each belongs to the expected
    // message.
    const QString grade = QStringLiteral("Grade should be A, B, C, D, or E only ! ");
    const QString upsr = QStringLiteral("UPSR Grade should be A, B, C, D, E, T or R only ! ");
    const QString pafa = QStringLiteral("UPSR PAFA should be L or G only ! ");
    const QString peka = QStringLiteral("UPSR PEKA should be I,II,III or IV only ! ");
    QTest::newRow("co-curriculum grade E") << "frmEdtCoC" << "UNIFINT" << "E" << "";
    QTest::newRow("co-curriculum grade F") << "frmEdtCoC" << "UNIFINT" << "F" << grade;
    QTest::newRow("co-curriculum grade empty") << "frmEdtCoC" << "UNIFINT" << "" << "";
    // These fields share one set of grades, so each is tried with T and R, which are accepted, and
    // F, which is not. PAFA and PEKA have sets of their own below.
    for (const char* f : {"UPSRC1", "UPSRC2", "UPSRB1", "UPSRB2", "UPSRE1", "UPSRE", "UPSRM", "UPSRS"}) {
      QTest::addRow("%s T", f) << "frmEdtUpsr" << f << "T" << "";
      QTest::addRow("%s R", f) << "frmEdtUpsr" << f << "R" << "";
      QTest::addRow("%s F", f) << "frmEdtUpsr" << f << "F" << upsr;
    }
    QTest::newRow("PAFA L") << "frmEdtUpsr" << "UPSRP" << "L" << "";
    QTest::newRow("PAFA G") << "frmEdtUpsr" << "UPSRP" << "G" << "";
    QTest::newRow("PAFA A") << "frmEdtUpsr" << "UPSRP" << "A" << pafa;
    for (const char* v : {"I", "II", "III", "IV"}) QTest::addRow("PEKA %s", v) << "frmEdtUpsr" << "UPSRSP" << v << "";
    QTest::newRow("PEKA V") << "frmEdtUpsr" << "UPSRSP" << "V" << peka;
    QTest::newRow("PEKA empty") << "frmEdtUpsr" << "UPSRSP" << "" << "";
  }
  void validationTable() {
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    // Held by the common base class, since both forms offer the Generate button and the edit table
    // there. The window is never closed here, so its delete-on-close setting does not matter.
    std::unique_ptr<TfrmStuFieldEdit> w(
        qobject_cast<TfrmStuFieldEdit*>(FindFormClass(form, *school_.main)(nullptr)));
    QVERIFY(w);
    // The co-curriculum window needs a group before it can load rows. PANDU finds the seeded
    // students through ExC2, although the box is named after ExC1.
    if (auto* coc = qobject_cast<TfrmEdtCoC*>(w.get())) coc->cboExC1->SetText(QStringLiteral("PANDU"));
    w->btnGen->click();
    Dataset* ds = w->DataModule()->tblEdit;
    QVERIFY(ds->RecordCount() > 0);
    ds->Edit();
    QString shown;
    // A refusal is thrown when the value is assigned, before any Post. An accepted value leaves
    // the text empty, which matches the empty refusal of its data row.
    try {
      ds->FieldByName(field).SetAsString(value);
    } catch (const EQuorvelError& e) {
      shown = e.Message();
    }
    QCOMPARE(shown, refusal);
    ds->Cancel();
  }

  // The UPSR window lists the current students of standard 6 by candidate number.
  void upsrListsStandardSix() {
    auto w = Open<TfrmEdtUpsr>(*school_.main, "frmEdtUpsr");
    w->btnGen->click();
    // S3 and S4 carry the numbers NS3 and NS4. S5 is also in 6A but has GYear 2025, so it is left
    // out.
    QCOMPARE(Column(w->DataModule()->tblEdit, QStringLiteral("CODE")), QStringList({"S3", "S4"}));
  }

  // The year and candidate's number are not the UPSR window's: it says where they are typed, and
  // after a post names the pupils whose results the UPSR reports cannot count without them.
  void upsrNamesPupilsWithoutCandidateNo() {
    // All students have a candidate number from the seed, so the year alone decides: S3 is
    // complete and S4 is the one to be named.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET UPSRYear = 2026 WHERE Code = 'S3'"));
    auto w = Open<TfrmEdtUpsr>(*school_.main, "frmEdtUpsr");
    w->show();
    auto* note = w->findChild<QLabel*>(QStringLiteral("lblUpsrNote"));
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Year and Candidate's No.: Student Maintenance, UPSR Info."));
    w->btnGen->click();
    Dataset* ds = w->DataModule()->tblEdit;
    for (const char* code : {"S3", "S4"}) {
      QVERIFY(ds->Locate(QStringLiteral("CODE"), QLatin1String(code)));
      ds->Edit();
      ds->FieldByName(QStringLiteral("UPSRM")).SetAsString(QStringLiteral("A"));
      ds->Post();
    }
    msgs().Texts.clear();
    w->btnPost->click();
    // Both results are stored, so the message is a notice and does not hold back the pupil it
    // names.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE UPSRM = 'A'")).toInt(), 2);
    QCOMPARE(msgs().Texts, QStringList{QStringLiteral("The UPSR reports count only pupils with a Year and a Candidate's No. Type "
                                                      "them in Student Maintenance, page UPSR Info., for:\nS4 Name S4")});
    // Once the office typed them, a post says nothing more.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET UPSRYear = 2026 WHERE Code = 'S4'"));
    // Generated again so that the rows are read after the update. Both pupils still have their A,
    // and now both have a year and a number.
    w->btnGen->click();
    msgs().Texts.clear();
    w->btnPost->click();
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'|')));
  }

  // A sport group writes the sport columns; a uniformed unit its own.
  void coCurriculumKindColumns() {
    // The students are now in BOLA through ExC1 and still in PANDU through ExC2, so the columns
    // written must follow the group chosen in the window.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET ExC1='BOLA'"));
    auto w = Open<TfrmEdtCoC>(*school_.main, "frmEdtCoC");
    w->cboExC1->SetText(QStringLiteral("BOLA"));
    w->btnGen->click();
    Dataset* ds = w->DataModule()->tblEdit;
    // Four of the five students: S5 has the group too but is a former student.
    QCOMPARE(ds->RecordCount(), 4);
    QVERIFY(ds->Locate(QStringLiteral("CODE"), QStringLiteral("S1")));
    ds->Edit();
    // The edit table uses the UNIF names for whatever kind of group is loaded; the names are
    // turned into the kind's own columns when the window posts.
    ds->FieldByName(QStringLiteral("UNIFTAL")).SetValue(1);
    ds->FieldByName(QStringLiteral("UNIFINT")).SetAsString(QStringLiteral("B"));
    ds->Post();
    w->btnPost->click();
    QSqlQuery q = db().Execute(QStringLiteral("SELECT SporTal, SporInt, UnifTal, UnifInt FROM Student WHERE Code='S1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("B"));
    // The uniformed unit's columns must stay untouched: writing the edit table's field names
    // straight through would put 1 and B here.
    QCOMPARE(q.value(2).toInt(), 0);
    QVERIFY(q.value(3).toString().isEmpty());
    // KindColumns gives a pair, the Tal column first and the Int column second; U and C are
    // checked here without a window.
    QCOMPARE(TfrmEdtCoC::KindColumns(QStringLiteral("U")).first, QStringLiteral("UnifTal"));
    QCOMPARE(TfrmEdtCoC::KindColumns(QStringLiteral("C")).second, QStringLiteral("SociInt"));
  }

  // Closing over unposted changes asks; No keeps the window open.
  void closeAsksOverChanges() {
    auto w = Open<TfrmEdtNyC>(*school_.main, "frmEdtNyC");
    w->show();
    w->spnStd->setValue(3);
    w->btnGen->click();
    Dataset* ds = w->DataModule()->tblEdit;
    ds->Edit();
    ds->FieldByName(QStringLiteral("NEWCLASS")).SetAsString(QStringLiteral("4A"));
    // The row is posted to the edit table but not yet to Student, and that is what the window
    // counts as an unposted change.
    ds->Post();
    msgs().Answer = [](const QString&) { return QMessageBox::No; };
    // close() returns false when the window refuses to close, so the No answer can be checked
    // directly.
    QVERIFY(!w->close());
    QCOMPARE(msgs().Texts, QStringList{QStringLiteral("Changes have been made, exit anyway without post ?")});
    msgs().Answer = {};
    // With the default reply back, the same question lets the window close and the change is given
    // up.
    QVERIFY(w->close());
  }
};

// Adds the class to the test registry. The moc file has to be included after it because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit.
QV_REGISTER_TEST(tst_SchoolYearWindows)
#include "tst_SchoolYearWindows.moc"
