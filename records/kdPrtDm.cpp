#include "kdPrtDm.h"

#include "framework/SqlFuc.h"
#include "framework/WhereUsed.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"

namespace {
FieldType FieldTypeOf(FieldType t) {
  switch (t) {
    case FieldType::Currency: return FieldType::Float;
    case FieldType::AutoInc: return FieldType::Integer;
    default: return t;
  }
}

bool MainModuleOn(const DbConnection& db) { return dmMain && dmMain->db == &db; }
}  // namespace

TdmPrt::TdmPrt(DbConnection& connection, QObject* owner)
    : TDataModule(&connection, owner), db(connection), tblParent(new TLoggedTable(this)), dsParent(new DataSource(this)),
      sqlStu(new SqlQuery(this)), sqlLookup(new SqlQuery(this)) {
  setObjectName(QStringLiteral("dmPrt"));
  tblParent->setObjectName(QStringLiteral("tblParent"));
  tblParent->Tag = 1;
  tblParent->SetConnection(&db);
  tblParent->SetTableName(QStringLiteral("PARENT"));
  tblParent->SetIndexFieldNames(QStringLiteral("ICNO"));
  if (const TSchemaTable* t = FindSchemaTable(QStringLiteral("Parent")))
    for (const TSchemaField& f : t->Fields)
      tblParent->AddField(QString::fromLatin1(f.Name).toUpper(), FieldTypeOf(f.Type), f.Size, false);
  Field& ic = tblParent->FieldByName(QStringLiteral("ICNO"));
  ic.Tag = 1;
  ic.Required = true;
  ic.SetDisplayLabel(QStringLiteral("Parent I/C"));
  ic.OnValidate = [this](Field& f) { tblPrtCODEValidate(f); };
  Field& name = tblParent->FieldByName(QStringLiteral("NAME"));
  name.SetDisplayLabel(QStringLiteral("Name"));
  name.OnValidate = [this](Field& f) { CheckForBlank(f); };
  tblParent->FieldByName(QStringLiteral("RELATION")).OnGetText = [](const Field& f, bool display) {
    return display ? RelationText(f.AsString()) : f.AsString();
  };
  tblParent->FieldByName(QStringLiteral("INCOME")).DisplayFormat = QStringLiteral("#,##0.00");
  if (MainModuleOn(db)) {
    tblParent->AddLookupField(QStringLiteral("OccupDesc"), FieldType::String, 40, QStringLiteral("OCCUP"),
                              dmMain->tblOccup, QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    tblParent->AddLookupField(QStringLiteral("StateDesc"), FieldType::String, 40, QStringLiteral("STATE"),
                              dmMain->tblState, QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    tblParent->AddLookupField(QStringLiteral("CountryDesc"), FieldType::String, 40, QStringLiteral("COUNTRY"),
                              dmMain->tblCtry, QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    tblParent->AddLookupField(QStringLiteral("EPStateDesc"), FieldType::String, 40, QStringLiteral("EPSTATE"),
                              dmMain->tblState, QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
  }
  tblParent->BeforePost = [this](Dataset& ds) { tblParentBeforePost(ds); };
  tblParent->AfterPost = [this](Dataset& ds) { tblParentAfterPost(ds); };
  tblParent->AfterDelete = [this](Dataset& ds) { tblParentAfterPost(ds); };
  tblParent->BeforeWriteDelete = [this](const Dataset::Record& row) { tblPrtBeforeDelete(row); };
  dsParent->setObjectName(QStringLiteral("dsParent"));
  dsParent->SetDataSet(tblParent);
  connect(dsParent, &DataSource::StateChanged, this, [this] { dsParentStateChange(); });

  sqlStu->setObjectName(QStringLiteral("sqlStu"));
  sqlStu->Tag = 1;
  sqlStu->SetConnection(&db);
  sqlStu->SetSQL(QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo, QDate FROM Student "
                                "WHERE ((FIcNo=:IcNo) or (MIcNo=:IcNo) or (GIcNo=:IcNo)) ORDER BY Class, SeqNo"));
  sqlStu->SetMasterSource(tblParent, QStringLiteral("ICNO"), QStringLiteral("ICNO"));

  sqlLookup->setObjectName(QStringLiteral("sqlLookup"));
  sqlLookup->SetConnection(&db);
  sqlLookup->SetSQL(QStringLiteral("SELECT ICNo Code, Name, CName FROM Parent ORDER BY ICNo"));

  // DataModuleCreate.
  if (MainModuleOn(db))
    dmMain->OpenOrRefresh({dmMain->tblSysCnf, dmMain->tblRace, dmMain->tblReligion, dmMain->tblNation,
                           dmMain->tblRelation, dmMain->tblPStatus, dmMain->tblClass, dmMain->tblOccup,
                           dmMain->tblState, dmMain->tblCtry, dmMain->sqlParent});
  OpenTaggedDataSets(this);
}

TdmPrt::~TdmPrt() { CloseAllDataSets(this); }

QString TdmPrt::RelationText(const QString& code) {
  const QString c = code.trimmed().toUpper();
  if (c == u"F") return QStringLiteral("Bapa");
  if (c == u"M") return QStringLiteral("Ibu");
  if (c == u"D") return QStringLiteral("Datuk/Nenek");
  if (c == u"A") return QStringLiteral("Keluarga Angkat");
  if (c == u"Y") return QStringLiteral("Asrama Anak Yatim");
  return QStringLiteral("Lain-lain");
}

void TdmPrt::ValidIcText(const QString& ic, const QString& label) const {
  if (ic.trimmed().isEmpty()) {
    throw EQuorvelError(label + QStringLiteral(" Cannot Be Blank !"));
  }
  if (ic.contains(QLatin1Char(' '))) {
    throw EQuorvelError(QStringLiteral("Invalid string ! Make sure there is no Blank Space within."));
  }
}

void TdmPrt::tblPrtCODEValidate(Field& f) {
  if (tblParent->State() != DataSetState::Insert) return;
  if (!f.AsString().isEmpty() && f.AsString().contains(QLatin1Char(' '))) {
    throw EQuorvelError(QStringLiteral("Invalid string ! Make sure there is no Blank Space within."));
  }
  if (IsDuplicateKey(f)) Abort();
}

void TdmPrt::CheckForBlank(Field& f) {
  if (IsBlankField(f)) Abort();
}

void TdmPrt::tblParentBeforePost(Dataset& ds) {
  ValidateRow(ds);
}

void TdmPrt::tblParentAfterPost(Dataset&) {
  if (MainModuleOn(db) && dmMain->sqlParent->Active()) dmMain->sqlParent->Refresh();
}

void TdmPrt::tblPrtBeforeDelete(const Dataset::Record& row) {
  // Inside the delete's transaction: a parent a student still points to is not deleted.
  static const QList<TWhereUsed> places{{QStringLiteral("Student"), QStringLiteral("GIcNo"), QStringLiteral("Guardian")},
                                        {QStringLiteral("Student"), QStringLiteral("FIcNo"), QStringLiteral("Father")},
                                        {QStringLiteral("Student"), QStringLiteral("MIcNo"), QStringLiteral("Mother")}};
  CheckNotUsed(db, row.values.at(tblParent->FieldByName(QStringLiteral("ICNO")).Index()).toString(), places, OnProgress);
}

void TdmPrt::dsParentStateChange() {
  SetKeyFieldsReadOnly(*tblParent, tblParent->State() == DataSetState::Edit);
}

int TdmPrt::ParentCount() const {
  return db.Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Parent")).toInt();
}

TdmPrt::TIcChange TdmPrt::ChangeParentIC(const QString& newIc) {
  if (tblParent->IsEmpty()) return TIcChange::Unchanged;
  tblParent->CheckBrowseMode();
  const QString oldIc = tblParent->FieldByName(QStringLiteral("ICNO")).AsString();
  if (newIc.isEmpty() || newIc == oldIc) return TIcChange::Unchanged;
  ValidIcText(newIc, QStringLiteral("Parent I/C"));
  const int width = tblParent->FieldByName(QStringLiteral("ICNO")).Size();
  if (width > 0 && newIc.size() > width) {
    throw EQuorvelError(QStringLiteral("Parent I/C No. ") + newIc +
                        QStringLiteral(" is longer than %1 characters !").arg(width));
  }
  const int oldIcWidth = tblParent->FieldByName(QStringLiteral("OLDIC")).Size();
  TIcChange result;
  {
    TransactionGuard tx(db);
    if (db.Scalar(QStringLiteral("SELECT Count(*) Cnt FROM Parent WHERE IcNo = ?"), {newIc}).toInt() > 0) {
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM Parent WHERE IcNo = ?"), {oldIc});
      result = TIcChange::Merged;
    } else {
      if (oldIc.size() <= oldIcWidth)
        db.ExecuteNonQuery(QStringLiteral("UPDATE Parent SET OldIC = IcNo, IcNo = ? WHERE IcNo = ?"), {newIc, oldIc});
      else
        db.ExecuteNonQuery(QStringLiteral("UPDATE Parent SET IcNo = ? WHERE IcNo = ?"), {newIc, oldIc});
      result = TIcChange::Renamed;
    }
    for (const char* column : {"GIcNo", "FIcNo", "MIcNo"})
      db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET %1 = ? WHERE %1 = ?").arg(QLatin1String(column)),
                         {newIc, oldIc});
    tx.Commit();
  }
  tblParent->Refresh();
  tblParent->Locate(QStringLiteral("ICNO"), newIc);
  if (MainModuleOn(db) && dmMain->sqlParent->Active()) dmMain->sqlParent->Refresh();
  return result;
}
