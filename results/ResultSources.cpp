/*
 * Loads students, classes, teachers and class subjects from the database into memory, so that
 * later look-ups run no queries. Result texts are gathered in TNameValueList, which appends
 * unsorted, marks itself dirty and sorts on the next read; its look-up works only while the
 * comparison helpers at the top agree on one order. Finished rows go into a work table through
 * FillRows, and the MA01 and MA04 grades go back to Student in one transaction. The small
 * functions at the end turn stored texts into numbers and figures and grades into printed text.
 */
#include "ResultSources.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <type_traits>
#include <vector>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementPulse.h"

namespace {
// As a.compare(b, Qt::CaseInsensitive), quicker on the plain letters and digits a card's names
// and values are made of.
int CompareNoCase(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x == y) continue;
    // The characters before i are already equal apart from case, so only the rest goes to Qt,
    // which knows the case pairs beyond ASCII.
    if (x >= 0x80 || y >= 0x80) return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
    // Folding to lower case places '_' (95) before the letters (97 and up): "BM_M" sorts before
    // "BMA".
    if (x >= u'A' && x <= u'Z') x += 32;
    if (y >= u'A' && y <= u'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool LineLess(const QString& a, const QString& b) {
  const int c = CompareNoCase(a, b);
  // Lines that differ only in case get a fixed order from the exact comparison, so identical lines
  // end up side by side, as std::unique in order() needs.
  return c != 0 ? c < 0 : a < b;
}

// As CompareNoCase(line, name + "="), without making that text.
int CompareNoCaseToKey(QStringView line, QStringView name) {
  const int c = CompareNoCase(line.left(name.size()), name);
  if (c != 0 || line.size() < name.size()) return c;
  if (line.size() == name.size()) return -1;  // line is a prefix of the key
  const char16_t x = line[name.size()].unicode();
  // The character after the name decides. Digits lie below '=', letters and '_' above it: for the
  // name "BM" the line "BM1=70" gives -1, "BM_M=85" gives 1 and "BM=70" gives 1; the bare "BM="
  // gives 0.
  return x == u'=' ? (line.size() == name.size() + 1 ? 0 : 1) : x < u'=' ? -1 : 1;
}
}  // namespace

// ---- TNameValueList

void TNameValueList::order() const {
  if (!dirty_) return;
  // Lines added in their order (a card's subject lines) are only looked over.
  if (!std::is_sorted(lines_.cbegin(), lines_.cend(), LineLess)) std::sort(lines_.begin(), lines_.end(), LineLess);
  // Drops only lines identical to the letter, value included: "BM_M=85" and "BM_M=90" both stay.
  lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
  dirty_ = false;
}

QString TNameValueList::Text() const {
  order();
  return lines_.join(u'\n');
}

// The reference shows the list itself. A later Add leaves its line unsorted at the end until the
// next read, so fetch the lines again after a change.
const QStringList& TNameValueList::Lines() const {
  order();
  return lines_;
}

// Gives the index of the first line of the name, or -1. Among several lines of one name that is
// the lowest as text: "BM_M=100" comes before "BM_M=85".
qsizetype TNameValueList::find(const QString& name) const {
  order();
  // The lines of a name sort together, from "name=" on.
  const auto it = std::lower_bound(lines_.cbegin(), lines_.cend(), name, [](const QString& line, const QString& key) {
    return CompareNoCaseToKey(line, key) < 0;
  });
  // The search may stop at the line of another name. Cut to the name and one character more, a
  // matching line is exactly "name=".
  if (it == lines_.cend() || CompareNoCaseToKey(QStringView(*it).left(name.size() + 1), name) != 0) return -1;
  return it - lines_.cbegin();
}

void TNameValueList::Add(const QString& name, const QString& value) {
  QString line;
  line.reserve(name.size() + 1 + value.size());
  line += name;
  line += u'=';
  line += value;
  lines_.append(std::move(line));
  dirty_ = true;
}

