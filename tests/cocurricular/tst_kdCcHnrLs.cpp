// The honour report: the remark lines of each period, one row per student and honour within the
// dates and type (every honour of the students picked), its orders, and the factory layout
// rendered to PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CcHnrLsData.h"
#include "cocurricular/kdCcHnrLs.h"
#include "framework/RbRepIO.h"
#include "framework/kvCalendar.h"
#include "platform/data/SqlDataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
// Replaces whatever the honour and code tables held with three honours, whose four student rows
// give S01 two honours and S11 and S02 one each. The counts and row lists in the tests below rest
// on these exact rows, so a row added here changes several expectations.
void AddHonours(TdmMain& main) {
  for (const char* t : {"Honor", "HonorD", "ExStage", "ExAchiv", "ExConTest", "ExAcara", "Race"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  // Each pair is a statement with the values bound to its placeholders. The last one gives S01 a
  // typed remark with no line break at its end, followed by two generated remarks that each end in
  // one, which the line count in builderRowsAndOrders depends on.
  const std::pair<const char*, QVariantList> rows[] = {
      {"INSERT INTO ExStage (Code, Description) VALUES (?, ?)", {"K", "Kebangsaan"}},
      {"INSERT INTO ExStage (Code, Description) VALUES (?, ?)", {"D", "Daerah"}},
      {"INSERT INTO ExAchiv (Code, Description) VALUES (?, ?)", {"J1", "Johan"}},
      {"INSERT INTO ExConTest (Code, Description) VALUES (?, ?)", {"BOL", "Bola Sepak"}},
      {"INSERT INTO ExConTest (Code, Description) VALUES (?, ?)", {"CAT", "Catur"}},
      {"INSERT INTO Race (Code, Description) VALUES (?, ?)", {"C", "Cina"}},
      {"UPDATE Student SET Race = 'C', ExRem1Ud = ?, ExRem1 = ?, ExRem = ? WHERE Code = 'S01'",
       {"Typed 1", "Daerah-Catur-Johan\n", "Kebangsaan-Bola Sepak-Johan\n"}}};
  for (const auto& [sql, values] : rows) Exec(main, QLatin1String(sql), values);
  // Binds the number, type, date, level and contest in that order. The year, the achievement J1
  // and a blank ExAcara are the same for each honour.
  const QString honour = QStringLiteral(
      "INSERT INTO Honor (TrxNo, CcType, HnrYear, ExDate, ExStage, ExAchiv, ExContest, ExAcara) VALUES (?, ?, 2025, ?, ?, "
      "'J1', ?, '')");
  const QString student = QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, ExRepCrd1, ExCert) VALUES (?, ?, ?, 1, ?)");
  // 1: S sport, national, 10 March 14:30; 2: C club, district, 1 February; 3: S, 1 July.
  Exec(main, honour, {1, "S", QDateTime(QDate(2025, 3, 10), QTime(14, 30)), "K", "BOL"});
  Exec(main, honour, {2, "C", QDateTime(QDate(2025, 2, 1), QTime(0, 0)), "D", "CAT"});
  // The July date keeps this honour outside the March limit of the first builds, so S02 appears
  // only once the range is widened or he is picked.
  Exec(main, honour, {3, "S", QDateTime(QDate(2025, 7, 1), QTime(0, 0)), "K", "BOL"});
  Exec(main, student, {1, 1, "S01", 1});
  Exec(main, student, {1, 2, "S11", 0});
  Exec(main, student, {2, 1, "S01", 0});
  Exec(main, student, {3, 1, "S02", 0});
}

// "code:type:contest:stage:date" per row, in the work table's order.
QStringList HonourRows(Dataset& m) {
  // The walk leaves the dataset past its last row, so a caller that wants a field afterwards must
  // locate a row first.
  QStringList out;
  for (m.First(); !m.Eof(); m.Next())
    out << QStringList{m.FieldValue(QStringLiteral("CODE")).toString(), m.FieldValue(QStringLiteral("CCTYPE")).toString(),
                       m.FieldValue(QStringLiteral("EXCONTEST")).toString(), m.FieldValue(QStringLiteral("EXSTAGE")).toString(),
                       m.FieldValue(QStringLiteral("EXDATE")).toDate().toString(QStringLiteral("MMdd"))}
               .join(u':');
  return out;
}
}  // namespace

