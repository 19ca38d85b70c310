/*
 * Keeps the settings tables of the standards, for editing and for copying from one standard to
 * others. The constructor builds a private table, a data source and handlers for each row of a
 * static list and pairs the table with the main module's shared copy; DataModuleCreate then opens
 * them, seeds the empty ones and locks the key fields. Filters show the rows of standard_ (and of
 * segakTest_ for tblSegkG), and a post or delete reloads the shared copy. Generate is the common
 * frame of the Generate ALL commands: it reads from the shared copy and writes through the private
 * table in one transaction.
 */
#include "kdStdDm.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <vector>

#include "framework/General.h"
#include "framework/SeatNumbers.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {

const QString kStandard = QStringLiteral("STANDARD");

// The eight paper groups of the head-count settings, in the order their fields are copied.
const QStringList& PaperGroups() {
  static const QStringList groups{"C1", "C2", "B1", "B2", "E1", "E", "M", "S"};
  return groups;
}

// Six fixed names plus 13 for each of the eight groups, 110 columns in all; group C1 gives
// UPSRC1S, UPSRC1A and so on up to UPSRC1SR. Each must exist in HEADCDEF, as the copy looks every
// one up by name.
QStringList HeadCountColumns() {
  QStringList cols{"LASTYEAR", "TESTNO", "ATI1", "ATI2", "ATI3", "ATI4"};
  for (const QString& g : PaperGroups())
    for (const char* suffix : {"S", "A", "B", "C", "D", "E", "T", "R", "AR", "BR", "CR", "PR", "SR"})
      cols << QStringLiteral("UPSR") + g + QLatin1String(suffix);
  return cols;
}

QStringList Range(int from, int to) {
  QStringList r;
  for (int i = from; i <= to; ++i) r << QString::number(i);
  return r;
}

// Which standards an operation writes.
enum class TTargets { AllStandards, FromSource, AboveSource };

// One "Generate ALL" operation: the table it writes, the standards it writes, the rows of each
// (the values of the key field after Standard; none: the standard's one row) and the columns it
// copies from the source standard's row with the same key.
struct TGenerateRow {
  QString operation;
  // A pointer to member, not a table: the list is static and shared, and each module object
  // resolves it with this->*table.
  SqlTable* TdmStdSub::*table;
  TTargets targets;
  QString keyField;
  QStringList keys;
  QStringList columns;
};

const std::vector<TGenerateRow>& GenerateTable() {
  using T = TdmStdSub;
  // The two NILAMREW rows write the same records but different columns, so copying one pair of
  // ranges leaves the other pair alone. The test operation covers tests 1 to 8 while SeedTable
  // makes only 1 to 6, so tests 7 and 8 can first come into being through it.
  static const std::vector<TGenerateRow> rows{
      {"GenerateAllTests", &T::tblTest, TTargets::AllStandards, "TESTNO", Range(1, 8), {"TDESC", "PERCENT"}},
      {"GenerateAllGrades", &T::tblGrade, TTargets::AboveSource, "GRADE", {"A", "B", "C", "D", "E", "F"}, {"MARKFROM", "MARKTO"}},
      {"GenerateAllTPGrades", &T::tblTPGrade, TTargets::AboveSource, "GRADE", {"A", "B", "C", "D", "E", "F"}, {"MARKFROM", "MARKTO"}},
      {"GenerateAllCcGrades", &T::tblGradeCc, TTargets::AboveSource, "GRADE", {"A", "B", "C", "D", "E"}, {"MARKFROM", "MARKTO"}},
      {"GenerateAllResultDef", &T::tblResult, TTargets::AboveSource, {}, {},
       {"DEFTEST", "ALLTEST", "ALLTESTS", "ALLTESTP", "TOPSUBJ", "PRIOSUBJ", "SUBJTYAVR", "SUBJHLM", "PASSLEV", "PASSLEVTP",
        "CCM110", "MAXDAYS_U", "MAXDAYS_C", "MAXDAYS_S"}},
      {"GenerateAllSortOrder", &T::tblResult, TTargets::FromSource, {}, {}, {"MAINORDER", "BYGENDER"}},
      {"GenerateAllNilamDef", &T::tblNilam, TTargets::AboveSource, {}, {}, {"BLWSATFY", "QLFYMEM", "PAGETOT", "IMPLIB", "CNTPAGE"}},
      {"GenerateAllNilamRewards J", &T::tblNilamRew, TTargets::AboveSource, "PRIZE", {"1G", "2P", "3E", "4N"}, {"JFROM", "JTO"}},
      {"GenerateAllNilamRewards R", &T::tblNilamRew, TTargets::AboveSource, "PRIZE", {"1G", "2P", "3E", "4N"}, {"RFROM", "RTO"}},
      {"GenerateAllNilam2020Rewards", &T::tblNilam2020Rew, TTargets::AboveSource, "PRIZE", {"1B", "2B", "3B", "4B", "5B"},
       {"JFROM", "JTO"}},
      {"GenerateAllHeadCountDef", &T::tblHeadCDef, TTargets::AboveSource, {}, {}, HeadCountColumns()},
      {"GenerateAllSegakGrades", &T::tblSegkG, TTargets::AboveSource, "GRADE", {"A", "B", "C", "D", "E"},
       {"MFROM", "MTO", "FFROM", "FTO"}},
  };
  return rows;
}

