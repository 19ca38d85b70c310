/*
 * Keeps the parent table with its checks, the list of the current parent's children, the search
 * list, and the two operations that reach into STUDENT: the delete check and the IC change.
 * STUDENT refers to a parent by IC in three columns, so the IC is open to typing only while
 * inserting; later changes go through ChangeParentIC, which moves those references along. Posts,
 * deletes and IC changes all end by emitting RowsChanged and refreshing the main module's parent
 * list.
 */
#include "kdPrtDm.h"

#include "framework/SqlFuc.h"
#include "framework/WhereUsed.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

TdmPrt::TdmPrt(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmPrt"));
  // Every column of the table, then the display-only lookups.
  tblParent = MakeTable<TLoggedTable>(QStringLiteral("tblParent"), QStringLiteral("PARENT"), QStringLiteral("ICNO"),
                                      {.sharedTypes = true});
  tblParent->Tag = 1;
  Field& ic = tblParent->FieldByName(QStringLiteral("ICNO"));
  ic.Tag = 1;
  ic.Required = true;
  ic.SetDisplayLabel(QStringLiteral("Parent I/C"));
  ic.OnValidate = [this](Field& f) { tblPrtCODEValidate(f); };
  Field& name = tblParent->FieldByName(QStringLiteral("NAME"));
  name.SetDisplayLabel(QStringLiteral("Name"));
  name.OnValidate = [this](Field& f) { CheckForBlank(f); };
  // Only the display text is translated; when the text is not for display, the stored code comes
  // back unchanged.
  tblParent->FieldByName(QStringLiteral("RELATION")).OnGetText = [](const Field& f, bool display) {
    return display ? RelationText(f.AsString()) : f.AsString();
  };
  DefineParentDisplay(*tblParent, main_);
  tblParent->BeforePost = [this](Dataset& ds) { tblParentBeforePost(ds); };
  tblParent->AfterPost = [this](Dataset& ds) { tblParentAfterPost(ds); };
  // A delete needs the same follow-up as a post, because both alter the parent count and the
  // shared list.
  tblParent->AfterDelete = [this](Dataset& ds) { tblParentAfterPost(ds); };
  tblParent->BeforeWriteDelete = [this](const Dataset::Record& row) { tblPrtBeforeDelete(row); };
  dsParent = new DataSource(this);
  dsParent->setObjectName(QStringLiteral("dsParent"));
  dsParent->SetDataSet(tblParent);
  connect(dsParent, &DataSource::StateChanged, this, [this] { dsParentStateChange(); });

  // One parameter is compared with all three roles in a single SELECT, so a student whose father
  // is also the guardian appears once. Students with a quit date are listed too.
  sqlStu = MakeQuery(QStringLiteral("sqlStu"), {},
                     QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo, QDate FROM Student "
                                    "WHERE ((FIcNo=:IcNo) or (MIcNo=:IcNo) or (GIcNo=:IcNo)) ORDER BY Class, SeqNo"));
  sqlStu->Tag = 1;
  sqlStu->SetMasterSource(tblParent, QStringLiteral("ICNO"), QStringLiteral("ICNO"));
  sqlLookup = MakeQuery(QStringLiteral("sqlLookup"), {},
                        QStringLiteral("SELECT ICNo Code, Name, CName FROM Parent ORDER BY ICNo"));

  // DataModuleCreate.
  main_.OpenOrRefresh({main_.tblSysCnf, main_.tblRace, main_.tblReligion, main_.tblNation, main_.tblRelation,
                       main_.tblPStatus, main_.tblClass, main_.tblOccup, main_.tblState, main_.tblCtry,
                       main_.sqlParent});
  // Comes after the shared code tables are opened, since the lookup fields of tblParent read their
  // descriptions from them.
  OpenTaggedDataSets(this);
}

// The datasets are closed here while they still exist; QObject deletes its children only after
// this body has run.
TdmPrt::~TdmPrt() { CloseAllDataSets(this); }