// Each database test opens a school under its own file name and seeds it afresh, so no test
// depends on rows another one left.
class tst_kdCcHnrLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The four remark texts are fixed in remarkLines, and only the period varies. S1 must take the
  // first typed and generated pair, S2 the second pair, and Y both pairs in turn.
  void remarkLines_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<QStringList>("lines");
    // typed 1, generated 1, typed 2, generated 2
    QTest::newRow("S1: typed without a break runs into the first line")
        << "S1" << QStringList{"Typed A", "  Typed BLine 1", "Line 2"};
    QTest::newRow("S2") << "S2" << QStringList{"Typed 2", "Line 3"};
    QTest::newRow("year: all four in order")
        << "Y" << QStringList{"Typed A", "  Typed BLine 1", "Line 2", "Typed 2", "Line 3"};
  }
  void remarkLines() {
    QFETCH(QString, period);
    QFETCH(QStringList, lines);
    // The texts mix CRLF, CR and LF breaks. The empty line after "Typed A" and the line holding
    // one space both disappear, while the two spaces before "Typed B" stay: blank lines are
    // dropped but kept lines are not trimmed.
    QCOMPARE(TCcHnrLsData::RemarkLines(period, QStringLiteral("Typed A\r\n\r\n  Typed B"),
                                       QStringLiteral("Line 1\n \nLine 2\n"), QStringLiteral("Typed 2\r"),
                                       QStringLiteral("Line 3\n")),
             lines);
  }

  void builderRowsAndOrders() {
    CC_SCHOOL(school, "cchnrls.fdb");
    AddHonours(main);
    SqlQuery students;
    students.SetConnection(main.db);
    // The student query supplies the class and seat order that the first build is expected to
    // keep.
    students.SetSQL(QStringLiteral("SELECT * FROM Student WHERE GYear = 0 ORDER BY Class, SeqNo"));
    students.Open();
    TCcHnrLsData data(main);
    TCcHnrLsCriteria c;
    c.FromDate = QDate(2025, 1, 1);
    // Honour 1 took place at 14:30 on this day. A limit compared as midnight would lose it, and
    // with it the rows of S01 and S11 dated 0310.
    c.ToDate = QDate(2025, 3, 10);  // the whole last day
    data.Build(students, c, QString());
    // The reference is taken once and read after each later Build, so the builder has to refill
    // the same dataset and not replace it.
    Dataset& m = *data.Master();
    // By class and seat, a student's honours by date.
    QCOMPARE(HonourRows(m), (QStringList{"S01:Persatuan:Catur:Daerah:0201", "S01:Sukan:Bola Sepak:Kebangsaan:0310",
                                         "S11:Sukan:Bola Sepak:Kebangsaan:0310"}));
    // HonourRows left the dataset at its end. This puts it on S01, whose fields are checked next
    // and whose remarks OpenLines then reads.
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("S01")));
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("P"));
    QCOMPARE(m.FieldValue(QStringLiteral("RACE")).toString(), QStringLiteral("Cina"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassD")).toString(), QStringLiteral("Tiga Amanah"));  // whole, as the class table holds it
    // Each row printed takes the period's lines of its student.
    data.OpenLines();
    // The two lines are "Typed 1Daerah-Catur-Johan" and "Kebangsaan-Bola Sepak-Johan". Both
    // generated remarks are present, so criteria without a period set cover the whole year.
    QCOMPARE(data.Detail()->RecordCount(), 2);  // "Typed 1" runs into the district chess line
    // Type and order.
    c.Type = QStringLiteral("S");
    // The type drops S01's club honour, and the date limit still holds back the July one, which
    // leaves the two holders of honour 1.
    c.Order = 2;  // StuID, Date
    data.Build(students, c, QString());
    QCOMPARE(HonourRows(m), (QStringList{"S01:Sukan:Bola Sepak:Kebangsaan:0310", "S11:Sukan:Bola Sepak:Kebangsaan:0310"}));
    c.Type.clear();
    // Daerah sorts before Kebangsaan, so the club honour leads. Within Kebangsaan, S02's July row
    // stands before S11's March row, which shows that the student ranks ahead of the date.
    c.Order = 4;  // by the level's description, then the student
    c.ToDate = QDate(2025, 12, 31);
    data.Build(students, c, QString());
    QCOMPARE(HonourRows(m), (QStringList{"S01:Persatuan:Catur:Daerah:0201", "S01:Sukan:Bola Sepak:Kebangsaan:0310",
                                   "S02:Sukan:Bola Sepak:Kebangsaan:0701", "S11:Sukan:Bola Sepak:Kebangsaan:0310"}));
    // Picked students: every honour, whatever the dates or type.
    c = {};
    c.Multi = true;
    // No seeded honour falls on this day or has type U, so a build that still applied either
    // criterion would return nothing.
    c.FromDate = c.ToDate = QDate(2000, 1, 1);
    c.Type = QStringLiteral("U");
    SqlQuery picked;
    picked.SetConnection(main.db);
    picked.SetSQL(QStringLiteral("SELECT * FROM Student WHERE Code IN ('S02')"));
    picked.Open();
    data.Build(picked, c, QString());
    QCOMPARE(HonourRows(m), QStringList{"S02:Sukan:Bola Sepak:Kebangsaan:0701"});
  }

  // Three holders of one honour: remarks on the first, none on the second, others on the third.
  // Each prints its own lines under its own particulars.
  void eachHolderPrintsHisOwnRemarks() {
    CC_SCHOOL(school, "cchnrlsholders.fdb");
    AddHonours(main);
    // AddHonours gave S01 remarks of his own. All four columns are cleared for everyone so that
    // only the two updates below can put lines in the print, and S02 is left with none.
    Exec(main, QStringLiteral("UPDATE Student SET ExRem1Ud = NULL, ExRem1 = NULL, ExRem = NULL, ExRemUd = NULL"));
    Exec(main, QStringLiteral("UPDATE Student SET ExRem1 = ? WHERE Code = 'S01'"),
         {QStringLiteral("Kebangsaan-Bola Sepak-Johan\nDaerah-Catur-Johan\n")});
    // S11's remark goes into the other generated column, so the print must cover both halves of
    // the year to show it as well as S01's.
    Exec(main, QStringLiteral("UPDATE Student SET ExRem = ? WHERE Code = 'S11'"), {QStringLiteral("Negeri-Olahraga-Naib Johan\n")});
    Exec(main, QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, ExRepCrd1, ExCert) VALUES (1, 3, 'S02', 1, 0)"));
    SeedReportLayouts(*main.db, QString());
    TrepCcHnrLs rep(main);
    // The window lives on the stack. With this attribute set, closing it would make Qt delete an
    // object that was never allocated with new.
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    rep.dtpFromDate->setDate(QDate(2025, 3, 1));
    rep.dtpToDate->setDate(QDate(2025, 3, 31));
    rep.cboCCType->setCurrentIndex(3);  // Sukan: the national football honour of S01, S02 and S11
    QVERIFY(rep.PrepareData());
    QCOMPARE(rep.Data().Master()->RecordCount(), 3);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("holders.pdf")));
    // The printed lines from each holder's ID to the next one's.
    const QStringList lines = text.split(u'\n');
    QMap<QString, QStringList> under;
    QString holder;
    // A student code switches the current holder, and later lines belong to him until another code
    // appears. Lines before the first code are skipped.
    for (const QString& l : lines) {
      for (const char* code : {"S01", "S02", "S11"})
        if (l.contains(QLatin1String(code))) holder = QLatin1String(code);
      // Remark lines are recognised by their hyphens. The report title has one too, in
      // "Co-Curriculum", and would otherwise be filed under whichever student came before it.
      if (!holder.isEmpty() && l.contains(u'-') && !l.contains(QStringLiteral("Co-Curriculum"))) under[holder] << l.trimmed();
    }
    QCOMPARE(under.value(QStringLiteral("S01")),
             (QStringList{"Kebangsaan-Bola Sepak-Johan", "Daerah-Catur-Johan"}));
    // value() returns an empty list for a missing key, so a holder with no remark lines compares
    // equal without an entry in the map. The record count above has already shown that S02 is
    // among the rows.
    QCOMPARE(under.value(QStringLiteral("S02")), QStringList{});
    QCOMPARE(under.value(QStringLiteral("S11")), QStringList{"Negeri-Olahraga-Naib Johan"});
  }

  void windowDefaultsAndLayoutPrints() {
    CC_SCHOOL(school, "cchnrlswin.fdb");
    AddHonours(main);
    // Puts the second semester's start after the work date, so the window should open with the
    // first semester's start as its From date.
    Exec(main, QStringLiteral("UPDATE SysConfig SET StDate2 = ?"), {QDate(2025, 6, 2)});
    SeedReportLayouts(*main.db, QString());
    TrepCcHnrLs rep(main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.windowTitle(), QStringLiteral("Co-Curriculum Honour Report"));
    QCOMPARE(rep.cboPeriod->currentText(), QStringLiteral("Tahunan"));
    QCOMPARE(rep.cboCCType->currentText(), QStringLiteral("All"));
    QCOMPARE(rep.dtpToDate->date(), main.Session.Today());
    // From the start of the semester of the work date (31/03/2025: the first).
    const TSchoolYear year = TSchoolYear::Load(*main.db);
    QCOMPARE(rep.dtpFromDate->date(), main.Session.Today() >= year.StDate2 ? year.StDate2 : year.StDate1);
    QCOMPARE(rep.cboOrderBy->count(), 6);
    rep.dtpFromDate->setDate(QDate(2025, 1, 1));
    rep.dtpToDate->setDate(QDate(2025, 12, 31));
    QVERIFY(rep.PrepareData());
    // With the whole of 2025 and all types, each student row counts: two for S01 and one each for
    // S11 and S02.
    QCOMPARE(rep.Data().Master()->RecordCount(), 4);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("honours.pdf")));
    for (const QString& s : {QStringLiteral("Aminah"), QStringLiteral("Bola Sepak"), QStringLiteral("Daerah-Catur-Johan"),
                             QStringLiteral("Typed 1")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // Nothing in the range.
    rep.dtpFromDate->setDate(QDate(2026, 1, 1));
    // A valid range with no honours in it: PrepareData must return false and give the message for
    // an empty report.
    rep.dtpToDate->setDate(QDate(2026, 1, 2));
    // Emptied before each refusal so that the comparison sees only the messages of the next call.
    school.msgs->Texts.clear();
    QVERIFY(!rep.PrepareData());
    QCOMPARE(school.msgs->Texts, QStringList{"No record to print !"});
    // From is still 1 January 2026, so the range now runs backwards and must be refused with the
    // date message, not the one for an empty report.
    rep.dtpToDate->setDate(QDate(2025, 1, 2));
    school.msgs->Texts.clear();
    QVERIFY(!rep.PrepareData());
    QCOMPARE(school.msgs->Texts, QStringList{"Invalid Range For Date"});
  }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QV_REGISTER_TEST(tst_kdCcHnrLs)
#include "tst_kdCcHnrLs.moc"
