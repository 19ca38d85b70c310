#include "DBEdits.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDoubleValidator>
#include <QFile>
#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <utility>

#include "platform/data/ValueMessage.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Translatable.h"

namespace qv::widgets {

namespace {
bool isBlobType(FieldType t) {
  return t == FieldType::Blob || t == FieldType::Graphic || t == FieldType::Bytes || t == FieldType::VarBytes;
}

QString keptDigits(const QString& text) {
  QString d;
  for (QChar c : text)
    if (c.isDigit()) d += c;
  return d;
}

// A small calendar page for the date edits' button, drawn in the palette's colours.
QIcon calendarIcon(const QPalette& pal) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(pal.color(QPalette::Text));
  p.setBrush(pal.color(QPalette::Base));
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, pal.color(QPalette::Highlight));
  for (int y = 8; y <= 12; y += 3)
    for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
  return QIcon(pm);
}
}  // namespace

// ----- DateInput ----------------------------------------------------------------------------------

namespace {
// A date edit is never narrower than a whole date beside its calendar button, so a row squeezed by
// longer texts (a language switch) cannot cut the date short: a line edit's own least width holds
// one widest character besides its margins and buttons, a whole date instead, with the cursor.
void keepWholeDate(QLineEdit* edit) {
  // (A grid's cell editor takes the cell's width.)
  for (QWidget* p = edit->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p)) return;
  const QFontMetrics fm = edit->fontMetrics();
  const int hint = edit->QLineEdit::minimumSizeHint().width();
  edit->setMinimumWidth(std::max(hint, hint - fm.maxWidth() + fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 6));
}
}  // namespace

DateInput::DateInput(QLineEdit* edit) : QObject(edit), edit_(edit) {
  edit_->setInputMask(QStringLiteral("00/00/0000;_"));
  button_ = edit_->addAction(calendarIcon(edit_->palette()), QLineEdit::TrailingPosition);
  button_->setObjectName(QStringLiteral("actCalendar"));
  button_->setToolTip(QStringLiteral("Calendar"));
  connect(button_, &QAction::triggered, this, &DateInput::ShowCalendar);
  edit_->installEventFilter(this);
  // A letter typed where the mask takes a digit leaves the date as it was there: told when the
  // date is stored, as a refused key of any picture is.
  connect(edit_, &QLineEdit::inputRejected, this, [this] {
    if (!printableKey_) return;
    refused_ = true;
    QApplication::beep();
  });
}

QString DateInput::RefusedMessage(const QString& label) const {
  return RefusedKeyMessage(label, QStringLiteral("digits only"), edit_->text());
}

QString DateInput::Format(const QDate& date) {
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool DateInput::Parse(const QString& text, QDate& date) {
  date = QDate();
  const QString digits = keptDigits(text);
  if (digits.isEmpty()) return true;
  // "15/03/1980" (a short day or month as typed before a slash: "1/3/1980"), or "15031980".
  static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
  QString t = text;
  t.remove(u'_').remove(u' ');
  int d = 0, m = 0, y = 0;
  if (const auto match = slashed.match(t); match.hasMatch()) {
    d = match.captured(1).toInt();
    m = match.captured(2).toInt();
    y = match.captured(3).toInt();
  } else if (digits.size() == 8 && t == digits) {
    d = digits.left(2).toInt();
    m = digits.mid(2, 2).toInt();
    y = digits.mid(4).toInt();
  } else {
    return false;
  }
  if (y < 1) return false;
  date = QDate(y, m, d);
  return date.isValid();
}

namespace {
std::function<QDate()>& TodayFunction() {
  static std::function<QDate()> today;
  return today;
}
}  // namespace

void DateInput::SetToday(std::function<QDate()> today) { TodayFunction() = std::move(today); }

QDate DateInput::Today() {
  const QDate d = TodayFunction() ? TodayFunction()() : QDate();
  return d.isValid() ? d : QDate::currentDate();
}

void DateInput::ShowCalendar() {
  if (edit_->isReadOnly() || !edit_->isEnabled()) return;
  if (!calendar_) {
    calendar_ = new QCalendarWidget(edit_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
      calendar_->hide();
      edit_->setFocus(Qt::PopupFocusReason);
      Q_EMIT Picked(d);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
      if (!calendar_->isVisible()) return;
      calendar_->hide();
      edit_->setFocus(Qt::PopupFocusReason);
      Q_EMIT Picked(d);
    });
  }
  QDate start;
  if (!Parse(edit_->text(), start) || !start.isValid()) start = Today();
  calendar_->setSelectedDate(start);
  calendar_->setCurrentPage(start.year(), start.month());
  calendar_->adjustSize();
  // Below the edit, or above it when the screen ends first.
  QPoint at = edit_->mapToGlobal(QPoint(0, edit_->height()));
  if (const QScreen* screen = edit_->screen()) {
    const QRect avail = screen->availableGeometry();
    if (at.y() + calendar_->height() > avail.bottom()) at.setY(edit_->mapToGlobal(QPoint(0, 0)).y() - calendar_->height());
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - calendar_->width())));
  }
  calendar_->move(at);
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