void TNameValueList::Replace(const QString& name, const QString& value) {
  const qsizetype i = find(name);
  if (i < 0) return;
  lines_[i] = name + u'=' + value;
  // The new value can move the line among others of the same name or make it a duplicate, so the
  // list must be ordered again.
  dirty_ = true;
}

void TNameValueList::Increment(const QString& name) {
  const qsizetype i = find(name);
  if (i < 0) return;
  // A value that is not a whole number reads as 0 and so becomes 1.
  Replace(name, QString::number(Value(name).toInt() + 1));
}

bool TNameValueList::Has(const QString& name) const { return find(name) >= 0; }

QString TNameValueList::Value(const QString& name) const {
  const qsizetype i = find(name);
  return i < 0 ? QString() : lines_[i].mid(name.size() + 1);
}

// ---- Ranks

// ---- Classes

TClassDirectory TClassDirectory::Load(DbConnection& db) {
  TClassDirectory d;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, FormTch, Session FROM Class"));
    while (q.next()) d.Classes.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  }
  {
    // Teachers with a QDate are not loaded, so Teacher() gives null for their codes even where a
    // class still names them.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName FROM Teacher WHERE QDate IS NULL"));
    while (q.next()) d.Teachers.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, Percent, SubjTch FROM ClassD"));
    while (q.next()) d.Subjects[q.value(0).toString()].insert(q.value(1).toString(), {q.value(2).toInt(), q.value(3).toString()});
  }
  return d;
}

double TClassDirectory::Weight(const QString& cls, const QString& subject) const {
  const TClassSubject* s = Subject(cls, subject);
  return s && s->Percent != 0 ? s->Percent / 100.0 : 0.0;
}

// The pointer leads into the Teachers hash and holds only while the directory lives and that hash
// is unchanged.
const TClassDirectory::TTeacher* TClassDirectory::Teacher(const QString& code) const {
  if (code.isEmpty()) return nullptr;
  const auto it = Teachers.constFind(code);
  return it == Teachers.cend() ? nullptr : &*it;
}

const TClassDirectory::TClassSubject* TClassDirectory::Subject(const QString& cls, const QString& subject) const {
  const auto c = Subjects.constFind(cls);
  if (c == Subjects.cend()) return nullptr;
  const auto s = c->constFind(subject);
  return s == c->cend() ? nullptr : &*s;
}

// A weight of 0, which Weight() also gives for a missing row, counts as a whole subject: 0 gives
// 1, 0.5 gives 0.5, 1.5 gives 1.
double CountShare(double weight) { return weight > 0 ? std::min(weight, 1.0) : 1.0; }

// ---- Students

QString TPrintedStudent::Text(const char* column) const { return Values.value(QString::fromLatin1(column)).toString(); }

QList<TPrintedStudent> LoadResultStudents(DbConnection& db, const QString& columns, const TStudentSelection& sel) {
  QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Student WHERE ");
  QVariantList params;
  if (!sel.Picked.isEmpty()) {
    QStringList marks;
    for (const QString& c : sel.Picked) {
      marks.append(QStringLiteral("?"));
      params.append(c);
    }
    // One placeholder per code: three picked codes give "Code IN (?,?,?)". An empty list never
    // gets here.
    sql += QStringLiteral("Code IN (") + marks.join(u',') + u')';
  } else {
    sql += sel.ByNewClass ? QStringLiteral("Code BETWEEN ? AND ? AND NewClass >= ? AND NewClass <= ?")
                          : QStringLiteral("Code BETWEEN ? AND ? AND Class >= ? AND Class <= ?");
    params << sel.FromCode << sel.ToCode << sel.FromClass << sel.ToClass;
    // Any other status, such as "A", adds no condition.
    if (sel.Status == u"C") sql += QStringLiteral(" AND QDate IS NULL");
    else if (sel.Status == u"Q") sql += QStringLiteral(" AND QDate IS NOT NULL");
    if (sel.NotGraduated) sql += QStringLiteral(" AND GYear = 0");
  }
  sql += sel.ByNewClass ? QStringLiteral(" ORDER BY NewClass, Code") : QStringLiteral(" ORDER BY Class, SeqNo");
  QList<TPrintedStudent> rows;
  QSqlQuery q = db.Execute(sql, params);
  QStringList names;
  const QSqlRecord rec = q.record();
  // Text() looks up the exact key, so upper-casing here lets "CODE" match however the driver
  // spells the column.
  for (int i = 0; i < rec.count(); ++i) names.append(rec.fieldName(i).toUpper());
  while (q.next()) {
    TPrintedStudent s;
    s.Values.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) s.Values.insert(names[i], q.value(i));
    rows.append(std::move(s));
  }
  return rows;
}

