/*
 * Runs a code edit whose text stands for one row of a lookup dataset, keeping that row's names and
 * values in parallel lists. Typing sets unchecked_ and drops the held row; leaving the focus while
 * ValidateOnExit is on, or the field link asking for its data, then sends the text through
 * ValidateText, which reads the row again with FetchRecord. A row chosen in the dialog fills the
 * same lists and needs no check. The link's callbacks move text between the edit and a bound
 * field; two free functions wrap the control for grid cells and described codes.
 */
#include "LookCboDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include "platform/core/Errors.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "General.h"
#include "SqlFuc.h"
#include "platform/data/SqlDataset.h"

namespace {
// A lookup's check is running while the focus leaves it.
bool leavingFocus = false;
}  // namespace

TLookupComboDlg::TLookupComboDlg(QWidget* parent) : QWidget(parent) {
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("edit"));
  button_ = new QToolButton(this);
  button_->setText(QStringLiteral("..."));
  // Without this a click on the button would move the focus out of the edit and start the exit
  // check on a half-typed code.
  button_->setFocusPolicy(Qt::NoFocus);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(edit_, 1);
  lay->addWidget(button_);
  setFocusProxy(edit_);
  link_ = new qv::widgets::FieldLink(edit_);
  link_->OnDataChange = [this] {
    Field* f = link_->GetField();
    const QString t = f ? f->Text() : QString();
    // The row is read again only when the text differs or no row is held, so repeated notices for
    // a code whose row is held cost no query.
    if (t != edit_->text() || !HasRecord()) AssignText(t);
  };
  link_->OnUpdateData = [this] {
    Field* f = link_->GetField();
    if (!f || ReadOnly() || f->ReadOnly) return;
    // Abort leaves the update before the field is touched, so a refused code stays in the edit and
    // does not reach the field.
    if (unchecked_ && !ValidateText()) Abort();
    f->SetText(edit_->text());
  };
  link_->OnStateChange = [this] { updateButton(); };
  edit_->installEventFilter(this);
  connect(button_, &QToolButton::clicked, this, [this] { DropDown(); });
}

void TLookupComboDlg::SetText(const QString& text) { AssignText(text); }

void TLookupComboDlg::AssignText(const QString& text) {
  edit_->setText(text);
  // The old row has to go first, because FetchRecord returns at once while a row is held.
  ClearRecord();
  FetchRecord();
  unchecked_ = false;
}

void TLookupComboDlg::ClearRecord() {
  names_.clear();
  values_.clear();
}

bool TLookupComboDlg::LookupFieldValue(const QString& fieldName, QVariant& value) const {
  // The value is left untouched when no row is held or the column is unknown; the short overload
  // then returns an invalid QVariant.
  if (!HasRecord()) return false;
  for (int i = 0; i < names_.size(); ++i)
    if (names_[i].compare(fieldName, Qt::CaseInsensitive) == 0) {
      value = values_.value(i);
      return true;
    }
  return false;
}

QVariant TLookupComboDlg::LookupFieldValue(const QString& fieldName) const {
  QVariant v;
  LookupFieldValue(fieldName, v);
  return v;
}

bool TLookupComboDlg::ReadOnly() const {
  Field* f = link_->GetField();
  return edit_->isReadOnly() || (f && (f->ReadOnly || (link_->DataSet() && link_->DataSet()->ReadOnly())));
}

void TLookupComboDlg::SetReadOnly(bool on) {
  edit_->setReadOnly(on);
  updateButton();
}

void TLookupComboDlg::updateButton() { button_->setVisible(!ReadOnly()); }

FieldType TLookupComboDlg::valueType() const {
  if (Field* f = link_->GetField()) return f->DataType();
  return UnboundFieldType;
}

