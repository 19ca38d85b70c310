/*
 * Copies the school's master data from the local database to the remote results database and
 * clears old sheets there. Each public export checks the user's right, opens a transaction on the
 * remote side, lets send read local rows and write them through insert, and commits last, so an
 * exception on the way leaves before the commit. Export replaces one kind of data, while ExportAll
 * empties the master tables first and then runs send for each kind. DeleteLastYear touches only
 * the yearly mark, growth and comment sheets, which the exports leave alone.
 */
#include "WebMarkExpData.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "framework/PasswordHash.h"
#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

namespace {
// Loads the whole result into memory before returning, so callers know the row count for the
// progress percentage before the first remote write. Values keep the driver's types and nulls;
// Text and Whole convert them afterwards.
QList<QVariantList> Read(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QList<QVariantList> rows;
  QSqlQuery q = db.Execute(sql, params);
  const int n = q.record().count();
  while (q.next()) {
    QVariantList r;
    for (int i = 0; i < n; ++i) r << q.value(i);
    rows << r;
  }
  return rows;
}

// Null, empty text and text that is no integer all become 0, so a numeric remote column never
// receives a null from here.
QVariant Whole(const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? QVariant(0) : QVariant(v.toInt()); }
// The result is a text variant even for a null or a number, for example SeqNo 7 becomes "7".
// insert measures only variants of type QString, so a value has to pass through here to have its
// length checked.
QVariant Text(const QVariant& v) { return v.isNull() ? QVariant(QString()) : QVariant(v.toString()); }

// Emptied by ExportAll and refilled by its seven kinds, where Classes fills both Class and ClassD,
// and Subjects both Subject and StdSubj. A table added here without a branch in send that fills it
// would end up empty on the remote side. The names are joined into SQL text, so they must stay
// constants.
const QStringList kMasterTables{QStringLiteral("Company"), QStringLiteral("Student"), QStringLiteral("Class"),
                                QStringLiteral("ClassD"),  QStringLiteral("Subject"), QStringLiteral("StdSubj"),
                                QStringLiteral("TestFile"), QStringLiteral("Comen"),  QStringLiteral("Users")};
}  // namespace

TWebMarkExport::TWebMarkExport(DbConnection& local, DbConnection& remote, TSessionInfo session)
    : local_(local), remote_(remote), session_(std::move(session)) {}

// Looks at students without a QDate in every class, whatever range is being exported, so a clash
// in one class also stops the export of another. Two such students of class 1A with SeqNo 7 give
// one line. GROUP BY puts nulls together, so two students of a class without a SeqNo count as a
// clash too.
QStringList TWebMarkExport::DuplicateSeats() const {
  QStringList out;
  for (const QVariantList& r : Read(local_, QStringLiteral("SELECT Class, SeqNo, COUNT(*) FROM Student WHERE QDate IS NULL "
                                                          "GROUP BY Class, SeqNo HAVING COUNT(*) > 1 ORDER BY Class, SeqNo")))
    out << QStringLiteral("Duplicate Student Serno in Class:") + r[0].toString() + QStringLiteral(" Seqno:") + r[1].toString();
  return out;
}

int TWebMarkExport::Export(TWebExport kind, const QString& fromClass, const QString& toClass) {
  RequireProcessRight(local_, session_, QStringLiteral("frmWebMarkExp"));
  // Checked before the transaction opens, so a clash is reported with the remote tables untouched.
  // The other kinds do not depend on seat numbers and skip it.
  if (kind == TWebExport::Students)
    if (const QStringList dup = DuplicateSeats(); !dup.isEmpty()) throw EQuorvelError(dup.join(u'\n'));
  TransactionGuard trx(remote_);
  const int n = send(kind, fromClass, toClass, true);
  trx.Commit();
  return n;
}

void TWebMarkExport::ExportAll() {
  RequireProcessRight(local_, session_, QStringLiteral("frmWebMarkExp"));
  if (const QStringList dup = DuplicateSeats(); !dup.isEmpty()) throw EQuorvelError(dup.join(u'\n'));
  TransactionGuard trx(remote_);
  // All tables are emptied in the same transaction that refills them, which is why send is called
  // below with remove false. Remote rows whose code no longer exists locally disappear here too.
  for (const QString& t : kMasterTables) remote_.ExecutePrepared(QStringLiteral("DELETE FROM ") + t);
  // Stands in for the class range of the students and classes. The bounds are compared as text in
  // SQL, so a class code has to sort between them to be sent.
  const QString all[2] = {QStringLiteral(" "), QStringLiteral("ZZ")};
  for (TWebExport kind : {TWebExport::School, TWebExport::Students, TWebExport::Classes, TWebExport::Subjects,
                          TWebExport::TestSettings, TWebExport::Comments, TWebExport::Users})
    send(kind, all[0], all[1], false);
  trx.Commit();
}

