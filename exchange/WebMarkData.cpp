#include "WebMarkData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <utility>

#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

namespace {
// One fetched row: its columns by position of the remote query's select list.
using TRow = QVariantList;

// The fetched rows of one class, in fetch order.
struct TClassRows {
  QString Class;
  QList<TRow> Rows;
};

// Walks the remote query once and hands each class's rows over as the class ends.
QList<TClassRows> FetchByClass(DbConnection& remote, const QString& sql, const QVariantList& params, int classColumn) {
  QList<TClassRows> out;
  QSqlQuery q = remote.Execute(sql, params);
  const int n = q.record().count();
  while (q.next()) {
    const QString cls = q.value(classColumn).toString();
    if (out.isEmpty() || out.last().Class != cls) out.append({cls, {}});
    TRow row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row << q.value(i);
    out.last().Rows.append(std::move(row));
  }
  return out;
}
}  // namespace

TWebMarkImport::TWebMarkImport(DbConnection& local, DbConnection& remote, TSessionInfo session)
    : local_(local), remote_(remote), session_(std::move(session)), user_(session_.UserCode) {}

TWebImportResult TWebMarkImport::ImportMarks(const TWebImportCriteria& c) {
  RequireProcessRight(local_, session_, QStringLiteral("frmWebMark"));
  TWebImportResult result;
  // Columns: 0 Class, 1 Subject, 2 ItemNo, 3 StuID, 4 Mark, 5 Grade.
  const QList<TClassRows> classes = FetchByClass(
      remote_,
      QStringLiteral("SELECT Class, Subject, ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class >= ? AND Class <= ? "
                     "AND TestYear = ? AND TestNo = ? ORDER BY Class, Subject, ItemNo"),
      {c.FromClass, c.ToClass, c.Year, c.TestNo}, 0);
  const QString waiting = QStringLiteral(
      "SELECT COUNT(*) FROM ImportLog WHERE Class = ? AND TestYear = ? AND TestNo = ? AND Import_By IS NULL");
  const QString stamp = QStringLiteral(
      "UPDATE ImportLog SET Subject = ?, Import_By = ?, Log_Date = ? WHERE Class = ? AND TestYear = ? AND TestNo = ? "
      "AND Import_By IS NULL");
  const QString delHead = QStringLiteral("DELETE FROM MarkSh WHERE Class = ? AND TestYear = ? AND TestNo = ? AND Subject = ?");
  const QString delRows = QStringLiteral("DELETE FROM MarkShD WHERE Class = ? AND TestYear = ? AND TestNo = ? AND Subject = ?");
  const QString insHead = QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)");
  const QString insRow = QStringLiteral(
      "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  const QString closed = QStringLiteral("SELECT COUNT(*) FROM TestFile WHERE Closed = 1 AND Standard = ? AND TestNo = ?");
  for (qsizetype k = 0; k < classes.size(); ++k) {
    const TClassRows& cls = classes[k];
    if (OnProgress) OnProgress(QStringLiteral("Class ID: ") + cls.Class, int(k * 100 / classes.size()));
    if (local_.Scalar(closed, {cls.Class.left(1), c.TestNo}).toInt() > 0) {
      result.Closed << cls.Class;
      continue;
    }
    TransactionGuard trx(local_);
    if (local_.Scalar(waiting, {cls.Class, c.Year, c.TestNo}).toInt() > 0) {
      local_.ExecutePrepared(stamp, {QStringLiteral("MARK"), user_, Now(), cls.Class, c.Year, c.TestNo});
      trx.Commit();
      result.Stamped << cls.Class;
      continue;
    }
    QString subject;
    for (const TRow& r : cls.Rows) {
      const QString s = r[1].toString();
      if (s != subject) {
        subject = s;
        local_.ExecutePrepared(delRows, {cls.Class, c.Year, c.TestNo, subject});
        local_.ExecutePrepared(delHead, {cls.Class, c.Year, c.TestNo, subject});
        local_.ExecutePrepared(insHead, {cls.Class, subject, c.Year, c.TestNo});
      }
      const QVariant mark = r[4].isNull() || r[4].toString().trimmed().isEmpty() ? QVariant(0.0) : QVariant(r[4].toDouble());
      const QString grade = r[5].toString() == u"T" ? QString() : r[5].toString();
      local_.ExecutePrepared(insRow, {cls.Class, subject, c.Year, c.TestNo, r[2], r[3], mark, grade});
    }
    trx.Commit();
    result.Imported << cls.Class;
  }
  if (OnProgress) OnProgress(QString(), 100);
  return result;
}

