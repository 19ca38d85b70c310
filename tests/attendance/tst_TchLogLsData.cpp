// The teacher sign-in listings on a real school database: one day's events (four entries, a late
// sign-in, an absence, a teacher without either), the daily line (first sign-in, last sign-out,
// their remarks, an absence's "-"), the weekly slots (Tuesday the 2nd: slot 3 is the last day of
// the month before) with times as "hh:mm AM" and nothing else changed, the monthly sheet's days
// filled with holidays and the days after a quit date, and the type and session choices.
#include <QTest>

#include "attendance/TchLogLsData.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
const QDate kDay(2026, 6, 2);  // Tuesday the 2nd
QDateTime At(const QDate& d, int h, int m) { return QDateTime(d, QTime(h, m)); }
QString Str(Dataset& ds, const QString& f) { return ds.FieldValue(f).toString(); }

TTchRepCriteria Crit(const QDate& d = kDay, const QDate& end = {}) {
  TTchRepCriteria c;
  c.FromCode = QStringLiteral("T01");
  c.ToCode = QStringLiteral("T09");
  c.Date = d;
  c.EndDate = end.isValid() ? end : d;
  return c;
}

// The rows of a teacher "type time", sorted.
QStringList Events(Dataset& m, const QString& tch) {
  QStringList out;
  for (m.First(); !m.Eof(); m.Next())
    if (Str(m, QStringLiteral("TchID")) == tch)
      out << (Str(m, QStringLiteral("LogType")) + u' ' + Str(m, QStringLiteral("SignTime"))).trimmed();
  out.sort();
  return out;
}
}  // namespace

