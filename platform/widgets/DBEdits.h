#pragma once
// The data-aware edits: each shows one field of its data source's current row and writes the
// user's change back. Typing puts the dataset into edit (rights and events apply); a single-line
// edit writes back when it is left or before a post; check boxes, combos and pickers write at
// once. A field's OnValidate that refuses a value shows its message and keeps the focus.
//
//   DBEdit         text (a picture mask may restrict it: SetPicture, see PictureMask.h)
//   DBMaskEdit     a DBEdit created with its picture mask
//   DBNumberEdit   a number (integer or decimal by the field's type), right-aligned
//   DBDateEdit     a date typed "dd/mm/yyyy" (the slashes may be left out) or picked from a
//                  calendar; an empty date is NULL, a text that is no date gets "Invalid Date !"
//   DBTimeEdit     a time of day typed "HH:mm"; empty is NULL, no time gets "Invalid Time !"
//   DBComboBox     a choice of texts (optionally each with its stored value)
//   DBCheckBox     a Boolean, or two chosen values (ValueChecked / ValueUnchecked)
//   DBMemo         multi-line text
//   DBImage        a picture from a blob field (or from the file a text field names)
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTime>
#include <QTimeEdit>

class QAction;
class QCalendarWidget;

#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

#include <functional>

namespace qv::widgets {

// The typed date of every date edit (the data-aware one, a grid's date cells, plain ones): the
// mask "__/__/____" takes the digits with or without the slashes; a button at the right (and
// Alt+Down or F4) opens a calendar at the date shown, or at today for none, and a day picked
// there is reported by Picked. "Today" is the working day the clerk logged in with when the
// program says so (SetToday), else the computer's.
class DateInput : public QObject {
  Q_OBJECT
 public:
  explicit DateInput(QLineEdit* edit);
  // The day an empty date's calendar opens at; an empty function gives the computer's date.
  static void SetToday(std::function<QDate()> today);
  static QDate Today();
  // "dd/MM/yyyy"; empty for no date.
  static QString Format(const QDate& date);
  // The date of a typed text: true with a null date for an empty text (no digit), false for a
  // text that is no date.
  static bool Parse(const QString& text, QDate& date);
  void ShowCalendar();
  // A key typed into the date was not a digit the date could take (a letter): what the box
  // shows is not what was typed, until a character is taken out, the whole date typed over or
  // the date loaded anew.
  bool Refused() const { return refused_; }
  void ClearRefused() { refused_ = false; }
  QString RefusedMessage(const QString& label) const;
  // The calendar (made when first shown) and its button.
  QCalendarWidget* Calendar() const { return calendar_; }
  QAction* Button() const { return button_; }

 Q_SIGNALS:
  void Picked(const QDate& date);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QLineEdit* edit_;
  QAction* button_;
  QCalendarWidget* calendar_ = nullptr;
  bool refused_ = false;
  bool printableKey_ = false;  // the key being typed is a character
};

// A typed date that is not data-aware (a grid's date cells, a criteria date).
class DateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateEdit(QWidget* parent = nullptr);
  QString displayFormat() const { return QStringLiteral("dd/MM/yyyy"); }
  // The date typed; null for none and for a text that is no date (see IsValid).
  QDate date() const;
  void setDate(const QDate& d) { setText(DateInput::Format(d)); }
  // Empty or a real date.
  bool IsValid() const;
  DateInput* Input() const { return input_; }

 private:
  DateInput* input_;
};

class DBEdit : public QLineEdit, public DataAware {
  Q_OBJECT
 public:
  explicit DBEdit(QWidget* parent = nullptr);
  DBEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  // A Paradox picture mask (empty: none).
  void SetPicture(const QString& mask);
  QString Picture() const { return picture_; }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  virtual void ApplyField(Field* f);
  // The text shown for the field, and the field's value from the text (may throw to refuse it):
  // the field's display text ("3,500.50") while the edit is not focused, its edit text ("3500.5")
  // while it is.
  virtual QString FieldText(Field* f) const;
  virtual void StoreText(Field* f);
  // The field is loaded anew: a key refused in the text typed before no longer matters.
  virtual void ClearRefusal();
  FieldLink* link_;

 private:
  void init();
  QString picture_;
  bool loading_ = false;
  bool showsStart_ = false;  // the text's start shown while the cursor is elsewhere
};

class DBMaskEdit : public DBEdit {
  Q_OBJECT
 public:
  explicit DBMaskEdit(const QString& mask = {}, QWidget* parent = nullptr) : DBEdit(parent) { SetPicture(mask); }
};

class DBNumberEdit : public DBEdit {
  Q_OBJECT
 public:
  explicit DBNumberEdit(QWidget* parent = nullptr);

 protected:
  void ApplyField(Field* f) override;
  // Clicked into, its number is selected, so what is typed replaces it (as Tab into it does).
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool clickedIn_ = false;
};

class DBDateEdit : public DBEdit {
  Q_OBJECT
 public:
  explicit DBDateEdit(QWidget* parent = nullptr);
  // The date shown; null when the field is empty (or the text is no date).
  QDate Value() const;
  // As if typed: the dataset goes into edit and the date is written when the edit is left or
  // the row posted.
  void SetValue(const QDate& d);
  DateInput* Input() const { return input_; }

 protected:
  QString FieldText(Field* f) const override;
  void StoreText(Field* f) override;
  void ClearRefusal() override {
    DBEdit::ClearRefusal();
    input_->ClearRefused();
  }

 private:
  DateInput* input_;
};

class DBTimeEdit : public DBEdit {
  Q_OBJECT
 public:
  explicit DBTimeEdit(QWidget* parent = nullptr);
  // The time shown; null when empty (or the text is no time).
  QTime Value() const;

 protected:
  QString FieldText(Field* f) const override;
  void StoreText(Field* f) override;
};

// A list of a field's values. An item of a code list reads "Description<TAB>Code": the box shows
// the description alone, its list the code in a column of its own at the right.
class DBComboBox : public QComboBox, public DataAware, public EmptyListHint {
  Q_OBJECT
 public:
  explicit DBComboBox(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  // The texts shown, and optionally the value stored for each (empty: the text is stored).
  void SetItems(const QStringList& texts, const QVariantList& values = {});
  // SetEmptyHint: the grey text the box shows while its list offers nothing.

 protected:
  void paintEvent(QPaintEvent* e) override;
  void EmptyHintChanged() override { showPlaceholder(); }

 private:
  void showPlaceholder();
  FieldLink* link_;
  QVariantList values_;
  bool loading_ = false;
};

class DBCheckBox : public QCheckBox, public DataAware {
  Q_OBJECT
 public:
  explicit DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  QVariant ValueChecked = true;
  QVariant ValueUnchecked = false;

 private:
  FieldLink* link_;
  bool loading_ = false;
  bool loaded_ = false;  // ticked as last loaded from the field
};

class DBMemo : public QPlainTextEdit, public DataAware {
  Q_OBJECT
 public:
  explicit DBMemo(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }

 protected:
  void focusOutEvent(QFocusEvent* e) override;

 private:
  FieldLink* link_;
  bool loading_ = false;
};

class DBImage : public QLabel, public DataAware {
  Q_OBJECT
 public:
  explicit DBImage(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  bool HasPicture() const { return !picture_.isNull(); }
  // Puts the picture of a file into a blob field (the dataset goes into edit).
  bool LoadFromFile(const QString& fileName);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void show_();
  FieldLink* link_;
  QPixmap picture_;
};

}  // namespace qv::widgets
