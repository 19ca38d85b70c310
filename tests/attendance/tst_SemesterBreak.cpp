// The semester break (30/05 to 14/06/2026, between ENDATE1 and STDATE2) on a real school of two
// standards with the same pupils and the same absences: standard 1 enters the break as holidays,
// standard 3 does not. A break day is no school day of either: the register refuses it, the
// student clock stores its punches without marking anyone late or absent and names the days, and
// an absence an older loading stored in the break counts nowhere. Every attendance report that
// counts school days or absences gives 1A and 3A the same figures, as do the pupils' statistics
// of the month's absent and the count of present days the report card prints.
#include <QSqlQuery>
#include <QTest>

#include "attendance/AttAbsAnData.h"
#include "attendance/AttChkData.h"
#include "attendance/AttMthData.h"
#include "attendance/AttSheetData.h"
#include "attendance/AttSheetSumData.h"
#include "attendance/StuAbsAnData.h"
#include "attendance/kdAbsDm.h"
#include "attendance/kdBioClockSDm.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "listings/EnrolStatData.h"
#include "platform/clock/ClockDevice.h"
#include "platform/data/Dataset.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

using qv::clock::ScriptedClock;

namespace {
constexpr int kYear = 2026, kPupils = 8;
const QDate kStDate1(kYear, 1, 5), kEnDate1(kYear, 5, 29), kStDate2(kYear, 6, 15), kEnDate2(kYear, 11, 20);
const QDate kBreakDay(kYear, 6, 2), kLegacyBreakDay(kYear, 6, 3);

// The pupil of seat n in a class: "P1" .. of 1A, "Q1" .. of 3A; his clock number 10 * standard + n.
QString Pupil(const QString& cls, int n) { return (cls.startsWith(u'1') ? QStringLiteral("P") : QStringLiteral("Q")) + QString::number(n); }
int Enrol(const QString& cls, int n) { return cls.left(1).toInt() * 10 + n; }

// The two classes' figures of a work table, each line with the class and pupil codes taken out.
QStringList Figures(MemDataset& t, const QStringList& fields, const QString& cls) {
  QStringList out;
  const QString other = cls.startsWith(u'1') ? QStringLiteral("P") : QStringLiteral("Q");
  for (t.First(); !t.Eof(); t.Next()) {
    QStringList line;
    for (const QString& f : fields) {
      QString v = t.FieldValue(f).toString();
      if (v.startsWith(other) && v.size() <= 3) v = QStringLiteral("<pupil>") + v.mid(1);
      line << f + u'=' + v;
    }
    out << line.join(u' ');
  }
  return out;
}
}  // namespace

