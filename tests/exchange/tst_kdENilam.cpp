// The E-Nilam files on a real school database: the three files of a seeded school byte for byte
// (header, 52 columns, the three empty values closing every data line, CR LF), the months' books
// under the page rule with library loans up to the last afternoon of a month, the earlier years,
// a standard without settings passed over by the reading build; the activity boxes; the selection's
// refusals; a file that cannot be replaced is reported with the files left behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/kdENilam.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A TPERI data line: the texts, then the twelve months' Malay, English, Chinese books and the
// earlier years' three totals (39 numbers), then the three closing empty values.
QByteArray PeriLine(const QStringList& texts, const QList<int>& numbers) {
  QStringList v;
  for (const QString& t : texts) v << u'"' + t + u'"';
  for (int n : numbers) v << QString::number(n);
  return (v.join(u',') + QStringLiteral(",\"\",\"\",\"\"\r\n")).toUtf8();
}

QList<int> Months(const QList<std::pair<int, QList<int>>>& filled, const QList<int>& before) {
  QList<int> out(36, 0);
  for (const auto& [month, books] : filled)
    for (int i = 0; i < 3; ++i) out[(month - 1) * 3 + i] = books[i];
  return out + before;
}

QString Refusal(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}
}  // namespace

class tst_kdENilam : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection* db_ = nullptr;

  void Exec(const QString& sql, const QVariantList& params = {}) { db_->ExecuteNonQuery(sql, params); }

  TENilamRequest Request(const QString& folder) const {
    TENilamRequest r;
    r.FromClass = QStringLiteral("2A");
    r.ToClass = QStringLiteral("4B");
    r.Folder = folder;
    r.Activities = {QStringLiteral("BC"), QStringLiteral("BB"), QStringLiteral("BC"), QStringLiteral("PB")};
    r.Place = {QStringLiteral("12"), QStringLiteral("Sabah"), QStringLiteral("PKG01 Kota Kinabalu")};
    r.SchoolName = QStringLiteral("SK Taman \"Ria\"");
    r.SchoolCode = QStringLiteral("XBA1234");
    r.WorkYear = 2025;
    return r;
  }

 private Q_SLOTS:
  void initTestCase();
  void seededSchool();
  void activityBoxes_data();
  void activityBoxes();
  void selection();
  void failedReplaceReported();
  void noReadingSettingsWritesNothing();
};

// Standard 3 counts pages (100 a book) and loans; standards 2 and 4 have no settings.
void tst_kdENilam::initTestCase() {
  QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
  db_ = school_.main->db;
  Exec(QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot, ImpLib) VALUES ('3', 1, 100, 1)"));
  const QString stu = QStringLiteral(
      "INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, IcNo, BCert) VALUES (?,?,?,?,?,0,?,?)");
  Exec(stu, {"S01", "Aminah", "3A", "F", 1, "", "BC001"});
  Exec(stu, {"S02", "Bala", "3A", "M", 2, "050202120002", "BC002"});
  Exec(stu, {"S11", "Farid", "4B", "M", 1, "IC11", ""});
  Exec(stu, {"S21", "Hamid", "2A", "M", 1, "IC21", ""});  // standard 2 has no settings either, and comes first
  Exec(stu, {"S12", "Gani", "4B", "M", 2, "IC12", ""});
  Exec(QStringLiteral("UPDATE Student SET QDate=? WHERE Code='S12'"), {QDate(2025, 2, 1)});  // left
  const QString read = QStringLiteral(
      "INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk, Ing_Bk, Chi_Bk, Oth_Bk) VALUES ('3A',?,?,?,?,?,?,9)");
  Exec(read, {"25031", 1, "S01", 150, 100, 0});
  Exec(read, {"25032", 1, "S01", 100, 0, 0});   // March: 250 Malay pages, 2 books
  Exec(read, {"25125", 1, "S01", 0, 0, 300});   // December's fifth week
  Exec(read, {"24031", 1, "S01", 900, 0, 0});   // another year's March
  Exec(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Mal_Bk, Ing_Bk, Chi_Bk) VALUES ('S01', 2024, '2A', 300, 50, 0)"));
  const QString book = QStringLiteral("INSERT INTO Book (Code, Language, PageNo) VALUES (?,?,?)");
  Exec(book, {"E1", "E", 50});
  Exec(book, {"E2", "E", 60});
  Exec(book, {"M1", "M", 200});
  Exec(book, {"O1", "O", 500});
  const QString lend = QStringLiteral("INSERT INTO BkTrx (StuID, BookID, DateOut, TrxType) VALUES (?,?,?,?)");
  Exec(lend, {"S02", "E1", QDateTime(QDate(2025, 4, 10), QTime(9, 0)), "S"});
  Exec(lend, {"S02", "E2", QDateTime(QDate(2025, 4, 30), QTime(15, 0)), "S"});  // April's last afternoon
  Exec(lend, {"S02", "O1", QDateTime(QDate(2025, 4, 11), QTime(9, 0)), "S"});   // a language not counted
  Exec(lend, {"S02", "M1", QDateTime(QDate(2025, 5, 2), QTime(9, 0)), "T"});    // not a student's loan
  Exec(lend, {"S01", "M1", QDateTime(QDate(2024, 12, 31), QTime(15, 0)), "S"});  // before the year
  const QString rk = QStringLiteral(
      "INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) VALUES ('T01',?,?,?,?,?,?,?)");
  Exec(rk, {QDate(2025, 6, 1), "XX", 1, "3A", "S01", 3, 1});
  Exec(rk, {QDate(2025, 3, 5), "BC", 1, "3A", "S01", 5, 2});
  Exec(rk, {QDate(2025, 2, 1), "BB", 1, "3A", "S02", 4, 1});
  Exec(rk, {QDate(2024, 12, 31), "BC", 1, "3A", "S02", 4, 1});  // last year
  Exec(rk, {QDate(2025, 4, 1), "PB", 1, "4B", "S11", 2, 3});
  Exec(rk, {QDate(2025, 4, 2), "PB", 1, "4B", "S12", 2, 3});  // left the school
}

