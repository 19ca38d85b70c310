/*
 * Shows the rows of a dataset in a modal window where the user searches by one column and picks
 * one or more rows. ShowLookupDialog opens the dataset, runs the window, puts a query's base SQL
 * back and looks for the chosen row or the one it came from. For a query each search rewrites the
 * SQL from baseSQL_, with a condition and an order on the current search expression, and reopens
 * it; other datasets are only moved with Locate. Rows are remembered as value lists and found
 * again by LocateByKeyValues. TLookupDialog keeps the last accepted result for its caller.
 */
#include "LookDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "SqlFuc.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "framework/Translat.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;
using qv::widgets::Guarded;

namespace {
const QString kSearchParam = QStringLiteral("LookupSearch");
const QString kDateMessage = QStringLiteral("Sorry, Date cannot be search.");

bool IsDateType(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

QString LabelCase(QString s) {
  bool start = true;
  for (QChar& c : s) {
    c = start ? c.toUpper() : c.toLower();
    start = c.isSpace();
  }
  return s;
}

// Splits at the commas that stand outside parentheses.
QStringList SplitColumns(const QString& s) {
  // A,F(B,C) gives A and F(B,C). The last piece is added after the loop, so an empty text still
  // gives one empty piece, which ParseSelectFields skips.
  QStringList out;
  int depth = 0, from = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == u'(') ++depth;
    else if (s[i] == u')') --depth;
    else if (s[i] == u',' && depth <= 0) {
      out << s.mid(from, i - from);
      from = i + 1;
    }
  }
  out << s.mid(from);
  return out;
}
}  // namespace

// Maps each selected column's output name to the expression behind it, as NAME=EXPRESSION in upper
// case: select s.name as sname, code from t gives SNAME=S.NAME and CODE=CODE. Text that does not
// start with SELECT gives an empty list, and the search then uses the bare field name.
QStringList ParseSelectFields(const QString& sql) {
  QString s = sql.toUpper().trimmed();
  s.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
  int start;
  if (s.startsWith(QStringLiteral("SELECT DISTINCT "))) start = 16;
  else if (s.startsWith(QStringLiteral("SELECT "))) start = 7;
  else return {};
  const int end = s.indexOf(QStringLiteral(" FROM "), start);
  QString cols = (end < 0 ? s.mid(start) : s.mid(start, end - start)).trimmed();
  while (cols.contains(QStringLiteral("  "))) cols.replace(QStringLiteral("  "), QStringLiteral(" "));
  cols.replace(QStringLiteral(" AS "), QStringLiteral(" "));
  cols.replace(QStringLiteral(", "), QStringLiteral(","));
  cols.replace(QStringLiteral(" ,"), QStringLiteral(","));
  cols.replace(QStringLiteral("( "), QStringLiteral("("));
  cols.replace(QStringLiteral(" )"), QStringLiteral(")"));
  if (cols == QStringLiteral("*")) return {};
  QStringList out;
  for (QString col : SplitColumns(cols)) {
    col = col.trimmed();
    if (col.isEmpty()) continue;
    QString expr = col, alias;
    const int blank = col.lastIndexOf(u' ');
    // A column ending in a parenthesis has no alias: UPPER(A) X splits into X and UPPER(A), while
    // F(A + B) stays whole.
    if (blank > 0 && !col.endsWith(u')')) {
      expr = col.left(blank).trimmed();
      alias = col.mid(blank + 1);
    } else {
      alias = col;
    }
    alias = alias.mid(alias.lastIndexOf(u'.') + 1);
    if (expr.startsWith(QStringLiteral("DISTINCT(")) && expr.endsWith(u')')) {
      // The nine characters of DISTINCT( and the closing parenthesis go: DISTINCT(S.CODE), 16
      // long, leaves the 6 of S.CODE, and without an alias its name becomes CODE.
      expr = expr.mid(9, expr.size() - 10).trimmed();
      if (blank <= 0 || col.endsWith(u')')) alias = expr.mid(expr.lastIndexOf(u'.') + 1);
    }
    out << alias + u'=' + expr;
  }
  return out;
}

