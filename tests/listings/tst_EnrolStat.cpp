// The monthly enrolment statistics: the month window, the cell rule (a nation, race or religion
// left blank, a sex other than M and F, citizenship by the text's beginning), then on a school database the roll
// at a month's end (registered on the last day, quit on it or the day after, transferred after
// it), the four row kinds, the absence check, the grouped counts against one query per cell, and
// the four windows with their factory layouts rendered to PDF.
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/kvMainDm.h"
#include "listings/EnrolStatData.h"
#include "listings/kdAgmStaLs.h"
#include "listings/kdRaceSecLs.h"
#include "listings/kdRaceStaLs.h"
#include "listings/kdRaceStdLs.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {
// Every row's every field, one line a row.
QStringList Rows(Dataset& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList row;
    for (int i = 0; i < ds.FieldCount(); ++i) row << ds.Fields(i).FieldName() + u'=' + ds.Fields(i).Value().toString();
    out << row.join(u' ');
  }
  return out;
}
}  // namespace

class tst_EnrolStat : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  QVariant at(TEnrolStatData& d, const QString& keyField, const QString& key, const char* field) {
    return d.Master()->Lookup(keyField, key, QString::fromLatin1(field));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("enrol.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine, StDate1, EnDate1, StDate2, EnDate2) "
                        "VALUES (0, 0, '2024-01-02', '2024-05-31', '2024-06-10', '2024-11-15')"));
    const QList<QVariantList> classes{{"1A", "1", 1, "M", 0}, {"1B", "1", 2, "A", 0}, {"2A", "2", 1, "M", 1}, {"3A", "3", 1, "M", 0}};
    for (const QVariantList& c : classes)
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Session, Closed) VALUES (?, ?, ?, ?, ?, ?)"),
           {c[0], QStringLiteral("Kelas ") + c[0].toString(), c[1], c[2], c[3], c[4]});
    exec(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', '2024-03-10', 'Cuti')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('SMK1', 'SMK Satu')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('SMK2', 'SMK Dua')"));
    const QVariant none;
    const QDate jan(2024, 1, 1);
    // Code, class, sex, race, religion, nation, registered, quit, transferred, secondary school.
    const QList<QVariantList> students{
        {"a", "1A", "M", "M", "I", "MALAYSIA", jan, none, none, "SMK1"},
        {"b", "1A", "F", "C", "B", "MALAYSIA", jan, none, none, "SMK1"},
        {"c", "1A", "M", "I", "H", "MALAYSIA SABAH", jan, none, none, none},
        {"d", "1A", "F", "X", "C", "MALAYSIA", jan, none, none, none},
        {"e", "1A", "M", "C", "K", "INDONESIA", jan, none, none, "SMK2"},
        {"f", "1A", "F", "", "O", "", jan, none, none, none},
        {"g", "1A", "M", none, "I", "MALAYSIA", jan, none, none, none},
        {"h", "1A", "M", "C", "B", none, jan, none, none, none},
        {"i", "1A", "X", "M", "I", "MALAYSIA", jan, none, none, none},
        {"j", "1A", "M", "M", "I", "MALAYSIA", QDate(2024, 3, 31), none, none, none},
        {"k", "1A", "M", "M", "I", "MALAYSIA", QDate(2024, 4, 1), none, none, none},
        {"l", "1A", "M", "M", "I", "MALAYSIA", jan, QDate(2024, 3, 31), none, none},
        {"m", "1A", "M", "M", "I", "MALAYSIA", jan, QDate(2024, 4, 1), none, none},
        {"n", "1A", "M", "M", "I", "MALAYSIA", jan, none, QDate(2024, 4, 1), none},
        {"o", "2A", "M", "M", "I", "MALAYSIA", jan, none, QDate(2024, 3, 31), none},
        {"p", "1B", "F", none, "I", "INDONESIA", jan, none, none, none},
        {"q", "1A", "M", "C", none, "MALAYSIA", jan, none, none, none},
        {"r", "1A", "M", "M", "I", "malaysia", jan, none, none, none},
        {"s", "9Z", "M", "M", "I", "MALAYSIA", jan, none, none, none}};
    for (const QVariantList& s : students)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, Religion, Nation, RegDate, QDate, TDate, SecdrSch, GYear) "
                          "VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
           s);
    for (const QVariantList& a : QList<QVariantList>{{"a", QDate(2024, 3, 5), "S"}, {"b", QDate(2024, 3, 6), "L"},
                                                     {"c", QDate(2024, 2, 6), "S"}, {"c", QDate(2024, 4, 1), "S"},
                                                     {"d", QDate(2024, 3, 31), "K"}, {"e", QDate(2024, 3, 1), "M"}})
      exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('1A', ?, 1, ?, ?)"), {a[1], a[0], a[2]});
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void monthWindow() {
    TMonthWindow m = TMonthWindow::Of(2, 2024);
    QCOMPARE(m.First, QDate(2024, 2, 1));
    QCOMPARE(m.Last, QDate(2024, 2, 29));
    QCOMPARE(TMonthWindow::Of(12, 2023).Last, QDate(2023, 12, 31));
    QCOMPARE(TMonthWindow::Of(4, 2024).Last, QDate(2024, 4, 30));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, TMonthWindow::Of(13, 2024));
  }

  void cellRule() {
    const QVariant null;
    QCOMPARE(RaceCell("M", "M", "MALAYSIA"), 1);
    QCOMPARE(RaceCell("F", "I", "MALAYSIA"), 8);
    QCOMPARE(RaceCell("M", "", "MALAYSIA"), 0);
    QCOMPARE(RaceCell("F", "C", ""), 9);          // empty nation: a non-citizen
    QCOMPARE(RaceCell("M", null, "INDONESIA"), 4);  // no race asked of a non-citizen
    // Left blank, still on the roll: a citizen with no race is of the other races, no nation
    // is a non-citizen (the row's totals stay the class's roll).
    QCOMPARE(RaceCell("M", null, "MALAYSIA"), 0);
    QCOMPARE(RaceCell("M", "C", null), 4);
    QCOMPARE(RaceCell("X", "C", "MALAYSIA"), -1);
    QCOMPARE(RaceCell(null, "C", "MALAYSIA"), -1);
    QCOMPARE(RaceCell("M", "C", "malaysia"), 4);
    QCOMPARE(ReligionCell("M", "K"), 0);
    QCOMPARE(ReligionCell("F", "C"), 9);
    QCOMPARE(ReligionCell("F", null), 5);
    QCOMPARE(EnrolStatCells(TEnrolStatKind::ReligionByClass).value(3), QStringLiteral("LH"));
  }

  void byClass() {
    TEnrolStatData d(*school_.main, TEnrolStatKind::RaceByClass);
    d.Build({3, 2024, false});
    // Open classes by standard and position; the closed class has no row.
    QCOMPARE(d.Master()->RecordCount(), 3);
    const QString k = QStringLiteral("CLASS"), c = QStringLiteral("1A");
    QCOMPARE(at(d, k, c, "MonthTitle").toString(), QStringLiteral("Mac, 2024"));
    QCOMPARE(at(d, k, c, "LM").toInt(), 3);  // a, j (registered on the last day), m (quits the day after)
    QCOMPARE(at(d, k, c, "LC").toInt(), 1);  // q; h has no nation and e is not a citizen
    QCOMPARE(at(d, k, c, "PC").toInt(), 1);
    QCOMPARE(at(d, k, c, "LI").toInt(), 1);  // "MALAYSIA SABAH"
    QCOMPARE(at(d, k, c, "LO").toInt(), 1);  // g, a citizen with no race
    QCOMPARE(at(d, k, c, "PO").toInt(), 1);
    QCOMPARE(at(d, k, c, "LWNA").toInt(), 3);  // e, "malaysia" and h with no nation
    QCOMPARE(at(d, k, c, "PWNA").toInt(), 1);  // an empty nation
    // Every boy and girl on the class's roll is counted (i, of neither sex, is not).
    QCOMPARE(at(d, k, c, "JumL").toInt(), 9);
    QCOMPARE(at(d, k, c, "JumP").toInt(), 3);
    QCOMPARE(at(d, k, c, "JumLP").toInt(), 12);
    QCOMPARE(at(d, k, c, "LWN").toInt(), 6);
    QCOMPARE(at(d, k, c, "JUMWN").toInt(), 8);
    QCOMPARE(at(d, k, c, "SchDay").toInt(), 30);  // March 2024 less standard 1's holiday
    QCOMPARE(at(d, k, QStringLiteral("3A"), "JumLP").toInt(), 0);
    // With the absence check: a's sick day counts; b's late day and d's permitted day do not, nor
    // c's absences outside the month.
    d.Build({3, 2024, true});
    QCOMPARE(at(d, k, c, "JumLP").toInt(), 2);  // a and e
    QCOMPARE(at(d, k, c, "LM").toInt(), 1);
  }

  void byStandardAndSchool() {
    TEnrolStatData std(*school_.main, TEnrolStatKind::RaceByStandard);
    std.Build({3, 2024, false});
    QCOMPARE(std.Master()->RecordCount(), 12);
    std.Master()->First();
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("Session")).toString(), QStringLiteral("Pagi"));
    std.Master()->Next();
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("Session")).toString(), QStringLiteral("Petang"));
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("TotClass")).toInt(), 1);
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("PWNA")).toInt(), 1);  // p: no race, not a citizen
    std.Master()->Next();  // standard 2, morning: the closed class's student counts, no open class
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("Standard")).toString(), QStringLiteral("2"));
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("TotClass")).toInt(), 0);
    QCOMPARE(std.Master()->FieldValue(QStringLiteral("LM")).toInt(), 1);

    TEnrolStatData sec(*school_.main, TEnrolStatKind::RaceBySecSchool);
    sec.Build({3, 2024, false});
    QCOMPARE(sec.Master()->RecordCount(), 2);
    QCOMPARE(at(sec, QStringLiteral("SecdrSch"), QStringLiteral("SMK1"), "JumLP").toInt(), 2);
    QCOMPARE(at(sec, QStringLiteral("SecdrSch"), QStringLiteral("SMK1"), "SecdrSchDesc").toString(), QStringLiteral("SMK Satu"));
    QCOMPARE(at(sec, QStringLiteral("SecdrSch"), QStringLiteral("SMK2"), "LWNA").toInt(), 1);

    TEnrolStatData rel(*school_.main, TEnrolStatKind::ReligionByClass);
    rel.Build({3, 2024, false});
    const QString k = QStringLiteral("CLASS"), c = QStringLiteral("1A");
    QCOMPARE(at(rel, k, c, "LI").toInt(), 5);  // a, g, j, m, "malaysia"
    QCOMPARE(at(rel, k, c, "LB").toInt(), 1);  // h
    QCOMPARE(at(rel, k, c, "LO").toInt(), 2);  // K, and q with no religion
    QCOMPARE(at(rel, k, c, "PO").toInt(), 1);  // O
    QCOMPARE(at(rel, k, c, "JumLP").toInt(), 12);
  }

  // The grouped counts equal one count query per cell, for every kind, month and the absence
  // check.
  void groupedAsPerCell_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("absent");
    const char* const names[] = {"race by class", "race by standard", "religion by class", "race by school"};
    for (int k = 0; k < 4; ++k)
      for (int m : {2, 3, 4}) QTest::newRow(qPrintable(QStringLiteral("%1, month %2").arg(QLatin1String(names[k])).arg(m))) << k << m << false;
    QTest::newRow("race by class, absent") << 0 << 3 << true;
  }
  void groupedAsPerCell() {
    QFETCH(int, kind);
    QFETCH(int, month);
    QFETCH(bool, absent);
    TEnrolStatData grouped(*school_.main, TEnrolStatKind(kind)), perCell(*school_.main, TEnrolStatKind(kind));
    grouped.Build({month, 2024, absent}, TEnrolCount::Grouped);
    perCell.Build({month, 2024, absent}, TEnrolCount::PerCell);
    QCOMPARE(Rows(*grouped.Master()), Rows(*perCell.Master()));
  }

  // The four windows: this month by default, the absence box only by class, the key, and the
  // factory layout rendered to PDF.
  void windows() {
    // The month shown first is the work date's, not the computer's.
    school_.main->Session.WorkDate = QDate(2026, 2, 9);
    const auto back = qScopeGuard([this] { school_.main->Session.WorkDate = QDate::currentDate(); });
    std::vector<std::unique_ptr<TrepEnrolStat>> all;
    all.push_back(std::make_unique<TrepRaceStaLs>(*school_.main));
    all.push_back(std::make_unique<TrepRaceStdLs>(*school_.main));
    all.push_back(std::make_unique<TrepAgmStaLs>(*school_.main));
    all.push_back(std::make_unique<TrepRaceSecLs>(*school_.main));
    for (auto& r : all) {
      r->setAttribute(Qt::WA_DeleteOnClose, false);
      QCOMPARE(r->spnMonth->value(), 2);
      QCOMPARE(r->spnYear->value(), 2026);
      QCOMPARE(r->chkAbs != nullptr, r->objectName() == QStringLiteral("repRaceStaLs"));
      QCOMPARE(r->ReportKey, r->objectName() + u'-' + r->windowTitle());
      QCOMPARE(r->ppReport.TemplateName, u'*' + r->windowTitle());
      r->spnMonth->setValue(3);
      r->spnYear->setValue(2024);
      bool previewed = false;
      r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
      r->btnPreview->click();
      QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
      QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(),
               r->objectName() == QStringLiteral("repAgmStaLs") ? EnrolReligionTitle() : EnrolRaceTitle());
      qv::report::RenderedReport out;
      QString error;
      QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
      QTemporaryDir dir;
      QVERIFY2(qv::report::ExportPdf(out, dir.filePath(QStringLiteral("s.pdf")), &error), qPrintable(error));
      const QStringList lines = out.pageLines(0);
      QVERIFY(lines.join(u'\n').contains(QStringLiteral("Mac, 2024")));
      // Headed as a clerk reads them, in the order of the cells; nothing printed over another.
      const bool religion = r->objectName() == QStringLiteral("repAgmStaLs");
      const QString groups = religion ? QStringLiteral("Islam Buddha Hindu Kristian Lain-lain Jumlah")
                                      : QStringLiteral("Melayu Cina India Lain-lain Jumlah Warganegara Bukan Warganegara");
      QVERIFY2(lines.contains(groups), qPrintable(lines.join(u'\n')));
      QVERIFY2(lines.join(u'\n').contains(QStringLiteral("L P Jum L P Jum L P Jum")), qPrintable(lines.join(u'\n')));
      if (r->objectName() == QStringLiteral("repRaceStaLs"))
        QVERIFY2(lines.contains(QStringLiteral("1A Kelas 1A 30 3 0 3 1 1 2 1 0 1 1 1 2 9 3 12 6 2 8 3 1 4")), qPrintable(lines.join(u'\n')));
      const QStringList faults = qvtest::PrintingFaults(out);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    QVERIFY(msgs_->Texts.isEmpty());
  }
};

QV_REGISTER_TEST(tst_EnrolStat)
#include "tst_EnrolStat.moc"
