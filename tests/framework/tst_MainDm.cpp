// The main data module: its shared datasets stay closed until asked for, re-read on every
// OpenOrRefresh, are read-only, and the shared queries hold only current students and serving
// teachers.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tst_SchemaSupport.h"

class tst_MainDm : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void shape();
  void sharedDatasets_data() { qvtest::AddDbModes(); }
  void sharedDatasets();
  void notConnected();
  void dataModulesIncludeNoWidgets();
};

namespace {
// The source tree: the folder above this file's folder, found from the program's folder when the
// compiler gave a relative name.
QString SourceRoot() {
  const QString file = QStringLiteral(__FILE__);
  QStringList bases{QString()};
  for (QDir d(QCoreApplication::applicationDirPath());; ) {
    bases << d.absolutePath() + u'/';
    if (!d.cdUp()) break;
  }
  for (const QString& base : bases) {
    const QFileInfo fi(QFileInfo(file).isAbsolute() ? file : base + file);
    if (fi.exists()) return QDir::cleanPath(fi.absolutePath() + QStringLiteral("/../.."));
  }
  return {};
}

// The widget or dialog headers a file reaches through its includes (project headers followed).
QStringList WidgetIncludes(const QString& root, const QString& file, QSet<QString>& seen) {
  QStringList found;
  if (seen.contains(file)) return found;
  seen.insert(file);
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return found;
  const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
  static const QRegularExpression inc(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                      QRegularExpression::MultilineOption);
  const QString text = QString::fromUtf8(f.readAll());
  for (auto it = inc.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(2);
    if (m.captured(1) == u"<") {
      const QString base = name.section(u'/', -1);
      if (name.startsWith(QStringLiteral("QtWidgets")) || QFileInfo::exists(widgets + base))
        found << QFileInfo(file).fileName() + QStringLiteral(" -> <") + name + u'>';
      continue;
    }
    if (name.startsWith(QStringLiteral("platform/widgets/"))) {
      found << QFileInfo(file).fileName() + QStringLiteral(" -> ") + name;
      continue;
    }
    for (const QString& candidate : {root + u'/' + name, QFileInfo(file).absolutePath() + u'/' + name}) {
      if (!QFileInfo::exists(candidate)) continue;
      for (const QString& w : WidgetIncludes(root, QDir::cleanPath(candidate), seen))
        found << QFileInfo(file).fileName() + QStringLiteral(" -> ") + w;
      break;
    }
  }
  return found;
}
}  // namespace

// A data module needs no screen: no data-module source reaches a widget or dialog header, also
// not through the project headers it includes.
void tst_MainDm::dataModulesIncludeNoWidgets() {
  const QString root = SourceRoot();
  QVERIFY2(QFileInfo::exists(root + QStringLiteral("/framework/DataModule.h")), qPrintable(root));
  QStringList files;
  for (const char* folder : {"records", "shell"})
    for (const QString& n : QDir(root + u'/' + QLatin1String(folder)).entryList({QStringLiteral("kd*Dm.h"), QStringLiteral("kd*Dm.cpp")}))
      files << root + u'/' + QLatin1String(folder) + u'/' + n;
  for (const char* n : {"kvMainDm", "DataModule", "LoggedTable", "TrxLog", "WhereUsed", "SysSettings"})
    for (const char* ext : {".h", ".cpp"}) files << root + QStringLiteral("/framework/") + QLatin1String(n) + QLatin1String(ext);
  QVERIFY(files.size() >= 20);
  QStringList bad;
  for (const QString& f : files) {
    QVERIFY2(QFileInfo::exists(f), qPrintable(f));
    QSet<QString> seen;
    bad += WidgetIncludes(root, f, seen);
  }
  QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
}

