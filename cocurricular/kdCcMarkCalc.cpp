/*
 * Works out a student's co-curricular marks in memory from code tables loaded once in the
 * constructor. ReadStudent collects the student's record and sheet rows, Calculate turns them into
 * parts, type marks and totals under the scheme held in byRecords_, and Grade looks a mark up in
 * the bands of a standard. Calculate still queries the database for meeting and absence days under
 * the records scheme. Bands are loaded when a standard is first asked for and kept, so later
 * changes to those tables need a new calculator.
 */
#include "kdCcMarkCalc.h"

#include <QSqlQuery>
#include <algorithm>

#include "framework/CcMarks.h"
#include "framework/kvCalendar.h"
#include "framework/kvMarkFuc.h"
#include "platform/db/Connection.h"

Currency CcTypeMark(const TCcTypeParts& parts, bool ccm110) {
  const Currency sum = parts.Sum();
  // With the switch on, the highest marks the sheet accepts are 40+20+20+10+10+10 = 110, and 110 /
  // 1.1 brings that to 100.
  return ccm110 ? sum / Currency::FromDouble(1.1) : sum;
}

Currency CcBestTwoMean(const std::array<Currency, 3>& marks) {
  const Currency least = std::min({marks[0], marks[1], marks[2]});
  // Taking the least off the sum leaves the best two, ties included: 60, 75 and 80 give (215 - 60)
  // / 2 = 77.5. A student with one type alone, say 80, 0 and 0, gets 40.
  return (marks[0] + marks[1] + marks[2] - least) / Currency::FromInt(2);
}

TCcMarkCalc::TCcMarkCalc(DbConnection& db) : db_(db) {
  // A null setting reads as 0 and so selects the sheets scheme.
  byRecords_ = db.Scalar(QStringLiteral("SELECT FIRST 1 CcAsses FROM SysConfig")).toInt() == 1;
  const auto load = [&](TCodes& codes, const char* table) {
    // A table name can't be a bound parameter, so it is put into the text; the names are the
    // literals below. A code missing from a table later yields an empty description and a mark of
    // 0.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description, Mark FROM %1").arg(QLatin1String(table)));
    while (q.next()) codes.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toInt()});
  };
  load(stages_, "ExStage");
  load(achivs_, "ExAchiv");
  load(positions_, "ExClassP");
  load(kmm_, "ExKmm");
  load(kdm_, "ExKdm");
  load(titles_, "ExTitle");
}

TCcMarkCalc::TStudent TCcMarkCalc::ReadStudent(const std::function<QVariant(const QString&)>& value) const {
  TStudent s;
  s.Code = value(QStringLiteral("CODE")).toString();
  for (std::size_t t = 0; t < 3; ++t) {
    const int n = int(t) + 1;
    s.Group[t] = value(QStringLiteral("EXC%1").arg(n)).toString();
    s.Stage[t] = value(QStringLiteral("EXC%1C").arg(n)).toString();
    s.Achiv[t] = value(QStringLiteral("EXC%1A").arg(n)).toString();
    s.Position[t] = value(QStringLiteral("EXC%1P").arg(n)).toString();
  }
  s.Titles = {value(QStringLiteral("EXTITLE")).toString(), value(QStringLiteral("EXTITLEA")).toString(),
              value(QStringLiteral("EXTITLEM")).toString(), value(QStringLiteral("EXTITLEN")).toString()};
  s.ExBonus = value(QStringLiteral("EXBONUS")).toInt();
  // No year is asked for, so rows of all years come back, oldest first. Calculate overwrites a
  // type's parts row by row, so with U sheets for 2022 and 2023 the 2023 one stands. The order
  // clause therefore affects the result.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT CcType, MarkHd, MarkLb, MarkCp, MarkJw, MarkKm, MarkKd, CodeKm1, "
                                           "CodeKm2, CodeKm3, CodeKm4, CodeKd FROM MarkCcD WHERE StuID = ? "
                                           "ORDER BY CcYear, Class, ItemNo"),
                            {s.Code});
  while (q.next()) {
    TSheetRow row;
    row.CcType = q.value(0).toString();
    // Values are read by position: type 0, marks 1 to 6, commitment codes 7 to 10, service code
    // 11. Keep these in step with the column list. A null mark becomes 0.
    for (int i = 0; i < 6; ++i) row.Marks[std::size_t(i)] = Currency::FromDouble(q.value(i + 1).toDouble());
    for (int i = 0; i < 4; ++i) row.CodeKm[std::size_t(i)] = q.value(i + 7).toString();
    row.CodeKd = q.value(11).toString();
    s.Rows << row;
  }
  return s;
}

