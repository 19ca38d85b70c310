#include "kvBatchDoc.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "SqlFuc.h"
#include "TrxLog.h"
#include "kvStdFuc.h"
#include "framework/RightsAside.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
QString Ident(const QString& name) { return SqlDataset::CheckIdentifier(name.trimmed()); }

// The progress of one operation: its start, each step, and its end, told to the module's
// callback (none: nothing is told).
class Progress {
 public:
  Progress(const TBatchProgressFn& report, const QString& caption, const QString& line) : report_(report) {
    p_.Caption = caption;
    p_.Line = line;
    if (report_) report_(p_);
  }
  ~Progress() {
    if (!report_) return;
    p_.Finished = true;
    try {
      report_(p_);
    } catch (...) {  // the end of a report never fails the operation
    }
  }
  void Status(const QString& text, int percent) {
    if (!report_) return;
    p_.Status = text;
    p_.Percent = percent;
    report_(p_);
  }

 private:
  const TBatchProgressFn& report_;
  TBatchProgress p_;
};

int Percent(int step, int total) { return total > 0 ? int(qint64(step) * 100 / total) : 100; }


// The database refused a write because another workstation's transaction holds or changed the
// same rows: an update conflict, a deadlock, a lock conflict or a lock wait that ran out. (The
// SQLCODE -913 of deadlocks and update conflicts serves where the driver gives no status code.)
bool IsLockConflict(const EDatabaseError& e) {
  switch (e.GdsCode()) {
    case 335544451:  // update conflicts with concurrent update
    case 335544336:  // deadlock
    case 335544345:  // lock conflict on no wait transaction
    case 335544510:  // lock time-out on wait transaction
      return true;
    default:
      return e.GdsCode() == 0 && e.SqlCode() == -913;
  }
}

// A key another workstation stored meanwhile (a new document saved twice at once).
bool IsKeyViolation(const EDatabaseError& e) {
  return e.GdsCode() == 335544665 || (e.GdsCode() == 0 && e.SqlCode() == -803);
}

// The fingerprint of a document's stored rows tells whether another workstation changed them
// meanwhile: a check against accidents, kept in memory only. Empty: no row.
QString FingerprintColumn(const QString& name) { return u'\x1f' + name.toUpper() + u'='; }

}  // namespace

void TBatchRowPrint::AddValue(const QVariant& v) {
  if (v.isNull()) return Add(u"\x01");
  const auto number = [&](qint64 n) {
    Add(Piece{quint64(qHash(n, size_t(0x9e3779b97f4a7c15ULL))), quint64(qHash(n, size_t(0xc2b2ae3d27d4eb4fULL)))});
  };
  switch (v.typeId()) {
    case QMetaType::QString:
      return Add(QStringView(*static_cast<const QString*>(v.constData())));
    case QMetaType::Int:
      return number(*static_cast<const int*>(v.constData()));
    case QMetaType::Short:
    case QMetaType::LongLong:
      return number(v.toLongLong());
    case QMetaType::Double: {
      const double d = *static_cast<const double*>(v.constData());
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= double(qint64(1) << 53)) return number(qint64(d));
      return Add(v.toString());
    }
    case QMetaType::QByteArray:
      return Add(QString::fromLatin1(v.toByteArray().toHex()));
    default:
      return Add(v.toString());
  }
}

namespace {

// Whether a value bound to a column of the type reads back as the same text of the fingerprint:
// a text (a null one is NULL) of a varying-length column, a whole number of an integer column, a finite
// number of a floating column (a whole one within the doubles' exact range). Anything else (fixed
// characters, dates, decimals, memos) is read again.
bool ReadsBackAsWritten(FieldType type, const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QString:
      return type == FieldType::String;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
      return IsIntegerType(type) || (type == FieldType::Float && qAbs(v.toLongLong()) <= (qint64(1) << 53));
    case QMetaType::Double:
      return type == FieldType::Float && std::isfinite(v.toDouble());
    default:
      return false;
  }
}

bool IsBlankValue(const QVariant& v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}
}  // namespace

TdmBatchDoc::TdmBatchDoc(TBatchDocDef def, DbConnection* connection, QObject* owner)
    : QObject(owner), def_(std::move(def)), conn_(connection) {
  if (!conn_) throw EQuorvelError(QStringLiteral("No school database is open."));
  if (def_.KeyTitles.isEmpty()) def_.KeyTitles = def_.KeyFields;
  if (def_.KeyCaption.isEmpty()) def_.KeyCaption = def_.KeyTitles.join(QStringLiteral(", "));
  defineDatasets();
  wireHandlers();
  OpenTaggedDataSets(this);
  RetrieveDocument();
  edited_ = false;
}

TdmBatchDoc::~TdmBatchDoc() {
  // A document still in insert or edit is dropped without loading anything again.
  loading_ = true;
  // The link lets go of the datasets before they go.
  if (TrxList) {
    TrxList->SetMasterTable(nullptr);
    TrxList->SetDetailTable(nullptr);
  }
  CloseAllDataSets(this);
}

QString TdmBatchDoc::DocChangedMessage() {
  return QStringLiteral(
      "This document has been changed by another user since it was loaded.\n"
      "Your changes cannot be saved: cancel them and open the document again.");
}