bool DateInput::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_) {
    if (e->type() == QEvent::Polish || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
      keepWholeDate(edit_);
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && k->modifiers().testFlag(Qt::AltModifier))) {
        ShowCalendar();
        return true;
      }
      // The date's own stroke, typed where the mask has put one already, is no refusal.
      printableKey_ = !k->text().isEmpty() && k->text().at(0).isPrint() && k->text() != u"/";
      // A stroke after one digit of the day or month ends that part there ("2/1/2026"): what the
      // part held after the cursor is taken out, so no digit of the date shown stays in it.
      if (k->text() == u"/" && !edit_->isReadOnly() && !edit_->hasSelectedText()) {
        const int pos = edit_->cursorPosition();
        if (pos == 1 || pos == 4) {
          edit_->setSelection(pos, 1);
          edit_->del();
          edit_->setCursorPosition(pos + 2);
          return true;
        }
      }
      if (refused_ && MendsRefusedText(edit_, k)) refused_ = false;
    } else if (e->type() == QEvent::MouseButtonPress) {
      // A click into an empty date starts typing at the day, wherever it lands.
      if (keptDigits(edit_->text()).isEmpty()) {
        QMetaObject::invokeMethod(
            edit_, [e = edit_] { if (keptDigits(e->text()).isEmpty()) e->setCursorPosition(0); }, Qt::QueuedConnection);
      }
    }
  }
  return QObject::eventFilter(watched, e);
}

// ----- DateEdit -----------------------------------------------------------------------------------

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent), input_(new DateInput(this)) {
  connect(input_, &DateInput::Picked, this, [this](const QDate& d) {
    setDate(d);
    Q_EMIT editingFinished();
  });
}

QDate DateEdit::date() const {
  QDate d;
  return DateInput::Parse(text(), d) ? d : QDate();
}

bool DateEdit::IsValid() const {
  QDate d;
  return DateInput::Parse(text(), d);
}

// ----- DBEdit -----------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) { init(); }

DBEdit::DBEdit(DataSource* source, const QString& field, QWidget* parent) : DBEdit(parent) {
  link_->SetDataSource(source);
  link_->SetDataField(field);
}