// Each normal return emits Changed, also without a row, so listeners can clear what they show.
// Text that cannot be converted to the field's type, or a read that fails, counts as having no
// row.
void TLookupComboDlg::FetchRecord() {
  const QString text = edit_->text();
  if (text.isEmpty()) {
    ClearRecord();
    Q_EMIT Changed();
    return;
  }
  if (HasRecord() || !table_ || LookupField.isEmpty()) {
    Q_EMIT Changed();
    return;
  }
  QVariant value;
  try {
    value = TextToVariant(text, valueType());
  } catch (const std::exception&) {
    Q_EMIT Changed();
    return;
  }
  // The column name becomes part of the SQL text, where no parameter can stand, so it goes through
  // CheckIdentifier; the code itself is bound.
  const QString field = SqlDataset::CheckIdentifier(LookupField);
  try {
    if (auto* q = qobject_cast<SqlQuery*>(table_.data()); q && q->Connection()) {
      // A second query reads the row, so the lookup query keeps its SQL, its position and its open
      // rows.
      SqlQuery tmp;
      tmp.SetConnection(q->Connection());
      tmp.SetSQL(AddWhereAndOrder(q->SQL(), field + QStringLiteral("=:LookupCode"), QString()));
      // The query's own parameters keep their values.
      static const QRegularExpression rx(QStringLiteral(R"(:([A-Za-z_][A-Za-z0-9_$]*))"));
      for (auto it = rx.globalMatch(q->SQL()); it.hasNext();) {
        const QString name = it.next().captured(1);
        tmp.SetParam(name, q->Param(name));
      }
      // Set last, so that the typed code wins even if the copied names include LookupCode.
      tmp.SetParam(QStringLiteral("LookupCode"), value);
      tmp.Open();
      if (!tmp.IsEmpty()) {
        names_ = tmp.FieldNames();
        for (int i = 0; i < tmp.FieldCount(); ++i) values_ << tmp.Fields(i).Value();
      }
    } else if (auto* t = qobject_cast<SqlTable*>(table_.data()); t && t->Connection()) {
      QSqlQuery r = t->Connection()->Execute(QStringLiteral("SELECT * FROM ") + t->TableName() +
                                                 QStringLiteral(" WHERE ") + field + QStringLiteral("=?"),
                                             {value});
      if (r.next()) {
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i) {
          names_ << rec.fieldName(i);
          values_ << rec.value(i);
        }
      }
    } else if (table_->Active()) {
      // An in-memory lookup table: its own rows, its position kept.
      const Dataset::Bookmark b = table_->GetBookmark();
      if (table_->Locate(LookupField, value)) {
        names_ = table_->FieldNames();
        for (int i = 0; i < table_->FieldCount(); ++i) values_ << table_->Fields(i).Value();
      }
      if (b && table_->BookmarkValid(b)) table_->GotoBookmark(b);
    }
  } catch (const std::exception&) {
    ClearRecord();
  }
  Q_EMIT Changed();
}

bool TLookupComboDlg::ValidateText() {
  if (!table_ || LookupField.isEmpty()) {
    ShowError(QStringLiteral("No lookup table/lookup field specified !"));
    return false;
  }
  if (!Validation) {
    unchecked_ = false;
    return true;
  }
  Field* f = link_->GetField();
  const bool required = f ? f->Required : UnboundRequired;
  const QString label = f ? f->DisplayLabel() : UnboundDisplayLabel;
  const FieldType type = valueType();
  const QString text = edit_->text();
  QString error;
  if (!text.trimmed().isEmpty()) {
    bool ok = true;
    if (IsIntegerType(type) || type == FieldType::Boolean) {
      text.trimmed().toLongLong(&ok);
      if (!ok) error = text + QStringLiteral(" Is Not a Valid Integer Value !");
    } else if (IsFloatType(type)) {
      QLocale().toDouble(text.trimmed(), &ok);
      // Text the current locale refuses gets a second try in C notation: where the comma is the
      // decimal sign, 1,5 passes above and 1.5 passes here.
      if (!ok) text.trimmed().toDouble(&ok);
      if (!ok) error = text + QStringLiteral(" Is Not a Valid Floating Point Value !");
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
      QDate d;
      if (!TryStrToDate(text.trimmed(), d)) error = text + QStringLiteral(" Is Not a Valid Date !");
    }
    if (error.isEmpty()) {
      // Clearing first forces a fresh read, even when a row for this text is already held.
      ClearRecord();
      FetchRecord();
      if (!HasRecord()) {
        error = (NotFoundLabel.isEmpty() ? label : NotFoundLabel) + u' ' + text + QStringLiteral(" Not Found !");
        if (!NotFoundHint.isEmpty()) error += u'\n' + NotFoundHint;
      }
    }
  } else if (required) {
    error = label + QStringLiteral(" Must Have Value !");
  }
  if (!error.isEmpty()) {
    ShowError(error);
    edit_->selectAll();
    // While the focus is leaving, it is taken back once the change is over (the event filter);
    // taking it back in the middle of the change started a tug of war with the control that was
    // getting it (a grid that refused its own row), without end.
    if (!leavingFocus) edit_->setFocus();
    edit_->setModified(true);
    // Keeps the text marked, so the next exit or update checks it again instead of letting it
    // through.
    unchecked_ = true;
    return false;
  }
  unchecked_ = false;
  return true;
}

// Filters single keys only: for an unbound integer, 1-2 gets through here and is refused by
// ValidateText as a whole.
bool TLookupComboDlg::acceptsChar(QChar c) const {
  if (link_->GetField()) return true;  // the bound field converts the text itself
  const FieldType t = UnboundFieldType;
  if (IsTextType(t)) return true;
  if (IsIntegerType(t)) return c.isDigit() || c == u'+' || c == u'-';
  if (t == FieldType::Boolean) return c == u'0' || c == u'1';
  if (IsFloatType(t))
    return c.isDigit() || c == u'+' || c == u'-' || c == u'E' || c == u'e' || c == QLocale().decimalPoint().at(0);
  if (t == FieldType::Date || t == FieldType::DateTime) return c.isDigit() || c == u'/';
  if (t == FieldType::Time) return c.isDigit() || c == u':';
  return true;
}

