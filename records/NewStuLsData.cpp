/*
 * Builds the rows of the new student listing in a memory table that is defined once and refilled
 * by each Build. Build checks the ranges, empties the table, brings the code tables up to date and
 * opens the intake query; fill then walks that query class by class, and fillRow turns its current
 * row into one work row. The code tables, teachers and parents are shared through main_, so they
 * have to be open before fill starts, because a lookup in a closed table gives an empty value. A
 * failure during the fill empties the work table again, so a half-built listing is not left
 * behind.
 */
#include "NewStuLsData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/StuFormat.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {

constexpr auto S = FieldType::String;
constexpr auto D = FieldType::Date;
constexpr auto I = FieldType::Integer;
constexpr auto C = FieldType::Currency;

// One field of the work table. The string fields carry a width; the date, number, memo and blob
// fields have size 0.
struct WorkField {
  const char* name;
  FieldType type;
  int size;
};

// The intake columns copied as they are.
const WorkField kCopied[] = {
    {"SEQNO", I, 0},     {"CODE", S, 10},      {"NAME", S, 70},      {"CNAME", S, 12},     {"CLASS", S, 2},
    {"BAREA", S, 30},    {"BCERT", S, 25},     {"REGSTD", S, 6},     {"ICNO", S, 25},      {"NATION", S, 15},
    {"BDATE", D, 0},     {"HADDR1", S, 35},    {"HADDR2", S, 35},    {"HADDR3", S, 35},    {"POSCOD", S, 6},
    {"DISTRICT", S, 35}, {"HTEL", S, 16},      {"REGDATE", D, 0},    {"REMARK", FieldType::Memo, 0},
    {"GUARDTYPE", S, 1}, {"GICNO", S, 25},     {"FICNO", S, 25},     {"MICNO", S, 25},     {"INCOME", C, 0}};

// Description fields: (work field, intake column, code table member, result column, size).
struct DescField {
  const char* name;
  const char* column;
  // A pointer to member, so that this static table can name a code table before a TdmMain exists;
  // fillRow applies it to main_.
  SqlTable* TdmMain::*table;
  const char* result;
  int size;
};
// CDesc is the odd one here: it is found by the CLASS column and takes the class table's CDesc,
// where the others take Description.
const DescField kDescs[] = {
    {"STATE", "STATE", &TdmMain::tblState, "Description", 35},
    {"RACE", "RACE", &TdmMain::tblRace, "Description", 35},
    {"RELIGION", "RELIGION", &TdmMain::tblReligion, "Description", 35},
    {"SGROUP", "SGROUP", &TdmMain::tblSportGrp, "Description", 30},
    {"HEALTHREM", "HEALTHREM", &TdmMain::tblSick, "Description", 50},
    {"CDesc", "CLASS", &TdmMain::tblClass, "CDesc", 50},
};

// The fields fillRow sets one by one. It finds them by name, so a name changed here must change
// there too, and in the layouts that print it.
const WorkField kComputed[] = {{"DISTANCE", S, 20},     {"SEX", S, 1},          {"Age1stJan", S, 6},
                               {"ClassTeacher", S, 70}, {"ClassTeacherC", S, 20}, {"PGICNO", S, 25},
                               {"PGName", S, 70},       {"PGCName", S, 20},     {"PGTEL", S, 35},
                               {"PGFAX", S, 35},        {"PGHP", S, 35},        {"PGNation", S, 35},
                               {"PGIncome", C, 0},      {"PGAdd1", S, 35},      {"PGAdd2", S, 35},
                               {"PGAdd3", S, 35},       {"PGRelation", S, 35},  {"PGOccup", S, 35},
                               {"Photo", FieldType::Blob, 0}};

// Gives a null value when the table is missing or closed or the code is empty, so a student
// without a code gets an empty description and the listing goes on.
QVariant LookupIn(Dataset* table, const char* key, const QVariant& value, const char* result) {
  if (!table || !table->Active() || value.toString().isEmpty()) return {};
  return table->Lookup(QString::fromLatin1(key), value, QString::fromLatin1(result));
}

}  // namespace