class tst_SemesterBreak : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  // The register typed in the data module: the pupils' marks of the day in the class, saved.
  void typeRegister(const QString& cls, const QDate& day, const QList<std::pair<int, QString>>& marks) {
    auto dm = abstest::Make(main());
    abstest::NewRegister(*dm, cls, day);
    for (const auto& [n, mark] : marks) abstest::SetMark(*dm, Pupil(cls, n), mark);
    dm->tblM->Post();
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("semesterbreak.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.Supervisor = true;
    main().Session.UserCode = QStringLiteral("SUP");
    main().Session.WorkDate = kEnDate2;
    for (const char* t : {"SysConfig", "Class", "Student", "Holiday", "Absent", "AbsentD"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    exec(QStringLiteral("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, AbsInit, SecuChk, TimeI_Mor, TimeI_Afn) "
                        "VALUES (?, ?, ?, ?, 0, 0, '07:45', '13:00')"),
         {kStDate1, kEnDate1, kStDate2, kEnDate2});
    for (const QString& cls : {QStringLiteral("1A"), QStringLiteral("3A")}) {
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed, Session) VALUES (?, ?, ?, 1, 0, 'M')"),
           {cls, QStringLiteral("Kelas ") + cls, cls.left(1)});
      for (int n = 1; n <= kPupils; ++n)
        exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, Race, Nation, GYear, RegDate, "
                            "BCEnrlNo) VALUES (?, ?, '', ?, ?, ?, 'M', 'MALAYSIA', 0, ?, ?)"),
             {Pupil(cls, n), QStringLiteral("Murid ") + QString::number(n), cls, n, n % 2 ? QStringLiteral("M") : QStringLiteral("F"),
              QDate(2025, 1, 2), Enrol(cls, n)});
    }
    // Both standards keep the weekends as holidays; standard 1 also enters the break.
    for (QDate d(kYear, 1, 1); d.year() == kYear; d = d.addDays(1)) {
      const bool weekend = d.dayOfWeek() >= 6, inBreak = d > kEnDate1 && d < kStDate2;
      for (const char* std : {"1", "3"})
        if (weekend || (inBreak && *std == '1'))
          exec(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"),
               {QLatin1String(std), d, weekend ? QStringLiteral("SABTU") : QStringLiteral("CUTI PENGGAL")});
    }
  }

  // The same absences typed and loaded in both classes; then every report compared.
  void sameFiguresWithTheBreakEnteredOrNot() {
    const QStringList classes{QStringLiteral("1A"), QStringLiteral("3A")};
    // Typed: the register refuses a break day in both classes, in words that name the break for
    // the class whose calendar does not hold it.
    for (const QString& cls : classes) {
      auto dm = abstest::Make(main());
      dm->tblM->Insert();
      dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
      const QString refusal =
          abstest::Refusal([&] { dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(kLegacyBreakDay); });
      QVERIFY2(!refusal.isEmpty(), qPrintable(cls));
      if (cls == u"3A") QVERIFY2(refusal.contains(QStringLiteral("30/05/2026 to 14/06/2026")), qPrintable(refusal));
      dm->tblM->Cancel();
      typeRegister(cls, QDate(kYear, 3, 3), {{4, QStringLiteral("S")}, {5, QStringLiteral("P")}});
      typeRegister(cls, QDate(kYear, 5, 28), {{4, QStringLiteral("0")}, {6, QStringLiteral("L")}});
      typeRegister(cls, QDate(kYear, 6, 16), {{1, QStringLiteral("C")}, {7, QStringLiteral("K")}});
      typeRegister(cls, QDate(kYear, 7, 8), {{2, QStringLiteral("B")}});
    }
    // An absence an older loading stored in 3A's break counts nowhere.
    exec(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES ('3A', ?)"), {kLegacyBreakDay});
    exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('3A', ?, 8, 'Q8', '0')"),
         {kLegacyBreakDay});

    // Loaded: on the break day only pupil 1 of each class punches, late by the clock; on Wednesday
    // 17/06 everyone but pupil 3 signs in, pupil 2 late.
    std::vector<ScriptedClock::Raw> log;
    for (const QString& cls : classes) {
      log.push_back({QString::number(Enrol(cls, 1)), 0, stafftest::At(kYear, 6, 2, 8, 30)});
      for (int n = 1; n <= kPupils; ++n)
        if (n != 3) log.push_back({QString::number(Enrol(cls, n)), 0, stafftest::At(kYear, 6, 17, n == 2 ? 8 : 7, 30)});
    }
    ScriptedClock clock;
    clock.SetLog(QStringLiteral("gate1"), log);
    TStuClockLoader loader(*main().db, qvtest::SupervisorSession());
    QStringList messages;
    loader.OnMessage = [&](const QString& m) { messages << m; };
    TStudentClockSettings settings;
    settings.TimeI_Mor = QStringLiteral("07:45");
    settings.TimeI_Afn = QStringLiteral("13:00");
    const TStuClockLoader::Result r = loader.Load(clock, {QStringLiteral("gate1")}, settings);
    QCOMPARE(r.Late, 2);
    QCOMPARE(r.Absent, 2);
    QCOMPARE(abstest::Count(main(), "SELECT COUNT(*) FROM AbsentD WHERE AbsDate = ?", {kBreakDay}), 0);
    QCOMPARE(abstest::Count(main(), "SELECT COUNT(*) FROM Absent WHERE AbsDate = ?", {kBreakDay}), 0);
    const QString said = messages.join(u'\n');
    QVERIFY2(said.contains(QStringLiteral("02/06/2026")) && said.contains(QStringLiteral("semester break")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Absences marked: 2.")), qPrintable(said));

    auto both = [&](const std::function<QStringList(const QString&)>& figures, const char* what) {
      const QStringList one = figures(classes[0]), three = figures(classes[1]);
      QVERIFY2(!one.isEmpty(), what);
      QVERIFY2(one == three, qPrintable(QStringLiteral("%1\n1A: %2\n3A: %3")
                                            .arg(QLatin1String(what), one.join(u'\n'), three.join(u'\n'))));
    };
    // Student Absent Analysis over the year and over June.
    for (const auto& [from, to] : {std::pair{kStDate1, kEnDate2}, std::pair{QDate(kYear, 6, 1), QDate(kYear, 6, 30)}}) {
      both([&](const QString& cls) {
        TStuAbsAnData data(main());
        data.Build({cls, cls, from, to});
        return Figures(*data.Master(), {"StuID", "Hadir", "Sakit", "TkHd", "WkSk", "Benar", "Lewat", "Rehat", "Ponte"}, cls);
      }, "Student Absent Analysis");
    }
    // Monthly Attendance Analysis, the twelve months.
    both([&](const QString& cls) {
      TAttMthAnData data(main());
      data.Build({cls, kYear});
      return Figures(*data.Master(), {"MonthTitle", "Schday", "TotalStu", "Attendance", "AttPcnt"}, cls);
    }, "Monthly Attendance Analysis");
    // Monthly Attendance By Class, both classes in one range.
    both([&](const QString& cls) {
      TAttMthCData data(main());
      data.Build({QStringLiteral("1A"), QStringLiteral("3A"), kYear, kEnDate2});
      MemDataset& m = *data.Master();
      QStringList out;
      for (m.First(); !m.Eof(); m.Next())
        if (m.FieldValue(QStringLiteral("CLASS")).toString() == cls) {
          for (int i = 1; i <= 13; ++i) out << QString::number(m.FieldValue(QStringLiteral("AttPcnt%1").arg(i)).toDouble(), 'f', 4);
          out << m.FieldValue(QStringLiteral("TotPresent")).toString() << m.FieldValue(QStringLiteral("TotStudent")).toString();
        }
      return out;
    }, "Monthly Attendance By Class");
    // The Attendance Sheet of June (the break) and of July (June among the earlier months): its
    // pupils' absences, its footer and its summary.
    for (int month : {5, 6, 7}) {
      both([&](const QString& cls) {
        TAttSheetData data(main());
        data.Build({cls, month, kYear, kPupils});
        QStringList out = Figures(*data.Master(), {"STUID", "CurrMthAbs", "PrevMthAbs", "TotalAbs"}, cls);
        out << Figures(*data.Footer(), {"Remark", "CurrMth", "PrevMth", "UpToDate"}, cls);
        out << Figures(*data.Summary(), {"AvrAttd", "PctAttd", "AvrStud", "SchDays", "SchDaysB", "TotSchDays"}, cls);
        return out;
      }, "Attendance Sheet");
      both([&](const QString& cls) {
        TAttSheetSumData data(main());
        data.Build({cls, cls, month, kYear});
        return Figures(*data.Summary(), {"AvrAttd", "PctAttd", "AvrStud", "SchDays", "SchDaysB", "TotSchDays"}, cls);
      }, "Attendance Sheet Summary");
    }
    // Monthly Absent Analysis, June: the two standards' lines.
    both([&](const QString& cls) {
      TAttAbsAnData data(main());
      data.Build({6, kYear});
      MemDataset& m = *data.Master();
      QStringList out;
      for (m.First(); !m.Eof(); m.Next())
        if (m.FieldValue(QStringLiteral("Standard")).toString() == cls.left(1))
          for (const char* f : {"TotalStu", "Schday", "Absent", "Skip", "DayAbs", "DaySkip", "AbsPcnt", "DayAbsPcnt"})
            out << QLatin1String(f) + u'=' + m.FieldValue(QLatin1String(f)).toString();
      return out;
    }, "Monthly Absent Analysis");
    // Monthly Race Analysis with the attendance checked.
    both([&](const QString& cls) {
      TAttRaceAnData data(main());
      data.Build({cls, kYear, true});
      return Figures(*data.Master(), {"MonthTitle", "LM", "PM", "JumLP"}, cls);
    }, "Monthly Race Analysis");
    // The check list of June day by day, and of the break day itself; the daily analysis.
    both([&](const QString& cls) {
      TAttChkData data(main());
      data.Build({kLegacyBreakDay, true});
      MemDataset& m = *data.Monthly();
      QStringList out;
      for (m.First(); !m.Eof(); m.Next())
        if (m.FieldValue(QStringLiteral("CLASS")).toString() == cls)
          for (int d = 1; d <= 30; ++d) out << m.FieldValue(QStringLiteral("D%1").arg(d)).toString();
      data.Build({kLegacyBreakDay, false});
      MemDataset& k = *data.Master();
      for (k.First(); !k.Eof(); k.Next())
        if (k.FieldValue(QStringLiteral("CLASS")).toString() == cls)
          for (const char* f : {"Present", "Absent", "Late"}) out << QLatin1String(f) + u'=' + k.FieldValue(QLatin1String(f)).toString();
      return out;
    }, "Attendance Check List");
    both([&](const QString& cls) {
      TAttDailyData data(main());
      data.Build(kLegacyBreakDay);
      MemDataset& m = *data.Master();
      QStringList out;
      for (m.First(); !m.Eof(); m.Next())
        if (m.FieldValue(QStringLiteral("CLASS")).toString() == cls)
          for (const char* f : {"LAbs", "PAbs", "LLate", "PLate", "LTotal", "PTotal"})
            out << QLatin1String(f) + u'=' + m.FieldValue(QLatin1String(f)).toString();
      return out;
    }, "Daily Attendance Analysis");
    // The pupils' statistics by race and sex with "Check with absent", of May, June and July: the
    // school days and the pupils absent in the month, both ways of counting.
    for (int month : {5, 6, 7})
      for (const TEnrolCount how : {TEnrolCount::Grouped, TEnrolCount::PerCell})
        both([&](const QString& cls) {
          TEnrolStatData data(main(), TEnrolStatKind::RaceByClass);
          data.Build({month, kYear, true}, how);
          MemDataset& m = *data.Master();
          QStringList out;
          for (m.First(); !m.Eof(); m.Next())
            if (m.FieldValue(QStringLiteral("CLASS")).toString() == cls)
              for (const char* f : {"SchDay", "LM", "PM", "JumLP"})
                out << QLatin1String(f) + u'=' + m.FieldValue(QLatin1String(f)).toString();
          return out;
        }, "Pupils' statistics by race with the absent");
    // The report card's present and school days of each semester.
    both([&](const QString& cls) {
      TAttendanceCounter counter(*main().db, kEnDate2);
      QStringList out;
      for (int n = 1; n <= kPupils; ++n) {
        int days1 = 0, days2 = 0;
        const int p1 = counter.PresentDaysSem1(cls.left(1), Pupil(cls, n), days1, QDate(2025, 1, 2), cls);
        const int p2 = counter.PresentDaysSem2(cls.left(1), Pupil(cls, n), days2, QDate(2025, 1, 2), cls);
        out << QStringLiteral("%1/%2 %3/%4").arg(p1).arg(days1).arg(p2).arg(days2);
      }
      return out;
    }, "Report card");
  }
};

QV_REGISTER_TEST(tst_SemesterBreak)
#include "tst_SemesterBreak.moc"