void DBEdit::init() {
  link_->OnDataChange = [this] {
    // Loaded anew: a key refused in the text typed before no longer matters.
    ClearRefusal();
    loading_ = true;
    Field* f = link_->GetField();
    ApplyField(f);
    setText(f && link_->Active() && !link_->DataSet()->IsEmpty() ? FieldText(f) : QString());
    if (f && link_->Editing() && link_->DataSet()->State() == DataSetState::Insert && f->IsNull()) setText({});
    // A text longer than the box shows its start (a name after its save, the next row's name),
    // not the end where the cursor of a new text goes; entered, it is typed at the end as before.
    showsStart_ = !hasFocus();
    if (showsStart_) setCursorPosition(0);
    loading_ = false;
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  link_->OnUpdateData = [this] {
    Field* f = link_->GetField();
    if (!f) return;
    // A typed key the picture refused left a text that is not what was typed: not stored.
    if (const PictureValidator* v = RefusedPicture(this)) throw EQuorvelError(v->RefusedMessage(f->DisplayLabel(), text()));
    StoreText(f);
  };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->Editing()) {
      // The edit (or the new row of an empty dataset) begins with what was typed, where it was
      // typed: the text and the cursor stay.
      const QString typed = text();
      const int cursor = cursorPosition();
      if (!link_->Edit()) {
        link_->OnDataChange();
        return;
      }
      loading_ = true;
      if (text() != typed) setText(typed);
      setCursorPosition(cursor);
      loading_ = false;
    }
    link_->Modified = true;
  });
  setReadOnly(true);
}

void DBEdit::ApplyField(Field* f) {
  if (!f) return;
  if (IsTextType(f->DataType()) && f->Size() > 0) setMaxLength(f->Size());
}

void DBEdit::ClearRefusal() {
  if (auto* v = qobject_cast<PictureValidator*>(const_cast<QValidator*>(validator()))) v->ClearRefused();
}

QString DBEdit::FieldText(Field* f) const { return hasFocus() ? f->Text() : f->DisplayText(); }

void DBEdit::StoreText(Field* f) { f->SetText(text()); }

void DBEdit::SetPicture(const QString& mask) {
  picture_ = mask;
  setValidator(mask.isEmpty() ? nullptr : new PictureValidator(mask, this));
}

void DBEdit::focusInEvent(QFocusEvent* e) {
  // Entered: the field's edit text to type over, when it differs from the text shown.
  Field* f = link_->GetField();
  if (f && !link_->Modified && link_->Active() && !link_->DataSet()->IsEmpty() && text() != FieldText(f)) link_->OnDataChange();
  if (std::exchange(showsStart_, false) && e->reason() != Qt::MouseFocusReason) end(false);
  QLineEdit::focusInEvent(e);
}

void DBEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // Left without a text of its own: the field's display text again.
  if (Field* f = link_->GetField(); f && !link_->Modified && link_->Active() && !link_->DataSet()->IsEmpty() &&
                                    text() != FieldText(f))
    link_->OnDataChange();
  // The edit that takes the focus back from a refused text keeps it: another edit holding a text
  // of its own loses the focus to it without checking its text then (each taking the focus back
  // from the other ran without end, until the program died).
  static bool takingBack = false;
  if (takingBack) return;
  if (link_->Modified && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
    if (!link_->Commit()) {
      takingBack = true;
      setFocus();
      takingBack = false;
      selectAll();
    }
  }
}