void TdmBatchDoc::defineDatasets() {
  tblD = new TIBClientDataSet(this);
  tblD->setObjectName(QStringLiteral("tblD"));
  tblD->Tag = 1;
  tblD->IB_Connection = conn_;
  tblD->TableName = Ident(def_.DetailTable);
  tblD->FetchFieldDefs(true);

  tblM = new TIBClientDataSet(this);
  tblM->setObjectName(QStringLiteral("tblM"));
  tblM->Tag = 1;
  tblM->IB_Connection = conn_;
  if (IsDetailOnly()) {
    // The header of a detail-only kind is an in-memory row carrying the key.
    for (const QString& k : def_.KeyFields) {
      const Field& src = tblD->FieldByName(k);
      tblM->AddField(src.FieldName(), src.DataType(), src.Size());
    }
  } else {
    tblM->TableName = Ident(def_.HeaderTable);
    tblM->FetchFieldDefs(true);
  }
  for (const QString& k : def_.KeyFields) tblM->FieldByName(k).Tag = 1;

  const bool students = !def_.StudentField.isEmpty() && tblD->FindField(def_.StudentField);
  if (students) {
    tblD->AddField(QStringLiteral("StuName"), FieldType::String, 70).Tag = 99;
    tblD->AddField(QStringLiteral("StuCName"), FieldType::String, 20).Tag = 99;
    tblD->AddField(QStringLiteral("Sex"), FieldType::String, 1).Tag = 99;
    tblD->FieldByName(QStringLiteral("Sex")).OnGetText = [](const Field& f, bool display) {
      if (!display || f.IsNull()) return f.AsString();
      return f.AsString() == QStringLiteral("M") ? QStringLiteral("L") : QStringLiteral("P");
    };
    // A student typed into a row shows his names (a kind may set its own handler instead).
    tblD->FieldByName(def_.StudentField).OnChange = [this](Field& f) {
      if (loading_ || generating_) return;
      QSqlQuery q = conn_->Execute(QStringLiteral("SELECT Name, CName, Sex FROM Student WHERE Code=? AND GYear=0"),
                                   {f.AsString()});
      const bool found = q.next();
      tblD->FieldByName(QStringLiteral("StuName")).SetValue(found ? q.value(0) : QVariant());
      tblD->FieldByName(QStringLiteral("StuCName")).SetValue(found ? q.value(1) : QVariant());
      tblD->FieldByName(QStringLiteral("Sex")).SetValue(found ? q.value(2) : QVariant());
    };
  }
  if (def_.DefineFields) def_.DefineFields(*this);

  tblM->SetIndexFieldNames(def_.KeyFields.join(u';'));
  const bool itemOrder = !def_.ItemNoField.isEmpty() && tblD->FindField(def_.ItemNoField);
  tblD->SetIndexFieldNames(def_.KeyFields.join(u';') + (itemOrder ? u';' + def_.ItemNoField : QString()));

  dsM = new DataSource(tblM, this);
  dsM->setObjectName(QStringLiteral("dsM"));
  dsD = new DataSource(tblD, this);
  dsD->setObjectName(QStringLiteral("dsD"));

  sqlLookup = new SqlQuery(this);
  sqlLookup->setObjectName(QStringLiteral("sqlLookup"));
  sqlLookup->Tag = 1;
  sqlLookup->SetConnection(conn_);
  sqlLookup->SetReadCommitted(true);
  sqlLookup->SetSQL(def_.ListSQL);
  dsLookup = new DataSource(sqlLookup, this);

  sqlStu = new SqlQuery(this);
  sqlStu->setObjectName(QStringLiteral("sqlStu"));
  sqlStu->SetConnection(conn_);
  sqlStu->SetReadCommitted(true);
  sqlStu->SetSQL(QStringLiteral(
      "SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class = :StaID AND QDate is Null AND GYear=0"));

  TrxList = new TTrxList(this);
  TrxList->KeyFields = def_.LinkKeyFields;
  TrxList->ItemNoFieldName = def_.LinkItemNoField;
  TrxList->ItemTotalFieldName = def_.ItemTotalFields;
  TrxList->MasterTotalFieldName = def_.MasterTotalFields;
  TrxList->AutoRenumItemNo = false;
  TrxList->DoNotPostIfNoDetail = def_.DoNotPostIfNoDetail;

  TrxLog = new TTrxLog(this);
  TrxLog->setObjectName(QStringLiteral("TrxLog"));
  TrxLog->IB_Connection = conn_;
  TrxLog->LogMsg = def_.Audit.Remark;
  TrxLog->TrxSource = def_.Audit.Source;
  TrxLog->TrxType = def_.Audit.Type;
}

void TdmBatchDoc::wireHandlers() {
  dsM->OnStateChange = [this](DataSource&) {
    if (tblM->Active())
      SetTaggedFieldsReadOnly(tblM, tblM->State() == DataSetState::Edit || edited_);
    keyToCheck_ = false;
    keyExists_ = false;
    checkedKey_.clear();
  };
  tblM->BeforeEdit = [this](Dataset&) {
    classRights();
    guard(TBatchDocAction::Edit);
  };
  // A new document starts without rows (a cancel loads the stored one again).
  tblM->BeforeInsert = [this](Dataset&) {
    if (loading_) return;
    if (tblD->IsEditing()) tblD->Cancel();
    tblD->EmptyDataSet();
  };
  tblM->AfterEdit = [this](Dataset&) {
    if (!PrepareEdit()) {
      tblM->Cancel();
      Abort();
    }
    edited_ = true;
    if (tblM->Active()) SetTaggedFieldsReadOnly(tblM, true);
  };
  tblM->BeforeDelete = [this](Dataset&) {
    classRights();
    guard(TBatchDocAction::Delete);
    UnpostDocument();
  };
  tblM->BeforePost = [this](Dataset&) {
    if (loading_) return;
    // (The kind's guard of the save runs inside the save's transaction: PostDocument.)
    if (KeyFound()) throw EQuorvelError(QStringLiteral("Record already exists ! "));
    if (def_.BeforePostDocument && !def_.BeforePostDocument(*this)) Abort();
    PostDocument();
    edited_ = false;
  };
  tblM->AfterCancel = [this](Dataset&) {
    if (loading_) return;
    closeAudit();
    RetrieveDocument();
    edited_ = false;
  };
  // Outside work that failed after the commit is told once the post or delete has completed.
  for (auto* event : {&tblM->AfterPost, &tblM->AfterDelete}) {
    auto previous = *event;
    *event = [this, previous](Dataset& ds) {
      if (previous) previous(ds);
      reportOutside();
    };
  }
  tblM->OnNewRecord = [this](Dataset& h) {
    if (!loading_ && def_.NewHeader) def_.NewHeader(*this, h);
  };
  for (const QString& k : def_.KeyFields) tblM->FieldByName(k).OnValidate = [this](Field& f) { keyValidate(f); };

  tblD->OnNewRecord = [this](Dataset& d) {
    if (loading_) return;
    for (const QString& k : def_.KeyFields)
      if (Field* f = d.FindField(k)) f->SetValue(tblM->FieldValue(k));
  };
  // The audit images of the rows of an edited document.
  const QString detailLog = def_.DetailTable.toUpper();
  tblD->AfterEdit = [this, detailLog](Dataset& d) { addImage(detailLog, QStringLiteral("Old"), d); };
  tblD->AfterPost = [this, detailLog](Dataset& d) {
    if (loading_) return;
    addImage(detailLog, QStringLiteral("New"), d);
    SetTaggedFieldsReadOnly(tblM, !tblD->IsEmpty());
  };
  tblD->BeforeDelete = [this, detailLog](Dataset& d) { addImage(detailLog, QStringLiteral("Old"), d); };
  tblD->AfterDelete = [this](Dataset&) {
    if (tblM->State() == DataSetState::Insert) SetTaggedFieldsReadOnly(tblM, !tblD->IsEmpty());
  };
  if (!def_.StudentField.isEmpty())
    if (Field* sf = tblD->FindField(def_.StudentField))
      sf->OnValidate = [this](Field& f) {
        if (!loading_) RequireValue(f);
      };

  // The link wraps the module's handlers.
  TrxList->SetMasterTable(tblM);
  TrxList->SetDetailTable(tblD);
  // A new document whose key is stored is refused as such before the link refuses an empty list
  // (a key this document has looked up already is not read again: the save reads it once more
  // inside its transaction).
  tblM->BeforePost = [this, linked = tblM->BeforePost](Dataset& ds) {
    if (!loading_ && tblM->State() == DataSetState::Insert && !KeyIncomplete()) {
      if (KeyFound() || keyStored(KeyValues())) throw EQuorvelError(QStringLiteral("Record already exists ! "));
    }
    if (linked) linked(ds);
  };
}

