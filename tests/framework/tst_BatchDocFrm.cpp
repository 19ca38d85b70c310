// The window of the batch-entry documents over the reference document, on a school: the class
// list a teacher is offered under the class-level switch; the first entry into a new document's
// grid listing the class and locking the key; an incomplete key, a refusal of the kind and a key
// already stored sending the focus back to the class; "Re-Generate" on a stored document adding
// the student who joined, only when ticked, and who may tick it.
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTest>
#include <memory>

#include "framework/BatchDocFrm.h"
#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/kvBatchDoc.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "tests/framework/tst_BatchDocSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
class TfrmTstBatch : public TfrmBatchDoc {
 public:
  explicit TfrmTstBatch(TdmMain& main, TClassTeachers teachers = TClassTeacher::Form) : TfrmBatchDoc(main) {
    setObjectName(QStringLiteral("frmTstBatch"));
    ClassTeachers = teachers;
    auto* row = new QHBoxLayout(Panel2);
    cboClass = Bound(new DBComboBox(Panel2), "Class");
    cboClass->setObjectName(QStringLiteral("cboClass"));
    SetTag(cboClass, -1);
    edtDocNo = Bound(new DBEdit(Panel2), "DocNo");
    edtDocNo->setObjectName(QStringLiteral("edtDocNo"));
    row->addWidget(cboClass);
    row->addWidget(edtDocNo);
    FormCreate();
  }
  void CreateDataModule() override {
    dm = new TdmBatchDoc(qvtest::ReferenceDef(), Main().db, this);
    SetDocument(dm);
    BindFields(this, dm->dsM);
  }
  void SetupDetailGrid() override {
    SetDetailColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                      {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                      {QStringLiteral("StuName"), 30, QStringLiteral("Student Name"), true},
                      {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                      {QStringLiteral("Mark"), 10, QStringLiteral("TP Mark"), false, QStringLiteral("{{{[-]#}}}")}},
                     4);
  }
  bool EntryRefused() override {
    if (refuse.isEmpty()) return false;
    MessageDlg(TMsgKind::Error, refuse, QMessageBox::Ok);
    return true;
  }
  // The key typed (an empty class left blank).
  void setKey(const QString& cls, int docNo) {
    if (!cls.isEmpty()) dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
    dm->tblM->FieldByName(QStringLiteral("DocNo")).SetValue(docNo);
  }
  QStringList students() {
    QStringList out;
    for (dm->tblD->First(); !dm->tblD->Eof(); dm->tblD->Next())
      out << dm->tblD->FieldByName(QStringLiteral("StuID")).AsString() + u'=' +
                 dm->tblD->FieldByName(QStringLiteral("Mark")).AsString();
    return out;
  }

  TdmBatchDoc* dm = nullptr;
  DBEdit* edtDocNo = nullptr;
  QString refuse;  // the kind's refusal of the entry, when set
};
}  // namespace

