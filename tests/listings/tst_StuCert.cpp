// The student certificate on a school database: the standing bands of 25 ranked students and a
// student not ranked, the ranking-mark grade, the conduct grade from the year's marks (the same
// as the query per test), the reading figures (pages counted as books, library loans by
// language, a loan on the last day of the year, earlier years, a standard without reading
// settings), the points of reading-partner records, rewards reset between students, comments,
// honours re-read per certificate, a standard without result settings left out with a warning,
// a code holding a quote and a student without a birth date; then the window's defaults, its
// report variables and the factory layout rendered to PDF with the honours.
#include <QCheckBox>
#include <QFile>
#include <QSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <optional>

#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvReadFuc.h"
#include "listings/StuCertData.h"
#include "listings/kdStuCert.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_StuCert : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  void student(const QString& code, const QString& cls, int seq, const QVariant& birth = QDate(2017, 3, 5)) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, BDate, GYear, RegNo, Note1) VALUES (?, ?, ?, ?, 'M', ?, 0, ?, ?)"),
         {code, QStringLiteral("NAME ") + code, cls, seq, birth, QStringLiteral("R-") + code, QStringLiteral("note ") + code});
  }
  // Builds the certificates of every current student for 2024.
  QStringList build(TStuCertData& data) {
    SqlQuery q;
    q.SetConnection(school_.main->db);
    q.SetSQL(QStringLiteral("SELECT * FROM Student WHERE QDate is null ORDER BY Class, SeqNo"));
    q.Open();
    return data.Build(q, 2024, QDate(2024, 6, 1), QString());
  }
  QVariant value(TStuCertData& d, const QString& code, const char* field) {
    return d.Master()->Lookup(QStringLiteral("CODE"), code, QString::fromLatin1(field));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("cert.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine, StDate1, EnDate2) VALUES (0, 0, '2024-01-02', '2024-11-15')"));
    const int yearTests = 0x3F << 12;
    for (const char* s : {"1", "2"}) exec(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest) VALUES (?, ?)"), {s, yearTests});
    exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('1', 'A', 80, 100)"));
    exec(QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('1', 'B', 0, 79)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    for (const char* c : {"1A", "1B", "2A", "3A"})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES (?, ?, 'T1', ?)"),
           {c, QStringLiteral("Kelas ") + c, QString::fromLatin1(c).left(1)});
    // 25 ranked students of standard 1.
    for (int i = 1; i <= 25; ++i) {
      const QString code = QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0'));
      student(code, QStringLiteral("1A"), i);
      exec(QStringLiteral("INSERT INTO StuRank3 (StuID, Standard, Class, Mark, StdRank) VALUES (?, '1', '1A', ?, ?)"),
           {code, 100.0 - i, i});
    }
    student(QStringLiteral("O'NE"), QStringLiteral("1B"), 1, QVariant());  // not ranked, no birth date
    student(QStringLiteral("T1"), QStringLiteral("2A"), 1);
    student(QStringLiteral("X1"), QStringLiteral("3A"), 1);
    // Reading settings of standard 1 (none for standard 2): 50 pages a book, loans count.
    exec(QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot, ImpLib) VALUES ('1', 1, 50, 1)"));
    const QList<QVariantList> rewards{{"1", 1, 5, 1, 15}, {"2", 6, 20, 16, 30}, {"3", 21, 40, 31, 60}, {"4", 41, 99, 61, 99},
                                      {"5", 100, 999, 100, 999}};
    for (const QVariantList& r : rewards)
      exec(QStringLiteral("INSERT INTO NilamRew (Standard, Prize, JFrom, JTo, RFrom, RTo) VALUES ('1', ?, ?, ?, ?, ?)"), r);
    exec(QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk) VALUES ('1A', '24011', 1, 'S01', 120, 0)"));
    exec(QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk) VALUES ('1A', '23011', 1, 'S01', 0, 100)"));
    exec(QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Chi_Bk, Mal_Bk) VALUES ('2A', '24011', 1, 'T1', 120, 0)"));
    exec(QStringLiteral("INSERT INTO Book (Code, Language, PageNo) VALUES ('BE', 'E', 130)"));
    exec(QStringLiteral("INSERT INTO Book (Code, Language, PageNo) VALUES ('BX', 'X', 60)"));
    // A loan during the last day of the year, one of 2020 in another language, one of 2018
    // (beyond the five years), one of next year.
    for (const QVariantList& l : QList<QVariantList>{{"S01", "BE", QDateTime(QDate(2024, 12, 31), QTime(15, 0))},
                                                     {"S01", "BX", QDateTime(QDate(2020, 5, 5), QTime(9, 0))},
                                                     {"S01", "BE", QDateTime(QDate(2018, 5, 5), QTime(9, 0))},
                                                     {"S01", "BE", QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
                                                     {"T1", "BE", QDateTime(QDate(2024, 3, 3), QTime(9, 0))}})
      exec(QStringLiteral("INSERT INTO BkTrx (StuID, BookID, DateOut) VALUES (?, ?, ?)"), l);
    exec(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Mal_Bk, Marks) VALUES ('S01', 2022, 3, 4)"));
    exec(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Mal_Bk, Marks) VALUES ('S02', 2022, 150, 0)"));
    exec(QStringLiteral("INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, G5) VALUES ('1A', '24021', 1, 'S01', 1, 2)"));
    exec(QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, TotalRG) VALUES ('S01', 2023, 7)"));
    exec(QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('A5', 'Bercerita', 5)"));
    exec(QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, StuID, Listener, NumSess) VALUES ('T1', '2024-03-01', 'A5', 1, 'S01', 3, 4)"));
    exec(QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, StuID, Listener, NumSess) VALUES ('T1', '2024-03-01', 'A5', 2, 'S02', 6, 4)"));
    exec(QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, StuID, Listener, NumSess) VALUES ('T1', '2021-03-01', 'A5', 1, 'S01', 1, 2)"));
    // Conduct: tests 1 and 3 graded, then a test without a grade.
    for (const QVariantList& m : QList<QVariantList>{{"S01", 1, "B"}, {"S01", 3, "A"}, {"S01", 5, ""}, {"S02", 2, "C"}})
      exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('1A', 'LAKU', 2024, ?, 1, ?, 0, ?)"),
           {m[1], m[0], m[2]});
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('1A', 'LAKU', 2023, 6, 1, 'S03', 0, 'D')"));
    exec(QStringLiteral("INSERT INTO Comen (Code, MDesc, CDesc) VALUES ('C1', 'Rajin', '勤奋')"));
    exec(QStringLiteral("INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1, Comen2) VALUES ('1A', 2024, 4, 1, 'S01', 'C1', 'NONE')"));
    exec(QStringLiteral("INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1) VALUES ('1A', 2024, 2, 1, 'S02', 'C1')"));
    for (const QVariantList& h : QList<QVariantList>{{"S01", 1, "Johan Bercerita", 1}, {"S01", 2, "Naib Johan Syair", 1},
                                                     {"S01", 3, "Tidak dicetak", 0}, {"O'NE", 1, "Peserta Pidato", 1}})
      exec(QStringLiteral("INSERT INTO HonourD (StuID, HnrYear, ItemNo, HnrDesc, ExCertf) VALUES (?, 2024, ?, ?, ?)"), h);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void standingLimits_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("limits");
    QTest::newRow("25: halves to even") << 25 << QList<int>{2, 8, 18, 22};
    QTest::newRow("10") << 10 << QList<int>{1, 3, 7, 9};
    QTest::newRow("5: 0.5 to 0, 1.5 to 2") << 5 << QList<int>{0, 2, 4, 4};
    QTest::newRow("none") << 0 << QList<int>{0, 0, 0, 0};
  }
  void standingLimits() {
    QFETCH(int, n);
    QFETCH(QList<int>, limits);
    const TStandingLimits l = StandingLimits(n);
    QCOMPARE((QList<int>{l.A, l.B, l.C, l.D}), limits);
  }

  // The pure reading rule: pages in books, loans by language, another language only in earlier
  // years, no loans without the setting.
  void readingRule() {
    TCertReadingSums s;
    s.YearBooks = {120, 0, 0, 49};
    s.YearLoans = {{"E", 1, 130}, {"T", 1, 100}, {"X", 1, 500}};
    s.EarlierBooks = {0, 100, 0, 0};
    s.EarlierLoans = {{"X", 1, 60}};
    s.HistoryBooks = 3;
    const TReadingSettings pages{1, 50, 1};
    TCertReading r = CertReading(s, pages);
    QCOMPARE((QList<int>{r.Books[0], r.Books[1], r.Books[2], r.Books[3]}), (QList<int>{2, 0, 2, 2}));
    QCOMPARE(r.TotBK, 6);
    QCOMPARE(r.TotBKLY, 2 + 1 + 3);
    QCOMPARE(r.TotBKA, 12);
    // No settings: the sums as they are, no loans at all.
    r = CertReading(s, TReadingSettings{});
    QCOMPARE(r.TotBK, 169);
    QCOMPARE(r.TotBKLY, 103);
    // Loans without pages: a loan is a book.
    r = CertReading(s, TReadingSettings{0, 0, 1});
    QCOMPARE(r.Books[2], 1);
    QCOMPARE(r.Books[3], 49 + 1);
    QCOMPARE(ReaderMark(3, 4, 5), 12);
    QCOMPARE(ReaderMark(6, 4, 5), 20);
    QCOMPARE(ReadingYearPrefix(2024), QStringLiteral("24"));
    QCOMPARE(ReadingYearStart(2024), QStringLiteral("24011"));
    QCOMPARE(NilamRewardName(5), QString());
    QCOMPARE(NilamRewardName(0), QString());
    QCOMPARE(NilamRewardName(4), QStringLiteral("NILAM"));
  }

  void build() {
    TStuCertData d(*school_.main);
    d.OpenSharedTables();
    const QStringList warnings = build(d);
    // Standard 3 has no result settings: its student is left out, the others are kept.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].contains(QStringLiteral("Standard 3")));
    QCOMPARE(d.Master()->RecordCount(), 27);
    QVERIFY(value(d, QStringLiteral("X1"), "CODE").isNull());
    // Bands of 25: 1-2 I, 3-8 II, 9-18 III, 19-22 IV, 23-25 V.
    const QStringList bands{"Pangkat I", "Pangkat II", "Pangkat III", "Pangkat IV", "Pangkat V"};
    const int last[] = {2, 8, 18, 22, 25};
    int band = 0;
    for (int i = 1; i <= 25; ++i) {
      if (i > last[band]) ++band;
      QCOMPARE(value(d, QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), "Grade").toString(), bands[band]);
    }
    QCOMPARE(value(d, QStringLiteral("S01"), "GradeR").toString(), QStringLiteral("A"));  // mark 99
    QCOMPARE(value(d, QStringLiteral("S25"), "GradeR").toString(), QStringLiteral("B"));  // mark 75
    // Not ranked: "-" and no grade; a code holding a quote prints; no birth date, no age.
    QCOMPARE(value(d, QStringLiteral("O'NE"), "Grade").toString(), QStringLiteral("-"));
    QVERIFY(value(d, QStringLiteral("O'NE"), "GradeR").toString().isEmpty());
    QVERIFY(value(d, QStringLiteral("O'NE"), "Age1stJan").toString().isEmpty());
    QCOMPARE(value(d, QStringLiteral("S01"), "Age1stJan").toString(), QStringLiteral("6-9"));
    // Particulars, class, class teacher, copied texts.
    QCOMPARE(value(d, QStringLiteral("S01"), "CDesc").toString(), QStringLiteral("Kelas 1A"));
    QCOMPARE(value(d, QStringLiteral("S01"), "ClassTeacherC").toString(), QStringLiteral("李老师"));
    QCOMPARE(value(d, QStringLiteral("S01"), "RegNo").toString(), QStringLiteral("R-S01"));
    QCOMPARE(value(d, QStringLiteral("S01"), "NOTE1").toString(), QStringLiteral("note S01"));
    QVERIFY(!d.Master()->FindField(QStringLiteral("PGIncome")));
    // Conduct: the last graded test of the year.
    QCOMPARE(value(d, QStringLiteral("S01"), "Attitude").toString(), QStringLiteral("A"));
    QCOMPARE(value(d, QStringLiteral("S02"), "Attitude").toString(), QStringLiteral("C"));
    QVERIFY(value(d, QStringLiteral("S03"), "Attitude").toString().isEmpty());
    // Reading of S01: 120 Chinese pages = 2 books; 130 loan pages in English = 2 (the loan of
    // the year's last afternoon counts, next year's does not); earlier: 100 Malay pages = 2, the
    // loan of 2020 (any language) 1, history 3; 2018 is beyond the five years.
    QCOMPARE(value(d, QStringLiteral("S01"), "Chi_BK").toInt(), 2);
    QCOMPARE(value(d, QStringLiteral("S01"), "Ing_BK").toInt(), 2);
    QCOMPARE(value(d, QStringLiteral("S01"), "Tot_BK").toInt(), 4);
    QCOMPARE(value(d, QStringLiteral("S01"), "Tot_BK_LY").toInt(), 6);
    QCOMPARE(value(d, QStringLiteral("S01"), "Tot_BK_A").toInt(), 10);
    QCOMPARE(value(d, QStringLiteral("S01"), "Reward").toString(), QStringLiteral("PERAK"));
    QCOMPARE(value(d, QStringLiteral("S01"), "TotalRG").toInt(), 2);
    QCOMPARE(value(d, QStringLiteral("S01"), "TotalRGH").toInt(), 7);
    // Points: 4 × 3 this year; 2 × 1 in 2021 and 4 of history.
    QCOMPARE(value(d, QStringLiteral("S01"), "Tot_RK").toInt(), 12);
    QCOMPARE(value(d, QStringLiteral("S01"), "Tot_RK_LY").toInt(), 6);
    QCOMPARE(value(d, QStringLiteral("S01"), "RewardR").toString(), QStringLiteral("PERAK"));  // 18
    QCOMPARE(value(d, QStringLiteral("S02"), "Tot_RK").toInt(), 20);
    QCOMPARE(value(d, QStringLiteral("S02"), "RewardR").toString(), QStringLiteral("PERAK"));
    // S02 reaches level 5 by books: no reward name, not the one before him.
    QCOMPARE(value(d, QStringLiteral("S02"), "Tot_BK_A").toInt(), 150);
    QVERIFY(value(d, QStringLiteral("S02"), "Reward").toString().isEmpty());
    QVERIFY(value(d, QStringLiteral("S03"), "Reward").toString().isEmpty());
    // Standard 2 has no reading settings: pages are not counted as books, loans not at all.
    QCOMPARE(value(d, QStringLiteral("T1"), "Chi_BK").toInt(), 120);
    QCOMPARE(value(d, QStringLiteral("T1"), "Ing_BK").toInt(), 0);
    // Comments of semester 4 only; an unknown code leaves its pair empty.
    QCOMPARE(value(d, QStringLiteral("S01"), "Comen1M").toString(), QStringLiteral("Rajin"));
    QCOMPARE(value(d, QStringLiteral("S01"), "Comen1C").toString(), QStringLiteral("勤奋"));
    QVERIFY(value(d, QStringLiteral("S01"), "Comen2M").toString().isEmpty());
    QVERIFY(value(d, QStringLiteral("S02"), "Comen1M").toString().isEmpty());
    // Honours of the certificate, re-read per student.
    d.OpenHonours(QStringLiteral("S01"));
    QCOMPARE(d.Detail()->RecordCount(), 2);
    d.OpenHonours(QStringLiteral("O'NE"));
    QCOMPARE(d.Detail()->RecordCount(), 1);
    d.OpenHonours(QStringLiteral("S02"));
    QCOMPARE(d.Detail()->RecordCount(), 0);
  }

  // The conduct over the year's marks equals the query per test, student by student.
  void conductAsByQuery() {
    DbConnection& db = *school_.main->db;
    const TStandardSettings def = TStandardSettings::Load(db, QStringLiteral("1"));
    const auto marks = YearMarks(db, 2024);
    const TYearMarkIndex index(*marks);
    SqlQuery q;
    q.SetConnection(&db);
    q.SetSQL(QStringLiteral("Select StuID,Mark,Grade From MarkShD Where Subject =:sSubject And TestYear =:iTestYear "
                            "And TestNo =:iTestNo And StuID =:sStuID"));
    for (const char* s : {"S01", "S02", "S03", "S04"}) {
      const QString code = QString::fromLatin1(s);
      QCOMPARE(LatestTestGrade(def, index.Of(code, QStringLiteral("LAKU")).Grades, perYear),
               LatestTestGradeByQuery(def, code, QStringLiteral("LAKU"), 2024, q, perYear));
    }
  }

  // The window: the year from the first semester's start, the certificates of a pick, the
  // variables, the warning for the standard left out, and the layout with the honours in PDF.
  void windowAndPdf() {
    // S01's duties: a school duty and a co-curricular one, both named on his certificate.
    exec(QStringLiteral("INSERT INTO Duty (Code, Description, CDesc) VALUES ('PUS', 'Pengawas Pusat Sumber', '图书')"));
    exec(QStringLiteral("INSERT INTO Duty (Code, Description, CDesc) VALUES ('KPK', 'Ketua Pasukan Pengakap', '队长')"));
    exec(QStringLiteral("UPDATE Student SET Duty1 = 'PUS', DutyC1 = 'KPK' WHERE Code = 'S01'"));
    // Two honours kept in the Honour window for S01: one ticked Certificate, one not.
    exec(QStringLiteral("INSERT INTO ExConTest (Code, Description) VALUES ('PDT', 'Pertandingan Pidato Daerah')"));
    exec(QStringLiteral("INSERT INTO ExAcara (Code, Description) VALUES ('100M', 'Lari 100 Meter')"));
    exec(QStringLiteral("INSERT INTO ExStage (Code, Description) VALUES ('D', 'Peringkat Daerah')"));
    exec(QStringLiteral("INSERT INTO ExAchiv (Code, Description) VALUES ('J1', 'Johan Pidato')"));
    exec(QStringLiteral("INSERT INTO Honor (TrxNo, CcType, HnrYear, ExStage, ExAchiv, ExContest, ExCert) VALUES (901, 'C', 2024, 'D', 'J1', 'PDT', 1)"));
    exec(QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, Class, ExRepCrd1, ExRepCrd2, ExCert) VALUES (901, 1, 'S01', '1A', 1, 0, 1)"));
    exec(QStringLiteral("INSERT INTO Honor (TrxNo, CcType, HnrYear, ExStage, ExAcara, ExCert) VALUES (902, 'S', 2024, 'D', '100M', 0)"));
    exec(QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, Class, ExRepCrd1, ExRepCrd2, ExCert) VALUES (902, 1, 'S01', '1A', 0, 1, 0)"));
    const auto removeHonours = qScopeGuard([this] {
      exec(QStringLiteral("DELETE FROM HonorD WHERE TrxNo IN (901, 902)"));
      exec(QStringLiteral("DELETE FROM Honor WHERE TrxNo IN (901, 902)"));
    });
    TrepStuCert r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.spnFromYear->value(), 2024);
    QCOMPARE(r.ReportKey, QStringLiteral("repStuCert-Student Certificate"));
    QCOMPARE(r.ppReport.TemplateName, QStringLiteral("*Student Certificate"));
    QCOMPARE(r.RangeEdits.value(0).first->Text(), QStringLiteral("1A"));
    QCOMPARE(r.RangeEdits.value(0).second->Text(), QStringLiteral("3A"));
    r.chkMultiSel->click();
    r.cboFromCodeCloseDialog({QStringLiteral("S01"), QStringLiteral("O'NE"), QStringLiteral("X1")});
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QVERIFY(msgs_->Texts.join(u';').contains(QStringLiteral("Standard 3")));
    QCOMPARE(r.ReportVariable(QStringLiteral("SM2_EDate")).toDate(), QDate(2024, 11, 15));
    QCOMPARE(r.Data().Master()->RecordCount(), 2);

    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r.ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cert.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QStringList all;
    for (int p = 0; p < out.pageCount(); ++p) all << out.pageLines(p);
    const QString text = all.join(u'\n');
    QVERIFY(text.contains(QStringLiteral("Johan Bercerita")));
    QVERIFY(text.contains(QStringLiteral("Naib Johan Syair")));
    QVERIFY(text.contains(QStringLiteral("Peserta Pidato")));
    QVERIFY(!text.contains(QStringLiteral("Tidak dicetak")));
    QVERIFY2(text.contains(QStringLiteral("Pertandingan Pidato Daerah")) &&
                 text.contains(QStringLiteral("Peringkat Daerah - Johan Pidato")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Lari 100 Meter")));
    QVERIFY(text.contains(QStringLiteral("Pangkat I")));
    QVERIFY2(text.contains(QStringLiteral("Pengawas Pusat Sumber")) && text.contains(QStringLiteral("Ketua Pasukan Pengakap")),
             qPrintable(text));
  }

  // Only the standard without result settings picked: the warning is the message, nothing
  // prints.
  void onlyLeftOut() {
    TrepStuCert r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.chkMultiSel->click();
    r.cboFromCodeCloseDialog({QStringLiteral("X1")});
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts.size(), 1);
    QVERIFY(msgs_->Texts[0].contains(QStringLiteral("Standard 3")));
  }

  // The range messages and the empty pick.
  void criteriaMessages() {
    TrepStuCert r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.RangeEdits[0].first->SetText(QString());
    QVERIFY(!r.PrepareData());
    r.RangeEdits[0].first->SetText(QStringLiteral("1A"));
    r.cboToCode->SetText(QString());
    QVERIFY(!r.PrepareData());
    r.cboToCode->SetText(QStringLiteral("S01"));
    r.RangeEdits[0].second->SetText(QStringLiteral("9Z"));
    QVERIFY(!r.RangeEdits[0].second->ValidateText());
    r.chkMultiSel->click();
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts, (QStringList{"Starting Class Cannot Be Blank !", "Ending Student ID Cannot Be Blank !", "Code 9Z Not Found !",
                                        "No Record to print !!!"}));
  }
};

QV_REGISTER_TEST(tst_StuCert)
#include "tst_StuCert.moc"
