#include "WebMarkData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "framework/ProcessRun.h"
#include "framework/SqlFuc.h"
#include "framework/StdSettings.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvStdFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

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
// The row numbers of a sheet being written anew: a refused student's kept line keeps its number
// unless a taken row has it, else it gets the next free one.
struct TItemNumbers {
  QSet<int> used;
  int highest = 0;
  void Take(int item) {
    used.insert(item);
    highest = std::max(highest, item);
  }
  int Keep(int item) {
    if (used.contains(item)) item = highest + 1;
    Take(item);
    return item;
  }
};

// A remote text as a line shows it: a NUL character as "\0".
QString Shown(const QString& text) {
  QString out = text;
  return out.replace(QChar(0), QStringLiteral("\\0"));
}

// A remote mark as the remote database holds it.
QString MarkText(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("(none)");
  if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) return u'"' + Shown(v.toString()) + u'"';
  return QString::number(v.toDouble(), 'g', 15);
}

// Why a remote text cannot be stored: the remote database holds more characters than the school's
// field keeps, and only its keeper can shorten them.
// The steps of an import that writes each class on its own, as the clerk reads them.
QStringList ClassSteps(const QList<TClassRows>& classes) {
  QStringList steps;
  for (const TClassRows& c : classes) steps << QStringLiteral("Class ") + c.Class.trimmed();
  return steps;
}

// A column of a remote sheet in the clerk's words.
QString ColumnInWords(const QString& column) {
  static const QHash<QString, QString> words{
      {QStringLiteral("Class"), QStringLiteral("class")},       {QStringLiteral("Subject"), QStringLiteral("subject")},
      {QStringLiteral("StuID"), QStringLiteral("student ID")},  {QStringLiteral("Grade"), QStringLiteral("grade")},
      {QStringLiteral("Height"), QStringLiteral("height")},     {QStringLiteral("Weight"), QStringLiteral("weight")},
      {QStringLiteral("Comen1"), QStringLiteral("comment 1")},  {QStringLiteral("Comen2"), QStringLiteral("comment 2")},
      {QStringLiteral("Comen3"), QStringLiteral("comment 3")},  {QStringLiteral("Comen4"), QStringLiteral("comment text")}};
  return words.value(column, column);
}

// The same, capitalised, to begin a refusal.
QString ColumnTitle(const QString& column) {
  QString w = ColumnInWords(column);
  if (!w.isEmpty()) w[0] = w[0].toUpper();
  return w;
}

