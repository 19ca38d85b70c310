/*
 * Fills a first-term school's database with the records that the result, head-count,
 * co-curriculum, reading and growth reports print, then sets a report window's boxes and names a
 * text its pages must hold. SeedResultData runs the seeding helpers in a fixed order, because
 * later ones update pupils and classes that earlier ones inserted. The rows carry literal 2026
 * dates, and the figures in PrintedRow are worked out from the seeded marks, levels and counts. A
 * change to a seeded number therefore usually needs the matching text in PrintedRow changed too.
 * ChooseResultCriteria and OpenOutsideTheMenu cover the window side: the first sets up an open
 * window, the second builds the one window that is made from a list of lines.
 */
#include "SeedResultData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>

#include "framework/RepCrit.h"
#include "framework/UpsrPapers.h"
#include "framework/kvRBRep.h"
#include "marks/kvChkRp.h"
#include "tests/support/FirstTermSchool.h"

namespace reportstest {

namespace {

// The longest name of standard 6.
const QString kLongPupil6 = QStringLiteral("Muhammad Hafiz Iskandar Zulkarnain bin Abdul Rahman Shah");

// The UPSR papers as the school's subjects of standard 6 (the codes the analyses map to papers).
const char* const kUpsrSubjects[] = {"MA01", "MA02", "CH01", "CH02", "ING01", "ING02", "MATH", "SAINS"};

// The standard's settings and bands, as the first-term school gives standard 4.
void ResultSettings(qvtest::FirstTermSchool& s, const QString& standard) {
  // Four bit groups packed into one integer, starting at bits 0, 6, 12 and 18. They do not
  // overlap: 0x38 shifted by 6 takes bits 9 to 11, and 0xFF shifted by 18 ends at bit 25, so the
  // value fits an int.
  const int defTest = 0x7 | (0x38 << 6) | (0x3F << 12) | (0xFF << 18);
  // The pass mark 40 and the passing grades ABC have to agree with the bands below, where C starts
  // at 40.
  s.exec("INSERT INTO ResultDef (Standard, DefTest, PassLev, PassGrd, PassLevTP, AllTest, AllTestS) VALUES (?, ?, 40, 'ABC', 3, 0, 0)",
         {standard, defTest});
  // Both ends of a band are whole marks and belong to it, so a mark such as 79.5 would lie between
  // B and A. The marks seeded for standard 6 avoid these gaps.
  const struct {
    const char* grade;
    int from, to;
  } bands[] = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 20, 39}, {"E", 0, 19}};
  for (const auto& b : bands)
    s.exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)", {standard, b.grade, b.from, b.to});
}

// Writes one mark sheet: the header row first, then a row for each pupil, numbered from 1 in the
// order of the list. The year is fixed at 2026 and the grade is stored empty, so only the mark is
// given here.
void Sheet(qvtest::FirstTermSchool& s, const QString& cls, const QString& subject, int test, const QList<QPair<QString, double>>& marks) {
  s.exec("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, 2026, ?)", {cls, subject, test});
  int item = 0;
  for (const auto& [stu, mark] : marks)
    s.exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, 2026, ?, ?, ?, ?, '')",
           {cls, subject, test, ++item, stu, mark});
}