QString EscapeLike(const QString& text) {
  QString out;
  out.reserve(text.size() + 4);
  for (QChar c : text) {
    // The backslash is escaped too, as it is the ESCAPE character of the condition: A_1% becomes
    // A\_1\%.
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out;
}

TLookupSearch BuildLookupSearch(const QString& expression, const QString& text, bool partial) {
  // No text gives an empty condition and pattern, so the whole list is shown.
  if (text.isEmpty()) return {};
  // Both sides are raised, Upper() in the SQL and toUpper here, so case does not matter: ab gives
  // AB%, or %AB% with a partial match.
  const QString pattern = (partial ? QStringLiteral("%") : QString()) + EscapeLike(text.toUpper()) + u'%';
  // The parameter is typed wider than any column: Firebird would otherwise give it the width of
  // the searched column and refuse a longer text ("string right truncation") instead of simply
  // finding nothing.
  return {QStringLiteral(" Upper(") + expression + QStringLiteral(")  LIKE CAST(:") + kSearchParam +
              QStringLiteral(" AS VARCHAR(%1)) ESCAPE '\\'").arg(MaxLookupPattern),
          pattern};
}

// Searches by as many columns as can be compared: nulls, columns missing in ds, non-data fields,
// memos, blobs and fields tagged 99 are passed over. CODE;NAME;YEAR with A1, null, 2020 is located
// by CODE;YEAR. Names and values pair by position, and the shorter list ends the matching. Returns
// false without moving when nothing usable is left.
bool LocateByKeyValues(Dataset& ds, const QString& fieldNames, const QVariantList& values, LocateOptions options) {
  const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
  QStringList use;
  QVariantList vals;
  for (int i = 0; i < names.size() && i < values.size(); ++i) {
    if (values[i].isNull()) continue;
    Field* f = ds.FindField(names[i].trimmed());
    if (!f || !f->IsDataField() || IsMemoType(f->DataType()) || f->IsBlob() || f->Tag == 99) continue;
    use << f->FieldName();
    vals << values[i];
  }
  if (use.isEmpty()) return false;
  return ds.Locate(use.join(u';'), vals.size() == 1 ? vals.first() : QVariant(vals), options);
}

// ---------------------------------------------------------------- the window

TfrmLookupDlg::TfrmLookupDlg(Dataset* dataset, const QList<TLookupColumn>& selected, QWidget* parent)
    : QDialog(parent), dataset_(dataset) {
  setObjectName(QStringLiteral("frmLookupDlg"));
  setWindowTitle(QStringLiteral("Lookup"));
  setMinimumSize(183, 338);
  lblSearchChr = new QLabel(QStringLiteral("&Search Characters"), this);
  edtSearchChr = new QLineEdit(this);
  edtSearchChr->setObjectName(QStringLiteral("edtSearchChr"));
  edtSearchChr->setMaxLength(MaxLookupText);
  lblSearchChr->setBuddy(edtSearchChr);
  lblSearchBy = new QLabel(QStringLiteral("Search &By"), this);
  cboSearchBy = new QComboBox(this);
  cboSearchBy->setObjectName(QStringLiteral("cboSearchBy"));
  lblSearchBy->setBuddy(cboSearchBy);
  source_ = new DataSource(dataset, this);
  grdLookup = new DBGrid(this);
  grdLookup->setObjectName(QStringLiteral("grdLookup"));
  grdLookup->SetEditing(false);
  grdLookup->AllowInsert = false;
  grdLookup->AllowDelete = false;
  grdLookup->setAlternatingRowColors(true);
  grdLookup->SetDataSource(source_);
  chkPartial = new QCheckBox(QStringLiteral("Partial Match"), this);
  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnUser1 = new QPushButton(this);
  btnUser2 = new QPushButton(this);
  btnUser1->hide();
  btnUser2->hide();
  lblPicked = new QLabel(this);
  lblPicked->setProperty("NoTranslate", true);  // composed in the language of the interface
  lblPicked->hide();

  auto* top = new QGridLayout;
  top->addWidget(lblSearchChr, 0, 0);
  top->addWidget(edtSearchChr, 0, 1);
  top->addWidget(lblSearchBy, 1, 0);
  top->addWidget(cboSearchBy, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkPartial);
  buttons->addWidget(lblPicked);
  buttons->addStretch();
  buttons->addWidget(btnUser1);
  buttons->addWidget(btnUser2);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addWidget(grdLookup, 1);
  lay->addLayout(buttons);

  // Columns: the given list, or every visible field.
  QList<TLookupColumn> cols = selected;
  if (cols.isEmpty() && dataset)
    for (int i = 0; i < dataset->FieldCount(); ++i) {
      const Field& f = dataset->Fields(i);
      if (!f.Visible) continue;
      // Widths get two characters of room and stop at 40: a display width of 10 gives 12, one of
      // 50 gives 40.
      cols.append({f.FieldName(), qMin(40, f.DisplayWidth() + 2), LabelCase(f.DisplayLabel().replace(u'_', u' '))});
    }
  grdLookup->SetColumns(cols);
  for (const TLookupColumn& c : cols) {
    Field* f = dataset ? dataset->FindField(c.field) : nullptr;
    // Only real data fields can be searched. The combo and searchFields_ are filled together, so
    // an index in one is valid in the other.
    if (!f || !f->IsDataField()) continue;
    cboSearchBy->addItem(c.title.isEmpty() ? c.field : c.title, f->FieldName());
    searchFields_ << f->FieldName();
  }
  // The column titles are the program's texts: shown in the language of the interface.
  qv::widgets::SetFixedItems(cboSearchBy);
  if (auto* q = qobject_cast<SqlQuery*>(dataset)) {
    baseSQL_ = q->SQL().trimmed();
    parsed_ = ParseSelectFields(baseSQL_);
  }

  connect(edtSearchChr, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtSearchChr->cursorPosition();
    // setText moves the cursor to the end, so it is put back; it does not emit textEdited, so this
    // handler is not entered again.
    if (t != t.toUpper()) {
      edtSearchChr->setText(t.toUpper());
      edtSearchChr->setCursorPosition(pos);
    }
    runSearch();
  });
  connect(cboSearchBy, &QComboBox::activated, this, [this](int i) { SelectSearchField(i); });
  // The switch starts the search over: SelectSearchField empties the text and reopens a query on
  // its full list.
  connect(chkPartial, &QCheckBox::clicked, this, [this] {
    SelectSearchField(cboSearchBy->currentIndex());
  });
  connect(btnOk, &QPushButton::clicked, this, &TfrmLookupDlg::Ok);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grdLookup, &QAbstractItemView::doubleClicked, this, [this] {
    // Ctrl-clicks toggle picks, so a quick pair of them must not close the window.
    if (MultiSelect && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) return;
    Ok();
  });
  connect(grdLookup, &QAbstractItemView::clicked, this, [this] {
    if (MultiSelect && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) TogglePick();
  });
  connect(grdLookup->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
    Field* f = grdLookup->ColumnField(col);
    const int i = f ? int(searchFields_.indexOf(f->FieldName())) : -1;
    if (i >= 0) SelectSearchField(i);
  });
  edtSearchChr->installEventFilter(this);
  grdLookup->installEventFilter(this);
}

