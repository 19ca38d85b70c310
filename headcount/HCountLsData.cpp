#include "HCountLsData.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>
#include <tuple>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"
#include "headcount/HCountCalc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
struct TNames {
  QString Name, CName;
};
struct TClassInfo {
  QString CDesc, FormTch;
};
// A student of a line, as the layout shows him.
struct TLineStudent {
  QString Code, Name, CName, Sex, ResultGrp;
  int SeqNo = 0;
  QHash<QString, QString> Upsr;  // paper code -> grade
};

QString UpsrColumns() {
  QStringList cols;
  for (const TUpsrPaper& p : UpsrPapers()) cols << QStringLiteral("s.") + p.Field;
  return cols.join(u',');
}

TLineStudent ReadStudent(const QSqlQuery& q) {
  TLineStudent s;
  s.Name = q.value(QStringLiteral("Name")).toString();
  s.CName = q.value(QStringLiteral("CName")).toString();
  s.Sex = q.value(QStringLiteral("Sex")).toString().trimmed();
  s.ResultGrp = q.value(QStringLiteral("ResultGrp")).toString();
  for (const TUpsrPaper& p : UpsrPapers()) s.Upsr.insert(p.Code, q.value(p.Field).toString().trimmed());
  return s;
}

QString Key(const QString& a, const QString& b) { return a + u'\t' + b; }

void DefineMaster(MemDataset& t) {
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Subject"), FieldType::String, 6);
  t.AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  t.AddField(QStringLiteral("SubjCDesc"), FieldType::String, 20);
  t.AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  t.CreateDataSet();
  t.SetIndexFieldNames(QStringLiteral("Standard;Subject"));
}

void DefineDetail(MemDataset& t) {
  const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
  const auto f = [&](const char* n) { t.AddField(QLatin1String(n), FieldType::Float); };
  s("Standard", 1);
  s("Subject", 6);
  s("Class", 2);
  s("CDesc", 15);
  s("FormTch", 10);
  s("TchName", 70);
  s("TchCName", 20);
  s("SubjTch", 10);
  s("SubjTName", 70);
  s("SubjTCName", 20);
  t.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  s("StuID", 10);
  s("StuName", 70);
  s("StuCName", 20);
  s("Sex", 1);
  f("TOV");
  f("ETR");
  t.AddField(QStringLiteral("Increase"), FieldType::Smallint);
  s("TOVGrade", 1);
  s("ETRGrade", 1);
  for (const char* n : {"ATI1", "ATI2", "ATI3", "ATI4"}) f(n);
  for (const char* n : {"ATI1Grade", "ATI2Grade", "ATI3Grade", "ATI4Grade"}) s(n, 1);
  f("OTI1");
  f("OTI2");
  s("OTI1Grade", 1);
  s("OTI2Grade", 1);
  s("UPSR", 1);
  s("RESULTGRP", 20);
  t.CreateDataSet();
  t.AddIndex(QStringLiteral("ByClass"), QStringLiteral("Standard;Subject;Class;SeqNo"));
}

void SetText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}
}  // namespace

THCountLsData::THCountLsData(QObject* owner) {
  tblTest = new MemDataset(owner);
  tblTest->setObjectName(QStringLiteral("tblTest"));
  DefineMaster(*tblTest);
  tblTestD = new MemDataset(owner);
  tblTestD->setObjectName(QStringLiteral("tblTestD"));
  DefineDetail(*tblTestD);
  tblTestD->SetIndexName(QStringLiteral("ByClass"));
}

THCountLsData::~THCountLsData() {
  if (!tblTest->parent()) delete tblTest;
  if (!tblTestD->parent()) delete tblTestD;
}

void THCountLsData::Build(DbConnection& db, const THCountCriteria& c) {
  for (const auto& [from, to, caption] : {std::tuple{c.FromClass, c.ToClass, QStringLiteral("Class")},
                                          std::tuple{c.FromSubject, c.ToSubject, QStringLiteral("Subject")}})
    if (const QString e = CodeRangeError(from, to, caption); !e.isEmpty()) throw EQuorvelError(e);
  missing_.clear();
  tblTest->EmptyDataSet();
  tblTestD->EmptyDataSet();
  try {
    fill(db, c);
  } catch (...) {
    tblTest->EmptyDataSet();
    tblTestD->EmptyDataSet();
    throw;
  }
  ApplyOrder(c.Order);
}

void THCountLsData::ApplyOrder(const QString& order) {
  if (order == QLatin1String("Standard")) tblTestD->SetIndexFieldNames(QStringLiteral("Standard;Subject;TOV DESC;Class;SeqNo"));
  else tblTestD->SetIndexName(QStringLiteral("ByClass"));
  tblTest->First();
  tblTestD->First();
}

