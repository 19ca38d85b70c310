/*
 * Builds a window with a SQL editor above a result grid and passes the statements typed there to
 * the data module, which checks and runs them. Running detaches the grid, lets the data module
 * replace its result, attaches the grid again and then acts on the outcome. Only a statement that
 * ran to its end enters the history, which is loaded when the window is built and written when it
 * closes or is destroyed. Saving a result exports the dataset the last run left behind and does
 * not run the statement again.
 */
#include "kdQryDB.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QScopeGuard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/kvExport.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace {
const QString kSqlFilter = QStringLiteral("SQL File (*.sql)");
}

// Each entry must hold one pattern and end with its bracket, because btnSaveResultClick cuts the
// extension out of this text. The extensions must also be ones that TdmQryDB::ResultFile knows,
// since it writes an unknown one in format 0, plain text.
QStringList TfrmQryDB::ResultFilters() {
  return {QStringLiteral("Text File (*.txt)"), QStringLiteral("Tab Separated Value (*.tsv)"),
          QStringLiteral("Comma Separated Value (*.csv)"), QStringLiteral("MS Excel (*.xlsx)"),
          QStringLiteral("XML (*.xml)")};
}

TfrmQryDB::TfrmQryDB(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmQryDB"));
  setWindowTitle(QStringLiteral("Query Database"));
  setWindowFlag(Qt::Window, true);
  SetPosition(TPosition::poScreenCenter);
  // Must exist before the grid is set up below, which takes its data source from it.
  dm_ = std::make_unique<TdmQryDB>(main);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The inner handler copies the member pointer, because it is called long after this helper and
  // its arguments are gone.
  auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, void (TfrmQryDB::*click)()) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
    return b;
  };
  sBtnOpen = tool("sBtnOpen", QStringLiteral("Open SQL File"), QStyle::SP_DialogOpenButton, &TfrmQryDB::sBtnOpenClick);
  sBtnSave = tool("sBtnSave", QStringLiteral("Save SQL File"), QStyle::SP_DialogSaveButton, &TfrmQryDB::sBtnSaveClick);
  bar->addSeparator();
  sBtnPrior = tool("sBtnPrior", QStringLiteral("Previous SQL"), QStyle::SP_ArrowBack, &TfrmQryDB::sBtnPriorClick);
  sBtnNext = tool("sBtnNext", QStringLiteral("Next SQL"), QStyle::SP_ArrowForward, &TfrmQryDB::sBtnNextClick);
  bar->addSeparator();
  sBtnRun = tool("sBtnRun", QStringLiteral("Execute SQL"), QStyle::SP_MediaPlay, &TfrmQryDB::sBtnRunClick);

  mmSQL = new QPlainTextEdit(this);
  mmSQL->setObjectName(QStringLiteral("mmSQL"));
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  mmSQL->setFont(mono);
  mmSQL->setMinimumHeight(80);
  // The filter sees the keys before the editor does, so the short cuts work while the clerk is
  // typing.
  mmSQL->installEventFilter(this);

  grdResult = new qv::widgets::DBGrid(this);
  grdResult->setObjectName(QStringLiteral("grdResult"));
  grdResult->setMinimumHeight(80);
  grdResult->SetDataSource(dm_->dsResult);

  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(mmSQL);
  splitter->addWidget(grdResult);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 3);

  chkHeader = new QCheckBox(QStringLiteral("Include Header"), this);
  chkHeader->setObjectName(QStringLiteral("chkHeader"));
  chkHeader->setChecked(true);
  chkBeginEndTag = new QCheckBox(QStringLiteral("Write begin and end tag"), this);
  chkBeginEndTag->setObjectName(QStringLiteral("chkBeginEndTag"));
  btnSaveResult = new QPushButton(QStringLiteral("&Save Result"), this);
  btnSaveResult->setObjectName(QStringLiteral("btnSaveResult"));
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnSaveResult, &QPushButton::clicked, this, [this] { btnSaveResultClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkHeader);
  bottom->addWidget(chkBeginEndTag);
  bottom->addStretch(1);
  bottom->addWidget(btnSaveResult);
  bottom->addWidget(btnClose);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(bar);
  lay->addWidget(splitter, 1);
  lay->addLayout(bottom);
  resize(900, 600);
  // The clerk types the statement as the window opens: a blank typed must not press a tool button.
  mmSQL->setFocus();

  // Each user has a history file of their own. A code with characters other than letters, digits,
  // "_" and "-" goes into the name as hex, so "A B" gives quorvelqry-412042.ini.
  historyFile_ = TQryHistory::FileName(main_.Session.UserCode);
  qv::widgets::Guarded([&] { history_.Load(historyFile_); });
}