// ---- Grade write-back

QString GradeWriteBackColumn(const QString& subject, const QString& standard) {
  // "MA04" in standard "5" gives "M4Gred5". The empty result must not be passed on to
  // WriteBackGrades, which throws on it.
  if ((subject != u"MA01" && subject != u"MA04") || (standard != u"4" && standard != u"5" && standard != u"6")) return {};
  return u'M' + subject.right(1) + QStringLiteral("Gred") + standard;
}

void WriteBackGrades(DbConnection& db, const QList<TGradeWriteBack>& writes) {
  static const QStringList allowed{"M1Gred4", "M1Gred5", "M1Gred6", "M4Gred4", "M4Gred5", "M4Gred6"};
  if (writes.isEmpty()) return;
  TransactionGuard guard(db);
  for (const TGradeWriteBack& w : writes) {
    // A column name cannot be bound as a parameter, so it is written into the statement and only
    // the listed names pass. The throw leaves before Commit() is reached.
    if (!allowed.contains(w.Column)) throw EQuorvelError(QStringLiteral("Unknown grade column ") + w.Column);
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET %1 = ? WHERE Code = ?").arg(w.Column), {w.Grade, w.Code});
  }
  guard.Commit();
}

// ---- Work tables and texts

namespace {
template <typename Rows>
void FillRows(MemDataset& t, Rows& rows, bool release) {
  if (!t.Active()) t.CreateDataSet();
  t.EmptyDataSet();
  t.DisableControls();
  std::vector<std::pair<int, QString>> fields;
  for (int i = 0; i < t.FieldCount(); ++i) fields.emplace_back(i, t.Fields(i).FieldName());
  for (auto& row : rows) {
    StatementPulse::Beat();
    t.Append();
    for (const auto& [i, name] : fields) {
      // Keys must be spelled exactly as the table's field names; a missing or null value leaves
      // the field of the new record unset.
      const auto it = row.constFind(name);
      if (it != row.cend() && !it->isNull()) t.Fields(i).SetValue(*it);
    }
    t.Post();
    // Compiled only for rows that can be changed, since the const overload could not assign to
    // them.
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(row)>>)
      if (release) row = QVariantHash();
  }
  t.EnableControls();
  t.First();
}
}  // namespace

void FillWorkTable(MemDataset& t, const QList<QVariantHash>& rows) { FillRows(t, rows, false); }

// Memory is freed row by row only when no other copy of the list shares these rows.
void FillWorkTable(MemDataset& t, QList<QVariantHash>&& rows) {
  FillRows(t, rows, true);
  rows = QList<QVariantHash>();
}

std::optional<double> StoredNumber(const QString& text) {
  // Trimming comes first so that " *45" still shows its star at the start. One star is removed;
  // "*" alone gives no value, while "0" gives 0.
  QString t = text.trimmed();
  if (t.startsWith(u'*')) t.remove(0, 1);
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (t.isEmpty() || !ok) return std::nullopt;
  return v;
}

std::optional<int> StoredPresentDays(const QString& text) {
  bool ok = false;
  // "180/200" gives 180, and so does "180" without a slash.
  const int v = text.section(u'/', 0, 0).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString FigureText(double v) { return FloatToStrGeneral(RoundFloat(v, 2)); }

QString StarredGrade(const QString& grade, const QString& passGrades) {
  if (grade.isEmpty()) return grade;
  // This looks for the grade as a piece of text: with pass grades "ABC", "B" stays "B" and "D"
  // becomes "*D".
  return passGrades.contains(grade) ? grade : u'*' + grade;
}
