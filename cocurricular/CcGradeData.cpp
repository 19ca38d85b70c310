/*
 * Counts the current students of a range of classes by the grade of their co-curricular mark, into
 * one in-memory row per class. Build picks the class codes, loads the settings of a standard when
 * its first class comes up, and passes the students through TCcMarkCalc for a mark, a grade and
 * the grade's ordinal. The counts gather in a hash keyed by column name and go into the row once
 * the class is done, with the percentages worked out from them.
 */
#include "CcGradeData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "cocurricular/kdCcMarkCalc.h"
#include "framework/CcMarks.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The letter is the place of a band and not the grade's text: a grade of ordinal 2 goes to the B
// columns whatever it is called.
const char kGrades[] = "ABCDEF";

// Col("%1GradeM", 1) gives BGradeM; i must stay within 0 to 5.
QString Col(const char* pattern, int i) { return QString::fromLatin1(pattern).arg(QChar::fromLatin1(kGrades[i])); }
}  // namespace

TCcGradeData::TCcGradeData(TdmMain& main) : main_(main), grade_(std::make_unique<MemDataset>()) {
  MemDataset& g = *grade_;
  g.setObjectName(QStringLiteral("tblGrade"));
  g.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  g.AddField(QStringLiteral("Class"), FieldType::String, 10);
  g.AddField(QStringLiteral("CcYear"), FieldType::Smallint);
  g.AddField(QStringLiteral("ClassOrd"), FieldType::Smallint);
  g.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  g.AddField(QStringLiteral("FormTch"), FieldType::String, 20);
  g.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  g.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  g.AddField(QStringLiteral("TotStu"), FieldType::Smallint);
  for (int i = 0; i < 6; ++i)
    for (const char* p : {"%1Grade", "%1GradeM", "%1GradeF"}) g.AddField(Col(p, i), FieldType::Smallint);
  for (const char* f : {"Pass", "PassM", "PassF", "Fail", "FailM", "FailF", "Total", "TotalM", "TotalF"})
    g.AddField(QString::fromLatin1(f), FieldType::Smallint);
  for (int i = 0; i < 6; ++i) g.AddField(Col("%1Pcnt", i), FieldType::Float);
  g.AddField(QStringLiteral("PassPcnt"), FieldType::Float);
  g.AddField(QStringLiteral("FailPcnt"), FieldType::Float);
  g.CreateDataSet();
}

TCcGradeData::~TCcGradeData() = default;

Dataset* TCcGradeData::Master() const { return grade_.get(); }

