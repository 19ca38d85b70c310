/*
 * Gives a form that edits the rows of one day its top bar, grid and date handling, while a derived
 * window supplies the table and the loading of a day. SetupDay must run after the constructor: it
 * wires the table to the navigator, the grid and the hot keys, then loads the first day through
 * dtpDateChange. From then on the date picker, the table's state changes and the application's
 * focus changes drive the form. The day last loaded is kept in shown_, to which a refused post
 * returns the picker.
 */
#include "DayEditFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/TimeBox.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

TfrmDayEdit::TfrmDayEdit(TdmMain& main, const QString& gridName, QWidget* owner) : TfrmRecord(owner), main_(main) {
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->setToolTip(QStringLiteral("Print (Hot-Key: F6)"));
  auto* lblDate = new QLabel(QStringLiteral("Date"), Panel1);
  lblDate->setObjectName(QStringLiteral("lblDate"));
  dtpDate = new qv::widgets::DateBox(Panel1);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  lblDate->setBuddy(dtpDate);
  // Both widgets go in at index 0, the date box first, so the label ends up ahead of it.
  if (auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
    row->insertWidget(0, dtpDate);
    row->insertWidget(0, lblDate);
  }
  grid = new DBGrid(this);
  grid->setObjectName(gridName);
  grid->EnterMovesCells = true;
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(Panel1);
  v->addWidget(grid, 1);
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
}

TfrmDayEdit::~TfrmDayEdit() = default;

DbConnection* TfrmDayEdit::Connection() const { return main_.db; }

// Inserting at count - 1 keeps the last item of the row last: with five items the new control goes
// in at index 4. Controls added one after another therefore stand in the order of the calls.
void TfrmDayEdit::AddToPanel(QWidget* w) {
  w->setParent(Panel1);
  if (auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout())) row->insertWidget(row->count() - 1, w);
}

void TfrmDayEdit::SetupDay(Dataset* table, const QList<DBGrid::Column>& columns, int fixedCols,
                           const QList<NavBtn>& buttons, std::function<void()> print) {
  table_ = table;
  fixedCols_ = fixedCols;
  dsDay = new DataSource(table, this);
  fdsMaster = new TFormDataSource(this);
  fdsMaster->SetDataSource(dsDay);
  fdsMaster->OnStateChange = [this](DataSource&) { fdsMasterStateChange(); };
  DBNavigator1->SetVisibleButtons(buttons);
  DBNavigator1->SetDataSource(dsDay);
  grid->SetDataSource(dsDay);
  grid->SetColumns(columns);
  grid->SetFixedCols(fixedCols);
  NavHotKey()->SetDbNavigator(DBNavigator1);
  NavHotKey()->SetSecurityButton(sBtnSetRights);
  // Worked out before print is moved from below, since a moved-from std::function no longer tells
  // whether a command was given.
  canPrint_ = static_cast<bool>(print);
  if (canPrint_) {
    NavHotKey()->SetPrintButton(sBtnPrint);
    NavHotKey()->OnPrint = std::move(print);
  } else {
    sBtnPrint->hide();
  }
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  // A day's rows in view, and every column.
  grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 16);
  WidenForGrids(this, grid);
  NavHotKey()->LoadUserRights(Connection());
  connect(qApp, &QApplication::focusChanged, this, &TfrmDayEdit::grdExit);
  {
    const QSignalBlocker block(dtpDate);
    dtpDate->setDate(main_.Session.Today());
  }
  connect(dtpDate, &QDateEdit::dateChanged, this, [this] { qv::widgets::Guarded([this] { dtpDateChange(); }); });
  // Called directly because today's date was set before the handler was connected. This first load
  // is not wrapped in Guarded, so its exceptions reach the caller of SetupDay.
  dtpDateChange();
}

void TfrmDayEdit::dtpDateChange() {
  const QDate day = dtpDate->date();
  // The day already shown is loaded again only when the table is not open.
  if (day == shown_ && table_->Active()) return;
  // The pending row belongs to the day still shown, so it is posted before the table is reloaded.
  // With 5 March shown and 6 March picked, a refused post puts 5 March back and loads nothing; the
  // blocked signal keeps setDate from calling this method again.
  if (table_->IsEditing() && !qv::widgets::Guarded([this] { table_->Post(); })) {
    const QSignalBlocker block(dtpDate);
    if (shown_.isValid()) dtpDate->setDate(shown_);
    return;
  }
  LoadDate(day);
  // Set only once LoadDate has returned; if that throws, shown_ still names the earlier day.
  shown_ = day;
}

