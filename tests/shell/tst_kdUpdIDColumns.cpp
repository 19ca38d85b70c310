// The columns of the ID changes against the schema: every column of the school database that
// holds a student's or a teacher's code is moved by the change of its kind or kept by it with a
// reason, so a table added later cannot be left behind under an old code; and every column the
// changes name exists.
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "framework/kvSchema.h"
#include "shell/kdUpdStuIDDm.h"
#include "shell/kdUpdTchIDDm.h"
#include "tests/support/TestRegistry.h"

namespace {

QString key(const QString& table, const QString& column) { return table.toUpper() + u'.' + column.toUpper(); }

// Whether a text column of the schema holds a student's code (by its name, or the code of a student
// table).
bool holdsStudentCode(const QString& table, const QString& column) {
  static const QRegularExpression name(QStringLiteral("^(\\w*STUID|MONITOR\\d*|OLDCODE|CARDID)$"));
  const QString t = table.toUpper(), c = column.toUpper();
  return name.match(c).hasMatch() || (c == u"CODE" && (t == u"STUDENT" || t == u"STUNEW"));
}

// Whether a text column holds a teacher's code: a teacher column, the code of a teacher or of a login (a
// teacher's login carries his code), or a column naming a login.
bool holdsTeacherCode(const QString& table, const QString& column) {
  static const QRegularExpression name(QStringLiteral("^(\\w*TCH|\\w*TCHID|\\w*USER_?ID|\\w+_BY)$"));
  const QString t = table.toUpper(), c = column.toUpper();
  return name.match(c).hasMatch() || (c == u"CODE" && (t == u"TEACHER" || t == u"USERS" || t == u"USERRIGHTS"));
}

QSet<QString> moved(std::span<const TIdStep> steps) {
  QSet<QString> s;
  for (const TIdStep& step : steps)
    for (const TIdColumn& c : step.Columns) s.insert(key(QLatin1String(c.Table), QLatin1String(c.Column)));
  return s;
}

QSet<QString> kept(std::span<const TIdColumnKept> list) {
  QSet<QString> s;
  for (const TIdColumnKept& c : list) s.insert(key(QLatin1String(c.Table), QLatin1String(c.Column)));
  return s;
}

bool inSchema(const QString& table, const QString& column) {
  const TSchemaTable* t = FindSchemaTable(table);
  if (!t) return false;
  for (const TSchemaField& f : t->Fields)
    if (column.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

class tst_kdUpdIDColumns : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyCodeColumnCovered_data() {
    QTest::addColumn<bool>("student");
    QTest::newRow("student") << true;
    QTest::newRow("teacher") << false;
  }
  void everyCodeColumnCovered() {
    QFETCH(bool, student);
    const QSet<QString> changed = moved(student ? TdmUpdStuID::StudentSteps() : TdmUpdTchID::TeacherSteps());
    const QSet<QString> left = kept(student ? TdmUpdStuID::KeptColumns() : TdmUpdTchID::KeptColumns());
    QStringList missing;
    int found = 0;
    for (const TSchemaTable& t : SchemaTables())
      for (const TSchemaField& f : t.Fields) {
        const QString table = QLatin1String(t.Name), column = QLatin1String(f.Name);
        if (f.Type != FieldType::String) continue;  // codes are text; counters and switches are not
        if (!(student ? holdsStudentCode(table, column) : holdsTeacherCode(table, column))) continue;
        ++found;
        const QString k = key(table, column);
        if (!changed.contains(k) && !left.contains(k)) missing << table + u'.' + column;
      }
    QVERIFY(found > 10);
    QVERIFY2(missing.isEmpty(), qPrintable("neither changed nor kept with a reason: " + missing.join(", ")));
  }

  void namedColumnsExist_data() { everyCodeColumnCovered_data(); }
  // A misspelt name would only fail at a user's change; a kept column says why.
  void namedColumnsExist() {
    QFETCH(bool, student);
    for (const TIdStep& step : student ? TdmUpdStuID::StudentSteps() : TdmUpdTchID::TeacherSteps())
      for (const TIdColumn& c : step.Columns)
        QVERIFY2(inSchema(QLatin1String(c.Table), QLatin1String(c.Column)), c.Column);
    for (const TIdColumnKept& c : student ? TdmUpdStuID::KeptColumns() : TdmUpdTchID::KeptColumns()) {
      QVERIFY2(inSchema(QLatin1String(c.Table), QLatin1String(c.Column)), c.Column);
      QVERIFY(QString::fromUtf8(c.Reason).size() > 10);
    }
    const QSet<QString> both = moved(student ? TdmUpdStuID::StudentSteps() : TdmUpdTchID::TeacherSteps()) &
                               kept(student ? TdmUpdStuID::KeptColumns() : TdmUpdTchID::KeptColumns());
    QVERIFY2(both.isEmpty(), qPrintable(QStringList(both.begin(), both.end()).join(", ")));
    QCOMPARE(int((student ? TdmUpdStuID::StudentSteps() : TdmUpdTchID::TeacherSteps()).size()), student ? 21 : 11);
  }
};

QV_REGISTER_TEST(tst_kdUpdIDColumns)
#include "tst_kdUpdIDColumns.moc"
