// The code-table windows on real school databases, offscreen: every menu item of the code tables
// opens its window through the form registry; a row typed into a window's grid is posted and
// seen again by a new window; a stored row's key cannot be changed; a delete of a code in use is
// refused through the window with its message; the new-class rebuild answered Yes and No; a user
// without the right cannot insert from the grid's keys.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <tuple>
#include <memory>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "shell/kdTbl.h"
#include "shell/kdTblDef.h"
#include "shell/kdTblDm.h"
#include "shell/kdTblTch.h"
#include "tests/support/Clerk.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

namespace {
int Count(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q = db.Execute(sql, params);
  return q.next() ? q.value(0).toInt() : -1;
}

using qvtest::clerk::TypeCell;
QWidget* FocusedEditor(DBGrid* grid) { return qvtest::clerk::FocusedCellEditor(grid); }

// Types text into a cell as a user does: the first key opens the cell's editor, the rest goes to
// the editor, which stays open.
void TypeOpen(DBGrid* grid, const QString& text) {
  QWidget* editor = FocusedEditor(grid);
  if (!editor) {
    QTest::keyClick(grid, text.at(0).toLatin1());
    editor = FocusedEditor(grid);
    if (!editor) return;
    QTest::keyClicks(editor, text.mid(1));
  } else {
    QTest::keyClicks(editor, text);
  }
}

// Opens the window of a menu item through the form registry, as the main window does.
std::unique_ptr<QWidget> Open(TdmMain& main, const QString& form) {
  const FormFactory make = FindFormClass(form, main);
  if (!make) return nullptr;
  std::unique_ptr<QWidget> w(make(nullptr));
  w->show();
  QApplication::setActiveWindow(w.get());
  return w;
}
}  // namespace

