#pragma once
// A field of a dataset: one column of its rows, with the properties and events the modules'
// data logic is written in (display label and width, Tag, required, read-only, OnValidate,
// OnChange, OnGetText), and its kinds: data (stored), calculated (OnCalcFields) and lookup (read
// from another dataset by key).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

#include "platform/data/FieldType.h"

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

class Field {
 public:
  Field(Dataset* dataset, QString name, FieldType type, int size, FieldKind kind);

  // Definition.
  QString FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  int Size() const { return size_; }
  FieldKind Kind() const { return kind_; }
  bool IsDataField() const { return kind_ == FieldKind::Data; }
  bool IsCalculated() const { return kind_ == FieldKind::Calculated; }
  bool IsLookup() const { return kind_ == FieldKind::Lookup; }
  bool IsBlob() const;
  int Index() const { return index_; }
  Dataset* DataSet() const { return dataset_; }

  bool Required = false;
  bool ReadOnly = false;
  bool Visible = true;
  // Tag: 1 (or -1) = key, read-only while a stored row is edited; a negative tag marks the
  // control that takes the focus; 99 = left out of generated SQL.
  int Tag = 0;
  int Precision = 0;  // decimals of a scaled number
  QString DisplayFormat;
  Qt::Alignment Alignment = Qt::AlignLeft;
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
  void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
  int DisplayWidth() const;
  void SetDisplayWidth(int w) { displayWidth_ = w; }

  // Lookup definition: the value is LookupResultField of the LookupDataSet row whose
  // LookupKeyFields equal this dataset's KeyFields (";"-separated lists).
  Dataset* LookupDataSet = nullptr;
  QString LookupKeyFields;
  QString LookupResultField;
  QString KeyFields;

  // Events. OnValidate runs while the new value is already readable through the field and may
  // throw to refuse it; OnChange runs after the value is stored.
  std::function<void(Field&)> OnValidate;
  std::function<void(Field&)> OnChange;
  // Display (true) or edit (false) text; replaces the default text.
  std::function<QString(const Field&, bool display)> OnGetText;
  std::function<void(Field&, const QString&)> OnSetText;

  // Value of the active row (the row being edited, the current row, or the row being
  // calculated or filtered).
  QVariant Value() const;
  void SetValue(const QVariant& value);
  QVariant OldValue() const;  // the stored value before the edit began
  bool IsNull() const { return Value().isNull(); }
  void Clear() { SetValue(QVariant()); }

  QString AsString() const;
  void SetAsString(const QString& s);
  int AsInteger() const { return Value().toInt(); }
  void SetAsInteger(int v) { SetValue(v); }
  qlonglong AsLargeInt() const { return Value().toLongLong(); }
  double AsFloat() const { return Value().toDouble(); }
  void SetAsFloat(double v) { SetValue(v); }
  bool AsBoolean() const;
  void SetAsBoolean(bool v) { SetValue(v); }
  QDate AsDate() const;
  QDateTime AsDateTime() const;
  QTime AsTime() const;
  // The texts a grid shows (display) and an editor edits.
  QString DisplayText() const;
  QString Text() const;
  void SetText(const QString& s);

  // Asks the controls bound to this field to take the focus.
  void FocusControl();

  // Converts a value to this field's storage form (EConvertError when it does not fit; a text
  // longer than the field's size in characters is refused with the field's name, never cut).
  QVariant Convert(const QVariant& value) const;
  // The characters of a text as Firebird counts them (code points).
  static qsizetype CharacterCount(const QString& s);

 private:
  friend class Dataset;
  QString DefaultText(bool display) const;
  // Convert; without the length check for search keys (a longer key simply matches nothing).
  QVariant ConvertValue(const QVariant& value, bool checkLength) const;
  Dataset* dataset_;
  QString name_;
  FieldType type_;
  int size_;
  FieldKind kind_;
  int index_ = -1;
  QString displayLabel_;
  int displayWidth_ = 0;
};
