/*
 * Joins an open student query with the honours kept in the database and writes one work row for
 * each pairing. Build reads the honours and the code tables up front into hashes, then walks the
 * students once and turns codes into texts on the way. OpenLines later splits the remark texts of
 * one row into the lines of tblDetail, using the period the last Build stored, so Build must run
 * first.
 */
#include "CcHnrLsData.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "framework/PhotoFile.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
struct TWorkField {
  const char* name;
  FieldType type;
  int size;
};
// SetCut cuts to the widths given here; 0 means no width. Build and the sort keys write some names
// in another case, SEQNO for SeqNo for one, so the lookup of fields must ignore case.
constexpr TWorkField kMasterFields[] = {
    {"CODE", FieldType::String, 10},        {"NAME", FieldType::String, 70},       {"CNAME", FieldType::String, 12},
    {"CLASS", FieldType::String, 2},        {"SEX", FieldType::String, 1},         {"RACE", FieldType::String, 35},
    {"NATION", FieldType::String, 15},      {"BDATE", FieldType::DateTime, 0},     {"BAREA", FieldType::String, 30},
    {"BCERT", FieldType::String, 25},       {"ICNO", FieldType::String, 25},       {"EXREM", FieldType::Memo, 0},
    {"EXREMM", FieldType::Memo, 0},         {"HEALTHREM", FieldType::String, 50},  {"UNIFINT", FieldType::String, 1},
    {"UNIFTAL", FieldType::Smallint, 0},    {"SOCIINT", FieldType::String, 1},     {"SOCITAL", FieldType::Smallint, 0},
    {"SPORINT", FieldType::String, 1},      {"SPORTAL", FieldType::Smallint, 0},   {"EXC1", FieldType::String, 35},
    {"EXC2", FieldType::String, 35},        {"EXC3", FieldType::String, 35},       {"Photo", FieldType::Blob, 0},
    {"ClassTeacher", FieldType::String, 70}, {"ClassTeacherC", FieldType::String, 20}, {"SeqNo", FieldType::Integer, 0},
    {"EXC1C", FieldType::String, 30},       {"EXC2C", FieldType::String, 30},      {"EXC3C", FieldType::String, 30},
    {"ClassD", FieldType::String, 50},      {"CcRem", FieldType::Memo, 0},         {"HNRYEAR", FieldType::Smallint, 0},
    {"EXCERT", FieldType::Smallint, 0},     {"CCTYPE", FieldType::String, 10},     {"ExAchiv", FieldType::String, 50},
    {"ExStage", FieldType::String, 50},     {"ExContest", FieldType::String, 50},  {"ExAcara", FieldType::String, 50},
    {"EXRepCrd1", FieldType::Smallint, 0},  {"ExRepCrd2", FieldType::Smallint, 0}, {"ExDate", FieldType::Date, 0},
    {"ExRem1", FieldType::Memo, 0},         {"ExRemUd", FieldType::Memo, 0},       {"ExRem1Ud", FieldType::Memo, 0},
};

// Code -> column of a code table, read once per build.
QHash<QString, QString> CodeTexts(DbConnection& db, const char* table, const char* column = "Description") {
  QHash<QString, QString> out;
  // Table and column names cannot be bound as parameters, so they go into the text and must come
  // from constants in the code. A code that is not in the hash later reads as an empty text.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)));
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
  return out;
}

// One honour of one student, still with codes for level, achievement, competition and event. Build
// fills the members by position, so their order matters.
struct THonour {
  QString CcType, Stage, Achiv, Contest, Acara;
  QVariant Year, Date;
  int Sem1 = 0, Sem2 = 0, Cert = 0;
};

// A work field set from a value, a text cut to the field's width.
void SetCut(Dataset& w, const QString& field, const QVariant& v) {
  // Null goes through uncut so that it stays null; a name of 80 characters in NAME keeps its first
  // 70.
  Field& f = w.FieldByName(field);
  if (f.DataType() == FieldType::String && f.Size() > 0 && !v.isNull()) f.SetValue(v.toString().left(f.Size()));
  else f.SetValue(v);
}

// The null result covers both a missing file and one that cannot be opened; Build then leaves
// Photo unset.
QVariant PhotoBytes(const QString& dataPath, const QString& code) {
  const QString file = ExistingPhotoFile(dataPath, code);
  if (file.isEmpty()) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Position for position the sort keys of Orders(). They work on what Build writes: CCTYPE sorts by
// the word from TypeName and EXCONTEST by the text, not by code.
const char* const kOrderIndex[] = {"CLASS;SEQNO", "EXDATE;EXCONTEST", "CODE;EXDATE", "NAME;EXDATE", "EXSTAGE;CODE",
                                   "CCTYPE;EXCONTEST;CODE"};
}  // namespace

