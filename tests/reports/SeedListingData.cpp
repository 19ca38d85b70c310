/*
 * Fills a test school with the rows that the listing reports print, and holds the table that says
 * how each listing's window is to be set up. SeedListingData writes the rows, ListingSetupOf looks
 * up a layout's boxes, text and window factory, and SetListingBoxes puts the box values into the
 * window's widgets by object name. The parts are tied by their values: the dates, codes and names
 * in the setup table point at seeded rows, so a change to one side needs the same change on the
 * other. Texts are mostly given longer than their columns and cut to the width.
 */
#include "SeedListingData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>
#include <exception>

#include "attendance/kdVstLogLs.h"
#include "shell/TrxLogRp.h"
#include "tests/support/FirstTermSchool.h"

namespace qvtest {

namespace {

// A text cut to the width of its column: every column printed as full as it can be.
QString Full(const char* text, int width) { return QString::fromUtf8(text).left(width); }

// Adds or replaces one row, matched on its first column.
void Put(FirstTermSchool& s, const char* table, const QStringList& columns, const QVariantList& values) {
  // One placeholder goes in for each column, so values must hold as many entries as columns and in
  // the same order. Table and column names become part of the SQL text, while the values are
  // bound. For TchPos the statement reads "UPDATE OR INSERT INTO TchPos (Code,Description,OrdNum)
  // VALUES (?,?,?) MATCHING (Code)".
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  s.exec(QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (%4)")
             .arg(QLatin1String(table), columns.join(u','), marks.join(u','), columns.first()),
         values);
}

// A code table's row: code, description (and Chinese description when the table has one).
void Code(FirstTermSchool& s, const char* table, const char* code, const char* description, int width,
          const char* chinese = nullptr) {
  // Without a Chinese text CDesc is left out of the statement altogether, so a table without that
  // column works too, and a row that already exists keeps what it has there.
  if (chinese)
    Put(s, table, {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("CDesc")},
        {QLatin1String(code), Full(description, width), QString::fromUtf8(chinese)});
  else
    Put(s, table, {QStringLiteral("Code"), QStringLiteral("Description")}, {QLatin1String(code), Full(description, width)});
}

// The addresses and the district run past 35 characters, the width they are cut to below. This one
// has 40 and prints as "No. 1234A, Jalan Bukit Permai 12/3A", and kAddr2 ends in "Kembang".
const char* const kAddr1 = "No. 1234A, Jalan Bukit Permai 12/3A, Off";
const char* const kAddr2 = "Taman Desa Jaya Permai Seri Kembangan";
const char* const kAddr3 = "Off Jalan Puchong Batu Dua Belas Setengah";
const char* const kDistrict = "Petaling Jaya Utara Dan Selatan Lama";
// The three person names run past 70 characters, so that Full fills the column to its last place:
// this one has 74 and ends in "Zulkar" once cut. A shorter text would pass through Full unchanged
// and leave the column partly empty.
const char* const kParentName = "Mohd Khairul Anuar Syafiq Al-Haj bin Abdul Rahman Shah Iskandar Zulkarnain";
const char* const kMotherName = "Siti Khadijah Nur Fatimah Az-Zahra binti Wan Abdul Rahman Al-Haj Ismail";
const char* const kVisitorName = "Wan Mohd Shahrul Nizam Al-Bukhary bin Wan Abdul Halim Shah Ibrahim Yusof";
// Cut to 70 characters wherever it is used: the remark of a pupil who left and the remarks of the
// teachers' late day.
const char* const kLongRemark =
    "Dibenarkan pulang awal kerana menghadiri mesyuarat panitia peringkat daerah di Pejabat Pendidikan";

// Writes the rows table by table, codes first and then the records that name them. Put and Code
// replace a row that is there, but the plain INSERTs do not look for one, so this runs once on a
// school: a second run would add those rows again or fail on a key. The UPDATEs of Class, Subject,
// Student and teacher T1 fill rows the school must already have.
void SeedListings(FirstTermSchool& s) {
  // Code tables the listings describe their codes with.
  Code(s, "Race", "M", "Melayu (Bumiputera Semenanjung Malaysia)", 35);
  Code(s, "Religion", "I", "Islam (Agama Persekutuan Malaysia)", 35);
  Code(s, "State", "SL", "Selangor Darul Ehsan (Negeri Selangor)", 35);
  // Both codes are used: the father's Parent record has relation B and the mother's I, and the
  // pupils' GuardType is B.
  Code(s, "Relation", "B", "Bapa Kandung (Penjaga Sah Murid Ini)", 35);
  Code(s, "Relation", "I", "Ibu Kandung (Penjaga Sah Murid Ini)", 35);
  Code(s, "Occup", "KONTRAK", "Kontraktor Binaan Dan Kejuruteraan Awam", 35);
  Code(s, "Occup", "GURU", "Guru Sekolah Menengah Kebangsaan Agama", 35);
  Code(s, "Transport", "BAS", "Bas Sekolah Persendirian Berlesen Sah", 35);
  Code(s, "Sickness", "ASMA", "Asma Kronik Dan Alahan Kepada Habuk Serta Debunga Ok", 50);
  // Widths differ from table to table: this description is cut to 15 characters, "Merah Perwira
  // S", while most others here are cut to 35 and the sickness to 50.
  Code(s, "SportGrp", "M", "Merah Perwira Sejati", 15);
  Code(s, "SecdrSch", "SMK001", "Sekolah Menengah Kebangsaan Seri Kembangan Jaya", 35);
  // Every pupil gets both duties below, PKP as Duty1 and PSS as Duty2, so a listing by duty has
  // two groups to print.
  Code(s, "Duty", "PKP", "Penolong Ketua Pengawas Sekolah Rendah Kebangsaan", 35, "副总纪律长");
  Code(s, "Duty", "PSS", "Pengawas Pusat Sumber Sekolah Dan Perpustakaan", 35, "图书馆管理员");
  Code(s, "ExClass", "PKK", "Persatuan Pengakap Kanak-Kanak Malaysia Sekolah", 35, "童军团");
  Code(s, "ExClass", "BOLA", "Kelab Bola Sepak Dan Futsal Sekolah Kebangsaan", 35, "足球俱乐部");
  Code(s, "ExClassP", "PGR", "Pengerusi Kelab Sekolah Kebangsaan", 25, "主席");
  // ExType is set in a step of its own because Code writes only the code and its descriptions. It
  // has to follow the two Code calls above, or the UPDATE could find no row to change.
  s.exec("UPDATE ExClass SET ExType = 'U' WHERE Code = 'PKK'");
  s.exec("UPDATE ExClass SET ExType = 'S' WHERE Code = 'BOLA'");

  // Classes with their monitors, form and subject teachers.
  s.exec("UPDATE Class SET Session = 'M', Monitor = 'A1', Monitor2 = 'A2'");
  // Gives six rows, three subjects for each of the two classes, all taught by T1. T1 is thus the
  // one teacher whose name these rows lead to.
  for (const char* subject : {"BM", "BI", "MT"})
    for (const char* cls : {"4A", "4B"})
      s.exec("INSERT INTO ClassD (Code, Subject, SubjTch, Percent) VALUES (?, ?, 'T1', 100)", {QLatin1String(cls), QLatin1String(subject)});
  s.exec("UPDATE Subject SET CDesc = '马来语理解与写作'");

  // Parents of every pupil, and the pupils' own records full.
  const QStringList parent{QStringLiteral("IcNo"),   QStringLiteral("Name"),     QStringLiteral("CName"), QStringLiteral("Relation"),
                           QStringLiteral("Race"),   QStringLiteral("Religion"), QStringLiteral("Nation"), QStringLiteral("Occup"),
                           QStringLiteral("Income"), QStringLiteral("Addr1"),    QStringLiteral("Addr2"),  QStringLiteral("Addr3"),
                           QStringLiteral("PosCod"), QStringLiteral("District"), QStringLiteral("State"),  QStringLiteral("HTel"),
                           QStringLiteral("OTel"),   QStringLiteral("HPhone"),   QStringLiteral("EpName"), QStringLiteral("EpAddr1"),
                           QStringLiteral("EpAddr2"), QStringLiteral("EpAddr3"), QStringLiteral("IncTaxNo"), QStringLiteral("RefNo"), QStringLiteral("OccupLD")};
  // The values are matched to the parent list by position, 25 of each, so a column added there
  // needs a value at the same place in both calls. The first one, IcNo, is the key: the pupils'
  // GIcNo and FIcNo repeat it, and the Parent Report rows of the setup table look for it.
  Put(s, "Parent", parent,
      {QStringLiteral("781231-10-5678"), Full(kParentName, 70), QStringLiteral("穆罕默德卡鲁安努"), QStringLiteral("B"),
       QStringLiteral("M"), QStringLiteral("I"), QStringLiteral("MALAYSIA"), QStringLiteral("KONTRAK"), 99999.99,
       Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35), QStringLiteral("43300"), Full(kDistrict, 35), QStringLiteral("SL"),
       QStringLiteral("03-8945 1234"), QStringLiteral("03-8945 9876"), QStringLiteral("012-345 6789"),
       Full("Syarikat Pembinaan Jaya Permai Sdn. Bhd. (Ibu Pejabat)", 50), Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35),
       QStringLiteral("SG 12345678901"), QStringLiteral("RJ/2026/01"),
       Full("Kontraktor Binaan Kelas G7 (Bangunan Dan Jalan Raya)", 35)});
  // The second parent, whose IcNo the pupils carry as MIcNo. Income, occupation and phone differ
  // from the father's, so the two can be told apart in print, while the home address is the same.
  Put(s, "Parent", parent,
      {QStringLiteral("800101-14-2468"), Full(kMotherName, 70), QStringLiteral("西蒂卡迪嘉"), QStringLiteral("I"),
       QStringLiteral("M"), QStringLiteral("I"), QStringLiteral("MALAYSIA"), QStringLiteral("GURU"), 88888.88, Full(kAddr1, 35),
       Full(kAddr2, 35), Full(kAddr3, 35), QStringLiteral("43300"), Full(kDistrict, 35), QStringLiteral("SL"),
       QStringLiteral("03-8945 1234"), QStringLiteral("03-8945 5555"), QStringLiteral("019-876 5432"),
       Full("Sekolah Menengah Kebangsaan Seri Kembangan Jaya Permai", 50), Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35),
       QStringLiteral("SG 98765432101"), QStringLiteral("RJ/2026/02"),
       Full("Guru Cemerlang Bahasa Melayu Gred DG48 Sekolah Menengah", 35)});
  // There is no WHERE, so every pupil present gets these values and all share the same two
  // parents. NewClass swaps the classes: a pupil of 4A goes to 4B, and one of any other class to
  // 4A. The five placeholders are BArea, the three address lines and District, in that order.
  // Pupil B9 is inserted after this and so keeps only the columns of his own INSERT.
  s.exec(
      "UPDATE Student SET NewClass = CASE Class WHEN '4A' THEN '4B' ELSE '4A' END, BDate = '2016-11-30', BArea = ?, "
      "BCert = 'BC/2016/SGR/123456789012', IcNo = '161130-10-1234', HAddr1 = ?, HAddr2 = ?, HAddr3 = ?, PosCod = '43300', "
      "District = ?, State = 'SL', HTel = '03-8945 1234 x12', Duty1 = 'PKP', Duty2 = 'PSS', SecdrSch = 'SMK001', SGroup = 'M', "
      "ExC1 = 'PKK', ExC3 = 'BOLA', ExC1P = 'PGR', ExC3P = 'PGR', Transport = 'BAS', HealthRem = 'ASMA', DistceKM = 12.5, "
      "Income = 99999.99, GuardType = 'B', GIcNo = '781231-10-5678', FIcNo = '781231-10-5678', MIcNo = '800101-14-2468', "
      "PrintSel = 1, M1Gred4 = 'A', M1Gred5 = 'A', M1Gred6 = 'A', M4Gred4 = 'A', M4Gred5 = 'A', M4Gred6 = 'A'",
      {Full("Hospital Besar Serdang, Selangor Darul Ehsan", 30), Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35),
       Full(kDistrict, 35)});
  // A pupil who left during the year, for the in/out listing.
  s.exec(
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, RegDate, QDate, QuitTo, QRem, Race, Religion, Nation) "
      "VALUES ('B9', ?, '努尔艾莎胡迈拉', '4B', 'F', 9, 0, '2026-01-05', '2026-12-10', ?, ?, 'M', 'I', 'MALAYSIA')",
      {Full("Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim", 70),
       Full("SK Taman Desa Jaya Permai Seri Kem", 25), Full(kLongRemark, 70)});

  // New pupils of the coming intake.
  for (int i = 1; i <= 3; ++i)
    s.exec(
        "INSERT INTO StuNew (Code, Name, CName, SeqNo, Class, Sex, Race, Religion, Nation, BDate, BArea, BCert, IcNo, RegDate, "
        "RegStd, HAddr1, HAddr2, HAddr3, PosCod, District, State, HTel, GuardType, Income, GIcNo, FIcNo, MIcNo, SGroup, DistceKM) "
        "VALUES (?, ?, '努尔艾莎胡迈拉', ?, '4A', ?, 'M', 'I', 'MALAYSIA', '2020-11-30', ?, 'BC/2020/SGR/123456789012', "
        "'201130-10-1234', '2026-12-16', '1', ?, ?, ?, '43300', ?, 'SL', '03-8945 1234 x12', 'B', 99999.99, '781231-10-5678', "
        "'781231-10-5678', '800101-14-2468', 'M', 12.5)",
        {QStringLiteral("N2027%1").arg(i, 5, 10, QChar(u'0')),
         Full("Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim Shah Zulkarnain", 70), i, i % 2 ? "M" : "F",
         Full("Hospital Besar Serdang, Selangor Darul Ehsan", 30), Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35),
         Full(kDistrict, 35)});

  // Comments, and the comments of 4A's pupils for semester 1.
  for (int i = 1; i <= 3; ++i)
    s.exec("INSERT INTO Comen (Code, MDesc, CDesc) VALUES (?, ?, ?)",
           {QStringLiteral("KM%1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("Murid ini sangat rajin, berdisiplin dan sentiasa membantu rakan-rakan sekelas dalam pelajaran "
                           "serta aktif dalam kegiatan kokurikulum sekolah (%1)")
                .arg(i),
            QStringLiteral("该生学习非常勤奋，遵守纪律，乐于助人，积极参加课外活动，成绩优异，值得表扬。")});
  // The head row of the class and semester; the detail rows below repeat its Class, SmesYear and
  // SmesNo.
  s.exec("INSERT INTO StuCome (Class, SmesYear, SmesNo) VALUES ('4A', 2026, 1)");
  // One row for each of A1 to A6, with i as both the item number and the end of the pupil's code.
  // The first three comments are codes, which must equal those made above by padding to four
  // digits (1 gives KM0001). The fourth is free text, cut to 200 characters.
  for (int i = 1; i <= 6; ++i)
    s.exec("INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1, Comen2, Comen3, Comen4) "
           "VALUES ('4A', 2026, 1, ?, ?, 'KM0001', 'KM0002', 'KM0003', ?)",
           {i, QStringLiteral("A%1").arg(i),
            QString(QStringLiteral("Murid ini perlu memberi lebih perhatian kepada latihan Matematik di rumah dan membaca buku "
                                   "cerita Bahasa Inggeris setiap hari bersama ibu bapa supaya pencapaian semester hadapan lebih "
                                   "cemerlang dan membanggakan sekolah."))
                .left(200)});

  // A holiday with the longest description.
  s.exec("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', '2026-12-24', ?)",
         {Full("Cuti Penggal Ketiga Persekolahan Dan Hari Krismas Tahunan", 50)});

  // Teachers: T1 (a teacher) and T2 (the head), of the morning session, with logs and absences.
  Code(s, "TchSess", "PAGI", "Sesi Pagi (Guru Akademik Biasa) Harian", 35);
  // Times of day are stored as time stamps of 30/12/1899.
  const QDateTime in(QDate(1899, 12, 30), QTime(7, 30)), out(QDate(1899, 12, 30), QTime(13, 30));
  // One arg call fills both %1 marks, so "Mon" gives TimeI_Mon and TimeO_Mon; the two times stay
  // bound values. The PAGI row must exist by now, since this is an UPDATE. Saturday and Sunday get
  // no times here.
  for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri"})
    s.exec(QStringLiteral("UPDATE TchSess SET TimeI_%1 = ?, TimeO_%1 = ? WHERE Code = 'PAGI'").arg(QLatin1String(day)), {in, out});
  // OrdNum runs against the order of insertion: GPKHEM goes in first with 2, GB second with 1. A
  // listing that sorts by OrdNum therefore shows another order than one that prints rows as they
  // were stored.
  Put(s, "TchPos", {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("OrdNum")},
      {QStringLiteral("GPKHEM"), Full("Guru Penolong Kanan Hal Ehwal Murid Sekolah", 35), 2});
  Put(s, "TchPos", {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("OrdNum")},
      {QStringLiteral("GB"), Full("Guru Besar Sekolah Kebangsaan Gred DG54", 35), 1});
  // The code CS is the Reason of T1's absence further down.
  Put(s, "TchAbr", {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("RsType")},
      {QStringLiteral("CS"), Full("Cuti Sakit Dengan Sijil Perubatan Kerajaan", 35), QStringLiteral("CS")});
  // Shared by both teachers' UPDATEs. It holds ten placeholders: IcNo and Sex, then the three
  // address lines and District, then PosTitle, Job, Education and TchType. The rest are fixed
  // texts, so both teachers have the same birth date, session and telephone.
  const QString teacherSet = QStringLiteral(
      "IcNo = ?, Sex = ?, Race = 'M', Religion = 'I', Nation = 'MALAYSIA', BDate = '1978-12-31', Addr1 = ?, Addr2 = ?, "
      "Addr3 = ?, PosCod = '43300', District = ?, State = 'SL', Tel = '012-345 6789 x99', RegDate = '2006-01-03', "
      "PosTitle = ?, Job = ?, Education = ?, SecondID = 'KP781231105678', TchType = ?, GID = 'G-1234567890123', "
      "Session = 'PAGI'");
  // The four middle values of teacherSet. Adding lists joins them end to end, so 2 + 4 + 4 values
  // meet the ten placeholders; a placeholder put among the address fields needs its value added
  // here at the same place.
  const QVariantList address{Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35), Full(kDistrict, 35)};
  s.exec(QStringLiteral("UPDATE Teacher SET ") + teacherSet + QStringLiteral(" WHERE Code = 'T1'"),
         QVariantList{QStringLiteral("781231-10-5678"), QStringLiteral("F")} + address +
             QVariantList{QStringLiteral("GPKHEM"), Full("Guru Penolong Kanan Hal Ehwal Murid Dan Ko-Kurikulum Sekolah", 50),
                          Full("Ijazah Sarjana Muda Pendidikan (Kepujian) Bahasa Melayu UPSI", 50), QStringLiteral("T")});
  // T2 is not among the rows the school is expected to have, so the row is inserted with code and
  // names first; the UPDATE below would otherwise match nothing.
  s.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T2', ?, '拿督阿卜杜拉')",
         {Full("Dato' Haji Abdullah Zulkarnain bin Haji Mohd Shahrul Nizam Al-Bukhary", 70)});
  s.exec(QStringLiteral("UPDATE Teacher SET ") + teacherSet + QStringLiteral(" WHERE Code = 'T2'"),
         QVariantList{QStringLiteral("700615-08-1357"), QStringLiteral("M")} + address +
             QVariantList{QStringLiteral("GB"), Full("Guru Besar Sekolah Kebangsaan Gred DG54 (Pentadbir Utama)", 50),
                          Full("Sarjana Pendidikan (Pengurusan Dan Kepimpinan) Universiti Malaya", 50), QStringLiteral("G")});
  // Each weekday of December to the work date: in and out, late on the 15th with a remark; T1
  // absent three days.
  for (QDate d(2026, 12, 1); d <= FirstTermSchool::WorkDate(); d = d.addDays(1)) {
    // Days 6 and 7 are Saturday and Sunday. The dates 7 to 9 December are the days of T1's absence
    // record below, and the two must be changed together: a log entry on an absent day would
    // contradict it. The skip comes before the teacher loop, so T2 has no entries on those days
    // either.
    if (d.dayOfWeek() >= 6 || (d >= QDate(2026, 12, 7) && d <= QDate(2026, 12, 9))) continue;
    for (const char* tch : {"T1", "T2"}) {
      // On the 15th the teachers come in at 08:47:59, past the session's 07:30; on the other
      // logged days they come at 07:12:34, ahead of it. They leave at 14:58:12 each time, after
      // the session's end at 13:30.
      const bool late = d == QDate(2026, 12, 15);
      s.exec("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, 'I', ?)",
             {QDateTime(d, late ? QTime(8, 47, 59) : QTime(7, 12, 34)), QLatin1String(tch),
              late ? Full(kLongRemark, 70) : QString()});
      s.exec("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, 'O', ?)",
             {QDateTime(d, QTime(14, 58, 12)), QLatin1String(tch), late ? Full(kLongRemark, 70) : QString()});
    }
  }
  // A remark for the whole day rather than for one teacher, placed on the 15th so that it meets
  // the late entries and their own remarks.
  s.exec("INSERT INTO TchLogH (LogDate, LogRem) VALUES ('2026-12-15 00:00:00', ?)",
         {QStringLiteral("Mesyuarat Panitia Bahasa Melayu peringkat daerah di Pejabat Pendidikan Daerah Petaling Perdana")});
  // One row covers three days, from AbDate to ToDate, both inside the month that the absence
  // listings are set to.
  s.exec("INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES ('2026-12-07', 'T1', '2026-12-09', 'A', 'CS', ?)",
         {QStringLiteral("Demam denggi, dimasukkan ke Hospital Serdang selama tiga hari dengan sijil cuti sakit yang sah")});

  // Users: the teachers and the office.
  const QStringList user{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("User_Group")};
  Put(s, "Users", user, {QStringLiteral("T1"), Full("Puan Siti Nurhaliza binti Tarudin Abdullah Hashim Al-Haj", 70), QStringLiteral("TEACHERS")});
  Put(s, "Users", user,
      {QStringLiteral("T2"), Full("Dato' Haji Abdullah Zulkarnain bin Haji Mohd Shahrul Nizam Al-Bukhary", 70), QStringLiteral("ADMINIST")});
  // The office user whose code the transaction log rows below carry as UserID. The setup table
  // gives the same code as the text for the user listing and the log.
  Put(s, "Users", user, {QStringLiteral("KERANI01"), Full(kMotherName, 70), QStringLiteral("OFFICE01")});

  // The transaction log of the two register days.
  for (int i = 0; i < 4; ++i)
    s.exec("INSERT INTO TrxLog (LogDate, LogType, Remark, Source, DocNo, DocType, CardID, UserID, History) "
           "VALUES (?, ?, ?, 'ST', ?, 'STU', ?, 'KERANI01', ?)",
           {QDateTime(i < 2 ? FirstTermSchool::RegisterDay1() : FirstTermSchool::RegisterDay2(), QTime(10 + i, 23, 45)),
            i % 2 ? "E" : "A", Full("Kemaskini Rekod Murid Tahun Empat Bestari", 30), QStringLiteral("DOC%1").arg(i, 12, 10, QChar(u'0')),
            QStringLiteral("CARD%1").arg(i, 12, 10, QChar(u'0')),
            QStringLiteral("Student Old: Code=A1; Name=%1; Class=4A; HAddr1=%2; HAddr2=%3\r\nStudent New: Code=A1; Name=%1; "
                           "Class=4B; HAddr1=%2; HAddr2=%3\r\n")
                .arg(QStringLiteral("Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj"), Full(kAddr1, 35), Full(kAddr2, 35))});

  // Visitors and their visits.
  Code(s, "VstRem", "JMP", "Berjumpa Guru Kelas Untuk Urusan Yuran Sekolah", 35);
  // The first visitor is the pupils' father, with the same identity number and name as his Parent
  // record; the second appears in the visitor tables alone. The visitor listing's text is the
  // second number, the log listing's the first.
  for (const auto& [ic, name] : {std::pair{"781231-10-5678", kParentName}, std::pair{"850505-05-5055", kVisitorName}}) {
    s.exec("INSERT INTO Visitor (IcNo, Name, Addr1, Addr2, Addr3, PosCod, District, State, Relation, HPhone) "
           "VALUES (?, ?, ?, ?, ?, '43300', ?, ?, ?, '012-345 6789 x99')",
           {QLatin1String(ic), Full(name, 70), Full(kAddr1, 35), Full(kAddr2, 35), Full(kAddr3, 35), Full(kDistrict, 35),
            Full("Selangor Darul Ehsan (Negeri Selangor)", 35), Full("Bapa Saudara Sebelah Ibu Kepada Murid", 35)});
    // Each visitor has one visit to pupil A1 on the first register day, from 09:15:30 to 11:45:10,
    // with the JMP reason added above.
    s.exec("INSERT INTO VstLog (LogDate, VIcNo, Name, LogRem, StuID, Class, LogOut) VALUES (?, ?, ?, 'JMP', 'A1', '4A', ?)",
           {QDateTime(FirstTermSchool::RegisterDay1(), QTime(9, 15, 30)), QLatin1String(ic), Full(name, 70),
            QDateTime(FirstTermSchool::RegisterDay1(), QTime(11, 45, 10))});
  }
}

}  // namespace

