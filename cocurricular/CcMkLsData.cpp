/*
 * Works out the co-curricular marks of the students of an open query and writes a report row for
 * each whose standard has result settings; the others lead to a warning. Build loads the code
 * texts once, then takes a student through TCcMarkCalc, grades the results and combines the
 * current mark with one stored in MarkCcH. Honours stay out of Build: OpenHonours fills tblDetail
 * for one student on demand.
 */
#include "CcMkLsData.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include "cocurricular/kdCcMarkCalc.h"
#include "framework/CcHonours.h"
#include "framework/PhotoFile.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The position, 0 to 2, is also the index into the calculator's Group, Types and Mark, so this
// order must not change alone.
const char* const kTypes[] = {"U", "C", "S"};

// Typed("MarkHd_%1", 2) gives MarkHd_S.
QString Typed(const char* pattern, int t) { return QString::fromLatin1(pattern).arg(QLatin1String(kTypes[t])); }

// Cuts a text to the width of its column: a class description of 14 characters keeps 10 in ClassD.
// Null and non-text values pass unchanged.
void SetCcCut(Dataset& w, const QString& field, const QVariant& v) {
  Field& f = w.FieldByName(field);
  if (f.DataType() == FieldType::String && f.Size() > 0 && !v.isNull()) f.SetValue(v.toString().left(f.Size()));
  else f.SetValue(v);
}

QVariant Money(Currency c) { return c.ToDouble(); }

// Looking up a code that is not in the result gives an empty text, not an error, so an unknown
// race or group prints blank.
QHash<QString, QString> CcCodeTexts(DbConnection& db, const char* table, const char* column = "Description") {
  QHash<QString, QString> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)));
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
  return out;
}

// Build makes many of these names from the same patterns, so a pattern changed here must change
// there too. The caller creates the dataset after this, once the fields are known.
void DefineMaster(MemDataset& m) {
  const std::pair<const char*, int> texts[] = {
      {"CODE", 10},  {"NAME", 70},       {"CNAME", 12}, {"CLASS", 2},  {"BAREA", 30},         {"BCERT", 25},
      {"ICNO", 25},  {"NATION", 15},     {"HEALTHREM", 50}, {"SEX", 1}, {"RACE", 15},         {"ClassD", 10},
      {"ClassTeacher", 70}, {"ClassTeacherC", 20}, {"EXC1", 35}, {"EXC2", 35}, {"EXC3", 35}, {"EXC1C", 30},
      {"EXC2C", 30}, {"EXC3C", 30},     {"Grade_U", 1}, {"Grade_C", 1}, {"Grade_S", 1},      {"Grade", 1},
      {"Grade_Acc", 1}, {"Grade_All", 1}, {"ExTitle", 35}, {"ExTitleA", 35}, {"ExTitleM", 35}, {"ExTitleN", 35}};
  for (const auto& [name, size] : texts) m.AddField(QString::fromLatin1(name), FieldType::String, size);
  m.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  m.AddField(QStringLiteral("BDATE"), FieldType::DateTime);
  for (const char* f : {"EXREM", "EXREMM", "CcRem"}) m.AddField(QString::fromLatin1(f), FieldType::Memo);
  m.AddField(QStringLiteral("Photo"), FieldType::Blob);
  // Mark columns end in the letter of the type while the ExC ones carry its number: type C has
  // Mark_C and ExC2Pc.
  for (int t = 0; t < 3; ++t) {
    for (const char* part : {"MarkHd_%1", "MarkLb_%1", "MarkCp_%1", "MarkJw_%1", "MarkKm_%1", "MarkKd_%1", "Mark_%1"})
      m.AddField(Typed(part, t), FieldType::Currency);
    for (const char* part : {"TDays_%1", "Attent_%1", "Absent_%1"}) m.AddField(Typed(part, t), FieldType::Smallint);
    m.AddField(Typed("KmDesc_%1", t), FieldType::Memo);
    m.AddField(Typed("KdDesc_%1", t), FieldType::String, 35);
    for (const char* part : {"ExC%1Pc", "ExC%1Ac", "ExC%1Ps"})
      m.AddField(QString::fromLatin1(part).arg(t + 1), FieldType::String, 35);
  }
  for (const char* f : {"Mark_A", "Mark_T", "Mark_Acc", "Mark_All"}) m.AddField(QString::fromLatin1(f), FieldType::Currency);
  for (const char* f : {"Mark_B", "Mark_KB", "Mark_AB", "Mark_MB", "Mark_NB"})
    m.AddField(QString::fromLatin1(f), FieldType::Smallint);
}
}  // namespace