TCcHnrLsData::TCcHnrLsData(TdmMain& main)
    : main_(main), master_(std::make_unique<MemDataset>()), detail_(std::make_unique<MemDataset>()) {
  master_->setObjectName(QStringLiteral("tblMaster"));
  for (const TWorkField& f : kMasterFields) master_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  master_->CreateDataSet();
  detail_->setObjectName(QStringLiteral("tblDetail"));
  detail_->AddField(QStringLiteral("DLine"), FieldType::String, 255);
  detail_->CreateDataSet();
}

TCcHnrLsData::~TCcHnrLsData() = default;

Dataset* TCcHnrLsData::Master() const { return master_.get(); }
Dataset* TCcHnrLsData::Detail() const { return detail_.get(); }

// The position in this list is the value of Order, so a new entry needs its key at the same place
// in kOrderIndex and a wider bound in Build.
QStringList TCcHnrLsData::Orders() {
  return {QStringLiteral("Class,SeqNo"), QStringLiteral("Date,Competition"), QStringLiteral("StuID,Date"),
          QStringLiteral("Name,Date"),   QStringLiteral("Stage,StuID"),      QStringLiteral("Type,Competition")};
}

QString TCcHnrLsData::TypeName(const QString& ccType) {
  if (ccType == u"U") return QStringLiteral("Pasukan");
  if (ccType == u"C") return QStringLiteral("Persatuan");
  if (ccType == u"S") return QStringLiteral("Sukan");
  return {};
}

QStringList TCcHnrLsData::RemarkLines(const QString& period, const QString& typed1, const QString& rem1,
                                      const QString& typed2, const QString& rem2) {
  QString text;
  // Nothing is put between the parts: typed "A" and generated "B" give the one line AB unless a
  // line break ends the first. A period other than S1 and S2 counts as the year.
  if (period == u"S1") text = typed1 + rem1;
  else if (period == u"S2") text = typed2 + rem2;
  else text = typed1 + rem1 + typed2 + rem2;
  QStringList out;
  // CR LF splits twice and leaves an empty piece, which the trim test drops. A kept line retains
  // its outer spaces.
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]"))))
    if (!line.trimmed().isEmpty()) out << line;
  return out;
}

