/*
 * Loads students into an in-memory table, finds the rows that were edited and writes those back
 * under a check for changes made meanwhile. Generate fixes the written columns and keeps two
 * snapshots per student: the values as the table shows them, which RowChanged compares with the
 * present ones, and the values as the database gave them, which Post puts into the condition of
 * its UPDATE. Clear drops rows and snapshots together, since the comparison needs both.
 */
#include "StuFieldEditDm.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/RightsAside.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kAllRights = 2147483647;
// Bit 1 has the value 2: a mask of 3 allows editing, a mask of 5 does not.
constexpr int kEditRight = 1 << 1;

bool Blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// Compares as trimmed text, with null, empty and spaces all blank: "5A " equals "5A" and null
// equals "", but "a" differs from "A".
bool Same(const QVariant& a, const QVariant& b) {
  if (Blank(a) || Blank(b)) return Blank(a) && Blank(b);
  return a.toString().trimmed() == b.toString().trimmed();
}

}  // namespace

TdmStuFieldEdit::TdmStuFieldEdit(TdmMain& main, const QString& formName, const QString& keyField,
                                 const QList<TStuEditColumn>& columns, QObject* owner)
    : TDataModule(main.db, owner), main_(main), formName_(formName), keyField_(keyField), columns_(columns) {
  tblEdit = new MemDataset(this);
  tblEdit->Name = QStringLiteral("tblEdit");
  for (const TStuEditColumn& c : columns_) {
    Field& f = tblEdit->AddField(c.Field, c.Type, c.Size, c.Field.compare(keyField_, Qt::CaseInsensitive) == 0);
    if (c.Allowed.isEmpty()) continue;
    // The entry is upper-cased only for the test, so Allowed has to hold upper-case values: "b"
    // passes when "B" is listed.
    f.OnValidate = [allowed = c.Allowed, message = c.Refused](Field& field) {
      const QString v = field.AsString().trimmed().toUpper();
      if (!v.isEmpty() && !allowed.contains(v)) throw EQuorvelError(message);
    };
  }
  tblEdit->CreateDataSet();
  tblEdit->SetRightsProvider([this] { return rights_; });
  dsEdit = new DataSource(tblEdit, this);
}

TdmStuFieldEdit::~TdmStuFieldEdit() = default;

// Only columns_ changes; rows already loaded keep the targets copied into loadedTargets_, so their
// comparison and their UPDATE stay in step.
void TdmStuFieldEdit::SetWriteTarget(const QString& field, const QString& studentColumn) {
  for (TStuEditColumn& c : columns_)
    if (c.Field.compare(field, Qt::CaseInsensitive) == 0) c.Student = studentColumn;
}

// A privileged session gets every right without a query, a session without a user code gets none,
// and a result that is not a number counts as 0.
int TdmStuFieldEdit::ReadRights() const {
  if (main_.Session.Privileged()) return kAllRights;
  if (main_.Session.UserCode.isEmpty()) return 0;
  try {
    bool ok = false;
    const int mask = Db().Scalar(QStringLiteral("SELECT Rights FROM UserRights WHERE Code = ? AND FormName = ?"),
                                 {main_.Session.UserCode, formName_.toUpper()})
                         .toInt(&ok);
    return ok ? mask : 0;
  } catch (const std::exception&) {
    return 0;  // an unreadable mask is no right
  }
}

bool TdmStuFieldEdit::MayEdit() const { return (ReadRights() & kEditRight) != 0; }

QList<TdmStuFieldEdit::TWritten> TdmStuFieldEdit::Targets() const {
  QList<TWritten> out;
  for (int i = 0; i < columns_.size(); ++i)
    if (!columns_[i].Student.isEmpty()) out.append({i, columns_[i].Student});
  return out;
}

void TdmStuFieldEdit::Clear() {
  if (tblEdit->IsEditing()) tblEdit->Cancel();
  tblEdit->EmptyDataSet();
  loaded_.clear();
}