QString RemoteTooLong(const QString& field, qsizetype length, int keep) {
  return QStringLiteral("the remote results database holds a %1 of %2 characters, where the school keeps %3. It cannot be "
                        "shortened here: the row is left out; ask whoever keeps the remote results database to correct it.")
      .arg(ColumnInWords(field), QString::number(length), QString::number(keep));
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
  const QString localRows = QStringLiteral(
      "SELECT ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class = ? AND TestYear = ? AND TestNo = ? AND Subject = ?");
  const QString closed = QStringLiteral("SELECT COUNT(*) FROM TestFile WHERE Closed = 1 AND Standard = ? AND TestNo = ?");
  const QHash<QString, int> lengths = TextColumnLengths(local_, QStringLiteral("MarkShD"));
  // The school's students and their classes.
  QHash<QString, QString> students;
  {
    QSqlQuery q = local_.Execute(QStringLiteral("SELECT Code, Class FROM Student"));
    while (q.next()) students.insert(q.value(0).toString(), q.value(1).toString().trimmed());
  }
  QHash<QString, TStandardSettings> standards;
  // Each class is written on its own: an import ended part-way (the program killed, the power
  // gone) is said at the next open of the school, with the classes it finished and those it did not.
  TProcessRun running(local_, session_, QStringLiteral("The import of marks from the remote results database"),
                      ClassSteps(classes));
  for (qsizetype k = 0; k < classes.size(); ++k) {
    const TClassRows& cls = classes[k];
    const auto done = qScopeGuard([&running, before = running.Done()] {
      if (running.Done() == before) running.StepDone();  // a class that had nothing to write
    });
    if (OnProgress) OnProgress(QStringLiteral("Class ID: ") + cls.Class, int(k * 100 / classes.size()));
    const QString standard = cls.Class.left(1);
    if (local_.Scalar(closed, {standard, c.TestNo}).toInt() > 0) {
      result.Closed << cls.Class;
      continue;
    }
    if (!standards.contains(standard)) standards.insert(standard, TStandardSettings::Load(local_, standard));
    const TStandardSettings& settings = standards[standard];
    TransactionGuard trx(local_);
    if (local_.Scalar(waiting, {cls.Class, c.Year, c.TestNo}).toInt() > 0) {
      local_.ExecutePrepared(stamp, {QStringLiteral("MARK"), user_, Now(), cls.Class, c.Year, c.TestNo});
      trx.Commit();
      result.Stamped << cls.Class;
      continue;
    }
    // The class's rows by subject, in fetch order.
    for (qsizetype from = 0; from < cls.Rows.size();) {
      const QString subject = cls.Rows[from][1].toString();
      qsizetype to = from;
      while (to < cls.Rows.size() && cls.Rows[to][1].toString() == subject) ++to;
      const TStdSubject* subj = settings.FindSubject(subject);
      const QString type = subj ? subj->SubType : QString();
      struct Taken {
        QVariant ItemNo;
        QString StuID, Grade;
        std::optional<double> Mark;  // none: the remote row holds no mark
      };
      QList<Taken> taken;
      // The students whose stored line stays: refused, or named by a row without mark or grade.
      QStringList keptStudents;
      QSet<QString> seen;
      for (qsizetype i = from; i < to; ++i) {
        const TRow& r = cls.Rows[i];
        const QString stu = r[3].toString();
        QString why;
        auto refuse = [&](const QString& reason) {
          if (why.isEmpty()) why = reason;
        };
        // The texts as the school's fields keep them.
        for (const auto& [column, value] : {std::pair{"Class", cls.Class}, {"Subject", subject}, {"StuID", stu},
                                            {"Grade", r[5].toString()}})
          if (const int keep = lengths.value(QString::fromLatin1(column).toUpper()); keep > 0 && value.size() > keep)
            refuse(RemoteTooLong(QLatin1String(column), value.size(), keep));
        if (stu.contains(QChar(0))) refuse(QStringLiteral("the student ID holds a NUL character !"));
        else if (!students.contains(stu)) refuse(QStringLiteral("Student ID Not Found !"));
        else if (const QString in = students.value(stu); in != cls.Class.trimmed())
          refuse(QStringLiteral("the student is not in Class ") + Shown(cls.Class) +
                 (in.isEmpty() ? QStringLiteral(" (he is in no class) !") : QStringLiteral(" (he is in Class ") + in + QStringLiteral(") !")));
        else if (seen.contains(stu)) refuse(QStringLiteral("the student is on the sheet more than once !"));
        seen.insert(stu);
        // An empty remote mark is no mark.
        std::optional<double> mark;
        if (const QVariant& v = r[4]; !v.isNull()) {
          if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            const QString text = v.toString().trimmed();
            if (!text.isEmpty()) {
              bool ok = false;
              mark = text.toDouble(&ok);
              if (!ok && std::isfinite(*mark)) mark = std::numeric_limits<double>::quiet_NaN();
            }
          } else {
            mark = v.toDouble();
          }
        }
        const QString typed = GradeAsTyped(r[5].toString());
        const QString grade = typed == u"T" ? QString() : typed;
        if (mark)
          if (const QString fault = MarkRangeFault(type, subject, *mark); !fault.isEmpty()) refuse(fault);
        if (subj && IsGradeSubjectType(type))
          for (const QString& fault : GradeLineFaults(mark, grade)) refuse(fault);
        if (!why.isEmpty()) {
          result.Refused << QStringLiteral("Class %1; Subject %2; Test# %3; Student ID %4; Mark %5%6: %7")
                                .arg(Shown(cls.Class), Shown(subject), QString::number(c.TestNo), Shown(stu), MarkText(r[4]),
                                     r[5].toString().isEmpty() ? QString() : QStringLiteral("; Grade \"") + Shown(r[5].toString()) + u'"',
                                     why);
          keptStudents << stu;
          continue;
        }
        if (!mark && grade.isEmpty()) {  // nothing given: the student keeps his line
          ++result.Kept;
          keptStudents << stu;
          continue;
        }
        taken << Taken{r[2], stu, grade, mark};
      }
      from = to;
      if (taken.isEmpty()) continue;  // nothing of the sheet can be taken: it stays as it was
      // The stored lines: a kept student's stays, under its number when no taken row has it, else
      // under the next free one; a taken row without a mark keeps the stored mark (the absent
      // mark -1 when the student had no line).
      struct Stored {
        QVariant ItemNo, Mark;
        QString Grade;
      };
      QHash<QString, Stored> stored;
      {
        QSqlQuery q = local_.Execute(localRows, {cls.Class, c.Year, c.TestNo, subject});
        while (q.next())
          if (const QString stu = q.value(1).toString(); !stored.contains(stu))
            stored.insert(stu, Stored{q.value(0), q.value(2), q.value(3).toString()});
      }
      QSet<QString> takenStudents;
      for (const Taken& t : taken) takenStudents.insert(t.StuID);
      local_.ExecutePrepared(delRows, {cls.Class, c.Year, c.TestNo, subject});
      local_.ExecutePrepared(delHead, {cls.Class, c.Year, c.TestNo, subject});
      local_.ExecutePrepared(insHead, {cls.Class, subject, c.Year, c.TestNo});
      TItemNumbers items;
      for (const Taken& t : taken) {
        QVariant mark = t.Mark ? QVariant(*t.Mark) : QVariant(-1.0);
        if (!t.Mark && stored.contains(t.StuID)) mark = stored.value(t.StuID).Mark;
        local_.ExecutePrepared(insRow, {cls.Class, subject, c.Year, c.TestNo, t.ItemNo, t.StuID, mark, StoredGrade(t.Grade)});
        items.Take(t.ItemNo.toInt());
        ++result.Stored;
      }
      QSet<QString> keptDone;
      for (const QString& stu : keptStudents) {
        // A student refused once and taken once (on the sheet twice) has his taken line.
        if (takenStudents.contains(stu) || keptDone.contains(stu) || !stored.contains(stu)) continue;
        keptDone.insert(stu);
        const Stored& line = stored.value(stu);
        local_.ExecutePrepared(insRow, {cls.Class, subject, c.Year, c.TestNo, items.Keep(line.ItemNo.toInt()), stu,
                                        line.Mark.isNull() ? QVariant(QMetaType(QMetaType::Double)) : line.Mark,
                                        StoredGrade(line.Grade)});
      }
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
  const QHash<QString, int> lengths = TextColumnLengths(local_, detail);
  const QStringList columns = QStringList{QStringLiteral("Class"), QStringLiteral("ItemNo"), QStringLiteral("StuID")} +
                              data.split(QStringLiteral(", "));
  const QString localRows =
      QStringLiteral("SELECT ItemNo, StuID, %1 FROM %2%3 ORDER BY ItemNo").arg(data, detail, key);
  QSet<QString> students, codes;
  {
    QSqlQuery q = local_.Execute(QStringLiteral("SELECT Code FROM Student"));
    while (q.next()) students.insert(q.value(0).toString());
    if (!growth) {
      q = local_.Execute(QStringLiteral("SELECT Code FROM Comen"));
      while (q.next()) codes.insert(q.value(0).toString().trimmed());
    }
  }
  TProcessRun running(local_, session_,
                      growth ? QStringLiteral("The import of heights and weights from the remote results database")
                             : QStringLiteral("The import of comments from the remote results database"),
                      ClassSteps(classes));
  for (qsizetype k = 0; k < classes.size(); ++k) {
    const TClassRows& cls = classes[k];
    const auto done = qScopeGuard([&running, before = running.Done()] {
      if (running.Done() == before) running.StepDone();  // a class that had nothing to write
    });
    if (OnProgress) OnProgress(QStringLiteral("Class ID: ") + cls.Class, int(k * 100 / classes.size()));
    // A row the school cannot keep as it stands is left out and named: a text longer than the
    // school's field keeps, a student ID holding a NUL, a student the school does not have or one
    // on the sheet already, a height or weight that is no number of zero or more ("nan", "inf" or
    // a word from a damaged remote database) or none a child can measure, a comment code the
    // comment table does not hold.
    QList<const TRow*> taken;
    QSet<QString> refusedStudents, seen;
    for (const TRow& r : cls.Rows) {
      QString why;
      for (qsizetype i = 0; i < r.size() && why.isEmpty(); ++i) {
        if (i == 1 || r[i].isNull() || r[i].typeId() != QMetaType::QString) continue;
        const int keep = lengths.value(columns[i].toUpper());
        if (keep > 0 && r[i].toString().size() > keep)
          why = ColumnTitle(columns[i]) + QStringLiteral(" \"") + Shown(r[i].toString()) + QStringLiteral("\": ") +
                RemoteTooLong(columns[i], r[i].toString().size(), keep);
      }
      if (why.isEmpty() && r[2].toString().contains(QChar(0))) why = QStringLiteral("the student ID holds a NUL character !");
      if (why.isEmpty() && !students.contains(r[2].toString())) why = QStringLiteral("Student ID Not Found !");
      if (why.isEmpty() && seen.contains(r[2].toString())) why = QStringLiteral("the student is on the sheet more than once !");
      seen.insert(r[2].toString());
      for (int i = 0; growth && i < dataCount && why.isEmpty(); ++i) {
        const QVariant& v = r[3 + i];
        if (v.isNull()) continue;
        bool ok = true;
        const double d = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
                             ? v.toString().trimmed().toDouble(&ok)
                             : v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < 0) {
          why = ColumnTitle(columns[3 + i]) + u' ' + MarkText(v) + QStringLiteral(": not a number of zero or more !");
        } else if (const double low = i == 0 ? kHeightMin : kWeightMin, high = i == 0 ? kHeightMax : kWeightMax;
                   d != 0 && (d < low || d > high)) {
          why = ColumnTitle(columns[3 + i]) + u' ' + MarkText(v) +
                QStringLiteral(": not a %1 a child can measure (0 when not measured, else %2 to %3 %4) !")
                    .arg(i == 0 ? QStringLiteral("height") : QStringLiteral("weight"), QString::number(low), QString::number(high),
                         i == 0 ? QStringLiteral("cm") : QStringLiteral("kg"));
        }
      }
      for (int i = 0; !growth && i < 3 && why.isEmpty(); ++i)
        if (const QString code = r[3 + i].toString().trimmed(); !code.isEmpty() && !codes.contains(code))
          why = ColumnTitle(columns[3 + i]) + QStringLiteral(" \"") + Shown(r[3 + i].toString()) +
                QStringLiteral("\": the comment code is not in the comment table !");
      if (why.isEmpty()) {
        taken << &r;
        continue;
      }
      refusedStudents.insert(r[2].toString());
      result.Refused << QStringLiteral("Class %1; Semester %2; Item %3; Student ID %4; %5")
                            .arg(Shown(cls.Class), QString::number(c.TestNo), r[1].toString(), Shown(r[2].toString()), why);
    }
    if (taken.isEmpty()) continue;  // nothing of the class can be taken: its sheet stays as it was
    TransactionGuard trx(local_);
    // A refused student keeps the line the school had for him (when no taken row is his), under
    // its number when no taken row has it, else under the next free one; on a comment sheet so
    // does every student the remote sheet does not name.
    QSet<QString> takenStudents;
    TItemNumbers items;
    for (const TRow* r : taken) {
      takenStudents.insert((*r)[2].toString());
      items.Take((*r)[1].toInt());
    }
    QList<TRow> kept;
    if (!refusedStudents.isEmpty() || !growth) {
      QSqlQuery q = local_.Execute(localRows, {cls.Class, c.Year, c.TestNo});
      while (q.next()) {
        const QString stu = q.value(1).toString();
        if (takenStudents.contains(stu) || (growth && !refusedStudents.contains(stu))) continue;
        takenStudents.insert(stu);  // one line a student
        TRow row;
        for (int i = 0; i < 2 + dataCount; ++i) row << q.value(i);
        kept << row;
      }
    }
    local_.ExecutePrepared(delRows, {cls.Class, c.Year, c.TestNo});
    local_.ExecutePrepared(delHead, {cls.Class, c.Year, c.TestNo});
    local_.ExecutePrepared(insHead, {cls.Class, c.Year, c.TestNo});
    for (const TRow* r : taken) {
      QVariantList values{cls.Class, c.Year, c.TestNo, (*r)[1], (*r)[2]};
      for (int i = 0; i < dataCount; ++i) values << (*r)[3 + i];
      local_.ExecutePrepared(insRow, values);
      ++result.Stored;
    }
    for (TRow& row : kept) {
      QVariantList values{cls.Class, c.Year, c.TestNo, items.Keep(row[0].toInt()), row[1]};
      for (int i = 0; i < dataCount; ++i) values << row[2 + i];
      local_.ExecutePrepared(insRow, values);
    }
    local_.ExecutePrepared(log, {cls.Class, growth ? QStringLiteral("H/W") : QStringLiteral("CMT"), c.Year, c.TestNo, user_, Now()});
    trx.Commit();
    result.Imported << cls.Class;
  }
  if (OnProgress) OnProgress(QString(), 100);
  return result;
}