class tst_TchLogLsData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tchlog.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const attrep::Fixture f{main()};
    f.clear({"TchLog", "TchLogH", "TchAbs", "TchAbr", "Teacher", "TchSess", "TchPos", "Holiday"});
    f.exec(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('PAGI', 'Pagi')"));
    f.exec(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('PTG', 'Petang')"));
    f.exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('PK', 'Penolong Kanan', 2)"));
    f.teacher(QStringLiteral("T01"), QStringLiteral("T"), QStringLiteral("PAGI"), QDate(2020, 1, 2), {}, QStringLiteral("PK"));
    f.teacher(QStringLiteral("T02"), QStringLiteral("T"), QStringLiteral("PAGI"));
    f.teacher(QStringLiteral("T03"), QStringLiteral("D"), QStringLiteral("PTG"));
    f.teacher(QStringLiteral("T04"), QStringLiteral("T"), QStringLiteral("PTG"));
    f.teacher(QStringLiteral("T05"), QStringLiteral("S"), QStringLiteral("PAGI"), QDate(2020, 1, 2), QDate(2026, 6, 15));
    f.teacher(QStringLiteral("T06"), QStringLiteral("T"), QStringLiteral("PAGI"), QDate(2026, 6, 3));  // from tomorrow
    f.log(QStringLiteral("T01"), At(kDay, 7, 20), QStringLiteral("I"));
    f.log(QStringLiteral("T01"), At(kDay, 7, 40), QStringLiteral("I"));
    f.log(QStringLiteral("T01"), At(kDay, 13, 0), QStringLiteral("O"));
    f.log(QStringLiteral("T01"), At(kDay, 14, 30), QStringLiteral("O"));
    f.log(QStringLiteral("T01"), At(QDate(2026, 5, 31), 8, 0), QStringLiteral("I"));
    f.log(QStringLiteral("T02"), At(kDay, 7, 50), QStringLiteral("L"), QStringLiteral("Jalan sesak"));
    f.log(QStringLiteral("T02"), At(kDay, 13, 5), QStringLiteral("O"), QStringLiteral("Mesyuarat"));
    f.log(QStringLiteral("T03"), At(kDay, 6, 55), QStringLiteral("I"));
    f.log(QStringLiteral("T05"), At(QDate(2026, 6, 10), 7, 15), QStringLiteral("I"));
    f.absence(QStringLiteral("T04"), kDay, kDay, QStringLiteral("CS"), QStringLiteral("0"), QStringLiteral("Demam"));
    f.absence(QStringLiteral("T04"), kDay.addDays(-1), kDay.addDays(-1), QStringLiteral("LE"), QStringLiteral("L"));  // never read
    f.exec(QStringLiteral("INSERT INTO TchLogH (LogDate, LogRem) VALUES (?, 'Hari Guru')"), {At(kDay, 0, 0)});
    f.holiday(QStringLiteral("7"), QDate(2026, 6, 6), QStringLiteral("Cuti Sabtu"));
    f.holiday(QStringLiteral("8"), QDate(2026, 6, 8), QStringLiteral("Cuti Staf"));
  }

  // Every event of the day; a teacher without any gets a blank row; the day remark on every row.
  void perEntryListing() {
    TTchLogData data(main());
    TTchRepCriteria c = Crit();
    c.Types = {QStringLiteral("T"), QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("D")};
    data.Build(c);
    MemDataset& m = *data.Master();
    QCOMPARE(Events(m, QStringLiteral("T01")), (QStringList{"IN 07:20:00", "IN 07:40:00", "OUT 13:00:00", "OUT 14:30:00"}));
    QCOMPARE(Events(m, QStringLiteral("T02")), (QStringList{"LATE 07:50:00", "OUT 13:05:00"}));
    QCOMPARE(Events(m, QStringLiteral("T04")), (QStringList{"- Tidak Hadir"}));
    QCOMPARE(Events(m, QStringLiteral("T05")), (QStringList{""}));
    QCOMPARE(Events(m, QStringLiteral("T06")), QStringList{""});  // registered later: the per-entry list asks no more than not quit
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T01")));
    QCOMPARE(Str(m, QStringLiteral("LogRem")), QStringLiteral("Hari Guru"));
    QCOMPARE(Str(m, QStringLiteral("Session")), QStringLiteral("Pagi"));
    QCOMPARE(Str(m, QStringLiteral("PosTitle")), QStringLiteral("Penolong Kanan"));
    QCOMPARE(m.FieldValue(QStringLiteral("Position")).toInt(), 2);
    // "Guard" alone: the teachers of type "D".
    c.Types = {QStringLiteral("D")};
    data.Build(c);
    QCOMPARE(attrep::Column(m, QStringLiteral("TchID")), QStringList{"T03"});
    // A session chosen; none qualifying leaves the table empty.
    c.Types.clear();
    c.Sessions = {QStringLiteral("PTG")};
    data.Build(c);
    QStringList ids = attrep::Column(m, QStringLiteral("TchID"));
    ids.removeDuplicates();
    QCOMPARE(ids, (QStringList{"T03", "T04"}));
    // Both a type and a session: each value goes to its own placeholder.
    c.Types = {QStringLiteral("T")};
    data.Build(c);
    ids = attrep::Column(m, QStringLiteral("TchID"));
    ids.removeDuplicates();
    QCOMPARE(ids, QStringList{"T04"});
    c.Types.clear();
    c.Sessions = {QStringLiteral("NONE")};
    data.Build(c);
    QVERIFY(data.Master()->IsEmpty());
  }

  // One line per teacher registered by the day: first sign-in, last sign-out, the remarks; an
  // absence without entries shows "-" twice and its remark; with ViewAll a row per entry.
  void dailyLines() {
    TTchDLogData data(main());
    TTchRepCriteria c = Crit();
    data.Build(c);
    MemDataset& m = *data.Master();
    QVERIFY(!attrep::Column(m, QStringLiteral("TchID")).contains(QStringLiteral("T06")));
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T01")));
    QCOMPARE(Str(m, QStringLiteral("SignInTime")), QStringLiteral("07:20:00"));
    QCOMPARE(Str(m, QStringLiteral("SignOutTime")), QStringLiteral("14:30:00"));
    QCOMPARE(Str(m, QStringLiteral("DOWSignD")), QStringLiteral("Tuesday"));
    QCOMPARE(m.FieldValue(QStringLiteral("WOYSignD")).toInt(), kDay.weekNumber());
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T02")));
    QCOMPARE(Str(m, QStringLiteral("SignInTime")), QStringLiteral("07:50:00"));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("IN: Jalan sesak; OUT: Mesyuarat"));
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T04")));
    QCOMPARE(Str(m, QStringLiteral("SignInTime")) + u' ' + Str(m, QStringLiteral("SignOutTime")), QStringLiteral("- -"));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("Demam"));
    c.ViewAll = true;
    data.Build(c);
    QCOMPARE(attrep::Column(m, QStringLiteral("TchID")).count(QStringLiteral("T01")), 4);
    QVERIFY(!attrep::Column(m, QStringLiteral("TchID")).contains(QStringLiteral("T05")));  // no entry that day
    QVERIFY(attrep::Column(m, QStringLiteral("TchID")).contains(QStringLiteral("T04")));   // the absence
  }

  // With "View all log time" a late sign-in's row says LATE beside its remark, a sign-in on time
  // and a sign-out print their remark alone.
  void viewAllMarksALateSignIn() {
    const attrep::Fixture f{main()};
    f.log(QStringLiteral("T03"), At(kDay, 7, 35), QStringLiteral("L"));
    TTchDLogData data(main());
    TTchRepCriteria c = Crit();
    c.ViewAll = true;
    data.Build(c);
    MemDataset& m = *data.Master();
    QStringList rows;
    for (m.First(); !m.Eof(); m.Next())
      if (const QString id = Str(m, QStringLiteral("TchID")); id == u"T02" || id == u"T03")
        rows << id + u' ' + Str(m, QStringLiteral("SignInTime")) + u'|' + Str(m, QStringLiteral("SignOutTime")) + u'|' +
                    Str(m, QStringLiteral("Remark"));
    rows.sort();
    f.exec(QStringLiteral("DELETE FROM TchLog WHERE TchID = 'T03' AND LogType = 'L'"));
    QCOMPARE(rows, (QStringList{"T02 07:50:00||LATE: Jalan sesak", "T02 |13:05:00|Mesyuarat", "T03 06:55:00||",
                                "T03 07:35:00||LATE"}));
  }

  // Seven slots ending on Tuesday the 2nd: slot 3 is 31 May; times as "hh:mm AM"; a daily build
  // afterwards still writes its own times.
  void weeklySlots() {
    QCOMPARE(TTchWLogData::Slot(kDay, kDay), 1);
    QCOMPARE(TTchWLogData::Slot(kDay, QDate(2026, 6, 1)), 2);
    QCOMPARE(TTchWLogData::Slot(kDay, QDate(2026, 5, 31)), 3);
    QCOMPARE(TTchWLogData::Slot(kDay, QDate(2026, 5, 27)), 7);
    QCOMPARE(TTchWLogData::Slot(QDate(2026, 3, 1), QDate(2026, 2, 23)), 7);
    TTchWLogData data(main());
    data.Build(Crit());
    MemDataset& m = *data.Master();
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T01")));
    QCOMPARE(m.FieldValue(QStringLiteral("SignDate3")).toDateTime().date(), QDate(2026, 5, 31));
    QCOMPARE(Str(m, QStringLiteral("DOWSignD3")), QStringLiteral("Sunday"));
    QCOMPARE(Str(m, QStringLiteral("SignInTime3")), QStringLiteral("08:00 AM"));
    QCOMPARE(Str(m, QStringLiteral("SignInTime1")), QStringLiteral("07:20 AM"));
    QCOMPARE(Str(m, QStringLiteral("SignOutTime1")), QStringLiteral("02:30 PM"));
    QCOMPARE(m.FieldValue(QStringLiteral("SignDate7")).toDateTime().date(), QDate(2026, 5, 27));
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T04")));
    QCOMPARE(Str(m, QStringLiteral("SignInTime1")), QStringLiteral("Tidak Hadir"));
    QCOMPARE(Str(m, QStringLiteral("SignOutTime1")), QStringLiteral("CS"));
    QVERIFY(Str(m, QStringLiteral("SignInTime2")).isEmpty());  // the late kind is never read
    TTchDLogData daily(main());
    daily.Build(Crit());
    QVERIFY(Seek(*daily.Master(), QStringLiteral("TchID"), QStringLiteral("T01")));
    QCOMPARE(Str(*daily.Master(), QStringLiteral("SignInTime")), QStringLiteral("07:20:00"));
    TTchLogData entries(main());
    entries.Build(Crit());
    QVERIFY(Events(*entries.Master(), QStringLiteral("T01")).contains(QStringLiteral("OUT 14:30:00")));
  }

  // June for the teachers who signed or were absent: a line for every day, the teacher's own
  // holidays described, and from T05's quit date on "Sudah Letak Jawatan".
  void monthlySheet() {
    TTchMLogData data(main());
    TTchRepCriteria c = Crit(QDate(2026, 6, 1), QDate(2026, 6, 30));
    data.Build(c);
    MemDataset& m = *data.Master();
    const QStringList ids = attrep::Column(m, QStringLiteral("TchID"));
    QCOMPARE(ids.count(QStringLiteral("T01")), 30);
    QCOMPARE(ids.count(QStringLiteral("T05")), 30);
    QVERIFY(!ids.contains(QStringLiteral("T06")));
    auto line = [&](const char* tch, int day) {
      for (m.First(); !m.Eof(); m.Next())
        if (Str(m, QStringLiteral("TchID")) == QLatin1String(tch) &&
            Str(m, QStringLiteral("SignDate")) == QDate(2026, 6, day).toString(QStringLiteral("dd/MM/yyyy")))
          return true;
      return false;
    };
    QVERIFY(line("T01", 2));
    QCOMPARE(Str(m, QStringLiteral("SignInTime")) + u'/' + Str(m, QStringLiteral("SignOutTime")), QStringLiteral("07:20:00/14:30:00"));
    QCOMPARE(Str(m, QStringLiteral("DateRange")), QStringLiteral("01/06/2026 - 30/06/2026"));
    QVERIFY(line("T01", 6));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("Cuti Sabtu"));
    QCOMPARE(Str(m, QStringLiteral("DOWSignD")), QStringLiteral("Saturday"));
    QVERIFY(line("T01", 8));
    QVERIFY(Str(m, QStringLiteral("Remark")).isEmpty());  // the staff's holiday is not the teachers'
    QVERIFY(line("T05", 8));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("Cuti Staf"));
    QVERIFY(line("T05", 14));
    QVERIFY(Str(m, QStringLiteral("Remark")).isEmpty());
    QVERIFY(line("T05", 15));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("Sudah Letak Jawatan"));
    QVERIFY(line("T04", 2));
    QCOMPARE(Str(m, QStringLiteral("SignInTime")), QStringLiteral("-"));
    QCOMPARE(Str(m, QStringLiteral("Remark")), QStringLiteral("Demam"));
    // Ordered by teacher and day.
    m.First();
    QCOMPARE(Str(m, QStringLiteral("TchID")), QStringLiteral("T01"));
    QCOMPARE(m.FieldValue(QStringLiteral("SignDt")).toDateTime().date(), QDate(2026, 6, 1));
    // One session: the others' lines are gone.
    c.Sessions = {QStringLiteral("PTG")};
    data.Build(c);
    QVERIFY(!attrep::Column(m, QStringLiteral("TchID")).contains(QStringLiteral("T01")));
  }

  void teacherRange() {
    TTchLogData data(main());
    TTchRepCriteria c = Crit();
    c.FromCode = QStringLiteral("T09");
    c.ToCode = QStringLiteral("T01");
    try {
      data.Build(c);
      QFAIL("a reversed range was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Teacher ID"));
    }
  }
};

QV_REGISTER_TEST(tst_TchLogLsData)
#include "tst_TchLogLsData.moc"