TCcMkLsData::TCcMkLsData(TdmMain& main)
    : main_(main), master_(std::make_unique<MemDataset>()), detail_(std::make_unique<MemDataset>()) {
  master_->setObjectName(QStringLiteral("tblMaster"));
  DefineMaster(*master_);
  master_->CreateDataSet();
  detail_->setObjectName(QStringLiteral("tblDetail"));
  // FillPupilHonours is handed this table later, so its columns must be the ones set up here.
  AddHonourLineFields(*detail_);
  detail_->CreateDataSet();
}

TCcMkLsData::~TCcMkLsData() = default;

Dataset* TCcMkLsData::Master() const { return master_.get(); }
Dataset* TCcMkLsData::Detail() const { return detail_.get(); }

// Takes the student's code from the caller and does not read or move the current row of tblMaster.
void TCcMkLsData::OpenHonours(const QString& stuId) {
  FillPupilHonours(*main_.db, *detail_, stuId, THonourPrint::MarkReport);
}

// The student query must be open; it is walked from its first row and left at its end. tblDetail
// is not touched.
void TCcMkLsData::Build(Dataset& students, const QString& dataPath) {
  DbConnection& db = *main_.db;
  master_->DisableControls();
  struct Enable {
    MemDataset* m;
    ~Enable() { m->EnableControls(); }
  } enable{master_.get()};
  master_->SetIndexFieldNames(QString());
  master_->EmptyDataSet();
  warnings_.clear();
  try {
    // Made inside the try, so a failure here too ends with an empty table.
    const TCcMarkCalc calc(db);
    const auto races = CcCodeTexts(db, "Race"), groups = CcCodeTexts(db, "ExClass"),
               groupsC = CcCodeTexts(db, "ExClass", "CDesc"), classes = CcCodeTexts(db, "Class", "CDesc");
    QHash<QString, std::pair<QString, QString>> teachers;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT c.Code, t.Name, t.CName FROM Class c JOIN Teacher t "
                                              "ON t.Code = c.FormTch WHERE t.QDate IS NULL"));
      while (q.next()) teachers.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    }
    QMap<QString, TStandardSettings> settings;
    const auto value = [&](const char* f) { return students.FieldValue(QString::fromLatin1(f)); };
    for (students.First(); !students.Eof(); students.Next()) {
      const QString code = value("CODE").toString();
      const QString cls = value("CLASS").toString();
      const QString standard = cls.left(1);
      if (!settings.contains(standard)) settings.insert(standard, TStandardSettings::Load(db, standard));
      const TStandardSettings& st = settings[standard];
      if (!st.HasResultDef) {
        const QString w = QStringLiteral("Standard %1 has no result settings !").arg(standard);
        // Thirty students of one standard give one warning, not thirty.
        if (!warnings_.contains(w)) warnings_ << w;
        continue;
      }
      // The calculator asks for its fields by name, and they come from the row the query stands
      // on.
      const TCcMarkCalc::TStudent s = calc.ReadStudent([&](const QString& f) { return students.FieldValue(f); });
      const TCcStudentMarks r = calc.Calculate(s, st);

      master_->Append();
      Dataset& w = *master_;
      for (const char* f : {"CODE", "NAME", "CNAME", "CLASS", "BAREA", "BCERT", "ICNO", "NATION", "BDATE", "HEALTHREM",
                            "EXREM", "EXREMM", "CCREM", "SEQNO"})
        SetCcCut(w, QString::fromLatin1(f), value(f));
      SetCcCut(w, QStringLiteral("SEX"), value("SEX").toString() == u"F" ? QStringLiteral("P") : QStringLiteral("L"));
      SetCcCut(w, QStringLiteral("RACE"), races.value(value("RACE").toString()));
      SetCcCut(w, QStringLiteral("ClassD"), classes.value(cls));
      if (const auto t = teachers.constFind(cls); t != teachers.constEnd()) {
        SetCcCut(w, QStringLiteral("ClassTeacher"), t->first);
        SetCcCut(w, QStringLiteral("ClassTeacherC"), t->second);
      }
      // A student without a photo, or with a file that cannot be opened, keeps Photo unset and
      // still gets his row.
      if (const QString photo = ExistingPhotoFile(dataPath, code); !photo.isEmpty()) {
        QFile f(photo);
        if (f.open(QIODevice::ReadOnly)) w.FieldByName(QStringLiteral("Photo")).SetValue(f.readAll());
      }
      for (int t = 0; t < 3; ++t) {
        // Taken from what ReadStudent returned, so the group printed is the one given to
        // Calculate.
        SetCcCut(w, QStringLiteral("EXC%1").arg(t + 1), groups.value(s.Group[std::size_t(t)]));
        SetCcCut(w, QStringLiteral("EXC%1C").arg(t + 1), groupsC.value(s.Group[std::size_t(t)]));
        const TCcTypeParts& p = r.Types[std::size_t(t)];
        const std::pair<const char*, Currency> parts[] = {{"MarkHd_%1", p.Hd}, {"MarkLb_%1", p.Lb}, {"MarkCp_%1", p.Cp},
                                                          {"MarkJw_%1", p.Jw}, {"MarkKm_%1", p.Km}, {"MarkKd_%1", p.Kd},
                                                          {"Mark_%1", r.Mark[std::size_t(t)]}};
        for (const auto& [f, m] : parts) w.FieldByName(Typed(f, t)).SetValue(Money(m));
        SetCcCut(w, Typed("Grade_%1", t), calc.Grade(standard, r.Mark[std::size_t(t)]));
        // Under the other scheme these columns stay unset rather than 0, so a report can tell "not
        // recorded" from "none".
        if (calc.ByRecords()) {
          w.FieldByName(Typed("TDays_%1", t)).SetValue(p.TDays);
          w.FieldByName(Typed("Attent_%1", t)).SetValue(p.Attended);
          w.FieldByName(Typed("Absent_%1", t)).SetValue(p.Absent);
          SetCcCut(w, Typed("KmDesc_%1", t), p.KmDesc);
          SetCcCut(w, Typed("KdDesc_%1", t), p.KdDesc);
          SetCcCut(w, QStringLiteral("ExC%1Pc").arg(t + 1), p.Pc);
          SetCcCut(w, QStringLiteral("ExC%1Ac").arg(t + 1), p.Ac);
          SetCcCut(w, QStringLiteral("ExC%1Ps").arg(t + 1), p.Ps);
        }
      }
      if (calc.ByRecords()) {
        const char* titles[] = {"ExTitle", "ExTitleA", "ExTitleM", "ExTitleN"};
        const char* marks[] = {"Mark_KB", "Mark_AB", "Mark_MB", "Mark_NB"};
        // The two name lists run in step with Title and TitleMark, so their orders must match.
        for (std::size_t i = 0; i < 4; ++i) {
          SetCcCut(w, QString::fromLatin1(titles[i]), r.Title[i]);
          w.FieldByName(QString::fromLatin1(marks[i])).SetValue(r.TitleMark[i]);
        }
      }
      w.FieldByName(QStringLiteral("Mark_A")).SetValue(Money(r.MarkA));
      w.FieldByName(QStringLiteral("Mark_B")).SetValue(r.MarkB);
      w.FieldByName(QStringLiteral("Mark_T")).SetValue(Money(r.MarkT));
      // MarkT is the mark graded here and carried into the mean below; MarkA and MarkB are just
      // stored.
      SetCcCut(w, QStringLiteral("Grade"), calc.Grade(standard, r.MarkT));
      // The stored mark of the latest earlier year.
      const QVariant stored = db.Scalar(
          QStringLiteral("SELECT FIRST 1 Marks FROM MarkCcH WHERE StuID = ? ORDER BY CcYear DESC"), {code});
      // Without a stored mark this value stands, so Mark_All equals Mark_T.
      Currency all = r.MarkT;
      if (stored.isNull()) {
        // -1 and a dash tell a missing earlier mark from a stored mark of 0; anything that sums
        // Mark_Acc must leave -1 out.
        w.FieldByName(QStringLiteral("Mark_Acc")).SetValue(-1);
        SetCcCut(w, QStringLiteral("Grade_Acc"), QStringLiteral("-"));
      } else {
        const Currency acc = Currency::FromDouble(stored.toDouble());
        w.FieldByName(QStringLiteral("Mark_Acc")).SetValue(Money(acc));
        SetCcCut(w, QStringLiteral("Grade_Acc"), calc.Grade(standard, acc));
        // A plain mean of the two: 80 now and 70 stored give 75.
        all = (r.MarkT + acc) / Currency::FromInt(2);
      }
      w.FieldByName(QStringLiteral("Mark_All")).SetValue(Money(all));
      // Graded afresh from the mean, not derived from the two grades.
      SetCcCut(w, QStringLiteral("Grade_All"), calc.Grade(standard, all));
      w.Post();
    }
    // Set once the rows are in, so they print by class and number whatever order the student query
    // had.
    master_->SetIndexFieldNames(QStringLiteral("CLASS;SEQNO"));
    master_->First();
  } catch (...) {
    // Rows finished before the failure are dropped, while the warnings gathered so far stay.
    master_->EmptyDataSet();
    throw;
  }
}
