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

#include <QLineEdit>
#include <QPushButton>

#include "exchange/Ex2TxtData.h"
#include "exchange/ExchangeForms.h"
#include "exchange/kdEx2Txt.h"
#include "exchange/kdHemImp.h"
#include "framework/CodeRange.h"
#include "tests/support/MenuWindow.h"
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

  // An address is fitted into three lines of 35: split at commas, a long part at blanks, short
  // neighbours joined again; only what cannot fit is left out.
  void fitAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("left");
    QTest::newRow("three lines as exported") << "NO 12 JALAN MAWAR 3,TAMAN SRI MUDA,40400 SHAH ALAM"
                                             << QStringList{"NO 12 JALAN MAWAR 3", "TAMAN SRI MUDA", "40400 SHAH ALAM"} << "";
    QTest::newRow("five parts") << "1 JALAN A,TAMAN B,IPOH,PERAK,MALAYSIA"
                                << QStringList{"1 JALAN A, TAMAN B", "IPOH, PERAK", "MALAYSIA"} << "";
    QTest::newRow("runs of commas and blanks") << "A,,, B ,  " << QStringList{"A", "B", ""} << "";
    QTest::newRow("one part") << "KAMPUNG" << QStringList{"KAMPUNG", "", ""} << "";
    // Lines joined without a blank, commas inside lines followed by one: parted at the former.
    QTest::newRow("commas inside lines") << "NO 1, JALAN MUTIARA 7,TAMAN MUTIARA,81100 JOHOR BAHRU, JOHOR"
                                         << QStringList{"NO 1, JALAN MUTIARA 7", "TAMAN MUTIARA", "81100 JOHOR BAHRU, JOHOR"}
                                         << "";
    QTest::newRow("one line with a comma") << "LOT 5, KAMPUNG BARU," << QStringList{"LOT 5, KAMPUNG BARU", "", ""} << "";
    QTest::newRow("every comma with a blank") << "NO 12, JALAN MAWAR, TAMAN SERI"
                                              << QStringList{"NO 12", "JALAN MAWAR", "TAMAN SERI"} << "";
    QTest::newRow("empty") << "" << QStringList{"", "", ""} << "";
    // The export's empty line between two, or before them: it keeps its place.
    QTest::newRow("an empty second line") << "NO 8,,31400 IPOH, PERAK" << QStringList{"NO 8", "", "31400 IPOH, PERAK"} << "";
    QTest::newRow("an empty first line") << ",JALAN 9,TAMAN Z" << QStringList{"", "JALAN 9", "TAMAN Z"} << "";
    QTest::newRow("two empty lines first") << ",,KAMPUNG PADANG" << QStringList{"", "", "KAMPUNG PADANG"} << "";
    // The export of old joined the lines with blanks: one part of 68 characters.
    QTest::newRow("lines joined with blanks")
        << "LOT 1234 JALAN KAMPUNG BARU SUNGAI BULOH 47000 SUNGAI BULOH SELANGOR"
        << QStringList{"LOT 1234 JALAN KAMPUNG BARU SUNGAI", "BULOH 47000 SUNGAI BULOH SELANGOR", ""} << "";
    QTest::newRow("a part of 42 and two more")
        << "NO 7 LORONG PERMAI INDAH 2 TAMAN PERMAI JAYA,KAMPUNG BARU,SELANGOR"
        << QStringList{"NO 7 LORONG PERMAI INDAH 2 TAMAN", "PERMAI JAYA", "KAMPUNG BARU, SELANGOR"} << "";
    QTest::newRow("a word longer than a line") << QString(40, u'X') + ",B"
                                               << QStringList{QString(35, u'X'), "XXXXX", "B"} << "";
    QTest::newRow("more than three lines hold")
        << QString(30, u'A') + "," + QString(30, u'B') + "," + QString(30, u'C') + "," + QString(30, u'D')
        << QStringList{QString(30, u'A'), QString(30, u'B'), QString(30, u'C')} << QString(30, u'D');
  }
  void fitAddress() {
    QFETCH(QString, address);
    QFETCH(QStringList, lines);
    QFETCH(QString, left);
    const THemAddress a = THemImport::FitAddress(address);
    QCOMPARE(a.Lines, lines);
    QCOMPARE(a.Left, left);
    for (const QString& line : a.Lines) QVERIFY(line.size() <= 35);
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
    QCOMPARE(q.value("HADDR1").toString(), QString("NO 1"));
    QCOMPARE(q.value("HADDR2").toString(), QString("JALAN 2"));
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
    QCOMPARE(db.Scalar("SELECT EpAddr1 FROM Parent WHERE IcNo = 'F100'").toString(), QString("KILANG A"));
    QCOMPARE(db.Scalar("SELECT EpAddr2 FROM Parent WHERE IcNo = 'F100'").toString(), QString("JALAN B"));
    QCOMPARE(db.Scalar("SELECT Tanggn FROM Parent WHERE IcNo = 'F100'").toInt(), 4);
    QCOMPARE(db.Scalar("SELECT Income FROM Parent WHERE IcNo = 'F100'").toDouble(), 3000.0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx WHERE StuID = 'S0100' AND SuppID = 'RMT' AND SRP = 1 AND SR3 = 1 "
                       "AND SR1 + SR2 + SR4 + SR5 + SR6 = 0"),
             1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx"), 1);
  }

  // Fifteen HEM pupils of standard 4 as a school's file holds them, each with a father.
  void AddClassOfFifteen() {
    CreateHemTables({"NoKP", "Nama", "NoSijilLahir", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "Alamat",
                     "NoKPBapa", "NamaBapa", "NoTelBimbitBapa", "PendapatanBapa", "NamaMajikanBapa", "KodKerjaBapa"});
    for (int i = 1; i <= 15; ++i)
      AddMurid({{"NoKP", QString("160101-08-%1").arg(1000 + i)},
                {"Nama", QString("MURID %1").arg(QChar(u'A' + i))},
                {"NoSijilLahir", QString("BC%1").arg(500 + i)},
                {"KodTingkatan/Tahun", "D4"},
                {"NamaKelas", i % 2 ? "4 Mawar" : "4 Bestari"},
                {"KodJantina", i % 2 ? "L" : "P"},
                {"Alamat", QString("NO %1 JALAN MAWAR 3,TAMAN SRI MUDA,40400 SHAH ALAM").arg(i)},
                {"NoKPBapa", QString("800101-08-%1").arg(2000 + i)},
                {"NamaBapa", QString("BAPA %1").arg(i)},
                {"NoTelBimbitBapa", "012-3456789"},
                {"PendapatanBapa", "2500"},
                {"NamaMajikanBapa", "KILANG SATU"},
                {"KodKerjaBapa", "K12"}});
  }

  // The same HEM file imported twice: the second import adds nobody and says so before it
  // stores anything; a pupil the school entered by hand (same birth certificate) is not added
  // again.
  void importTwiceAddsNobody() {
    AddClassOfFifteen();
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    // Pupil 15 is in the school already, entered by hand without his IC number.
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, BCert, HAddr1, HAddr2, HAddr3) "
                       "VALUES ('S0001', 'MURID P', '4M', 1, 0, 'M', 'BC515', 'NO 15 JALAN MAWAR 3', 'TAMAN SRI MUDA', "
                       "'40400 SHAH ALAM')");
    const THemImportCriteria c{"4A", "4Z", "S0100"};
    {
      THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
      const THemPreview p = import.Preview(c);
      QCOMPARE(p.Rows, 15);
      QCOMPARE(p.New, 14);
      QCOMPARE(p.There, 1);
      QCOMPARE(p.Differ, 1);  // his IC number, which the school lacks
      QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 1);  // the preview stored nothing
      QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 0);
      QCOMPARE(import.Run(c), 14);
      QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 14);  // not the father of the pupil left as he was
      QCOMPARE(import.Left(), 1);
      QCOMPARE(import.Summary()[0], QString("Pupils added: 14 (S0100, S0101, S0102, S0103, S0104, S0105, S0106, S0107, "
                                            "S0108, S0109, S0110, S0111, S0112, S0113)."));
      QCOMPARE(import.Summary()[2], QString("Pupils already in the school left as they were: 1."));
    }
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0"), 15);
    QCOMPARE(db.Scalar("SELECT IcNo FROM Student WHERE Code = 'S0001'").toString().trimmed(), QString());
    init();
    // The same file again: nothing new, nothing different; the run adds nobody.
    {
      THemImport again(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
      const THemPreview p = again.Preview({"4A", "4Z", "S0200"});
      QCOMPARE(p.New, 0);
      QCOMPARE(p.There, 15);
      QCOMPARE(p.Differ, 1);  // still the hand-entered pupil's IC number
      QCOMPARE(p.ParentsDiffer, 0);
      QVERIFY2(again.Question({"4A", "4Z", "S0200"}, p)
                   .contains("HEM holds 15 pupils of these classes: 0 new, 15 already in the school (by IC or birth "
                             "certificate number), 1 of them with data that differ from the school's."),
               qPrintable(again.Question({"4A", "4Z", "S0200"}, p)));
      QCOMPARE(again.Run({"4A", "4Z", "S0200"}, THemExisting::Update), 0);
      QCOMPARE(again.UpdatedCodes(), QStringList{"S0001"});
      QCOMPARE(again.Left(), 14);
      QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 15);
      QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 15);
      QCOMPARE(db.Scalar("SELECT IcNo FROM Student WHERE Code = 'S0001'").toString(), QString("160101-08-1015"));
      QCOMPARE(db.Scalar("SELECT Class FROM Student WHERE Code = 'S0001'").toString(), QString("4M"));
    }
    init();
    THemImport third(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemPreview same = third.Preview({"4A", "4Z", "S0200"});
    QCOMPARE(same.Changes(), false);
  }

  // A pupil and his father entered by hand, their numbers typed without HEM's dashes and blanks
  // (the record windows take letters and digits only), are the HEM pupil and parent: not added
  // again, and their numbers stay as the school keeps them. A HEM code the school has no code for
  // (a race, a guardian) never empties the pupil's own; the clerk is told the codes.
  void handEnteredNumbersAndUnknownCodes() {
    AddClassOfFifteen();
    Run("ALTER TABLE TMurid ADD COLUMN KodKaum TEXT");
    Run("ALTER TABLE TMurid ADD COLUMN KodPenjaga TEXT");
    Run("UPDATE TMurid SET KodKaum = '0201', KodPenjaga = '01'");
    Run("UPDATE TMurid SET KodKaum = '9999', KodPenjaga = '07', NoSijilLahir = 'BC 515' WHERE NoKP = '160101-08-1015'");
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    db.ExecuteNonQuery("INSERT INTO Race (Code, Description, SMM) VALUES ('M', 'MELAYU', '0101')");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, IcNo, BCert, Race, GuardType, GIcNo, FIcNo) "
                       "VALUES ('S0001', 'MURID P', '4M', 1, 0, 'M', '160101081015', 'BC515', 'M', 'F', '800101082015', "
                       "'800101082015')");
    db.ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation, HPhone, Income, EpName, Occup) "
                       "VALUES ('800101082015', 'BAPA 15', 'F', '012-3456789', 2500, 'KILANG SATU', 'K12')");
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemImportCriteria c{"4A", "4Z", "S0100"};
    const THemPreview p = import.Preview(c);
    QCOMPARE(p.New, 14);
    QCOMPARE(p.There, 1);
    QCOMPARE(p.ParentsDiffer, 0);
    import.Run(c, THemExisting::Update);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 15);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 15);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent WHERE IcNo = '800101-08-2015'"), 0);
    const QVariantMap own = Row(db, "SELECT %1 FROM Student WHERE Code = ?", {"IcNo", "BCert", "Race", "GuardType", "GIcNo", "FIcNo"},
                                "S0001");
    QCOMPARE(own, (QVariantMap{{"IcNo", "160101081015"}, {"BCert", "BC515"}, {"Race", "M"}, {"GuardType", "F"},
                               {"GIcNo", "800101082015"}, {"FIcNo", "800101082015"}}));
    // The new pupils take HEM's codes the school has.
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE Race = 'C' AND GuardType = 'F'"), 14);
    QCOMPARE(import.UnmappedCodeNotes(),
             (QStringList{"HEM guardian codes the school has no code for (give them in the guardian table's HEM code): 07. "
                          "Left empty for new pupils; kept for pupils already in the school.",
                          "HEM race codes the school has no code for (give them in the race table's HEM code): 9999. Left "
                          "empty for new pupils; kept for pupils already in the school."}));
  }

  // Addresses as HEM files hold them: lines joined with blanks (an older export), a part longer
  // than a line, fewer commas; every pupil comes in, and only what cannot fit is named.
  void addressesFitTheirLines() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "Alamat", "NoKPBapa", "NamaBapa",
                     "AlamatMajikanBapa"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"},
              {"Alamat", "LOT 1234 JALAN KAMPUNG BARU SUNGAI BULOH 47000 SUNGAI BULOH SELANGOR"},
              {"NoKPBapa", "F1"}, {"NamaBapa", "BAPA"},
              {"AlamatMajikanBapa", "KILANG PAPAN SUNGAI BULOH SDN BHD LOT 5, KAWASAN PERINDUSTRIAN"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "P"},
              {"Alamat", QString(30, u'A') + "," + QString(30, u'B') + "," + QString(30, u'C') + ",SELANGOR DARUL EHSAN MALAYSIA"}});
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 2);
    QSqlQuery q = db.Execute("SELECT HAddr1, HAddr2, HAddr3 FROM Student ORDER BY Code");
    QVERIFY(q.next());
    QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}),
             QStringList({"LOT 1234 JALAN KAMPUNG BARU SUNGAI", "BULOH 47000 SUNGAI BULOH SELANGOR", ""}));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QString(30, u'C'));
    QCOMPARE(db.Scalar("SELECT EpAddr1 FROM Parent WHERE IcNo = 'F1'").toString(), QString("KILANG PAPAN SUNGAI BULOH SDN BHD"));
    QCOMPARE(db.Scalar("SELECT EpAddr2 FROM Parent WHERE IcNo = 'F1'").toString(), QString("LOT 5"));
    QCOMPARE(db.Scalar("SELECT EpAddr3 FROM Parent WHERE IcNo = 'F1'").toString(), QString("KAWASAN PERINDUSTRIAN"));
    QCOMPARE(import.AddressNotes(),
             QStringList{"HEM student K2 BETA: Alamat does not fit three lines of 35 characters; left out: \"SELANGOR "
                         "DARUL EHSAN MALAYSIA\". Complete it in the school's record."});
  }

  // The clerk's walk through the window: the same HEM file imported twice, then once more after
  // HEM took a father's new phone, income and employer. What each question and summary says.
  void windowImportsTwice() {
    AddClassOfFifteen();
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    school.msgs->Answer = [](const QString& text) {
      return text.contains("Yes: add the new pupils") ? QMessageBox::Yes : QMessageBox::Ok;
    };
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2Txt*>(menu.Open("frmEx2Txt"));
    QVERIFY(w);
    w->findChild<TCodeRange*>()->SetRange("4B", "4M");
    auto* startId = w->findChild<QLineEdit*>("edtNewStuID");
    auto* btnImport = w->findChild<QPushButton*>("btnImport");
    // New pupils need a starting ID: asked for before anything is stored.
    const int before = Count(db, "SELECT COUNT(*) FROM Student");
    btnImport->click();
    QCOMPARE(school.msgs->errors, QStringList{"You have not set the starting Student ID!"});
    QCOMPARE(school.msgs->others, QStringList{});
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), before);
    school.msgs->errors.clear();
    startId->setText("S0100");
    btnImport->click();
    QCOMPARE(school.msgs->others.value(0), QString("Import HEM from Class 4B to 4M ? ( ORDER BY Name )\n"
                                                   "HEM holds 15 pupils of these classes: 15 new, 0 already in the "
                                                   "school (by IC or birth certificate number)."));
    QVERIFY2(school.msgs->others.value(1).startsWith("Import completed !\nPupils added: 15 (S0100, S0101,"),
             qPrintable(school.msgs->others.value(1)));
    const int parents = Count(db, "SELECT COUNT(*) FROM Parent");
    QVERIFY(parents > 0);
    QVERIFY2(school.msgs->others.value(1).contains(QStringLiteral("\nParents added: %1.").arg(parents)),
             qPrintable(school.msgs->others.value(1)));
    // The same file again, the starting ID cleared: nothing to add, nothing asked for.
    startId->clear();
    btnImport->click();
    QCOMPARE(school.msgs->others.value(2), QString("Nothing to import: HEM holds 15 pupils of classes 4B to 4M, all "
                                                   "already in the school with the same data."));
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0"), 15);
    Run("UPDATE TMurid SET NoTelBimbitBapa = '019-9999999', PendapatanBapa = '4200', NamaMajikanBapa = 'SYARIKAT BARU' "
        "WHERE NoKP = '160101-08-1001'");
    btnImport->click();
    QCOMPARE(school.msgs->others.value(3),
             QString("Import HEM from Class 4B to 4M ? ( ORDER BY Name )\nHEM holds 15 pupils of these classes: 0 new, "
                     "15 already in the school (by IC or birth certificate number), 0 of them with data that differ "
                     "from the school's.\nParents on file whose data differ from HEM's (phone, income, employer ...): "
                     "1.\nYes: add the new pupils and bring the pupils and parents already there up to HEM's data (a "
                     "field HEM leaves empty is kept). No: add the new pupils only and leave the others as they are. "
                     "Cancel: import nothing."));
    QCOMPARE(school.msgs->others.value(4),
             QString("Import completed !\nPupils added: 0.\nPupils already in the school brought up to HEM's data: 0.\n"
                     "Pupils already in the school left as they were: 15.\nParents brought up to HEM's data: 1."));
    QCOMPARE(db.Scalar("SELECT HPhone FROM Parent WHERE IcNo = '800101-08-2001'").toString(), QString("019-9999999"));
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 15);
  }

  // HEM brings newer data of pupils and parents the school holds: the clerk sees how many differ,
  // and "Yes" brings them up to HEM's data, "No" leaves them; a field HEM leaves empty never
  // empties the school's.
  void newerDataOfPupilsThere_data() {
    QTest::addColumn<bool>("update");
    QTest::newRow("bring up to HEM") << true;
    QTest::newRow("leave as they are") << false;
  }
  void newerDataOfPupilsThere() {
    QFETCH(bool, update);
    AddClassOfFifteen();
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    {
      THemImport first(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
      QCOMPARE(first.Run({"4A", "4Z", "S0100"}), 15);
    }
    db.ExecuteNonQuery("UPDATE Student SET HTel = '03-1111111' WHERE IcNo = '160101-08-1003'");
    // HEM since: father 1's new phone, income and employer; pupil 2 moved house; pupil 3 has no
    // home phone in HEM; one pupil new.
    Run("UPDATE TMurid SET NoTelBimbitBapa = '019-9999999', PendapatanBapa = '4200', NamaMajikanBapa = 'SYARIKAT BARU' "
        "WHERE NoKP = '160101-08-1001'");
    Run("UPDATE TMurid SET Alamat = 'NO 9 JALAN KENANGA,TAMAN BARU,IPOH' WHERE NoKP = '160101-08-1002'");
    AddMurid({{"NoKP", "160101-08-1099"}, {"Nama", "MURID BARU"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"},
              {"KodJantina", "L"}, {"NoKPBapa", "800101-08-2001"}, {"NamaBapa", "BAPA 1"}});
    init();
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemImportCriteria c{"4A", "4Z", "S0200"};
    const THemPreview p = import.Preview(c);
    QCOMPARE(p.Rows, 16);
    QCOMPARE(p.New, 1);
    QCOMPARE(p.There, 15);
    QCOMPARE(p.Differ, 1);  // pupil 2 (the address); pupil 3's empty phone is no difference
    QCOMPARE(p.ParentsDiffer, 1);  // pupil 1's father
    QCOMPARE(import.Run(c, update ? THemExisting::Update : THemExisting::Leave), 1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student"), 16);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), 15);
    QCOMPARE(db.Scalar("SELECT HTel FROM Student WHERE IcNo = '160101-08-1003'").toString(), QString("03-1111111"));
    QCOMPARE(db.Scalar("SELECT FIcNo FROM Student WHERE Code = 'S0200'").toString(), QString("800101-08-2001"));
    const QString phone = db.Scalar("SELECT HPhone FROM Parent WHERE IcNo = '800101-08-2001'").toString();
    const double income = db.Scalar("SELECT Income FROM Parent WHERE IcNo = '800101-08-2001'").toDouble();
    const QString employer = db.Scalar("SELECT EpName FROM Parent WHERE IcNo = '800101-08-2001'").toString();
    const QString addr1 = db.Scalar("SELECT HAddr1 FROM Student WHERE IcNo = '160101-08-1002'").toString();
    if (update) {
      QCOMPARE(phone, QString("019-9999999"));
      QCOMPARE(income, 4200.0);
      QCOMPARE(employer, QString("SYARIKAT BARU"));
      QCOMPARE(addr1, QString("NO 9 JALAN KENANGA"));
      QCOMPARE(import.UpdatedCodes(), QStringList{db.Scalar("SELECT Code FROM Student WHERE IcNo = '160101-08-1002'").toString()});
      QCOMPARE(import.Left(), 14);
      QCOMPARE(import.ParentsUpdated(), 1);
      QVERIFY(import.Summary().contains("Parents brought up to HEM's data: 1."));
    } else {
      QCOMPARE(phone, QString("012-3456789"));
      QCOMPARE(income, 2500.0);
      QCOMPARE(employer, QString("KILANG SATU"));
      QCOMPARE(addr1, QString("NO 2 JALAN MAWAR 3"));
      QCOMPARE(import.UpdatedCodes(), QStringList{});
      QCOMPARE(import.Left(), 15);
    }
  }

  static void Insert(DbConnection& db, const QString& table, const QVariantMap& row) {
    QStringList marks;
    for (qsizetype i = 0; i < row.size(); ++i) marks << "?";
    db.ExecuteNonQuery("INSERT INTO " + table + " (" + row.keys().join(", ") + ") VALUES (" + marks.join(", ") + ")",
                       row.values());
  }
  static QVariantMap Row(DbConnection& db, const QString& sql, const QStringList& columns, const QVariant& key) {
    QSqlQuery q = db.Execute(sql.arg(columns.join(", ")), {key});
    QVariantMap out;
    if (!q.next()) return out;
    for (int i = 0; i < columns.size(); ++i)
      out[columns[i]] = q.value(i).metaType().id() == QMetaType::QString ? QVariant(q.value(i).toString().trimmed()) : q.value(i);
    return out;
  }

  // Our own HEM export, read into HEM and imported into a new school, gives back every pupil with
  // every field the file carries: three address lines too (the first of 35 characters; together
  // the 105 the file keeps; an empty second line stays the second), names that begin with a
  // formula's sign unchanged, the parents' and the aid entries.
  void ownExportGivesBackEveryField() {
    const QStringList stuColumns{
        "IcNo", "Name", "BCert", "BDate", "RegNo", "HAddr1", "HAddr2", "HAddr3", "PosCod", "State", "HTel", "Class",
        "Sex", "Race", "Religion", "Nation", "Country", "Income", "DistceKM", "GuardType", "GIcNo", "FIcNo", "MIcNo",
        "ChildNo", "Yatim", "OKU", "OKUCard", "OKUCat", "Behaviour", "BloodType", "JobType", "HealthRem", "Transport",
        "Hos_Type", "Hos_Name", "Hos_Addr", "UPSRNo", "ExC1", "ExC2", "ExC3", "ExC1P", "ExC2P", "ExC3P", "ExC1C",
        "ExC2C", "ExC3C", "DutyC1", "DutyC2"};
    const QStringList parentColumns{"Name", "Relation", "Nation", "Country", "PStatus", "EpName", "EpAddr1", "EpAddr2",
                                    "EpAddr3", "EpPosCod", "EpState", "HTel", "HPhone", "OTel", "Occup", "Income",
                                    "IncTaxNo", "Tanggn"};
    const auto prepare = [](DbConnection& db) {
      PrepareTarget(db);
      db.ExecuteNonQuery("INSERT INTO GuardSta (Code, Description, SMM) VALUES ('M', 'IBU', '02')");
      db.ExecuteNonQuery("INSERT INTO HosType (Code, Description, SMM) VALUES ('H', 'HARIAN', '01')");
      db.ExecuteNonQuery("INSERT INTO Race (Code, Description, SMM) VALUES ('M', 'MELAYU', '0101')");
      db.ExecuteNonQuery("INSERT INTO Religion (Code, Description, SMM) VALUES ('I', 'ISLAM', '01')");
    };
    const QStringList pupils{"160101-08-1001", "160202-10-1002", "160303-14-1003", "160404-01-1004"};
    QHash<QString, QVariantMap> students, parents;
    QHash<QString, int> aid;
    QTemporaryDir files;
    QStringList header;
    {
      qvtest::School source;
      QVERIFY2(source.Create(QStringLiteral("source.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
      DbConnection& src = *source.main->db;
      prepare(src);
      for (int i = 0; i < pupils.size(); ++i) {
        const QString n = QString::number(i + 1);
        const QString father = "800101-08-200" + n, mother = "820202-10-300" + n;
        // Names that begin as a spreadsheet's formula does ("=", "+", "-", "@") leave and come back as
        // they are: HEM reads a text file, not a spreadsheet.
        const QString sign = QStringList{"", "=", "+", "@"}[i];
        Insert(src, "Parent", {{"IcNo", father}, {"Name", "-AHMAD BIN ISMAIL " + n}, {"Relation", "F"}, {"Nation", "WARGANEGARA"},
                               {"Country", "MYS"}, {"PStatus", "01"}, {"EpName", "SYARIKAT PEMBINAAN MAJU JAYA SDN BHD"},
                               {"EpAddr1", "LOT 12 KAWASAN PERINDUSTRIAN RAWANG"}, {"EpAddr2", "JALAN INDUSTRI 3/" + n},
                               {"EpAddr3", "48000 RAWANG SELANGOR"}, {"EpPosCod", "48000"}, {"EpState", "10"},
                               {"HTel", "03-6091234"}, {"HPhone", "012-345678" + n}, {"OTel", "03-6095678"},
                               {"Occup", "K12"}, {"Income", 3500.5 + i}, {"IncTaxNo", "SG1234567" + n}, {"Tanggn", 3 + i}});
        Insert(src, "Parent", {{"IcNo", mother}, {"Name", "SITI BINTI OMAR " + n}, {"Relation", "M"}, {"Nation", "WARGANEGARA"},
                               {"Country", "MYS"}, {"PStatus", "01"}, {"EpName", "KLINIK DESA"}, {"EpAddr1", "JALAN HOSPITAL"},
                               {"EpAddr2", ""}, {"EpAddr3", i % 2 ? "47000 SUNGAI BULOH" : ""}, {"EpPosCod", "47000"}, {"EpState", "10"},
                               {"HTel", "03-6091234"}, {"HPhone", "013-765432" + n}, {"OTel", ""}, {"Occup", "K20"},
                               {"Income", 1800.0}, {"IncTaxNo", ""}, {"Tanggn", 0}});
        // Three address lines, the first of the 35 characters a line keeps.
        Insert(src, "Student",
               {{"Code", "A" + n}, {"SeqNo", i + 1}, {"GYear", 0}, {"IcNo", pupils[i]}, {"Name", sign + "NUR AISYAH BINTI AHMAD " + n},
                {"BCert", "BC88100" + n}, {"BDate", QDate(2016, i + 1, 10 + i)}, {"RegNo", "R2022/0" + n},
                {"HAddr1", "NO 1" + n + " JALAN SUNGAI BULOH JAYA 3/10A"},
                {"HAddr2", i == 3 ? "" : "TAMAN SUNGAI BULOH PERDANA FASA 2"}, {"HAddr3", "47000 SUNGAI BULOH SELANGOR"},
                {"PosCod", "47000"}, {"State", "10"}, {"HTel", "03-6156789"}, {"Class", i % 2 ? "4B" : "4M"},
                {"Sex", i % 2 ? "M" : "F"}, {"Race", "M"}, {"Religion", "I"}, {"Nation", "WARGANEGARA"},
                {"Country", "MYS"}, {"Income", 5300.0 + i}, {"DistceKM", 3.0 + i}, {"GuardType", i % 2 ? "M" : "F"},
                {"GIcNo", i % 2 ? mother : father}, {"FIcNo", father}, {"MIcNo", mother}, {"ChildNo", 2 + i},
                {"Yatim", i == 3 ? 1 : 0}, {"OKU", i == 2 ? 1 : 0}, {"OKUCard", i == 2 ? "OKU12345" : ""},
                {"OKUCat", i == 2 ? "02" : ""}, {"Behaviour", "A"}, {"BloodType", "O+"}, {"JobType", "05"},
                {"HealthRem", "P01"}, {"Transport", "K03"}, {"Hos_Type", "H"}, {"Hos_Name", "ASRAMA DESA"},
                {"Hos_Addr", "JALAN ASRAMA, 47000 SUNGAI BULOH"}, {"UPSRNo", "UP" + n}, {"ExC1", "U01"},
                {"ExC2", "K02"}, {"ExC3", "S03"}, {"ExC1P", "P1"}, {"ExC2P", "P2"}, {"ExC3P", "P3"}, {"ExC1C", "1"},
                {"ExC2C", "2"}, {"ExC3C", "3"}, {"DutyC1", "D01"}, {"DutyC2", "D02"}});
        Insert(src, "SuppTrx", {{"StuID", "A" + n}, {"SuppID", "RMT"}, {"SRP", 1}, {"SR1", 0}, {"SR2", i % 2}, {"SR3", 1},
                                {"SR4", 0}, {"SR5", 0}, {"SR6", 0}});
      }
      for (const QString& ic : pupils) {
        students[ic] = Row(src, "SELECT %1 FROM Student WHERE IcNo = ?", stuColumns, ic);
        QVERIFY(!students[ic].isEmpty());
        QCOMPARE(students[ic]["HAddr1"].toString().size(), 35);
      }
      QSqlQuery q = src.Execute("SELECT IcNo FROM Parent");
      while (q.next()) parents[q.value(0).toString()] = Row(src, "SELECT %1 FROM Parent WHERE IcNo = ?", parentColumns, q.value(0));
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
    prepare(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemImportCriteria c{"4A", "4Z", "S0100"};
    const THemPreview p = import.Preview(c);
    QCOMPARE(p.New, 4);
    QCOMPARE(import.Run(c), 4);
    QCOMPARE(import.AddressNotes(), QStringList{});
    for (const QString& ic : pupils) {
      const QVariantMap got = Row(db, "SELECT %1 FROM Student WHERE IcNo = ?", stuColumns, ic);
      for (const QString& col : stuColumns)
        QVERIFY2(got.value(col) == students[ic].value(col) ||
                     (got.value(col).metaType().id() != QMetaType::QString && got.value(col).toDouble() == students[ic].value(col).toDouble() &&
                      !got.value(col).isNull()),
                 qPrintable(QString("%1 %2: %3 for %4").arg(ic, col, got.value(col).toString(), students[ic].value(col).toString())));
    }
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent"), parents.size());
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
      const QVariantMap got = Row(db, "SELECT %1 FROM Parent WHERE IcNo = ?", parentColumns, it.key());
      for (const QString& col : parentColumns)
        QVERIFY2(got.value(col).toString() == it.value().value(col).toString(),
                 qPrintable(QString("%1 %2: %3 for %4").arg(it.key(), col, got.value(col).toString(), it.value().value(col).toString())));
    }
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx WHERE SuppID = 'RMT' AND SRP = 1 AND SR3 = 1"), 4);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM SuppTrx WHERE SR2 = 1"), 2);
  }

  // Our own HEM export of pupils whose address lines hold commas, and of a pupil without an IC,
  // read into HEM and imported into a new school: every line comes back in its own line, the
  // birth-certificate number HEM keys such a pupil by stays out of his IC, the day he entered the
  // school, a duty left empty (HEM's "P00") and the father's race and religion come back.
  void ownExportCommasInsideLinesAndNoIc() {
    struct Pupil {
      const char *name, *ic, *cert, *addr1, *addr2, *addr3;
    };
    // What the school holds; the lines come back as they are but for a comma inside a line
    // without a blank after it, which comes back with one.
    const QList<Pupil> pupils{
        {"AMINAH BINTI ALI", "160101-01-1001", "BC100001", "NO 1, JALAN MUTIARA 7", "TAMAN MUTIARA", ""},
        {"PATRICK O'BRIEN", "160101-01-1002", "BC100002", "NO 12, JALAN SETIA 5/1", "TAMAN SETIA INDAH",
         "81100 JOHOR BAHRU, JOHOR"},
        {"LIM AH KOW", "160101-01-1003", "BC100003", "LOT 5, KAMPUNG BARU", "", ""},
        {"RAJU A/L MUTHU", "160101-01-1004", "BC100004", "NO 8", "JALAN 9", "31400 IPOH, PERAK"},
        {"SITI BINTI OMAR", "160101-01-1005", "BC100005", "NO 3", "JALAN 4", "TAMAN X"},
        {"TAN MEI LING", "", "BC100006", "NO 6, LORONG 2, JALAN 3", "TAMAN A, FASA 2", "43000 KAJANG, SELANGOR"},
        {"WONG KAH WAI", "160101-01-1007", "BC100007", "NO 7,JALAN 4", "TAMAN Y", ""},
        // An empty line keeps its place, before or between lines with text.
        {"=ALI BIN ABU BAKAR", "160101-01-1008", "BC100008", "NO 8", "", "31400 IPOH, PERAK"},
        {"-NOR HAYATI", "160101-01-1009", "BC100009", "", "JALAN 9", "TAMAN Z"},
        {"@HANA", "160101-01-1010", "BC100010", "", "", "KAMPUNG PADANG"},
        {"+LEE CHONG", "160101-01-1011", "BC100011", "NO 11, LORONG 1", "", "TAMAN W"}};
    QTemporaryDir files;
    QStringList header;
    {
      qvtest::School source;
      QVERIFY2(source.Create(QStringLiteral("source.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
      DbConnection& src = *source.main->db;
      PrepareTarget(src);
      Insert(src, "Parent", {{"IcNo", "800101-01-2001"}, {"Name", "=ALI BIN ABU"}, {"Relation", "F"}, {"Race", "C"},
                             {"Religion", "B"}, {"EpAddr1", "LOT 5, JALAN INDUSTRI"}, {"EpAddr2", ""},
                             {"EpAddr3", "KAWASAN PERINDUSTRIAN"}});
      for (int i = 0; i < pupils.size(); ++i)
        Insert(src, "Student",
               {{"Code", QString("A%1").arg(i + 1)}, {"SeqNo", i + 1}, {"GYear", 0}, {"Class", "4M"}, {"Sex", "F"},
                {"Name", pupils[i].name}, {"IcNo", pupils[i].ic}, {"BCert", pupils[i].cert}, {"HAddr1", pupils[i].addr1},
                {"HAddr2", pupils[i].addr2}, {"HAddr3", pupils[i].addr3}, {"FIcNo", i == 0 ? "800101-01-2001" : ""},
                {"RegDate", QDate(2021, 1, 4 + i)}, {"DutyC1", i == 0 ? "D01" : ""}});
      THemFiles hem(src);
      hem.Build(ReadEx2TxtSelection(src, TEx2TxtSelection{"4A", "4Z", false, {}}), {});
      hem.Write(files.path(), QStringConverter::Utf8);
      header = Lines(files.filePath("TMURID.TXT"))[0].split(u',');
    }
    CreateHemTables(header);
    Load(files.filePath("TMURID.TXT"), "TMurid", 96);
    qvtest::School target;
    QVERIFY2(target.Create(QStringLiteral("target.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *target.main->db;
    PrepareTarget(db);
    // A new school without semester dates: the pupils keep the day HEM says they entered, and the
    // clerk is not told of a starting date none of them got.
    db.ExecuteNonQuery("UPDATE SysConfig SET StDate1 = NULL");
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), int(pupils.size()));
    QCOMPARE(import.AddressNotes(), QStringList{});
    QCOMPARE(import.RegDateNote(), QString());
    for (int i = 0; i < pupils.size(); ++i) {
      const Pupil& p = pupils[i];
      const QVariantMap got = Row(db, "SELECT %1 FROM Student WHERE Name = ?",
                                  {"IcNo", "BCert", "HAddr1", "HAddr2", "HAddr3", "RegDate", "DutyC1", "DutyC2"}, QString(p.name));
      const QString addr1 = QString(p.addr1).replace(",J", ", J");
      QCOMPARE(got, (QVariantMap{{"IcNo", p.ic}, {"BCert", p.cert}, {"HAddr1", addr1}, {"HAddr2", p.addr2}, {"HAddr3", p.addr3},
                                 {"RegDate", QDate(2021, 1, 4 + i)}, {"DutyC1", i == 0 ? "D01" : ""}, {"DutyC2", ""}}));
    }
    QCOMPARE(Row(db, "SELECT %1 FROM Parent WHERE IcNo = ?", {"Name", "EpAddr1", "EpAddr2", "EpAddr3", "Race", "Religion"},
                 "800101-01-2001"),
             (QVariantMap{{"Name", "=ALI BIN ABU"}, {"EpAddr1", "LOT 5, JALAN INDUSTRI"}, {"EpAddr2", ""},
                          {"EpAddr3", "KAWASAN PERINDUSTRIAN"}, {"Race", "C"}, {"Religion", "B"}}));
    // Imported again, the pupil without an IC is the one the school holds, found by his number.
    init();
    THemImport again(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    const THemPreview p = again.Preview({"4A", "4Z", "S0200"});
    QCOMPARE(p.New, 0);
    QCOMPARE(p.Differ, 0);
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
    QCOMPARE(db.Scalar("SELECT HAddr2 FROM Student WHERE Name = 'BETA'").toString(), QString("IPOH, PERAK"));
    QCOMPARE(db.Scalar("SELECT HAddr3 FROM Student WHERE Name = 'BETA'").toString(), QString("MALAYSIA"));
  }

  // A HEM class name whose letter names no open class of the school: the pupil is not added (he
  // would stand on no class list), and the clerk is told his class; a known class gives no note.
  void unknownClassIsTold() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina"});
    AddMurid({{"NoKP", "K1"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Mawar"}, {"KodJantina", "L"}});
    AddMurid({{"NoKP", "K2"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4 Kenanga"}, {"KodJantina", "P"}});
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    THemImport import(db, OpenHemDataSource(kImport), qvtest::SupervisorSession());
    QCOMPARE(import.Preview({"4A", "4Z", "S0100"}).NoClass, QStringList{"K2 BETA in 4K (HEM: D4 4 Kenanga)"});
    QCOMPARE(import.Run({"4A", "4Z", "S0100"}), 1);
    QCOMPARE(import.UnknownClassNotes(),
             QStringList{"Not added, as the school has no class of theirs (open the class, or mend the class in HEM, and "
                         "import again): K2 BETA in 4K (HEM: D4 4 Kenanga)."});
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE Class = '4K' OR IcNo = 'K2'"), 0);
    QCOMPARE(import.NewCodes(), QStringList{"S0100"});
  }

  // The clerk's import of a HEM file with a pupil of 4C into a school of 4A, 4B and 5A, rows
  // repeating a pupil (the pupil of 4C too) and a pupil the school holds: the question names the
  // pupil of 4C and his class before anything is stored, he and his father are not added, and the
  // summary's counts are the question's.
  void classNotOfTheSchoolInTheWindow() {
    CreateHemTables({"NoKP", "Nama", "KodTingkatan/Tahun", "NamaKelas", "KodJantina", "NoKPBapa", "NamaBapa"});
    AddMurid({{"NoKP", "160101-01-0001"}, {"Nama", "ALFA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4A"},
              {"KodJantina", "L"}, {"NoKPBapa", "800101-01-0001"}, {"NamaBapa", "BAPA ALFA"}});
    AddMurid({{"NoKP", "160101-01-0002"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4C"},
              {"KodJantina", "P"}, {"NoKPBapa", "800101-01-0002"}, {"NamaBapa", "BAPA BETA"}});
    AddMurid({{"NoKP", "160101-01-0003"}, {"Nama", "GAMA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4B"}, {"KodJantina", "L"}});
    AddMurid({{"NoKP", "160101-01-0003"}, {"Nama", "GAMA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4B"}, {"KodJantina", "L"}});
    AddMurid({{"NoKP", "160101-01-0002"}, {"Nama", "BETA"}, {"KodTingkatan/Tahun", "D4"}, {"NamaKelas", "4C"}, {"KodJantina", "P"}});
    AddMurid({{"NoKP", "150101-01-0004"}, {"Nama", "DELTA"}, {"KodTingkatan/Tahun", "D5"}, {"NamaKelas", "5A"}, {"KodJantina", "L"}});
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("school.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    PrepareTarget(db);
    db.ExecuteNonQuery("DELETE FROM Class WHERE Code = '4M'");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4A', '4 A', '4', 1, 0)");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5A', '5 A', '5', 1, 0)");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, IcNo) "
                       "VALUES ('S0001', 'DELTA', '5A', 1, 0, 'M', '150101-01-0004')");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2Txt*>(menu.Open("frmEx2Txt"));
    QVERIFY(w);
    w->findChild<TCodeRange*>()->SetRange("4A", "5A");
    w->findChild<QLineEdit*>("edtNewStuID")->setText("E0001");
    w->findChild<QPushButton*>("btnImport")->click();
    QCOMPARE(school.msgs->errors, QStringList());
    QCOMPARE(school.msgs->others.value(0),
             QString("Import HEM from Class 4A to 5A ? ( ORDER BY Name )\n"
                     "HEM holds 4 pupils of these classes: 2 new, 1 already in the school (by IC or birth certificate "
                     "number), 0 of them with data that differ from the school's, 1 of a class the school does not "
                     "have.\n"
                     "Not added, as the school has no class of theirs (open the class, or mend the class in HEM, and "
                     "import again): 160101-01-0002 BETA in 4C (HEM: D4 4C).\n"
                     "2 rows of HEM repeat a pupil of an earlier row: he is added once."));
    QCOMPARE(school.msgs->others.value(1),
             QString("Import completed !\nPupils added: 2 (E0001, E0002).\n"
                     "Pupils already in the school brought up to HEM's data: 0.\n"
                     "Pupils already in the school left as they were: 1.\n"
                     "2 rows of HEM repeated a pupil of an earlier row: he was added once.\n"
                     "Parents added: 1.\n"
                     "Not added, as the school has no class of theirs (open the class, or mend the class in HEM, and "
                     "import again): 160101-01-0002 BETA in 4C (HEM: D4 4C)."));
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE Class = '4C' OR IcNo = '160101-01-0002'"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Parent WHERE IcNo = '800101-01-0002'"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM Student WHERE Code IN ('E0001', 'E0002') AND Class IN ('4A', '4B')"), 2);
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