// Static, so it works on any dataset that has the OCCUP, STATE, EPSTATE and COUNTRY columns. Both
// state codes look up the same table.
void TdmPrt::DefineParentDisplay(Dataset& parent, TdmMain& main) {
  const auto describe = [&parent](const char* name, const char* code, Dataset* table) {
    parent.AddLookupField(QString::fromLatin1(name), FieldType::String, 40, QString::fromLatin1(code), table,
                          QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
  };
  describe("OccupDesc", "OCCUP", main.tblOccup);
  describe("StateDesc", "STATE", main.tblState);
  describe("EPStateDesc", "EPSTATE", main.tblState);
  describe("CountryDesc", "COUNTRY", main.tblCtry);
}

// The parent's own wording wins over the code. With own text "  " and code "03" the answer is
// describe("03"); a blank code or a missing describe function gives an empty string.
QString TdmPrt::OccupationText(const QVariant& ownText, const QVariant& code,
                               const std::function<QString(const QString& code)>& describe) {
  if (const QString own = ownText.toString().trimmed(); !own.isEmpty()) return own;
  const QString c = code.toString().trimmed();
  return c.isEmpty() || !describe ? QString() : describe(c);
}

// Case and surrounding spaces do not matter, so " f" gives "Bapa". An empty or unknown code falls
// through to "Lain-lain".
QString TdmPrt::RelationText(const QString& code) {
  const QString c = code.trimmed().toUpper();
  if (c == u"F") return QStringLiteral("Bapa");
  if (c == u"M") return QStringLiteral("Ibu");
  if (c == u"D") return QStringLiteral("Datuk/Nenek");
  if (c == u"A") return QStringLiteral("Keluarga Angkat");
  if (c == u"Y") return QStringLiteral("Asrama Anak Yatim");
  return QStringLiteral("Lain-lain");
}

// The space test runs on the untrimmed text, so a leading or trailing space is refused as well:
// "A12 " passes the blank test and fails the second. The label only opens the blank message.
void TdmPrt::ValidIcText(const QString& ic, const QString& label) const {
  if (ic.trimmed().isEmpty()) {
    throw EQuorvelError(label + QStringLiteral(" Cannot Be Blank !"));
  }
  if (ic.contains(QLatin1Char(' '))) {
    throw EQuorvelError(QStringLiteral("Invalid string ! Make sure there is no Blank Space within."));
  }
}

void TdmPrt::tblPrtCODEValidate(Field& f) {
  // Outside an insert nothing is checked here: the key is read-only during an edit, and
  // ChangeParentIC does its own checks.
  if (tblParent->State() != DataSetState::Insert) return;
  if (!f.AsString().isEmpty() && f.AsString().contains(QLatin1Char(' '))) {
    throw EQuorvelError(QStringLiteral("Invalid string ! Make sure there is no Blank Space within."));
  }
  RequireUniqueKey(f);
}

void TdmPrt::CheckForBlank(Field& f) { RequireValue(f); }

void TdmPrt::tblParentBeforePost(Dataset& ds) {
  ValidateRow(ds);
}

void TdmPrt::tblParentAfterPost(Dataset&) {
  Q_EMIT RowsChanged();
  RefreshMainParents();
}

void TdmPrt::RefreshMainParents() {
  // A list that is not open is left closed.
  if (main_.sqlParent->Active()) main_.sqlParent->Refresh();
}

void TdmPrt::tblPrtBeforeDelete(const Dataset::Record& row) {
  // Inside the delete's transaction: a parent a student still points to is not deleted.
  static const QList<TWhereUsed> places{{QStringLiteral("Student"), QStringLiteral("GIcNo"), QStringLiteral("Guardian")},
                                        {QStringLiteral("Student"), QStringLiteral("FIcNo"), QStringLiteral("Father")},
                                        {QStringLiteral("Student"), QStringLiteral("MIcNo"), QStringLiteral("Mother")}};
  // The IC is taken from the record being deleted, by field index, not from the table's current
  // row.
  CheckNotUsed(Db(), row.values.at(tblParent->FieldByName(QStringLiteral("ICNO")).Index()).toString(), places, OnProgress);
}

void TdmPrt::dsParentStateChange() {
  // Runs on every state change, so the key is locked on entering an edit and released again for an
  // insert or on return to browsing.
  SetKeyFieldsReadOnly(*tblParent, tblParent->State() == DataSetState::Edit);
}

// Counts in the database at each call, so parents added at other workstations are included even
// before tblParent is refreshed.
int TdmPrt::ParentCount() const {
  return Db().Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Parent")).toInt();
}

// Renames the current parent's IC, or merges the parent into another who already holds the new
// one. In a merge the other row stays as it is, the current row disappears, and its students move
// to the surviving parent.
TdmPrt::TIcChange TdmPrt::ChangeParentIC(const QString& newIc) {
  if (tblParent->IsEmpty()) return TIcChange::Unchanged;
  tblParent->CheckBrowseMode();
  const QString oldIc = tblParent->FieldByName(QStringLiteral("ICNO")).AsString();
  if (newIc.isEmpty() || newIc == oldIc) return TIcChange::Unchanged;
  ValidIcText(newIc, QStringLiteral("Parent I/C"));
  // Checked before the transaction so the user gets a message naming the limit. A size of 0 means
  // no limit is known, and the test is skipped.
  const int width = tblParent->FieldByName(QStringLiteral("ICNO")).Size();
  if (width > 0 && newIc.size() > width) {
    throw EQuorvelError(QStringLiteral("Parent I/C No. ") + newIc +
                        QStringLiteral(" is longer than %1 characters !").arg(width));
  }
  const int oldIcWidth = tblParent->FieldByName(QStringLiteral("OLDIC")).Size();
  DbConnection& db = Db();
  TIcChange result;
  {
    TransactionGuard tx(db);
    // Looked up inside the transaction that acts on the answer. The delete is plain SQL, so the
    // table's where-used check, which would refuse a parent who still has students, does not run;
    // the updates below repoint those students before the commit.
    if (db.Scalar(QStringLiteral("SELECT Count(*) Cnt FROM Parent WHERE IcNo = ?"), {newIc}).toInt() > 0) {
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM Parent WHERE IcNo = ?"), {oldIc});
      result = TIcChange::Merged;
    } else {
      // The former IC is kept in OldIC only if it fits. If that column held 12 characters, a
      // 14-character IC would be renamed without being recorded, and OldIC would keep its earlier
      // content.
      if (oldIc.size() <= oldIcWidth)
        db.ExecuteNonQuery(QStringLiteral("UPDATE Parent SET OldIC = IcNo, IcNo = ? WHERE IcNo = ?"), {newIc, oldIc});
      else
        db.ExecuteNonQuery(QStringLiteral("UPDATE Parent SET IcNo = ? WHERE IcNo = ?"), {newIc, oldIc});
      result = TIcChange::Renamed;
    }
    // A column name cannot be a bound parameter, so it is put into the text from this fixed list.
    // Each role is updated separately because one parent can fill several for the same student.
    for (const char* column : {"GIcNo", "FIcNo", "MIcNo"})
      db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET %1 = ? WHERE %1 = ?").arg(QLatin1String(column)),
                         {newIc, oldIc});
    tx.Commit();
  }
  // Follows the commit, once the guard is gone. The row now has a different key, so it is located
  // by the new IC.
  tblParent->Refresh();
  tblParent->Locate(QStringLiteral("ICNO"), newIc);
  // The changes were made by direct SQL, which does not trigger the table's AfterPost or
  // AfterDelete, so the same follow-up is done by hand.
  Q_EMIT RowsChanged();
  RefreshMainParents();
  return result;
}