void TdmBatchDoc::classRights() {
  if (!def_.CheckClassRights || def_.ClassField.isEmpty() || !tblM->FindField(def_.ClassField)) return;
  const QString kind = def_.ClassRightsKindField.isEmpty() ? def_.ClassRightsKind
                                                           : tblM->FieldByName(def_.ClassRightsKindField).AsString();
  RequireClassRights(*conn_, Session, tblM->FieldByName(def_.ClassField).AsString(), kind);
}

void TdmBatchDoc::guard(TBatchDocAction action) {
  if (def_.Guard) def_.Guard(*this, action);
}

// ---------------------------------------------------------------- audit

void TdmBatchDoc::addImage(const QString& table, const QString& status, const Dataset& ds) {
  if (auditOpen_ && !loading_) TrxLog->AddHistory(table, status, &ds);
}

void TdmBatchDoc::closeAudit() {
  TrxLog->ClearEntries();
  auditOpen_ = false;
}

void TdmBatchDoc::keyValidate(Field& f) {
  if (loading_) return;
  keyToCheck_ = false;
  if (tblM->State() != DataSetState::Insert) return;
  RequireValue(f);
  if (def_.ValidateKey) def_.ValidateKey(*this, f);
  for (const QString& k : def_.KeyFields)
    if (IsBlankValue(tblM->FieldValue(k))) return;
  keyToCheck_ = true;
}

bool TdmBatchDoc::keyStored(const QVariantList& key) const {
  if (key != checkedKey_) {
    const QString table = IsDetailOnly() ? def_.DetailTable : def_.HeaderTable;
    checkedFound_ = RecordExists(*conn_, Ident(table), keyWhere(), key);
    checkedKey_ = key;
  }
  return checkedFound_;
}

bool TdmBatchDoc::KeyFound() const { return keyToCheck_ && keyStored(KeyValues()); }

// ---------------------------------------------------------------- key

QString TdmBatchDoc::keyWhere(const QString& alias) const {
  QStringList parts;
  for (const QString& k : def_.KeyFields) parts << alias + Ident(k) + QStringLiteral("=?");
  return parts.join(QStringLiteral(" AND "));
}

QVariantList TdmBatchDoc::KeyValues() const {
  QVariantList out;
  for (const QString& k : def_.KeyFields) out << tblM->FieldValue(k);
  return out;
}

QString TdmBatchDoc::KeyText() const {
  QStringList parts;
  for (int i = 0; i < def_.KeyFields.size(); ++i)
    parts << def_.KeyTitles.value(i, def_.KeyFields[i]) + QStringLiteral(": ") +
                 tblM->FieldByName(def_.KeyFields[i]).AsString();
  return parts.join(u' ');
}

bool TdmBatchDoc::KeyIncomplete() const {
  for (const QString& k : def_.KeyFields + def_.RequiredFields) {
    const Field& f = tblM->FieldByName(k);
    if (IsBlankValue(f.Value()) || (IsIntegerType(f.DataType()) && f.AsInteger() == 0)) return true;
  }
  return false;
}

void TdmBatchDoc::RequireKey() const {
  if (KeyIncomplete()) throw EQuorvelError(def_.KeyCaption + QStringLiteral(" must have value ! "));
}

void TdmBatchDoc::SetKeyExists(bool value) {
  keyExists_ = value;
  if (keyExists_) throw EQuorvelError(QStringLiteral("Record already exists ! "));
}

void TdmBatchDoc::SetListSQL(const QString& sql, const QVariantList& params) {
  sqlLookup->Close();
  sqlLookup->SetSQL(sql);
  sqlLookup->ClearParams();
  for (int i = 0; i < params.size(); ++i) sqlLookup->SetParam(QStringLiteral("P%1").arg(i), params[i]);
  sqlLookup->Open();
}

// ---------------------------------------------------------------- fingerprint

