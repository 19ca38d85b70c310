// The HEM import over ODBC, against a SQLite database behind the data source "Hem" of a
// per-test odbc.ini: a round trip (HEM files of one school -> TMurid and TBantuan -> a new school),
// the new codes from the starting ID for the imported students only, a code in use and a failing
// row that leave nothing behind, a second child of a new parent, the address split and the checks.
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Ex2TxtData.h"
#include "exchange/kdHemImp.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "tests/exchange/ExchangeFiles.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace exchangetest;

namespace {
const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const QString kFixture = QStringLiteral("hem_fixture");
const QString kImport = QStringLiteral("hem_import");
}  // namespace

class tst_kdHemImp : public QObject {
  Q_OBJECT
  QTemporaryDir odbc_;
  QByteArray oldIni_, oldSys_;
  bool ready_ = false;

  // The data source "Hem" (or none) in this test's own odbc.ini.
  void WriteIni(bool withHem) {
    QFile ini(odbc_.filePath("odbc.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (withHem)
      ini.write(QStringLiteral("[Hem]\nDriver=%1\nDatabase=%2\n").arg(QLatin1String(kDriver), odbc_.filePath("hem.db")).toUtf8());
  }
  static QSqlDatabase Fixture() { return QSqlDatabase::database(kFixture); }
  static void Run(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(Fixture());
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text() + " " + sql));
    for (const QVariant& v : values) q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text() + " " + sql));
  }
  // The HEM tables: every column of the main file, and the aid table.
  void CreateHemTables(const QStringList& muridColumns) {
    Run("DROP TABLE IF EXISTS TMurid");
    Run("DROP TABLE IF EXISTS TBantuan");
    QStringList cols;
    for (const QString& c : muridColumns) cols << '"' + c + "\" TEXT";
    Run("CREATE TABLE TMurid (" + cols.join(", ") + ")");
    Run("CREATE TABLE TBantuan (NoKP TEXT, KodJenisBantuanKPM TEXT, SRP INTEGER, SR1 INTEGER, SR2 INTEGER, "
        "SR3 INTEGER, SR4 INTEGER, SR5 INTEGER, SR6 INTEGER, SMP INTEGER)");
  }
  // Loads a comma-separated HEM file (its header names the columns) into a table.
  void Load(const QString& file, const QString& table, int columns) {
    const QStringList lines = Lines(file);
    const QStringList names = lines[0].split(u',').mid(0, columns);
    QStringList quoted, marks;
    for (const QString& n : names) {
      quoted << '"' + n + '"';
      marks << "?";
    }
    for (const QString& line : lines.mid(1)) {
      QVariantList values;
      for (const QString& v : CsvValues(line).mid(0, names.size())) values << v;
      Run("INSERT INTO " + table + " (" + quoted.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }
  }
  // One TMurid row from column values (the rest empty).
  void AddMurid(const QList<QPair<QString, QString>>& values) {
    QStringList names, marks;
    QVariantList v;
    for (const auto& [n, x] : values) {
      names << '"' + n + '"';
      marks << "?";
      v << x;
    }
    Run("INSERT INTO TMurid (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", v);
  }
  // A school with the code tables and classes the import maps to.
  static void PrepareTarget(DbConnection& db) {
    for (const char* t : {"Company", "Class", "Student", "Parent", "Race", "Religion", "Nation", "GuardSta", "HosType",
                          "SuppTrx", "ResultDef", "SysConfig"})
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    db.ExecuteNonQuery("INSERT INTO SysConfig (StDate1) VALUES ('2025-01-02')");
    db.ExecuteNonQuery("INSERT INTO ResultDef (Standard, ByGender) VALUES ('4', 0)");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4M', 'Mawar', '4', 1, 0)");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4B', 'Bestari', '4', 2, 0)");
    db.ExecuteNonQuery("INSERT INTO Race (Code, Description, SMM) VALUES ('C', 'CINA', '0201')");
    db.ExecuteNonQuery("INSERT INTO Religion (Code, Description, SMM) VALUES ('B', 'BUDDHA', '03')");
    db.ExecuteNonQuery("INSERT INTO Nation (Nation, SMM) VALUES ('WARGANEGARA', '1')");
    db.ExecuteNonQuery("INSERT INTO GuardSta (Code, Description, SMM) VALUES ('F', 'BAPA', '01')");
  }
  static int Count(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
    return db.Scalar(sql, params).toInt();
  }

 private Q_SLOTS:
  void initTestCase() {
    // The data source is this test's own, set before the ODBC driver manager first reads one.
    oldIni_ = qgetenv("ODBCINI");
    oldSys_ = qgetenv("ODBCSYSINI");
    qputenv("ODBCINI", odbc_.filePath("odbc.ini").toUtf8());
    qputenv("ODBCSYSINI", odbc_.path().toUtf8());
    QFile inst(odbc_.filePath("odbcinst.ini"));
    QVERIFY(inst.open(QIODevice::WriteOnly));
    inst.close();
    WriteIni(true);
    if (!QFile::exists(QLatin1String(kDriver)) || !QSqlDatabase::isDriverAvailable("QODBC"))
      QSKIP("The SQLite ODBC driver or Qt's ODBC driver is not installed (scripts/setup.sh installs them).");
    QSqlDatabase fx = QSqlDatabase::addDatabase("QODBC", kFixture);
    fx.setDatabaseName("Hem");
    QVERIFY2(fx.open(), qPrintable(fx.lastError().text()));
    ready_ = true;
  }
  // Each import opens the data source afresh, as a new window does: the tables change between tests.
  void init() {
    if (!QSqlDatabase::contains(kImport)) return;
    QSqlDatabase::database(kImport, false).close();
    QSqlDatabase::removeDatabase(kImport);
  }
  void cleanupTestCase() {
    if (QSqlDatabase::contains(kFixture)) {
      QSqlDatabase::database(kFixture, false).close();
      QSqlDatabase::removeDatabase(kFixture);
    }
    if (QSqlDatabase::contains(kImport)) {
      QSqlDatabase::database(kImport, false).close();
      QSqlDatabase::removeDatabase(kImport);
    }
    qputenv("ODBCINI", oldIni_);
    qputenv("ODBCSYSINI", oldSys_);
  }

  void splitAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("five parts") << "1 JALAN A,TAMAN B,IPOH,PERAK,MALAYSIA" << QStringList{"1 JALAN A", "TAMAN B", "IPOH PERAK"};
    QTest::newRow("runs of commas") << "A,,, B" << QStringList{"A", " B", ""};
    QTest::newRow("one part") << "KAMPUNG" << QStringList{"KAMPUNG", "", ""};
    QTest::newRow("empty") << "" << QStringList{"", "", ""};
  }
  void splitAddress() {
    QFETCH(QString, address);
    QFETCH(QStringList, lines);
    QCOMPARE(THemImport::SplitAddress(address), lines);
  }

  void checks() {
    THemImportCriteria c{"4A", "4Z", ""};
    QCOMPARE(THemImport::Check(c), QString("You have not set the starting Student ID!"));
    c.StartID = "S0100";
    QCOMPARE(THemImport::Check(c), QString());
    c.FromClass = "";
    QCOMPARE(THemImport::Check(c), QString("Starting Class Cannot Be Blank !"));
  }

  // Export from one school, load the files into the HEM tables, import into a new school.
  void roundTrip() {
    QTemporaryDir files;
    QStringList header;
    {
    qvtest::School source;
    QVERIFY2(source.Create(QStringLiteral("source.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& src = *source.main->db;
    PrepareTarget(src);
    src.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, PStatus, Income, Occup, Tanggn, Nation, EpAddr1, EpAddr2) "
                        "VALUES ('F100', 'BAPA SATU', '01', 3000, 'K12', 4, 'WARGANEGARA', 'KILANG A', 'JALAN B')");
    const QString stu = QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, Race, Religion, Nation, IcNo, BCert, BDate, HAddr1, "
        "HAddr2, FIcNo, GuardType, GIcNo, ChildNo, OKU, OKUCard, Income, DistceKM) "
        "VALUES (?, ?, ?, ?, 0, ?, 'C', 'B', 'WARGANEGARA', ?, ?, ?, ?, ?, 'F100', 'F', 'F100', ?, ?, ?, ?, ?)");
    src.ExecuteNonQuery(stu, {"A1", "ZURA \"Z\"", "4M", 1, "F", "IC-Z", "BZ", QDate(2016, 5, 6), "NO 1", "JALAN 2", 2, 1,
                              "OKU1", 1200.5, 3});
    src.ExecuteNonQuery(stu, {"A2", "ABU", "4B", 1, "M", "IC-A", "BA", QDate(2016, 7, 8), "", "", 1, 0, "", 0, 1});
    src.ExecuteNonQuery("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2, SR3, SR4, SR5, SR6) "
                        "VALUES ('A1', 'RMT', 1, 0, 0, 1, 0, 0, 0)");
    THemFiles hem(src);
    hem.Build(ReadEx2TxtSelection(src, TEx2TxtSelection{"4A", "4Z", false, {}}), {});
    hem.Write(files.path(), QStringConverter::Utf8);
    header = Lines(files.filePath("TMURID.TXT"))[0].split(u',');
    }
    CreateHemTables(header);
    Load(files.filePath("TMURID.TXT"), "TMurid", 96);
    Load(files.filePath("TBantu.TXT"), "TBantuan", 10);

    qvtest::School target;
    QVERIFY2(target.Create(QStringLiteral("target.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *target.main->db;
    PrepareTarget(db);
    // A student already in 4B keeps his code and seat.
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'OLD', '4B', 1, 0, 'M')");
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemImportCriteria c{"4A", "4Z", "S0100"};
    QCOMPARE(import.Question(c), QString("Import HEM from Class 4A to 4Z ? ( ORDER BY Name )"));
    QCOMPARE(import.Run(c), 2);
    // 4M comes first by class position, then 4B after its own student.
    QCOMPARE(import.NewCodes(), QStringList({"S0100", "S0101"}));
    QSqlQuery q = db.Execute("SELECT Code, SeqNo, Name, Class, Sex, IcNo, BCert, BDate, HAddr1, HAddr2, FIcNo, GIcNo, "
                             "GuardType, Race, Religion, Nation, OKU, OKUCard, Income, DistceKM, RegDate FROM Student "
                             "ORDER BY Code");
    QVERIFY(q.next());
    QCOMPARE(q.value("CODE").toString(), QString("S0001"));
    QCOMPARE(q.value("SEQNO").toInt(), 1);
    QVERIFY(q.next());
    QCOMPARE(q.value("CODE").toString(), QString("S0100"));
    QCOMPARE(q.value("SEQNO").toInt(), 1);
    QCOMPARE(q.value("NAME").toString(), QString("ZURA \"Z\""));
    QCOMPARE(q.value("CLASS").toString(), QString("4M"));
    QCOMPARE(q.value("SEX").toString(), QString("F"));
    QCOMPARE(q.value("ICNO").toString(), QString("IC-Z"));
    QCOMPARE(q.value("BDATE").toDate(), QDate(2016, 5, 6));
    QCOMPARE(q.value("HADDR1").toString(), QString("NO 1 JALAN 2 "));  // the export joins the lines with blanks
    QCOMPARE(q.value("FICNO").toString(), QString("F100"));
    QCOMPARE(q.value("GUARDTYPE").toString(), QString("F"));
    QCOMPARE(q.value("GICNO").toString(), QString("F100"));
    QCOMPARE(q.value("RACE").toString(), QString("C"));
    QCOMPARE(q.value("RELIGION").toString(), QString("B"));
    QCOMPARE(q.value("NATION").toString(), QString("WARGANEGARA"));
    QCOMPARE(q.value("OKU").toInt(), 1);
    QCOMPARE(q.value("OKUCARD").toString(), QString("OKU1"));
    QCOMPARE(q.value("INCOME").toDouble(), 1200.5);
    QCOMPARE(q.value("DISTCEKM").toDouble(), 3.0);
    QCOMPARE(q.value("REGDATE").toDate(), QDate(2025, 1, 2));
    QVERIFY(q.next());
    QCOMPARE(q.value("CODE").toString(), QString("S0101"));
    QCOMPARE(q.value("SEQNO").toInt(), 2);
    QCOMPARE(q.value("CLASS").toString(), QString("4B"));
    QCOMPARE(q.value("SEX").toString(), QString("M"));
    QVERIFY(!q.next());
    // The father came along once; the aid entry under the final code.
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 1);
    QCOMPARE(db.Scalar("SELECT Name FROM Parent WHERE IcNo = 'F100'").toString(), QString("BAPA SATU"));
    QCOMPARE(db.Scalar("SELECT EpAddr1 FROM Parent WHERE IcNo = 'F100'").toString(), QString("KILANG A JALAN B "));
    QCOMPARE(db.Scalar("SELECT Tanggn FROM Parent WHERE IcNo = 'F100'").toInt(), 4);
    QCOMPARE(db.Scalar("SELECT Income FROM Parent WHERE IcNo = 'F100'").toDouble(), 3000.0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx WHERE StuID = 'S0100' AND SuppID = 'RMT' AND SRP = 1 AND SR3 = 1 "
                       "AND SR1 + SR2 + SR4 + SR5 + SR6 = 0"),
             1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx"), 1);
  }

  // A new code some student holds, or a row the database refuses: nothing stays.
  void failuresLeaveNothing_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("badIc");
    QTest::addColumn<QString>("badName");
    QTest::addColumn<QString>("badDate");
    QTest::addColumn<QString>("message");
    QTest::newRow("code in use") << "S0101" << "" << "" << "" << "Student ID S0101 is already in use";
    // A row the school refuses names the HEM student it came from.
    // A row the school cannot store names the HEM student, his row and the field, before the
    // database sees it.
    QTest::newRow("row refused") << "" << QString(40, u'9') << "" << ""
                                 << "HEM student " + QString(40, u'9') + " THREE (row 3): NoKP is 40 characters long; "
                                    "the school keeps 25 in IcNo. Shorten it in HEM and import again.\nNothing was imported.";
    QTest::newRow("name too long") << "" << "" << QString(300, u'X') << ""
                                   << "HEM student K3 " + QString(40, u'X') + " (row 3): Nama is 300 characters long; ";
    QTest::newRow("no such date") << "" << "" << "" << "31/02/2016"
                                  << "HEM student K3 THREE (row 3): Tkhlahir 31/02/2016 is not a valid date\nNothing was imported.";
  }
  void failuresLeaveNothing() {
    QFETCH(QString, existing);
    QFETCH(QString, badIc);
    QFETCH(QString, badName);
    QFETCH(QString, badDate);
    QFETCH(QString, message);
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "NoKPBapa", "NamaBapa", "Tkhlahir"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ONE"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "Mawar"}, {"KodJantina", "L"},
              {"NoKPBapa", "NEWDAD"}, {"NamaBapa", "DAD"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "TWO"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "P"}});
    AddMurid({{"NoKP", badIc.isEmpty() ? "K3" : badIc}, {"Nama", badName.isEmpty() ? "THREE" : badName},
              {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "Mawar"}, {"Tkhlahir", badDate}});
    Run("INSERT INTO TBantuan (NoKP, KodJenisBantuanKPM, SRP) VALUES ('K1', 'RMT', 1)");
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    if (!existing.isEmpty())
      db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate) VALUES (?, 'LEFT', '6A', 1, 0, "
                         "'2020-01-01')",
                         {existing});
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    try {
      import.Run({"4A", "4Z", "S0100"});
      QFAIL("the import went through");
    } catch (const EQuorvelError& e) {
      if (!message.isEmpty()) QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), existing.isEmpty() ? 0 : 1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx"), 0);
  }

  // A NUL inside a HEM text: the SQLite ODBC driver hands the text over cut at it ("ALI" for
  // "ALI\0ABU"), so the row is refused with the student, row and field named, and nothing stays.
  // A NUL in a field the import does not read stops nothing.
  void nulInTextIsRefused_data() {
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("message");
    QTest::newRow("student's name") << "UPDATE TMurid SET Nama = 'ALI' || char(0) || 'ABU' WHERE NoKP = 'K2'"
                                    << "HEM student K2 ALI (row 2): Nama holds a NUL character, which would cut the text "
                                       "short. Mend it in HEM and import again.\nNothing was imported.";
    QTest::newRow("father's name") << "UPDATE TMurid SET NamaBapa = 'DAD' || char(0) || 'X' WHERE NoKP = 'K1'"
                                   << "HEM student K1 ONE (row 1): NamaBapa holds a NUL character";
    QTest::newRow("address") << "UPDATE TMurid SET Alamat = 'JALAN' || char(0) || ' 2' WHERE NoKP = 'K2'"
                             << "HEM student K2 TWO (row 2): Alamat holds a NUL character";
    QTest::newRow("aid code") << "UPDATE TBantuan SET KodJenisBantuanKPM = 'RM' || char(0) || 'T'"
                              << "HEM student K1 ONE (row 1): KodJenisBantuanKPM holds a NUL character";
    QTest::newRow("field not read") << "UPDATE TMurid SET Catatan = 'A' || char(0) || 'B'" << "";
  }
  void nulInTextIsRefused() {
    QFETCH(QString, update);
    QFETCH(QString, message);
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "NoKPBapa", "NamaBapa", "Alamat",
                     "Catatan"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ONE"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "Mawar"}, {"KodJantina", "L"},
              {"NoKPBapa", "NEWDAD"}, {"NamaBapa", "DAD"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "TWO"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "Mawar"}, {"Alamat", "JALAN"}});
    Run("INSERT INTO TBantuan (NoKP, KodJenisBantuanKPM, SRP) VALUES ('K1', 'RMT', 1)");
    Run(update);
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    if (message.isEmpty()) {
      QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 2);
      return;
    }
    try {
      import.Run({"4A", "4Z", "S0100"});
      QFAIL("the import went through");
    } catch (const EQuorvelError& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
    }
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx"), 0);
  }

  // The clerk's range at its edges: a quote in a class is only a character of the range, and a
  // starting ID that is the last code of its digits is given.
  void rangeEdges() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"}});
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    // Only the first character of a class names its standard: D' sorts before D4.
    QCOMPARE(import.Run({"'A", "4Z", "S9999"}), 1);
    QCOMPARE(import.NewCodes(), QStringList{"S9999"});
  }

  // Two children of a father not yet on file: one Parent row, both children his; the order of
  // the class by sex and name.
  void secondChildOfNewParent() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "NoKPBapa", "NamaBapa", "KodPenjaga",
                     "Alamat"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"},
              {"NoKPBapa", "NEWDAD"}, {"NamaBapa", "DAD"}, {"KodPenjaga", "01"},
              {"Alamat", "1 JALAN A,TAMAN B,IPOH,PERAK,MALAYSIA"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "Mawar"}, {"KodJantina", "P"},
              {"NoKPBapa", "NEWDAD"}, {"NamaBapa", "DAD"}});
    AddMurid({{"NoKP", "K5"}, {"Nama", "FIVE"}, {"KodTingkatan/Tahun", "D5"}, {"NamaKelas", "Mawar"}});  // out of range
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    // Boys first by the standard's settings; a student who left holds the first temporary code.
    db.ExecuteNonQuery("UPDATE ResultDef SET ByGender = 1 WHERE Standard = '4'");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate) VALUES ('Z0001', 'GONE', '6A', 1, 0, "
                       "'2020-01-01')");
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemImportCriteria c{"4A", "4Z", "S0100"};
    QCOMPARE(import.Question(c), QString("Import HEM from Class 4A to 4Z ? ( ORDER BY Sex DESC, Name )"));
    QCOMPARE(import.Run(c), 2);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent WHERE IcNo = 'NEWDAD' AND Relation = 'F'"), 1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE FIcNo = 'NEWDAD' AND Class = '4M'"), 2);
    QCOMPARE(db.Scalar("SELECT Name FROM Student WHERE Code = 'Z0001'").toString(), QString("GONE"));
    // Sex descending, then name: the boy BETA before the girl ALFA.
    QCOMPARE(db.Scalar("SELECT Code FROM Student WHERE Name = 'BETA'").toString(), QString("S0100"));
    QCOMPARE(db.Scalar("SELECT Code FROM Student WHERE Name = 'ALFA'").toString(), QString("S0101"));
    QCOMPARE(db.Scalar("SELECT GIcNo FROM Student WHERE Name = 'BETA'").toString(), QString("NEWDAD"));
    QCOMPARE(db.Scalar("SELECT HAddr3 FROM Student WHERE Name = 'BETA'").toString(), QString("IPOH PERAK"));
  }

  // A HEM class name whose letter names no class of the school still imports the student, and
  // the clerk is told which class and codes to look at; a known class gives no note.
  void unknownClassIsTold() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Kenanga"}, {"KodJantina", "P"}});
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 2);
    QCOMPARE(import.UnknownClassNotes(), QStringList{"Class 4K is not a class of the school: S0101"});
    QCOMPARE(db.Scalar("SELECT Class FROM Student WHERE Code = 'S0101'").toString(), QString("4K"));
  }

  // A new school without semester dates gives the pupils the work date, and says so, so they
  // count in the month's statistics; a name HEM kept in another encoding (its undecodable bytes
  // read as Latin letters) is stored as it came and named for the clerk to check.
  void newSchoolStartDateAndEncodingNotes() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "X"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "P"}});
    Run("UPDATE TMurid SET Nama = CAST(X'534C41C328' AS TEXT) WHERE NoKP = 'K2'");
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    db.ExecuteNonQuery("UPDATE SysConfig SET StDate1 = NULL");
    TSessionInfo session = qvtest::SupervisorSession();
    session.WorkDate = QDate(2025, 3, 10);
    THemImport import(db, OpenHemDataSource(kImport), session);
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 2);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE RegDate = '2025-03-10'"), 2);
    QVERIFY2(import.RegDateNote().contains("start on 10/03/2025"), qPrintable(import.RegDateNote()));
    const QStringList notes = import.TextNotes();
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].startsWith("Student S0101 SLA") && notes[0].contains(": Nama holds letters"), qPrintable(notes[0]));
    // A school with its dates set says nothing of them.
    db.ExecuteNonQuery("DELETE FROM Student");
    db.ExecuteNonQuery("UPDATE SysConfig SET StDate1 = '2025-01-02'");
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 2);
    QCOMPARE(import.RegDateNote(), QString());
  }

  // Without the data source the import stops before anything. (The driver manager keeps the
  // sources it has read for the life of the process, so this asks for one the file lacks.)
  void noDataSource() {
    try {
      OpenHemDataSource("hem_missing", "HemMissing");
      QFAIL("opened");
    } catch (const EQuorvelError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QString("ODBC User data source \"Hem\" not found !"));
    }
    QSqlDatabase::removeDatabase("hem_missing");
  }
};

QV_REGISTER_TEST(tst_kdHemImp)
#include "tst_kdHemImp.moc"