// Standard 6: class 6A of twelve UPSR candidates of 2026 with every paper's grade from A to E,
// their marks of test 1 in the eight papers (100.00 among them).
void StandardSix(qvtest::FirstTermSchool& s) {
  ResultSettings(s, QStringLiteral("6"));
  s.exec("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Session) VALUES ('6A', 'Enam Bestari', 'T1', '6', 1, 'M')");
  // Paired by index with kUpsrSubjects, so both lists must keep the same order and the same eight
  // entries.
  const QStringList descs{QStringLiteral("Bahasa Melayu Penulisan"),   QStringLiteral("Bahasa Melayu Pemahaman"),
                          QStringLiteral("Bahasa Cina Penulisan"),     QStringLiteral("Bahasa Cina Pemahaman"),
                          QStringLiteral("Bahasa Inggeris Penulisan"), QStringLiteral("Bahasa Inggeris Pemahaman"),
                          QStringLiteral("Matematik"),               QStringLiteral("Sains")};
  for (int i = 0; i < 8; ++i) {
    const QString code = QLatin1String(kUpsrSubjects[i]);
    s.exec("INSERT INTO Subject (Code, Description, CDesc, UPSRSub, OrdSeq) VALUES (?, ?, ?, 1, ?)",
           {code, descs[i], QStringLiteral("华文理解"), i + 1});
    s.exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES ('6', ?, 'M', 1, 1)", {code});
  }
  const QString grades = QStringLiteral("ABCDE");
  QList<QPair<QString, double>> marks[8];
  // Twelve marks dealt out by (p + i) % 12, so neighbouring pupils and papers get different ones.
  // P05 in the first paper takes index 5, which is 47.75, and P12 wraps round to index 0, which is
  // 100.
  const double markOf[] = {100, 85.5, 72, 64.25, 55, 47.75, 38, 25, 12, 100, 99.99, 0};
  for (int p = 1; p <= 12; ++p) {
    const QString code = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
    // The values follow the order of the question marks in the INSERT below: seven here, then the
    // eight grades. Odd numbers are M and even ones F, and every third pupil has race C. The
    // candidate number is padded to eight digits, so P12 gets UA2026-00000012, the text PrintedRow
    // looks for.
    QVariantList v{code, kLongPupil6, QStringLiteral("穆罕默德哈菲兹伊斯坎达"), p % 2 ? "M" : "F", p, p % 3 == 0 ? "C" : "M",
                   QStringLiteral("UA2026-%1").arg(p, 8, 10, QLatin1Char('0'))};
    // P01 to P04 straight A (the distinctions), the others every grade; Sains an A for all (100.00 %).
    for (int i = 0; i < 8; ++i) v << QString(p <= 4 || i == 7 ? QChar(u'A') : grades[(p + i) % 5]);
    // The eight grade columns UPSRB1 to UPSRS must stand in the order of kUpsrSubjects, since the
    // grades were appended by that index. These grades are separate from the test marks below: P05
    // has an A in the first paper here but 47.75 in its test 1.
    s.exec("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, Race, Religion, Nation, GYear, RegDate, UPSRYear, UPSRKod, "
           "UPSRNo, UPSRB1, UPSRB2, UPSRC1, UPSRC2, UPSRE1, UPSRE, UPSRM, UPSRS) "
           "VALUES (?, ?, ?, '6A', ?, ?, ?, 'I', 'MALAYSIA', 0, '2021-01-04', 2026, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           v);
    // P01 to P04 go from 100 down to 82.5 in steps of 2.5, so they stay in band A in all papers.
    // In the last paper the others get 80 + p, from 85 to 92, which keeps everyone at A there too.
    for (int i = 0; i < 8; ++i) marks[i].append({code, p <= 4 ? 100 - i * 2.5 : i == 7 ? 80 + p : markOf[(p + i) % 12]});
  }
  // The sheets are written only after the pupil loop, because Sheet inserts one header for a class
  // and subject and needs the full list of marks with it.
  for (int i = 0; i < 8; ++i) Sheet(s, QStringLiteral("6A"), QLatin1String(kUpsrSubjects[i]), 1, marks[i]);
  for (const char* subject : kUpsrSubjects)
    s.exec("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('6A', ?, 'T1')", {QLatin1String(subject)});
}

// The TP subject of standard 4 (levels 1 to 6) with the levels of 4A in test 1.
void TpLevels(qvtest::FirstTermSchool& s) {
  s.exec("INSERT INTO Subject (Code, Description, CDesc) VALUES ('TPBM', 'Tahap Penguasaan Bahasa Melayu (TP)', '马来文掌握水平')");
  s.exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES ('4', 'TPBM', 'T', 1, 0)");
  // Each level is a band of its own, with the same figure at both ends: level 6 becomes A, level 5
  // B, and so on down to level 1 as F.
  for (int tp = 6; tp >= 1; --tp)
    s.exec("INSERT INTO TPGradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', ?, ?, ?)",
           {QString(QChar(u'A' + 6 - tp)), tp, tp});
  QList<QPair<QString, double>> levels;
  // A1 to A6 take levels 1 to 6, one each. Together with the four pupils of 4B at level 6, and 3
  // as the pass level, 8 of 10 pass and 2 fail, which is the "10 8 80.0 2 20.0" in PrintedRow.
  for (int p = 1; p <= 6; ++p) levels.append({QStringLiteral("A%1").arg(p), double(p)});
  Sheet(s, QStringLiteral("4A"), QStringLiteral("TPBM"), 1, levels);
  levels.clear();
  for (int p = 1; p <= 4; ++p) levels.append({QStringLiteral("B%1").arg(p), 6.0});  // 4B all at the top level: 100.0 %
  Sheet(s, QStringLiteral("4B"), QStringLiteral("TPBM"), 1, levels);
}

// The head-count settings of a standard: test 1 as the starting marks, the papers on the
// subjects given, with the best year's counts of several digits.
void HeadCountSettings(qvtest::FirstTermSchool& s, const QString& standard, const QList<QPair<QString, QString>>& papers) {
  // The row has to exist before the loop below, which only updates it, one paper at a time.
  s.exec("INSERT INTO HeadCDef (Standard, UseCurY, CanEdit, LastYear, TestNo, ATI1, ATI2, ATI3, ATI4) "
         "VALUES (?, 1, 0, 2025, 'T1', 'T1', 'T2', 'T4', 'S2')",
         {standard});
  // A column name cannot be a bound parameter, so the paper code is put into the text: B1 gives
  // UPSRB1S, UPSRB1T and so on. The code must therefore name existing columns. The five grade
  // counts add up to the total, 328 + 255 + 187 + 141 + 89 = 1000, and a changed count needs the
  // total changed as well.
  for (const auto& [paper, subject] : papers)
    s.exec(QStringLiteral("UPDATE HeadCDef SET %1S = ?, %1T = 1000, %1A = 328, %1B = 255, %1C = 187, %1D = 141, %1E = 89, %1R = 10, "
                          "%1AR = 10, %1BR = 10, %1CR = 10, %1PR = 10, %1SR = 10 WHERE Standard = ?")
               .arg(QStringLiteral("UPSR") + paper),
           {subject, standard});
}

// Next year's classes: 4A goes up to 5A, 4B to 5B, graded by standard 5's settings.
void NextYearClasses(qvtest::FirstTermSchool& s) {
  ResultSettings(s, QStringLiteral("5"));
  for (const char* c : {"5A", "5B"})
    s.exec("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Session) VALUES (?, 'Lima Bestari', 'T1', '5', ?, 'M')",
           {QLatin1String(c), c[1] == 'A' ? 1 : 2});
  for (const char* subject : {"BM", "BI", "MT"})
    s.exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES ('5', ?, 'M', 1, 0)", {QLatin1String(subject)});
  // SUBSTRING counts from 1, so this takes the class letter: a pupil of 4A gets 5A and one of 4B
  // gets 5B, the two classes inserted above.
  s.exec("UPDATE Student SET NewClass = '5' || SUBSTRING(Class FROM 2 FOR 1) WHERE Class IN ('4A', '4B')");
}

// The co-curricular records of 4A: groups of the three types, every pupil in one of each, the
// marks of 2026 (100 among them) graded by standard 4's bands, and honours of every stage.
void CoCurriculum(qvtest::FirstTermSchool& s) {
  const struct {
    const char *code, *desc, *type;
  } groups[] = {{"PKR", "Persatuan Pengakap Kanak-Kanak Jaya", "U"},
                {"CAT", "Kelab Catur dan Permainan Minda Ria", "C"},
                {"BOL", "Persatuan Bola Sepak dan Futsal", "S"}};
  for (const auto& g : groups)
    s.exec("INSERT INTO ExClass (Code, Description, CDesc, ExType) VALUES (?, ?, '童军', ?)",
           {QLatin1String(g.code), QLatin1String(g.desc), QLatin1String(g.type)});
  // Updates the pupils of 6A as well, so StandardSix must have inserted them first. The three
  // columns take the groups of types U, C and S in that order.
  s.exec("UPDATE Student SET ExC1 = 'PKR', ExC2 = 'CAT', ExC3 = 'BOL' WHERE Class IN ('4A', '4B', '6A')");
  const struct {
    const char* grade;
    int from, to;
  } bands[] = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 20, 39}, {"E", 0, 19}};
  for (const auto& b : bands)
    s.exec("INSERT INTO GrdTblCc (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', ?, ?, ?)", {b.grade, b.from, b.to});
  // Against the bands above these are A, A, B, C, D and E, so four pupils reach C or better. B4
  // counts in 4A but gets no mark here, which makes 4 of 7, or 57.14 %, as PrintedRow expects.
  const double marks[] = {100, 85, 66.5, 45, 25, 10};
  for (const char* type : {"U", "C", "S"}) {
    s.exec("INSERT INTO MarkCc (Class, CcType, CcYear) VALUES ('4A', ?, 2026)", {QLatin1String(type)});
    // The whole mark goes into MarkHd and the other five parts are 0, so the parts add up to
    // exactly the mark in the list.
    for (int p = 1; p <= 6; ++p)
      s.exec("INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw, MarkKm, MarkKd) "
             "VALUES ('4A', ?, 2026, ?, ?, ?, 0, 0, 0, 0, 0)",
             {QLatin1String(type), p, QStringLiteral("A%1").arg(p), marks[p - 1]});
  }
  // The codes inserted here are the ones the honours below refer to, so a code renamed in one
  // place must be renamed in the other.
  s.exec("INSERT INTO ExStage (Code, Description) VALUES ('K', 'Peringkat Kebangsaan')");
  s.exec("INSERT INTO ExStage (Code, Description) VALUES ('D', 'Peringkat Daerah')");
  s.exec("INSERT INTO ExAchiv (Code, Description) VALUES ('J1', 'Johan Keseluruhan')");
  s.exec("INSERT INTO ExConTest (Code, Description) VALUES ('BOL', 'Kejohanan Bola Sepak Bawah 12 Tahun')");
  s.exec("INSERT INTO ExConTest (Code, Description) VALUES ('CAT', 'Pertandingan Catur Antara Sekolah')");
  const QString honour = QStringLiteral(
      "INSERT INTO Honor (TrxNo, CcType, HnrYear, ExDate, ExStage, ExAchiv, ExContest, ExAcara) VALUES (?, ?, 2026, ?, ?, 'J1', ?, '')");
  s.exec(honour, {1, "S", QDateTime(QDate(2026, 7, 10), QTime(14, 30)), "K", "BOL"});
  s.exec(honour, {2, "C", QDateTime(QDate(2026, 9, 1), QTime(0, 0)), "D", "CAT"});
  // Every pupil of A1 to A6 is listed under both honours, linked by TrxNo. Only the first honour
  // has ExCert set.
  for (int p = 1; p <= 6; ++p) {
    s.exec("INSERT INTO HonorD (TrxNo, ItemNo, StuID, ExRepCrd1, ExCert) VALUES (1, ?, ?, 1, 1)", {p, QStringLiteral("A%1").arg(p)});
    s.exec("INSERT INTO HonorD (TrxNo, ItemNo, StuID, ExRepCrd1, ExCert) VALUES (2, ?, ?, 1, 0)", {p, QStringLiteral("A%1").arg(p)});
  }
  // These texts repeat the descriptions of stage, contest and achievement inserted above, joined
  // by hyphens and ended by a line break. They are written out by hand, so a changed description
  // must be changed here too. ExRem matches honour 1 and ExRem1 honour 2.
  s.exec("UPDATE Student SET ExRem = ?, ExRem1 = ? WHERE Class = '4A'",
         {QStringLiteral("Peringkat Kebangsaan-Kejohanan Bola Sepak Bawah 12 Tahun-Johan Keseluruhan\n"),
          QStringLiteral("Peringkat Daerah-Pertandingan Catur Antara Sekolah-Johan Keseluruhan\n")});
}