QByteArray TdmBatchDoc::StoredFingerprint() const {
  const QVariantList key = KeyValues();
  TBatchPrints rows;
  auto add = [&](const QString& table, QChar tag) {
    const QString sql = QStringLiteral("SELECT * FROM ") + Ident(table) + QStringLiteral(" WHERE ") + keyWhere();
    // Inside a transaction the statement is kept: a save reads the rows before and after it
    // writes them with one statement prepared.
    std::optional<QSqlQuery> own;
    QSqlQuery* q = nullptr;
    if (conn_->InTransaction()) {
      q = &conn_->Prepared(sql);
      for (int i = 0; i < key.size(); ++i) q->bindValue(i, key[i]);
      if (!q->exec()) {
        const QSqlError err = q->lastError();
        q->finish();
        conn_->Fail(err, sql);
      }
    } else {
      own.emplace(conn_->Execute(sql, key));
      q = &*own;
    }
    auto done = qScopeGuard([&] { q->finish(); });
    // The columns' names once; each row then adds its values.
    const QSqlRecord r = q->record();
    std::vector<TBatchRowPrint::Piece> names;
    for (int i = 0; i < r.count(); ++i) names.push_back(TBatchRowPrint::HashOf(FingerprintColumn(r.fieldName(i))));
    while (q->next()) {
      TBatchRowPrint row(tag);
      for (int i = 0; i < int(names.size()); ++i) {
        row.Add(names[std::size_t(i)]);
        row.AddValue(q->value(i));
      }
      rows.Add(row);
    }
  };
  if (!IsDetailOnly()) add(def_.HeaderTable, u'H');
  add(def_.DetailTable, u'D');
  return rows.Bytes();
}

void TdmBatchDoc::checkNotStale() {
  if (StoredFingerprint() != fingerprint_) throw EQuorvelError(DocChangedMessage());
}

void TdmBatchDoc::rethrowSaveError(const EDatabaseError& e) const {
  // Two workstations saving the document at once: the one whose write meets the other's sees the
  // document's own message, never the database's text.
  if (IsLockConflict(e)) throw EQuorvelError(DocChangedMessage());
  if (!edited_ && IsKeyViolation(e)) throw EQuorvelError(QStringLiteral("Record already exists ! "));
  throw;
}

// ---------------------------------------------------------------- students

QHash<QString, TBatchStudent> TdmBatchDoc::readDocumentStudents(const QVariantList& key) const {
  QHash<QString, TBatchStudent> out;
  if (def_.StudentField.isEmpty() || !tblD->FindField(def_.StudentField)) return out;
  // From the document's rows to their students: a look-up per row, whatever the school's size
  // (a test of every student against the rows would read the whole school).
  QSqlQuery q = conn_->Execute(QStringLiteral("SELECT s.Code,s.Name,s.CName,s.Class,s.Sex,s.SeqNo FROM ") +
                                   Ident(def_.DetailTable) + QStringLiteral(" d JOIN Student s ON s.Code=d.") +
                                   Ident(def_.StudentField) + QStringLiteral(" WHERE ") + keyWhere(QStringLiteral("d.")) +
                                   QStringLiteral(" AND s.GYear=0"),
                               key);
  while (q.next()) {
    TBatchStudent s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
    out.insert(s.Code, s);
  }
  return out;
}

void TdmBatchDoc::fillStudentNames(const QString& name, const QString& cname, const QString& sex) {
  tblD->FieldByName(QStringLiteral("StuName")).SetValue(name);
  tblD->FieldByName(QStringLiteral("StuCName")).SetValue(cname);
  tblD->FieldByName(QStringLiteral("Sex")).SetValue(sex);
}

bool TdmBatchDoc::printWritten(QChar tag, TPrintTable& table, const SqlStatement& st, TBatchPrints& rows) {
  if (table.Columns.isEmpty()) return false;
  // The rows of a save share their text: its columns are found once.
  if (table.Sql != st.sql) {
    QStringList named;
    for (const QString& c : st.columns) named << c.toUpper();
    table.Sql = st.sql;
    table.At.clear();
    qsizetype found = 0;
    for (const TPrintColumn& c : table.Columns) {
      table.At.push_back(named.indexOf(c.Name));
      if (table.At.back() >= 0) ++found;
    }
    table.Complete = !named.isEmpty() && found == named.size();
  }
  if (!table.Complete || st.params.size() != qsizetype(table.At.size()) - std::count(table.At.begin(), table.At.end(), -1))
    return false;
  TBatchRowPrint row(tag);
  for (std::size_t i = 0; i < table.At.size(); ++i) {
    const TPrintColumn& c = table.Columns[qsizetype(i)];
    row.Add(c.PrefixHash);
    if (table.At[i] < 0) {
      // Left out (an empty field): NULL, unless the column takes a default.
      if (c.Defaulted) return false;
      row.AddValue(QVariant());
      continue;
    }
    const QVariant& v = st.params[table.At[i]];
    if (!ReadsBackAsWritten(c.Type, v)) return false;
    // A null text is bound as NULL.
    row.AddValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant() : v);
  }
  rows.Add(row);
  return true;
}

// ---------------------------------------------------------------- load

