// A window built on Tfrm with data-aware edits, a navigator and a grid over one dataset: the
// common keys, the per-form rights on every path, and the stored grid layout.
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QTest>
#include <optional>
#include <QVBoxLayout>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "framework/FormFuc.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/kvFrm.h"
#include "framework/kvSchema.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Tag.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
// A student-like window: code (key, first focus), name (required), birth date, active flag,
// remark memo, a navigator, a print and a security button, and the list grid.
class TfrmTest : public Tfrm {
 public:
  explicit TfrmTest(QWidget* owner = nullptr) : Tfrm(owner) {
    setObjectName(QStringLiteral("frmTest"));
    setWindowTitle(QStringLiteral("Test Window"));
    ds = new MemDataset(this);
    ds->AddField(QStringLiteral("Code"), FieldType::String, 10).Tag = 1;
    ds->AddField(QStringLiteral("Name"), FieldType::String, 40).Required = true;
    ds->AddField(QStringLiteral("BirthDate"), FieldType::Date);
    ds->AddField(QStringLiteral("Active"), FieldType::Boolean);
    ds->AddField(QStringLiteral("Remark"), FieldType::Memo);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("A01"), QStringLiteral("Ali"), QDate(2010, 5, 3), true, QVariant()});
    ds->AppendRecord({QStringLiteral("B02"), QStringLiteral("Bala"), QDate(2011, 1, 9), false, QVariant()});
    ds->AppendRecord({QStringLiteral("C03"), QStringLiteral("Chong"), QVariant(), true, QVariant()});
    ds->First();
    src = new DataSource(ds, this);

    auto* lay = new QVBoxLayout(this);
    nav = new DBNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->SetDataSource(src);
    nav->SetVisibleButtons({NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel,
                            NavBtn::nbRefresh});
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnRights = new QPushButton(QStringLiteral("Set User Rights"), this);
    edtCode = new DBEdit(src, QStringLiteral("Code"), this);
    SetTag(edtCode, -1);
    edtName = new DBEdit(src, QStringLiteral("Name"), this);
    edtDate = new DBDateEdit(this);
    edtDate->SetDataSource(src);
    edtDate->SetDataField(QStringLiteral("BirthDate"));
    chkActive = new DBCheckBox(QStringLiteral("Active"), this);
    chkActive->SetDataSource(src);
    chkActive->SetDataField(QStringLiteral("Active"));
    memo = new DBMemo(this);
    memo->SetDataSource(src);
    memo->SetDataField(QStringLiteral("Remark"));
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grdList"));
    grid->SetDataSource(src);
    grid->SetSelected({QStringLiteral("Code\t8\tCode\tF"), QStringLiteral("Name\t20\tStudent Name\tF"),
                       QStringLiteral("BirthDate\t10\tBirth Date\tF")});
    for (QWidget* w : std::initializer_list<QWidget*>{nav, btnPrint, btnRights, edtCode, edtName, edtDate, chkActive,
                                                      memo, grid})
      lay->addWidget(w);
    NavHotKey()->SetDbNavigator(nav);
    NavHotKey()->SetPrintButton(btnPrint);
    NavHotKey()->SetSecurityButton(btnRights);
    NavHotKey()->MoveRecord = true;
    NavHotKey()->OnPrint = [this] { ++printed; };
    AttachFormDataSources(this);
  }
  MemDataset* ds;
  DataSource* src;
  DBNavigator* nav;
  QPushButton *btnPrint, *btnRights;
  DBEdit *edtCode, *edtName;
  DBDateEdit* edtDate;
  DBCheckBox* chkActive;
  DBMemo* memo;
  DBGrid* grid;
  int printed = 0;
};

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }
}  // namespace