// The work table's structure is fixed here: fields are added in the order copied, described,
// computed, and CreateDataSet comes after the last of them. Build only removes and adds rows, so a
// layout can stay attached to the same dataset between builds.
TNewStuLsData::TNewStuLsData(TdmMain& main)
    : main_(main), students_(std::make_unique<SqlQuery>()), work_(std::make_unique<MemDataset>()) {
  students_->Name = QStringLiteral("sqlMaster");
  students_->SetConnection(main_.db);
  work_->Name = QStringLiteral("tblMaster");
  for (const WorkField& f : kCopied) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  for (const DescField& f : kDescs) work_->AddField(QString::fromLatin1(f.name), S, f.size);
  for (const WorkField& f : kComputed) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  work_->CreateDataSet();
}

// Defined here because the header only forward declares SqlQuery and MemDataset, and unique_ptr
// needs the complete types to delete them.
TNewStuLsData::~TNewStuLsData() = default;

QString TNewStuLsData::Age1stJan(const QDate& birth, const QDate& work) {
  return Age1stJanText(birth, work);
}

// Both ranges are checked before anything is touched, so a wrong range leaves the rows of the
// previous build in place. From the emptying on, any failure leaves the table without rows.
void TNewStuLsData::Build(const TNewStuLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Student ID")); !e.isEmpty()) throw EQuorvelError(e);
  work_->EmptyDataSet();
  // Read before the fill so that descriptions, teachers and guardians changed since the last build
  // are picked up.
  main_.OpenOrRefresh({main_.tblRace, main_.tblReligion, main_.tblClass, main_.tblExClass, main_.tblSportGrp, main_.tblOccup,
                       main_.tblState, main_.tblSick, main_.tblRelation, main_.sqlTch, main_.sqlParent, main_.sqlStu});
  students_->Close();
  students_->SetConnection(main_.db);
  students_->ClearParams();
  // Both ranges include their ends. The order by Class is a precondition of fill, which starts a
  // new group whenever the class changes; SeqNo gives the order inside the class.
  students_->SetSQL(QStringLiteral("SELECT * FROM StuNew\nWHERE \nCode BETWEEN :sFromCode AND :sToCode AND Class >=:StaClass AND "
                                   "Class <=:EndClass Order by Class,SeqNo"));
  students_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  students_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  students_->SetParam(QStringLiteral("StaClass"), c.FromClass);
  students_->SetParam(QStringLiteral("EndClass"), c.ToClass);
  // Opened outside the try, so a database error here reaches the caller with its own text and
  // without the "Generate table Terminated" heading.
  students_->Open();
  try {
    fill(c);
  } catch (const EQuorvelError& e) {
    work_->EmptyDataSet();
    throw EQuorvelError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + e.Message());
  } catch (const std::exception& e) {
    work_->EmptyDataSet();
    throw EQuorvelError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + QString::fromUtf8(e.what()));
  }
}

// Groups the sorted query by class. The inner loop runs at least once per group because cls comes
// from the row it starts on, and it is the only place that advances the query.
void TNewStuLsData::fill(const TNewStuLsCriteria& c) {
  static const QStringList kHeading{QStringLiteral("CDesc"), QStringLiteral("ClassTeacher"), QStringLiteral("ClassTeacherC")};
  SqlQuery& s = *students_;
  s.First();
  while (!s.Eof()) {
    const QString cls = s.FieldValue(QStringLiteral("CLASS")).toString();
    int lines = 0;
    // Eof is tested first, since past the last row there is no class to compare.
    while (!s.Eof() && s.FieldValue(QStringLiteral("CLASS")).toString() == cls) {
      ++lines;
      work_->Append();
      fillRow(c);
      work_->Post();
      s.Next();
    }
    // The empty lines carry the class's heading, which a page they begin prints again.
    QVariantList heading;
    // The current row is still the last student posted, so the heading has to be taken here,
    // before the first empty line is appended and becomes the current row.
    for (const QString& f : kHeading) heading << work_->FieldByName(f).Value();
    // With TotalLine 55, a class of 30 students gets 25 empty lines. A class of 55 or more gets
    // none and is not cut.
    for (; lines < c.TotalLine; ++lines) {
      work_->Append();
      work_->FieldByName(QStringLiteral("CLASS")).SetValue(cls);
      for (qsizetype i = 0; i < kHeading.size(); ++i) work_->FieldByName(kHeading[i]).SetValue(heading[i]);
      work_->Post();
    }
  }
  work_->First();
}