void TdmBatchDoc::RetrieveDocument() {
  loading_ = true;
  // A loaded document is not in edit: its key fields (a detail-only kind's are set here) are
  // writable again when the load starts, also after a cancelled edit (the header's state changes
  // during the load tell no one).
  edited_ = false;
  if (tblM->Active()) SetTaggedFieldsReadOnly(tblM, false);
  TRightsAside rightsM(*tblM), rightsD(*tblD);
  const bool noDetail = TrxList->DoNotPostIfNoDetail;
  TrxList->DoNotPostIfNoDetail = false;
  tblM->ValidateBeforePost = false;
  tblD->ValidateBeforePost = false;
  tblM->DisableControls();
  tblD->DisableControls();
  auto done = qScopeGuard([&] {
    tblM->ValidateBeforePost = true;
    tblD->ValidateBeforePost = true;
    TrxList->DoNotPostIfNoDetail = noDetail;
    tblD->EnableControls();
    tblM->EnableControls();
    loading_ = false;
  });
  if (tblD->IsEditing()) tblD->Cancel();
  if (tblM->IsEditing()) tblM->Cancel();
  tblD->EmptyDataSet();
  tblM->EmptyDataSet();
  fingerprint_.clear();
  noDetail_ = false;
  closeAudit();
  if (!sqlLookup->Active() || sqlLookup->IsEmpty()) return;

  QVariantList key;
  for (const QString& k : def_.KeyFields) key << sqlLookup->FieldValue(k);
  try {
    // The load only reads: one read-only transaction (one consistent state, and less for the
    // engine to end than a writing one).
    const ReadTransaction reading(*conn_);
    SqlQuery q;
    q.SetConnection(conn_);
    // The fingerprint of the stored rows, from the rows read here (the same snapshot); read again
    // only when a column is not kept as read.
    TBatchPrints printed;
    bool asRead = true;
    // The text of the current row: each column's name and value as the database gave it, unless a
    // column is not kept as read (fixed characters, memos: the text could differ from the one read
    // straight).
    auto print = [&](const TPrintTable& table, QChar tag) {
      if (!asRead) return;
      TBatchRowPrint row(tag);
      asRead = table.Columns.size() <= q.FieldCount();
      for (qsizetype i = 0; asRead && i < table.Columns.size(); ++i) {
        const Field& f = q.Fields(int(i));
        asRead = f.DataType() != FieldType::FixedChar && !IsMemoType(f.DataType());
        row.Add(table.Columns[i].PrefixHash);
        row.AddValue(f.Value());
      }
      if (asRead) printed.Add(row);
    };
    // The columns of the table as read (its first `count` ones), once: which take a default, or
    // are computed, is read from the database's own tables.
    auto noteColumns = [&](TPrintTable& out, const QString& table, int count) {
      if (!out.Columns.isEmpty()) return;
      QSet<QString> defaulted;
      QSqlQuery& d = conn_->RunPrepared(
          QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                         "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ? AND "
                         "(rf.RDB$DEFAULT_SOURCE IS NOT NULL OR f.RDB$DEFAULT_SOURCE IS NOT NULL OR "
                         "f.RDB$COMPUTED_BLR IS NOT NULL)"),
          {Ident(table).toUpper()});
      while (d.next()) defaulted.insert(d.value(0).toString().toUpper());
      d.finish();
      for (int i = 0; i < count; ++i) {
        const QString name = q.Fields(i).FieldName().toUpper();
        out.Columns.push_back({name, TBatchRowPrint::HashOf(FingerprintColumn(name)), q.Fields(i).DataType(),
                               defaulted.contains(name)});
      }
    };
    QStringList where, detailWhere;
    for (int i = 0; i < def_.KeyFields.size(); ++i) {
      where << Ident(def_.KeyFields[i]) + QStringLiteral("=:K%1").arg(i);
      detailWhere << QStringLiteral("d.") + where.last();
      q.SetParam(QStringLiteral("K%1").arg(i), key[i]);
    }
    if (IsDetailOnly()) {
      tblM->Append();
      for (int i = 0; i < def_.KeyFields.size(); ++i) tblM->FieldByName(def_.KeyFields[i]).SetValue(key[i]);
    } else {
      q.SetSQL(QStringLiteral("SELECT * FROM ") + Ident(def_.HeaderTable) + QStringLiteral(" WHERE ") +
               where.join(QStringLiteral(" AND ")));
      q.Open();
      if (q.IsEmpty()) return;
      noteColumns(headerPrint_, def_.HeaderTable, q.FieldCount());
      print(headerPrint_, u'H');
      tblM->Append();
      CopyFieldValues(q, *tblM);
      q.Close();
    }
    if (def_.AfterLoadHeader) def_.AfterLoadHeader(*this, *tblM);

    const bool itemOrder = !def_.ItemNoField.isEmpty() && tblD->FindField(def_.ItemNoField);
    QString order;
    if (!def_.LoadOrder.isEmpty()) {
      QStringList cols;
      for (const QString& c : def_.LoadOrder.split(u';', Qt::SkipEmptyParts)) cols << QStringLiteral("d.") + Ident(c);
      order = QStringLiteral(" ORDER BY ") + cols.join(u',');
    } else if (itemOrder) {
      order = QStringLiteral(" ORDER BY d.") + Ident(def_.ItemNoField);
    }
    // The rows with their students' names (a student who has left the school: none), in one
    // read; the names come after the table's own columns.
    const bool names = !def_.StudentField.isEmpty() && tblD->FindField(QStringLiteral("StuName"));
    q.SetSQL(QStringLiteral("SELECT d.*") +
             (names ? QStringLiteral(", s.Name AS QV$STUNAME, s.CName AS QV$STUCNAME, s.Sex AS QV$STUSEX") : QString()) +
             QStringLiteral(" FROM ") + Ident(def_.DetailTable) + QStringLiteral(" d") +
             (names ? QStringLiteral(" LEFT JOIN Student s ON s.Code=d.") + Ident(def_.StudentField) +
                          QStringLiteral(" AND s.GYear=0")
                    : QString()) +
             QStringLiteral(" WHERE ") + detailWhere.join(QStringLiteral(" AND ")) + order);
    q.Open();
    const int columns = q.FieldCount() - (names ? 3 : 0);
    noteColumns(detailPrint_, def_.DetailTable, columns);
    const TFieldCopy copy(q, *tblD);
    for (q.First(); !q.Eof(); q.Next()) {
      print(detailPrint_, u'D');
      tblD->Append();
      copy.Copy();
      if (names)
        fillStudentNames(q.Fields(columns).AsString(), q.Fields(columns + 1).AsString(), q.Fields(columns + 2).AsString());
      if (def_.AfterLoadDetail) def_.AfterLoadDetail(*this, *tblD);
      tblD->Post();
    }
    q.Close();
    if (def_.GenerateOnLoad) {
      // Part of the load: no progress of its own.
      const TBatchProgressFn told = std::exchange(OnProgress, TBatchProgressFn());
      auto back = qScopeGuard([&] { OnProgress = told; });
      GenerateDetail();
    }
    noDetail_ = !IsDetailOnly() && tblD->IsEmpty();
    tblM->Post();
    tblD->First();
    fingerprint_ = asRead ? printed.Bytes() : StoredFingerprint();
  } catch (const std::exception&) {
    if (tblD->IsEditing()) tblD->Cancel();
    if (tblM->IsEditing()) tblM->Cancel();
    tblD->EmptyDataSet();
    tblM->EmptyDataSet();
    fingerprint_.clear();
    noDetail_ = false;
    throw EQuorvelError(QStringLiteral("Unable to retrieve record !"));
  }
}

