#pragma once
// TClassLimit: what of the school's pupils a user whom the class check limits may read in a
// report. With the class check on (SYSCONFIG.SECUCHK 1) a user who is neither supervisor nor
// service user reads only the classes whose form teacher he is: their rows, their pupils and the
// pupils' figures. A report's data builder reads the limit of the session it works for and
// counts, sums and lists only the pupils of those classes; the report window's row filter and the
// search dialogs of its criteria take the same limit.
//
//   const TClassLimit limit = TClassLimit::Of(main);
//   QVariantList params{from, to};
//   QString sql = "SELECT Class, COUNT(*) FROM Student WHERE Class BETWEEN ? AND ?" + limit.And("Class", params);
//   ...
//   if (!limit.Allows(row.Class)) continue;
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class DbConnection;
class TdmMain;
struct TSessionInfo;

class TClassLimit {
 public:
  // Not limited: everything is read.
  TClassLimit() = default;
  // Limited to these classes (none: nothing owned by a class is read).
  explicit TClassLimit(const QStringList& classes);

  // The limit of a user: none for a supervisor or the service user, or with the class check
  // off; else the classes whose form teacher he is (in code order). A database that fails
  // throws.
  static TClassLimit Read(DbConnection& db, const QString& userCode, bool privileged);
  static TClassLimit Read(DbConnection& db, const TSessionInfo& session);
  // The limit of the session of the main data module, on its connection.
  static TClassLimit Of(TdmMain& main);

  bool Limited() const { return classes_.has_value(); }
  // His classes in code order (empty when not limited).
  QStringList Classes() const { return classes_.value_or(QStringList()); }
  // Whether rows of the class may be read (the code is trimmed): always when not limited.
  bool Allows(const QString& classCode) const;

  // The condition on a class column that keeps the readable rows, its values appended to
  // `params` in order: "" when not limited, else " AND <column> IN (?, ...)" (" AND 1=0" for a
  // user with no class). `column` is a column name of the schema ("Class", "s.Class").
  QString And(const QString& column, QVariantList& params) const;
  // The same for a pupil code column: only pupils of his classes (a sub-select on Student).
  QString AndPupil(const QString& codeColumn, QVariantList& params) const;

 private:
  std::optional<QStringList> classes_;
  QSet<QString> set_;
};