void tst_kdENilam::seededSchool() {
  QTemporaryDir dir;
  // An earlier export's files are replaced.
  for (const char* old : {"TPERI.TXT", "TJD.TXT", "TRPEM.TXT"}) {
    QFile f(dir.filePath(QLatin1String(old)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
  }
  const TENilamResult r = ExportENilamFiles(*db_, Request(dir.path()));
  QCOMPARE(r.Students, 4);  // selected, Hamid too
  // The clerk is told which standards sent no reading (Hamid's 2 and Farid's 4).
  QCOMPARE(r.StandardsWithoutSettings, (QStringList{"2", "4"}));
  QCOMPARE(r.StudentsLeftOut, 2);
  QVERIFY2(r.Message().startsWith(QStringLiteral("Export completed !\nStandard 2, 4 has no reading settings: its 2 student(s)")),
           qPrintable(r.Message()));
  QCOMPARE(r.Files, (QStringList{dir.filePath("TPERI.TXT"), dir.filePath("TJD.TXT"), dir.filePath("TRPEM.TXT")}));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"TJD.TXT", "TPERI.TXT", "TRPEM.TXT"}));

  QStringList header{"Tahun", "KELAS", "pspn", "pspnama", "pkg", "Sekolah", "SekID", "Nama", "LP", "AGAMA", "TLAHIR", "SBKP",
                     "TempatLahir"};
  for (const char* m : {"JAN", "FEB", "MAC", "APRIL", "MEI", "JUN", "JUL", "OGOS", "SEPT", "OKT", "NOV", "DIS"})
    for (const char* l : {"BM", "BI", "BC"}) header << QLatin1String(l) + QLatin1String(m);
  header << "BM" << "BI" << "BC";
  QCOMPARE(header.size(), 52);
  const QStringList fixed{"12", "Sabah", "PKG01 Kota Kinabalu", "SK Taman \"\"Ria\"\"", "XBA1234"};
  QByteArray peri = (header.join(u',') + QStringLiteral("\r\n")).toUtf8();
  // Aminah: March 250 Malay and 100 English pages, December 300 Chinese; earlier years 300 Malay
  // and 50 English pages, and a 200-page Malay loan of the last afternoon of the year before.
  peri += PeriLine(QStringList{"D3", "A"} + fixed + QStringList{"Aminah", "P", "", "", "BC001", ""},
                   Months({{3, {2, 1, 0}}, {12, {0, 0, 3}}}, {5, 0, 0}));
  // Bala: two English loans in April, 110 pages (the last one on the 30th at 15:00).
  peri += PeriLine(QStringList{"D3", "A"} + fixed + QStringList{"Bala", "L", "", "", "050202120002", ""},
                   Months({{4, {0, 1, 0}}}, {0, 0, 0}));
  // Hamid's and Farid's standards have no settings: they send no reading, the others do.
  QCOMPARE(ReadFileBytes(dir.filePath("TPERI.TXT")), peri);

  QCOMPARE(ReadFileBytes(dir.filePath("TJD.TXT")), QByteArray("SekID,SBKP,BM,BI,BC\r\n"
                                                       "\"XBA1234\",\"BC001\",5,0,0,\"\",\"\",\"\"\r\n"
                                                       "\"XBA1234\",\"050202120002\",0,0,0,\"\",\"\",\"\"\r\n"));
  // Every selected student's sessions of the year; "BC" is in two boxes, the later ("03") wins.
  QCOMPARE(ReadFileBytes(dir.filePath("TRPEM.TXT")),
           QByteArray("SekID,NOSBKP,Tarikh,KODAKTIVITI,sesi,PENDENGAR\r\n"
                      "\"XBA1234\",\"BC001\",05/03/2025,\"03\",2,5,\"\",\"\",\"\"\r\n"
                      "\"XBA1234\",\"BC001\",01/06/2025,\"\",0,0,\"\",\"\",\"\"\r\n"
                      "\"XBA1234\",\"050202120002\",01/02/2025,\"02\",1,4,\"\",\"\",\"\"\r\n"
                      "\"XBA1234\",\"IC11\",01/04/2025,\"04\",3,2,\"\",\"\",\"\"\r\n"));
}

