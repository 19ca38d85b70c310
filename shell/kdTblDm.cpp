/*
 * Turns each code-table definition into a live table whose events enforce its rules. The base
 * constructor makes the tables of its module; TdmTbl then adds rules of its own, opens or re-reads
 * the main module's copies and opens its data sets, so the events are in place before a row is
 * edited. An edit passes the field validators, BeforePost and, once written, the re-read of the
 * main copy. RebuildNewClass and AddCommentCode write by SQL instead, past those events, and
 * refresh the open tables themselves.
 */
#include "kdTblDm.h"

#include <QDate>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"

TdmCodeTbl::TdmCodeTbl(TdmMain& main, TCodeModule module, QObject* owner)
    : TDataModule(main.db, owner), main_(main) {
  for (const TCodeTableDef& def : CodeTableDefs())
    if (def.module == module) makeTable(def);
}

// The delete handlers keep a reference to def, so it must be an element of the static list, not a
// temporary.
void TdmCodeTbl::makeTable(const TCodeTableDef& def) {
  auto* t = MakeTable<TLoggedTable>(QLatin1String(def.dataset), QLatin1String(def.table), QLatin1String(def.order));
  t->SetUpdateTable(QLatin1String(def.table));
  for (const QString& key : def.keys) t->FieldByName(key).Tag = 1;
  if (Field* nation = t->FindField(QStringLiteral("NATION")); nation && def.keys.contains(QStringLiteral("NATION")))
    nation->SetDisplayLabel(QStringLiteral("Nationality"));
  if (Field* code = t->FindField(QStringLiteral("CODE"))) code->Required = true;
  // A key of several fields gets neither the flag nor the lookup here, since each field alone may
  // repeat.
  if (def.keys.size() == 1) {
    Field& key = t->FieldByName(def.keys.first());
    key.Required = true;
    if (def.uniqueKey) key.OnValidate = [](Field& f) { RequireUniqueKey(f); };
  }
  QStringList blanks = def.blankChecks;
  if (def.description) blanks.prepend(QLatin1String(def.description));
  for (const QString& name : blanks) {
    Field& f = t->FieldByName(name);
    // A key that is also the description, as NATION is, keeps its uniqueness check.
    if (!f.OnValidate) f.OnValidate = [](Field& fld) { RequireValue(fld); };
  }
  if (def.validateOnPost) t->BeforePost = [](Dataset& ds) { ValidateRow(ds); };
  if (!def.uses.isEmpty() && !def.keys.isEmpty()) {
    // The delete event gets a bare record with its values by position, so the key's index is taken
    // once, here.
    const int keyIndex = t->FieldByName(def.keys.first()).Index();
    t->BeforeWriteDelete = [this, &def, keyIndex](const Dataset::Record& row) {
      CheckCodeNotUsed(def, row.values.at(keyIndex).toString());
    };
  } else if (!def.uses.isEmpty()) {
    // Events and competitions: the code is the key even though it is not marked read-only.
    const int keyIndex = t->FieldByName(QStringLiteral("CODE")).Index();
    t->BeforeWriteDelete = [this, &def, keyIndex](const Dataset::Record& row) {
      CheckCodeNotUsed(def, row.values.at(keyIndex).toString());
    };
  }
  if (def.copy) {
    const auto refresh = [this, copy = def.copy](Dataset&) {
      // The member is read at each call, so a copy opened later is re-read too; a missing or
      // closed one is passed over.
      if (SqlTable* shared = main_.*copy; shared && shared->Active()) shared->Refresh();
    };
    t->AfterPost = refresh;
    t->AfterDelete = refresh;
  }
  auto* ds = new DataSource(t, this);
  ds->setObjectName(QLatin1String(def.source));
  // Insert is the one state in which the tagged key fields can be typed in.
  ds->OnStateChange = [t](DataSource&) { SetTaggedFieldsReadOnly(t, t->State() != DataSetState::Insert); };
  tables_.insert(QString::fromLatin1(def.dataset).toLower(), t);
  sources_.insert(QString::fromLatin1(def.dataset).toLower(), ds);
}

TLoggedTable* TdmCodeTbl::Table(const QString& dataset) const { return tables_.value(dataset.toLower()); }
DataSource* TdmCodeTbl::Source(const QString& dataset) const { return sources_.value(dataset.toLower()); }

void TdmCodeTbl::OpenOrRefresh(const QString& dataset) {
  TLoggedTable* t = Table(dataset);
  if (!t) throw EQuorvelError(QStringLiteral("Unknown code table: ") + dataset);
  if (t->Active())
    t->Refresh();
  else
    t->Open();
}