class tst_kdTbl : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;

  TdmMain& Main() { return *school_->main; }
  DbConnection& Db() { return *school_->main->db; }
  qvtest::MessageRecorder& Msgs() { return *school_->msgs; }

  void SetSupervisor(bool on) {
    SysMem->Supervisor = on;
    Main().Session.Supervisor = on;
  }

 private Q_SLOTS:
  void initTestCase() { RegisterShellForms(); }
  void cleanupTestCase() {
    // The other tests of the program start from an empty registry.
    for (const QString& name : RegisteredFormClasses()) UnregisterFormClass(name);
    RegisterMenuCommand(QStringLiteral("frmRbRepIO"), {});
    RegisterMenuCommand(QStringLiteral("mniAuditLog"), {});
  }
  void init() {
    school_.emplace(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return school_ && school_->main ? school_->main->db : nullptr; });
    SetSupervisor(true);
  }
  void cleanup() {
    SetMainConnectionProvider({});
    school_.reset();
  }

  // A row typed into the race window's grid is posted and a new window shows it; its code cannot
  // be changed afterwards.
  void typeRowPostReopen() {
    {
      auto w = Open(Main(), QStringLiteral("frmTblRace"));
      QVERIFY(w);
      auto* grid = w->findChild<DBGrid*>(QStringLiteral("grd"));
      QVERIFY(grid);
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_Insert);
      Dataset* ds = grid->DataSet();
      QCOMPARE(ds->State(), DataSetState::Insert);
      grid->SetCol(0);
      TypeCell(grid, QStringLiteral("m"));  // a code is typed in capitals
      TypeCell(grid, QStringLiteral("Malay"));
      TypeCell(grid, QStringLiteral("MLY"));
      auto* nav = w->findChild<qv::widgets::DBNavigator*>(QStringLiteral("DBNavigator1"));
      QVERIFY(nav->BtnClick(NavBtn::nbPost));
      QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Race WHERE Code='M' AND Description='Malay'")), 1);
      QVERIFY2(Msgs().Texts.isEmpty(), qPrintable(Msgs().Texts.join(u'\n')));
    }
    auto w = Open(Main(), QStringLiteral("frmTblRace"));
    auto* grid = w->findChild<DBGrid*>(QStringLiteral("grd"));
    Dataset* ds = grid->DataSet();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(grid->Model()->index(0, 0).data().toString(), QStringLiteral("M"));
    QCOMPARE(grid->Model()->index(0, 1).data().toString(), QStringLiteral("Malay"));
    // The stored row's code column is not editable; the description is.
    ds->Edit();
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(grid->Model()->flags(grid->Model()->index(0, 1)) & Qt::ItemIsEditable);
    ds->Cancel();
  }

  // Every code-table item of the menu (but the comment codes', which the comment module brings)
  // opens its window through the registry: named as the item, with the definition's caption, its
  // table open in the grid, Print only where there is a listing.
  void everyMenuItemOpens() {
    QStringList items;
    bool inTables = false;
    for (const TMenuDef& d : MainMenuDefs()) {
      const QString name = QLatin1String(d.Name);
      if (name == QLatin1String("mnuTable")) inTables = true;
      else if (d.Level <= 1) inTables = false;
      if ((inTables && name.startsWith(QLatin1String("frmTbl"))) || name == QLatin1String("frmTblRank")) items << name;
    }
    items.removeAll(QStringLiteral("frmTblComm"));
    items.removeAll(QStringLiteral("frmTblNlm"));  // the reading programme's
    QCOMPARE(items.size(), 31);
    for (const QString& item : items) {
      auto w = Open(Main(), item);
      QVERIFY2(w, qPrintable(item));
      QCOMPARE(w->objectName(), item);
      auto* tbl = qobject_cast<TfrmTbl*>(w.get());
      QVERIFY2(tbl, qPrintable(item));
      QVERIFY2(tbl->MasterDataSet() && tbl->MasterDataSet()->Active(), qPrintable(item));
      if (const TCodeTableDef* def = FindCodeTableDef(item)) {
        QCOMPARE(w->windowTitle(), QLatin1String(def->caption));
        QCOMPARE(tbl->Grid()->ColumnCount(), int(def->columns.size()));
        auto* print = w->findChild<QToolButton*>(QStringLiteral("sBtnPrint"));
        QCOMPARE(print->isVisibleTo(w.get()), def->listing != nullptr || item == QLatin1String("frmTblNC"));
      }
      QVERIFY2(Msgs().Texts.isEmpty(), qPrintable(item + u' ' + Msgs().Texts.join(u'\n')));
    }
  }

  // The teacher tables' window: each page puts the navigator on its own table.
  void teacherPages() {
    auto w = Open(Main(), QStringLiteral("frmTblTch"));
    auto* tch = qobject_cast<TfrmTblTch*>(w.get());
    QVERIFY(tch);
    QCOMPARE(tch->Pages()->count(), 6);
    QStringList tables;
    for (int i = 0; i < 6; ++i) {
      tch->Pages()->setCurrentIndex(i);
      QVERIFY(tch->MasterDataSet()->Active());
      tables << tch->Def().table;
      QCOMPARE(tch->Grid()->DataSet(), tch->MasterDataSet());
    }
    QCOMPARE(tables, (QStringList{"TCHPOS", "TCHSESS", "TSCJOB", "TCCJOB", "HEMJOB", "TCHABR"}));
    // A new absent reason starts on full pay, shown by its text.
    QTest::keyClick(tch->Grid(), Qt::Key_Insert);
    QCOMPARE(tch->MasterDataSet()->FieldByName(QStringLiteral("RSTYPE")).AsString(), QStringLiteral("--"));
    QCOMPARE(tch->Grid()->Model()->index(0, 2).data().toString(), QStringLiteral("Gaji Penuh"));
    tch->MasterDataSet()->Cancel();
  }

  // Deleting a code in use from the grid is refused with its message and the row stays; a code
  // used nowhere is deleted.
  void deleteInUseRefused() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('PKBM', 'Pengakap')"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('BOLA', 'Bola Sepak')"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, ExC4) VALUES ('S1', 'PKBM')"));
    auto w = Open(Main(), QStringLiteral("frmTblCoCu"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    Dataset* ds = tbl->MasterDataSet();
    QVERIFY(ds->Locate(QStringLiteral("CODE"), QStringLiteral("PKBM")));
    tbl->Grid()->setFocus();
    QTest::keyClick(tbl->Grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(Msgs().Texts.value(0), QStringLiteral("Delete Record ?"));
    QCOMPARE(Msgs().Texts.value(1), QStringLiteral("Cannot Delete ! Co-Curriculum Class code PKBM already in used."));
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM ExClass WHERE Code='PKBM'")), 1);
    QCOMPARE(ds->RecordCount(), 2);
    QVERIFY(ds->Locate(QStringLiteral("CODE"), QStringLiteral("BOLA")));
    QTest::keyClick(tbl->Grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM ExClass WHERE Code='BOLA'")), 0);
    QCOMPARE(ds->RecordCount(), 1);
  }

  // The new-class rebuild: No changes nothing; Yes leaves NEWCLASS holding exactly CLASS.
  void newClassRebuild() {
    for (const char* sql : {"INSERT INTO Class (Code, TotStu, Status, ClassStd, ClassPos) VALUES ('4A', 30, 'N', '4', 1)",
                            "INSERT INTO Class (Code, TotStu, Status, ClassStd, ClassPos) VALUES ('4B', 28, 'P', '4', 2)",
                            "INSERT INTO NewClass (Code, TotStu, Status, ClassStd, ClassPos) VALUES ('9Z', 1, 'N', '9', 5)"})
      Db().ExecuteNonQuery(QLatin1String(sql));
    auto w = Open(Main(), QStringLiteral("frmTblNC"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    auto* button = w->findChild<QToolButton*>(QStringLiteral("sBtnPrint"));
    QCOMPARE(button->text(), QStringLiteral("A"));
    Msgs().SetAnswer(QMessageBox::No);
    button->click();
    QCOMPARE(Msgs().Texts, QStringList{"This will erase all New Class and append from Class table. <Y/N>?"});
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass")), 1);
    Msgs().SetAnswer(QMessageBox::Yes);
    button->click();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass")), 2);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Class c JOIN NewClass n ON n.Code = c.Code AND "
                                        "n.TotStu = c.TotStu AND n.Status = c.Status AND n.ClassStd = c.ClassStd "
                                        "AND n.ClassPos = c.ClassPos")),
             2);
    QCOMPARE(tbl->MasterDataSet()->RecordCount(), 2);
    QCOMPARE(tbl->Grid()->Model()->index(1, 3).data().toString(), QStringLiteral("Prominent"));
  }

  // A looked-up code is typed in its cell and checked against its table: an unknown one is
  // refused once with its message and the cell stays empty, a known one is taken in capitals.
  void lookupCells_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("student") << "frmTblRank" << "STUID" << "INSERT INTO Student (Code, Name, GYear) VALUES ('S1', 'Ali', 0)"
                             << "S1" << "Student ID X9 Not Found !";
    QTest::newRow("teacher") << "frmTblCoCu" << "TCHID" << "INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Siti')"
                             << "T1" << "Teacher ID X9 Not Found !";
    QTest::newRow("stage") << "frmTblAchiv" << "STGCODE" << "INSERT INTO ExStage (Code, Description) VALUES ('D', 'Daerah')"
                           << "D" << "Stage X9 Not Found !";
    QTest::newRow("competition") << "frmTblAcara" << "CTCODE"
                                 << "INSERT INTO ExContest (Code, Description) VALUES ('C1', 'Bola')" << "C1"
                                 << "Competition X9 Not Found !";
  }
  void lookupCells() {
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, seed);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    Db().ExecuteNonQuery(seed);
    auto w = Open(Main(), form);
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    tbl->Grid()->setFocus();
    QTest::keyClick(tbl->Grid(), Qt::Key_Insert);
    Dataset* ds = tbl->MasterDataSet();
    QCOMPARE(ds->State(), DataSetState::Insert);
    tbl->Grid()->SetSelectedField(field);
    TypeCell(tbl->Grid(), QStringLiteral("x9"));
    QCOMPARE(Msgs().Texts, QStringList{refusal});
    QVERIFY(ds->FieldByName(field).IsNull());
    tbl->Grid()->SetSelectedField(field);
    TypeCell(tbl->Grid(), code.toLower());
    QCOMPARE(ds->FieldByName(field).AsString(), code);
    QCOMPARE(Msgs().Texts.size(), 1);
    ds->Cancel();
  }

  // One mouse click on the navigator's Post or Cancel while a cell's editor is still open with
  // typed text (the focus in the editor): Post stores the row with the text, Cancel drops it;
  // either way the window browses again and no other row takes the text.
  void navigatorClickWithOpenEditor_data() {
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<bool>("post");
    QTest::newRow("new row, post") << true << true;
    QTest::newRow("new row, cancel") << true << false;
    QTest::newRow("stored row, post") << false << true;
    QTest::newRow("stored row, cancel") << false << false;
  }
  void navigatorClickWithOpenEditor() {
    QFETCH(bool, newRow);
    QFETCH(bool, post);
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BI', 'Bahasa Inggeris')"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('SC', 'Sains')"));
    auto w = Open(Main(), QStringLiteral("frmTblSubj"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    QVERIFY(tbl);
    DBGrid* grid = tbl->Grid();
    Dataset* ds = tbl->MasterDataSet();
    auto* nav = w->findChild<qv::widgets::DBNavigator*>(QStringLiteral("DBNavigator1"));
    grid->setFocus();
    if (newRow) {
      QTest::mouseClick(nav->Button(NavBtn::nbInsert), Qt::LeftButton);
      QCOMPARE(ds->State(), DataSetState::Insert);
      grid->SetCol(0);
      TypeOpen(grid, QStringLiteral("bm"));
      QTest::keyClick(FocusedEditor(grid), Qt::Key_Tab);
      TypeOpen(grid, QStringLiteral("Bahasa Melayu"));
      QTest::keyClick(FocusedEditor(grid), Qt::Key_Tab);
    } else {
      QVERIFY(ds->Locate(QStringLiteral("CODE"), QStringLiteral("BI")));
      grid->SetSelectedField(QStringLiteral("DESCRIPTION"));
      TypeOpen(grid, QStringLiteral("English"));
      QTest::keyClick(FocusedEditor(grid), Qt::Key_Tab);
      QCOMPARE(ds->State(), DataSetState::Edit);
    }
    TypeOpen(grid, QStringLiteral("Hua Yu"));
    QVERIFY(FocusedEditor(grid));
    QVERIFY(grid->indexWidget(grid->currentIndex()));
    QTest::mouseClick(nav->Button(post ? NavBtn::nbPost : NavBtn::nbCancel), Qt::LeftButton);
    QVERIFY2(Msgs().Texts.isEmpty(), qPrintable(Msgs().Texts.join(u'\n')));
    QCOMPARE(ds->State(), DataSetState::Browse);
    QVERIFY(!nav->Button(NavBtn::nbPost)->isEnabled());
    QVERIFY(nav->Button(NavBtn::nbInsert)->isEnabled());
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    // Nothing is written later either, when the focus leaves the grid.
    w->findChild<QToolButton*>(QStringLiteral("sBtnClose"))->setFocus();
    QCOMPARE(ds->State(), DataSetState::Browse);
    const QString stored = newRow ? QStringLiteral("BM") : QStringLiteral("BI");
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject WHERE CDesc='Hua Yu'")), post ? 1 : 0);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject WHERE CDesc='Hua Yu' AND Code=?"), {stored}),
             post ? 1 : 0);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject WHERE Description='English'")),
             !newRow && post ? 1 : 0);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject")), newRow && post ? 3 : 2);
  }

  // A row the click on Post cannot store is refused once, with the open editor's text taken; the
  // row stays for correction and the next click stores it.
  void navigatorPostRefusedOnce() {
    auto w = Open(Main(), QStringLiteral("frmTblSubj"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    DBGrid* grid = tbl->Grid();
    Dataset* ds = tbl->MasterDataSet();
    auto* nav = w->findChild<qv::widgets::DBNavigator*>(QStringLiteral("DBNavigator1"));
    grid->setFocus();
    QTest::mouseClick(nav->Button(NavBtn::nbInsert), Qt::LeftButton);
    grid->SetCol(0);
    TypeCell(grid, QStringLiteral("bm"));
    grid->SetSelectedField(QStringLiteral("CDESC"));  // no description
    TypeOpen(grid, QStringLiteral("Hua Yu"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(Msgs().Texts, QStringList{"Description Cannot Be Blank !"});  // the column's title
    QCOMPARE(ds->State(), DataSetState::Insert);
    QCOMPARE(ds->FieldByName(QStringLiteral("CDESC")).AsString(), QStringLiteral("Hua Yu"));
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject")), 0);
    grid->SetSelectedField(QStringLiteral("DESCRIPTION"));
    TypeOpen(grid, QStringLiteral("Bahasa Melayu"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(Msgs().Texts.size(), 1);
    QCOMPARE(ds->State(), DataSetState::Browse);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Subject WHERE Code='BM' AND CDesc='Hua Yu'")), 1);
  }

  // A looked-up code still in its editor when Post is clicked is checked first: an unknown one is
  // refused once and the row stays.
  void navigatorPostChecksOpenLookup() {
    auto w = Open(Main(), QStringLiteral("frmTblRank"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    auto* nav = w->findChild<qv::widgets::DBNavigator*>(QStringLiteral("DBNavigator1"));
    tbl->Grid()->setFocus();
    QTest::keyClick(tbl->Grid(), Qt::Key_Insert);
    tbl->Grid()->SetSelectedField(QStringLiteral("STUID"));
    QTest::keyClick(tbl->Grid(), Qt::Key_X);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    QVERIFY(tbl->Grid()->indexWidget(tbl->Grid()->currentIndex()));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(Msgs().Texts, QStringList{"Student ID X9 Not Found !"});
    QCOMPARE(tbl->MasterDataSet()->State(), DataSetState::Insert);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM OmitRnk")), 0);
  }

  // The co-curriculum class's type is chosen by the first letter typed in its cell: S stores
  // "Sport / Games" as S, then U "Uniform Troop", C "Club / Society".
  void coCurriculumTypeByFirstLetter() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('PKBM', 'Pengakap')"));
    auto w = Open(Main(), QStringLiteral("frmTblCoCu"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    DBGrid* grid = tbl->Grid();
    Dataset* ds = tbl->MasterDataSet();
    QVERIFY(ds->Locate(QStringLiteral("CODE"), QStringLiteral("PKBM")));
    grid->setFocus();
    for (const auto& [key, stored, shown] : {std::tuple{Qt::Key_S, "S", "Sport / Games"}, std::tuple{Qt::Key_U, "U", "Uniform Troop"},
                                             std::tuple{Qt::Key_C, "C", "Club / Society"}}) {
      grid->SetSelectedField(QStringLiteral("EXTYPE"));
      QTest::keyClick(grid, key);
      QTest::keyClick(FocusedEditor(grid), Qt::Key_Return);
      ds->Post();
      QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM ExClass WHERE Code='PKBM' AND ExType='%1'").arg(QLatin1String(stored))), 1);
      QCOMPARE(grid->currentIndex().siblingAtColumn(grid->Model()->ColumnOf(QStringLiteral("EXTYPE"))).data().toString(), QLatin1String(shown));
      QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a letter of its own, not the next of one search
    }
  }

  // The ranking exclusion window has no listing; a row for a current student is stored.
  void rankRowStored() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, GYear) VALUES ('S1', 'Ali', 0)"));
    auto w = Open(Main(), QStringLiteral("frmTblRank"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("sBtnPrint"))->isVisibleTo(w.get()));
    tbl->Grid()->setFocus();
    QTest::keyClick(tbl->Grid(), Qt::Key_Insert);
    tbl->Grid()->SetSelectedField(QStringLiteral("STUID"));
    TypeCell(tbl->Grid(), QStringLiteral("s1"));
    tbl->MasterDataSet()->Post();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM OmitRnk WHERE StuID='S1'")), 1);
  }

  // A teacher-table row that cannot be posted keeps its page; a good one is posted on leaving.
  void teacherPageKeepsRefusedRow() {
    auto w = Open(Main(), QStringLiteral("frmTblTch"));
    auto* tch = qobject_cast<TfrmTblTch*>(w.get());
    tch->Grid()->setFocus();
    QTest::keyClick(tch->Grid(), Qt::Key_Insert);
    tch->Grid()->SetCol(0);
    TypeCell(tch->Grid(), QStringLiteral("GB"));  // no description
    tch->Pages()->setCurrentIndex(2);
    QCOMPARE(tch->Pages()->currentIndex(), 0);
    QCOMPARE(Msgs().Texts.size(), 1);
    QCOMPARE(tch->MasterDataSet()->State(), DataSetState::Insert);
    tch->Grid()->SetCol(1);
    TypeCell(tch->Grid(), QStringLiteral("Guru Besar"));
    tch->Pages()->setCurrentIndex(2);
    QCOMPARE(tch->Pages()->currentIndex(), 2);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM TchPos WHERE Code='GB'")), 1);
    QCOMPARE(tch->Def().table, "TSCJOB");
  }

  // The editors the definitions ask for: a check box storing 1 / 0 (ticked in place), a time of day shown
  // "hh:mm am/pm", a list that stores its value and shows its text.
  void columnEditors() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description, Passwd, TimeI_Mon) VALUES ('S1', 'Pagi', 1, ?)"),
                         {QDateTime(QDate(1899, 12, 30), QTime(13, 30))});
    {
      auto w = Open(Main(), QStringLiteral("frmTblTch"));
      auto* tch = qobject_cast<TfrmTblTch*>(w.get());
      tch->Pages()->setCurrentIndex(1);
      DBGrid* grid = tch->Grid();
      const QModelIndex passwd = grid->Model()->index(0, 2), monIn = grid->Model()->index(0, 3);
      QCOMPARE(passwd.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
      QCOMPARE(passwd.data().toString(), QString());
      QCOMPARE(monIn.data().toString(), QStringLiteral("01:30 pm"));
      grid->setFocus();
      grid->setCurrentIndex(passwd);
      QTest::keyClick(grid, Qt::Key_Space);  // ticked in place, no editor of its own
      QVERIFY(!grid->viewport()->findChild<QCheckBox*>());
      QCOMPARE(passwd.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
      tch->MasterDataSet()->Post();
      QCOMPARE(Count(Db(), QStringLiteral("SELECT Passwd FROM TchSess WHERE Code='S1'")), 0);
    }
    auto w = Open(Main(), QStringLiteral("frmTblNC"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    DBGrid* grid = tbl->Grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    grid->SetCol(0);
    TypeCell(grid, QStringLiteral("4b"));
    const QModelIndex status = grid->Model()->index(0, 3);
    grid->setCurrentIndex(status);
    grid->edit(status);
    auto* list = grid->viewport()->findChild<QComboBox*>();
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    list->setCurrentIndex(list->findText(QStringLiteral("Prominent")));
    grid->CommitEditor();
    QCOMPARE(status.data().toString(), QStringLiteral("Prominent"));
    tbl->MasterDataSet()->Post();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass WHERE Code='4B' AND Status='P' AND ClassStd='4'")), 1);
  }

  // A teacher session's time typed on a keyboard (the Shift key's own press and release around
  // ":" and the capitals) is the time stored, minutes and all, on day zero of the timestamp
  // column that keeps it (a bare time was written as 17/11/1858 00:00).
  void sessionTimeTypedOnAKeyboard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("stored");
    QTest::newRow("0745") << "0745" << QTime(7, 45);
    QTest::newRow("07:45") << "07:45" << QTime(7, 45);
    QTest::newRow("7:45 pm") << "7:45 pm" << QTime(19, 45);
    QTest::newRow("19:30") << "19:30" << QTime(19, 30);
    QTest::newRow("07:45:00 AM") << "07:45:00 AM" << QTime(7, 45);
    QTest::newRow("1:05 PM") << "1:05 PM" << QTime(13, 5);
  }
  void sessionTimeTypedOnAKeyboard() {
    QFETCH(QString, typed);
    QFETCH(QTime, stored);
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description, Passwd, TimeI_Mon) VALUES ('S1', 'Pagi', 0, ?)"),
                         {QDateTime(QDate(1899, 12, 30), QTime(13, 30))});
    auto w = Open(Main(), QStringLiteral("frmTblTch"));
    auto* tch = qobject_cast<TfrmTblTch*>(w.get());
    QVERIFY(tch);
    tch->show();
    tch->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tch));
    tch->Pages()->setCurrentIndex(1);
    DBGrid* grid = tch->Grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->Model()->index(0, grid->Model()->ColumnOf(QStringLiteral("TIMEI_MON"))));
    TypeCell(grid, typed, true);
    QCoreApplication::processEvents();
    // Tabbing on past the empty times after it (their boxes show 00:00) leaves them empty.
    for (int i = 0; i < 3; ++i) {
      QWidget* at = FocusedEditor(grid);
      QTest::keyClick(at ? at : grid, Qt::Key_Tab);
      QCoreApplication::processEvents();
    }
    if (tch->MasterDataSet()->IsEditing()) tch->MasterDataSet()->Post();
    QVERIFY2(Msgs().Texts.isEmpty(), qPrintable(Msgs().Texts.join(u'|')));
    QCOMPARE(Db().Scalar(QStringLiteral("SELECT TimeI_Mon FROM TchSess WHERE Code = 'S1'")).toDateTime(),
             QDateTime(QDate(1899, 12, 30), stored));
    QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM TchSess WHERE Code = 'S1' AND TimeO_Mon IS NULL "
                                        "AND TimeI_Tue IS NULL AND TimeO_Tue IS NULL")).toInt(), 1);
  }

  // The grid's column layout is kept for the user: a column moved is where it was left when the
  // window opens again.
  void gridLayoutKept() {
    {
      auto w = Open(Main(), QStringLiteral("frmTblRace"));
      auto* grid = qobject_cast<TfrmTbl*>(w.get())->Grid();
      QCOMPARE(grid->Columns().value(0).field, QStringLiteral("CODE"));
      grid->horizontalHeader()->moveSection(1, 0);
    }
    {
      auto w = Open(Main(), QStringLiteral("frmTblRace"));
      auto* grid = qobject_cast<TfrmTbl*>(w.get())->Grid();
      QCOMPARE(grid->Columns().value(0).field, QStringLiteral("DESCRIPTION"));
    }
    qv::settings::RegistryKey reg;
    reg.EraseSection(QStringLiteral("frmTblRace\\grd"));
  }

  // A code-table window opens wide enough to show all its grid's columns (as the user's stored
  // layout left them), and never wider than the screen.
  void opensWideEnoughForItsColumns() {
    const auto fits = [](TfrmTbl* tbl) {
      DBGrid* grid = tbl->Grid();
      return grid->viewport()->width() >= grid->horizontalHeader()->length();
    };
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    int widest = 0;
    QStringList forms{QStringLiteral("frmTblTch")};  // the teacher tables' pages
    for (const TCodeTableDef& def : CodeTableDefs())
      if (def.form && FindFormClass(QLatin1String(def.form), Main())) forms << QLatin1String(def.form);
    for (const QString& form : forms) {
      auto w = Open(Main(), form);
      auto* tbl = qobject_cast<TfrmTbl*>(w.get());
      QVERIFY2(tbl, qPrintable(form));
      QVERIFY(QTest::qWaitForWindowExposed(w.get()));
      QVERIFY2(w->width() <= screenWidth, qPrintable(form));
      for (const DBGrid* g : w->findChildren<DBGrid*>()) widest = std::max(widest, GridColumnsWidth(g));
      if (GridColumnsWidth(tbl->Grid()) <= tbl->Grid()->width()) QVERIFY2(fits(tbl), qPrintable(form));
      if (form == QLatin1String("frmTblSubj")) {
        QCOMPARE(tbl->Grid()->ColumnCount(), 5);
        QVERIFY(fits(tbl));
      }
    }
    QVERIFY2(widest > screenWidth, qPrintable(QStringLiteral("widest %1, screen %2").arg(widest).arg(screenWidth)));
    // A column the user widened is shown whole too.
    {
      qv::settings::RegistryKey reg;
      const QString section = QStringLiteral("frmTblSubj\\grd");
      reg.WriteInteger(section, QStringLiteral("Columns"), 5);
      // Widened from 35 to 50 characters: still narrower than the 800-pixel test screen with any
      // of the usual sans fonts, so the window can show it whole.
      const QStringList lines{"CODE\t8\tCode\tF", "DESCRIPTION\t50\tDescription\tF", "CDESC\t12\tDesc.(Chinese)\tF",
                              "ORDSEQ\t8\tOrdering\tF", "UPSRSUB\t4\tHC\tF"};
      for (int i = 0; i < lines.size(); ++i) reg.WriteString(section, QStringLiteral("Column%1").arg(i + 1), lines[i]);
    }
    auto w = Open(Main(), QStringLiteral("frmTblSubj"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(tbl->Grid()->Columns().value(1).width, 50);
    QVERIFY(fits(tbl));
    w.reset();
    qv::settings::RegistryKey().EraseSection(QStringLiteral("frmTblSubj\\grd"));
  }

  // Print and Set User Rights: the print button needs the print right; the window offers its
  // "Set User Rights" command as an action.
  void printRightAndRightsCommand() {
    SetSupervisor(false);
    SysMem->UserCode = QStringLiteral("CLERK");
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', 'FRMTBLRACE', 7)"));
    auto w = Open(Main(), QStringLiteral("frmTblRace"));
    QVERIFY(SystemMenuItem(w.get(), SC_SETUSERRIGHTS));
    QCOMPARE(SystemMenuItem(w.get(), SC_SETUSERRIGHTS)->text(), QStringLiteral("Set User Rights"));
    w->findChild<QToolButton*>(QStringLiteral("sBtnPrint"))->click();
    QCOMPARE(Msgs().Texts, QStringList{"You have no rights to print record !"});
  }

  // Rights: a user without the add right cannot insert from the grid's Insert key nor the
  // navigator's hot key; with the right granted the same key inserts.
  void rightsGuardGridKeys_data() {
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("inserts");
    QTest::newRow("no rights row") << -1 << false;
    QTest::newRow("edit and delete only") << 6 << false;
    QTest::newRow("add") << 1 << true;
  }
  void rightsGuardGridKeys() {
    QFETCH(int, rights);
    QFETCH(bool, inserts);
    SetSupervisor(false);
    SysMem->UserCode = QStringLiteral("CLERK");
    Main().Session.UserCode = QStringLiteral("CLERK");
    if (rights >= 0)
      Db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                           {QStringLiteral("CLERK"), QStringLiteral("FRMTBLRACE"), rights});
    auto w = Open(Main(), QStringLiteral("frmTblRace"));
    auto* tbl = qobject_cast<TfrmTbl*>(w.get());
    tbl->Grid()->setFocus();
    QTest::keyClick(tbl->Grid(), Qt::Key_Insert);
    QCOMPARE(tbl->MasterDataSet()->State() == DataSetState::Insert, inserts);
    if (!inserts) {
      QCOMPARE(Msgs().Texts, QStringList{"You have no rights to add record !"});
      QTest::keyClick(w.get(), Qt::Key_F2);  // the navigator's Insert
      QCOMPARE(tbl->MasterDataSet()->State(), DataSetState::Browse);
    }
  }
};

QV_REGISTER_TEST(tst_kdTbl)
#include "tst_kdTbl.moc"