// The Nilam 2020 readings of 4A and 6A in every week of December 2026, counts of two and three
// digits.
void Reading(qvtest::FirstTermSchool& s) {
  for (const char* cls : {"4A", "6A"}) {
    // Only the first six of the twelve pupils of 6A get readings, so both classes count the same
    // number of readers.
    const QStringList pupils = cls[0] == '4' ? QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}
                                             : QStringList{"P01", "P02", "P03", "P04", "P05", "P06"};
    // The week is the last digit of the key, from 26121 to 26125. With 12345 pages a week, one
    // pupil reaches 61725 in the month, the twelve pupils 148140 in one week and 740700 in all
    // five, the totals PrintedRow looks for.
    for (int week = 1; week <= 5; ++week) {
      int item = 0;
      for (const QString& stu : pupils)
        s.exec("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk, Ing_Bk, Oth_Bk, Chi_nBk, Mal_nBk, Ing_nBk, Oth_nBk, "
               "NonBook, Digital, PageCnt, TotFict, TotNFict, TotAct) VALUES (?, ?, ?, ?, 98, 99, 97, 96, 95, 94, 93, 92, 91, 99, "
               "12345, 99, 98, 99)",
               {QLatin1String(cls), QStringLiteral("2612%1").arg(week), ++item, stu});
    }
  }
}

