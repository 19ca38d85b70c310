#pragma once
// The data-aware edits: each shows one field of its data source's current row and writes the
// user's change back. Typing puts the dataset into edit (rights and events apply); a single-line
// edit writes back when it is left or before a post; check boxes, combos and pickers write at
// once. A field's OnValidate that refuses a value shows its message and keeps the focus.
//
//   DBEdit         text (a picture mask may restrict it: SetPicture, see PictureMask.h)
//   DBMaskEdit     a DBEdit created with its picture mask
//   DBNumberEdit   a number (integer or decimal by the field's type), right-aligned
//   DBDateEdit     a date with a calendar picker, shown "dd/MM/yyyy"; an empty date is NULL
//   DBTimeEdit     a time of day "HH:mm"
//   DBComboBox     a choice of texts (optionally each with its stored value)
//   DBCheckBox     a Boolean, or two chosen values (ValueChecked / ValueUnchecked)
//   DBMemo         multi-line text
//   DBImage        a picture from a blob field (or from the file a text field names)
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/widgets/DataLink.h"

namespace qv::widgets {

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
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  virtual void ApplyField(Field* f);
  FieldLink* link_;

 private:
  void init();
  QString picture_;
  bool loading_ = false;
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
};

class DBDateEdit : public QDateEdit, public DataAware {
  Q_OBJECT
 public:
  explicit DBDateEdit(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  // The date shown, or a null date when the field is empty.
  QDate Value() const;
  void SetValue(const QDate& d);  // as if typed
  static QDate NullDate() { return QDate(100, 1, 1); }

 protected:
  void focusOutEvent(QFocusEvent* e) override;

 private:
  FieldLink* link_;
  bool loading_ = false;
};

class DBTimeEdit : public QTimeEdit, public DataAware {
  Q_OBJECT
 public:
  explicit DBTimeEdit(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }

 protected:
  void focusOutEvent(QFocusEvent* e) override;

 private:
  FieldLink* link_;
  bool loading_ = false;
};

class DBComboBox : public QComboBox, public DataAware {
  Q_OBJECT
 public:
  explicit DBComboBox(QWidget* parent = nullptr);
  FieldLink& Link() override { return *link_; }
  // The texts shown, and optionally the value stored for each (empty: the text is stored).
  void SetItems(const QStringList& texts, const QVariantList& values = {});

 private:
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