TfrmLookupDlg::~TfrmLookupDlg() = default;

void TfrmLookupDlg::TakeBaseSQL() {
  if (auto* q = qobject_cast<SqlQuery*>(dataset_)) {
    baseSQL_ = q->SQL().trimmed();
    parsed_ = ParseSelectFields(baseSQL_);
  }
}

QStringList TfrmLookupDlg::FieldNames() const { return dataset_ ? dataset_->FieldNames() : QStringList(); }

QVariantList TfrmLookupDlg::currentValues() const {
  QVariantList v;
  if (!dataset_ || dataset_->IsEmpty()) return v;
  for (int i = 0; i < dataset_->FieldCount(); ++i) v << dataset_->Fields(i).Value();
  return v;
}

void TfrmLookupDlg::SelectSearchField(int index) {
  if (index < 0 || index >= searchFields_.size()) return;
  Guarded([&] { selectSearchField(index); });
}

void TfrmLookupDlg::selectSearchField(int index) {
  if (cboSearchBy->currentIndex() != index) cboSearchBy->setCurrentIndex(index);
  const QString name = searchFields_[index];
  expression_ = name;
  // An alias cannot stand in a WHERE clause, so the expression behind it is searched: SNAME=S.NAME
  // gives S.NAME. Taking everything after the first equals sign keeps any later one in the
  // expression.
  for (const QString& e : parsed_)
    if (e.section(u'=', 0, 0) == name.toUpper()) expression_ = e.section(u'=', 1);
  Field* f = dataset_->FindField(name);
  const bool date = f && IsDateType(f->DataType());
  // Read-only is also the sign for search() to do nothing, which keeps the message from being
  // searched for.
  edtSearchChr->setReadOnly(date);
  edtSearchChr->setText(date ? kDateMessage : QString());
  edtSearchChr->setFocus();
  condition_.clear();
  if (auto* q = qobject_cast<SqlQuery*>(dataset_)) {
    // Back to the whole list, ordered by the new search expression; the former condition is left
    // out.
    q->Close();
    q->SetSQL(AddWhereAndOrder(baseSQL_, QString(), expression_));
    q->Open();
  }
  // The search column comes first in the grid.
  for (int c = 0; c < grdLookup->ColumnCount(); ++c)
    if (Field* cf = grdLookup->ColumnField(c); cf && cf->FieldName() == name) {
      QHeaderView* h = grdLookup->horizontalHeader();
      h->moveSection(h->visualIndex(c), 0);
    }
}