// The heights and weights of 4A in both semesters of 2026.
void Growth(qvtest::FirstTermSchool& s) {
  for (int smes = 1; smes <= 2; ++smes) {
    s.exec("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES ('4A', 2026, ?)", {smes});
    // Both semesters get the same figures. They rise with the pupil's number, and A6 ends at 128.5
    // + 43.5 = 172 and 28.75 + 57 = 85.75, the row PrintedRow names.
    for (int p = 1; p <= 6; ++p)
      s.exec("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('4A', 2026, ?, ?, ?, ?, ?)",
             {smes, p, QStringLiteral("A%1").arg(p), 128.5 + p * 7.25, 28.75 + p * 9.5});
  }
}

}  // namespace

// The school must already hold classes 4A and 4B with their pupils, the subjects BM, BI and MT,
// and teacher T1. The teacher rows of 4A and 4B use UPDATE OR INSERT, so a class and subject pair
// that already exists is changed and not added twice.
void SeedResultData(qvtest::FirstTermSchool& s) {
  // This has no WHERE and resets the position of every class to 1, so it must run before
  // NextYearClasses, which gives 5B position 2. The standard is the first character of the class
  // code: 4A becomes 4.
  s.exec("UPDATE Class SET ClassStd = SUBSTRING(Code FROM 1 FOR 1), ClassPos = 1, Session = 'M'");
  // Standard 4 sits test 1 in every subject; each subject of 4A and 4B has its teacher.
  s.exec("UPDATE StdSubj SET TestNo1 = 1 WHERE Standard = '4'");
  StandardSix(s);
  TpLevels(s);
  s.exec("UPDATE Subject SET UPSRSub = 1 WHERE Code IN ('BM', 'BI', 'MT')");
  HeadCountSettings(s, QStringLiteral("4"), {{"B1", "BM"}, {"E", "BI"}, {"M", "MT"}});
  QList<QPair<QString, QString>> six;
  // Pairs the papers with the subjects by index, so UpsrPapers must have at least eight entries in
  // the order of kUpsrSubjects. A different order would put the subjects on the wrong papers
  // without any error.
  for (int i = 0; i < 8; ++i) six.append({UpsrPapers().at(i).Code, QLatin1String(kUpsrSubjects[i])});
  HeadCountSettings(s, QStringLiteral("6"), six);
  for (const char* cls : {"4A", "4B"})
    for (const char* subject : {"BM", "BI", "MT", "TPBM"})
      s.exec("UPDATE OR INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, 'T1') MATCHING (Code, Subject)", {QLatin1String(cls), QLatin1String(subject)});
  NextYearClasses(s);
  CoCurriculum(s);
  Reading(s);
  Growth(s);
}

