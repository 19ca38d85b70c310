// Mark Sheet Processing on a real school, offscreen: the window's wiring over the mark-sheet
// module. A teacher under the class-level switch is offered his form class first, then the
// classes he teaches in, and in a class only his subjects; a new sheet with its key typed lists
// the class on entering the grid and locks the key; a closed test refuses the entry and returns
// to the class; the mark column follows the subject's type; Print saves a sheet being edited
// first and prints nothing when the save fails.
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdMark.h"
#include "marks/kdMarkDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
struct TListingCall {
  QString cls, subject;
  int testNo = 0, testYear = 0;
  bool modal = false;
};
}  // namespace

class tst_kdMark : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  TdmMain& main() { return *school_.main; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  void loginAs(const QString& user, bool supervisor) {
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    SysMem->UserCode = user;  // the windows' rights
    SysMem->Supervisor = supervisor;
  }
  std::unique_ptr<TfrmMark> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmMark"), main());
    if (!make) return {};
    std::unique_ptr<TfrmMark> f(qobject_cast<TfrmMark*>(make(nullptr)));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  static QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // A new sheet with its key typed, through the navigator.
  static void NewSheet(TfrmMark& f, const QString& cls, const QString& subject, int testNo) {
    QVERIFY(f.DBNavigator1->BtnClick(NavBtn::nbInsert));
    f.dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
    f.dm->tblM->FieldByName(QStringLiteral("Subject")).SetValue(subject);
    f.dm->tblM->FieldByName(QStringLiteral("TestYear")).SetValue(2024);
    f.dm->tblM->FieldByName(QStringLiteral("TestNo")).SetValue(testNo);
  }
  static QStringList Marks(TfrmMark& f) {
    QStringList out;
    Dataset& d = *f.dm->tblD;
    for (d.First(); !d.Eof(); d.Next())
      out << d.FieldByName(QStringLiteral("ItemNo")).AsString() + u':' + d.FieldByName(QStringLiteral("StuID")).AsString() +
                 u'=' + d.FieldByName(QStringLiteral("Mark")).AsString();
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("markform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (StDate1, StDate2, SecuChk) VALUES ('2024-01-02', '2024-06-03', 0)"));
    const QString cls = QStringLiteral(
        "INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?, 0)");
    exec(cls, {"6C", "Enam Cerdik", "T02", "6", 3});
    exec(cls, {"5B", "Lima Bestari", "T01", "5", 2});
    exec(cls, {"4B", "Empat Bestari", "T02", "4", 2});
    exec(cls, {"4A", "Empat Amanah", "T02", "4", 1});
    const QString classD = QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, ?)");
    exec(classD, {"4A", "BM", "T01"});
    exec(classD, {"4A", "SN", "T02"});
    exec(classD, {"6C", "SN", "T01"});
    const QString subj = QStringLiteral("INSERT INTO Subject (Code, Description, CDesc) VALUES (?, ?, ?)");
    exec(subj, {"BM", "Bahasa Melayu", "Ma lai"});
    exec(subj, {"SN", "Sains", "Ke xue"});
    exec(subj, {"PJ", "Pendidikan Jasmani", "Ti yu"});
    exec(subj, {"MZ", "Muzik", "Yin yue"});  // not a subject of standard 4
    const QString std = QStringLiteral(
        "INSERT INTO StdSubj (Standard, Subject, SubType, TestNo1, TestNo2, TestNo3, TestNo4, TestNo5, TestNo6) "
        "VALUES ('4', ?, ?, 1, 1, 1, 1, 1, 1)");
    exec(std, {"BM", "M"});
    exec(std, {"SN", "T"});
    exec(std, {"PJ", "G"});
    for (int t = 1; t <= 6; ++t)
      exec(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Percent, Closed) VALUES ('4', ?, ?, 0, ?)"),
           {t, QStringLiteral("Ujian %1").arg(t), t == 3 ? 1 : 0});  // test 3 is closed
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?,0)");
    exec(stu, {"A02", "Bala", "", "4A", "M", 2});
    exec(stu, {"A01", "Aminah", "", "4A", "F", 1});
    exec(stu, {"A03", "Chong", "Zhong", "4A", "M", 3});
    SetMainConnectionProvider([this] { return main().db; });
    RegisterMarksForms();
    loginAs(QStringLiteral("SUP"), true);
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }
  void init() {
    msgs().errors.clear();
    msgs().Texts.clear();
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=0"));
    exec(QStringLiteral("DELETE FROM UserRights"));
    loginAs(QStringLiteral("SUP"), true);
  }

  void teacherSeesHisClassesAndSubjects() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    loginAs(QStringLiteral("T01"), false);
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMMARK', 7)"));
    auto f = openForm();
    QVERIFY(f);
    auto* cboClass = qvtest::Child<DBComboBox>(f.get(), "cboClass");
    QCOMPARE(Items(cboClass), QStringList({"5B", "4A", "6C"}));
    // In 4A he teaches BM only: SN is refused by the subject lookup, and the focus stays there.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    cboClass->setCurrentIndex(cboClass->findText(QStringLiteral("4A")));
    auto* cboSubject = qvtest::Child<TLookupComboDlg>(f.get(), "cboSubject");
    QVERIFY(cboSubject->LookupTable());
    QCOMPARE(cboSubject->LookupTable()->RecordCount(), 1);
    cboSubject->SetText(QStringLiteral("SN"));
    QVERIFY(!cboSubject->ValidateText());
    QVERIFY(msgs().errors.contains(QStringLiteral("Code SN Not Found !")));
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(cboSubject->Edit()));
    cboSubject->SetText(QStringLiteral("BM"));
    QVERIFY(cboSubject->ValidateText());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    f.reset();
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=0"));
    loginAs(QStringLiteral("SUP"), true);
    // Without the switch every subject is offered.
    f = openForm();
    QCOMPARE(qvtest::Child<TLookupComboDlg>(f.get(), "cboSubject")->LookupTable(), main().tblSubject);
  }

  void newSheetListsTheClassOnEntry() {
    auto f = openForm();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Mark Sheet Processing"));
    QCOMPARE(Items(qvtest::Child<DBComboBox>(f.get(), "cboClass")), QStringList({"4A", "4B", "5B", "6C"}));
    NewSheet(*f, QStringLiteral("4A"), QStringLiteral("BM"), 2);
    QCOMPARE(qvtest::Child<DBEdit>(f.get(), "edtSubjName")->text(), QStringLiteral("Bahasa Melayu"));
    // Tab from the test number, the last of the key, goes into the grid.
    QWidget* spn = qvtest::Child<QWidget>(f.get(), "spnTestNo");
    QWidget* next = spn->nextInFocusChain();
    while (next && next != spn && (spn->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
      next = next->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget*>(f->grdDetail));
    f->grdDetailEnter();
    // The first student's mark is where typing goes.
    QCOMPARE(f->dm->tblD->FieldByName(QStringLiteral("StuID")).AsString(), QStringLiteral("A01"));
    QCOMPARE(f->grdDetail->Row(), 0);
    QCOMPARE(f->grdDetail->SelectedField()->FieldName().toUpper(), QStringLiteral("MARK"));
    QCOMPARE(Marks(*f), QStringList({"1:A01=-1", "2:A02=-1", "3:A03=-1"}));
    QVERIFY(!f->Panel2->isEnabled());
    QVERIFY(!f->chkReGen->isChecked());
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE Class='4A' AND Subject='BM' "
                                              "AND TestNo=2")).toInt(),
             3);
    QVERIFY2(msgs().errors.isEmpty(), qPrintable(msgs().errors.join(u'\n')));
  }

  // Marks are typed down the column: Enter after a mark stores it and goes on to the next
  // student's mark (storing the row rebuilds the grid's rows; the cursor is not lost with them).
  void enterGoesToTheNextMark() {
    auto f = openForm();
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    NewSheet(*f, QStringLiteral("4A"), QStringLiteral("BM"), 5);
    f->grdDetail->setFocus();  // entering the grid lists the class (behind a progress window)
    QApplication::processEvents();
    QApplication::setActiveWindow(f.get());
    f->grdDetail->setFocus();
    QVERIFY(f->grdDetail->SelectedField());
    QCOMPARE(f->grdDetail->SelectedField()->FieldName().toUpper(), QStringLiteral("MARK"));
    // What a user types goes to the widget that has the keyboard: the grid, then its cell editor.
    auto type = [](const QString& keys) {
      for (const QChar ch : keys) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QApplication::processEvents();
    };
    type(QStringLiteral("85.5"));
    QCOMPARE(f->grdDetail->Row(), 1);
    QVERIFY(f->grdDetail->SelectedField());
    QCOMPARE(f->grdDetail->SelectedField()->FieldName().toUpper(), QStringLiteral("MARK"));
    QVERIFY(QApplication::focusWidget());
    type(QStringLiteral("70"));
    QCOMPARE(f->grdDetail->Row(), 2);
    f->grdDetailExit();
    QCOMPARE(Marks(*f), QStringList({"1:A01=85.5", "2:A02=70", "3:A03=-1"}));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  }

  void closedTestRefusesTheEntry() {
    auto f = openForm();
    NewSheet(*f, QStringLiteral("4A"), QStringLiteral("SN"), 3);
    qvtest::Child<QWidget>(f.get(), "edtTestYear")->setFocus();
    f->grdDetailEnter();
    QCOMPARE(msgs().Texts, QStringList{QStringLiteral("Test# already closed !")});
    QVERIFY(f->dm->tblD->IsEmpty());
    QVERIFY(f->Panel2->isEnabled());
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(qvtest::Child<DBComboBox>(f.get(), "cboClass")));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  }

  void markColumnBySubjectType_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("mask");
    const QStringList student{"No.", "Student ID", "Student Name", "Name"};
    QTest::newRow("marks") << "BM" << (student + QStringList{"Mark"}) << "Mark" << "{{{[-]#[#][#][.[#][#]]}}}";
    QTest::newRow("TP levels") << "SN" << (student + QStringList{"TP Mark"}) << "Mark" << "{{{[-]#}}}";
    QTest::newRow("grades") << "PJ" << (student + QStringList{"Grade"}) << "Grade" << "&";
    QTest::newRow("not a subject of the standard") << "MZ" << student << "" << "";
  }
  void markColumnBySubjectType() {
    QFETCH(QString, subject);
    QFETCH(QStringList, titles);
    QFETCH(QString, field);
    QFETCH(QString, mask);
    auto f = openForm();
    NewSheet(*f, QStringLiteral("4A"), subject, 1);
    f->grdDetailEnter();
    QVERIFY2(msgs().errors.isEmpty(), qPrintable(msgs().errors.join(u'\n')));
    QStringList shown;
    for (int i = 0; i < f->grdDetail->ColumnCount(); ++i) shown << f->grdDetail->ColumnTitle(i);
    QCOMPARE(shown, titles);
    QCOMPARE(f->grdDetail->FixedCols(), 4);
    if (!field.isEmpty()) QCOMPARE(f->grdDetail->PictureMaskOf(field), mask);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  }

  // Print while editing saves the sheet, then shows its listing; a save refused shows nothing.
  void printSavesFirst() {
    exec(QStringLiteral("DELETE FROM MarkShD"));
    exec(QStringLiteral("DELETE FROM MarkSh"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2024, 1)"));
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES ('4A', 'BM', 2024, 1, 1, 'A01', 50, '')"));
    auto f = openForm();
    QList<TListingCall> calls;
    f->ShowListing = [&calls](TdmMain&, QWidget*, const QString& cls, const QString& subject, int testNo,
                              int testYear, bool modal) { calls << TListingCall{cls, subject, testNo, testYear, modal}; };
    auto editMark = [&](double mark) {
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
      f->grdDetailEnter();
      f->dm->tblD->First();
      if (!f->dm->tblD->IsEditing()) f->dm->tblD->Edit();
      f->dm->tblD->FieldByName(QStringLiteral("Mark")).SetValue(mark);
    };
    editMark(75);
    QVERIFY(f->sBtnPrint->isEnabled());
    f->sBtnPrintClick();
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE StuID='A01'")).toDouble(), 75.0);
    QCOMPARE(f->dm->tblM->State(), DataSetState::Browse);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].cls, QStringLiteral("4A"));
    QCOMPARE(calls[0].subject, QStringLiteral("BM"));
    QCOMPARE(calls[0].testNo, 1);
    QCOMPARE(calls[0].testYear, 2024);
    QVERIFY(calls[0].modal);

    // The test is closed meanwhile: the save is refused, the sheet stays in edit, nothing prints.
    editMark(80);
    exec(QStringLiteral("UPDATE TestFile SET Closed=1 WHERE Standard='4' AND TestNo=1"));
    f->sBtnPrintClick();
    exec(QStringLiteral("UPDATE TestFile SET Closed=0 WHERE Standard='4' AND TestNo=1"));
    QVERIFY(msgs().Texts.contains(QStringLiteral("Test# already closed !")));
    QCOMPARE(calls.size(), 1);
    QVERIFY(f->dm->tblM->IsEditing());
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE StuID='A01'")).toDouble(), 75.0);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));

    // Browsing: the listing of the sheet shown.
    f->sBtnPrintClick();
    QCOMPARE(calls.size(), 2);
  }

  // A stored header without lines is shown with "No Detail Records !", when the window opens on it
  // and when it is moved to.
  void headerWithoutLines() {
    exec(QStringLiteral("DELETE FROM MarkShD"));
    exec(QStringLiteral("DELETE FROM MarkSh"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2024, 1)"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2024, 2)"));
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES ('4A', 'BM', 2024, 2, 1, 'A01', 50, '')"));
    auto f = openForm();
    QCOMPARE(msgs().errors, QStringList{QStringLiteral("No Detail Records !")});
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("TestNo")).AsInteger(), 1);
    f->DBNavigator2->BtnClick(NavBtn::nbNext);
    QCOMPARE(msgs().errors.size(), 1);
    f->DBNavigator2->BtnClick(NavBtn::nbPrior);
    QCOMPARE(msgs().errors.size(), 2);
  }
};

QV_REGISTER_TEST(tst_kdMark)
#include "tst_kdMark.moc"
