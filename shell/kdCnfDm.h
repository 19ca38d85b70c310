#pragma once
// TdmCnf: the one row of table SYSCONFIG that the System Configuration window edits, with its
// date rules. A school without the row gets a new one (not stored until it is saved) with every
// flag off, empty clock addresses and 55 report lines. A refused value or save throws
// EQuorvelError with the message to show (the window's guard shows it); nothing is changed then.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>

class DbConnection;

class TdmCnf {
 public:
  explicit TdmCnf(DbConnection& db);

  bool Exists() const { return exists_; }   // the row is stored
  bool Modified() const { return modified_; }
  QVariant Value(const QString& field) const { return values_.value(field.toUpper()); }
  // Sets a value; a date that breaks the semester order is refused (EQuorvelError with the
  // rule's message) and the field keeps its value.
  void SetValue(const QString& field, const QVariant& value);
  // Checks all dates again; "" when the row may be stored, else the first rule's message.
  QString Validate() const;
  // Stores the row (insert or update) in one statement of its own transaction; dates out of
  // order are refused with Validate's message (EQuorvelError) and nothing is stored.
  void Post();
  void Cancel();  // back to the stored values

  // The date rule for one field given the row's other values: "" when accepted.
  static QString CheckDate(const QString& field, const QDate& value, const QMap<QString, QVariant>& row);

 private:
  void load();
  DbConnection& db_;
  QMap<QString, QVariant> values_;
  bool exists_ = false;
  bool modified_ = false;
};