// Finds the boxes by object name and skips most of those a window does not have, so one routine
// serves many reports. The layout name picks the report type or order, either as it stands or with
// "By " in front of the item's text.
void ChooseResultCriteria(TrepRbRep& rep, const QString& folder, const QString& layout) {
  // A leading star belongs to the layout's name but not to the item in the list, so "*UPSR Passes
  // Analysis" is looked up as "UPSR Passes Analysis".
  const QString name = layout.startsWith(u'*') ? layout.mid(1) : layout;
  const QDate workDate = qvtest::FirstTermSchool::WorkDate();
  // The report type or order whose layout this is.
  for (const char* box : {"cboRepType", "cboOrderBy"})
    if (auto* cbo = rep.findChild<QComboBox*>(QLatin1String(box)))
      for (int i = 0; i < cbo->count(); ++i)
        if (cbo->itemText(i) == name || QStringLiteral("By ") + cbo->itemText(i) == name) cbo->setCurrentIndex(i);
  // The windows that start from the clock's date are set to the school's work date.
  if (auto* date = rep.findChild<QDateEdit*>(QStringLiteral("dtpDate"))) date->setDate(workDate);
  // Also clears the box when the layout is not a monthly one, whatever the window started with.
  if (auto* monthly = rep.findChild<QCheckBox*>(QStringLiteral("chkMthly"))) monthly->setChecked(name.contains(u"Monthly"));
  if (folder == u"Co-Curriculum Honour Report") {
    // The results of findChild are used directly here, so this window must have both date boxes.
    // The range has to take in the honours that CoCurriculum dates 10 July and 1 September 2026.
    rep.findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->setDate({2026, 1, 1});
    rep.findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->setDate(workDate);
  }
  // The fourth letter of the box name tells the two apart: M for the month, otherwise the year.
  // Spin boxes with these names on windows of other folders keep their own values.
  for (const char* box : {"spnMonth", "spnYear"})
    if (auto* spin = rep.findChild<QSpinBox*>(QLatin1String(box)); spin && folder.startsWith(u"Co-Curriculum"))
      spin->setValue(box[3] == 'M' ? workDate.month() : workDate.year());
  // The UPSR subject analysis of one paper: Sains.
  if (auto* paper = rep.findChild<QComboBox*>(QStringLiteral("cboSubject")); paper && paper->isEnabled())
    for (int i = 0; i < paper->count(); ++i)
      if (paper->itemText(i) == u"Sains") paper->setCurrentIndex(i);
  // Head Count (1) of standard 6 (the window's preset) in Mathematics.
  if (folder == u"Head Count (1)")
    if (auto* crit = qobject_cast<TrepCrit*>(&rep)) crit->RangeEdits[1].first->Edit()->setText(QStringLiteral("MATH"));
  // The mark sheet check starts from standard 1's classes, which this school has not.
  if (folder == u"Mark Sheet Checking Report")
    if (auto* crit = qobject_cast<TrepCrit*>(&rep)) {
      // The first edit is the start of the range and the second its end, so the check runs over 4A
      // and 4B.
      crit->RangeEdits[0].first->Edit()->setText(QStringLiteral("4A"));
      crit->RangeEdits[0].second->Edit()->setText(QStringLiteral("4B"));
    }
}

