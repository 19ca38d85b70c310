/*
 * Shares the row filling and the teacher and student lookups among batch documents. Generate walks
 * a student list and hands each student not yet listed to a callback, with the detail dataset and
 * its link switched to a bulk mode that a scope guard undoes. The Define methods hook field
 * changes for typing, while FillTeacherNames and CurrentClass do the matching work after a load,
 * when those hooks stay silent.
 */
#include "ReadingRows.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

void TReadingRows::Generate(TdmBatchDoc& dm, const QString& line, const QList<TBatchStudent>& students,
                            const std::function<void(const TBatchStudent&)>& add) {
  TBatchProgress p;
  auto tell = [&] {
    if (dm.OnProgress) dm.OnProgress(p);
  };
  p.Caption = QStringLiteral("Generate Process");
  p.Line = line;
  tell();
  TIBClientDataSet& d = *dm.tblD;
  TTrxList& link = *dm.TrxList;
  const QString savedKeys = link.KeyFields;
  d.CheckBrowseMode();
  d.DisableControls();
  d.ValidateBeforePost = false;
  // The link is keyed by the student alone during the pass, and the rescan makes it read the
  // existing rows under that key. KeyList below therefore yields student codes.
  link.KeyFields = dm.Def().StudentField;
  link.Rescan();
  // Runs on every way out, also when the callback throws. A half-filled row is cancelled first,
  // then the saved key goes back before the rescan that depends on it.
  auto done = qScopeGuard([&] {
    if (d.IsEditing()) d.Cancel();
    d.ValidateBeforePost = true;
    link.KeyFields = savedKeys;
    link.Rescan();
    d.First();
    d.EnableControls();
    p.Finished = true;
    // The guard may run while another exception is unwinding, and one escaping from here would end
    // the program.
    try {
      tell();
    } catch (...) {  // the end of a report never fails the generation
    }
  });
  // Taken once before the loop, so rows added during the pass are not in it; the student list
  // itself should name each student once.
  const QStringList listed = link.KeyList();
  const int n = int(students.size());
  int i = 0;
  for (const TBatchStudent& s : students) {
    ++i;
    p.Status = QStringLiteral("Student ID ") + s.Code;
    // Widened to 64 bits before multiplying, so a long list cannot overflow; student 7 of 30 gives
    // 700 / 30 = 23. An empty list never gets here, so n is not zero.
    p.Percent = int(qint64(i) * 100 / n);
    tell();
    if (listed.contains(s.Code)) continue;
    add(s);
  }
}

QList<TBatchStudent> TReadingRows::Students(DbConnection& db, const QString& sql, const QVariantList& params) {
  QList<TBatchStudent> out;
  QSqlQuery q = db.Execute(sql, params);
  // Columns are read by position, so each query passed in must select code, name, Chinese name,
  // class, sex and seat number in this order.
  while (q.next())
    out << TBatchStudent{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
  return out;
}

bool TReadingRows::CurrentStudent(DbConnection& db, const QString& code, TBatchStudent& out) {
  const QList<TBatchStudent> found = Students(
      db, QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Code=? AND GYear=0"), {code});
  // The caller's record is left as it was when no student is found.
  if (found.isEmpty()) return false;
  out = found.first();
  return true;
}

namespace {
bool RecordExistsTeacher(DbConnection& db, const QString& code) {
  return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code=? AND QDate is Null"), {code}).toInt() > 0;
}
}  // namespace

QPair<QString, QString> TReadingRows::TeacherNames(DbConnection& db, const QString& code) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Name, CName FROM Teacher WHERE Code=? AND QDate is Null"), {code});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString()};
}

void TReadingRows::DefineTeacherKey(TdmBatchDoc& dm) {
  Dataset& h = *dm.tblM;
  Field& tch = h.FieldByName(QStringLiteral("TchID"));
  tch.Tag = -1;
  tch.Required = true;
  tch.SetDisplayLabel(QStringLiteral("Teacher ID"));
  h.AddField(QStringLiteral("TchName"), FieldType::String, 70).Tag = 99;
  h.AddField(QStringLiteral("TchCName"), FieldType::String, 20).Tag = 99;
  TdmBatchDoc* module = &dm;
  tch.OnChange = [module](Field&) {
    // While a document loads, the handler does nothing; the document's load hook calls
    // FillTeacherNames instead.
    if (!module->Loading()) FillTeacherNames(*module);
  };
}

void TReadingRows::FillTeacherNames(TdmBatchDoc& dm) {
  Dataset& h = *dm.tblM;
  const auto [name, cname] = TeacherNames(*dm.Connection(), h.FieldByName(QStringLiteral("TchID")).AsString());
  h.FieldByName(QStringLiteral("TchName")).SetValue(name);
  h.FieldByName(QStringLiteral("TchCName")).SetValue(cname);
}

void TReadingRows::RequireTeacher(TdmBatchDoc& dm, const Field& f) {
  const QString code = f.AsString().trimmed();
  if (!RecordExistsTeacher(*dm.Connection(), code))
    throw EQuorvelError(QStringLiteral("Teacher ID ") + code + QStringLiteral(" Not Found !"));
}

void TReadingRows::DefineStudentWithClass(TdmBatchDoc& dm) {
  Dataset& d = *dm.tblD;
  d.FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
  d.FieldByName(QStringLiteral("Class")).Required = true;
  TdmBatchDoc* module = &dm;
  d.FieldByName(QStringLiteral("StuID")).OnChange = [module](Field& f) {
    if (module->Loading()) return;
    Dataset& row = *module->tblD;
    TBatchStudent s;
    const bool found = CurrentStudent(*module->Connection(), f.AsString(), s);
    // An unknown code blanks the names and the sex, so those of the student typed before do not
    // linger. The class is set only when the student is found.
    row.FieldByName(QStringLiteral("StuName")).SetValue(found ? QVariant(s.Name) : QVariant());
    row.FieldByName(QStringLiteral("StuCName")).SetValue(found ? QVariant(s.CName) : QVariant());
    row.FieldByName(QStringLiteral("Sex")).SetValue(found ? QVariant(s.Sex) : QVariant());
    if (found) row.FieldByName(QStringLiteral("Class")).SetValue(s.Class);
  };
}

void TReadingRows::CurrentClass(TdmBatchDoc& dm, Dataset& d) {
  TBatchStudent s;
  // If no current record exists, the class stored in the row stays.
  if (CurrentStudent(*dm.Connection(), d.FieldByName(QStringLiteral("StuID")).AsString(), s))
    d.FieldByName(QStringLiteral("Class")).SetValue(s.Class);
}