void TfrmDayEdit::fdsMasterStateChange() {
  const DataSetState s = table_->State();
  const bool editing = s == DataSetState::Edit || s == DataSetState::Insert;
  grid->SetFixedCols(s == DataSetState::Insert ? 0 : fixedCols_);
  SetGridEditing(grid, int(s));
  if (editing) grid->setFocus();
  if (s == DataSetState::Insert) {
    // A new row starts in its teacher box; on an empty day the grid shows the row only once the
    // insert is done, so the cursor is put there again then.
    QPointer<DBGrid> g(grid);
    // The queued call runs later, from the event loop, when the grid or the table may be gone or
    // the insert already ended. Hence the guarded pointers and the second look at the state.
    QPointer<Dataset> table(table_);
    QMetaObject::invokeMethod(
        grid,
        [g, table] {
          if (g && table && table->State() == DataSetState::Insert && g->Col() != 0) g->SetCol(0);
        },
        Qt::QueuedConnection);
  }
  if (canPrint_) sBtnPrint->setEnabled(!editing);
  EditModeChanged(editing);
}

// Hears every focus change of the application and acts only when focus goes from the grid, or a
// cell editor inside it, to another control of this window. A null new widget (the program lost
// focus) or one in another window, such as a dialog, leaves the row pending.
void TfrmDayEdit::grdExit(QWidget* old, QWidget* now) {
  const auto inGrid = [this](const QWidget* w) { return w && (w == grid || grid->isAncestorOf(w)); };
  if (!inGrid(old) || !now || inGrid(now) || now->window() != this) return;
  PostLeavingGrid(grid, table_, posting_);
}

DBGrid::CellEditor TfrmDayEdit::TeacherEditor(Dataset* teachers) {
  // Editors are created later than this call, so the table is held by a pointer that turns null if
  // it is destroyed first.
  QPointer<Dataset> list(teachers);
  return LookupCellEditor(
      [list](QWidget* parent) {
        auto* c = new TLookupComboDlg(parent);
        c->setObjectName(QStringLiteral("cboTchID"));
        c->SetLookupTable(list);
        c->LookupField = QStringLiteral("CODE");
        c->Caption = QStringLiteral("Lookup Teacher");
        c->Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Teacher ID")},
                       {QStringLiteral("NAME"), 30, QStringLiteral("Name-(B.Mal)")},
                       {QStringLiteral("CNAME"), 12, QStringLiteral("Name-(B.Cina)")}};
        c->Validation = false;
        c->Edit()->setValidator(new qv::widgets::PictureValidator(QStringLiteral("*!"), c->Edit()));
        c->Edit()->setMaxLength(10);
        return c;
      },
      false);
}

// The box edits only the time, so the day travels beside it in the property qvDay. From
// "05/03/2024 07:45:00" it keeps 05/03/2024 and shows 07:45; changed to 08:10, it gives back
// "05/03/2024 08:10:00". A text with a date alone starts at midnight. The cell needs a day in its
// text, because without one the text given back is empty.
DBGrid::CellEditor TfrmDayEdit::TimeOfDayEditor(const QString& format) {
  DBGrid::CellEditor ed;
  ed.create = [format](QWidget* parent) -> QWidget* {
    auto* t = new qv::widgets::TimeBox(parent);
    t->setDisplayFormat(format);
    return t;
  };
  ed.setText = [](QWidget* editor, const QString& text) {
    auto* t = qobject_cast<QTimeEdit*>(editor);
    if (!t) return;
    QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    t->setProperty("qvDay", dt.date());
    t->setTime(dt.time());
  };
  ed.text = [](QWidget* editor) -> QString {
    auto* t = qobject_cast<QTimeEdit*>(editor);
    if (!t) return {};
    const QDate day = t->property("qvDay").toDate();
    return QDateTime(day, t->time()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  };
  return ed;
}