bool TdmBatchDoc::PrepareEdit() {
  TrxList->Rescan();
  if (def_.Audit.On()) {
    TrxLog->UserCode = Session.UserCode;
    TrxLog->BeginLog(QStringLiteral("E"), def_.Audit.Remark, def_.Audit.Source,
                     def_.Audit.DocNo ? def_.Audit.DocNo(*this) : QString(), def_.Audit.Type,
                     def_.Audit.CardID ? def_.Audit.CardID(*this) : QString());
    auditOpen_ = true;
  }
  const bool ok = def_.PrepareEdit ? def_.PrepareEdit(*this) : true;
  if (!ok) closeAudit();
  return ok;
}

// ---------------------------------------------------------------- post and unpost

void TdmBatchDoc::DeleteDocumentRows(bool ownTransaction, int& total, int& step, const TBatchStepFn& status) {
  std::optional<TransactionGuard> tg;
  if (ownTransaction) tg.emplace(*conn_);
  total += 2;
  const QVariantList key = KeyValues();
  auto next = [&](const QString& text) {
    ++step;
    if (status) status(text, Percent(step, total));
  };
  next(QStringLiteral("Delete From Detail"));
  conn_->ExecuteNonQuery(QStringLiteral("DELETE FROM ") + Ident(def_.DetailTable) + QStringLiteral(" WHERE ") +
                             keyWhere(),
                         key);
  next(QStringLiteral("Delete From Master"));
  if (!IsDetailOnly())
    conn_->ExecuteNonQuery(QStringLiteral("DELETE FROM ") + Ident(def_.HeaderTable) + QStringLiteral(" WHERE ") +
                               keyWhere(),
                           key);
  if (tg) tg->Commit();
}

void TdmBatchDoc::UnpostDocument() {
  Progress progress(OnProgress, QStringLiteral("Unpost Entry"), QStringLiteral("Unposting record, ") + KeyText());
  // An entry left open belongs to no delete; the "D" entry holds the header as stored.
  closeAudit();
  auto dropEntry = qScopeGuard([&] { TrxLog->ClearEntries(); });
  std::unique_ptr<TBatchDocOutside> outside;  // undone when it goes without its Commit
  outsideFailure_.clear();
  try {
    TransactionGuard tg(*conn_);
    checkNotStale();
    if (def_.Audit.On()) {
      TrxLog->UserCode = Session.UserCode;
      TrxLog->BeginLog(QStringLiteral("D"), def_.Audit.Remark, def_.Audit.Source,
                       def_.Audit.DocNo ? def_.Audit.DocNo(*this) : QString(), def_.Audit.Type,
                       def_.Audit.CardID ? def_.Audit.CardID(*this) : QString());
      TrxLog->AddHistory((IsDetailOnly() ? def_.DetailTable : def_.HeaderTable).toUpper(), QStringLiteral("Old"),
                         tblM);
    }
    // The outside work sees the stored rows before they go.
    if (def_.Outside) outside = def_.Outside(*this, TBatchDocAction::Delete);
    int total = 0, step = 0;
    DeleteDocumentRows(false, total, step, [&](const QString& text, int pct) { progress.Status(text, pct); });
    if (def_.Audit.On()) TrxLog->WriteLog();
    tg.Commit();
    fingerprint_.clear();
  } catch (const EDatabaseError& e) {
    rethrowSaveError(e);
  }
  commitOutside(outside);
}

void TdmBatchDoc::PostDocument() {
  std::optional<Progress> shown;  // from the guard's yes on
  tblD->DisableControls();
  const Dataset::Bookmark mark = tblD->GetBookmark();
  auto restore = qScopeGuard([&] {
    if (mark && tblD->BookmarkValid(mark)) tblD->GotoBookmark(mark);
    tblD->EnableControls();
  });
  std::unique_ptr<TBatchDocOutside> outside;  // undone when it goes without its Commit
  outsideFailure_.clear();
  try {
    TransactionGuard tg(*conn_);
    // The kind's refusals read what the save writes against, in the same transaction.
    guard(TBatchDocAction::Post);
    Progress& progress =
        shown.emplace(OnProgress, QStringLiteral("Post Entry"), QStringLiteral("Posting record, ") + KeyText());
    int total = tblD->RecordCount() + 1, step = 0;
    if (edited_) {
      checkNotStale();
      DeleteDocumentRows(false, total, step, [&](const QString& text, int pct) { progress.Status(text, pct); });
    } else {
      // A new document: another user may have stored the same key since it was typed. The save
      // has written nothing yet, so the check needs only what is committed (the key check made as
      // the key was typed serves it).
      const QString table = IsDetailOnly() ? def_.DetailTable : def_.HeaderTable;
      if (RecordExists(*conn_, Ident(table), keyWhere(), KeyValues(), DbConnection::ReadSees::Committed))
        throw EQuorvelError(QStringLiteral("Record already exists ! "));
    }
    ++step;
    progress.Status(QStringLiteral("Post To Master."), Percent(step, total));
    // The fingerprint of the stored document, from its rows as they are written; read again after
    // the writes when a row is not known to read back as written.
    TBatchPrints printed;
    bool asWritten = true;
    if (!IsDetailOnly()) {
      const SqlStatement st = InsertRecordStatement(Ident(def_.HeaderTable), *tblM);
      conn_->ExecutePrepared(st.sql, st.params);
      asWritten = printWritten(u'H', headerPrint_, st, printed);
    }
    Field* stu = def_.StudentField.isEmpty() ? nullptr : tblD->FindField(def_.StudentField);
    // Rows sharing a number (former students' lines at 0) are stored after the highest number.
    Field* number = def_.GenerateOnLoad && !def_.ItemNoField.isEmpty() ? tblD->FindField(def_.ItemNoField)
                                                                                  : nullptr;
    QSet<int> written;
    int highest = 0;
    if (number)
      for (tblD->First(); !tblD->Eof(); tblD->Next()) highest = std::max(highest, number->AsInteger());
    const QString detailTable = Ident(def_.DetailTable);
    SqlStatement previous;
    for (tblD->First(); !tblD->Eof(); tblD->Next()) {
      ++step;
      if (stu) progress.Status(QStringLiteral("Student ID ") + stu->AsString(), Percent(step, total));
      if (def_.StoreDetail && !def_.StoreDetail(*this, *tblD)) continue;
      SqlStatement st = InsertRecordStatement(detailTable, *tblD, &previous);
      if (number) {
        int n = number->AsInteger();
        if (written.contains(n)) {
          n = ++highest;
          st.params[st.columns.indexOf(Ident(number->FieldName()))] = n;
        }
        written.insert(n);
      }
      conn_->ExecutePrepared(st.sql, st.params);
      asWritten = asWritten && printWritten(u'D', detailPrint_, st, printed);
      previous = std::move(st);
    }
    // The audit entry of the edit goes with the rows; a failure leaves it as it is for the next try.
    if (edited_ && auditOpen_) {
      TrxLog->UserCode = Session.UserCode;
      TrxLog->WriteLog();
    }
    if (def_.Outside) outside = def_.Outside(*this, TBatchDocAction::Post);
    const QByteArray stored = asWritten ? printed.Bytes() : StoredFingerprint();
    tg.Commit();
    fingerprint_ = stored;
    closeAudit();
  } catch (const EDatabaseError& e) {
    rethrowSaveError(e);
  }
  commitOutside(outside);
}