void THCountLsData::fill(DbConnection& db, const THCountCriteria& c) {
  const QMap<QString, THeadCountDef> hcDefs = THeadCountDef::LoadAll(db);
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db);
  MemDataset marks;
  LoadYearMarksOfClasses(marks, db, c.Year, c.FromClass, c.ToClass);
  const TYearMarkIndex index(marks);

  QHash<QString, TNames> teachers;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName FROM Teacher WHERE QDate IS NULL"));
    while (q.next()) teachers.insert(q.value(0).toString().trimmed(), {q.value(1).toString(), q.value(2).toString()});
  }
  QHash<QString, TClassInfo> classes;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, FormTch FROM Class"));
    while (q.next()) classes.insert(q.value(0).toString().trimmed(), {q.value(1).toString(), q.value(2).toString().trimmed()});
  }
  QHash<QString, QString> subjectTeachers;  // class TAB subject
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, SubjTch FROM ClassD WHERE Code >= ? AND Code <= ?"),
                             {c.FromClass, c.ToClass});
    while (q.next())
      subjectTeachers.insert(Key(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()), q.value(2).toString().trimmed());
  }

  const auto usable = [&](const QString& standard) {
    const bool ok = hcDefs.value(standard).Found && settings.value(standard).HasResultDef;
    if (!ok && !missing_.contains(standard)) missing_ << standard;
    return ok;
  };
  const auto masterRow = [&](const QString& standard, const QString& subject, const QString& desc, const QString& cdesc, int year) {
    if (tblTest->FindKey({standard, subject})) return;
    tblTest->Append();
    SetText(*tblTest, QStringLiteral("Standard"), standard);
    SetText(*tblTest, QStringLiteral("Subject"), subject);
    SetText(*tblTest, QStringLiteral("SubjDesc"), desc);
    SetText(*tblTest, QStringLiteral("SubjCDesc"), cdesc);
    tblTest->FieldByName(QStringLiteral("TestYear")).SetValue(year);
    tblTest->Post();
  };
  // One line: tov and etr as stored or computed (tov -1: none).
  const auto addLine = [&](const QString& standard, const QString& cls, const QString& subject, const TLineStudent& s,
                           double tov, const QVariant& etrValue, int increase) {
    const THeadCountDef& hc = hcDefs[standard];
    const TStandardSettings& st = settings[standard];
    const double etr = etrValue.isNull() ? 0 : etrValue.toDouble();
    Dataset& d = *tblTestD;
    d.Append();
    SetText(d, QStringLiteral("Standard"), standard);
    SetText(d, QStringLiteral("Subject"), subject);
    SetText(d, QStringLiteral("Class"), cls);
    const TClassInfo ci = classes.value(cls);
    SetText(d, QStringLiteral("CDesc"), ci.CDesc);
    SetText(d, QStringLiteral("FormTch"), ci.FormTch);
    SetText(d, QStringLiteral("TchName"), teachers.value(ci.FormTch).Name);
    SetText(d, QStringLiteral("TchCName"), teachers.value(ci.FormTch).CName);
    const QString subjTch = subjectTeachers.value(Key(cls, subject));
    SetText(d, QStringLiteral("SubjTch"), subjTch);
    SetText(d, QStringLiteral("SubjTName"), teachers.value(subjTch).Name);
    SetText(d, QStringLiteral("SubjTCName"), teachers.value(subjTch).CName);
    d.FieldByName(QStringLiteral("SeqNo")).SetValue(s.SeqNo);
    SetText(d, QStringLiteral("StuID"), s.Code);
    SetText(d, QStringLiteral("StuName"), s.Name);
    SetText(d, QStringLiteral("StuCName"), s.CName);
    SetText(d, QStringLiteral("Sex"), s.Sex == QLatin1String("M") ? QStringLiteral("L") : QStringLiteral("P"));
    SetText(d, QStringLiteral("RESULTGRP"), s.ResultGrp);
    if (tov >= 0) {
      d.FieldByName(QStringLiteral("TOV")).SetValue(tov);
      SetText(d, QStringLiteral("TOVGrade"), GradeFromTable(st.Grades, tov));
    }
    d.FieldByName(QStringLiteral("ETR")).SetValue(etr);
    if (etr >= 0) SetText(d, QStringLiteral("ETRGrade"), GradeFromTable(st.Grades, etr));
    d.FieldByName(QStringLiteral("Increase")).SetValue(increase);
    THCMarkInput in;
    in.Def = &st;
    in.Marks = index.Of(s.Code, subject).Marks;
    in.TestPercents = st.TestPercents();
    in.Subject = subject;
    for (int k = 1; k <= 4; ++k) {
      const double m = HCTrackedMark(k, hc.ATI[k - 1], in);
      if (m < 0) continue;
      d.FieldByName(QStringLiteral("ATI%1").arg(k)).SetValue(m);
      SetText(d, QStringLiteral("ATI%1Grade").arg(k), GradeFromTable(st.Grades, m));
    }
    for (int k = 1; k <= 2; ++k) {
      const double oti = HCIntermediate(tov, etr, k == 2);
      d.FieldByName(QStringLiteral("OTI%1").arg(k)).SetValue(oti);
      if (oti >= 0) SetText(d, QStringLiteral("OTI%1Grade").arg(k), GradeFromTable(st.Grades, oti));
    }
    if (const THCPaperDef* p = FirstPaper(hc, subject, hcorder::Sheet)) SetText(d, QStringLiteral("UPSR"), s.Upsr.value(p->Paper).left(1));
    d.Post();
  };

  // ---- 1. The stored sheets.
  QSet<QString> sheets;  // class TAB subject of the year
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Subject FROM HeadCnt WHERE TestYear = ?"), {c.Year});
    while (q.next()) sheets.insert(Key(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()));
  }
  struct TSheet {
    QString Class, Subject, Desc, CDesc;
    int Year = 0;
  };
  QList<TSheet> stored;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT m.Class, m.Subject, m.TestYear, s.Description, s.CDesc FROM HeadCnt m, Subject s "
                                            "WHERE m.Subject = s.Code AND m.Class >= ? AND m.Class <= ? AND m.Subject >= ? AND "
                                            "m.Subject <= ? AND m.TestYear = ? ORDER BY m.Class, m.Subject, m.TestYear"),
                             {c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, c.Year});
    while (q.next())
      stored.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(3).toString(), q.value(4).toString(),
                     q.value(2).toInt()});
  }
  const QString detailSQL = QStringLiteral("SELECT m.ItemNo, m.StuID, m.TOV, m.ETR, m.Increase, s.Name, s.CName, s.Sex, s.ResultGrp, ") +
                            UpsrColumns() +
                            QStringLiteral(" FROM HeadCntD m LEFT JOIN Student s ON m.StuID = s.Code "
                                           "WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? ORDER BY m.ItemNo");
  for (const TSheet& sh : stored) {
    const QString standard = sh.Class.left(1);
    if (!usable(standard)) continue;
    masterRow(standard, sh.Subject, sh.Desc, sh.CDesc, sh.Year);
    QSqlQuery q = db.Execute(detailSQL, {sh.Class, sh.Subject, sh.Year});
    while (q.next()) {
      TLineStudent s = ReadStudent(q);
      s.Code = q.value(QStringLiteral("StuID")).toString().trimmed();
      s.SeqNo = q.value(QStringLiteral("ItemNo")).toInt();
      addLine(standard, sh.Class, sh.Subject, s, q.value(QStringLiteral("TOV")).isNull() ? 0 : q.value(QStringLiteral("TOV")).toDouble(),
              q.value(QStringLiteral("ETR")), q.value(QStringLiteral("Increase")).toInt());
    }
  }

  // ---- 2. The classes without a sheet, computed from the marks.
  QList<QPair<QString, TLineStudent>> students;  // class, student; class and seat order
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT s.Code, s.Name, s.CName, s.Class, s.Sex, s.SeqNo, s.ResultGrp, ") + UpsrColumns() +
                                 QStringLiteral(" FROM Student s WHERE s.Class >= ? AND s.Class <= ? AND s.QDate IS NULL AND "
                                                "s.GYear = 0 ORDER BY s.Class, s.SeqNo"),
                             {c.FromClass, c.ToClass});
    while (q.next()) {
      TLineStudent s = ReadStudent(q);
      s.Code = q.value(QStringLiteral("Code")).toString().trimmed();
      s.SeqNo = q.value(QStringLiteral("SeqNo")).toInt();
      students.append({q.value(QStringLiteral("Class")).toString().trimmed(), s});
    }
  }
  QSqlQuery subj = db.Execute(QStringLiteral("SELECT Code, Description, CDesc FROM Subject WHERE Code >= ? AND Code <= ? AND "
                                             "UPSRSub = 1 ORDER BY Code"),
                              {c.FromSubject, c.ToSubject});
  while (subj.next()) {
    const QString subject = subj.value(0).toString().trimmed();
    for (const auto& [cls, s] : students) {
      if (sheets.contains(Key(cls, subject))) continue;
      const QString standard = cls.left(1);
      if (!usable(standard)) continue;
      masterRow(standard, subject, subj.value(1).toString(), subj.value(2).toString(), c.Year);
      const THeadCountDef& hc = hcDefs[standard];
      const TStandardSettings& st = settings[standard];
      THCMarkInput in;
      in.Def = &st;
      in.Marks = index.Of(s.Code, subject).Marks;
      in.TestPercents = st.TestPercents();
      in.Subject = subject;
      in.Stored = [&db, code = s.Code, subject](const QString& column, int year) {
        return LookupStoredMark(db, code, subject, column, year);
      };
      const double tov = HCStartingMark(hc, in).value_or(-1);
      const THCPaperDef* paper = FirstPaper(hc, subject, hcorder::Sheet);
      const int increase = paper ? HCIncrease(tov, paper->Rate) : 0;
      addLine(standard, cls, subject, s, tov, HCTarget(tov, increase), increase);
    }
  }
}
