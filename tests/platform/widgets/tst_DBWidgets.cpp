// The data-aware edits, the navigator and the grid over an in-memory dataset.
#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <QVBoxLayout>
#include <memory>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_DBWidgets : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> hook_;
  QStringList shown_;
  QMessageBox::StandardButton answer_ = QMessageBox::Ok;
  std::unique_ptr<QWidget> win_;
  MemDataset* ds_ = nullptr;
  DataSource* src_ = nullptr;

  void makeData() {
    win_ = std::make_unique<QWidget>();
    new QVBoxLayout(win_.get());
    ds_ = new MemDataset(win_.get());
    ds_->AddField(QStringLiteral("Code"), FieldType::String, 5);
    ds_->AddField(QStringLiteral("Name"), FieldType::String, 30);
    ds_->AddField(QStringLiteral("HDate"), FieldType::Date);
    ds_->AddField(QStringLiteral("Flag"), FieldType::String, 1);
    ds_->AddField(QStringLiteral("Sex"), FieldType::String, 1);
    ds_->CreateDataSet();
    ds_->AppendRecord({QStringLiteral("A"), QStringLiteral("Ali"), QDate(2020, 1, 2), QStringLiteral("Y"), QStringLiteral("M")});
    ds_->AppendRecord({QStringLiteral("B"), QStringLiteral("Bala"), QVariant(), QStringLiteral("N"), QStringLiteral("F")});
    ds_->First();
    src_ = new DataSource(ds_, win_.get());
  }
  template <class W>
  W* add(W* w) {
    win_->layout()->addWidget(w);
    return w;
  }
  void showWin() {
    win_->show();
    QApplication::setActiveWindow(win_.get());
    QVERIFY(QTest::qWaitForWindowActive(win_.get()));
  }

 private Q_SLOTS:
  void initTestCase() {
    hook_.emplace([this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      shown_ << text;
      return answer_;
    });
  }
  void cleanupTestCase() { hook_.reset(); }
  void init() {
    shown_.clear();
    answer_ = QMessageBox::Ok;
    makeData();
  }
  void cleanup() { win_.reset(); }

  // Typing starts the edit; leaving writes back; the row's change reloads the edit.
  void editWritesBack() {
    auto* edt = add(new DBEdit(src_, QStringLiteral("Name")));
    auto* other = add(new DBEdit(src_, QStringLiteral("Code")));
    showWin();
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    QCOMPARE(edt->maxLength(), 30);
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("Aminah"));
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Ali"));
    other->setFocus();
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Aminah"));
    ds_->Cancel();
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    ds_->Next();
    QCOMPARE(edt->text(), QStringLiteral("Bala"));
    // A pending text reaches the field when the dataset posts.
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("x"));
    ds_->Post();
    QVERIFY(ds_->FieldByName(QStringLiteral("Name")).AsString().endsWith(u'x'));
  }

  // A refused value shows the field's message and keeps the focus; the field keeps its value.
  void validationKeepsFocus() {
    ds_->FieldByName(QStringLiteral("Code")).OnValidate = [](Field& f) {
      if (f.AsString() == QStringLiteral("BAD")) throw EQuorvelError(QStringLiteral("Code Not Valid !"));
    };
    auto* edt = add(new DBEdit(src_, QStringLiteral("Code")));
    auto* other = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("BAD"));
    other->setFocus();
    QCOMPARE(shown_, QStringList{QStringLiteral("Code Not Valid !")});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edt));
    QCOMPARE(ds_->FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("A"));
  }

  // Rights: a dataset that refuses edits leaves the edit's text as it was.
  void refusedEditRevertsText() {
    ds_->SetRightsProvider([] { return 1; });  // add only
    auto* edt = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("z"));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to edit record !")});
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    QCOMPARE(ds_->State(), DataSetState::Browse);
  }

  void maskedEdit() {
    auto* edt = add(new DBMaskEdit(QStringLiteral("&&&"), nullptr));
    edt->SetDataSource(src_);
    edt->SetDataField(QStringLiteral("Code"));
    showWin();
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("a1b"));
    QCOMPARE(edt->text(), QStringLiteral("AB"));  // the digit is refused, letters made capitals
  }

  // The date edit shows "dd/MM/yyyy", an empty date as blank, and writes NULL for it.
  void dateEdit() {
    auto* de = add(new DBDateEdit);
    de->SetDataSource(src_);
    de->SetDataField(QStringLiteral("HDate"));
    showWin();
    QCOMPARE(de->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    QVERIFY(de->calendarPopup());
    QCOMPARE(de->text(), QStringLiteral("02/01/2020"));
    ds_->Next();
    QVERIFY(!de->Value().isValid());
    de->SetValue(QDate(2021, 12, 31));
    QCOMPARE(ds_->State(), DataSetState::Edit);
    ds_->Post();
    QCOMPARE(ds_->FieldByName(QStringLiteral("HDate")).AsDate(), QDate(2021, 12, 31));
    de->SetValue(QDate());
    ds_->Post();
    QVERIFY(ds_->FieldByName(QStringLiteral("HDate")).IsNull());
  }

  void checkAndCombo() {
    auto* chk = add(new DBCheckBox(QStringLiteral("Flag")));
    chk->ValueChecked = QStringLiteral("Y");
    chk->ValueUnchecked = QStringLiteral("N");
    chk->SetDataSource(src_);
    chk->SetDataField(QStringLiteral("Flag"));
    auto* cbo = add(new DBComboBox);
    cbo->SetItems({QStringLiteral("Lelaki"), QStringLiteral("Perempuan")}, {QStringLiteral("M"), QStringLiteral("F")});
    cbo->SetDataSource(src_);
    cbo->SetDataField(QStringLiteral("Sex"));
    showWin();
    QVERIFY(chk->isChecked());
    QCOMPARE(cbo->currentText(), QStringLiteral("Lelaki"));
    chk->click();
    QCOMPARE(ds_->FieldByName(QStringLiteral("Flag")).AsString(), QStringLiteral("N"));
    cbo->setCurrentIndex(1);
    Q_EMIT cbo->activated(1);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Sex")).AsString(), QStringLiteral("F"));
    ds_->Post();
    ds_->Next();
    QVERIFY(!chk->isChecked());
    QCOMPARE(cbo->currentText(), QStringLiteral("Perempuan"));
  }

  void navigator() {
    auto* nav = add(new DBNavigator);
    nav->SetDataSource(src_);
    showWin();
    QVERIFY(!nav->Button(NavBtn::nbPost)->isEnabled());
    QVERIFY(nav->Button(NavBtn::nbNext)->isEnabled());
    QVERIFY(!nav->Button(NavBtn::nbPrior)->isEnabled());
    nav->Button(NavBtn::nbEdit)->click();
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QVERIFY(nav->Button(NavBtn::nbPost)->isEnabled());
    QVERIFY(!nav->Button(NavBtn::nbEdit)->isEnabled());
    nav->Button(NavBtn::nbCancel)->click();
    // BeforeAction may stop an action silently.
    nav->BeforeAction = [](NavBtn b) {
      if (b == NavBtn::nbInsert) Abort();
    };
    QVERIFY(!nav->BtnClick(NavBtn::nbInsert));
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QVERIFY(shown_.isEmpty());
    // Delete asks first; No keeps the row.
    answer_ = QMessageBox::No;
    QVERIFY(!nav->BtnClick(NavBtn::nbDelete));
    QCOMPARE(ds_->RecordCount(), 2);
    QCOMPARE(shown_, QStringList{QStringLiteral("Delete Record ?")});
    // Without the delete right nothing is asked.
    shown_.clear();
    ds_->SetRightsProvider([] { return 3; });
    QVERIFY(!nav->BtnClick(NavBtn::nbDelete));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to delete record !")});
    // A rights provider that fails grants nothing.
    shown_.clear();
    ds_->SetRightsProvider([]() -> int { throw EDatabaseError(QStringLiteral("lost")); });
    QVERIFY(!nav->BtnClick(NavBtn::nbEdit));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to edit record !")});
  }

  // A cell editor still open with typed text when the row is posted or cancelled from elsewhere
  // (the navigator, clicked with the mouse): the post takes the text, the cancel drops it, and
  // neither leaves the editor to write into the row afterwards. A text the field refuses stops
  // the post with its message, once.
  void openEditorAtPostAndCancel() {
    auto* nav = add(new DBNavigator);
    nav->SetDataSource(src_);
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src_);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("Name\t20\tName\tF")});
    showWin();
    const auto typeName = [&](const QString& text) {
      grid->setFocus();
      grid->SetCol(1);
      QTest::keyClick(grid, Qt::Key_F2);  // the edit key opens the editor
      QWidget* editor = QApplication::focusWidget();
      QVERIFY(editor && grid->viewport()->isAncestorOf(editor));
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, text);
    };
    ds_->Edit();
    typeName(QStringLiteral("Abu"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    ds_->Edit();
    typeName(QStringLiteral("Ahmad"));
    QTest::mouseClick(nav->Button(NavBtn::nbCancel), Qt::LeftButton);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    nav->setFocus();
    grid->SetEditing(false);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    QVERIFY(shown_.isEmpty());
    grid->SetEditing(true);
    ds_->FieldByName(QStringLiteral("Name")).OnValidate = [](Field& f) {
      if (f.AsString() == QLatin1String("X")) throw EQuorvelError(QStringLiteral("No X"));
    };
    ds_->Edit();
    typeName(QStringLiteral("X"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(shown_, QStringList{QStringLiteral("No X")});
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    ds_->Cancel();
  }

  void gridLayoutAndKeys() {
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src_);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tT"), QStringLiteral("Name\t20\tName\tF"),
                       QStringLiteral("HDate\t10\tDate\tF"), QStringLiteral("Missing\t5\tNone\tF")});
    showWin();
    QCOMPARE(grid->ColumnCount(), 3);  // a field the dataset lacks is not shown
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));  // read-only column
    QCOMPARE(grid->ColumnTitle(2), QStringLiteral("Date"));
    grid->SetTranslatedText(2, QStringLiteral("Tarikh"));
    QCOMPARE(grid->ColumnTitle(2), QStringLiteral("Tarikh"));
    // Layout round trip.
    QTemporaryDir dir;
    qv::settings::SettingsStore store(dir.filePath(QStringLiteral("layout.ini")));
    grid->horizontalHeader()->moveSection(1, 0);
    grid->SaveLayout(store, QStringLiteral("frmX\\grd"));
    DBGrid again;
    again.SetDataSource(src_);
    QVERIFY(again.LoadLayout(store, QStringLiteral("frmX\\grd")));
    QCOMPARE(again.ColumnField(0)->FieldName(), QStringLiteral("Name"));
    QCOMPARE(again.ColumnTitle(2), QStringLiteral("Tarikh"));
    // A window that designs its columns keeps its own read-only flags: a layout saved where Name
    // was editable does not make it editable here.
    DBGrid locked;
    locked.SetDataSource(src_);
    locked.SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("Name\t20\tName\tT")});
    QVERIFY(locked.LoadLayout(store, QStringLiteral("frmX\\grd")));
    QCOMPARE(locked.ColumnField(0)->FieldName(), QStringLiteral("Name"));  // the stored order
    QVERIFY(!(locked.Model()->flags(locked.Model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(locked.Model()->flags(locked.Model()->index(0, 1)) & Qt::ItemIsEditable);
    // Insert key adds a row; Esc cancels it; Enter moves between cells.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(ds_->State(), DataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    grid->EnterMovesCells = true;
    grid->SetCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->Col(), 1);
    // A fixed column stays over the left edge, never edited, sharing the grid's cursor.
    grid->SetFixedCols(1);
    auto* frozen = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    QVERIFY(frozen && frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(0));
    QVERIFY(frozen->isColumnHidden(1));
    QCOMPARE(frozen->selectionModel(), grid->selectionModel());
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));
    grid->SetFixedCols(0);
    QVERIFY(!frozen->isVisible());
    // Without the editing option no cell opens an editor.
    grid->SetEditing(false);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  }
};

QV_REGISTER_TEST(tst_DBWidgets)
#include "tst_DBWidgets.moc"