const QList<TGradeBand>& TCcMarkCalc::bands(const QString& standard) const {
  auto it = bands_.find(standard);
  if (it == bands_.end()) it = bands_.insert(standard, LoadGradeBands(db_, QStringLiteral("GrdTblCc"), standard));
  // A later insert into the hash may move its values, so use the reference before asking for
  // another standard.
  return *it;
}

QString TCcMarkCalc::Grade(const QString& standard, Currency mark) const {
  // The whole part of the mark decides (79.9 is graded as 79).
  return GradeFromTable(bands(standard), double(mark.Trunc()));
}

int TCcMarkCalc::GradeOrdinal(const QString& standard, const QString& grade) const {
  // The leading colons pick the free function; without them the member of the same name would hide
  // it.
  return ::GradeOrdinal(bands(standard), grade);
}

TCcStudentMarks TCcMarkCalc::Calculate(const TStudent& s, const TStandardSettings& st) const {
  TCcStudentMarks r;
  const bool ccm110 = st.CcM110 == 1;
  const int maxDays[3] = {st.MaxDays_U, st.MaxDays_C, st.MaxDays_S};
  if (byRecords_) {
    for (int i = 0; i < 4; ++i) {
      const TCode c = titles_.value(s.Titles[std::size_t(i)]);
      r.Title[std::size_t(i)] = c.Description;
      r.TitleMark[std::size_t(i)] = c.Mark;
    }
    // The best title counts and the others add nothing: marks of 3, 0, 7 and 0 give a bonus of 7.
    r.MarkB = *std::max_element(r.TitleMark.begin(), r.TitleMark.end());
    for (std::size_t t = 0; t < 3; ++t) {
      TCcTypeParts& p = r.Types[t];
      p.TDays = CountCcMeetingDays(db_, s.Group[t]);
      p.Absent = CountCcAbsentDays(db_, s.Group[t], s.Code);
      p.Attended = p.TDays - p.Absent;
      // Each type has its own limit of days from the standard. With 20 meetings and 3 absences, 17
      // were attended, and the ratio is taken from the 20, the 3 and that limit.
      p.Hd = Currency::FromDouble(CcAttendanceMark(CcAttendanceRatio(p.TDays, p.Absent, maxDays[t]), ccm110));
      const TCode stage = stages_.value(s.Stage[t]), achiv = achivs_.value(s.Achiv[t]),
                  position = positions_.value(s.Position[t]);
      p.Lb = Currency::FromInt(stage.Mark);
      p.Cp = Currency::FromInt(achiv.Mark);
      p.Jw = Currency::FromInt(position.Mark);
      p.Pc = stage.Description;
      p.Ac = achiv.Description;
      p.Ps = position.Description;
    }
    // Under this scheme the rows contribute their item codes; the typed marks in them are ignored.
    for (const TSheetRow& row : s.Rows) {
      const int t = CcTypeIndex(row.CcType);
      // A row whose type is not recognised is skipped, since its index would fall outside the
      // three types.
      if (t < 0) continue;
      TCcTypeParts& p = r.Types[std::size_t(t)];
      QStringList items;
      int km = 0;
      for (const QString& code : row.CodeKm) {
        const TCode c = kmm_.value(code);
        // The items add up, so marks of 3 and 2 with two blank codes give 5.
        km += c.Mark;
        if (!c.Description.trimmed().isEmpty()) items << c.Description.trimmed();
      }
      p.KmDesc = items.join(QStringLiteral("; "));
      const TCode kd = kdm_.value(row.CodeKd);
      p.KdDesc = kd.Description;
      p.Km = Currency::FromInt(km);
      p.Kd = Currency::FromInt(kd.Mark);
    }
  } else {
    // The day counts, descriptions and titles keep their defaults here, because nothing in the
    // sheets supplies them.
    r.MarkB = s.ExBonus;
    for (const TSheetRow& row : s.Rows) {
      const int t = CcTypeIndex(row.CcType);
      if (t < 0) continue;
      TCcTypeParts& p = r.Types[std::size_t(t)];
      p.Hd = row.Marks[0];
      p.Lb = row.Marks[1];
      p.Cp = row.Marks[2];
      p.Jw = row.Marks[3];
      p.Km = row.Marks[4];
      p.Kd = row.Marks[5];
    }
  }
  // Shared by both schemes. A type without any parts counts as 0 and still takes part in the mean.
  for (std::size_t t = 0; t < 3; ++t) r.Mark[t] = CcTypeMark(r.Types[t], ccm110);
  r.MarkA = CcBestTwoMean(r.Mark);
  // A mean of 77.5 with a bonus of 5 gives 82.5.
  r.MarkT = r.MarkA + Currency::FromInt(r.MarkB);
  return r;
}
