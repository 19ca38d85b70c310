// The HEM student files: the columns of a student with his father and mother, the aid and
// dependant files, the files as written (header, three trailing values, quotes doubled, missing
// dates empty, CR LF, the encoding setting), replacing an earlier export, a rename that fails,
// and the selection of students by class range or by picked codes (bound, any text).
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Ex2TxtData.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "tests/exchange/ExchangeFiles.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace exchangetest;

// Follows a few students through the whole export: ReadEx2TxtSelection picks the student records,
// THemFiles::Build turns them into three in-memory tables (students, aid, dependants), and Write
// puts these on disk as text files. initTestCase runs once, before the tests, and its rows serve
// them all; the expected values below trace back to those rows. The tests check the chain in
// stages: the selection and its refusals, the columns in memory, the bytes of the files, and a
// write that stops halfway.
class tst_Ex2TxtData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Borrowed from school_ and null until initTestCase has created the school.
  DbConnection* db_ = nullptr;

  void Exec(const QString& sql, const QVariantList& params = {}) { db_->ExecuteNonQuery(sql, params); }
  // MultiSel is left alone, so the class range decides and not a list of codes.
  static TEx2TxtSelection Classes(const QString& from, const QString& to) {
    TEx2TxtSelection s;
    s.FromClass = from;
    s.ToClass = to;
    return s;
  }
  // The main-file row of a student (by NoKP).
  static bool Find(Dataset& t, const QString& noKp) {
    // On success the cursor stays on the row found, and V reads from there. A Find therefore has
    // to come before the checks on a student, and a new one before those on the next.
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldValue(QStringLiteral("NoKP")).toString() == noKp) return true;
    return false;
  }
  // A null field comes back as an empty text, so where the difference matters a test asks IsNull
  // instead.
  static QString V(Dataset& t, const char* field) { return t.FieldValue(QLatin1String(field)).toString(); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    db_ = school_.main->db;
    // Emptied so that the record counts in the tests depend on the rows below and on nothing the
    // new database came with.
    for (const char* t : {"Company", "Class", "Student", "Parent", "Race", "Religion", "Nation", "GuardSta", "Relation",
                          "HosType", "SuppTrx", "DepdTrx", "StuRank1", "StuRank2"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // The blanks around the number must not reach KodSek, which is expected as "ABC1234".
    Exec("INSERT INTO Company (Roc_No, Name) VALUES (' ABC1234 ', 'SAMPLE SCHOOL')");
    Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('4B', 'Empat Bestari Cemerlang', '4', 0)");
    Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('5A', 'Lima A', '5', 0)");
    // In these lookup tables the school's own code and the SMM value differ ('C' against '0201'),
    // so a column filled from the wrong one shows up.
    Exec("INSERT INTO Race (Code, Description, SMM) VALUES ('C', 'CINA', '0201')");
    Exec("INSERT INTO Religion (Code, Description, SMM) VALUES ('B', 'BUDDHA', '03')");
    Exec("INSERT INTO Nation (Nation, SMM) VALUES ('WARGANEGARA', '1')");
    // GuardSta and Relation share the code M but give 02 and 12, which reveals a lookup in the
    // wrong table.
    Exec("INSERT INTO GuardSta (Code, Description, SMM) VALUES ('M', 'IBU', '02')");
    Exec("INSERT INTO Relation (Code, Description, SMM) VALUES ('M', 'IBU', '12')");
    Exec("INSERT INTO HosType (Code, Description, SMM) VALUES ('A', 'ASRAMA', '07')");
    const QString parent = QStringLiteral(
        "INSERT INTO Parent (IcNo, Name, Race, Religion, Nation, PStatus, Income, Occup, Tanggn, HPhone, EpAddr1, EpAddr2, "
        "EpAddr3) VALUES (?, ?, 'C', 'B', 'WARGANEGARA', ?, ?, ?, ?, ?, ?, ?, ?)");
    // Three cases for the job code: F1 has no income and status 01, so X01 replaces his K12; M1
    // has an income and keeps K20; F2 has no income and status 02, which gives X00. F1's employer
    // address also has blanks to trim and an empty last part to drop.
    Exec(parent, {"F1", "FATHER ONE", "01", 0, "K12", 0, "0111", " JALAN 1 ", "TAMAN", ""});
    Exec(parent, {"M1", "MOTHER ONE", "01", 2500.5, "K20", 3, "0122", "", "", ""});
    Exec(parent, {"F2", "FATHER TWO", "02", 0, "K12", 2, "0133", "", "", ""});
    const QString stu = QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, Race, Religion, Nation, IcNo, BCert, RegNo, BDate, "
        "FIcNo, MIcNo, GIcNo, GuardType, DistceKM, DutyC1, OKU, OKUCard, Hos_Type, RegDate) "
        "VALUES (?, ?, ?, ?, 0, ?, 'C', 'B', 'WARGANEGARA', ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?, ?, 'OKU9', 'A', ?)");
    // A null value that still carries the date type, so that it is bound as NULL and not as some
    // date.
    const QVariant noDate(QMetaType(QMetaType::QDate));
    // IcNo, RegNo and DutyC1 are empty to bring out their replacements: BC123, S0001 and P00. His
    // guardian is his mother M1, hence her mobile number 0122 in the student's row.
    Exec(stu, {"S0001", "ALI \"BOY\" \\ ABU", "4B", 1, "M", "", "BC123", "", noDate, "F1", "M1", "M1", 2.5, "", 0,
               QDate(2020, 1, 2)});
    // The É takes a different number of bytes in UTF-8 and in Latin-1, which the file test relies
    // on.
    Exec(stu, {"S0002", "CHONG É", "4B", 2, "F", "IC2", "BC2", "R2", QDate(2015, 3, 4), "F2", "", "", 3.5, "P07", 1,
               noDate});
    // No Parent row is stored under NOBODY.
    Exec(stu, {"S0003", "LOST FATHER", "5A", 1, "F", "IC3", "", "R3", noDate, "NOBODY", "", "", 0, "", 0, noDate});
    Exec("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, QDate) VALUES ('S0009', 'GONE', '4B', 3, 0, 'M', "
         "'2024-01-01')");
    // SR3 is set among the SR columns and SR1 is not, so values shifted by a column would be
    // noticed.
    Exec("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2, SR3, SR4, SR5, SR6) VALUES ('S0001', 'B01', 1, 0, 0, 1, 0, 0, 0)");
    Exec("INSERT INTO DepdTrx (StuID, DepdIC, DepdName, DepdAge, DepdStd, DepdRel, SchName, Amount) "
         "VALUES ('S0001', 'D1', 'ADIK', 9, 'D3', '05', 'SK SATU', 150.25)");
    Exec("INSERT INTO StuRank1 (StuID, Mark) VALUES ('S0002', 81.5)");
  }

  void selection() {
    const QList<QSqlRecord> all = ReadEx2TxtSelection(*db_, Classes("4B", "5A"));
    QStringList codes;
    for (const QSqlRecord& r : all) codes << r.value("Code").toString();
    QCOMPARE(codes, QStringList({"S0001", "S0002", "S0003"}));  // the student who quit is not there

    // Picks in any order, twice over and with a quote, are bound values; class and seat order.
    TEx2TxtSelection pick;
    pick.MultiSel = true;
    // Put into the SQL as text, the entry with "OR 1=1" could bring in every student. S0009 has a
    // leaving date and stays out even when picked by code, and S0003 comes back once although it
    // is listed twice.
    pick.Codes = {"S0003", "S0001", "S0003", "X' OR '1", "X') OR 1=1 --", "S0009"};
    codes.clear();
    for (const QSqlRecord& r : ReadEx2TxtSelection(*db_, pick)) codes << r.value("Code").toString();
    QCOMPARE(codes, QStringList({"S0001", "S0003"}));

    struct Case {
      TEx2TxtSelection sel;
      QString message;
    };
    TEx2TxtSelection none;
    none.MultiSel = true;
    // A blank start, a range that runs backwards, and picking switched on with no codes: each must
    // throw with its own message instead of returning an empty list.
    for (const Case& c : {Case{Classes("", "5A"), "Starting Class Cannot Be Blank !"},
                          Case{Classes("5A", "4B"), "Invalid Range For Class"}, Case{none, "No Record to print !!!"}}) {
      try {
        ReadEx2TxtSelection(*db_, c.sel);
        // Reached only when the call above did not throw.
        QFAIL("no error");
      } catch (const EQuorvelError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), c.message);
      }
    }
  }

  void hemColumns() {
    THemFiles files(*db_);
    THemFiles::TOptions o;
    o.WorkDate = QDate(2025, 6, 30);
    files.Build(ReadEx2TxtSelection(*db_, Classes("4B", "5A")), o);
    MemDataset& h = files.StuHem();
    QCOMPARE(h.FieldCount(), 96);
    QCOMPARE(h.RecordCount(), 3);

    // No IcNo: BCert identifies him in all three files; no RegNo: his code.
    QVERIFY(Find(h, "BC123"));
    QCOMPARE(V(h, "KodSek"), QString("ABC1234"));
    QCOMPARE(V(h, "NoPendaftaran"), QString("S0001"));
    QCOMPARE(V(h, "KodTingkatan/Tahun"), QString("D4"));
    QCOMPARE(V(h, "NamaKelas"), QString("4B"));
    QVERIFY(h.FieldByName("Tkhlahir").IsNull());
    QCOMPARE(V(h, "KodKaum"), QString("0201"));
    QCOMPARE(V(h, "KodAgama"), QString("03"));
    QCOMPARE(V(h, "KodStatusKewarganegaraan"), QString("1"));
    QCOMPARE(V(h, "KodPenjaga"), QString("02"));
    QCOMPARE(V(h, "KodHubungan"), QString("12"));
    QCOMPARE(V(h, "KodJenisAsrama"), QString("07"));
    QCOMPARE(V(h, "NoTelBimbitMurid"), QString("0122"));  // the guardian's mobile
    QCOMPARE(h.FieldValue("JarakKeSekolah").toInt(), 2);  // 2.5 to the even 2
    QCOMPARE(V(h, "KodKhidmat1"), QString("P00"));
    // The card number OKU9 is stored for him too, but with OKU at 0 it must not be written out.
    QCOMPARE(V(h, "StatusOKU"), QString("T"));
    QCOMPARE(V(h, "NoOKU"), QString());
    // A father without income and of status 01: X01 and 0; the mother's income and job.
    QCOMPARE(V(h, "KodKerjaBapa"), QString("X01"));
    QCOMPARE(h.FieldValue("PendapatanBapa").toDouble(), 0.0);
    QCOMPARE(V(h, "AlamatMajikanBapa"), QString("JALAN 1,TAMAN"));
    QCOMPARE(V(h, "KodKerjaIbu"), QString("K20"));
    QCOMPARE(h.FieldValue("PendapatanIbu").toDouble(), 2500.5);
    QCOMPARE(h.FieldValue("Tanggungan").toInt(), 3);  // the father's 0 gives way to the mother's
    QCOMPARE(h.FieldValue("TkhMasukSekolah").toDate(), QDate(2020, 1, 2));
    QCOMPARE(h.FieldValue("TkhKemaskini").toDate(), QDate(2025, 6, 30));

    QVERIFY(Find(h, "IC2"));
    QCOMPARE(V(h, "NoPendaftaran"), QString("R2"));
    // Both halves are needed: rounding half up would give 3 and 4, cutting off 2 and 3. Just
    // rounding to the even number gives 2 and 4.
    QCOMPARE(h.FieldValue("JarakKeSekolah").toInt(), 4);  // 3.5 to the even 4
    QCOMPARE(V(h, "KodKerjaBapa"), QString("X00"));       // status 02 keeps X00
    QCOMPARE(h.FieldValue("Tanggungan").toInt(), 2);
    QCOMPARE(V(h, "NamaIbu"), QString());
    QCOMPARE(V(h, "KodKerjaIbu"), QString("X00"));
    QCOMPARE(V(h, "StatusOKU"), QString("Y"));
    QCOMPARE(V(h, "NoOKU"), QString("OKU9"));
    // He has a mark in StuRank1 but no row in StuRank2, and the missing one counts as 0.
    QCOMPARE(h.FieldValue("PeperiksaanPenggal1").toDouble(), 81.5);
    QCOMPARE(h.FieldValue("PeperiksaanPenggal2").toDouble(), 0.0);

    // A father IC no Parent row holds: empty names, X00 and 0.
    QVERIFY(Find(h, "IC3"));
    QCOMPARE(V(h, "NamaBapa"), QString());
    // The student's record does hold NOBODY as the father's IC, so this column is filled from the
    // Parent row found and not from the student.
    QCOMPARE(V(h, "NoKPBapa"), QString());
    QCOMPARE(V(h, "KodKerjaBapa"), QString("X00"));
    QCOMPARE(h.FieldValue("Tanggungan").toInt(), 0);

    MemDataset& aid = files.StuTam();
    QCOMPARE(aid.RecordCount(), 1);
    aid.First();
    // The aid and dependant rows carry the same replacement identity as the main row, which is
    // what ties the three files together.
    QCOMPARE(V(aid, "NoKP"), QString("BC123"));
    QCOMPARE(V(aid, "KodJenisBantuanKPM"), QString("B01"));
    QCOMPARE(aid.FieldValue("SR3").toInt(), 1);
    QCOMPARE(aid.FieldValue("SR1").toInt(), 0);
    MemDataset& dep = files.StuTan();
    QCOMPARE(dep.RecordCount(), 1);
    dep.First();
    QCOMPARE(V(dep, "NoKP"), QString("BC123"));
    QCOMPARE(V(dep, "Nama"), QString("ADIK"));
    QCOMPARE(dep.FieldValue("Nilai").toDouble(), 150.25);

    // The other options keep their values; the class name now comes from CDesc instead of the
    // class code.
    o.ClassDesc = true;
    files.Build(ReadEx2TxtSelection(*db_, Classes("4B", "4B")), o);
    files.StuHem().First();
    QCOMPARE(V(files.StuHem(), "NamaKelas"), QString("Empat Best"));  // cut to its ten characters
  }

  void hemFiles() {
    QTemporaryDir dir;
    THemFiles files(*db_);
    files.Build(ReadEx2TxtSelection(*db_, Classes("4B", "5A")), {});
    files.Write(dir.path(), QStringConverter::Utf8);
    // Listing every file also proves that no working .csv file stays behind after a complete run.
    QStringList written = QDir(dir.path()).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, QStringList({"TBantu.TXT", "TMURID.TXT", "TTang.TXT"}));

    const QByteArray raw = Raw(dir.filePath("TMURID.TXT"));
    QVERIFY(raw.endsWith("\"\",\"\",\"\"\r\n"));
    // One header and three students. The equal count of bare line feeds on the next line means
    // that none stands without its carriage return.
    QCOMPARE(raw.count("\r\n"), 4);
    QCOMPARE(raw.count('\n'), 4);
    const QStringList lines = Lines(dir.filePath("TMURID.TXT"));
    // The column names are unquoted and hold no comma, so a plain split is enough here; the data
    // lines need CsvValues.
    QCOMPARE(lines[0].split(u',').size(), 96);
    QVERIFY(lines[0].startsWith("KodSek,NoKP,NoSijilLahir,NoPendaftaran,Nama,KodTingkatan/Tahun,"));
    const QStringList first = CsvValues(lines[1]);
    QCOMPARE(first.size(), 99);  // three empty values more than names
    QCOMPARE(first.mid(96), QStringList({"", "", ""}));
    QCOMPARE(first[4], QString("ALI \"BOY\" \\ ABU"));
    // Checked on the line as written, because CsvValues has already made the doubled quotes
    // single. The backslash is not escaped.
    QVERIFY(lines[1].contains("\"ALI \"\"BOY\"\" \\ ABU\""));
    QCOMPARE(first[8], QString());  // no birth date: empty, not 30/12/1899
    QCOMPARE(CsvValues(lines[2])[8], QString("04/03/2015"));
    QVERIFY(raw.contains("CHONG \xC3\x89"));  // UTF-8 unless told

    // A second export replaces the three files; with Latin-1 set, "É" is one byte.
    files.Build(ReadEx2TxtSelection(*db_, Classes("4B", "4B")), {});
    qv::settings::IniFile().WriteString("Exchange", "Encoding", "Latin-1");
    files.Write(dir.path(), ExchangeEncoding());
    // Erased at once, so that the setting does not carry over into later tests.
    qv::settings::IniFile().EraseSection("Exchange");
    QCOMPARE(ExchangeEncoding(), QStringConverter::Utf8);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    const QByteArray latin = Raw(dir.filePath("TMURID.TXT"));
    // The header and the two students of 4B. Four line ends would mean that rows of the first
    // Build or of the earlier file had survived.
    QCOMPARE(latin.count("\r\n"), 3);
    // The closing quote directly after C9 shows that É took a single byte.
    QVERIFY(latin.contains("CHONG \xC9\""));
  }

  // A final name that cannot be replaced stops the run and names what was left behind.
  void renameFails() {
    QTemporaryDir dir;
    // The folder is given a content of its own, so it is not an empty one that could simply be
    // removed.
    QVERIFY(QDir(dir.path()).mkpath("TTang.TXT/held"));  // a folder in the way of the file
    THemFiles files(*db_);
    files.Build(ReadEx2TxtSelection(*db_, Classes("4B", "5A")), {});
    try {
      files.Write(dir.path(), QStringConverter::Utf8);
      QFAIL("no error");
    } catch (const EQuorvelError& e) {
      const QString text = QString::fromUtf8(e.what());
      // The files are written under .csv names and renamed at the end. TMURID had its final name
      // before the failure, so the message leaves it out; TTang failed and TBantu was still
      // waiting, so both are named with their .csv paths.
      QVERIFY2(text.contains(dir.filePath("TTang.TXT")), qPrintable(text));
      QVERIFY2(text.contains(dir.filePath("TTang.csv")) && text.contains(dir.filePath("TBantu.csv")), qPrintable(text));
      QVERIFY(!text.contains("TMURID"));
    }
    // What was renamed before the failure stays in place, and the other two files keep their
    // contents under the working names.
    QVERIFY(QFile::exists(dir.filePath("TMURID.TXT")));
    QVERIFY(QFile::exists(dir.filePath("TTang.csv")));
    QVERIFY(QFile::exists(dir.filePath("TBantu.csv")));
  }
};

QV_REGISTER_TEST(tst_Ex2TxtData)
#include "tst_Ex2TxtData.moc"