TWebImportResult TWebMarkImport::ImportSheets(TWebSheetKind kind, const TWebImportCriteria& c) {
  RequireProcessRight(local_, session_, QStringLiteral("frmWebMark"));
  const bool growth = kind == TWebSheetKind::Growth;
  const QString head = growth ? QStringLiteral("StuGrow") : QStringLiteral("StuCome");
  const QString data = growth ? QStringLiteral("Height, Weight") : QStringLiteral("Comen1, Comen2, Comen3, Comen4");
  const int dataCount = growth ? 2 : 4;
  const QString detail = head + u'D';
  TWebImportResult result;
  // Columns: 0 Class, 1 ItemNo, 2 StuID, then the data columns.
  const QList<TClassRows> classes = FetchByClass(
      remote_,
      QStringLiteral("SELECT Class, ItemNo, StuID, %1 FROM %2 WHERE Class >= ? AND Class <= ? AND SmesYear = ? AND SmesNo = ? "
                     "ORDER BY Class, ItemNo")
          .arg(data, detail),
      {c.FromClass, c.ToClass, c.Year, c.TestNo}, 0);
  const QString key = QStringLiteral(" WHERE Class = ? AND SmesYear = ? AND SmesNo = ?");
  const QString delRows = QStringLiteral("DELETE FROM ") + detail + key;
  const QString delHead = QStringLiteral("DELETE FROM ") + head + key;
  const QString insHead = QStringLiteral("INSERT INTO %1 (Class, SmesYear, SmesNo) VALUES (?, ?, ?)").arg(head);
  const QString insRow = QStringLiteral("INSERT INTO %1 (Class, SmesYear, SmesNo, ItemNo, StuID, %2) VALUES (?, ?, ?, ?, ?%3)")
                             .arg(detail, data, QStringLiteral(", ?").repeated(dataCount));
  const QString log = QStringLiteral(
      "INSERT INTO ImportLog (Class, Subject, TestYear, TestNo, Import_By, Log_Date) VALUES (?, ?, ?, ?, ?, ?)");
  for (qsizetype k = 0; k < classes.size(); ++k) {
    const TClassRows& cls = classes[k];
    if (OnProgress) OnProgress(QStringLiteral("Class ID: ") + cls.Class, int(k * 100 / classes.size()));
    TransactionGuard trx(local_);
    local_.ExecutePrepared(delRows, {cls.Class, c.Year, c.TestNo});
    local_.ExecutePrepared(delHead, {cls.Class, c.Year, c.TestNo});
    local_.ExecutePrepared(insHead, {cls.Class, c.Year, c.TestNo});
    for (const TRow& r : cls.Rows) {
      QVariantList values{cls.Class, c.Year, c.TestNo, r[1], r[2]};
      for (int i = 0; i < dataCount; ++i) values << r[3 + i];
      local_.ExecutePrepared(insRow, values);
    }
    local_.ExecutePrepared(log, {cls.Class, growth ? QStringLiteral("H/W") : QStringLiteral("CMT"), c.Year, c.TestNo, user_, Now()});
    trx.Commit();
    result.Imported << cls.Class;
  }
  if (OnProgress) OnProgress(QString(), 100);
  return result;
}