void DBEdit::keyPressEvent(QKeyEvent* e) {
  // Esc takes back what was typed into this field.
  if (e->key() == Qt::Key_Escape && link_->Modified) {
    link_->OnDataChange();
    link_->Modified = false;
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// ----- DBNumberEdit ------------------------------------------------------------------------------

DBNumberEdit::DBNumberEdit(QWidget* parent) : DBEdit(parent) { setAlignment(Qt::AlignRight); }

void DBNumberEdit::focusInEvent(QFocusEvent* e) {
  DBEdit::focusInEvent(e);
  clickedIn_ = e->reason() == Qt::MouseFocusReason;
}

void DBNumberEdit::mouseReleaseEvent(QMouseEvent* e) {
  DBEdit::mouseReleaseEvent(e);
  // The click that brought the focus selects the number, unless it dragged a selection of its own.
  if (std::exchange(clickedIn_, false) && !hasSelectedText()) selectAll();
}

void DBNumberEdit::ApplyField(Field* f) {
  if (!f || !Picture().isEmpty()) return;
  if (IsIntegerType(f->DataType()))
    setValidator(new QIntValidator(this));
  else if (IsFloatType(f->DataType())) {
    auto* v = new QDoubleValidator(this);
    v->setLocale(QLocale::c());
    v->setNotation(QDoubleValidator::StandardNotation);
    setValidator(v);
  }
}

// ----- DBDateEdit -------------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent), input_(new DateInput(this)) {
  // As wide as a date and the calendar button, not the whole row of a form.
  setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 24 + 24);
  // A day picked in the calendar is written at once.
  connect(input_, &DateInput::Picked, this, [this](const QDate& d) {
    const bool bound = link_->GetField();
    if (bound && !link_->BeginChange()) return;
    setText(DateInput::Format(d));
    if (!bound) return;
    link_->Modified = true;
    link_->Commit();
  });
}

QString DBDateEdit::FieldText(Field* f) const { return DateInput::Format(f->AsDate()); }

void DBDateEdit::StoreText(Field* f) {
  if (input_->Refused()) throw EQuorvelError(input_->RefusedMessage(f->DisplayLabel()));
  QDate d;
  if (!DateInput::Parse(text(), d)) throw EQuorvelError(InvalidValueMessage(text(), QStringLiteral("date"), f->DisplayLabel()));
  f->SetValue(d.isValid() ? QVariant(d) : QVariant());
}

QDate DBDateEdit::Value() const {
  QDate d;
  return DateInput::Parse(text(), d) ? d : QDate();
}

void DBDateEdit::SetValue(const QDate& d) {
  if (link_->GetField() && !link_->BeginChange()) return;
  setText(DateInput::Format(d));
  if (link_->GetField()) link_->Modified = true;
}

// ----- DBTimeEdit -------------------------------------------------------------------------------

DBTimeEdit::DBTimeEdit(QWidget* parent) : DBEdit(parent) {
  setInputMask(QStringLiteral("00:00;_"));
  setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 24);
}

namespace {
// The time of a typed "HH:mm": true with a null time for an empty text.
bool parseTime(const QString& text, QTime& t) {
  t = QTime();
  const QString digits = keptDigits(text);
  if (digits.isEmpty()) return true;
  static const QRegularExpression hm(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
  QString s = text;
  s.remove(u'_').remove(u' ');
  const auto m = hm.match(s);
  if (!m.hasMatch()) return false;
  t = QTime(m.captured(1).toInt(), m.captured(2).toInt());
  return t.isValid();
}
}  // namespace

QString DBTimeEdit::FieldText(Field* f) const {
  const QTime t = f->AsTime();
  return t.isValid() && !f->IsNull() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

void DBTimeEdit::StoreText(Field* f) {
  QTime t;
  if (!parseTime(text(), t)) throw EQuorvelError(InvalidValueMessage(text(), QStringLiteral("time"), f->DisplayLabel()));
  f->SetValue(t.isValid() ? QVariant(t) : QVariant());
}

QTime DBTimeEdit::Value() const {
  QTime t;
  return parseTime(text(), t) ? t : QTime();
}

// ----- DBComboBox -------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this)) {
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    int idx = -1;
    if (f && link_->Active() && !f->IsNull()) {
      if (values_.isEmpty()) {
        idx = FindDesignText(this, f->Text());
      } else {
        for (int i = 0; i < values_.size(); ++i)
          if (values_[i].toString() == f->Value().toString()) idx = i;
      }
    }
    setCurrentIndex(idx);
    showPlaceholder();
    loading_ = false;
  };
  link_->OnStateChange = [this] { setEnabled(link_->CanModify() || !link_->GetField()); };
  link_->OnUpdateData = [this] {
    Field* f = link_->GetField();
    if (!f) return;
    const int i = currentIndex();
    if (i < 0) f->Clear();
    else if (values_.isEmpty()) f->SetText(ItemDesignText(this, i));
    else f->SetValue(values_.value(i));
  };
  connect(this, &QComboBox::activated, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->BeginChange()) return;
    link_->Modified = true;
    if (!link_->Commit()) link_->OnDataChange();
  });
}