// The match is on the exact text, so a name here and the one passed by its GenerateAll method must
// be changed together.
const TGenerateRow& GenerateRow(const QString& operation) {
  for (const TGenerateRow& r : GenerateTable())
    if (r.operation == operation) return r;
  throw EQuorvelError(QStringLiteral("Unknown operation ") + operation);
}

// The default rows of a new school: for each standard 1 to 6 and each key value (none: one row
// per standard), a row with these values; the head count's last year is lastYear (the year before
// the work date's).
struct TSeedRow {
  SqlTable* TdmStdSub::*table;
  QString keyField;
  QStringList keys;
  QList<std::pair<QString, QVariant>> values;
};

// Each entry yields six standards times its keys: the six grades of tblGrade make 36 rows,
// tblResult without a key field makes 6. SEGAKGRD has no entry and is not seeded.
std::vector<TSeedRow> SeedTable(int lastYear) {
  using T = TdmStdSub;
  QList<std::pair<QString, QVariant>> resultDef;
  for (const char* f : {"DEFTEST", "ALLTEST", "ALLTESTS", "ALLTESTP", "TOPSUBJ", "PRIOSUBJ", "SUBJTYAVR", "SUBJHLM"})
    resultDef.emplace_back(QLatin1String(f), 0);
  // Seed sets these with the validators active, so the values must lie within their ranges: 0 to
  // 100 for PASSLEV and 1 to 6 for PASSLEVTP, where a 0 like that of the other fields would be
  // refused.
  resultDef.emplace_back(QStringLiteral("PASSLEV"), 40);
  resultDef.emplace_back(QStringLiteral("PASSLEVTP"), 3);
  for (const char* f : {"MAINORDER", "BYGENDER", "CCM110", "MAXDAYS_U", "MAXDAYS_C", "MAXDAYS_S"})
    resultDef.emplace_back(QLatin1String(f), 0);
  const QList<std::pair<QString, QVariant>> band{{"MARKFROM", 0}, {"MARKTO", 0}};
  return {
      {&T::tblResult, {}, {}, resultDef},
      {&T::tblTest, "TESTNO", Range(1, 6), {{"PERCENT", 0}, {"CLOSED", 0}}},
      {&T::tblGrade, "GRADE", {"A", "B", "C", "D", "E", "F"}, band},
      {&T::tblTPGrade, "GRADE", {"A", "B", "C", "D", "E", "F"}, band},
      {&T::tblGradeCc, "GRADE", {"A", "B", "C", "D", "E"}, band},
      {&T::tblNilam, {}, {}, {{"BLWSATFY", 0}, {"QLFYMEM", 0}, {"PAGETOT", 0}, {"IMPLIB", 0}, {"CNTPAGE", 0}}},
      {&T::tblNilamRew, "PRIZE", {"1G", "2P", "3E", "4N"}, {{"JFROM", 0}, {"RFROM", 0}, {"JTO", 0}, {"RTO", 0}}},
      {&T::tblNilam2020Rew, "PRIZE", {"1B", "2B", "3B", "4B", "5B"}, {{"JFROM", 0}, {"JTO", 0}}},
      {&T::tblHeadCDef, {}, {},
       {{"LASTYEAR", lastYear}, {"TESTNO", "S2"}, {"ATI1", "T1"}, {"ATI2", "T2"}, {"ATI3", "T4"},
        {"ATI4", "T5"}}},
  };
}

// Sets a field's value with its read-only flag, validator and change handler set aside: the
// copied values of a row are checked together when it is posted.
void SetQuietly(Field& f, const QVariant& value) {
  // With the handlers active a copy would be judged half done: UPSRC1AR comes before UPSRC1PR, so
  // a new A rate of 40 would be compared with the target's old pass rate and might be refused.
  const bool readOnly = f.ReadOnly;
  auto validate = std::move(f.OnValidate);
  auto change = std::move(f.OnChange);
  f.ReadOnly = false;
  f.OnValidate = nullptr;
  f.OnChange = nullptr;
  // Set up before the value is written, so the flag and both handlers come back even when SetValue
  // throws.
  const auto restore = qScopeGuard([&] {
    f.ReadOnly = readOnly;
    f.OnValidate = std::move(validate);
    f.OnChange = std::move(change);
  });
  f.SetValue(value);
}

int Int(const Dataset& ds, const QString& field) { return ds.FieldByName(field).AsInteger(); }

}  // namespace

// The hooks an operation adds to the common frame.
struct TdmStdSub::TGenerateHooks {
  std::function<void()> before;                              // inside the transaction, before the rows
  std::function<void(SqlTable&, const QString& key)> onNew;  // a new row, keys set, before the copy
  std::function<void(SqlTable&)> afterCopy;                  // before the post
  std::function<void(SqlTable&)> post;                       // instead of the post
};

// ---------------------------------------------------------------- module