void TdmBatchDoc::commitOutside(std::unique_ptr<TBatchDocOutside>& outside) {
  if (!outside) return;
  try {
    outside->Commit();
  } catch (const EQuorvelError& e) {
    outsideFailure_ = e.Message();
  } catch (const std::exception& e) {
    outsideFailure_ = QString::fromLocal8Bit(e.what());
  }
  outside.reset();
}

void TdmBatchDoc::reportOutside() {
  if (outsideFailure_.isEmpty()) return;
  const QString message = std::exchange(outsideFailure_, QString());
  throw EQuorvelError(message);
}

// ---------------------------------------------------------------- generation

void TdmBatchDoc::GenerateDetail() {
  if (def_.GenerateDetail) return def_.GenerateDetail(*this);
  if (def_.ClassField.isEmpty() || def_.StudentField.isEmpty()) return;
  const QString cls = tblM->FieldByName(def_.ClassField).AsString();
  Progress progress(OnProgress, QStringLiteral("Generate Process"),
                    QStringLiteral("Generating record, Class: ") + cls);
  const QString keyIndex = def_.KeyFields.join(u';');
  const QString savedKeyFields = TrxList->KeyFields;
  const QString savedIndex = tblD->IndexFieldNames();
  tblD->CheckBrowseMode();
  tblD->DisableControls();
  tblD->ValidateBeforePost = false;
  TrxList->KeyFields = def_.StudentField;
  tblD->SetIndexFieldNames(keyIndex + u';' + def_.StudentField);
  TrxList->Rescan();
  generating_ = true;
  auto done = qScopeGuard([&] {
    generating_ = false;
    newcomers_.clear();
    if (tblD->IsEditing()) tblD->Cancel();
    tblD->ValidateBeforePost = true;
    tblD->SetIndexFieldNames(savedIndex);
    TrxList->KeyFields = savedKeyFields;
    TrxList->Rescan();
    tblD->First();
    tblD->EnableControls();
  });
  try {
    // Students with a stored row of this document (none for a new document of rows only whose
    // key this document found without rows: should another user store it meanwhile, the save
    // refuses it).
    const bool unstored = IsDetailOnly() && tblM->State() == DataSetState::Insert && keyToCheck_ && !KeyFound() &&
                          KeyValues() == checkedKey_;
    // Reads only (the rows are added to the document in memory): the class list and the stored
    // rows in one read-only transaction; the class list alone in its own read (read committed).
    std::optional<ReadTransaction> reading;
    if (!unstored || def_.ClassList) reading.emplace(*conn_);
    const QList<TBatchStudent> roll = classList(cls);
    QHash<QString, int> seats;
    for (const TBatchStudent& s : roll) seats.insert(s.Code, s.SeqNo);
    Field* itemNo = def_.ItemNoField.isEmpty() ? nullptr : tblD->FindField(def_.ItemNoField);
    Field& stu = tblD->FieldByName(def_.StudentField);
    QSet<QString> stored;
    if (!unstored) {
      QSqlQuery q = conn_->Execute(QStringLiteral("SELECT ") + Ident(def_.StudentField) + QStringLiteral(" FROM ") +
                                       Ident(def_.DetailTable) + QStringLiteral(" WHERE ") + keyWhere(),
                                   KeyValues());
      while (q.next()) stored.insert(q.value(0).toString());
    }
    // The students who get a row: those of the class list with neither a stored row nor a row in
    // this document (an unsaved document entered twice), in seat order.
    QList<TBatchStudent>& newcomers = newcomers_;
    newcomers.clear();
    const QStringList inDocument = TrxList->KeyList();
    for (const TBatchStudent& s : roll) {
      if (stored.contains(s.Code) || inDocument.contains(s.Code)) continue;
      newcomers << s;
    }
    const QList<int> numbers = itemNo ? assignItemNumbers(seats, newcomers) : QList<int>();
    if (def_.BeforeGenerate) def_.BeforeGenerate(*this);
    const int n = int(roll.size());
    int i = 0, next = 0;
    for (const TBatchStudent& student : roll) {
      ++i;
      const QString& code = student.Code;
      progress.Status(QStringLiteral("Student ID ") + code, Percent(i, n));
      if (next >= newcomers.size() || newcomers[next].Code != code) continue;
      const TBatchStudent& s = newcomers[next];
      tblD->Append();
      for (const QString& k : def_.KeyFields)
        if (Field* f = tblD->FindField(k)) f->SetValue(tblM->FieldValue(k));
      if (itemNo) itemNo->SetValue(numbers.value(next));
      stu.SetValue(s.Code);
      if (tblD->FindField(QStringLiteral("StuName"))) {
        tblD->FieldByName(QStringLiteral("StuName")).SetValue(s.Name);
        tblD->FieldByName(QStringLiteral("StuCName")).SetValue(s.CName);
        tblD->FieldByName(QStringLiteral("Sex")).SetValue(s.Sex);
      }
      if (def_.NewDetail) def_.NewDetail(*this, *tblD, s);
      tblD->Post();
      ++next;
    }
  } catch (const EAbort&) {  // a kind's hook refused silently: what was added stays
  }
}