// Fills the row that fill has just appended, from the query's current row; fill posts it
// afterwards.
void TNewStuLsData::fillRow(const TNewStuLsCriteria& c) {
  Dataset& w = *work_;
  Dataset& s = *students_;
  auto sv = [&](const char* n) { return s.FieldValue(QString::fromLatin1(n)); };
  auto set = [&](const QString& n, const QVariant& v) { w.FieldByName(n).SetValue(v); };
  // An intake table that lacks one of these columns leaves the work field empty.
  for (const WorkField& f : kCopied)
    if (s.FindField(QString::fromLatin1(f.name))) set(QString::fromLatin1(f.name), sv(f.name));
  for (const DescField& f : kDescs) set(QString::fromLatin1(f.name), LookupIn(main_.*(f.table), "Code", sv(f.column), f.result));
  // A null distance leaves the field unset, so that it is not formatted as if it had been entered.
  if (const QVariant dist = sv("DISTCEKM"); !dist.isNull()) set(QStringLiteral("DISTANCE"), DistanceText(dist));
  set(QStringLiteral("SEX"), SexText(sv("SEX").toString()));
  set(QStringLiteral("Age1stJan"), Age1stJan(sv("BDATE").toDate(), c.WorkDate.isValid() ? c.WorkDate : QDate::currentDate()));
  // Two steps: the class gives the code of its form teacher, and that code gives both names. A
  // class without a teacher leaves them empty.
  if (const QVariant tch = LookupIn(main_.tblClass, "Code", sv("CLASS"), "FormTch"); !tch.toString().isEmpty()) {
    set(QStringLiteral("ClassTeacher"), LookupIn(main_.sqlTch, "Code", tch, "Name"));
    set(QStringLiteral("ClassTeacherC"), LookupIn(main_.sqlTch, "Code", tch, "CName"));
  }
  // The guardian's IC is printed even when no parent row matches it; the other PG fields then stay
  // empty.
  const QVariant gic = sv("GICNO");
  set(QStringLiteral("PGICNO"), gic);
  // Locate makes the matching parent the current row, and pv reads from that row, so nothing may
  // move sqlParent before the last pv call.
  if (Dataset* par = main_.sqlParent; par->Active() && !gic.toString().isEmpty() && par->Locate(QStringLiteral("IcNo"), gic)) {
    auto pv = [&](const char* n) { return par->FieldValue(QString::fromLatin1(n)); };
    set(QStringLiteral("PGName"), pv("Name"));
    set(QStringLiteral("PGCName"), pv("CName"));
    set(QStringLiteral("PGTEL"), pv("HTel"));
    set(QStringLiteral("PGFAX"), pv("OTel"));
    set(QStringLiteral("PGHP"), pv("HPhone"));
    set(QStringLiteral("PGNation"), pv("Nation"));
    set(QStringLiteral("PGIncome"), pv("Income"));
    set(QStringLiteral("PGAdd1"), pv("Addr1"));
    set(QStringLiteral("PGAdd2"), pv("Addr2"));
    set(QStringLiteral("PGAdd3"), pv("Addr3"));
    set(QStringLiteral("PGRelation"), LookupIn(main_.tblRelation, "Code", pv("Relation"), "Description"));
    set(QStringLiteral("PGOccup"), LookupIn(main_.tblOccup, "Code", pv("Occup"), "Description"));
  }
  // Without a DataPath no photo is looked for. A student whose photo is not found or cannot be
  // opened keeps an empty Photo field.
  if (const QString photo = c.DataPath.isEmpty() ? QString() : ExistingPhotoFile(c.DataPath, sv("CODE").toString()); !photo.isEmpty())
    if (QFile f(photo); f.open(QIODevice::ReadOnly)) set(QStringLiteral("Photo"), f.readAll());
}