class tst_BatchDocFrm : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};

  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }
  void loginAs(const QString& user, bool supervisor, bool service = false) {
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    main().Session.ServiceUser = service;
    SysMem->UserCode = user;  // the windows' rights
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = service;
  }
  std::unique_ptr<TfrmTstBatch> openForm(TClassTeachers teachers = TClassTeacher::Form) {
    auto f = std::make_unique<TfrmTstBatch>(main(), teachers);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  // The stored document 4A/2024/1 holding S01 (mark 55) and S02 (mark 60); S03 joined later.
  void storeDocument() {
    exec(QStringLiteral("DELETE FROM TstDocD"));
    exec(QStringLiteral("DELETE FROM TstDoc"));
    exec(QStringLiteral("INSERT INTO TstDoc (Class, DocYear, DocNo) VALUES ('4A', 2024, 1)"));
    exec(QStringLiteral("INSERT INTO TstDocD (Class, DocYear, DocNo, ItemNo, StuID, Mark) VALUES "
                        "('4A', 2024, 1, 1, 'S01', 55)"));
    exec(QStringLiteral("INSERT INTO TstDocD (Class, DocYear, DocNo, ItemNo, StuID, Mark) VALUES "
                        "('4A', 2024, 1, 2, 'S02', 60)"));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("batchfrm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::CreateReferenceDocTables(*main().db);
    qvtest::AddReferenceStudents(*main().db);
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
    const QString cls = QStringLiteral(
        "INSERT INTO Class (Code, ClassStd, ClassPos, Closed, FormTch, HealTch, NlamTch) VALUES (?,?,?,?,?,?,?)");
    exec(cls, {"6C", "6", 3, 0, "T2", "", ""});
    exec(cls, {"5B", "5", 2, 0, "T1", "", ""});
    exec(cls, {"5A", "5", 1, 0, "T3", "", ""});
    exec(cls, {"4B", "4", 2, 0, "T3", "", ""});
    exec(cls, {"4A", "4", 1, 0, "T2", "", ""});
    exec(cls, {"3Z", "3", 1, 1, "T1", "", ""});  // closed
    exec(cls, {"2H", "2", 1, 0, "T2", "T1", ""});
    exec(cls, {"1R", "1", 1, 0, "T2", "", "T1"});
    const QString subj = QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?,?,?)");
    exec(subj, {"6C", "MT", "T1"});
    exec(subj, {"5B", "SN", "T1"});  // his form class too: listed once, on top
    exec(subj, {"4A", "BM", "T1"});
    exec(subj, {"4B", "BM", "T2"});
    exec(subj, {"3Z", "BM", "T1"});  // closed
    SetMainConnectionProvider([this] { return main().db; });
    loginAs(QStringLiteral("SUP"), true);
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }

  void classList_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("secuChk");
    QTest::addColumn<int>("teachers");
    QTest::addColumn<QStringList>("expected");
    const int form = int(TClassTeacher::Form), subject = int(TClassTeacher::Subject);
    const int health = int(TClassTeacher::Health), reading = int(TClassTeacher::Reading);
    const QStringList all{"1R", "2H", "4A", "4B", "5A", "5B", "6C"};
    QTest::newRow("form class first, then his subject classes") << "T1" << false << false << 1 << (form | subject)
                                                                << QStringList{"5B", "4A", "6C"};
    QTest::newRow("form teacher kind only") << "T1" << false << false << 1 << form << QStringList{"5B"};
    QTest::newRow("health teacher kind") << "T1" << false << false << 1 << (form | subject | health)
                                         << QStringList{"5B", "2H", "4A", "6C"};
    QTest::newRow("reading teacher kind") << "T1" << false << false << 1 << (form | reading)
                                          << QStringList{"5B", "1R"};
    QTest::newRow("two form classes: each put on top") << "T3" << false << false << 1 << (form | subject)
                                                       << QStringList{"5A", "4B"};
    QTest::newRow("no class of his") << "T9" << false << false << 1 << (form | subject) << QStringList{};
    QTest::newRow("supervisor") << "SUP" << true << false << 1 << (form | subject) << all;
    QTest::newRow("service user") << "SVC" << false << true << 1 << form << all;
    QTest::newRow("switch off") << "T1" << false << false << 0 << (form | subject) << all;
  }
  void classList() {
    QFETCH(QString, user);
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(int, secuChk);
    QFETCH(int, teachers);
    QFETCH(QStringList, expected);
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=?"), {secuChk});
    TSessionInfo s;
    s.UserCode = user;
    s.Supervisor = supervisor;
    s.ServiceUser = service;
    QCOMPARE(DocumentClassCodes(*main().db, s, TClassTeachers(teachers)), expected);
    // The window offers the same list in its class control.
    loginAs(user, supervisor, service);
    auto f = openForm(TClassTeachers(teachers));
    auto* combo = f->findChild<DBComboBox*>(QStringLiteral("cboClass"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    QCOMPARE(items, expected);
    f.reset();
    loginAs(QStringLiteral("SUP"), true);
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
  }

  void newDocumentEntryListsTheClass() {
    exec(QStringLiteral("DELETE FROM TstDocD"));
    exec(QStringLiteral("DELETE FROM TstDoc"));
    auto f = openForm();
    QVERIFY(f->chkReGen->isEnabled());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(!f->chkReGen->isEnabled());  // chosen before an edit, not during one
    QCOMPARE(f->grdDetail->FixedCols(), 4);
    f->setKey(QStringLiteral("4A"), 1);
    f->grdDetailEnter();
    QCOMPARE(f->students(), QStringList({"S01=-1", "S02=-1", "S03=-1"}));
    QVERIFY(!f->Panel2->isEnabled());
    QVERIFY(!f->chkReGen->isChecked());
    QCOMPARE(f->grdDetail->PictureMaskOf(QStringLiteral("Mark")), QStringLiteral("{{{[-]#}}}"));
    // A second entry generates nothing again.
    f->grdDetailExit();
    f->grdDetailEnter();
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDocD")).toInt(), 3);
    QVERIFY(f->chkReGen->isEnabled());
    QVERIFY(school_.msgs->errors.isEmpty());
  }

  void refusedEntry_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<QString>("message");
    QTest::newRow("key incomplete") << "" << "" << "Class, Year, Doc# must have value ! ";
    QTest::newRow("refused by the kind") << "4A" << "Test# already closed !" << "Test# already closed !";
    QTest::newRow("key already stored") << "4A" << "" << "Record already exists ! ";
  }
  void refusedEntry() {
    QFETCH(QString, cls);
    QFETCH(QString, refuse);
    QFETCH(QString, message);
    storeDocument();
    auto f = openForm();
    f->refuse = refuse;
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    // The stored document is 4A/2024/1; a refusal of another kind is tried on a free key.
    const int docNo = message == QStringLiteral("Record already exists ! ") ? 1 : 2;
    f->setKey(cls, docNo);
    f->edtDocNo->setFocus();
    school_.msgs->errors.clear();
    f->grdDetailEnter();
    QCOMPARE(school_.msgs->errors, QStringList{message});
    QVERIFY(f->dm->tblD->IsEmpty());
    QVERIFY(f->Panel2->isEnabled());
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->findChild<DBComboBox*>(QStringLiteral("cboClass"))));
    // The message comes again at the next try: the key stays refused until it is changed.
    f->grdDetailEnter();
    QCOMPARE(school_.msgs->errors.size(), 2);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    school_.msgs->errors.clear();
  }

  // A row left open in the grid while the key is not complete: entering the grid sends the focus
  // to the class, and the grid does not take it back to mend its row (the two sent the focus to
  // and fro without end, until the program died).
  void refusedEntryWithRowOpen() {
    auto f = openForm();
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    f->setKey(QString(), 2);
    f->edtDocNo->setFocus();
    f->dm->tblD->Append();  // a row the grid's Insert key added
    school_.msgs->errors.clear();
    f->grdDetail->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->findChild<DBComboBox*>(QStringLiteral("cboClass"))));
    QCOMPARE(school_.msgs->errors.value(0), QStringLiteral("Class, Year, Doc# must have value ! "));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    school_.msgs->errors.clear();
  }

  void reGenerateAddsWhoJoined() {
    storeDocument();
    auto f = openForm();
    QCOMPARE(f->students(), QStringList({"S01=55", "S02=60"}));
    // Not ticked: editing the stored document keeps its rows.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    f->grdDetailEnter();
    QCOMPARE(f->students(), QStringList({"S01=55", "S02=60"}));
    QVERIFY(!f->Panel2->isEnabled());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    // Ticked before Edit: the student who joined gets his row, the others keep their marks.
    f->chkReGen->setChecked(true);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    f->grdDetailEnter();
    QCOMPARE(f->students(), QStringList({"S01=55", "S02=60", "S03=-1"}));
    QVERIFY(!f->chkReGen->isChecked());
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT Mark FROM TstDocD WHERE StuID='S03'")).toInt(), -1);
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT Mark FROM TstDocD WHERE StuID='S01'")).toInt(), 55);
    QVERIFY(school_.msgs->errors.isEmpty());
  }

  // Who may tick "Re-Generate": a user with the window's edit right, a supervisor or the service
  // user.
  void reGenerateRights_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("rights");  // the user's rights row for the window (-1: none)
    QTest::addColumn<bool>("enabled");
    QTest::newRow("supervisor") << true << false << -1 << true;
    QTest::newRow("service user") << false << true << -1 << true;
    QTest::newRow("edit right") << false << false << 2 << true;
    QTest::newRow("insert right only") << false << false << 1 << false;
    QTest::newRow("no rights row") << false << false << -1 << false;
  }
  void reGenerateRights() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    exec(QStringLiteral("DELETE FROM UserRights WHERE Code='T1'"));
    if (rights >= 0)
      exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T1', 'FRMTSTBATCH', ?)"), {rights});
    loginAs(QStringLiteral("T1"), supervisor, service);
    auto f = openForm();
    QCOMPARE(f->chkReGen->isEnabled(), enabled);
    f.reset();
    loginAs(QStringLiteral("SUP"), true);
  }
};

QV_REGISTER_TEST(tst_BatchDocFrm)
#include "tst_BatchDocFrm.moc"
