// The student window on a real school database: reached by its name, the class list (also under
// the class check), adding a student through the navigator, the fast-edit column sets, the seat
// renumbering and the print selection, the parent panel adding a father during an insert, and a
// photo written under the data folder.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>

#include "framework/DBStructureEngine.h"
#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/LookDlg.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "framework/PhotoBox.h"
#include "framework/ProgressDlg.h"
#include "records/kdStu.h"
#include "shell/FormRegistry.h"
#include "tests/support/Clerk.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/records/StudentSearch.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;

class tst_kdStu : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  // The login of SysMem, as the main window gives it to the data modules.
  void login() { school_.main->Session = SysMem->Session(); }
  std::unique_ptr<TfrmStu> openForm() {
    login();
    auto f = std::make_unique<TfrmStu>(*school_.main);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  // A control of the window by its object name.
  template <class T = QWidget>
  static T* Child(const TfrmStu& f, const char* name) {
    T* w = f.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  static QComboBox* Kelas(const TfrmStu& f) { return Child<QComboBox>(f, "cboKelas"); }
  static QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stufrm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    recordstest::AddStudentClasses(school_);
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('4B', 'Empat B', '4', 1, 'T2', 0)"));
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }
  void init() {
    msgs_.emplace();
    recordstest::BeginStudentCase(school_);
    const QList<QStringList> rows{{"A1", "ZUL", "M", "3A"}, {"A2", "ALI", "M", "3A"}, {"A3", "BEE", "F", "3A"}, {"B1", "CHAN", "F", "3B"}};
    int seq = 1;
    for (const auto& r : rows)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, PrintSel) VALUES (?, ?, ?, ?, ?, 0, 0)"),
           {r[0], r[1], r[2], r[3], seq++});
  }
  void cleanup() { msgs_.reset(); }

  void registeredForItsMenuItem() {
    RegisterRecordsForms();
    QVERIFY(FormClassRegistered(QStringLiteral("frmStu")));
  }

  void classListAndCounts() {
    exec(QStringLiteral("DELETE FROM ExClass"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, ExType) VALUES ('PK', 'PENGAKAP', 'U')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, ExType) VALUES ('BOLA', 'BOLA SEPAK', 'S')"));
    auto f = openForm();
    // The uniform, club and sport rows offer only their own kind of group; the others every group.
    auto offered = [&](const char* name) {
      Child<TLookupCombo>(*f, name)->OnBeforeDropDown();
      QStringList codes;
      for (int i = 0; i < f->Data().tblExClass->RecordCount(); ++i)
        codes << f->Data().tblExClass->RowValue(i, f->Data().tblExClass->FieldByName(QStringLiteral("CODE")).Index()).toString();
      return codes;
    };
    QCOMPARE(offered("cboExC1"), QStringList{"PK"});
    QCOMPARE(offered("cboExC2"), QStringList{});
    QCOMPARE(offered("cboExC3"), QStringList{"BOLA"});
    QCOMPARE(offered("cboExC4"), (QStringList{"BOLA", "PK"}));
    QCOMPARE(f->windowTitle(), QStringLiteral("Student Maintenance"));
    QCOMPARE(Items(Kelas(*f)), (QStringList{"3A", "3B", "4B"}));
    QCOMPARE(f->Data().tblStu->RecordCount(), 3);
    QCOMPARE(Child<QLineEdit>(*f, "edtTotal")->text(), QStringLiteral("3"));
    QCOMPARE(Child<QLineEdit>(*f, "edtTotStu")->text(), QStringLiteral("4"));
    Kelas(*f)->setCurrentIndex(1);
    QCOMPARE(f->Data().ChosenClass(), QStringLiteral("3B"));
    QCOMPARE(Child<QLineEdit>(*f, "edtTotal")->text(), QStringLiteral("1"));
    QVERIFY(!Child(*f, "lblGYear")->isHidden() && !Child(*f, "edtGYear")->isHidden());
    // A student who quit is listed in red.
    Kelas(*f)->setCurrentIndex(0);
    exec(QStringLiteral("UPDATE Student SET QDate='2024-02-01' WHERE Code='A2'"));
    f->Data().tblStu->Refresh();
    QCOMPARE(QList<bool>({f->grdStuListCalcCellColors(0), f->grdStuListCalcCellColors(1), f->grdStuListCalcCellColors(2)}),
             QList<bool>({false, true, false}));
  }

  // A student an earlier version stored with class "-" (no class was open when he was
  // registered): Search finds and opens him, the class box offers "-" with him in its list, and
  // the window says his class must be chosen.
  void studentWithoutClassOpens() {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Sex, Class, SeqNo, GYear, PrintSel) "
                        "VALUES ('N1', 'NOOR AINI', '诺爱', 'F', '-', 1, 0, 0)"));
    auto f = openForm();
    QCOMPARE(Items(Kelas(*f)), (QStringList{"3A", "3B", "4B", "-"}));
    QCOMPARE(Kelas(*f)->currentText(), QStringLiteral("3A"));
    msgs_->Texts.clear();
    recordstest::SearchStudent(*f, QStringLiteral("N1"));
    QCOMPARE(Kelas(*f)->currentText(), QStringLiteral("-"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("N1"));
    QCOMPARE(f->Data().tblStu->RecordCount(), 1);
    QCOMPARE(msgs_->Texts.size(), 1);
    QVERIFY2(msgs_->Texts[0].contains(QStringLiteral("N1 NOOR AINI has no class")) &&
                 msgs_->Texts[0].contains(QStringLiteral("must be chosen")) &&
                 msgs_->Texts[0].contains(QStringLiteral("Fast Edit")),
             qPrintable(msgs_->Texts.join(u'\n')));
    // A student of a class is found as before, without a word.
    msgs_->Texts.clear();
    recordstest::SearchStudent(*f, QStringLiteral("B1"));
    QCOMPARE(Kelas(*f)->currentText(), QStringLiteral("3B"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("B1"));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'\n')));
  }

  // What a new school's office meets first: a class stored with Closed empty (an older database's
  // row) is an open class; a blank field is named by its caption on the screen; a nationality
  // added in its code table while the window is open is offered at once.
  void firstWeekOfANewSchool() {
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5A', 'Lima A', '5', 1, NULL)"));
    exec(QStringLiteral("DELETE FROM Nation"));
    exec(QStringLiteral("INSERT INTO Nation (Nation) VALUES ('MALAYSIA')"));
    school_.main->tblNation->Refresh();
    auto f = openForm();
    QVERIFY(Items(Kelas(*f)).contains(QStringLiteral("5A")));
    for (const auto& [field, caption] : {std::pair{"BCERT", "Birth Certificate No."}, std::pair{"NATION", "Nationality"}}) {
      Field& fld = f->Data().tblStu->FieldByName(QString::fromLatin1(field));
      QCOMPARE(fld.DisplayLabel(), QString::fromLatin1(caption));
    }
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    try {
      RequireValue(f->Data().tblStu->FieldByName(QStringLiteral("BCERT")));
      QFAIL("a blank birth certificate was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Birth Certificate No. Cannot Be Blank !"));
    }
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    auto* nation = Child<QComboBox>(*f, "cboNatnalty");
    QCOMPARE(Items(nation), QStringList{"MALAYSIA"});
    // Nationality Maintenance stores a code and reads the shared table again.
    exec(QStringLiteral("INSERT INTO Nation (Nation) VALUES ('INDONESIA')"));
    school_.main->tblNation->Refresh();
    QVERIFY(Items(nation).contains(QStringLiteral("INDONESIA")));
    exec(QStringLiteral("DELETE FROM Class WHERE Code = '5A'"));
  }

  // Under the class check a teacher sees only his own classes, or "-" when he has none.
  void classListUnderClassCheck() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("T2");
    {
      auto f = openForm();
      QCOMPARE(Items(Kelas(*f)), (QStringList{"3B", "4B"}));
      QCOMPARE(f->OwnClass(), QStringLiteral("4B"));
      QCOMPARE(f->Data().sqlLookup->RecordCount(), 1);  // only the student of 3B
    }
    SysMem->UserCode = QStringLiteral("T9");
    auto f = openForm();
    QCOMPARE(Items(Kelas(*f)), QStringList{"-"});
    QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbInsert) || !f->Data().tblStu->IsEditing());
  }

  // Double-clicking a brother or sister in the parent panel's list moves the form to its class.
  void siblingInAnotherClass() {
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('G1', 'PAK MAT')"));
    exec(QStringLiteral("UPDATE Student SET GIcNo='G1' WHERE Code IN ('A1', 'B1')"));
    auto f = openForm();
    QVERIFY(f->Data().tblParent->Locate(QStringLiteral("ICNO"), QStringLiteral("G1")));
    QCOMPARE(f->Data().sqlStu->RecordCount(), 2);
    QVERIFY(f->Data().sqlStu->Locate(QStringLiteral("CODE"), QStringLiteral("B1")));
    f->grdStuDblClick();
    QCOMPARE(Kelas(*f)->currentText(), QStringLiteral("3B"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("B1"));
    QVERIFY(msgs_->errors.isEmpty());
  }

  // The per-form rights: a user who may edit but not add or delete.
  void perFormRights() {
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("U1");
    exec(QStringLiteral("DELETE FROM UserRights"));
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('U1', 'FRMSTU', 2)"));
    auto f = openForm();
    QCOMPARE(f->Rights, 2);
    QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(!f->Data().tblStu->IsEditing());
    QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbDelete));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student")), 4);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    QVERIFY(f->Data().tblStu->IsEditing());
    f->Data().tblStu->Cancel();
    exec(QStringLiteral("DELETE FROM UserRights"));
  }

  // Insert through the navigator: the Detail page shows, the Fast Edit tab hides; a father is
  // added through "Details" and lands in the student's Father I/C.
  void insertWithNewFather() {
    auto f = openForm();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(f->PageControl1->currentWidget(), f->tsDetail);
    QVERIFY(!f->PageControl1->isTabVisible(f->PageControl1->indexOf(Child(*f, "tsFastEdit"))));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("SEQNO")).toInt(), 4);
    Dataset* s = f->Data().tblStu;
    s->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("A9"));
    for (const char* fld : {"NAME", "SEX", "RACE", "RELIGION", "NATION", "BCERT"}) s->FieldByName(QString::fromLatin1(fld)).SetValue(QStringLiteral("M"));
    f->bBtnFatherClick();
    QVERIFY(Child(*f, "gbParent")->isVisible());
    QCOMPARE(f->Data().tblParent->State(), DataSetState::Insert);
    QVERIFY(Child(*f, "gbParent")->findChild<QWidget*>(QStringLiteral("edtIcNo"))->isEnabled());
    QVERIFY(!f->PageControl1->isEnabled());
    f->Data().tblParent->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("800101-01-5555"));
    f->Data().tblParent->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("BAPA"));
    f->Data().tblParent->FieldByName(QStringLiteral("INCOME")).SetValue(2500);
    f->bBtnCloseClick();
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("Save Changes ?")});
    QVERIFY(!Child(*f, "gbParent")->isVisible());
    QVERIFY(f->PageControl1->isEnabled());
    QCOMPARE(s->FieldValue(QStringLiteral("FICNO")).toString(), QStringLiteral("800101-01-5555"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    QCOMPARE(count(QStringLiteral("SELECT Income FROM Student WHERE Code='A9' AND FIcNo='800101-01-5555'")), 2500);
    QVERIFY(f->PageControl1->isTabVisible(f->PageControl1->indexOf(Child(*f, "tsFastEdit"))));
  }

  // A new pupil's Guardian Type is "B": shown as the code itself while the Guardian Status table
  // lacks it, and as the table's row once it is there.
  void guardianTypeShownWithoutItsCode() {
    exec(QStringLiteral("DELETE FROM GuardSta"));
    if (school_.main->tblGuard->Active()) school_.main->tblGuard->Refresh();  // the window opens it else
    auto f = openForm();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    auto* type = Child<QComboBox>(*f, "cboGuardType");
    QCOMPARE(type->currentIndex(), -1);
    QCOMPARE(type->placeholderText(), QStringLiteral("B"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    exec(QStringLiteral("INSERT INTO GuardSta (Code, Description) VALUES ('B', 'Ibu Bapa')"));
    school_.main->tblGuard->Refresh();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(type->currentText(), QStringLiteral("Ibu Bapa\tB"));
    QVERIFY(type->placeholderText().isEmpty());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    exec(QStringLiteral("DELETE FROM GuardSta"));
    school_.main->tblGuard->Refresh();
  }

  // While a new pupil is inserted before the last one, the side list still names every pupil:
  // those without a Chinese name by their Malay name.
  void sideListWhileInserting() {
    auto f = openForm();
    auto* list = Child<DBGrid>(*f, "grdStuList");
    f->Data().tblStu->Last();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QStringList names;
    for (int r = 0; r < list->model()->rowCount(); ++r) names << list->model()->index(r, 1).data().toString().trimmed();
    names.removeAll(QString());
    QCOMPARE(names, (QStringList{"ZUL", "ALI", "BEE"}));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  }

  // A new pupil's Starting Date, shown beside his particulars, is the Starting Date of the pupil
  // saved last in the window, else the work date: a school's first pupil is proposed the work
  // date (not a date the school holds, nor the computer's), the next ones the date the clerk gave
  // the pupil before them, a changed one included; a pupil cancelled changes nothing. A window
  // opened again starts from the work date.
  void startingDateOfThePupilSavedLast() {
    exec(QStringLiteral("DELETE FROM Student"));
    exec(QStringLiteral("UPDATE SysConfig SET StDate1 = ?, StDate2 = ?"), {QDate(2026, 1, 5), QDate(2026, 6, 15)});
    const QDate savedWork = SysMem->WorkDate;
    SysMem->WorkDate = QDate(2026, 12, 16);
    const auto back = qScopeGuard([this, savedWork] {
      exec(QStringLiteral("UPDATE SysConfig SET StDate1 = NULL, StDate2 = NULL"));
      SysMem->WorkDate = savedWork;
      login();
    });
    const auto proposed = [](TfrmStu& f) {
      return std::pair{f.Data().tblStu->FieldByName(QStringLiteral("REGDATE")).AsDate(),
                       Child<QLineEdit>(f, "edtStartDate")->text()};
    };
    const auto plus = [](TfrmStu& f) {
      QTest::mouseClick(f.DBNavigator1->Button(NavBtn::nbInsert), Qt::LeftButton);
      QCoreApplication::processEvents();
    };
    // A pupil as the clerk types him: ID and name, the rest given; the Starting Date retyped
    // when one is given.
    const auto type = [&](TfrmStu& f, const QString& code, const QString& start) {
      Dataset* s = f.Data().tblStu;
      Child<DBEdit>(f, "edtCODE")->setFocus();
      QTest::keyClicks(Child<DBEdit>(f, "edtCODE"), code);
      QTest::keyClick(Child<DBEdit>(f, "edtCODE"), Qt::Key_Tab);
      for (const char* fld : {"NAME", "SEX", "RACE", "RELIGION", "NATION", "BCERT"})
        s->FieldByName(QString::fromLatin1(fld)).SetValue(QStringLiteral("M"));
      if (!start.isEmpty()) {
        auto* date = Child<QLineEdit>(f, "edtStartDate");
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, start);
        QTest::keyClick(date, Qt::Key_Tab);
      }
      QTest::mouseClick(f.DBNavigator1->Button(NavBtn::nbPost), Qt::LeftButton);
      QCoreApplication::processEvents();
    };
    {
      auto f = openForm();
      plus(*f);
      QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));  // nothing asked
      QCOMPARE(proposed(*f), std::pair(QDate(2026, 12, 16), QStringLiteral("16/12/2026")));
      type(*f, QStringLiteral("N1"), QStringLiteral("05/01/2026"));
      plus(*f);
      QCOMPARE(proposed(*f), std::pair(QDate(2026, 1, 5), QStringLiteral("05/01/2026")));
      type(*f, QStringLiteral("N2"), {});
      plus(*f);
      QCOMPARE(proposed(*f), std::pair(QDate(2026, 1, 5), QStringLiteral("05/01/2026")));
      type(*f, QStringLiteral("N3"), QStringLiteral("12/01/2026"));
      plus(*f);
      QCOMPARE(proposed(*f), std::pair(QDate(2026, 1, 12), QStringLiteral("12/01/2026")));
      QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbCancel), Qt::LeftButton);
      plus(*f);
      QCOMPARE(proposed(*f), std::pair(QDate(2026, 1, 12), QStringLiteral("12/01/2026")));
      QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbCancel), Qt::LeftButton);
      QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    }
    QStringList stored;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code, RegDate FROM Student ORDER BY Code"));
    while (q.next()) stored << q.value(0).toString().trimmed() + u' ' + q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(stored, (QStringList{"N1 05/01/2026", "N2 05/01/2026", "N3 12/01/2026"}));
    auto f = openForm();
    plus(*f);
    QCOMPARE(proposed(*f), std::pair(QDate(2026, 12, 16), QStringLiteral("16/12/2026")));
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbCancel), Qt::LeftButton);
  }

  // A fast typist's keys after "+": the ID, Tab, the name, Tab, as a keyboard sends them (to the
  // window, which hands each key to the control that has the focus when the key comes, with no
  // pause between them): the ID lands in Student ID and the name in Name (B.Mal). Nothing comes
  // up after "+" to take the keys typed meanwhile, nor changes the Starting Date shown.
  void idAndNameTypedFastAfterPlus_data() {
    QTest::addColumn<bool>("pupilsOnFile");
    QTest::newRow("a class with pupils") << true;
    QTest::newRow("the school's first pupil") << false;
  }
  void idAndNameTypedFastAfterPlus() {
    QFETCH(bool, pupilsOnFile);
    if (!pupilsOnFile) exec(QStringLiteral("DELETE FROM Student"));
    exec(QStringLiteral("UPDATE SysConfig SET StDate1 = ?"), {QDate(2026, 1, 5)});
    const QDate savedWork = SysMem->WorkDate;
    SysMem->WorkDate = QDate(2026, 12, 16);
    const auto back = qScopeGuard([this, savedWork] {
      exec(QStringLiteral("UPDATE SysConfig SET StDate1 = NULL"));
      SysMem->WorkDate = savedWork;
      login();
    });
    auto f = openForm();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbInsert), Qt::LeftButton);
    QWindow* keyboard = f->windowHandle();
    const auto type = [&](const QString& text) {
      for (QChar c : text)
        QTest::keyClick(keyboard, c.toLatin1(), qvtest::clerk::TypedWithShift(c) ? Qt::ShiftModifier : Qt::NoModifier);
    };
    type(QStringLiteral("N001"));
    QTest::keyClick(keyboard, Qt::Key_Tab);
    type(QStringLiteral("AHMAD BIN ALI"));
    QTest::keyClick(keyboard, Qt::Key_Tab);
    QCoreApplication::processEvents();
    Dataset* s = f->Data().tblStu;
    QCOMPARE(s->State(), DataSetState::Insert);
    QCOMPARE(Child<DBEdit>(*f, "edtCODE")->text(), QStringLiteral("N001"));
    QCOMPARE(Child<DBEdit>(*f, "edtNAME")->text(), QStringLiteral("AHMAD BIN ALI"));
    QCOMPARE(s->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("N001"));
    QCOMPARE(s->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("AHMAD BIN ALI"));
    QCOMPARE(s->FieldByName(QStringLiteral("REGDATE")).AsDate(), QDate(2026, 12, 16));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbCancel), Qt::LeftButton);
  }

  // A pupil entered on a work date other than the computer's starts on the work date.
  void newPupilStartsOnTheWorkDate() {
    const QDate savedWork = SysMem->WorkDate;
    SysMem->WorkDate = QDate(2026, 2, 9);
    const auto back = qScopeGuard([this, savedWork] {
      SysMem->WorkDate = savedWork;
      login();
    });
    login();
    auto f = openForm();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCoreApplication::processEvents();
    QCOMPARE(Child<QLineEdit>(*f, "edtStartDate")->text(), QStringLiteral("09/02/2026"));
    QCOMPARE(f->Data().tblStu->FieldByName(QStringLiteral("REGDATE")).AsDate(), QDate(2026, 2, 9));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  }

  // A delete through the navigator runs the where-used scan under the progress window, which is
  // gone when the refusal shows or the student is deleted.
  void deleteShowsScanProgress() {
    exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID) VALUES ('3A', '2024-02-02', 1, 'A1')"));
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    bool shownDuringScan = false;
    msgs_->Answer = [&](const QString& text) {
      if (text.startsWith(QStringLiteral("Cannot Delete"))) shownDuringScan = TProgressDlg::Current() != nullptr;
      return QMessageBox::Ok;
    };
    f->DBNavigator1->BtnClick(NavBtn::nbDelete);
    QCoreApplication::processEvents();  // the turn of the event loop a real message box gives
    exec(QStringLiteral("DELETE FROM AbsentD"));
    QCOMPARE(msgs_->Texts, (QStringList{"Delete Record ?", "Cannot Delete A1\nFound In Absent"}));
    QVERIFY(shownDuringScan);
    QVERIFY(!TProgressDlg::Current());
    QVERIFY(!f->Data().OnProgress);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='A1'")), 1);
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbDelete));
    QCoreApplication::processEvents();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code='A1'")), 0);
    QVERIFY(!TProgressDlg::Current());
    QVERIFY(!f->Data().OnProgress);
    QCOMPARE(msgs_->errors.size(), 1);
  }

  // The counters beside the class follow deletions: two of 3A's three pupils deleted leave one of
  // the class's and two of the school's.
  void countsFollowDeletions() {
    auto f = openForm();
    QCOMPARE(Child<QLineEdit>(*f, "edtTotal")->text() + u'/' + Child<QLineEdit>(*f, "edtTotStu")->text(), QStringLiteral("3/4"));
    for (const char* code : {"A1", "A2"}) {
      QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QLatin1String(code)));
      QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbDelete));
      QCoreApplication::processEvents();
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Class='3A'")), 1);
    QCOMPARE(Child<QLineEdit>(*f, "edtTotal")->text() + u'/' + Child<QLineEdit>(*f, "edtTotStu")->text(), QStringLiteral("1/2"));
  }

  // A photo chosen while editing is written at once as the data folder's Image/<code>.jpg.
  void photo() {
    exec(QStringLiteral("UPDATE Student SET Code='A/1' WHERE Code='A1'"));
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A/1")));
    const QString source = school_.folder.filePath(QStringLiteral("pic.jpg"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(source, "JPG"));
    auto* box = f->findChild<TPhotoBox*>(QStringLiteral("imgStu"));
    QVERIFY(box);
    box->ChoosePicture = [&] { return source; };
    QVERIFY(!box->ChangePhoto());  // browsing: nothing
    const QString target = QDir(SysMem->DataPath).filePath(QStringLiteral("Image/A-1.jpg"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    QVERIFY(box->ChangePhoto());  // editing: chosen and stored at once
    QVERIFY(QFile::exists(target));
    QVERIFY(!box->pixmap().isNull());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    QVERIFY(QFile::exists(target));  // kept after a cancel
    QCOMPARE(TPhotoBox::PhotoFile(QStringLiteral("A/1")), target);
    QCOMPARE(box->CurrentFile(), target);
    // The parent panel's photo is the same box, bound to the parent's IC.
    QVERIFY(f->findChild<TPhotoBox*>(QStringLiteral("imgPrt")));
  }

  // The column sets: the three read-only columns first; the selection buttons only with
  // "Print Select"; the portal password is never a column.
  void columnSets() {
    auto f = openForm();
    f->PageControl1->setCurrentWidget(Child(*f, "tsFastEdit"));
    QCOMPARE(f->ColumnSet(), 0);
    QCOMPARE(Child<DBGrid>(*f, "grdFastEdit")->Selected().first(), QStringLiteral("CODE\t10\tStudent ID\tT"));
    QCOMPARE(Child<DBGrid>(*f, "grdFastEdit")->Selected().size(), 10);
    f->mniPersonalClick(7);
    QVERIFY(Child(*f, "btnSelect")->isVisibleTo(f.get()) && Child(*f, "btnDeSel")->isVisibleTo(f.get()));
    f->mniPersonalClick(18);
    QVERIFY(!Child(*f, "btnSelect")->isVisibleTo(f.get()));
    for (const QString& c : Child<DBGrid>(*f, "grdFastEdit")->Selected()) QVERIFY2(!c.startsWith(QStringLiteral("UserPswd"), Qt::CaseInsensitive), qPrintable(c));
    QCOMPARE(Child<QLineEdit>(*f, "edtPassword")->echoMode(), QLineEdit::Password);
    f->mniPersonalClick(8);
    QVERIFY(Child<QMenu>(*f, "mnuSortBy")->menuAction()->isVisible());  // the supervisor may renumber
  }

  void renumberAndSelect() {
    auto f = openForm();
    f->PageControl1->setCurrentWidget(Child(*f, "tsFastEdit"));
    msgs_->SetAnswer(QMessageBox::Ok);
    f->mniStuNameClick(0);  // by name
    QCOMPARE(msgs_->others.first(), QStringLiteral("Sorting Student Seq No. for Class 3A ?\n(Order By Student Name)"));
    QCOMPARE(msgs_->others.last(), QStringLiteral("Sorting process completed."));
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code FROM Student WHERE Class='3A' ORDER BY SeqNo"));
    QStringList order;
    while (q.next()) order << q.value(0).toString();
    QCOMPARE(order, (QStringList{"A2", "A3", "A1"}));
    f->Data().tblStu->First();
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("A2"));

    f->InputBox = [](const QString& caption, const QString& prompt, const QString& value) -> std::optional<QString> {
      if (caption != QLatin1String("Select all for......") || prompt != QLatin1String("(C)lass/(S)td./(A)ll Std.?") || value != u"C")
        return std::nullopt;
      return QStringLiteral("s");
    };
    f->btnSelectClick();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), 4);  // 3A and 3B
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("PRINTSEL")).toInt(), 1);
    f->InputBox = [](const QString&, const QString&, const QString&) -> std::optional<QString> { return QStringLiteral("x"); };
    f->btnDeSelClick();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE PrintSel=1")), 4);
  }
};

QV_REGISTER_TEST(tst_kdStu)
#include "tst_kdStu.moc"
