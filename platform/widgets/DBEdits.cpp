#include "DBEdits.h"

#include <QCalendarWidget>
#include <QDoubleValidator>
#include <QFile>
#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>

#include "platform/widgets/PictureMask.h"

namespace qv::widgets {

namespace {
bool isBlobType(FieldType t) {
  return t == FieldType::Blob || t == FieldType::Graphic || t == FieldType::Bytes || t == FieldType::VarBytes;
}
}  // namespace

// ----- DBEdit -----------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) { init(); }

DBEdit::DBEdit(DataSource* source, const QString& field, QWidget* parent) : DBEdit(parent) {
  link_->SetDataSource(source);
  link_->SetDataField(field);
}

void DBEdit::init() {
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    ApplyField(f);
    setText(f && link_->Active() && !link_->DataSet()->IsEmpty() ? f->Text() : QString());
    if (f && link_->Editing() && link_->DataSet()->State() == DataSetState::Insert && f->IsNull()) setText({});
    loading_ = false;
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetText(text());
  };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->Editing()) {
      const QString typed = text();
      if (!link_->Edit()) {
        link_->OnDataChange();
        return;
      }
      loading_ = true;
      setText(typed);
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

void DBEdit::SetPicture(const QString& mask) {
  picture_ = mask;
  setValidator(mask.isEmpty() ? nullptr : new PictureValidator(mask, this));
}

void DBEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (link_->Modified && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
    if (!link_->Commit()) {
      setFocus();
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

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent), link_(new FieldLink(this)) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
  setMinimumDate(NullDate());
  setSpecialValueText(QStringLiteral(" "));
  setDate(NullDate());
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    const QDate d = f && link_->Active() ? f->AsDate() : QDate();
    setDate(d.isValid() ? d : NullDate());
    loading_ = false;
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetValue(Value().isValid() ? QVariant(Value()) : QVariant());
  };
  connect(this, &QDateEdit::dateChanged, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->BeginChange()) return;
    link_->Modified = true;
    // A date chosen in the picker is written at once.
    if (calendarWidget() && calendarWidget()->isVisible()) link_->Commit();
  });
  setReadOnly(true);
}

QDate DBDateEdit::Value() const { return date() == NullDate() ? QDate() : date(); }

void DBDateEdit::SetValue(const QDate& d) { setDate(d.isValid() ? d : NullDate()); }

void DBDateEdit::focusOutEvent(QFocusEvent* e) {
  QDateEdit::focusOutEvent(e);
  link_->CommitOnFocusOut(this, e->reason());
}

// ----- DBTimeEdit -------------------------------------------------------------------------------

DBTimeEdit::DBTimeEdit(QWidget* parent) : QTimeEdit(parent), link_(new FieldLink(this)) {
  setDisplayFormat(QStringLiteral("HH:mm"));
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    const QTime t = f && link_->Active() ? f->AsTime() : QTime();
    setTime(t.isValid() ? t : QTime(0, 0));
    loading_ = false;
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetValue(time());
  };
  connect(this, &QTimeEdit::timeChanged, this, [this] {
    if (loading_ || !link_->GetField()) return;
    if (!link_->BeginChange()) return;
    link_->Modified = true;
  });
  setReadOnly(true);
}

void DBTimeEdit::focusOutEvent(QFocusEvent* e) {
  QTimeEdit::focusOutEvent(e);
  link_->CommitOnFocusOut(this, e->reason());
}

// ----- DBComboBox -------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this)) {
  link_->OnDataChange = [this] {
    loading_ = true;
    Field* f = link_->GetField();
    int idx = -1;
    if (f && link_->Active() && !f->IsNull()) {
      if (values_.isEmpty()) {
        idx = findText(f->Text(), Qt::MatchFixedString);
      } else {
        for (int i = 0; i < values_.size(); ++i)
          if (values_[i].toString() == f->Value().toString()) idx = i;
      }
    }
    setCurrentIndex(idx);
    loading_ = false;
  };
  link_->OnStateChange = [this] { setEnabled(link_->CanModify() || !link_->GetField()); };
  link_->OnUpdateData = [this] {
    Field* f = link_->GetField();
    if (!f) return;
    const int i = currentIndex();
    if (i < 0) f->Clear();
    else if (values_.isEmpty()) f->SetText(itemText(i));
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
  if (link_->OnDataChange) link_->OnDataChange();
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
    loading_ = false;
  };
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