TdmStdSub::TdmStdSub(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmStdSub"));
  struct TDef {
    SqlTable* TdmStdSub::*table;
    DataSource* TdmStdSub::*source;
    const char* component;
    const char* dsName;
    const char* tableName;
    const char* order;
    // The main module's table over the same database table, which the rest of the program reads.
    SqlTable* TdmMain::*shared;
  };
  // The order text for SEGAKGRD starts with SG_TYP, and Generate puts its key fields together in
  // the same sequence; keep the two in step.
  static constexpr TDef defs[] = {
      {&TdmStdSub::tblStd, &TdmStdSub::dsStd, "tblStd", "dsStd", "STDSUBJ", "STANDARD;SUBJECT", &TdmMain::tblStdSubj},
      {&TdmStdSub::tblTest, &TdmStdSub::dsTest, "tblTest", "dsTest", "TESTFILE", "STANDARD;TESTNO", &TdmMain::tblTest},
      {&TdmStdSub::tblGrade, &TdmStdSub::dsGrade, "tblGrade", "dsGrade", "GRADETBL", "STANDARD;GRADE", &TdmMain::tblGrade},
      {&TdmStdSub::tblTPGrade, &TdmStdSub::dsTPGrade, "tblTPGrade", "dsTPGrade", "TPGRADETBL", "STANDARD;GRADE",
       &TdmMain::tblTPGrade},
      {&TdmStdSub::tblGradeCc, &TdmStdSub::dsGradeCc, "tblGradeCc", "dsGradeCc", "GRDTBLCC", "STANDARD;GRADE",
       &TdmMain::tblGradeCc},
      {&TdmStdSub::tblResult, &TdmStdSub::dsResult, "tblResult", "dsResult", "RESULTDEF", "STANDARD", &TdmMain::tblResult},
      {&TdmStdSub::tblNilam, &TdmStdSub::dsNilam, "tblNilam", "dsNilam", "NILAMDEF", "STANDARD", &TdmMain::tblNilam},
      {&TdmStdSub::tblNilamRew, &TdmStdSub::dsNilamRew, "tblNilamRew", "dsNilamRew", "NILAMREW", "STANDARD;PRIZE",
       &TdmMain::tblNlmRew},
      {&TdmStdSub::tblNilam2020Rew, &TdmStdSub::dsNilam2020, "tblNilam2020Rew", "dsNilam2020", "NILAM2020REW",
       "STANDARD;PRIZE", &TdmMain::tblNlm2020Rew},
      {&TdmStdSub::tblHeadCDef, &TdmStdSub::dsHeadCDef, "tblHeadCDef", "dsHeadCDef", "HEADCDEF", "STANDARD",
       &TdmMain::tblHeadC},
      {&TdmStdSub::tblSegkG, &TdmStdSub::dsSegkG, "tblSegkG", "dsSegkG", "SEGAKGRD", "SG_TYP;STANDARD;GRADE",
       &TdmMain::tblSegkG},
  };
  for (const TDef& d : defs) {
    SqlTable* t = MakeTable(QLatin1String(d.component), QLatin1String(d.tableName), QLatin1String(d.order));
    // Tag 1 is the mark the tagged helpers go by: on a table for OpenTaggedDataSets, on the key
    // fields below for SetTaggedFieldsReadOnly.
    t->Tag = 1;
    // The key of the table (the schema's) can be typed only in a new row.
    for (const QString& k : QString::fromLatin1(FindSchemaTable(QLatin1String(d.tableName))->Key).split(u';'))
      t->FieldByName(k).Tag = 1;
    auto* ds = new DataSource(t, this);
    ds->setObjectName(QLatin1String(d.dsName));
    ds->OnStateChange = [this](DataSource& src) { dsStdStateChange(src); };
    this->*d.table = t;
    this->*d.source = ds;
    // Both lists grow in the same pass, so equal positions belong together; SharedCopy depends on
    // that.
    tables_ << t;
    shared_ << main_.*d.shared;

    t->BeforePost = [this](Dataset& row) { tblStdBeforePost(row); };
    // Each saved or deleted row reloads the shared copy at once. During Generate this happens
    // after every row, inside the transaction.
    t->AfterPost = [this, t](Dataset&) { RefreshShared(t); };
    t->AfterDelete = [this, t](Dataset&) { RefreshShared(t); };
    // These rows belong to a test type as well as a standard, so both the filter and the values
    // given to a new row take segakTest_ into account.
    if (t->TableName() == u"SEGAKGRD") {
      t->OnFilterRecord = [this](Dataset& row) { return tblSegkGFilterRecord(row); };
      t->OnNewRecord = [this](Dataset& row) { tblSegkGNewRecord(row); };
    } else {
      t->OnFilterRecord = [this](Dataset& row) { return tblStdFilterRecord(row); };
      t->OnNewRecord = [this](Dataset& row) { tblStdNewRecord(row); };
    }
  }

  // The subject's descriptions.
  tblStd->AddLookupField(QStringLiteral("SubjDesc"), FieldType::String, 40, QStringLiteral("SUBJECT"), main_.tblSubject,
                         QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
  tblStd->AddLookupField(QStringLiteral("SubjCDesc"), FieldType::String, 12, QStringLiteral("SUBJECT"), main_.tblSubject,
                         QStringLiteral("CODE"), QStringLiteral("CDESC"));

  // Captions of the fields the messages name.
  tblStd->FieldByName(QStringLiteral("SUBJECT")).SetDisplayLabel(QStringLiteral("Code"));
  tblStd->FieldByName(QStringLiteral("SUBTYPE")).SetDisplayLabel(QStringLiteral("Type"));
  tblTest->FieldByName(QStringLiteral("TESTNO")).SetDisplayLabel(QStringLiteral("Test #"));
  for (SqlTable* t : {tblGrade, tblTPGrade, tblGradeCc, tblSegkG})
    t->FieldByName(QStringLiteral("GRADE")).SetDisplayLabel(QStringLiteral("Grade"));
  for (SqlTable* t : {tblNilamRew, tblNilam2020Rew})
    t->FieldByName(QStringLiteral("PRIZE")).SetDisplayLabel(QStringLiteral("Prize"));

  // ---- Field handlers.
  tblStd->FieldByName(QStringLiteral("SUBJECT")).OnValidate = [this](Field& f) { tblStdSUBJECTValidate(f); };
  tblStd->FieldByName(QStringLiteral("SUBTYPE")).OnValidate = [this](Field& f) { tblStdSUBTYPEValidate(f); };
  tblStd->FieldByName(QStringLiteral("CALC")).OnValidate = [this](Field& f) { tblStdCALCValidate(f); };
  tblStd->FieldByName(QStringLiteral("TOPSUBJ")).OnValidate = [this](Field& f) { tblStdTOPSUBJValidate(f); };
  // TPGradeTbl and Nilam2020Rew have no key check of their own: the database's key refuses a
  // duplicate there.
  tblTest->FieldByName(QStringLiteral("TESTNO")).OnValidate = [this](Field& f) { KeyValidate(f); };
  tblGrade->FieldByName(QStringLiteral("GRADE")).OnValidate = [this](Field& f) { KeyValidate(f); };
  tblGradeCc->FieldByName(QStringLiteral("GRADE")).OnValidate = [this](Field& f) { KeyValidate(f); };
  tblNilamRew->FieldByName(QStringLiteral("PRIZE")).OnValidate = [this](Field& f) { KeyValidate(f); };
  tblSegkG->FieldByName(QStringLiteral("GRADE")).OnValidate = [this](Field& f) { KeyValidate(f); };
  // Only the display changes: 1 reads "Yes", any other value is blank, and the stored number stays
  // as it is.
  tblTest->FieldByName(QStringLiteral("CLOSED")).OnGetText = [](const Field& f, bool) {
    return f.AsInteger() == 1 ? QStringLiteral("Yes") : QString();
  };
  tblResult->FieldByName(QStringLiteral("PASSLEV")).OnValidate = [this](Field& f) { tblResultPASSLEVValidate(f); };
  tblResult->FieldByName(QStringLiteral("PASSLEVTP")).OnValidate = [this](Field& f) { tblResultPASSLEVTPValidate(f); };
  // Five counts per group recompute that group's total, and four rates share one check. The group
  // is captured by value, so each handler keeps its own code after the loop has moved on.
  for (const QString& g : PaperGroups()) {
    for (const char* grade : {"A", "B", "C", "D", "E"})
      tblHeadCDef->FieldByName(QStringLiteral("UPSR") + g + QLatin1String(grade)).OnChange = [this, g](Field& f) {
        tblHeadCDefCountChange(f, g);
      };
    for (const char* rate : {"AR", "BR", "CR", "PR"})
      tblHeadCDef->FieldByName(QStringLiteral("UPSR") + g + QLatin1String(rate)).OnValidate = [this, g](Field& f) {
        tblHeadCDefRateValidate(f, g);
      };
  }
  tblHeadCDef->FieldByName(QStringLiteral("USECURY")).OnChange = [this](Field& f) { tblHeadCDefUSECURYChange(f); };

  // Comes last because opening and seeding need the handlers and the table lists set up above.
  DataModuleCreate();
}

// The tables are closed here, while the members their handlers use still exist.
TdmStdSub::~TdmStdSub() { CloseAllDataSets(this); }

QList<SqlTable*> TdmStdSub::SettingsTables() const { return tables_; }

SqlTable* TdmStdSub::SharedCopy(const SqlTable* table) const {
  // The cast only satisfies indexOf, which compares pointers; the table is not changed. A table
  // that is not one of this module's gives nullptr, and RefreshShared then does nothing.
  const auto i = tables_.indexOf(const_cast<SqlTable*>(table));
  return i < 0 ? nullptr : shared_.at(i);
}

void TdmStdSub::DataModuleCreate() {
  // The shared tables go first: the subject lookups of tblStd read main_.tblSubject as soon as
  // tblStd has rows to show.
  main_.OpenOrRefresh({main_.tblSysCnf, main_.tblTest, main_.tblGrade, main_.tblTPGrade, main_.tblGradeCc,
                       main_.tblSubject, main_.tblStdSubj, main_.tblResult, main_.tblNilam, main_.tblNlmRew,
                       main_.tblNlm2020Rew, main_.tblHeadC, main_.tblSegkG, main_.sqlStu});
  OpenTaggedDataSets(this);
  Seed();
  // Seeding unlocks the key fields for its new rows, so they are locked again afterwards.
  for (SqlTable* t : tables_) SetTaggedFieldsReadOnly(t, true);
}

void TdmStdSub::Seed() {
  std::vector<TSeedRow> rows = SeedTable(main_.Session.Today().year() - 1);
  // A table that is not empty drops out whole, even if some standards have no row in it; seeding
  // does not fill gaps.
  std::erase_if(rows, [this](const TSeedRow& r) { return !(this->*r.table)->IsEmpty(); });
  if (rows.empty()) return;
  // One transaction for all tables: if a failure left a table half filled, the emptiness test
  // above would take it for done at the next start.
  TransactionGuard guard(Db());
  try {
    for (const TSeedRow& r : rows) {
      SqlTable& t = *(this->*r.table);
      for (int s = 1; s <= 6; ++s) {
        // Without a key field the list holds one blank entry, so the loop below still runs once
        // per standard.
        const QStringList keys = r.keyField.isEmpty() ? QStringList{QString()} : r.keys;
        for (const QString& key : keys) {
          if (r.keyField.isEmpty())
            AppendKeyed(t, {kStandard}, {QString::number(s)});
          else
            AppendKeyed(t, {kStandard, r.keyField}, {QString::number(s), key});
          for (const auto& [field, value] : r.values) t.FieldByName(field).SetValue(value);
          t.Post();
        }
      }
    }
    guard.Commit();
  } catch (...) {
    // A row left in edit would outlive the failed transaction in the table's buffer, so it is
    // dropped before the error goes on.
    for (SqlTable* t : tables_)
      if (t->IsEditing()) t->Cancel();
    throw;
  }
}

void TdmStdSub::AppendKeyed(SqlTable& table, const QStringList& keyFields, const QVariantList& keyValues) {
  table.Append();
  // The key fields are read-only outside an insert, so they are opened before the values go in.
  SetTaggedFieldsReadOnly(&table, false);
  // Order matters: setting GRADE, PRIZE or TESTNO may run KeyValidate, which looks up the whole
  // key, so the standard must already be there. The loop also replaces the standard that
  // tblStdNewRecord filled in from standard_ with that of the target.
  for (qsizetype i = 0; i < keyFields.size(); ++i) table.FieldByName(keyFields.at(i)).SetValue(keyValues.at(i));
}

void TdmStdSub::RefreshShared(const SqlTable* table) {
  if (SqlTable* s = SharedCopy(table)) main_.OpenOrRefresh({s});
}

void TdmStdSub::Progress(int percent, const QString& text) const {
  if (OnProgress) OnProgress(percent, text);
}

// ---------------------------------------------------------------- standard shown

void TdmStdSub::Refilter(SqlTable* table) {
  // The view is built again at once (a pending edit is posted first).
  table->SetFiltered(false);
  table->SetFiltered(true);
  SetTaggedFieldsReadOnly(table, table->State() != DataSetState::Insert);
}

void TdmStdSub::SetStandard(const QString& standard) {
  // A row still being edited is saved first; when its checks refuse it, nothing changes.
  for (SqlTable* t : tables_)
    if (t->Active()) t->CheckBrowseMode();
  standard_ = standard;
  for (SqlTable* t : tables_) Refilter(t);
}

void TdmStdSub::SetSegakTest(const QString& sgTyp) {
  // The pending row is saved while the old filter still shows it; if its checks refuse it, the
  // exception leaves segakTest_ unchanged.
  if (tblSegkG->Active()) tblSegkG->CheckBrowseMode();
  segakTest_ = sgTyp;
  Refilter(tblSegkG);
}

// Compared as text. While standard_ is blank the view stays empty of rows saved through this
// module, since tblStdBeforePost refuses a blank standard.
bool TdmStdSub::tblStdFilterRecord(Dataset& ds) const { return ds.FieldByName(kStandard).AsString() == standard_; }

bool TdmStdSub::tblSegkGFilterRecord(Dataset& ds) const {
  return ds.FieldByName(kStandard).AsString() == standard_ && ds.FieldByName(QStringLiteral("SG_TYP")).AsString() == segakTest_;
}

void TdmStdSub::tblStdNewRecord(Dataset& ds) {
  SetTaggedFieldsReadOnly(&ds, false);
  // With no standard chosen the field stays blank, and the row can be posted only after someone
  // fills it in, as AppendKeyed does.
  if (!standard_.isEmpty()) ds.FieldByName(kStandard).SetValue(standard_);
}

void TdmStdSub::tblSegkGNewRecord(Dataset& ds) {
  // Runs first because it opens the key fields for writing.
  tblStdNewRecord(ds);
  if (!segakTest_.isEmpty()) ds.FieldByName(QStringLiteral("SG_TYP")).SetValue(segakTest_);
}

void TdmStdSub::dsStdStateChange(DataSource& source) {
  if (Dataset* ds = source.DataSet()) SetTaggedFieldsReadOnly(ds, ds->State() != DataSetState::Insert);
}

// ---------------------------------------------------------------- checks

void TdmStdSub::tblStdBeforePost(Dataset& ds) {
  if (ds.FieldByName(kStandard).AsString().isEmpty()) throw EQuorvelError(QStringLiteral("Standard must have a value !"));
  ValidateRow(ds);
}

namespace {
// A key already stored: the row's key values looked up in its table (the database, so rows
// written earlier in the same transaction count).
void RequireNewKey(DbConnection& db, const Dataset& ds) {
  const auto* t = qobject_cast<const SqlTable*>(&ds);
  const TSchemaTable* schema = t ? FindSchemaTable(t->TableName()) : nullptr;
  // A dataset that is no SqlTable, or whose table the schema does not list, passes unchecked here.
  if (!schema) return;
  // For a key of STANDARD and GRADE this builds "STANDARD=? AND GRADE=?", with the values in the
  // same order. They are taken from the row as it stands, so the other key fields must be filled
  // before the one being validated.
  QStringList where;
  QVariantList params;
  for (const QString& k : QString::fromLatin1(schema->Key).split(u';')) {
    where << SqlDataset::CheckIdentifier(k) + QStringLiteral("=?");
    params << ds.FieldValue(k.toUpper());
  }
  if (RecordExists(db, QString::fromLatin1(schema->Name), where.join(QStringLiteral(" AND ")), params))
    throw EQuorvelError(QStringLiteral("Record Already Exist !"));
}
}  // namespace

void TdmStdSub::tblStdSUBJECTValidate(Field& f) {
  if (f.DataSet()->State() != DataSetState::Insert) return;
  RequireValue(f);
  // Reloaded first, so a subject code added a moment ago is found.
  main_.OpenOrRefresh({main_.tblSubject});
  if (!main_.tblSubject->Locate(QStringLiteral("CODE"), f.AsString()))
    throw EQuorvelError(QStringLiteral("Code ") + f.AsString() + QStringLiteral(" Not Found !"));
  RequireNewKey(Db(), *f.DataSet());
}

void TdmStdSub::tblStdSUBTYPEValidate(Field& f) { RequireValue(f); }

void TdmStdSub::tblStdCALCValidate(Field& f) {
  if (f.AsInteger() == 1 && f.DataSet()->FieldByName(QStringLiteral("SUBTYPE")).AsString() == u"G")
    throw EQuorvelError(QStringLiteral("Grade Subject cannot be calculate ! "));
}

void TdmStdSub::tblStdTOPSUBJValidate(Field& f) {
  // The second link of a chain: SUBTYPE G refuses CALC 1, and CALC 0 refuses TOPSUBJ 1. Both
  // checks read the row as it stands, so a row is filled in the order SUBTYPE, CALC, TOPSUBJ.
  if (f.AsInteger() == 1 && Int(*f.DataSet(), QStringLiteral("CALC")) == 0)
    throw EQuorvelError(QStringLiteral("Only calculate subject allow ! "));
}

void TdmStdSub::KeyValidate(Field& f) {
  // A stored row is skipped, because the lookup would find the row itself and report a duplicate.
  if (f.DataSet()->State() != DataSetState::Insert) return;
  RequireValue(f);
  RequireNewKey(Db(), *f.DataSet());
}

void TdmStdSub::tblResultPASSLEVValidate(Field& f) {
  if (f.AsInteger() > 100) throw EQuorvelError(QStringLiteral("Value cannot greater than 100! "));
  if (f.AsInteger() < 0) throw EQuorvelError(QStringLiteral("Value cannot smaller 0! "));
}

void TdmStdSub::tblResultPASSLEVTPValidate(Field& f) {
  if (f.AsInteger() < 1 || f.AsInteger() > 6) throw EQuorvelError(QStringLiteral("Value must from 1 to 6 ! "));
}

void TdmStdSub::tblHeadCDefRateValidate(Field& f, const QString& group) {
  if (f.AsInteger() > 100) throw EQuorvelError(QStringLiteral("Value cannot greater than 100! "));
  const Dataset& ds = *f.DataSet();
  auto rate = [&](const char* r) { return Int(ds, QStringLiteral("UPSR") + group + QLatin1String(r)); };
  // Rates of 30, 40 and 20 need a pass rate of at least 90. PR runs the same check, so it must be
  // raised before the three others and cannot be lowered below their sum.
  if (rate("AR") + rate("BR") + rate("CR") > rate("PR"))
    throw EQuorvelError(QStringLiteral("A+B+C% cannot greater than Pass%! "));
}

void TdmStdSub::tblHeadCDefCountChange(Field& f, const QString& group) {
  Dataset& ds = *f.DataSet();
  int total = 0;
  for (const char* grade : {"A", "B", "C", "D", "E"}) total += Int(ds, QStringLiteral("UPSR") + group + QLatin1String(grade));
  // Counts of 5, 10, 8, 2 and 0 give 25. The total has no change handler of its own, so setting it
  // does not lead back here.
  ds.FieldByName(QStringLiteral("UPSR") + group + u'T').SetValue(total);
}

void TdmStdSub::tblHeadCDefUSECURYChange(Field& f) {
  // Only an explicit 0 takes the edit right away; a cleared field or a 1 leaves CANEDIT as it was.
  if (!f.IsNull() && f.AsInteger() == 0) f.DataSet()->FieldByName(QStringLiteral("CANEDIT")).SetValue(0);
}

// ---------------------------------------------------------------- row commands

void TdmStdSub::SetDefTestBit(int bit, bool state) {
  if (bit < 0 || bit > 25) throw EQuorvelError(QStringLiteral("Unknown test bit %1").arg(bit));
  // The bit goes only into a row already in edit; while browsing or inserting, the call does
  // nothing. Posting is left to the caller.
  if (!tblResult->Active() || tblResult->State() != DataSetState::Edit) return;
  Field& f = tblResult->FieldByName(QStringLiteral("DEFTEST"));
  // The other bits are kept: 5 (bits 0 and 2) with bit 1 set becomes 7.
  f.SetValue(ChangeBit(f.AsInteger(), bit, state));
}

void TdmStdSub::ToggleTestClosed() {
  if (!tblTest->Active() || tblTest->IsEmpty()) return;
  tblTest->Edit();
  try {
    Field& f = tblTest->FieldByName(QStringLiteral("CLOSED"));
    f.SetValue(f.AsInteger() == 1 ? 0 : 1);
    tblTest->Post();
  } catch (...) {
    tblTest->Cancel();
    throw;
  }
  tblTest->Refresh();
}

void TdmStdSub::RequireSortRight() const {
  if (!main_.Session.Privileged()) throw ERightsError(QStringLiteral("Denied ! Only Supervisor allow to enter."));
}

bool TdmStdSub::ResortStudents() {
  RequireSortRight();
  if (!tblResult->Active() || tblResult->IsEmpty()) return false;
  // The standard and both order settings come from the current row of tblResult, edits not yet
  // posted included, so the seats follow what the user sees.
  const QString standard = tblResult->FieldByName(kStandard).AsString();
  const int byGender = Int(*tblResult, QStringLiteral("BYGENDER"));
  const int mainOrder = Int(*tblResult, QStringLiteral("MAINORDER"));
  // Declared before the transaction guard and therefore run after it: the student query is
  // reloaded once this transaction has ended, whether it was committed or not.
  const auto refresh = qScopeGuard([this] { main_.OpenOrRefresh({main_.sqlStu}); });
  TransactionGuard guard(Db());
  Progress(0, QStringLiteral("Standard ") + standard);
  RenumberStandardSeats(Db(), standard, byGender, mainOrder, true);
  // Posted inside the same transaction as the renumbering, so the order settings and the seat
  // numbers are saved or undone together. When Generate calls this method, the row it has in edit
  // is posted here.
  if (tblResult->IsEditing()) tblResult->Post();
  guard.Commit();
  Progress(100, QStringLiteral("Standard ") + standard);
  return true;
}

// ---------------------------------------------------------------- Generate ALL

void TdmStdSub::Generate(const QString& operation, const TGenerateHooks& hooks) {
  const TGenerateRow& row = GenerateRow(operation);
  const QStringList& columns = row.columns;
  SqlTable& t = *(this->*row.table);
  // The private table stands on the target row in edit, so the source row is read through the
  // shared copy, which has a cursor of its own.
  SqlTable& source = *SharedCopy(&t);
  // Text that is no number becomes 0 and is refused by the range check.
  const int s = standard_.toInt();
  if (s < 1 || s > 6) throw EQuorvelError(QStringLiteral("Standard must have a value !"));
  if (row.targets == TTargets::AboveSource && s == 6)
    throw EQuorvelError(QStringLiteral("Generate ALL copies these settings to the higher standards: there is none above "
                                       "Standard 6. Choose the standard to copy from."));
  const bool segak = &t == tblSegkG;

  // A row still being edited is saved first, with its checks; then the rows are read again, so
  // what is written starts from what is stored now.
  t.CheckBrowseMode();
  t.Refresh();
  // Taken while the filter is still on, so it tells whether the chosen standard has rows, not
  // whether the whole table has.
  const bool sourceEmpty = t.IsEmpty();
  // An operation with a before hook goes on without source rows: GenerateAllGrades still adds the
  // missing F bands, and only the copying is skipped.
  if (sourceEmpty && !hooks.before) return;
  main_.OpenOrRefresh({&source});

  t.DisableControls();
  // With the filter on, Locate would miss the rows of the other standards, and rows that exist
  // would be appended a second time.
  t.SetFiltered(false);
  // Declared before the transaction guard, so it runs after the commit or rollback and the refresh
  // shows what is really stored.
  const auto restore = qScopeGuard([&] {
    t.SetFiltered(true);
    t.EnableControls();
    t.Refresh();
    SetTaggedFieldsReadOnly(&t, t.State() != DataSetState::Insert);
  });

  QStringList keyFields;
  if (segak) keyFields << QStringLiteral("SG_TYP");
  keyFields << kStandard;
  if (!row.keyField.isEmpty()) keyFields << row.keyField;
  const QString keyList = keyFields.join(u';');
  // Must add its parts under the same conditions and in the same order as keyFields. For tblGrade,
  // standard 4 and key B, the fields STANDARD;GRADE meet the values "4" and "B".
  auto keyValues = [&](int standard, const QString& key) {
    QVariantList v;
    if (segak) v << segakTest_;
    v << QString::number(standard);
    if (!row.keyField.isEmpty()) v << key;
    return v;
  };

  // With standard 2 chosen, AllStandards starts at 1, FromSource at 2 and AboveSource at 3; each
  // runs on to 6.
  const int first = row.targets == TTargets::AllStandards ? 1 : row.targets == TTargets::FromSource ? s : s + 1;
  const QStringList keys = row.keyField.isEmpty() ? QStringList{QString()} : row.keys;
  // From standard 3 with six grades there are 4 * 6 = 24 rows, so after 6 of them the progress
  // reads 25.
  const int total = std::max(1, (6 - first + 1) * int(keys.size()));
  int done = 0;

  TransactionGuard guard(Db());
  try {
    if (hooks.before) hooks.before();
    if (!sourceEmpty) {
      for (int target = first; target <= 6; ++target) {
        Progress(done * 100 / total, QStringLiteral("Standard %1").arg(target));
        for (const QString& key : keys) {
          // An existing row is edited, not replaced, so columns outside the operation's list keep
          // their values.
          if (t.Locate(keyList, keyValues(target, key))) {
            t.Edit();
          } else {
            AppendKeyed(t, keyFields, keyValues(target, key));
            if (hooks.onNew) hooks.onNew(t, key);
          }
          // Looked up again for every row, since each post reloads the shared copy. When the
          // source has no such key the row is still posted: an old one with its own values, a new
          // one with its keys and what the hooks set.
          if (source.Locate(keyList, keyValues(s, key)))
            for (const QString& c : columns) SetQuietly(t.FieldByName(c), source.FieldValue(c));
          if (hooks.afterCopy) hooks.afterCopy(t);
          // A post hook takes over the whole duty: it must leave the row posted before the loop
          // moves on to the next Locate.
          if (hooks.post)
            hooks.post(t);
          else
            t.Post();
          ++done;
        }
      }
    }
    guard.Commit();
  } catch (...) {
    // Leaves edit mode first, so the refresh in the scope guard does not meet the refused row.
    if (t.IsEditing()) t.Cancel();
    throw;
  }
  Progress(100, {});
}

void TdmStdSub::GenerateAllTests() {
  TGenerateHooks h;
  // These texts are set before the copy, so they last only where the source has no row for test 7
  // or 8; otherwise its TDESC replaces them.
  h.onNew = [](SqlTable& t, const QString& key) {
    if (key == u"7") t.FieldByName(QStringLiteral("TDESC")).SetValue(QStringLiteral("SEMESTER 1"));
    if (key == u"8") t.FieldByName(QStringLiteral("TDESC")).SetValue(QStringLiteral("SEMESTER 2"));
  };
  // CLOSED is not copied: every test written is opened again, those of the chosen standard
  // included, because this operation writes all six standards.
  h.afterCopy = [](SqlTable& t) { t.FieldByName(QStringLiteral("CLOSED")).SetValue(0); };
  Generate(QStringLiteral("GenerateAllTests"), h);
}

void TdmStdSub::AppendMissingFBands() {
  // Grade F is given only once its band is set: until then its band (-999 to -999) is one no
  // mark reaches. Only the standards without an F row get one.
  for (int s = 1; s <= 6; ++s) {
    if (RecordExists(Db(), QStringLiteral("GradeTbl"), QStringLiteral("Standard=? AND Grade=?"),
                     {QString::number(s), QStringLiteral("F")}))
      continue;
    // When the copying follows, the standards above the source find this row and take over the
    // source's F band; the source and those below keep the new one.
    AppendKeyed(*tblGrade, {kStandard, QStringLiteral("GRADE")}, {QString::number(s), QStringLiteral("F")});
    tblGrade->FieldByName(QStringLiteral("MARKFROM")).SetValue(-999);
    tblGrade->FieldByName(QStringLiteral("MARKTO")).SetValue(-999);
    tblGrade->Post();
  }
}

void TdmStdSub::GenerateAllGrades() {
  TGenerateHooks h;
  h.before = [this] { AppendMissingFBands(); };
  Generate(QStringLiteral("GenerateAllGrades"), h);
}

void TdmStdSub::GenerateAllTPGrades() { Generate(QStringLiteral("GenerateAllTPGrades"), {}); }
void TdmStdSub::GenerateAllCcGrades() { Generate(QStringLiteral("GenerateAllCcGrades"), {}); }
// Leaves MAINORDER and BYGENDER alone; those go through GenerateAllSortOrder, which renumbers the
// seats as well.
void TdmStdSub::GenerateAllResultDef() { Generate(QStringLiteral("GenerateAllResultDef"), {}); }

void TdmStdSub::GenerateAllSortOrder() {
  // Checked before any row is touched; ResortStudents checks again for each standard.
  RequireSortRight();
  TGenerateHooks h;
  // By now the target row is current and holds the copied order, so ResortStudents reads both from
  // it, renumbers that standard's seats and posts the row.
  h.post = [this](SqlTable&) { ResortStudents(); };
  Generate(QStringLiteral("GenerateAllSortOrder"), h);
}

void TdmStdSub::GenerateAllNilamDef() { Generate(QStringLiteral("GenerateAllNilamDef"), {}); }

void TdmStdSub::GenerateAllNilamRewards(const QString& kind) {
  // The books page copies the book ranges, the marks page the mark ranges.
  Generate(kind == u"J" ? QStringLiteral("GenerateAllNilamRewards J") : QStringLiteral("GenerateAllNilamRewards R"), {});
}

void TdmStdSub::GenerateAllNilam2020Rewards() { Generate(QStringLiteral("GenerateAllNilam2020Rewards"), {}); }
void TdmStdSub::GenerateAllHeadCountDef() { Generate(QStringLiteral("GenerateAllHeadCountDef"), {}); }
// The copy stays within the chosen test type, because segakTest_ is part of both the source and
// the target key.
void TdmStdSub::GenerateAllSegakGrades() { Generate(QStringLiteral("GenerateAllSegakGrades"), {}); }