int TWebMarkExport::DeleteLastYear() {
  RequireProcessRight(local_, session_, QStringLiteral("frmWebMarkExp"));
  // A missing or unreadable date gives an invalid QDate and ends in the error below, before
  // anything is deleted; otherwise the year would be computed from nothing.
  const QDate start = local_.Scalar(QStringLiteral("SELECT StDate1 FROM SysConfig")).toDate();
  if (!start.isValid()) throw EQuorvelError(QStringLiteral("The first semester's start date is not set."));
  // The comparison below is "up to and including", so older years go as well: a start date in 2024
  // gives 2023, removes 2023 and earlier, and keeps 2024.
  const int year = start.year() - 1;
  TransactionGuard trx(remote_);
  // The first entry is written as a std::pair so that the element type can be deduced for the
  // plain braces after it. Mark tables hold their year in TestYear, the others in SmesYear; names
  // are put into the text, the year is bound.
  for (const auto& [table, column] : {std::pair{"MarkSh", "TestYear"}, {"MarkShD", "TestYear"}, {"StuGrow", "SmesYear"},
                                      {"StuGrowD", "SmesYear"}, {"StuCome", "SmesYear"}, {"StuComeD", "SmesYear"}})
    remote_.ExecutePrepared(QStringLiteral("DELETE FROM %1 WHERE %2 <= ?").arg(QLatin1String(table), QLatin1String(column)), {year});
  trx.Commit();
  return year;
}