void TCcGradeData::Build(const TCcGradeCriteria& c) {
  DbConnection& db = *main_.db;
  MemDataset& g = *grade_;
  g.DisableControls();
  // The destructor runs on return and on a throw alike, so the controls disabled above cannot stay
  // disabled.
  struct Enable {
    MemDataset* m;
    ~Enable() { m->EnableControls(); }
  } enable{grade_.get()};
  g.SetIndexFieldNames(QString());
  g.EmptyDataSet();
  warnings_.clear();
  try {
    const TCcMarkCalc calc(db);
    QStringList classes;
    {
      QSqlQuery q = calc.ByRecords()
                        ? db.Execute(QStringLiteral("SELECT Code FROM Class WHERE Code >= ? AND Code <= ? AND COALESCE(Closed, 0) = 0 "
                                                    "ORDER BY Code"),
                                     {c.FromClass, c.ToClass})
                        : db.Execute(QStringLiteral("SELECT DISTINCT Class FROM MarkCc WHERE Class >= ? AND Class <= ? "
                                                    "AND CcYear = ? ORDER BY Class"),
                                     {c.FromClass, c.ToClass, c.Year});
      while (q.next()) classes << q.value(0).toString();
    }
    const int type = CcTypeIndex(c.Type);
    QHash<QString, TStandardSettings> settings;
    for (const QString& cls : classes) {
      // The standard is the first character of the class code, so class 3B takes the settings of
      // standard 3.
      const QString standard = cls.left(1);
      if (!settings.contains(standard)) settings.insert(standard, TStandardSettings::Load(db, standard));
      // Taken after the insert, since a QHash may move its entries when it grows.
      const TStandardSettings& st = settings[standard];
      if (!st.HasResultDef) {
        const QString w = QStringLiteral("Standard %1 has no result settings !").arg(standard);
        if (!warnings_.contains(w)) warnings_ << w;
        continue;
      }
      // Without pass grades a grade is neither a pass nor a fail: the class's pass and fail stay
      // empty, and the user hears where the pass grades are set.
      const bool passGrades = !st.PassGrd.trimmed().isEmpty();
      if (!passGrades) {
        const QString w = QStringLiteral("Standard %1 has no Pass Grade: its pupils are counted by grade only, not as "
                                         "passed or failed. Set it in Setup > Standard Maintenance > Result Default.")
                              .arg(standard);
        if (!warnings_.contains(w)) warnings_ << w;
      }
      g.Append();
      g.FieldByName(QStringLiteral("Standard")).SetValue(standard);
      g.FieldByName(QStringLiteral("Class")).SetValue(cls);
      g.FieldByName(QStringLiteral("CcYear")).SetValue(c.Year);
      for (int i = 0; i < 6; ++i)
        for (const char* p : {"%1Grade", "%1GradeM", "%1GradeF"}) g.FieldByName(Col(p, i)).SetValue(0);
      // The test on T lets the three totals start at 0 without pass grades, while the pass and
      // fail columns stay unset, so that unknown is not shown as none.
      for (const char* f : {"Pass", "PassM", "PassF", "Fail", "FailM", "FailF", "Total", "TotalM", "TotalF"})
        if (passGrades || f[0] == 'T') g.FieldByName(QString::fromLatin1(f)).SetValue(0);
      // Same conditions as the student query below; Total can be lower than TotStu, as a mark in
      // no band is left out.
      g.FieldByName(QStringLiteral("TotStu")).SetValue(
          db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0 AND Class = ?"), {cls}));
      {
        // The left join keeps the class when its form teacher has left or is not set: the
        // description still comes, the names are null.
        QSqlQuery q = db.Execute(QStringLiteral("SELECT c.ClassPos, c.CDesc, c.FormTch, t.Name, t.CName FROM Class c "
                                                "LEFT JOIN Teacher t ON t.Code = c.FormTch AND t.QDate IS NULL "
                                                "WHERE c.Code = ?"),
                                 {cls});
        if (q.next()) {
          g.FieldByName(QStringLiteral("ClassOrd")).SetValue(q.value(0));
          g.FieldByName(QStringLiteral("CDesc")).SetValue(q.value(1).toString());
          g.FieldByName(QStringLiteral("FormTch")).SetValue(q.value(2).toString().left(20));
          g.FieldByName(QStringLiteral("TchName")).SetValue(q.value(3));
          g.FieldByName(QStringLiteral("TchCName")).SetValue(q.value(4).toString().left(20));
        }
      }
      QHash<QString, int> n;
      QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM Student WHERE Class = ? AND QDate IS NULL AND GYear = 0 ORDER BY Code"), {cls});
      while (q.next()) {
        const QSqlRecord rec = q.record();
        const TCcMarkCalc::TStudent s = calc.ReadStudent([&](const QString& f) { return rec.value(f); });
        const TCcStudentMarks r = calc.Calculate(s, st);
        // A negative index stands for no single type, and the overall mark is graded.
        const Currency mark = type < 0 ? r.MarkT : r.Mark[std::size_t(type)];
        const QString grade = calc.Grade(standard, mark);
        const int ordinal = grade.isEmpty() ? 0 : calc.GradeOrdinal(standard, grade);
        if (ordinal == 0) continue;  // in no band: not counted
        const QString sex = rec.value(QStringLiteral("SEX")).toString();
        const QString suffix = sex == u"M" ? QStringLiteral("M") : sex == u"F" ? QStringLiteral("F") : QString();
        // A sex other than M or F raises the plain count alone, so the M and F columns can add up
        // to less than it.
        const auto count = [&](const QString& f) {
          ++n[f];
          if (!suffix.isEmpty()) ++n[f + suffix];
        };
        // An ordinal above 6 has no column but still goes into Total, so the six percentages may
        // then fall short of 100.
        if (ordinal <= 6) count(Col("%1Grade", ordinal - 1));
        // PassGrd is searched as a run of grades: with "ABC", B passes and D fails.
        if (passGrades) count(st.PassGrd.contains(grade) ? QStringLiteral("Pass") : QStringLiteral("Fail"));
        count(QStringLiteral("Total"));
      }
      for (auto it = n.cbegin(); it != n.cend(); ++it) g.FieldByName(it.key()).SetValue(it.value());
      // With no student counted the percentages stay unset, which avoids a division by zero. The
      // factor 100.0 makes the division fractional: 3 of 8 gives 37.5.
      if (const int total = n.value(QStringLiteral("Total")); total > 0) {
        for (int i = 0; i < 6; ++i) g.FieldByName(Col("%1Pcnt", i)).SetValue(n.value(Col("%1Grade", i)) * 100.0 / total);
        if (passGrades) {
          g.FieldByName(QStringLiteral("PassPcnt")).SetValue(n.value(QStringLiteral("Pass")) * 100.0 / total);
          g.FieldByName(QStringLiteral("FailPcnt")).SetValue(n.value(QStringLiteral("Fail")) * 100.0 / total);
        }
      }
      g.Post();
    }
    g.First();
  } catch (...) {
    // A failure midway leaves no rows rather than the classes done so far, and the caller still
    // gets the exception.
    g.EmptyDataSet();
    throw;
  }
}