void DBComboBox::SetItems(const QStringList& texts, const QVariantList& values) {
  loading_ = true;
  clear();
  addItems(texts);
  values_ = values;
  loading_ = false;
  link_->OnDataChange();
}

void DBComboBox::showPlaceholder() {
  // A stored value the list does not offer (a code missing from its code table) is still shown,
  // so the clerk sees what the record holds; an empty list says where its values are kept.
  Field* f = link_->GetField();
  if (currentIndex() < 0 && f && link_->Active() && !f->IsNull()) setPlaceholderText(f->Text());
  else setPlaceholderText(count() == 0 ? EmptyHint() : QString());
}

void DBComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
    opt.currentText = placeholderText();
  } else {
    // A code list's item: its description (the code follows the tab).
    opt.currentText = opt.currentText.section(u'\t', 0, 0);
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// ----- DBCheckBox -------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), link_(new FieldLink(this)) {
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    bool on = false;
    if (f && link_->Active() && !f->IsNull()) {
      const QVariant v = f->Value();
      on = ValueChecked.metaType().id() == QMetaType::Bool ? f->AsBoolean()
                                                            : v.toString() == ValueChecked.toString();
    }
    setChecked(on);
    loaded_ = on;
    loading_ = false;
  };
  link_->Unchanged = [this] { return isChecked() == loaded_; };
  link_->OnStateChange = [this] { setEnabled(link_->CanModify() || !link_->GetField()); };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetValue(isChecked() ? ValueChecked : ValueUnchecked);
  };
  connect(this, &QCheckBox::clicked, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->BeginChange()) return;
    link_->Modified = true;
    if (!link_->Commit()) link_->OnDataChange();
  });
}

// ----- DBMemo -----------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), link_(new FieldLink(this)) {
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    setPlainText(f && link_->Active() ? f->AsString() : QString());
    loading_ = false;
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetValue(toPlainText().isEmpty() ? QVariant() : QVariant(toPlainText()));
  };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->Editing()) {
      const QString typed = toPlainText();
      if (!link_->Edit()) {
        link_->OnDataChange();
        return;
      }
      loading_ = true;
      setPlainText(typed);
      moveCursor(QTextCursor::End);
      loading_ = false;
    }
    link_->Modified = true;
  });
  setReadOnly(true);
}

void DBMemo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  link_->CommitOnFocusOut(this, e->reason());
}

// ----- DBImage ----------------------------------------------------------------------------------

DBImage::DBImage(QWidget* parent) : QLabel(parent), link_(new FieldLink(this)) {
  setAlignment(Qt::AlignCenter);
  setProperty("NoTranslate", true);
  link_->OnDataChange = [this] {
    picture_ = QPixmap();
    Field* f = link_->GetField();
    if (f && link_->Active() && !f->IsNull()) {
      if (isBlobType(f->DataType())) picture_.loadFromData(f->Value().toByteArray());
      else if (QFile::exists(f->AsString())) picture_.load(f->AsString());
    }
    show_();
  };
}

bool DBImage::LoadFromFile(const QString& fileName) {
  Field* f = link_->GetField();
  if (!f || !link_->CanModify()) return false;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  return Guarded([&] {
    if (!link_->Editing()) link_->DataSet()->Edit();
    if (isBlobType(f->DataType())) f->SetValue(bytes);
    else f->SetText(fileName);
  });
}

void DBImage::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  show_();
}

void DBImage::show_() {
  if (picture_.isNull()) {
    clear();
    return;
  }
  setPixmap(picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace qv::widgets
