// The New Student Maintenance window on a real school database: opened by its form name, the
// intake classes and counts, the fast-edit column sets taken from the student window's, the
// re-assignment and the sort through their commands, and the shared parent panel adding a
// father while a new student is typed.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <tuple>
#include <QToolButton>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "records/RecordsForms.h"
#include "records/kdNew.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;
using qvtest::Child;

// Drives the window returned for the name frmNew against an embedded school database whose
// settings and classes are written once, while the intake pupils are written afresh before each
// test. A test opens its own window through openForm, works it by its buttons, handlers or data
// module, and then compares what the widgets show with what the tables hold. Message boxes go to a
// recorder that is rebuilt for each test: the answer has to be set before the click that asks, and
// the texts are read afterwards. The school, its settings and its classes are shared by the tests,
// so a test that changes them has to put them back.
class tst_kdNew : public QObject {
  Q_OBJECT
  recordstest::School school_;
  // Optional so that init can build a new recorder and cleanup can drop it; texts and answers from
  // one test do not reach the next.
  std::optional<qvtest::MessageRecorder> msgs_;

  // Usable only once initTestCase has created the school, since it goes through school_.main.
  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  // Returns null when the form name is not registered or the factory makes something other than a
  // TfrmNew, so a caller can check the pointer before using it.
  std::unique_ptr<TfrmNew> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmNew"), *school_.main);
    if (!make) return {};
    std::unique_ptr<TfrmNew> f(qobject_cast<TfrmNew*>(make(nullptr)));
    if (!f) return f;
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it a
    // second time.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  static QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Reads the stored rows rather than the window's dataset, so a comparison proves what reached
  // the database. A row reads as code, class, seat and name, for example "205 1A 1 ZUL".
  QStringList intake() {
    QStringList rows;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Code, Class, SeqNo, Name FROM StuNew ORDER BY Class, SeqNo"));
    while (q.next())
      rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return rows;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("newfrm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return school_.main->db; });
    RegisterRecordsForms();
    // NewStuID is the first number the re-assignment hands out, here 100.
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, NewStuID, StDateNY) VALUES (0, '100', ?)"), {QDate(2026, 1, 4)});
    // 1B goes in ahead of 1A but has the later ClassPos, so the expected order 1A, 1B is not the
    // order of insertion. 2A, of standard 2, is there to be absent from the choosers.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1B', 'Satu B', '1', 2, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1A', 'Satu A', '1', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('2A', 'Dua A', '2', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ResultDef (Standard, ByGender) VALUES ('1', 0)"));
  }
  void cleanupTestCase() {
    // The provider reaches through school_.main, so it is withdrawn before the school is closed.
    SetMainConnectionProvider({});
    recordstest::CloseSchool(school_);
  }
  void init() {
    msgs_.emplace();
    recordstest::LogInSupervisor(school_);
    // Copied after the login, so that the main module carries the supervisor's session too.
    school_.main->Session = SysMem->Session();
    exec(QStringLiteral("DELETE FROM StuNew"));
    exec(QStringLiteral("DELETE FROM Parent"));
    // Codes, seats and names deliberately disagree: in 1A ZUL sits before ALI, in 1B BOB before
    // ANN. A renumbering or a sort by name therefore shows in the rows.
    for (const auto& [code, cls, seat, name] : {std::tuple{"209", "1B", 1, "BOB"}, std::tuple{"205", "1A", 1, "ZUL"},
                                                std::tuple{"207", "1A", 2, "ALI"}, std::tuple{"208", "1B", 2, "ANN"}})
      exec(QStringLiteral("INSERT INTO StuNew (Code, Class, SeqNo, Name, Sex) VALUES (?, ?, ?, ?, 'M')"),
           {QString::fromLatin1(code), QString::fromLatin1(cls), seat, QString::fromLatin1(name)});
  }
  void cleanup() { msgs_.reset(); }