void TCcHnrLsData::Build(Dataset& students, const TCcHnrLsCriteria& c, const QString& dataPath) {
  DbConnection& db = *main_.db;
  master_->DisableControls();
  struct Enable {
    MemDataset* m;
    ~Enable() { m->EnableControls(); }
  } enable{master_.get()};
  master_->SetIndexFieldNames(QString());
  master_->EmptyDataSet();
  detail_->EmptyDataSet();
  period_ = c.Period;
  try {
    // The honours, by student.
    QString sql = QStringLiteral(
        "SELECT c.StuID, m.CcType, m.HnrYear, m.ExDate, m.ExContest, m.ExAcara, m.ExStage, m.ExAchiv, "
        "c.ExRepCrd1, c.ExRepCrd2, c.ExCert FROM HonorD c JOIN Honor m ON m.TrxNo = c.TrxNo");
    QVariantList params;
    if (!c.Multi) {
      // The upper bound is the midnight after the last day, itself left out, so an honour at 15:00
      // on that day still counts.
      sql += QStringLiteral(" WHERE m.ExDate >= ? AND m.ExDate < ?");
      params << QDateTime(c.FromDate, QTime(0, 0)) << QDateTime(c.ToDate.addDays(1), QTime(0, 0));
      if (!c.Type.isEmpty()) {
        sql += QStringLiteral(" AND m.CcType = ?");
        params << c.Type;
      }
    }
    sql += QStringLiteral(" ORDER BY c.StuID, m.ExDate, m.TrxNo");
    QHash<QString, QList<THonour>> honours;
    {
      QSqlQuery q = db.Execute(sql, params);
      // The braces follow the members of THonour, not the SELECT: columns 6 and 7, level and
      // achievement, come ahead of 4 and 5.
      while (q.next())
        honours[q.value(0).toString()].append({q.value(1).toString(), q.value(6).toString(), q.value(7).toString(),
                                              q.value(4).toString(), q.value(5).toString(), q.value(2), q.value(3),
                                              q.value(8).toInt(), q.value(9).toInt(), q.value(10).toInt()});
    }
    const auto stages = CodeTexts(db, "ExStage"), achivs = CodeTexts(db, "ExAchiv"),
               contests = CodeTexts(db, "ExConTest"), acaras = CodeTexts(db, "ExAcara"), races = CodeTexts(db, "Race"),
               groups = CodeTexts(db, "ExClass"), groupsC = CodeTexts(db, "ExClass", "CDesc"),
               classes = CodeTexts(db, "Class", "CDesc");
    // The form teacher of each class, when serving.
    QHash<QString, std::pair<QString, QString>> teachers;
    {
      // A class whose form teacher has left, or that has none, is missing here, and its rows keep
      // both teacher columns unset.
      QSqlQuery q = db.Execute(QStringLiteral("SELECT c.Code, t.Name, t.CName FROM Class c JOIN Teacher t "
                                              "ON t.Code = c.FormTch WHERE t.QDate IS NULL"));
      while (q.next()) teachers.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    }
    const auto value = [&](const char* f) { return students.FieldValue(QString::fromLatin1(f)); };
    for (students.First(); !students.Eof(); students.Next()) {
      const QString code = value("CODE").toString();
      const auto it = honours.constFind(code);
      if (it == honours.constEnd()) continue;
      // Read after the test for honours and once per student, so that three honours do not open
      // the file three times.
      const QVariant photo = PhotoBytes(dataPath, code);
      for (const THonour& h : *it) {
        master_->Append();
        Dataset& w = *master_;
        // The remark texts are copied too, as OpenLines() without a reader takes them from the
        // work row and not from the student query.
        for (const char* f : {"CODE", "NAME", "CNAME", "CLASS", "NATION", "BDATE", "BAREA", "BCERT", "ICNO", "EXREM",
                              "EXREMM", "HEALTHREM", "SEQNO", "CCREM", "EXREM1", "EXREMUD", "EXREM1UD"})
          SetCut(w, QString::fromLatin1(f), value(f));
        // F becomes P; another value, an empty one included, becomes L.
        SetCut(w, QStringLiteral("SEX"), value("SEX").toString() == u"F" ? QStringLiteral("P") : QStringLiteral("L"));
        SetCut(w, QStringLiteral("RACE"), races.value(value("RACE").toString()));
        for (int i = 1; i <= 3; ++i) {
          const QString g = value(i == 1 ? "EXC1" : i == 2 ? "EXC2" : "EXC3").toString();
          SetCut(w, QStringLiteral("EXC%1").arg(i), groups.value(g));
          SetCut(w, QStringLiteral("EXC%1C").arg(i), groupsC.value(g));
        }
        SetCut(w, QStringLiteral("ClassD"), classes.value(value("CLASS").toString()));
        if (const auto t = teachers.constFind(value("CLASS").toString()); t != teachers.constEnd()) {
          SetCut(w, QStringLiteral("ClassTeacher"), t->first);
          SetCut(w, QStringLiteral("ClassTeacherC"), t->second);
        }
        if (!photo.isNull()) w.FieldByName(QStringLiteral("Photo")).SetValue(photo);
        w.FieldByName(QStringLiteral("HNRYEAR")).SetValue(h.Year);
        w.FieldByName(QStringLiteral("EXCERT")).SetValue(h.Cert);
        w.FieldByName(QStringLiteral("EXRepCrd1")).SetValue(h.Sem1);
        w.FieldByName(QStringLiteral("ExRepCrd2")).SetValue(h.Sem2);
        w.FieldByName(QStringLiteral("ExDate")).SetValue(h.Date.toDate());
        SetCut(w, QStringLiteral("CCTYPE"), TypeName(h.CcType));
        SetCut(w, QStringLiteral("ExAchiv"), achivs.value(h.Achiv));
        SetCut(w, QStringLiteral("ExStage"), stages.value(h.Stage));
        SetCut(w, QStringLiteral("ExContest"), contests.value(h.Contest));
        SetCut(w, QStringLiteral("ExAcara"), acaras.value(h.Acara));
        w.Post();
      }
    }
    // Set after the last Post, so the rows are written with no sort order in force. An Order out
    // of range is pulled in: -1 gives 0 and 9 gives 5.
    master_->SetIndexFieldNames(QString::fromLatin1(kOrderIndex[qBound(0, c.Order, 5)]));
    master_->First();
  } catch (...) {
    master_->EmptyDataSet();
    throw;
  }
}

void TCcHnrLsData::OpenLines(const std::function<QString(const QString& field)>& text) {
  detail_->EmptyDataSet();
  const auto of = [&](const char* f) { return text(QString::fromLatin1(f)); };
  // The names with a 1 belong to semester 1, those without to semester 2, and UD marks the typed
  // text. A line over 255 characters loses its end, as DLine is no wider.
  for (const QString& line : RemarkLines(period_, of("EXREM1UD"), of("EXREM1"), of("EXREMUD"), of("EXREM")))
    detail_->AppendRecord({line.left(255)});
  detail_->First();
}

void TCcHnrLsData::OpenLines() {
  // Without a row there are no texts to read, so the lines of an earlier row are cleared and none
  // are added.
  if (master_->IsEmpty()) {
    detail_->EmptyDataSet();
    return;
  }
  OpenLines([this](const QString& f) { return master_->FieldValue(f).toString(); });
}