void TfrmLookupDlg::SetSearchText(const QString& text) {
  edtSearchChr->setText(text.toUpper());
  runSearch();
}

void TfrmLookupDlg::runSearch() {
  // Runs on every key press: a database error is a message, never the end of the program.
  Guarded([this] { search(); });
}

// A query is narrowed to the matching rows; any other dataset keeps all its rows and only moves to
// a match, with a message when there is none.
void TfrmLookupDlg::search() {
  if (!dataset_ || edtSearchChr->isReadOnly()) return;
  const QString text = edtSearchChr->text();
  if (expression_.isEmpty() && !searchFields_.isEmpty()) expression_ = searchFields_.first();
  if (auto* q = qobject_cast<SqlQuery*>(dataset_)) {
    const TLookupSearch s = BuildLookupSearch(expression_, text, chkPartial->isChecked());
    condition_ = s.Condition;
    q->Close();
    q->SetSQL(AddWhereAndOrder(baseSQL_, condition_, expression_));
    q->SetParam(kSearchParam, s.Pattern);
    q->Open();
    return;
  }
  if (text.isEmpty()) return;
  const int i = cboSearchBy->currentIndex();
  if (i < 0) return;
  if (!dataset_->Locate(searchFields_[i], text, loCaseInsensitive | loPartialKey))
    ShowInfo(qv::widgets::CurrentDesignText(cboSearchBy) + u' ' + text + QStringLiteral(" Not Found !"));
}

void TfrmLookupDlg::TogglePick() {
  if (!MultiSelect || !dataset_ || dataset_->IsEmpty()) return;
  const QVariantList v = currentValues();
  // Rows are compared by their full values, not by position, so a pick survives later searches
  // that reopen the query; a second toggle removes it.
  const int at = int(picked_.indexOf(v));
  if (at >= 0) picked_.removeAt(at);
  else picked_ << v;
  updatePicked();
}

void TfrmLookupDlg::updatePicked() {
  lblPicked->setVisible(MultiSelect);
  // The count, then the first column of the rows picked, in the order they were picked.
  QStringList firsts;
  for (const QVariantList& row : picked_) firsts << row.value(0).toString().trimmed();
  const QString list = firsts.join(QStringLiteral(", "));
  QString text = TranslatedText(QStringLiteral("Picked: %1")).arg(picked_.size());
  if (!list.isEmpty())
    text += QStringLiteral(" (") + lblPicked->fontMetrics().elidedText(list, Qt::ElideRight, 260) + u')';
  lblPicked->setText(text);
  lblPicked->setToolTip(list);
}

void TfrmLookupDlg::Ok() {
  if (!dataset_ || dataset_->IsEmpty()) {
    reject();
    return;
  }
  // Without picks the current row becomes the single pick, so PickedRows serves both ways of
  // choosing.
  if (picked_.isEmpty()) picked_ << currentValues();
  accept();
}

void TfrmLookupDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Sizing and the first search belong to the first showing; a later show event must not reset the
  // user's search.
  if (shown_) return;
  shown_ = true;
  if (QScreen* s = screen()) {
    const QRect r = s->availableGeometry();
    setMaximumSize(r.width() - 16, r.height() - 16);
    // As wide as the list's columns, so that rows differing only in a right-hand column (a year,
    // a test number) do not look the same.
    int columns = 0;
    for (int c = 0; c < grdLookup->horizontalHeader()->count(); ++c)
      if (!grdLookup->isColumnHidden(c)) columns += grdLookup->horizontalHeader()->sectionSize(c);
    const QMargins m = layout()->contentsMargins();
    const int needed = columns + grdLookup->verticalHeader()->width() + 2 * grdLookup->frameWidth() +
                       grdLookup->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m.left() + m.right() + 4;
    // At least 350 and at most the screen less 16: on a screen 1000 wide, a window of 400 whose
    // columns need 500 becomes 500, and one needing 1200 becomes 984. The height is 60 percent of
    // the screen.
    resize(qMin(qMax(qMax(350, width()), needed), r.width() - 16), int(r.height() * 0.6));
    move(r.center() - rect().center());
  }
  updatePicked();
  if (OnInitDialog) {
    // Runs before the first search, so SQL set by the callback becomes the base that later
    // searches extend.
    OnInitDialog(*this);
    TakeBaseSQL();
  }
  // Read before SelectSearchField, which empties the edit. A preset such as AB? is searched as AB,
  // and Ok() is then called on the result.
  const QString preset = edtSearchChr->text();
  SelectSearchField(0);
  if (preset.endsWith(u'?')) {
    SetSearchText(preset.chopped(1));
    Ok();
  }
}