  void opensWithTheIntakeClasses() {
    auto f = openForm();
    QVERIFY2(f, "frmNew is not registered");
    QCOMPARE(f->windowTitle(), QStringLiteral("New Student Maintenance"));
    QCOMPARE(Items(Child<QComboBox>(f.get(), "cboKelas")), (QStringList{QStringLiteral("1A"), QStringLiteral("1B")}));
    QCOMPARE(Items(Child<QComboBox>(f.get(), "cboCLASS")), (QStringList{QStringLiteral("1A"), QStringLiteral("1B")}));
    QCOMPARE(f->Data().ChosenClass(), QStringLiteral("1A"));
    // The first total counts the whole intake, 4 pupils; the second only the chosen class, the 2
    // of 1A.
    QCOMPARE(Child<QLineEdit>(f.get(), "edtTotStu")->text(), QStringLiteral("4"));
    QCOMPARE(Child<QLineEdit>(f.get(), "edtTotal")->text(), QStringLiteral("2"));
    QCOMPARE(f->Data().tblStu->RecordCount(), 2);
  }

  // The side list names every pupil of the class: one without a Chinese name by his Malay name.
  void sideListNamesEveryPupil() {
    // Only 207 gets a Chinese name, so 205 in the same class has to fall back to ZUL.
    exec(QStringLiteral("UPDATE StuNew SET CName = ? WHERE Code = '207'"), {QStringLiteral("李阿里")});
    auto f = openForm();
    auto* list = Child<DBGrid>(f.get(), "grdStuList");
    QStringList names;
    for (int r = 0; r < list->model()->rowCount(); ++r) names << list->model()->index(r, 1).data().toString().trimmed();
    QCOMPARE(names, (QStringList{"ZUL", QStringLiteral("李阿里")}));
  }

  // The student window's column sets the intake keeps, without the columns it has not.
  void fastEditColumnSets() {
    QStringList captions;
    for (const auto& [tag, caption] : TfrmNew::ColumnSetCaptions()) captions << caption;
    QCOMPARE(captions, (QStringList{"Contact", "Personal", "OKU", "Sport Group", "Class", "Seq No."}));
    auto f = openForm();
    // The handler takes the set's tag, not its position; position 1 is "Personal", as the captions
    // compared above show.
    const int personal = TfrmNew::ColumnSetCaptions().at(1).first;
    f->mniPersonalClick(personal);
    QCOMPARE(f->ColumnSet(), personal);
    auto* grid = Child<DBGrid>(f.get(), "grdFastEdit");
    QStringList fields;
    for (const DBGrid::Column& c : grid->Columns()) fields << c.field;
    QCOMPARE(fields, (QStringList{"CODE", "NAME", "SEX", "HEALTHREM", "DISTCEKM", "BLOODTYPE", "RELATIVE", "CHILDNO", "YATIM"}));
  }

  void reassignCommand() {
    auto f = openForm();
    auto* button = Child<QToolButton>(f.get(), "sBtnStuID");
    // A click on a disabled button does nothing, so this tells a disabled command from one that
    // failed.
    QVERIFY(button->isEnabled());
    msgs_->SetAnswer(QMessageBox::Ok);
    button->click();
    QCOMPARE(msgs_->Texts, (QStringList{QStringLiteral("Re-assign Student ID ? ( ORDER BY Name )"),
                                        QStringLiteral("Re-assign process completed.")}));
    // Numbers run on across the classes, by name within each: ALI 100 and ZUL 101 in 1A, then ANN
    // 102 and BOB 103 in 1B. Seats are renumbered to match.
    QCOMPARE(intake(), (QStringList{"100 1A 1 ALI", "101 1A 2 ZUL", "102 1B 1 ANN", "103 1B 2 BOB"}));
    // The open dataset has to show the new code too, not only the table.
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("100"));