// The grid is a child widget and is destroyed by the base class, after the member dm_ and its data
// source are gone. It must therefore let go of the data source here.
TfrmQryDB::~TfrmQryDB() {
  grdResult->SetDataSource(nullptr);
  // A window freed without closing (its owner went first) keeps its history too.
  if (!historySaved_) {
    try {
      history_.Save(historyFile_);
    } catch (...) {
      // Nothing can be said from a destructor; the history file is left as it was.
    }
  }
}

// The flag keeps the destructor from writing the history a second time.
void TfrmQryDB::closeEvent(QCloseEvent* e) {
  if (!historySaved_) {
    qv::widgets::Guarded([&] { history_.Save(historyFile_); });
    historySaved_ = true;
  }
  Tfrm::closeEvent(e);
}

// Answering true swallows the key, so the editor does not act on it as well.
bool TfrmQryDB::eventFilter(QObject* watched, QEvent* e) {
  if (watched == mmSQL && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    // Other modifier bits, such as the keypad's, are masked out. The comparisons are exact, so
    // Ctrl+Shift+E does not run the statement.
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && k->key() == Qt::Key_E) {
      sBtnRunClick();
      return true;
    }
    if (mods == Qt::AltModifier && k->key() == Qt::Key_P) {
      sBtnPriorClick();
      return true;
    }
    if (mods == Qt::AltModifier && k->key() == Qt::Key_N) {
      sBtnNextClick();
      return true;
    }
  }
  return Tfrm::eventFilter(watched, e);
}

void TfrmQryDB::sBtnRunClick() {
  // A selection is run by itself. Qt separates its lines with U+2029 instead of a line feed, which
  // TdmQryDB::StatementText turns into blanks.
  const QString selected = mmSQL->textCursor().selectedText();
  const QString text = selected.isEmpty() ? mmSQL->toPlainText() : selected;
  qv::widgets::Guarded([&] {
    TdmQryDB::TRun run;
    {
      qv::widgets::BusyCursor busy;
      // The grid lets go of the rows of the statement before and is drawn empty at once, before
      // the statement runs (the window draws nothing while the engine works); it shows the rows
      // there are afterwards (none after a failure).
      grdResult->SetDataSource(nullptr);
      grdResult->viewport()->repaint();
      // Runs at the end of this block even when Run throws, so the grid is never left without its
      // data source.
      const auto thaw = qScopeGuard([this] { grdResult->SetDataSource(dm_->dsResult); });
      run = dm_->Run(text);
    }
    // Run leaves on blank text before it clears the old result, so the earlier rows show again.
    if (run.outcome == TdmQryDB::Outcome::Nothing) return;
    if (run.outcome == TdmQryDB::Outcome::Stopped) {
      ShowInfo(run.stopped);
      return;
    }
    // Set anew after each run, because editability belongs to the result: only a service user's
    // SELECT from one known table, with all its key columns shown, can be edited.
    grdResult->setEditTriggers(dm_->ResultEditable() ? QAbstractItemView::AllEditTriggers
                                                     : QAbstractItemView::NoEditTriggers);
    grdResult->resizeColumnsToContents();
    if (run.outcome == TdmQryDB::Outcome::Executed)
      ShowInfo(QString::number(run.rowsAffected) + QStringLiteral(" records affected."));
    // Reached only when Run did not throw and was not stopped. The text kept is the flattened one,
    // so a statement typed on two lines comes back on one. Add ignores a statement already held,
    // whatever its case.
    history_.Add(run.statement);
  });
}

void TfrmQryDB::sBtnPriorClick() {
  bool any = false;
  const QString s = history_.Prior(&any);
  // With an empty history the editor keeps what was typed. At the oldest entry Prior stays there
  // and gives it again.
  if (any) mmSQL->setPlainText(s);
}

