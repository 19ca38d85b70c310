#pragma once
// TdmCnf: the one row of table SYSCONFIG that the System Configuration window edits, with its
// date rules. A school without the row gets a new one (not stored until it is saved) with every
// flag off, empty clock addresses and 55 report lines. A refused value or save throws
// EQuorvelError with the message to show (the window's guard shows it); nothing is changed then.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

class DbConnection;

class TdmCnf {
 public:
  explicit TdmCnf(DbConnection& db);

  DbConnection& Connection() const { return db_; }
  bool Exists() const { return exists_; }   // the row is stored
  bool Modified() const { return modified_; }
  QVariant Value(const QString& field) const { return values_.value(field.toUpper()); }
  // Sets a value; a date that breaks the semester order, or a class time that is no time of day
  // ("Invalid Time !"), is refused (EQuorvelError with the rule's message) and the field keeps its
  // value. A class time is stored as "hh:mm AM" / "hh:mm PM"; a blank one as "".
  void SetValue(const QString& field, const QVariant& value);
  // Checks all dates and class times again; "" when the row may be stored, else the first rule's
  // message.
  QString Validate() const;
  // Stores the row (insert or update) in one statement of its own transaction; dates out of
  // order are refused with Validate's message (EQuorvelError) and nothing is stored.
  void Post();
  void Cancel();  // back to the stored values

  // The date rule for one field given the row's other values: "" when accepted.
  static QString CheckDate(const QString& field, const QDate& value, const QMap<QString, QVariant>& row);
  // A class time as typed ("8:05 am", "0805", "7:45", "19:30", "13:00", blank): the stored text
  // ("08:05 AM", "07:30 PM", "" for blank), or none when it is no time of day.
  static std::optional<QString> NormalizeTime(const QString& text);
  static bool IsTimeField(const QString& field);

 private:
  void load();
  DbConnection& db_;
  QMap<QString, QVariant> values_;
  bool exists_ = false;
  bool modified_ = false;
};