void TdmCodeTbl::CheckCodeNotUsed(const TCodeTableDef& def, const QString& code) {
  for (const TCodeUse& use : def.uses) {
    // Names cannot be bound as parameters, so they are checked before they go into the SQL text.
    // The first hit throws, and the remaining columns and tables are not searched.
    const QString table = SqlDataset::CheckIdentifier(QLatin1String(use.table));
    for (const QString& column : use.columns)
      if (RecordExists(Db(), table, SqlDataset::CheckIdentifier(column) + QStringLiteral("=?"), {code}))
        throw EQuorvelError(CodeInUseMessage(QLatin1String(def.kind), code));
  }
}

// ---- TdmTbl.

TdmTbl::TdmTbl(TdmMain& main, QObject* owner) : TdmCodeTbl(main, TCodeModule::Tbl, owner) {
  setObjectName(QStringLiteral("dmTbl"));
  addOwnRules();
  main_.OpenOrRefresh({main_.tblNation, main_.tblRace, main_.tblReligion, main_.tblState, main_.tblCtry,
                       main_.tblOccup, main_.tblTrans, main_.tblSportGrp, main_.tblDuty, main_.tblSick,
                       main_.tblBloodT, main_.tblSubject});
  main_.OpenOrRefresh({main_.tblComen, main_.tblFees, main_.tblSecSch, main_.tblGuard, main_.tblHosTyp,
                       main_.tblOKUCat, main_.tblJobTyp, main_.tblRelation, main_.tblPStatus, main_.tblTchPos,
                       main_.tblTchSess, main_.tblActivity});
  main_.OpenOrRefresh({main_.tblSupport, main_.tblTscJob, main_.tblTccJob, main_.tblHemJob, main_.tblTchAbr});
  OpenTaggedDataSets(this);
}

TdmTbl::~TdmTbl() { CloseAllDataSets(this); }

// Each assignment replaces what makeTable set for that event. The dataset names must stay in the
// definition list, since the answer of Table is used directly.
void TdmTbl::addOwnRules() {
  // OMITRNK: a new row is for the year of the work date; a second row of the same student and
  // year is refused.
  TLoggedTable* rank = Table(QStringLiteral("tblSkipRnk"));
  rank->OnNewRecord = [this](Dataset& ds) {
    ds.FieldByName(QStringLiteral("SMESYEAR")).SetValue(main_.Session.Today().year());
  };
  rank->BeforePost = [this](Dataset& ds) {
    // An edited row would find itself in the lookup and be refused; its key is read-only, so only
    // an insert can bring in a new pair.
    if (ds.State() != DataSetState::Insert) return;
    if (RecordExists(Db(), QStringLiteral("OmitRnk"), QStringLiteral("StuID=? AND SmesYear=?"),
                     {ds.FieldValue(QStringLiteral("STUID")), ds.FieldValue(QStringLiteral("SMESYEAR"))}))
      throw EQuorvelError(QStringLiteral("Record already exists !"));
  };
  // NEWCLASS: the standard is the first character of the code.
  Table(QStringLiteral("tblNewClas"))->BeforePost = [](Dataset& ds) {
    // Set on every post, before the checks run, so it follows the code: 4A gives 4.
    ds.FieldByName(QStringLiteral("CLASSSTD")).SetValue(ds.FieldByName(QStringLiteral("CODE")).AsString().left(1));
    ValidateRow(ds);
  };
  // TCHABR: a new absent reason is on full pay.
  Table(QStringLiteral("tblTchAbr"))->OnNewRecord = [](Dataset& ds) {
    ds.FieldByName(QStringLiteral("RSTYPE")).SetValue(QStringLiteral("--"));
  };
}

void TdmTbl::RebuildNewClass() {
  {
    // The block ends the transaction before the refresh, which then reads committed rows. If a
    // statement throws, Commit is not reached.
    TransactionGuard guard(Db());
    Db().ExecuteNonQuery(QStringLiteral("DELETE FROM NewClass"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO NewClass (Code, TotStu, Status, ClassStd, ClassPos) "
                                        "SELECT Code, TotStu, Status, ClassStd, ClassPos FROM Class"));
    guard.Commit();
  }
  TLoggedTable* nc = Table(QStringLiteral("tblNewClas"));
  if (nc->Active()) {
    nc->Refresh();
    nc->First();
  }
}

bool TdmTbl::AddCommentCode(const QString& code, const QString& chinese, const QString& malay) {
  // Trimming serves the blank test alone; the code is looked up and stored as passed.
  if (code.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Comment code cannot be blank!"));
  if (RecordExists(Db(), QStringLiteral("Comen"), QStringLiteral("Code=?"), {code})) return false;
  Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES (?, ?, ?)"), {code, chinese, malay});
  if (main_.tblComen && main_.tblComen->Active()) main_.tblComen->Refresh();
  if (TLoggedTable* t = Table(QStringLiteral("tblComen")); t && t->Active()) t->Refresh();
  return true;
}