bool TfrmLookupDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  if (watched == edtSearchChr) {
    if (k->key() == Qt::Key_F9 && !searchFields_.isEmpty()) {
      // F9 goes round the search fields: with three of them index 2 leads to 0. The test for an
      // empty list also keeps the remainder from dividing by zero.
      SelectSearchField((cboSearchBy->currentIndex() + 1) % int(searchFields_.size()));
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Ok();
      return true;
    }
    if (k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Down) {
      grdLookup->setFocus();
      return true;
    }
  } else if (watched == grdLookup) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Ok();
      return true;
    }
    if (k->key() == Qt::Key_Space && MultiSelect) {
      TogglePick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Accepting, rejecting and closing all end in done, so OnCloseDialog runs for each; the bookmark
// undoes a move the callback makes in the dataset.
void TfrmLookupDlg::done(int r) {
  if (OnCloseDialog && dataset_) {
    const Dataset::Bookmark b = dataset_->GetBookmark();
    OnCloseDialog(*this);
    if (b && dataset_->BookmarkValid(b)) dataset_->GotoBookmark(b);
  }
  QDialog::done(r);
}

// ---------------------------------------------------------------- ShowLookupDialog

bool ShowLookupDialog(Dataset* dataset, const TLookupDialogOptions& options, QVariantList& values,
                      QStringList& fieldNames, QList<QVariantList>* picked) {
  if (!dataset) return false;
  // Where the dataset stood, to come back to.
  QStringList beforeNames;
  // Kept as values rather than a bookmark, because a query is closed and reopened before the row
  // is looked for again.
  QVariantList beforeValues;
  if (dataset->Active() && !dataset->IsEmpty()) {
    beforeNames = dataset->FieldNames();
    for (int i = 0; i < dataset->FieldCount(); ++i) beforeValues << dataset->Fields(i).Value();
  }
  if (dataset->Active()) {
    dataset->First();
    if (dataset->IsEmpty()) dataset->Refresh();
  } else {
    dataset->Open();
  }
  dataset->First();
  // An empty list has nothing to choose, unless the dialog has a button of its own to add one
  // ("+ New" of the comment lookups): a new school's first code is added there.
  if (dataset->IsEmpty() && options.User1Caption.isEmpty() && options.User2Caption.isEmpty()) {
    ShowInfo(QStringLiteral("No Record Found !") +
             (options.EmptyHint.isEmpty() ? QString() : QStringLiteral("\n\n") + options.EmptyHint));
    return false;
  }
  auto* query = qobject_cast<SqlQuery*>(dataset);
  const QString savedSQL = query ? query->SQL() : QString();
  const QVariant savedParam = query ? query->Param(kSearchParam) : QVariant();

  TfrmLookupDlg dlg(dataset, options.Selected);
  if (!options.Caption.isEmpty()) dlg.setWindowTitle(options.Caption);
  if (!options.CaptionKey.isEmpty()) dlg.setProperty("DictionaryKey", options.CaptionKey);
  dlg.MultiSelect = options.MultiSelect;
  dlg.OnInitDialog = options.OnInitDialog;
  dlg.OnCloseDialog = options.OnCloseDialog;
  dlg.btnUser1->setText(options.User1Caption);
  dlg.btnUser1->setVisible(!options.User1Caption.isEmpty());
  dlg.btnUser2->setText(options.User2Caption);
  dlg.btnUser2->setVisible(!options.User2Caption.isEmpty());
  QObject::connect(dlg.btnUser1, &QPushButton::clicked, &dlg, [&] {
    if (options.OnUserButton1Click) options.OnUserButton1Click(dlg);
    dlg.TakeBaseSQL();
  });
  QObject::connect(dlg.btnUser2, &QPushButton::clicked, &dlg, [&] {
    if (options.OnUserButton2Click) options.OnUserButton2Click(dlg);
    dlg.TakeBaseSQL();
  });
  bool ok = dlg.exec() == QDialog::Accepted;
  QList<QVariantList> rows;
  if (ok) {
    // values and fieldNames are written only on acceptance, so a cancel leaves the caller's lists
    // as they were; picked, when given, is emptied by a cancel.
    rows = dlg.PickedRows();
    fieldNames = dlg.FieldNames();
    values = rows.value(0);
    ok = !rows.isEmpty();  // OK on a list left empty chooses nothing
  }
  if (picked) *picked = rows;
  // Back on the base SQL, on the chosen row or the one current before.
  if (query) {
    const bool wasOpen = query->Active();
    query->Close();
    // The window's base SQL wins over the one saved before, so a statement set by OnInitDialog
    // stays in force; savedSQL serves only when the base is empty.
    query->SetSQL(dlg.BaseSQL().isEmpty() ? savedSQL : dlg.BaseSQL());
    query->SetParam(kSearchParam, savedParam);
    if (wasOpen) query->Open();
  }
  // The reopened list may hold more rows than the searched one, so the row is found again by its
  // values.
  if (ok) LocateByKeyValues(*dataset, fieldNames.join(u';'), values);
  else if (!beforeNames.isEmpty()) LocateByKeyValues(*dataset, beforeNames.join(u';'), beforeValues);
  return ok;
}

// ---------------------------------------------------------------- TLookupDialog

TLookupDialog::TLookupDialog(QObject* owner) : QObject(owner) {}

void TLookupDialog::SetLookupTable(Dataset* table) { table_ = table; }

bool TLookupDialog::Execute() {
  if (!table_) {
    ShowError(QStringLiteral("No lookup table specified !"));
    return false;
  }
  const TLookupDialogOptions o = DialogOptions(MultiSelect);
  QVariantList values;
  QStringList names;
  QList<QVariantList> picked;
  const bool ok = ShowLookupDialog(table_, o, values, names, &picked);
  // A cancelled dialog leaves the results of the last accepted one in place.
  if (ok) {
    values_ = values;
    fieldNames_ = names;
    picked_ = picked;
  }
  return ok;
}

QVariant TLookupDialog::Value(const QString& fieldName) const {
  // Answers from the first picked row, with names compared without regard to case; an unknown name
  // gives an invalid QVariant.
  for (int i = 0; i < fieldNames_.size(); ++i)
    if (fieldNames_[i].compare(fieldName, Qt::CaseInsensitive) == 0) return values_.value(i);
  return {};
}

QVariantList TLookupDialog::PickedValues(const QString& fieldName) const {
  QVariantList out;
  int at = -1;
  for (int i = 0; i < fieldNames_.size(); ++i)
    if (fieldNames_[i].compare(fieldName, Qt::CaseInsensitive) == 0) at = i;
  // The column is looked up once, then each picked row gives one value, in the order of picking;
  // an unknown column gives an empty list.
  if (at < 0) return out;
  for (const QVariantList& row : picked_) out << row.value(at);
  return out;
}

bool TLookupDialog::Synchronize(Dataset& dataset, LocateOptions options) {
  // Only columns the destination also has take part, so the two tables need not have the same
  // layout. The values are those of the first picked row.
  if (!LocateByKeyValues(dataset, fieldNames_.join(u';'), values_, options)) {
    ShowInfo(QStringLiteral("Unable to synchronize ! Record not found in destination table."));
    return false;
  }
  return true;
}