// Opens no transaction itself: the caller must hold one, because old rows are deleted before the
// new ones are inserted. The class range matters only to Students and Classes; the other kinds
// send their whole table. The result counts rows sent, except that Classes counts classes and not
// their subject lines.
int TWebMarkExport::send(TWebExport kind, const QString& fromClass, const QString& toClass, bool remove) {
  int sent = 0;
  auto progress = [&](const QString& status, qsizetype i, qsizetype n) {
    // Multiplying before dividing keeps the integer percentage from collapsing to 0. Four rows
    // report 0, 25, 50 and 75; the final 100 comes at the end of send.
    if (OnProgress) OnProgress(status, n > 0 ? int(i * 100 / n) : 100);
  };
  switch (kind) {
    case TWebExport::School: {
      const auto rows = Read(local_, QStringLiteral("SELECT Roc_No, Name, CName, Address1, Address2, Address3, Address4, PosCod FROM Company"));
      for (qsizetype i = 0; i < rows.size(); ++i) {
        progress(QStringLiteral("School ID: ") + rows[i][0].toString(), i, rows.size());
        // Runs whatever remove says, but only once a local row has been read, so an empty local
        // Company table does not clear the remote one here.
        remote_.ExecutePrepared(QStringLiteral("DELETE FROM Company"));
        QVariantList v;
        for (const QVariant& x : rows[i]) v << Text(x);
        insert(QStringLiteral("Company"), {"Roc_No", "Name", "CName", "Address1", "Address2", "Address3", "Address4", "PosCod"}, v,
               QStringLiteral("School ") + rows[i][0].toString());
        ++sent;
      }
      break;
    }
    case TWebExport::Students: {
      // Deletes by the remote row's class, so students who have since left a class in the range
      // vanish even though the query below no longer returns them.
      if (remove) remote_.ExecutePrepared(QStringLiteral("DELETE FROM Student WHERE Class >= ? AND Class <= ?"), {fromClass, toClass});
      // The join drops students whose class is not in Class, and the filter keeps those with GYear
      // 0 and no QDate.
      const auto rows = Read(local_,
                             QStringLiteral("SELECT s.Code, s.BCert, s.FIcNo, s.MIcNo, s.GIcNo, s.Class, s.Name, s.CName, s.SeqNo, s.BDate "
                                            "FROM Student s, Class c WHERE s.Class = c.Code AND s.Class >= ? AND s.Class <= ? "
                                            "AND s.GYear = 0 AND s.QDate IS NULL ORDER BY s.Class, s.Code"),
                             {fromClass, toClass});
      for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList& r = rows[i];
        progress(QStringLiteral("Student ID: ") + QString::number(i + 1) + u' ' + r[0].toString(), i, rows.size());
        const QDate born = r[9].toDate();
        // A valid birth date is sent as midnight of that day; a missing one as a null that still
        // carries the date-time type, so the bound parameter keeps its type.
        insert(QStringLiteral("Student"), {"Code", "BCert", "FIcNo", "MIcNo", "GIcNo", "Class", "Name", "CName", "SeqNo", "BDate"},
               {Text(r[0]), Text(r[1]), Text(r[2]), Text(r[3]), Text(r[4]), Text(r[5]), Text(r[6]), Text(r[7]), Text(r[8]),
                born.isValid() ? QVariant(QDateTime(born, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime))},
               QStringLiteral("Student ") + r[0].toString());
        ++sent;
      }
      break;
    }
    case TWebExport::Classes: {
      if (remove) {
        remote_.ExecutePrepared(QStringLiteral("DELETE FROM Class WHERE Code >= ? AND Code <= ?"), {fromClass, toClass});
        remote_.ExecutePrepared(QStringLiteral("DELETE FROM ClassD WHERE Code >= ? AND Code <= ?"), {fromClass, toClass});
      }
      // The join returns one row per class and subject, so a class without ClassD rows is not
      // sent. The order by class code is required by the loop below, which writes the class row
      // whenever the code changes.
      const auto rows = Read(local_,
                             QStringLiteral("SELECT m.Code, m.CDesc, m.FormTch, m.TotStu, m.Session, m.ClassStd, d.Subject, d.SubjTch "
                                            "FROM Class m, ClassD d WHERE m.Code = d.Code AND m.Code >= ? AND m.Code <= ? "
                                            "ORDER BY m.Code, d.Subject"),
                             {fromClass, toClass});
      QString last;
      for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList& r = rows[i];
        progress(QStringLiteral("Class ID: ") + r[0].toString(), i, rows.size());
        // Rows 1A/BM, 1A/SC and 1B/BM write two Class rows and three ClassD rows, and add 2 to the
        // count.
        if (r[0].toString() != last) {
          last = r[0].toString();
          insert(QStringLiteral("Class"), {"Code", "CDesc", "FormTch", "TotStu", "Session", "ClassStd"},
                 {Text(r[0]), Text(r[1]), Text(r[2]), Whole(r[3]), Text(r[4]), Text(r[5])}, QStringLiteral("Class ") + last);
          ++sent;
        }
        insert(QStringLiteral("ClassD"), {"Code", "Subject", "SubjTch"}, {Text(r[0]), Text(r[6]), Text(r[7])},
               QStringLiteral("Class ") + r[0].toString() + QStringLiteral(", subject ") + r[6].toString());
      }
      break;
    }
    case TWebExport::Subjects: {
      if (remove) {
        remote_.ExecutePrepared(QStringLiteral("DELETE FROM Subject"));
        remote_.ExecutePrepared(QStringLiteral("DELETE FROM StdSubj"));
      }
      const auto subjects = Read(local_, QStringLiteral("SELECT Code, Description, CDesc FROM Subject ORDER BY Code"));
      const auto stdSubj = Read(local_, QStringLiteral("SELECT Standard, Subject, SubType, TestNo1, TestNo2, TestNo3, TestNo4, TestNo5, "
                                                   "TestNo6 FROM StdSubj ORDER BY Standard, Subject"));
      // Both tables share one progress scale. With 10 subjects and 30 StdSubj rows, the second
      // loop starts at 25 percent because its index is offset by the first table's size.
      const qsizetype n = subjects.size() + stdSubj.size();
      for (qsizetype i = 0; i < subjects.size(); ++i) {
        progress(QStringLiteral("Subject ID: ") + subjects[i][0].toString(), i, n);
        insert(QStringLiteral("Subject"), {"Code", "Description", "CDesc"},
               {Text(subjects[i][0]), Text(subjects[i][1]), Text(subjects[i][2])}, QStringLiteral("Subject ") + subjects[i][0].toString());
        ++sent;
      }
      for (qsizetype i = 0; i < stdSubj.size(); ++i) {
        const QVariantList& r = stdSubj[i];
        progress(QStringLiteral("Subject ID: ") + r[1].toString(), subjects.size() + i, n);
        QVariantList v{Text(r[0]), Text(r[1]), Text(r[2])};
        // Columns 3 to 8 of the query are TestNo1 to TestNo6, in the order the insert names them.
        for (int t = 3; t < 9; ++t) v << Whole(r[t]);
        insert(QStringLiteral("StdSubj"), {"Standard", "Subject", "SubType", "TestNo1", "TestNo2", "TestNo3", "TestNo4", "TestNo5", "TestNo6"},
               v, QStringLiteral("Standard ") + r[0].toString() + QStringLiteral(", subject ") + r[1].toString());
        ++sent;
      }
      break;
    }
    case TWebExport::TestSettings: {
      if (remove) remote_.ExecutePrepared(QStringLiteral("DELETE FROM TestFile"));
      const auto rows = Read(local_, QStringLiteral("SELECT Standard, TestNo, TDesc, Percent, Closed FROM TestFile ORDER BY Standard, TestNo"));
      for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList& r = rows[i];
        progress(QStringLiteral("Standard: ") + r[0].toString(), i, rows.size());
        insert(QStringLiteral("TestFile"), {"Standard", "TestNo", "TDesc", "Percent", "Closed"},
               {Text(r[0]), Whole(r[1]), Text(r[2]), Whole(r[3]), Whole(r[4])},
               QStringLiteral("Standard ") + r[0].toString() + QStringLiteral(", test ") + r[1].toString());
        ++sent;
      }
      break;
    }
    case TWebExport::Comments:
    case TWebExport::Users: {
      const bool users = kind == TWebExport::Users;
      const QString table = users ? QStringLiteral("Users") : QStringLiteral("Comen");
      const auto rows = Read(local_, users ? QStringLiteral("SELECT Code, Name, Passwd, Supervisor FROM Users ORDER BY Code")
                                           : QStringLiteral("SELECT Code, MDesc, CDesc FROM Comen ORDER BY Code"));
      for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList& r = rows[i];
        progress((users ? QStringLiteral("User ID: ") : QStringLiteral("Comment ID: ")) + r[0].toString(), i, rows.size());
        // Removes only the code about to be written, so with Export a remote comment or user that
        // no longer exists locally stays.
        if (remove) remote_.ExecutePrepared(QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(table), {r[0]});
        if (users) {
          // Only a value that IsHash recognises is sent; anything else goes out as an empty text,
          // so a password not stored as a hash does not leave the local database.
          const QString stored = r[2].toString();
          insert(QStringLiteral("Users"), {"Code", "Name", "Passwd", "Supervisor"},
                 {Text(r[0]), Text(r[1]), PasswordHash::IsHash(stored) ? stored : QStringLiteral(""), Whole(r[3])},
                 QStringLiteral("User ") + r[0].toString());
        } else {
          insert(QStringLiteral("Comen"), {"Code", "MDesc", "CDesc"}, {Text(r[0]), Text(r[1]), Text(r[2])},
                 QStringLiteral("Comment ") + r[0].toString());
        }
        ++sent;
      }
      break;
    }
  }
  // Sent even when there were no rows, and before the caller commits, so 100 does not yet mean
  // that the data is stored. ExportAll reaches it once per kind.
  if (OnProgress) OnProgress(QString(), 100);
  return sent;
}