bool TLookupComboDlg::DropDown() {
  if (!table_ || LookupField.isEmpty()) {
    ShowError(QStringLiteral("No lookup table/lookup field specified !"));
    return false;
  }
  // dialogOpen_ stops a second dialog from opening over the first, and keeps the exit check quiet
  // while the dialog holds the focus.
  if (ReadOnly() || dialogOpen_) return false;
  if (OnDropDown) OnDropDown();
  BeforeDropDown();
  Dataset* bound = link_->DataSet();
  // A bound dataset must be in edit state before the choice is made; if it refuses, no dialog
  // opens and OnCloseUp does not run.
  if (bound && !link_->Edit()) return false;
  TLookupDialogOptions o = DialogOptions();
  o.EmptyHint = EmptyHint();
  QVariantList values;
  QStringList names;
  dialogOpen_ = true;
  const bool chosen = ShowLookupDialog(table_, o, values, names);
  dialogOpen_ = false;
  if (chosen) {
    names_ = names;
    values_ = values;
    edit_->setText(LookupFieldValue(LookupField).toString());
    edit_->setModified(true);
    link_->Modified = true;
    unchecked_ = false;
    Q_EMIT Changed();
  }
  if (OnCloseUp) OnCloseUp(*this, bound, chosen);
  edit_->end(false);
  return chosen;
}

bool TLookupComboDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched != edit_) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      // Escape drops the pending check, so the focus can leave without a message; the key itself
      // travels on to the edit.
      unchecked_ = false;
      return false;
    }
    if ((k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) || k->key() == Qt::Key_F4) {
      DropDown();
      return true;
    }
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint() && !edit_->isReadOnly()) {
      if (!acceptsChar(t.at(0))) {
        QApplication::beep();
        return true;
      }
      // When the dataset refuses to go into edit, the key is swallowed, so the text does not drift
      // from the field.
      if (link_->DataSet() && !link_->Edit()) return true;
      unchecked_ = true;
      link_->Modified = true;
      ClearRecord();
    } else if ((k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) && !edit_->isReadOnly()) {
      if (link_->DataSet() && !link_->Edit()) return true;
      unchecked_ = true;
      link_->Modified = true;
      ClearRecord();
    }
  } else if (e->type() == QEvent::FocusIn) {
    // 32767 is QLineEdit's own default, so a limit set by a module is kept; a lookup column of
    // size 10 otherwise limits the edit to 10.
    if (table_ && table_->Active() && edit_->maxLength() == 32767 && !LookupField.isEmpty())
      if (Field* f = table_->FindField(LookupField); f && f->Size() > 0) edit_->setMaxLength(f->Size());
  } else if (e->type() == QEvent::FocusOut && !dialogOpen_ && ValidateOnExit) {
    leavingFocus = true;
    const bool valid = !unchecked_ || ValidateText();
    leavingFocus = false;
    if (!valid) {
      // The zero timer runs once the current focus change is finished; the return below skips the
      // commit, so the refused code is not written.
      QTimer::singleShot(0, edit_, [this] { edit_->setFocus(); });
      return false;
    }
    if (link_->GetField() && link_->Modified) link_->Commit();
  }
  return QWidget::eventFilter(watched, e);
}

qv::widgets::DBGrid::CellEditor LookupCellEditor(std::function<TLookupComboDlg*(QWidget* parent)> make,
                                                 bool checkKnown) {
  qv::widgets::DBGrid::CellEditor ed;
  ed.create = [make = std::move(make)](QWidget* parent) -> QWidget* {
    TLookupComboDlg* c = make(parent);
    c->ValidateOnExit = false;
    c->setFocusProxy(c->Edit());
    return c;
  };
  // Sets the edit directly, so opening a cell reads no row; with checkKnown the row is read when
  // the text is taken back.
  ed.setText = [](QWidget* editor, const QString& text) {
    if (auto* c = qobject_cast<TLookupComboDlg*>(editor)) c->Edit()->setText(text);
  };
  ed.text = [checkKnown](QWidget* editor) -> QString {
    auto* c = qobject_cast<TLookupComboDlg*>(editor);
    if (!c) return {};
    const QString text = c->Text().trimmed().toUpper();
    // Said once: the code stays in its cell to be mended, and is not asked about again while it
    // is the same (the grid keeps to that).
    if (checkKnown && !text.isEmpty() && !c->ValidateText()) Abort();
    return text;
  };
  return ed;
}

QHBoxLayout* DescribedLookup(TLookupComboDlg* code, qv::widgets::DBEdit* desc) {
  const QFontMetrics fm(code->font());
  // With a W 10 pixels wide and a button hint of 24, the code edit stops at 80 + 24 + 12 = 116
  // pixels; the description takes the rest.
  code->setMaximumWidth(fm.horizontalAdvance(QLatin1Char('W')) * 8 + code->Button()->sizeHint().width() + 12);
  desc->setReadOnly(true);
  desc->setFocusPolicy(Qt::NoFocus);
  qv::widgets::SetTag(desc, 99);
  desc->setMinimumWidth(fm.averageCharWidth() * 16);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(code);
  row->addWidget(desc, 1);
  return row;
}