QList<TBatchStudent> TdmBatchDoc::classList(const QString& cls) {
  if (def_.ClassList) return def_.ClassList(*this);
  // The connection's kept read of the class list (in the generation's read-only transaction when
  // it has one), its columns read by position.
  static const QString sql = QStringLiteral(
      "SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class = ? AND QDate is Null AND GYear=0 "
      "Order by Class,SeqNo");
  QList<TBatchStudent> out;
  QSqlQuery& q = conn_->RunRead(sql, {cls});
  auto done = qScopeGuard([&] { q.finish(); });
  while (q.next())
    out << TBatchStudent{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
  return out;
}

// A row's number is its student's seat when no other row of the document takes it, else the
// number the class list gives its student, else the number after the highest of the document.
// Seats are given in seat order, a row already holding its seat and a stored row before a new one;
// a row whose student is no longer in the class list keeps its number while it is free. The class
// list's own numbering gives each student without a seat of his own (two students on one seat,
// a student without a seat) a number after the highest seat, by student code: so a document
// generated afresh and a stored one completed again number the same students alike (a register
// that stores only some of its lines shows, reopened, the numbers it was saved with). Ties go by
// student code.
QList<int> TdmBatchDoc::assignItemNumbers(const QHash<QString, int>& seats, const QList<TBatchStudent>& newcomers) {
  Field& itemNo = tblD->FieldByName(def_.ItemNoField);
  Field& stu = tblD->FieldByName(def_.StudentField);
  struct Claim {
    bool row;          // a row of the document (else a newcomer)
    bool seated;       // the student has a seat in the class list
    int wanted;        // the seat, or the row's own number when the student has none
    int current;       // the row's number now
    QString code;      // the student
    Dataset::Bookmark at = nullptr;
    int given = 0;
    int listed = 0;    // the number the class list's own numbering gives the student (0: none)
  };
  // Gives the claims their numbers: first the number each wants, in order of preference, then the
  // class list's number where still free, then the numbers after the highest given.
  auto give = [](std::vector<Claim>& claims) {
    std::vector<Claim*> byPreference;
    for (Claim& c : claims) byPreference.push_back(&c);
    std::stable_sort(byPreference.begin(), byPreference.end(), [](const Claim* a, const Claim* b) {
      auto rank = [](const Claim* c) {
        return std::tuple(c->seated ? 0 : 1, c->seated ? c->wanted : 0, c->row && c->current == c->wanted ? 0 : 1,
                          c->row ? 0 : 1, c->seated || !c->row ? c->code : QString());
      };
      return rank(a) < rank(b);
    });
    QSet<int> taken;
    int highest = 0;
    auto take = [&](Claim* c, int n) {
      c->given = n;
      taken.insert(n);
      highest = std::max(highest, n);
    };
    for (Claim* c : byPreference)
      if (c->wanted > 0 && !taken.contains(c->wanted)) take(c, c->wanted);
    for (Claim* c : byPreference)
      if (c->given == 0 && c->listed > 0 && !taken.contains(c->listed)) take(c, c->listed);
    for (Claim* c : byPreference)
      if (c->given == 0) take(c, highest + 1);
  };
  QHash<QString, int> listed;
  {
    std::vector<Claim> roll;
    for (auto it = seats.cbegin(); it != seats.cend(); ++it) roll.push_back({false, it.value() > 0, it.value(), 0, it.key()});
    give(roll);
    for (const Claim& c : roll) listed.insert(c.code, c.given);
  }

  std::vector<Claim> claims;
  QHash<QString, TBatchStudent> current;
  if (def_.GenerateOnLoad) current = readDocumentStudents(KeyValues());
  for (tblD->First(); !tblD->Eof(); tblD->Next()) {
    // A row of a former student is numbered 0; the class list's students are current (their rows
    // may be in memory only, not among the stored ones read above).
    if (def_.GenerateOnLoad && !current.contains(stu.AsString()) && !seats.contains(stu.AsString())) {
      if (itemNo.AsInteger() != 0) {
        tblD->Edit();
        itemNo.SetValue(0);
        tblD->Post();
      }
      continue;
    }
    const int seat = seats.value(stu.AsString(), 0);
    const bool seated = seat > 0;
    claims.push_back({true, seated, seated ? seat : itemNo.AsInteger(), itemNo.AsInteger(), stu.AsString(),
                      tblD->GetBookmark(), 0, listed.value(stu.AsString(), 0)});
  }
  for (const TBatchStudent& s : newcomers)
    claims.push_back({false, s.SeqNo > 0, s.SeqNo, 0, s.Code, nullptr, 0, listed.value(s.Code, 0)});
  give(claims);

  for (const Claim& c : claims) {
    if (!c.row || c.given == c.current) continue;
    tblD->GotoBookmark(c.at);
    tblD->Edit();
    itemNo.SetValue(c.given);
    tblD->Post();
  }
  QList<int> out;
  for (const Claim& c : claims)
    if (!c.row) out << c.given;
  return out;
}