// One remote row, after its texts are measured against the remote fields: the remote side keeps
// its tables as it likes, and a text longer than its field would stop the export with the
// database's words, which name neither the field nor the row.
void TWebMarkExport::insert(const QString& table, std::initializer_list<const char*> columns, const QVariantList& values,
                            const QString& record) {
  // The field lengths are read once per table and kept for the life of this object, so a remote
  // field widened in the meantime is noticed only by a new one.
  auto known = remoteLengths_.find(table);
  if (known == remoteLengths_.end()) known = remoteLengths_.insert(table, TextColumnLengths(remote_, table));
  QStringList names, marks;
  qsizetype i = 0;
  // Names and values are matched by position alone, so each caller must list both in the same
  // order and number.
  for (const char* c : columns) {
    const QString column = QLatin1String(c);
    names << column;
    marks << QStringLiteral("?");
    const QVariant& v = values[i++];
    const int keep = known->value(column.toUpper());
    // A column with no known length gives 0 and is not measured, nor are numbers and dates. With a
    // limit of 40, a text of 40 passes and one of 41 throws, which makes the caller leave before
    // its commit.
    if (keep <= 0 || v.typeId() != QMetaType::QString || v.toString().size() <= keep) continue;
    const bool password = table == QLatin1String("Users") && column == QLatin1String("Passwd");
    // All seven texts go into a single arg call, which replaces the markers in one pass, so a
    // percent sign inside a record's name is not taken for a marker.
    throw EQuorvelError(
        QStringLiteral("%1: %2 is a text of %3 characters, longer than the %4 that %5.%6 keeps in the remote results "
                       "database, so nothing was sent (the remote database is as it was). %7The field is the remote "
                       "database's: ask whoever keeps it to widen %5.%6 to %3 characters, then export again.")
            .arg(record, password ? QStringLiteral("the password (sent as its stored hash)") : column,
                 QString::number(v.toString().size()), QString::number(keep), table, column,
                 password ? QStringLiteral("A stored password hash cannot be shortened. ") : QString()));
  }
  remote_.ExecutePrepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                                 marks.join(QStringLiteral(", "))),
                          values);
}