int TdmStuFieldEdit::Generate(const QString& sql, const QVariantList& params) {
  rights_ = ReadRights();
  Clear();
  loadedTargets_ = Targets();
  // Runs after Clear: if the query fails, the table is left empty rather than showing the former
  // rows.
  QSqlQuery q = Db().Execute(sql, params);
  const QSqlRecord rec = q.record();
  QList<int> from;  // the query's column of each field (-1: none)
  for (const TStuEditColumn& c : columns_) from << rec.indexOf(c.Field);
  const int key = tblEdit->FieldByName(keyField_).Index();

  TRightsAside aside(*tblEdit);
  tblEdit->DisableControls();
  while (q.next()) {
    QVariantList values;
    for (int i = 0; i < columns_.size(); ++i) values << (from[i] >= 0 ? q.value(from[i]) : QVariant());
    tblEdit->AppendRecord(values);
    const int row = tblEdit->RecordCount() - 1;
    TLoaded loaded;
    for (const TWritten& t : loadedTargets_) {
      // Read back from the table rather than taken from values, so that a conversion made on
      // storing is not mistaken for an edit.
      loaded.Shown << tblEdit->RowValue(row, t.Field);
      loaded.Stored << values[t.Field];
    }
    // Keyed by the trimmed student ID, so the query has to give each student once; a second row
    // would replace the first one's snapshot.
    loaded_.insert(values[key].toString().trimmed(), loaded);
  }
  tblEdit->EnableControls();
  tblEdit->First();
  return tblEdit->RecordCount();
}

bool TdmStuFieldEdit::RowChanged(int row, const TLoaded& loaded) const {
  for (int i = 0; i < loadedTargets_.size(); ++i)
    if (!Same(tblEdit->RowValue(row, loadedTargets_[i].Field), loaded.Shown.value(i))) return true;
  return false;
}

bool TdmStuFieldEdit::Changed() const {
  const int key = tblEdit->FieldByName(keyField_).Index();
  for (int row = 0; row < tblEdit->RecordCount(); ++row)
    if (RowChanged(row, loaded_.value(tblEdit->RowValue(row, key).toString().trimmed()))) return true;
  return false;
}

TdmStuFieldEdit::TPostResult TdmStuFieldEdit::Post() {
  if ((ReadRights() & kEditRight) == 0) throw ERightsError(QStringLiteral("You have no rights to edit record !"));
  tblEdit->CheckBrowseMode();
  const int key = tblEdit->FieldByName(keyField_).Index();
  const int cls = tblEdit->FieldByName(QStringLiteral("CLASS")).Index();
  const Field* name = tblEdit->FindField(QStringLiteral("NAME"));

  // The column names come from the window's fixed definitions.
  QStringList set, same;
  for (const TWritten& t : loadedTargets_) {
    set << t.Student + QStringLiteral("=?");
    // A plain = is never true for a null, so a student whose stored value is null could not be
    // updated; IS NOT DISTINCT FROM matches null with null.
    same << t.Student + QStringLiteral(" IS NOT DISTINCT FROM ?");
  }
  const QString sql = QStringLiteral("UPDATE Student SET ") + set.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE Code=?") +
                      (same.isEmpty() ? QString() : QStringLiteral(" AND ") + same.join(QStringLiteral(" AND ")));

  QList<int> rows;
  for (int row = 0; row < tblEdit->RecordCount(); ++row)
    if (RowChanged(row, loaded_.value(tblEdit->RowValue(row, key).toString().trimmed()))) rows << row;

  TPostResult result;
  TransactionGuard guard(Db());
  if (OnProgress) OnProgress(0, QStringLiteral("Updating......"));
  for (int i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    const QString code = tblEdit->RowValue(row, key).toString().trimmed();
    // For three rows the percentage runs 33, 66, 100; with no rows the loop and its division are
    // not reached.
    if (OnProgress)
      OnProgress((i + 1) * 100 / int(rows.size()),
                 QStringLiteral("Class: %1, Student ID: %2").arg(tblEdit->RowValue(row, cls).toString(), code));
    // The order follows the placeholders: for two targets it is new A, new B, student ID, stored
    // A, stored B.
    QVariantList values;
    for (const TWritten& t : loadedTargets_) {
      const QVariant v = tblEdit->RowValue(row, t.Field);
      values << (v.isNull() && IsTextType(columns_[t.Field].Type) ? QVariant(QString()) : v);
    }
    values << code;
    values << loaded_.value(code).Stored;
    // No row updated means that a stored value differs or the student is gone; the row is listed
    // and the loop goes on.
    if (Db().ExecuteNonQuery(sql, values) == 1)
      ++result.Written;
    else
      result.Refused << (code + QStringLiteral(" ") + (name ? tblEdit->RowValue(row, name->Index()).toString().trimmed() : QString())).trimmed();
  }
  // The table is cleared only after the commit: an exception before it skips Clear and leaves the
  // edits in place.
  guard.Commit();
  Clear();
  return result;
}

QString TdmStuFieldEdit::RefusedMessage(const TPostResult& result) {
  if (result.Refused.isEmpty()) return {};
  return QStringLiteral("These students were changed by another user after Generate and were not posted:\n") +
         result.Refused.join(u'\n') + QStringLiteral("\n\nGenerate again to see their present values.");
}