void tst_MainDm::shape() {
  TdmMain dm;
  QCOMPARE(dmMain, &dm);
  TDBTableList list;
  dm.DefineTables(list);
  QCOMPARE(list.Count(), 152);
  QCOMPARE(list.Items(0).TableName, QStringLiteral("Company"));
  QCOMPARE(dm.DataSets().size(), 57);
  for (Dataset* ds : dm.DataSets()) {
    QVERIFY(!ds->Active());
    QVERIFY2(ds->ReadOnly(), qPrintable(ds->Name));
  }
  // The columns the shared datasets leave out, and the types they give.
  QVERIFY(!dm.tblSysCnf->FindField(QStringLiteral("Passwd")));
  QVERIFY(dm.tblSysCnf->FindField(QStringLiteral("LatePenalty")));
  QCOMPARE(dm.tblSysCnf->FieldByName(QStringLiteral("LatePenalty")).DataType(), FieldType::Float);
  QCOMPARE(dm.tblHoliday->FieldByName(QStringLiteral("HDate")).DataType(), FieldType::DateTime);
  QCOMPARE(dm.tblComen->FieldByName(QStringLiteral("MDesc")).DataType(), FieldType::Memo);
  QVERIFY(!dm.sqlStu->FindField(QStringLiteral("UserPswd")));
  QVERIFY(dm.sqlStu->FindField(QStringLiteral("GYear")));
  QVERIFY(!dm.sqlTch->FindField(QStringLiteral("HemJob6")));
  QCOMPARE(dm.sqlBook->FieldCount(), 1);
  QCOMPARE(dm.tblHeadC->FieldCount(), 153);
}

void tst_MainDm::sharedDatasets() {
  QV_TEST_SCHOOL(school);
  qvtest::DbUiRecorder ui;
  TdmMain& dm = *school.main;
  auto other = school.db->Connect();  // another workstation
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class) VALUES ('S2', 'Current', '1A')"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, GYear) VALUES ('S1', 'Left', '1A', 2023)"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Serving')"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T2', 'Quit', '2023-12-31')"));

  dm.OpenDataSets();  // nothing is tagged: all stay closed
  for (Dataset* ds : dm.DataSets()) QVERIFY(!ds->Active());

  dm.OpenOrRefresh({dm.tblClass, dm.sqlStu, dm.sqlTch});
  QVERIFY(dm.tblClass->Active() && !dm.tblSubject->Active());
  QCOMPARE(dm.tblClass->RecordCount(), 1);
  QCOMPARE(dm.sqlStu->RecordCount(), 1);
  QCOMPARE(dm.sqlStu->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("S2"));
  QCOMPARE(dm.sqlTch->RecordCount(), 1);
  QCOMPARE(dm.sqlTch->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("T1"));

  // Read-only.
  QVERIFY_THROWS_EXCEPTION(EDatasetError, dm.tblClass->Edit());
  QVERIFY_THROWS_EXCEPTION(EDatasetError, dm.tblClass->Insert());

  // A class added elsewhere is there at the next OpenOrRefresh (and RefreshDataSets), in order.
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('0B', 'Pra', '0')"));
  QCOMPARE(dm.tblClass->RecordCount(), 1);
  dm.OpenOrRefresh({dm.tblClass});
  QCOMPARE(dm.tblClass->RecordCount(), 2);
  dm.tblClass->First();
  QCOMPARE(dm.tblClass->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("0B"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class) VALUES ('S3', 'New', '1A')"));
  dm.RefreshDataSets();
  QCOMPARE(dm.sqlStu->RecordCount(), 2);
  QVERIFY(!dm.tblSubject->Active());  // closed ones stay closed

  dm.CloseDataSets();
  for (Dataset* ds : dm.DataSets()) QVERIFY(!ds->Active());
  QVERIFY(ui.errors.isEmpty());
}

void tst_MainDm::notConnected() {
  TdmMain dm;
  QVERIFY(!dm.db->Connected());
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.OpenOrRefresh({dm.tblSysCnf}));
  QVERIFY(!dm.tblSysCnf->Active());
}

QV_REGISTER_TEST(tst_MainDm)
#include "tst_MainDm.moc"