class tst_kvFrm : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> hook_;
  std::unique_ptr<TSysMem> sysMem_;
  std::unique_ptr<qvtest::FbTestDb> db_;
  std::unique_ptr<DbConnection> conn_;
  QStringList shown_;
  QMessageBox::StandardButton answer_ = QMessageBox::Ok;

  std::unique_ptr<TfrmTest> openForm() {
    auto f = std::make_unique<TfrmTest>();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    QApplication::setActiveWindow(f.get());
    [&] { QVERIFY(QTest::qWaitForWindowActive(f.get())); }();
    return f;
  }
  void setRights(const QString& user, int mask) {
    conn_->ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code = ?"), {user});
    if (mask >= 0)
      conn_->ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, ?, ?)"),
                             {user, QStringLiteral("FRMTEST"), mask});
  }

 private Q_SLOTS:
  void initTestCase() {
    sysMem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = sysMem_.get();
    db_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("frm.fdb"));
    QVERIFY2(db_, qPrintable(qvtest::FbTestDb::SkipReason()));
    conn_ = db_->Connect();
    CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QStringLiteral("UserRights"))), *conn_);
    SetMainConnectionProvider([this] { return conn_.get(); });
    hook_.emplace([this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      shown_ << text;
      return answer_;
    });
  }
  void cleanupTestCase() {
    hook_.reset();
    SetMainConnectionProvider({});
    conn_.reset();
    db_.reset();
    SysMem = nullptr;
    sysMem_.reset();
  }
  void init() {
    shown_.clear();
    answer_ = QMessageBox::Ok;
    SysMem->UserCode = QStringLiteral("SUP");
    SysMem->Supervisor = true;
    SysMem->ServiceUser = false;
  }

  // Enter moves to the next control outside grids and memos; the typed text reaches the field.
  void enterMovesFocus() {
    auto f = openForm();
    f->edtCode->setFocus();
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edtCode));
    key(f->edtCode, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edtName));
    QCOMPARE(f->edtName->selectedText(), QStringLiteral("Ali"));  // entered by Tab: all selected
    key(f->edtName, Qt::Key_End);
    QTest::keyClicks(f->edtName, QStringLiteral("x"));
    QCOMPARE(f->ds->State(), DataSetState::Edit);
    key(f->edtName, Qt::Key_Return);
    QCOMPARE(f->ds->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Alix"));
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edtDate));
    // In a memo Enter is the memo's own: a new line, the focus stays.
    f->memo->setFocus();
    QTest::keyClicks(f->memo, QStringLiteral("a"));
    key(f->memo, Qt::Key_Return);
    QTest::keyClicks(f->memo, QStringLiteral("b"));
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->memo));
    QCOMPARE(f->memo->toPlainText(), QStringLiteral("a\nb"));
    // In a grid too.
    f->grid->setFocus();
    key(f->grid, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->grid));
    // Ctrl+Enter posts, the memo's text with it.
    key(f->grid, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f->ds->State(), DataSetState::Browse);
    QCOMPARE(f->ds->FieldByName(QStringLiteral("Remark")).AsString(), QStringLiteral("a\nb"));
  }

  void enterModifiers() {
    auto f = openForm();
    f->edtName->setFocus();
    // Ctrl+Enter while browsing does nothing; Shift+Enter starts editing.
    key(f->edtName, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f->ds->State(), DataSetState::Browse);
    key(f->edtName, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f->ds->State(), DataSetState::Edit);
    key(f->edtName, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f->ds->State(), DataSetState::Browse);
    // Alt+Enter while inserting posts the row and starts a new one.
    key(f->edtName, Qt::Key_F2);
    QCOMPARE(f->ds->State(), DataSetState::Insert);
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edtName));
    QTest::keyClicks(f->edtName, QStringLiteral("Devi"));
    key(f->edtName, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(f->ds->RecordCount(), 4);
    QCOMPARE(f->ds->State(), DataSetState::Insert);
    // A post that fails (the name is required) starts no new row.
    shown_.clear();
    key(f->edtName, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(f->ds->State(), DataSetState::Insert);
    QCOMPARE(f->ds->RecordCount(), 4);
    QCOMPARE(shown_.size(), 1);
    QVERIFY(shown_[0].contains(QStringLiteral("Name")));
    key(f->edtName, Qt::Key_U, Qt::ControlModifier);  // Ctrl+U cancels
    QCOMPARE(f->ds->State(), DataSetState::Browse);
    QCOMPARE(f->ds->RecordCount(), 4);
  }

  // PgDn in an edit moves the record only while browsing and with MoveRecord; in a grid
  // Shift+PgDn does.
  void pageKeys() {
    auto f = openForm();
    f->edtName->setFocus();
    f->ds->First();
    key(f->edtName, Qt::Key_PageDown);
    QCOMPARE(f->ds->RecNo(), 2);
    key(f->edtName, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(f->ds->RecNo(), 3);
    key(f->edtName, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(f->ds->RecNo(), 1);
    key(f->edtName, Qt::Key_PageDown, Qt::ShiftModifier);  // not in an edit
    QCOMPARE(f->ds->RecNo(), 1);
    f->ds->Edit();
    key(f->edtName, Qt::Key_PageDown);
    QCOMPARE(f->ds->RecNo(), 1);
    f->ds->Cancel();
    f->NavHotKey()->MoveRecord = false;
    key(f->edtName, Qt::Key_PageDown);
    QCOMPARE(f->ds->RecNo(), 1);
    f->NavHotKey()->MoveRecord = true;
    f->grid->setFocus();
    key(f->grid, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(f->ds->RecNo(), 2);
    key(f->grid, Qt::Key_PageUp, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(f->ds->RecNo(), 1);
  }

  // F3 asks "Delete Record ?"; No keeps the row.
  void deleteAsks() {
    auto f = openForm();
    f->edtName->setFocus();
    answer_ = QMessageBox::No;
    key(f->edtName, Qt::Key_F3);
    QCOMPARE(shown_, QStringList{QStringLiteral("Delete Record ?")});
    QCOMPARE(f->ds->RecordCount(), 3);
    answer_ = QMessageBox::Ok;
    key(f->edtName, Qt::Key_F3);
    QCOMPARE(f->ds->RecordCount(), 2);
    // The grid's Ctrl+Del asks too.
    shown_.clear();
    answer_ = QMessageBox::No;
    f->grid->setFocus();
    key(f->grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(shown_, QStringList{QStringLiteral("Delete Record ?")});
    QCOMPARE(f->ds->RecordCount(), 2);
  }

  // A user whose mask lacks a right can take that action through no path: navigator button,
  // function key, grid key, grid cell, data-aware edit, or code.
  void rightsOnEveryPath_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("no rights") << 0;
    QTest::newRow("add only") << 1;
    QTest::newRow("edit only") << 2;
    QTest::newRow("delete only") << 4;
    QTest::newRow("no row") << -1;
  }
  void rightsOnEveryPath() {
    QFETCH(int, mask);
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("U1");
    setRights(QStringLiteral("U1"), mask);
    const bool canAdd = mask > 0 && (mask & 1), canEdit = mask > 0 && (mask & 2), canDelete = mask > 0 && (mask & 4);
    auto f = openForm();
    Dataset* ds = f->ds;
    auto reset = [&] {
      if (ds->IsEditing()) ds->Cancel();
      shown_.clear();
    };
    // Insert.
    const QList<std::function<void()>> inserts = {
        [&] { f->nav->Button(NavBtn::nbInsert)->click(); },
        [&] { key(f->edtName, Qt::Key_F2); },
        [&] { f->grid->setFocus(); key(f->grid, Qt::Key_Insert); },
        [&] { key(f->edtName, Qt::Key_Return, Qt::AltModifier); },
        [&] { Guarded([&] { ds->Insert(); }); },
    };
    for (const auto& path : inserts) {
      reset();
      f->edtName->setFocus();
      path();
      QCOMPARE(ds->State() == DataSetState::Insert, canAdd);
      if (!canAdd) QCOMPARE(shown_.value(0), QStringLiteral("You have no rights to add record !"));
    }
    // Edit.
    const QList<std::function<void()>> edits = {
        [&] { f->nav->Button(NavBtn::nbEdit)->click(); },
        [&] { key(f->edtName, Qt::Key_F4); },
        [&] { key(f->edtName, Qt::Key_Return, Qt::ShiftModifier); },
        [&] { f->edtName->setFocus(); QTest::keyClicks(f->edtName, QStringLiteral("z")); },
        [&] { f->chkActive->click(); },
        [&] {
          const QModelIndex idx = f->grid->Model()->index(ds->CurrentRow(), 1);
          f->grid->setCurrentIndex(idx);
          f->grid->edit(idx);
          if (auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            ed->setText(QStringLiteral("Changed"));
            f->grid->CommitEditor();
          }
        },
        [&] { Guarded([&] { ds->Edit(); }); },
    };
    for (int i = 0; i < edits.size(); ++i) {
      reset();
      f->edtName->setFocus();
      edits[i]();
      QVERIFY2((ds->State() == DataSetState::Edit) == canEdit, qPrintable(QString::number(i)));
      if (!canEdit) {
        QCOMPARE(shown_.value(0), QStringLiteral("You have no rights to edit record !"));
        QCOMPARE(ds->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Ali"));
        QCOMPARE(f->edtName->text(), QStringLiteral("Ali"));
      }
    }
    // Delete.
    const QList<std::function<void()>> deletes = {
        [&] { f->nav->Button(NavBtn::nbDelete)->click(); },
        [&] { key(f->edtName, Qt::Key_F3); },
        [&] { f->grid->setFocus(); key(f->grid, Qt::Key_Delete, Qt::ControlModifier); },
        [&] { Guarded([&] { ds->Delete(); }); },
    };
    int pathNo = 0;
    for (const auto& path : deletes) {
      ++pathNo;
      reset();
      ds->First();
      const int before = ds->RecordCount();
      f->edtName->setFocus();
      path();
      QCOMPARE(ds->RecordCount() == before - 1, canDelete);
      if (!canDelete) QVERIFY2(shown_ == QStringList{QStringLiteral("You have no rights to delete record !")}, qPrintable(QString::number(pathNo) + u' ' + shown_.join(u';')));
      if (canDelete) {
        // The next path needs a row again; the test adds it past the user's rights.
        const auto rights = ds->RightsProvider();
        ds->SetRightsProvider({});
        ds->AppendRecord({QStringLiteral("X"), QStringLiteral("X"), QVariant(), true, QVariant()});
        ds->SetRightsProvider(rights);
      }
    }
    // Print.
    reset();
    f->btnPrint->click();
    QCOMPARE(f->printed, (mask > 0 && (mask & 8)) ? 1 : 0);
    QVERIFY(!f->btnRights->isVisibleTo(f.get()));
    setRights(QStringLiteral("U1"), -1);
  }

  // Without a connection the mask cannot be read: no rights (and no crash); a supervisor and the
  // service user are not tested.
  void rightsFailClosed() {
    SetMainConnectionProvider([] { return nullptr; });
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("U1");
    {
      auto f = openForm();
      Guarded([&] { f->ds->Edit(); });
      QCOMPARE(f->ds->State(), DataSetState::Browse);
      QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to edit record !")});
    }
    shown_.clear();
    SysMem->ServiceUser = true;
    {
      auto f = openForm();
      f->edtName->setFocus();
      key(f->edtName, Qt::Key_F3);
      QCOMPARE(shown_, QStringList{QStringLiteral("Delete Record ?")});
      QCOMPARE(f->ds->RecordCount(), 2);
      QVERIFY(f->btnRights->isVisibleTo(f.get()));
    }
    SetMainConnectionProvider([this] { return conn_.get(); });
  }

  // F7 without a security button runs the window's "Set User Rights" command.
  void f7RunsSetUserRights() {
    QString askedFor;
    SetShowSetUserRightsHandler([&](DbConnection*, const QString& name) { askedFor = name; });
    auto f = openForm();
    f->NavHotKey()->SetSecurityButton(nullptr);
    AddSystemMenuItem(f.get(), SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
    f->edtName->setFocus();
    key(f->edtName, Qt::Key_F7);
    SetShowSetUserRightsHandler({});
    QCOMPARE(askedFor, QStringLiteral("FRMTEST"));
  }

  // F5 and F6 press the Search and Print buttons (the print through its right); Shift+F10 opens the
  // active control's popup menu.
  void functionKeysAndPopup() {
    auto f = openForm();
    int searched = 0;
    auto* search = new QPushButton(QStringLiteral("Search"), f.get());
    f->layout()->addWidget(search);
    search->show();
    connect(search, &QPushButton::clicked, [&] { ++searched; });
    f->NavHotKey()->SetSearchButton(search);
    f->edtName->setFocus();
    key(f->edtName, Qt::Key_F5);
    key(f->edtName, Qt::Key_F6);
    QCOMPARE(searched, 1);
    QCOMPARE(f->printed, 1);
    search->setEnabled(false);
    key(f->edtName, Qt::Key_F5);
    QCOMPARE(searched, 1);
    QMenu menu;
    menu.addAction(QStringLiteral("&Add"));
    f->grid->SetPopupMenu(&menu);
    f->grid->setFocus();
    key(f->grid, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu.isVisible());
    menu.hide();
  }

  // Showing the window translates it; closing it frees it.
  void showTranslatesAndCloseFrees() {
    TTranslator tr(nullptr, QDir::temp().filePath(QStringLiteral("frm_test.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Test Window", "zh", "Tetingkap Ujian"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QPointer<TfrmTest> f = new TfrmTest;
    f->show();
    QCOMPARE(f->windowTitle(), QStringLiteral("Tetingkap Ujian"));
    QCOMPARE(f->grid->ColumnTitle(1), QStringLiteral("Student Name"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f);
  }

  // A centred window larger than the screen is shown within it, its top edge on the screen, so its
  // own bar stays within reach.
  void tallWindowKeepsItsTopOnScreen() {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize& want : {QSize(400, avail.height() + 300), QSize(avail.width() + 200, 300), QSize(200, 100)}) {
      QPointer<TfrmTest> f = new TfrmTest;
      f->resize(want);
      f->show();
      QVERIFY(f->y() >= avail.top());
      QVERIFY(f->x() >= avail.left());
      QVERIFY(f->height() <= avail.height());
      QVERIFY(f->width() <= avail.width());
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // A centred window that fits below the main window's menu and tool bars opens there, so the
  // bars stay in reach; one taller than that room still lies on the screen.
  void centredWindowBelowMainBars() {
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Student"));
    main.setCentralWidget(new QWidget);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(avail);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    SetMainForm(&main);
    auto cleanupMain = qScopeGuard([] { SetMainForm(nullptr); });
    const int work = main.centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    QVERIFY(work > avail.top());
    for (const int height : {300, avail.bottom() - work - 20, avail.height() + 100}) {
      QPointer<Tfrm> f = new Tfrm;
      f->SetPosition(TPosition::poScreenCenter);
      f->resize(400, height);
      f->show();
      if (f->frameGeometry().height() <= avail.bottom() - work) {
        QVERIFY2(f->frameGeometry().top() > work, qPrintable(QString::number(f->frameGeometry().top())));
      }
      QVERIFY(avail.contains(f->frameGeometry()));
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // A window opens at the size its controls ask for once they are styled and filled, not at the
  // size its layout measured before, and lies wholly inside the screen's free area, whatever its
  // position; it does not grow after it is shown.
  void opensAtItsRealSize_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("grown");
    const int tall = QGuiApplication::primaryScreen()->availableGeometry().height() + 200;
    QTest::newRow("centred") << int(TPosition::poScreenCenter) << 420;
    QTest::newRow("designed") << int(TPosition::poDesigned) << 420;
    QTest::newRow("centred, taller than the screen") << int(TPosition::poScreenCenter) << tall;
    QTest::newRow("designed, taller than the screen") << int(TPosition::poDesigned) << tall;
  }
  void opensAtItsRealSize() {
    QFETCH(int, position);
    QFETCH(int, grown);
    // A control that learns its size when it is styled (as a filled list or a styled page does),
    // without telling the layout that measured it before.
    class Growing : public QWidget {
     public:
      int height = 40, grown = 0;
      QSize sizeHint() const override { return {200, height}; }
      QSize minimumSizeHint() const override { return {100, qMin(height, 300)}; }
     protected:
      bool event(QEvent* e) override {
        if (e->type() == QEvent::Polish) height = grown;
        return QWidget::event(e);
      }
    };
    auto* main = new QWidget(nullptr, Qt::Window);
    std::unique_ptr<QWidget> mainOwner(main);
    main->setGeometry(100, 60, 300, 40);
    SetMainForm(main);
    auto cleanupMain = qScopeGuard([] { SetMainForm(nullptr); });
    QPointer<Tfrm> f = new Tfrm;
    f->SetPosition(TPosition(position));
    auto* lay = new QVBoxLayout(f);
    auto* g = new Growing;
    g->grown = grown;
    lay->addWidget(g);
    (void)f->sizeHint();  // measured now, before the control is styled
    f->show();
    const QRect avail = f->screen()->availableGeometry();
    const QSize frame = f->frameGeometry().size() - f->size();
    QCOMPARE(f->size(), f->sizeHint().boundedTo(avail.size() - frame));
    QVERIFY2(f->height() >= qMin(grown, avail.height()) - 10, qPrintable(QString::number(f->height())));
    QVERIFY2(avail.contains(f->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8").arg(f->x()).arg(f->y()).arg(f->frameGeometry().width()).arg(f->frameGeometry().height()).arg(avail.x()).arg(avail.y()).arg(avail.width()).arg(avail.height())));
    const QSize opened = f->size();
    QApplication::processEvents();
    QCOMPARE(f->size(), opened);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The grid's layout (order, widths) is kept per window and grid and survives a reopen; a stored
  // column the design lacks is dropped and the cleaned layout written back.
  void gridLayoutSurvivesReopen() {
    {
      qv::settings::RegistryKey reg;
      reg.EraseSection(QStringLiteral("frmTest\\grdList"));
    }
    {
      auto f = openForm();
      LoadGridLayout(f.get(), true);
      QHeaderView* h = f->grid->horizontalHeader();
      h->moveSection(2, 0);  // Birth Date first
      h->resizeSection(1, 300);
    }  // closing writes the layout
    {
      auto f = openForm();
      LoadGridLayout(f.get(), true);
      QCOMPARE(f->grid->ColumnField(0)->FieldName(), QStringLiteral("BirthDate"));
      QCOMPARE(f->grid->ColumnField(1)->FieldName(), QStringLiteral("Code"));
      QVERIFY(qAbs(f->grid->columnWidth(2) - 300) <= f->grid->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    }
    {
      qv::settings::RegistryKey reg;
      const QString section = QStringLiteral("frmTest\\grdList");
      reg.WriteInteger(section, QStringLiteral("Columns"), 2);
      reg.WriteString(section, QStringLiteral("Column1"), QStringLiteral("Gone\t5\tGone\tF"));
      reg.WriteString(section, QStringLiteral("Column2"), QStringLiteral("Name\t12\tNama\tF"));
    }
    auto f = openForm();
    LoadGridLayout(f.get(), true);
    QCOMPARE(f->grid->ColumnCount(), 1);
    QCOMPARE(f->grid->ColumnTitle(0), QStringLiteral("Nama"));
    qv::settings::RegistryKey reg;
    QCOMPARE(reg.ReadInteger(QStringLiteral("frmTest\\grdList"), QStringLiteral("Columns")), 1);
  }

  // The grid's cell cursor, fixed columns and the dataset follow each other.
  void gridCellCursor() {
    auto f = openForm();
    f->grid->SetSelectedField(QStringLiteral("Name"));
    QCOMPARE(f->grid->Col(), 1);
    QCOMPARE(f->grid->SelectedField()->FieldName(), QStringLiteral("Name"));
    f->grid->setCurrentIndex(f->grid->Model()->index(2, 1));
    QCOMPARE(f->ds->RecNo(), 3);
    f->ds->First();
    QCOMPARE(f->grid->Row(), 0);
    f->grid->SetFixedCols(1);
    QVERIFY(!(f->grid->Model()->flags(f->grid->Model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(f->grid->Model()->flags(f->grid->Model()->index(0, 1)) & Qt::ItemIsEditable);
    // The date editor of a cell writes through the dataset.
    const QModelIndex idx = f->grid->Model()->index(0, 2);
    f->grid->setCurrentIndex(idx);
    f->grid->edit(idx);
    auto* de = f->grid->findChild<DateEdit*>();
    QVERIFY(de);
    QCOMPARE(de->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    de->setDate(QDate(2012, 2, 29));
    f->grid->CommitEditor();
    QCOMPARE(f->ds->FieldByName(QStringLiteral("BirthDate")).AsDate(), QDate(2012, 2, 29));
  }

  // Data-aware controls take their field's Tag; inserting enables the key and focuses it.
  void tagsFromFields() {
    auto f = openForm();
    QCOMPARE(GetTag(f->edtName), 0);
    QCOMPARE(GetTag(f->edtCode), -1);  // its own Tag stays
    auto* other = new DBEdit(f->src, QStringLiteral("Code"), f.get());
    AttachFormDataSources(f.get());
    QCOMPARE(GetTag(other), 1);
    QWidget* focus = EnableControlsByTag(f.get(), false);
    QVERIFY(!f->edtCode->isEnabled());
    QCOMPARE(focus, nullptr);
    focus = EnableControlsByTag(f.get(), true);
    QCOMPARE(focus, static_cast<QWidget*>(f->edtCode));
    f->ds->Edit();
    SetTaggedFieldsReadOnly(f->ds, true);
    QVERIFY(f->ds->FieldByName(QStringLiteral("Code")).ReadOnly);
    QVERIFY(!f->ds->FieldByName(QStringLiteral("Name")).ReadOnly);
    f->ds->Cancel();
  }
};

QV_REGISTER_TEST(tst_kvFrm)
#include "tst_kvFrm.moc"