// Turns an exception into a text, so a caller needs no try of its own: an empty string means that
// all rows were written. Nothing is undone here on a failure, so rows written before the failing
// statement are not taken back by this function.
QString SeedListingData(FirstTermSchool& s) {
  try {
    SeedListings(s);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// Goes through the table from the top and returns the first row that fits. The folder must match
// exactly, which is why PrintThroughWindow trims it first; the layout's name counts only in rows
// that give one.
ListingWindowSetup ListingSetupOf(const QString& folder, const QString& name) {
  using Boxes = QVector<QPair<QString, QVariant>>;
  // The ranges are fixed to 2026 to take in the seeded dates: the holiday on 24 December, B9's
  // leaving on the 10th, the absence from the 7th to the 9th. Moving any of these out of 2026
  // would empty its listing.
  const QDate yearStart(2026, 1, 1), yearEnd(2026, 12, 31), monthStart(2026, 12, 1), monthEnd(2026, 12, 31);
  const QDate day = FirstTermSchool::RegisterDay1();
  // The first of each pair is a widget's object name, which SetListingBoxes looks up. The start
  // date stands before the end date and is set first.
  const Boxes year{{QStringLiteral("dtpStaDate"), yearStart}, {QStringLiteral("dtpEndDate"), yearEnd}};
  const Boxes month{{QStringLiteral("dtpStaDate"), monthStart}, {QStringLiteral("dtpEndDate"), monthEnd}};
  const Boxes oneDay{{QStringLiteral("dtpStaDate"), day}};
  const QString pupil = QStringLiteral("Nur Aisyah Humaira"), teacher = QStringLiteral("Puan Siti Nurhaliza"),
                head = QStringLiteral("Dato' Haji Abdullah"), father = QStringLiteral("781231-10-5678");
  const QString classDesc = QStringLiteral("Empat Bestar");  // the class's description whole, not its first ten letters
  // The type is handed over as text, so SetListingBoxes looks for it in the combo box's item data
  // first and in the shown texts after that.
  const auto parentType = [](const char* type) { return Boxes{{QStringLiteral("cboRepType"), QLatin1String(type)}}; };
  struct Row {
    const char* folder;
    const char* name;  // nullptr: every layout of the folder
    Boxes boxes;
    QString printed;
    // Makes a window with plain new and hands it over: the caller must take ownership, as
    // PrintThroughWindow does with a unique_ptr. Left empty, it makes PrintThroughWindow find the
    // window by its folder.
    std::function<TrepRbRep*(TdmMain&)> make;
  };
  // The Parent Report folder has a row for each of four layouts, because each needs another
  // cboRepType; a fifth name in that folder would match none of them. Two rows bring their own
  // window, the transaction log and the visitor log. A row with empty boxes is still of use for
  // its text.
  const Row rows[] = {
      {"Class Listing", nullptr, {}, teacher, {}},
      {"Comment Listing", nullptr, {}, QStringLiteral("KM0003"), {}},
      {"Holiday Listing", nullptr, year + Boxes{{QStringLiteral("cboStd"), QStringLiteral("4")}}, QStringLiteral("Cuti Penggal Ketiga"), {}},
      {"New Student Listing", nullptr, {}, QStringLiteral("N202700003"), {}},
      {"Parent Report", "*Parent Listing", parentType("PrtList"), father, {}},
      {"Parent Report", "*Parent Card", parentType("PrtCard"), father, {}},
      {"Parent Report", "*Parent Master List", parentType("PrtMastLs"), father, {}},
      {"Parent Report", "*Parent Family Info (Current)", parentType("PrtFInfo"), father, {}},
      {"Print Transaction Log", nullptr,
       {{QStringLiteral("edtFromDate"), QStringLiteral("15/12/2026")}, {QStringLiteral("edtToDate"), QStringLiteral("16/12/2026")}},
       QStringLiteral("KERANI01"), [](TdmMain&) -> TrepRbRep* { return new TrepPrnLog(); }},
      {"Student Comment Listing", nullptr, {{QStringLiteral("speYear"), 2026}}, pupil, {}},
      {"Student In/Out Listing", nullptr, {{QStringLiteral("dtpFromDate"), yearStart}, {QStringLiteral("dtpToDate"), yearEnd}},
       QStringLiteral("B9"), {}},
      {"Student Listing By Co-Curriculum", nullptr, {}, classDesc, {}},
      {"Student Listing By Duty", nullptr, {}, classDesc, {}},
      {"Student Listing By Next Year Class", nullptr, {}, classDesc, {}},
      {"Student Listing By Print Check", nullptr, {}, pupil, {}},
      {"Student Listing By Religion", nullptr, {}, pupil, {}},
      {"Student Listing By Secondary School", nullptr, {}, classDesc, {}},
      {"Student Listing By Sport Group", nullptr, {}, pupil, {}},
      {"Table Listing", nullptr, {}, QStringLiteral("Melayu (Bumiputera"), {}},
      {"Teacher Absent Analysis", nullptr, month, teacher, {}},
      {"Teacher Absent Listing", nullptr, month, teacher, {}},
      {"Teacher Absent Listing (Salary)", nullptr, month, teacher, {}},
      {"Teacher Card", nullptr, {}, head, {}},
      {"Teacher Daily Log Listing", nullptr, oneDay, teacher, {}},
      {"Teacher Listing", nullptr, {}, head, {}},
      {"Teacher Log Listing", nullptr, oneDay, teacher, {}},
      {"Teacher Monthly Log", nullptr, {{QStringLiteral("dtpStaDate"), monthStart}}, teacher, {}},
      {"Teacher Weekly Log Listing", nullptr, oneDay, teacher, {}},
      {"User Listing", nullptr, {{QStringLiteral("cboType"), QStringLiteral("A")}}, QStringLiteral("KERANI01"), {}},
      {"Visitor Listing", nullptr, {}, QStringLiteral("850505-05-5055"), {}},
      {"Visitor Log Listing", nullptr, month, father,
       [](TdmMain& main) -> TrepRbRep* { return new TrepVstLog(main); }},
  };
  for (const Row& r : rows)
    if (folder == QLatin1String(r.folder) && (!r.name || name == QLatin1String(r.name))) return {r.boxes, r.printed, r.make};
  // A folder without a row gives a setup with no boxes and no factory. SetListingBoxes then has
  // nothing to do, and the caller goes on with the window found for the folder.
  return {};
}

// Sets the boxes in the order of the list and goes on past one it cannot set, so the answer names
// all of them at once.
QString SetListingBoxes(QWidget& window, const ListingWindowSetup& setup) {
  QStringList missing;
  for (const auto& [box, value] : setup.Boxes) {
    // Searches the whole tree below the window. A name that is not there gives null, every cast of
    // null gives null, and the box ends in the last branch as missing, as does a widget of a kind
    // not handled here.
    QObject* w = window.findChild<QObject*>(box);
    if (auto* date = qobject_cast<QDateEdit*>(w)) {
      date->setDate(value.toDate());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // A whole number is taken as the item's index, not as its data or text. Anything else is
      // looked up by item data and then by shown text: "4" for cboStd picks the item whose data is
      // "4", or failing that the one that reads "4".
      int i = value.typeId() == QMetaType::Int ? value.toInt() : combo->findData(value);
      if (i < 0) i = combo->findText(value.toString());
      // Reported with its value, as in "cboStd=4", to tell a missing item from a missing box. The
      // index is then -1, which leaves the combo box with nothing chosen.
      if (i < 0) missing << box + u'=' + value.toString();
      combo->setCurrentIndex(i);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
      check->setChecked(value.toBool());
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
      // A QSpinBox keeps its value within its range, so the 2026 given for speYear arrives as it
      // is only if the range includes it.
      spin->setValue(value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // The text goes in as typed, so it must be in the form the window reads; the transaction
      // log's dates are given day first, "15/12/2026".
      edit->setText(value.toString());
    } else {
      missing << box;
    }
  }
  // Joining an empty list gives an empty string, which is what PrintThroughWindow takes as
  // success; any other text becomes part of its Failure.
  return missing.join(QStringLiteral(", "));
}

}  // namespace qvtest
