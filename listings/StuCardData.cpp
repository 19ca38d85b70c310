/*
 * Turns each row of a student query into one card row: plain columns are copied by the kFields
 * table, and codes, class teacher, guardian and photo are looked up one by one. OpenSharedTables
 * comes before Build, because the descriptions are read from those shared datasets. The work table
 * is made once and refilled by each Build.
 */
#include "StuCardData.h"

#include "StuRow.h"
#include "framework/StuFormat.h"
#include "framework/kvMainDm.h"
#include "listings/ListingFieldTypes.h"
#include "platform/data/Dataset.h"

namespace {
using namespace listingtypes;

struct CardField {
  const char* name;
  FieldType type;
  int size;
  const char* column;  // the student column copied, or null
};
// This one table both creates the fields and drives the copying. An entry with a null column is
// not copied, so Build has to fill it by a step of its own; a new plain column needs only an entry
// here.
const CardField kFields[] = {
    {"CODE", S, 10, "CODE"},         {"NAME", S, 70, "NAME"},       {"CNAME", S, 12, "CNAME"},
    {"CLASS", S, 2, "CLASS"},        {"SEX", S, 1, nullptr},        {"RACE", S, 15, nullptr},
    {"RELIGION", S, 15, nullptr},    {"NATION", S, 15, "NATION"},   {"BDATE", D, 0, "BDATE"},
    {"BAREA", S, 30, "BAREA"},       {"BCERT", S, 25, "BCERT"},     {"ICNO", S, 25, "ICNO"},
    {"REGDATE", D, 0, "REGDATE"},    {"REGSTD", S, 6, "REGSTD"},    {"HADDR1", S, 35, "HADDR1"},
    {"HADDR2", S, 35, "HADDR2"},     {"HADDR3", S, 35, "HADDR3"},   {"POSCOD", S, 6, "POSCOD"},
    {"DISTRICT", S, 35, "DISTRICT"}, {"STATE", S, 35, nullptr},     {"HTEL", S, 16, "HTEL"},
    {"SGROUP", S, 15, nullptr},      {"EXC1", S, 35, nullptr},      {"EXC2", S, 35, nullptr},
    {"EXC3", S, 35, nullptr},        {"EXC4", S, 35, nullptr},      {"EXC5", S, 35, nullptr},
    {"GUARDTYPE", S, 1, "GUARDTYPE"}, {"GICNO", S, 25, "GICNO"},    {"FICNO", S, 25, "FICNO"},
    {"MICNO", S, 25, "MICNO"},       {"Photo", FieldType::Blob, 0, nullptr}, {"ClassTeacher", S, 70, nullptr},
    {"ClassTeacherC", S, 20, nullptr}, {"PGICNO", S, 20, nullptr},  {"PGName", S, 70, nullptr},
    {"PGCName", S, 20, nullptr},     {"PGRelation", S, 20, nullptr}, {"PGNation", S, 20, nullptr},
    {"PGTEL", S, 20, nullptr},       {"PGFAX", S, 20, nullptr},     {"PGHP", S, 20, nullptr},
    {"PGOccup", S, 35, nullptr},     {"PGAdd1", S, 35, nullptr},    {"PGAdd2", S, 35, nullptr},
    {"PGAdd3", S, 35, nullptr},      {"SeqNo", FieldType::Integer, 0, nullptr}, {"CDesc", S, 50, nullptr},
    // The pupil's seat in his class (SeqNo orders a pick), and what his guardian type stands for.
    {"SeatNo", FieldType::Integer, 0, "SEQNO"}, {"GuardDesc", S, 35, nullptr}};
}  // namespace

TStuCardData::TStuCardData(TdmMain& main) : main_(main), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  for (const CardField& f : kFields) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  work_->CreateDataSet();
}

TStuCardData::~TStuCardData() = default;

void TStuCardData::OpenSharedTables() {
  main_.OpenOrRefresh({main_.tblRace, main_.tblReligion, main_.tblClass, main_.tblExClass, main_.tblSportGrp,
                       main_.tblOccup, main_.tblState, main_.tblRelation, main_.tblGuard, main_.sqlTch, main_.sqlParent,
                       main_.sqlStu});
}

// Walks the caller's dataset from its first row to its end and leaves it there.
void TStuCardData::Build(Dataset& students, const QStringList& picked, const QString& dataPath) {
  Dataset& w = *work_;
  // An earlier pick leaves the table ordered by SeqNo; without this reset a range would then come
  // out by seat instead of in the query's order.
  work_->SetIndexFieldNames(QString());
  work_->EmptyDataSet();
  auto sv = [&](const char* n) { return students.FieldValue(QString::fromLatin1(n)); };
  for (students.First(); !students.Eof(); students.Next()) {
    w.Append();
    for (const CardField& f : kFields)
      if (f.column) SetCut(w, QString::fromLatin1(f.name), sv(f.column));
    // The code finds both the place in the pick and the photo. For a pick of "A7", "B2", "A7" the
    // student A7 gets SeqNo 1 and B2 gets 2; a code that is not in the pick gets 0 and sorts
    // first.
    const QString code = sv("CODE").toString();
    // A picked student's place in the pick (its first place, should it be picked twice).
    w.FieldByName(QStringLiteral("SeqNo")).SetValue(picked.isEmpty() ? sv("SEQNO") : QVariant(int(picked.indexOf(code)) + 1));
    SetCut(w, QStringLiteral("SEX"), SexText(sv("SEX").toString()));
    SetCut(w, QStringLiteral("RACE"), DescribeCode(main_.tblRace, sv("RACE")));
    SetCut(w, QStringLiteral("RELIGION"), DescribeCode(main_.tblReligion, sv("RELIGION")));
    SetCut(w, QStringLiteral("STATE"), DescribeCode(main_.tblState, sv("STATE")));
    SetCut(w, QStringLiteral("SGROUP"), DescribeCode(main_.tblSportGrp, sv("SGROUP")));
    SetCut(w, QStringLiteral("GuardDesc"), DescribeCode(main_.tblGuard, sv("GUARDTYPE")));
    for (int i = 1; i <= 5; ++i)
      SetCut(w, QStringLiteral("EXC%1").arg(i), DescribeCode(main_.tblExClass, students.FieldValue(QStringLiteral("EXC%1").arg(i))));
    // The class description is in a column named CDesc, so the column is passed along here.
    SetCut(w, QStringLiteral("CDesc"), DescribeCode(main_.tblClass, sv("CLASS"), QStringLiteral("CDesc")));
    FillClassTeacher(main_, sv("CLASS"), w);
    FillGuardian(main_, sv("GICNO"), w);
    w.FieldByName(QStringLiteral("Photo")).SetValue(PhotoBytes(dataPath, code));
    w.Post();
  }
  // The order is set only after the rows are in, and First then goes to the first card in that
  // order.
  if (!picked.isEmpty()) work_->SetIndexFieldNames(QStringLiteral("SeqNo"));
  w.First();
}