    // Cancel changes nothing.
    msgs_->Texts.clear();
    msgs_->SetAnswer(QMessageBox::Cancel);
    // With the start moved to 500, a run that ignored Cancel would give ALI 500 instead of leaving
    // 100.
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID='500'"));
    button->click();
    QCOMPARE(msgs_->Texts.size(), 1);
    QCOMPARE(intake().first(), QStringLiteral("100 1A 1 ALI"));
    // init does not rewrite SysConfig, so the start number is put back here for later tests.
    exec(QStringLiteral("UPDATE SysConfig SET NewStuID='100'"));
  }

  void sortCommand() {
    auto f = openForm();
    msgs_->SetAnswer(QMessageBox::Ok);
    f->mniStuNameClick(0);
    QCOMPARE(msgs_->Texts.first(), QStringLiteral("Sorting Student Seq No. for Class 1A ?\n(Order By Student Name)"));
    QCOMPARE(msgs_->Texts.last(), QStringLiteral("Sorting process completed."));
    // Only the seats of the chosen class change: ALI moves to 1 and ZUL to 2 with their codes
    // kept, while 1B stays BOB, ANN although that is not name order.
    QCOMPARE(intake(), (QStringList{"207 1A 1 ALI", "205 1A 2 ZUL", "209 1B 1 BOB", "208 1B 2 ANN"}));
  }

  // A new student typed in the window: the next ID; the parent panel adds the father.
  // The Guardian Type of a new pupil is offered from the school's guardian types, as Student
  // Maintenance and Student History offer them (the box shows a type's description).
  void guardianTypeAsInStudentMaintenance() {
    exec(QStringLiteral("INSERT INTO GuardSta (Code, Description) VALUES ('B', 'Ibu Bapa')"));
    exec(QStringLiteral("INSERT INTO GuardSta (Code, Description) VALUES ('F', 'Bapa Sahaja')"));
    // init does not clear GuardSta. The guard also runs when a check returns early, and being
    // declared before the window it runs after the window is gone.
    const auto drop = qScopeGuard([this] {
      exec(QStringLiteral("DELETE FROM GuardSta"));
      school_.main->OpenOrRefresh({school_.main->tblGuard});
    });
    // The rows were inserted by plain SQL, so the shared table is reloaded before the window fills
    // its box from it.
    school_.main->OpenOrRefresh({school_.main->tblGuard});
    auto f = openForm();
    auto* type = Child<QComboBox>(f.get(), "cboGUARDTYPE");
    QCOMPARE(Items(type), (QStringList{"Ibu Bapa\tB", "Bapa Sahaja\tF"}));
  }

  void newStudentWithANewFather() {
    auto f = openForm();
    TdmNew& dm = f->Data();
    dm.tblStu->Append();
    // The highest code in the intake is 209, in class 1B, so the next is 210; the seat follows the
    // two pupils of 1A and is 3.
    QCOMPARE(dm.tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("210"));  // after the highest
    QCOMPARE(dm.tblStu->FieldValue(QStringLiteral("SEQNO")).toInt(), 3);
    f->bBtnFatherClick();
    auto* panel = Child<QWidget>(f.get(), "gbParent");
    QVERIFY(panel->isVisible());
    QVERIFY(!Child<QComboBox>(f.get(), "cboKelas")->isEnabled());
    QCOMPARE(dm.tblParent->State(), DataSetState::Insert);
    dm.tblParent->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("800101-07-1234"));
    dm.tblParent->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("TAN AH BENG"));
    // Closing the panel with a parent still being inserted asks first; Yes keeps the father, and
    // his ICNO arrives in the student's FICNO.
    msgs_->SetAnswer(QMessageBox::Yes);
    f->bBtnCloseClick();
    QVERIFY(!panel->isVisible());
    // The window is as it was: the class chooser back, Search and Print still off while typing.
    QVERIFY(Child<QComboBox>(f.get(), "cboKelas")->isEnabled());
    QVERIFY(!Child<QToolButton>(f.get(), "sBtnSearch")->isEnabled());
    QVERIFY(!Child<QToolButton>(f.get(), "sBtnPrint")->isEnabled());
    QCOMPARE(dm.tblStu->FieldValue(QStringLiteral("FICNO")).toString(), QStringLiteral("800101-07-1234"));
    for (const auto& [field, value] : {std::pair{"NAME", "CHONG"}, std::pair{"SEX", "M"}, std::pair{"RACE", "C"},
                                       std::pair{"RELIGION", "B"}, std::pair{"NATION", "WARGANEGARA"}, std::pair{"BCERT", "BC1"}})
      dm.tblStu->FieldByName(QString::fromLatin1(field)).SetValue(QString::fromLatin1(value));
    dm.tblStu->Post();
    // The test never sets GIcNo; the father's number gets there by the time the row is stored.
    QCOMPARE(db().Scalar(QStringLiteral("SELECT GIcNo FROM StuNew WHERE Code='210'")).toString(), QStringLiteral("800101-07-1234"));
    QCOMPARE(Child<QLineEdit>(f.get(), "edtTotal")->text(), QStringLiteral("3"));
  }
};

QV_REGISTER_TEST(tst_kdNew)
#include "tst_kdNew.moc"