// Past the newest entry Next answers an empty string, which clears the editor for a new statement.
// With 3 entries, a step from position 2 goes to 3 and gives the blank.
void TfrmQryDB::sBtnNextClick() { mmSQL->setPlainText(history_.Next()); }

void TfrmQryDB::LoadSqlFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    throw EQuorvelError(QStringLiteral("Cannot open file ") + fileName);
  // Reached only once the file is open, so a failure to open it leaves the editor's text alone.
  mmSQL->setPlainText(QString::fromUtf8(f.readAll()));
}

void TfrmQryDB::SaveSqlFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    throw EQuorvelError(QStringLiteral("Cannot create file ") + fileName);
  QString text = mmSQL->toPlainText();
  // The file ends with a line break, but an empty editor writes an empty file.
  if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  // QFile buffers what it writes, so a full disk may show only at the flush.
  if (f.write(text.toUtf8()) < 0 || !f.flush()) throw EQuorvelError(QStringLiteral("Cannot write file ") + fileName);
}

void TfrmQryDB::sBtnOpenClick() {
  QFileDialog dlg(this, QStringLiteral("Open SQL File"), QString(), kSqlFilter);
  dlg.setObjectName(QStringLiteral("dlgOpen"));
  dlg.setDefaultSuffix(QStringLiteral("sql"));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  qv::widgets::Guarded([&] { LoadSqlFile(dlg.selectedFiles().first()); });
}

void TfrmQryDB::sBtnSaveClick() {
  QFileDialog dlg(this, QStringLiteral("Save SQL File"), QString(), kSqlFilter);
  dlg.setObjectName(QStringLiteral("dlgSave"));
  // A name typed without an extension gets this one: "marks" becomes "marks.sql".
  dlg.setDefaultSuffix(QStringLiteral("sql"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  qv::widgets::Guarded([&] { SaveSqlFile(dlg.selectedFiles().first()); });
}

QString TfrmQryDB::SaveResult(const QString& chosenName, const QString& extension) {
  // The extension of the chosen type replaces the name's own: "list.txt" with "xlsx" gives
  // "list.xlsx" and format 3, its place in the list txt, tsv, csv, xlsx, xml.
  const TdmQryDB::TResultFile target = TdmQryDB::ResultFile(chosenName, extension);
  SqlQuery* result = dm_->Result();
  // There is no result before the first SELECT, nor after a statement that failed, was stopped or
  // returned no rows by nature, such as an UPDATE.
  if (!result) throw EQuorvelError(QStringLiteral("No result to save !"));
  // A CSV file starts with the UTF-8 mark, so a spreadsheet reads its Chinese script right.
  ExportDataSet(*result, target.fileName, target.format, chkBeginEndTag->isChecked(), chkHeader->isChecked(), nullptr,
                QStringConverter::Utf8, target.format == 2);
  return target.fileName;
}

void TfrmQryDB::btnSaveResultClick() {
  const QStringList filters = ResultFilters();
  QFileDialog dlg(this, QStringLiteral("Save Result"), QString(), filters.join(QStringLiteral(";;")));
  dlg.setObjectName(QStringLiteral("dlgSave"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // Matches the first filter, which is preselected; filterSelected is emitted only when the clerk
  // picks one.
  dlg.setDefaultSuffix(QStringLiteral("txt"));
  // The chosen file type gives the extension.
  connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& filter) {
    // In "MS Excel (*.xlsx)" the star is at index 10, so the text from 12 on is "xlsx)", and
    // dropping the bracket leaves "xlsx".
    const int star = filter.indexOf(QStringLiteral("*."));
    if (star >= 0) dlg.setDefaultSuffix(filter.mid(star + 2).chopped(1));
  });
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const QString filter = dlg.selectedNameFilter();
  const int star = filter.indexOf(QStringLiteral("*."));
  // Worked out again from the final filter, because SaveResult needs the extension itself and not
  // only the dialog's default. A filter without a pattern falls back to text.
  const QString ext = star >= 0 ? filter.mid(star + 2).chopped(1) : QStringLiteral("txt");
  qv::widgets::Guarded([&] { SaveResult(dlg.selectedFiles().first(), ext); });
}

