// Typing into the grid's cells as a clerk does, over an in-memory table kept in key order (a post
// re-sorts its rows): a click then typing, a pause, Tab, Enter down a column, Ctrl+A, a wrong
// value then a click elsewhere, and the check-box cells; each time the value stored in the table
// is the one typed. Every message box runs an event loop of its own here, as a real one does.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_DBGridTyping : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> msgs_;
  std::unique_ptr<QWidget> win_;
  MemDataset* ds_ = nullptr;
  DataSource* src_ = nullptr;
  DBGrid* grid_ = nullptr;

  // Three pupils in code order, a mark each, a percent and two flags.
  void makeGrid() {
    win_ = std::make_unique<QWidget>();
    win_->resize(700, 300);
    auto* lay = new QVBoxLayout(win_.get());
    ds_ = new MemDataset(win_.get());
    ds_->AddField(QStringLiteral("Code"), FieldType::String, 5);
    ds_->AddField(QStringLiteral("Mark"), FieldType::Float);
    ds_->AddField(QStringLiteral("Percent"), FieldType::Integer);
    ds_->AddField(QStringLiteral("Calc"), FieldType::Smallint);
    ds_->AddField(QStringLiteral("Omit"), FieldType::Smallint);
    ds_->AddField(QStringLiteral("Born"), FieldType::Date);
    ds_->CreateDataSet();
    ds_->SetIndexFieldNames(QStringLiteral("Code"));
    ds_->AppendRecord({QStringLiteral("A01"), -1, 0, 1, 0, QVariant()});
    ds_->AppendRecord({QStringLiteral("A02"), -1, 0, 0, 0, QVariant()});
    ds_->AppendRecord({QStringLiteral("A03"), -1, 0, 1, 0, QVariant()});
    ds_->First();
    src_ = new DataSource(ds_, win_.get());
    grid_ = new DBGrid(win_.get());
    lay->addWidget(grid_);
    grid_->SetDataSource(src_);
    grid_->SetColumns({{QStringLiteral("Code"), 6, QStringLiteral("Code"), true},
                       {QStringLiteral("Mark"), 8, QStringLiteral("Mark"), false, QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}")},
                       {QStringLiteral("Percent"), 8, QStringLiteral("Percent")},
                       {QStringLiteral("Calc"), 6, QStringLiteral("Calc")},
                       {QStringLiteral("Omit"), 6, QStringLiteral("Omit")},
                       {QStringLiteral("Born"), 12, QStringLiteral("Born")}});
    grid_->SetCheckBoxField(QStringLiteral("Calc"), 1, 0);
    grid_->SetCheckBoxField(QStringLiteral("Omit"), 1, 0);
    grid_->EnterMovesCells = true;
    win_->show();
    QApplication::setActiveWindow(win_.get());
    QVERIFY(QTest::qWaitForWindowActive(win_.get()));
  }
  QPoint cellCenter(int row, int col) const { return grid_->visualRect(grid_->Model()->index(row, col)).center(); }
  void click(int row, int col) { QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cellCenter(row, col)); }
  // Keys go where a clerk's keys go: to the widget that has the keyboard.
  static void type(const QString& keys) {
    for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
  QVariant stored(const QString& code, const QString& field) {
    for (int r = 0; r < ds_->VisibleRowCount(); ++r)
      if (ds_->RowValue(r, ds_->FieldByName(QStringLiteral("Code")).Index()).toString() == code)
        return ds_->RowValue(r, ds_->FieldByName(field).Index());
    return {};
  }
  void post() {
    QVERIFY(Guarded([this] { ds_->CheckBrowseMode(); }));
    QCOMPARE(ds_->State(), DataSetState::Browse);
  }

 private Q_SLOTS:
  void init() {
    // A real box runs its own event loop, in which editors closed meanwhile are deleted.
    msgs_.emplace([](TMsgKind, const QString&, QMessageBox::StandardButtons) {
      QTest::qWait(20);
      return QMessageBox::Ok;
    });
    makeGrid();
  }
  void cleanup() {
    win_.reset();
    msgs_.reset();
  }

  // A mark typed into a cell keeps every digit, however the cell was reached.
  void typedMarkKeepsEveryDigit_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::newRow("click, pause, Tab") << "click-wait-tab" << 0 << "11";
    QTest::newRow("click the current cell again, pause") << "reclick-wait-tab" << 1 << "85";
    QTest::newRow("click the current cell again, type at once") << "reclick-now-tab" << 1 << "85";
    QTest::newRow("click, Enter") << "click-enter" << 2 << "40";
    QTest::newRow("Ctrl+A on the last row") << "ctrla" << 2 << "91";
  }
  void typedMarkKeepsEveryDigit() {
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QString, typed);
    const QString code = QStringLiteral("A0%1").arg(row + 1);
    click(row, 1);
    if (how.startsWith(u"reclick")) {
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      click(row, 1);
    }
    if (!how.contains(u"now")) QTest::qWait(QApplication::doubleClickInterval() + 50);
    if (how == u"ctrla") {
      key(Qt::Key_F2);
      key(Qt::Key_A, Qt::ControlModifier);
    }
    type(typed.left(1));
    // What is typed shows as typed.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    type(typed.mid(1));
    QCOMPARE(editor->text(), typed);
    key(how.endsWith(u"enter") ? Qt::Key_Return : Qt::Key_Tab);
    QTest::qWait(20);
    post();
    QCOMPARE(stored(code, QStringLiteral("Mark")).toDouble(), typed.toDouble());
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'\n')));
  }

  // Marks typed down the column, Enter after each: every row keeps its own.
  void marksDownTheColumn() {
    // The mark the only column typed into, as on a mark sheet.
    grid_->SetColumns({{QStringLiteral("Code"), 6, QStringLiteral("Code"), true},
                       {QStringLiteral("Mark"), 8, QStringLiteral("Mark"), false, QStringLiteral("{{{[-]#[#][#][.[#][#]]}}}")}});
    click(0, 1);
    const QStringList marks{QStringLiteral("70"), QStringLiteral("55"), QStringLiteral("40")};
    for (const QString& m : marks) {
      type(m);

      key(Qt::Key_Return);
      QTest::qWait(20);
    }
    post();
    QCOMPARE(stored(QStringLiteral("A01"), QStringLiteral("Mark")).toDouble(), 70.0);
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Mark")).toDouble(), 55.0);
    QCOMPARE(stored(QStringLiteral("A03"), QStringLiteral("Mark")).toDouble(), 40.0);
  }

  // A date typed into a date cell is kept however the cell is left: Enter, Tab or a click on
  // another row.
  void typedDateKept_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click another row") << "click";
  }
  void typedDateKept() {
    QFETCH(QString, how);
    click(0, 5);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    type(QStringLiteral("13/12/2026"));
    if (how == u"enter") key(Qt::Key_Return);
    else if (how == u"tab") key(Qt::Key_Tab);
    else click(2, 1);
    QTest::qWait(20);
    post();
    QCOMPARE(stored(QStringLiteral("A01"), QStringLiteral("Born")).toDate(), QDate(2026, 12, 13));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'\n')));
  }

  // A wrong value is told once and stays in its cell to be mended; clicking elsewhere and Enter
  // there neither lose it nor end the program; mended, it is stored.
  void wrongValueThenClickElsewhere() {
    click(0, 2);
    type(QStringLiteral("abc"));
    key(Qt::Key_Return);
    QTest::qWait(20);
    QCOMPARE(msgs_->Texts.size(), 1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    click(1, 1);
    QTest::qWait(20);
    key(Qt::Key_Return);
    QTest::qWait(20);
    QCOMPARE(msgs_->Texts.size(), 1);  // the same text is not told again
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    QCOMPARE(grid_->currentIndex().row(), 0);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("25"));
    key(Qt::Key_Tab);
    QTest::qWait(20);
    post();
    QCOMPARE(stored(QStringLiteral("A01"), QStringLiteral("Percent")).toInt(), 25);
  }

  // A check-box cell answers a click and Space, draws one box, and a double click leaves it as
  // it was.
  void checkBoxCells() {
    click(1, 3);
    QTest::qWait(20);
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Calc")).toInt(), 1);
    key(Qt::Key_Space);
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Calc")).toInt(), 0);
    key(Qt::Key_Space);
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Calc")).toInt(), 1);
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, cellCenter(1, 4));
    QTest::qWait(20);
    QVERIFY(!grid_->OpenEditor());  // no editor beside the box
    post();
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Calc")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Omit")).toInt(), 0);
    // Not editing: the box stays.
    grid_->SetEditing(false);
    click(0, 3);
    QCOMPARE(stored(QStringLiteral("A01"), QStringLiteral("Calc")).toInt(), 1);
  }

  // A choice made in a drop-down cell is written at once, as a check-box cell's click is, so the
  // navigator's save can be pressed while the list is still open. Opening the cell and leaving it
  // as it was starts no edit.
  void saveWhileTheListIsOpen() {
    grid_->SetComboMap(QStringLiteral("Percent"), {{QStringLiteral("Ten"), QStringLiteral("10")},
                                                   {QStringLiteral("Twenty"), QStringLiteral("20")}});
    auto* nav = new DBNavigator(win_.get());
    nav->SetDataSource(src_);
    win_->layout()->addWidget(nav);
    QToolButton* save = nav->Button(NavBtn::nbPost);
    click(1, 2);
    key(Qt::Key_F2);
    QTRY_VERIFY(grid_->OpenEditor());
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QVERIFY(!save->isEnabled());
    key(Qt::Key_Down);
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QVERIFY(save->isEnabled());
    key(Qt::Key_Down);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QCOMPARE(msgs_->Texts, QStringList());
    QCOMPARE(stored(QStringLiteral("A02"), QStringLiteral("Percent")).toInt(), 20);
    QCOMPARE(stored(QStringLiteral("A01"), QStringLiteral("Percent")).toInt(), 0);
  }

  // As the windows do, the grid edits only while its table is edited (the navigator's Edit). A
  // row left for another posts, and the grid stays open for typing: ticks and text on every row
  // moved to are kept, not only on the first.
  void editingGoesOnFromRowToRow() {
    src_->OnStateChange = [this](DataSource&) { grid_->SetEditing(ds_->IsEditing()); };
    grid_->SetEditing(false);
    grid_->setCurrentIndex(grid_->Model()->index(0, 4));
    QVERIFY(Guarded([this] { ds_->Edit(); }));
    QVERIFY(grid_->Editing());
    for (int row = 0; row < 3; ++row) {
      click(row, 4);
      QTest::qWait(20);
      click(row, 2);
      type(QString::number(10 * (row + 1)));
      key(Qt::Key_Tab);
      QTest::qWait(20);
    }
    post();
    for (int row = 0; row < 3; ++row) {
      const QString code = QStringLiteral("A0%1").arg(row + 1);
      QVERIFY2(stored(code, QStringLiteral("Omit")).toInt() == 1, qPrintable(code));
      QVERIFY2(stored(code, QStringLiteral("Percent")).toInt() == 10 * (row + 1), qPrintable(code));
    }
    // Posted with the navigator, the grid is closed for typing again.
    QVERIFY(!grid_->Editing());
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'\n')));
  }

  // Insert adds a row at the end; Insert again on that row, nothing typed into it yet, keeps it as
  // the row to type (asking for nothing) instead of adding another.
  void insertTwiceKeepsOneNewRow() {
    ds_->FieldByName(QStringLiteral("Code")).Required = true;
    click(0, 1);
    key(Qt::Key_Escape);
    grid_->setFocus();
    QTest::keyClick(grid_, Qt::Key_Insert);
    QCOMPARE(ds_->State(), DataSetState::Insert);
    QTest::keyClick(grid_, Qt::Key_Insert);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(ds_->State(), DataSetState::Insert);
    QCOMPARE(grid_->model()->rowCount(), 4);
    QCOMPARE(grid_->Row(), 3);
  }

  // A code table typed row after row as a clerk does: Tab from the last cell of the last row, or
  // Down on it, adds the next row to type. The cursor never wraps round to the first row, where the
  // next keys would overwrite a row already typed ("M Melayu" became "C 02"). Enter, which goes down
  // a column of marks, stays on the last cell, as does every key in a grid that adds no rows.
  void typingPastTheLastRow_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("tab") << QList<int>{Qt::Key_Tab};
    QTest::newRow("down, home") << QList<int>{Qt::Key_Down, Qt::Key_Home};
  }
  void typingPastTheLastRow() {
    QFETCH(QList<int>, keys);
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* ds = new MemDataset(&w);
    ds->AddField(QStringLiteral("Code"), FieldType::String, 3);
    ds->AddField(QStringLiteral("Desc"), FieldType::String, 20);
    ds->AddField(QStringLiteral("Smm"), FieldType::String, 2);
    ds->CreateDataSet();
    ds->SetIndexFieldNames(QStringLiteral("Code"));
    auto* src = new DataSource(ds, &w);
    auto* g = new DBGrid(&w);
    lay->addWidget(g);
    g->SetDataSource(src);
    g->EnterMovesCells = true;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(ds->State(), DataSetState::Insert);
    auto typeRow = [&](const QString& code, const QString& desc, const QString& smm) {
      type(code);
      key(Qt::Key_Tab);
      type(desc);
      key(Qt::Key_Tab);
      type(smm);
    };
    typeRow(QStringLiteral("M"), QStringLiteral("Melayu"), QStringLiteral("01"));
    for (const int k : keys) key(Qt::Key(k));
    QTest::qWait(20);
    typeRow(QStringLiteral("C"), QStringLiteral("Cina"), QStringLiteral("02"));
    // Enter on the last cell: no new row.
    key(Qt::Key_Return);
    QCOMPARE(g->model()->rowCount(), 2);
    QVERIFY(Guarded([&] { ds->CheckBrowseMode(); }));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QStringList rows;
    for (int r = 0; r < ds->VisibleRowCount(); ++r)
      rows << QStringLiteral("%1/%2/%3").arg(ds->RowValue(r, 0).toString(), ds->RowValue(r, 1).toString(),
                                             ds->RowValue(r, 2).toString());
    QCOMPARE(rows.join(u' '), QStringLiteral("C/Cina/02 M/Melayu/01"));

    // Without adding rows the cursor stays on the last row, the first row untouched.
    g->AllowInsert = false;
    for (const Qt::Key k : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}) {
      g->setCurrentIndex(g->Model()->index(1, 2));
      g->setFocus();
      QTest::keyClick(g, k);
      QCOMPARE(g->Row(), 1);
      if (k != Qt::Key_Down) QCOMPARE(g->currentIndex(), g->Model()->index(1, 2));
    }
    QCOMPARE(ds->VisibleRowCount(), 2);
  }
};

QV_REGISTER_TEST(tst_DBGridTyping)
#include "tst_DBGridTyping.moc"