void tst_kdENilam::activityBoxes_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QString>("activity");
  QTest::addColumn<QString>("code");
  QTest::newRow("story") << QStringList{"A1", "A2", "A3", "A4"} << "A1" << "01";
  QTest::newRow("borrow") << QStringList{"A1", "A2", "A3", "A4"} << "A4" << "04";
  QTest::newRow("in no box") << QStringList{"A1", "A2", "A3", "A4"} << "A9" << "";
  QTest::newRow("the later box wins") << QStringList{"A1", "A2", "A2", "A4"} << "A2" << "03";
  QTest::newRow("empty boxes: an empty activity") << QStringList{"", "", "", ""} << "" << "04";
  QTest::newRow("empty boxes: a code") << QStringList{"", "", "", ""} << "A1" << "";
}

void tst_kdENilam::activityBoxes() {
  QFETCH(QStringList, boxes);
  QFETCH(QString, activity);
  QFETCH(QString, code);
  const TENilamActivities a{boxes[0], boxes[1], boxes[2], boxes[3]};
  QCOMPARE(a.FileCode(activity), code);
}

// The selection's refusals write nothing; picked students come in class and seat order.
void tst_kdENilam::selection() {
  QTemporaryDir dir;
  TENilamRequest r = Request(dir.path());
  r.FromClass.clear();
  QCOMPARE(Refusal([&] { ExportENilamFiles(*db_, r); }), QStringLiteral("Starting Class Cannot Be Blank !"));
  r.FromClass = QStringLiteral("5A");
  QCOMPARE(Refusal([&] { ExportENilamFiles(*db_, r); }), QStringLiteral("Invalid Range For Class"));
  r.FromClass = r.ToClass = QStringLiteral("5A");
  QCOMPARE(Refusal([&] { ExportENilamFiles(*db_, r); }), QStringLiteral("No record to export !"));
  r.Picked = true;
  QCOMPARE(Refusal([&] { ExportENilamFiles(*db_, r); }), QStringLiteral("No Record to print !!!"));
  QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  r.StudentCodes = {QStringLiteral("S11"), QStringLiteral("S12"), QStringLiteral("S02"), QStringLiteral("O'NEIL")};
  TENilamFiles files(*db_);
  QList<QString> codes;
  for (const TENilamStudent& s : files.Select(r)) codes << s.Code;
  QCOMPARE(codes, (QList<QString>{"S02", "S11"}));
}

// TJD.TXT cannot be replaced (a folder holds its name): TPERI.TXT is new, the others stay under
// their ".csv" names and the message names them.
void tst_kdENilam::failedReplaceReported() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("TJD.TXT/keep")));
  const QString message = Refusal([&] { ExportENilamFiles(*db_, Request(dir.path())); });
  QVERIFY2(message.startsWith(QStringLiteral("Cannot replace ")) && message.contains(QStringLiteral("TJD.TXT.")), qPrintable(message));
  QVERIFY2(message.contains(QStringLiteral("TJD.csv\n")) && message.contains(QStringLiteral("TRPEM.csv")), qPrintable(message));
  QVERIFY(QFile::exists(dir.filePath("TPERI.TXT")));
  QVERIFY(QFile::exists(dir.filePath("TJD.csv")));
  QVERIFY(QFile::exists(dir.filePath("TRPEM.csv")));
  QVERIFY(!QFile::exists(dir.filePath("TRPEM.TXT")));
}

// A selection none of whose standards has reading settings would send files without a student:
// nothing is written (an earlier export's files stay) and the clerk is told where to set them up.
void tst_kdENilam::noReadingSettingsWritesNothing() {
  QTemporaryDir dir;
  QFile old(dir.filePath(QStringLiteral("TPERI.TXT")));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("earlier\r\n");
  old.close();
  TENilamRequest r = Request(dir.path());
  r.FromClass = QStringLiteral("4A");
  const QString message = Refusal([&] { ExportENilamFiles(*db_, r); });
  QVERIFY2(message.startsWith(QStringLiteral("Standard 4 has no reading settings")) && message.contains(QStringLiteral("Nilam Maintenance")),
           qPrintable(message));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"TPERI.TXT"});
  QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("TPERI.TXT"))), QByteArray("earlier\r\n"));
}

QV_REGISTER_TEST(tst_kdENilam)
#include "tst_kdENilam.moc"
