/*
 * Counts the current students of each open class in up to four columns, by gender, race, parent
 * income or co-curriculum. Build checks the criteria, reads the classes and then the students of
 * each class, and lets ClassAColumns decide which counters a student raises. The result is an
 * in-memory table with one row per class. ClassAColumnTitles and ClassAColumns have to keep the
 * same column order, because captions and counts meet only by position.
 */
#include "ClassAData.h"

#include <QSqlQuery>

#include "StuRow.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

QString ClassATypeName(TClassAType type) {
  switch (type) {
    case TClassAType::Gender: return QStringLiteral("Gender");
    case TClassAType::Race: return QStringLiteral("Race");
    case TClassAType::Income: return QStringLiteral("Parent Income");
    case TClassAType::CoCurriculum: return QStringLiteral("Co-Curriculum");
  }
  return {};
}

// Entry i is the caption of Col(i+1). Gender uses two columns and leaves the others blank; the
// income captions repeat the limits as the text passed in.
std::array<QString, 4> ClassAColumnTitles(TClassAType type, const std::array<QString, 4>& limits) {
  switch (type) {
    case TClassAType::Gender: return {QStringLiteral("Male"), QStringLiteral("Female"), QString(), QString()};
    case TClassAType::Race: return {QStringLiteral("Chinese"), QStringLiteral("Malay"), QStringLiteral("Indian"), QStringLiteral("Others")};
    case TClassAType::Income:
      return {QStringLiteral("<=RM") + limits[0], QStringLiteral("<=RM") + limits[1], QStringLiteral("<=RM") + limits[2],
              QStringLiteral(">RM") + limits[3]};
    case TClassAType::CoCurriculum: return {QStringLiteral("Uniform"), QStringLiteral("Club"), QStringLiteral("Sport"), QStringLiteral("None")};
  }
  return {};
}

// Returns 1-based column numbers. Gender, race and income give one column, while co-curriculum may
// give several.
QList<int> ClassAColumns(TClassAType type, const TClassAStudent& s, const std::array<Currency, 4>& l) {
  switch (type) {
    // Whatever is not "M", a blank included, is counted in the second column.
    case TClassAType::Gender: return {s.Sex.trimmed() == u"M" ? 1 : 2};
    case TClassAType::Race: {
      const QString r = s.Race.trimmed();
      return {r == u"C" ? 1 : r == u"M" ? 2 : r == u"I" ? 3 : 4};
    }
    case TClassAType::Income: {
      // A null income counts as zero, which positive limits place in column 1.
      const Currency income = s.Income.isNull() ? Currency() : Currency::FromDouble(s.Income.toDouble());
      if (income > l[3]) return {4};
      if (income > l[1] && income <= l[2]) return {3};
      if (income > l[0] && income <= l[1]) return {2};
      return {1};
    }
    case TClassAType::CoCurriculum: {
      QList<int> cols;
      // With the first and third activity filled in, the result is {1, 3}; column 4 stands for
      // none at all and so never joins another.
      for (int i = 0; i < 3; ++i)
        if (!s.ExC[std::size_t(i)].trimmed().isEmpty()) cols << i + 1;
      if (cols.isEmpty()) cols << 4;
      return cols;
    }
  }
  return {};
}

TClassAData::TClassAData(TdmMain& main) : main_(main), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  Dataset& w = *work_;
  w.AddField(QStringLiteral("Code"), FieldType::String, 10, true);
  w.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  w.AddField(QStringLiteral("FormTch"), FieldType::String, 20);
  w.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  w.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  for (int i = 1; i <= 4; ++i) w.AddField(QStringLiteral("Col%1").arg(i), FieldType::Smallint);
  w.AddField(QStringLiteral("Total"), FieldType::Smallint);
  w.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  w.AddField(QStringLiteral("ClassOrd"), FieldType::Smallint);
  w.AddField(QStringLiteral("Session"), FieldType::String, 1);
  work_->CreateDataSet();
}

TClassAData::~TClassAData() = default;

// All criteria are checked before the table is emptied, so a refused range or amount leaves the
// previous result in place.
void TClassAData::Build(const TClassACriteria& c) {
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  std::array<Currency, 4> limits{};
  if (c.Type == TClassAType::Income)
    for (std::size_t i = 0; i < 4; ++i) {
      try {
        // Parsed only for the income type, so unusable limits do not block the others. The message
        // counts limits from 1.
        limits[i] = Currency::FromString(c.Limits[i].trimmed());
      } catch (const EConvertError&) {
        throw EQuorvelError(QStringLiteral("Income Range %1: '%2' is not an amount !").arg(i + 1).arg(c.Limits[i]));
      }
    }
  DbConnection& db = *main_.db;
  Dataset& w = *work_;
  // The sort order is dropped while rows are added and set again once the table is complete.
  work_->SetIndexFieldNames(QString());
  work_->EmptyDataSet();
  // The left join keeps a class without a form teacher, with null names, and COALESCE treats a
  // null Closed as open.
  QString sql = QStringLiteral("SELECT c.Code, c.CDesc, c.FormTch, c.ClassStd, c.ClassPos, c.Session, t.Name TchName, t.CName TchCName "
                               "FROM Class c LEFT JOIN Teacher t ON (c.FormTch=t.Code) WHERE c.Code BETWEEN ? AND ? AND COALESCE(c.Closed, 0) = 0");
  QVariantList params{c.FromClass, c.ToClass};
  if (!c.Session.isEmpty()) {
    sql += QStringLiteral(" AND c.Session=?");
    params << c.Session;
  }
  sql += QStringLiteral(" ORDER BY c.ClassStd,c.ClassPos");
  QSqlQuery classes = db.Execute(sql, params);
  while (classes.next()) {
    w.Append();
    // The numbers are positions in the SELECT list above, so a change there has to be carried over
    // here.
    const std::pair<const char*, int> copied[] = {{"Code", 0},     {"CDesc", 1},   {"FormTch", 2}, {"Standard", 3},
                                                  {"ClassOrd", 4}, {"Session", 5}, {"TchName", 6}, {"TchCName", 7}};
    for (const auto& [f, col] : copied) SetCut(w, QString::fromLatin1(f), classes.value(col));
    QSqlQuery stu = db.Execute(QStringLiteral("SELECT Sex, Race, Income, ExC1, ExC2, ExC3 FROM Student "
                                              "WHERE Class = ? AND QDate is Null ORDER BY Class, Code"),
                               {classes.value(0)});
    while (stu.next()) {
      // Filled by position, in the order of the SELECT. Income stays a variant so that
      // ClassAColumns can still tell null from an amount.
      const TClassAStudent s{stu.value(0).toString(), stu.value(1).toString(), stu.value(2),
                             {stu.value(3).toString(), stu.value(4).toString(), stu.value(5).toString()}};
      // A column nothing was added to stays null.
      for (int col : ClassAColumns(c.Type, s, limits)) {
        Field& f = w.FieldByName(QStringLiteral("Col%1").arg(col));
        f.SetValue(f.AsInteger() + 1);
      }
      // Raised once per student. Someone in both uniform and sport adds 1 to Col1, 1 to Col3 and 1
      // to Total, so the columns can sum to more than the total.
      Field& total = w.FieldByName(QStringLiteral("Total"));
      total.SetValue(total.AsInteger() + 1);
    }
    // A class without current students is posted too, with its counters left null.
    w.Post();
  }
  work_->SetIndexFieldNames(QStringLiteral("Standard;ClassOrd"));
  w.First();
}
