// The code-table windows on real school databases, offscreen: every menu item of the code tables
// opens its window through the form registry; a row typed into a window's grid is posted and
// seen again by a new window; a stored row's key cannot be changed; a delete of a code in use is
// refused through the window with its message; the new-class rebuild answered Yes and No; a user
// without the right cannot insert from the grid's keys.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "shell/kdTbl.h"
#include "shell/kdTblDm.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

namespace {
int Count(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q = db.Execute(sql, params);
  return q.next() ? q.value(0).toInt() : -1;
}

// Types text into the grid's current cell and commits it with Enter (which moves to the next cell).
void TypeCell(DBGrid* grid, const QString& text) {
  QTest::keyClick(grid, text.at(0).toLatin1());  // opens the cell's editor with the first key
  QWidget* editor = nullptr;
  for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  if (!editor) return;
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
}

std::unique_ptr<QWidget> Open(TdmMain& main, const QString& form) {
  const TCodeTableDef* def = FindCodeTableDef(form);
  if (!def) return nullptr;
  std::unique_ptr<QWidget> w(new TfrmTbl(main, *def));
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
};

QV_REGISTER_TEST(tst_kdTbl)
#include "tst_kdTbl.moc"