// Returns an empty pointer for any other folder, which tells the caller that this routine has no
// window for it. Otherwise the caller owns the window.
std::unique_ptr<TrepRbRep> OpenOutsideTheMenu(const QString& folder) {
  if (folder != u"Data Integrity Check Error Log") return {};
  // A refused import of a large class: more than a hundred lines, each as the import words it.
  QStringList lines;
  const QString why[] = {QStringLiteral(" is not in Class 4A !"), QStringLiteral(" is on the sheet more than once !"),
                         QStringLiteral("; Mark \"100.00.5\" is not a number !")};
  for (int i = 1; i <= 120; ++i)
    lines << QStringLiteral("Student ID A%1").arg(i, 9, 10, QLatin1Char('0')) + why[i % 3];
  lines << QStringLiteral("Class 4A; Subject TPBM; Test# 1 Already Exists !");
  auto rep = std::make_unique<TrepChkRp>(lines);
  // The unique_ptr deletes the window. If closing it deleted it as well, the pointer would be left
  // dangling and the window deleted twice.
  rep->setAttribute(Qt::WA_DeleteOnClose, false);
  return rep;
}

// Gives a text the printed pages must hold, or an empty string when the folder has no entry.
QString PrintedRow(const QString& folder, const QString& layout) {
  static const QHash<QString, QString> rows{
      {QStringLiteral("Attendance Check List"), QStringLiteral("Enam Bestari")},
      {QStringLiteral("Class Analysis"), QStringLiteral("6A Enam Bestari")},
      {QStringLiteral("Co-Curriculum Analyse By Grade"), QStringLiteral("4 57.14 3 42.86 7")},  // B4 moved into 4A; D, E, F fail
      {QStringLiteral("Co-Curriculum Honour Report"), QStringLiteral("Kejohanan Bola Sepak Bawah 12 Tahun")},
      {QStringLiteral("Co-Curriculum Statistic By Standard (Race)"), QStringLiteral("6 4 4 8 2 2 4")},
      {QStringLiteral("Data Integrity Check Error Log"), QStringLiteral("120 Student ID A000000120 is not in Class 4A !")},
      {QStringLiteral("Head Count (1)"), QStringLiteral("1000 328 255 187 141 89")},
      {QStringLiteral("Head Count (2,3)"), QStringLiteral("100 A 100 A")},
      {QStringLiteral("Head Count (3-Summary)"), QStringLiteral("100.00")},
      {QStringLiteral("Head Count (4)"), QStringLiteral("100 A 100 A")},
      {QStringLiteral("Head Count (5)"), QStringLiteral("100.00")},
      {QStringLiteral("Head Count (6)"), QStringLiteral("1A 1B 1C 8D")},
      {QStringLiteral("Height and Weight Listing"), QStringLiteral("172 85.75")},  // as stored, not rounded
      {QStringLiteral("Mark Sheet Checking Report"), QStringLiteral("4B Empat Bestar")},  // of 50 characters
      {QStringLiteral("Nilam 2020 Class Reading Record"), QStringLiteral("61725")},
      {QStringLiteral("Nilam 2020 Listing"), QStringLiteral("148140")},
      {QStringLiteral("Nilam 2020 School Reading Record"), QStringLiteral("740700")},
      {QStringLiteral("Nilam 2020 Standard Reading Record"), QStringLiteral("740700")},
      {QStringLiteral("Semester Result Sheet (Next Year Class)"), QStringLiteral("MT 100(A)")},
      {QStringLiteral("TP Analysis By Class"), QStringLiteral("4 100.0")},
      {QStringLiteral("TP Analysis By Class (School)"), QStringLiteral("10 8 80.0 2 20.0")},
      {QStringLiteral("TP Analysis By Class (Standard)"), QStringLiteral("10 8 80.0 2 20.0")},
      {QStringLiteral("TP Analysis By Subject"), QStringLiteral("4 100.0")},
      {QStringLiteral("TP Analysis By Subject (All Standard)"), QStringLiteral("10 8 80.0 2 20.0")},
      {QStringLiteral("UPSR Achievement"), QStringLiteral("UA2026-00000012")},
      {QStringLiteral("UPSR Achievement / *UPSR Passes Analysis"), QStringLiteral("Sains - 12/12  100%")},
      {QStringLiteral("UPSR Distinction Analysis"), QStringLiteral("100.00")},
      {QStringLiteral("UPSR Subject Analysis by Semester"), QStringLiteral("100.00")},
      {QStringLiteral("UPSR Subject Analysis by Test"), QStringLiteral("100.00")},
  };
  // An entry for folder and layout together wins over one for the folder alone. The layout keeps
  // its star here: "UPSR Achievement" with "*UPSR Passes Analysis" finds the Sains row, while its
  // other layouts fall back to the candidate number UA2026-00000012.
  return rows.value(folder + QStringLiteral(" / ") + layout, rows.value(folder));
}

}  // namespace reportstest
