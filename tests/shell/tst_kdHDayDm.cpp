// The holiday data module on a real school database: the date selection of a generator run (no
// database), the run itself (only missing rows added, stored rows never changed, the period
// checked before anything is written, several standards in one transaction), the delete run,
// the generate rule, and the rules of the holiday table the window edits.
#include <QSqlQuery>
#include <QTest>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "shell/kdHDayDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Only the year and the Sunday mark are set. The counts of 52 rest on every other mark being off
// by default.
THolidaySelection Sundays(int year) {
  THolidaySelection s;
  s.Year = year;
  s.Sunday = true;
  return s;
}
// Nothing is checked here, so a period that is too long or runs backwards reaches the module as
// given. The year comes from the start date.
THolidaySelection Period(const QDate& from, const QDate& to, const QString& remark = {}) {
  THolidaySelection s;
  s.Year = from.year();
  s.Period = true;
  s.From = from;
  s.To = to;
  s.Remark = remark;
  return s;
}
}  // namespace

// init and cleanup give each test function, and each data row, a new school, so a test may empty
// tables or add triggers without touching the next one.
class tst_kdHDayDm : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  // Built on the main module inside school_, so it is declared after it and is destroyed before
  // it.
  std::optional<TdmHDay> dm_;

  // Valid only between init and cleanup: outside them school_ is empty and must not be
  // dereferenced.
  TdmMain& main() { return *school_->main; }
  DbConnection& db() { return *school_->main->db; }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  int holidays(const QString& standard) {
    return count(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = ?"), {standard});
  }
  // Writes the session fields directly, with no login taking place. generateRule calls it after
  // dm_ is built, so the module has to read the session at the time of the call.
  void loginAs(const QString& user, bool supervisor, bool service) {
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    main().Session.ServiceUser = service;
  }

 private Q_SLOTS:
  // When the school cannot be created, QVERIFY2 returns at once and dm_ is not built on a missing
  // main module.
  void init() {
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("hday.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // A supervisor passes the generate rule without a UserRights row, so the tests that are not
    // about rights need no further setup.
    loginAs(QStringLiteral("SUP"), true, false);
    dm_.emplace(main());
  }
  // The data module goes first because it works on the main module that the school owns.
  void cleanup() {
    dm_.reset();
    school_.reset();
  }

  // ---- the date selection ------------------------------------------------------------------
  void selection_data() {
    QTest::addColumn<int>("fri");
    QTest::addColumn<int>("sun");
    QTest::addColumn<QString>("saturdays");  // marked weeks, e.g. "13"
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("description");  // of every date, "" when mixed
    // 2024 starts on a Monday and has 366 days: 52 full weeks plus a Monday and a Tuesday. Friday,
    // Saturday and Sunday therefore come 52 times each.
    QTest::newRow("Sundays 2024") << 0 << 1 << "" << 52 << "AHAD";
    QTest::newRow("Fridays 2024") << 1 << 0 << "" << 52 << "JUMAAT";
    // Two Saturdays in each of 12 months make 24.
    QTest::newRow("Saturdays 1 and 3") << 0 << 0 << "13" << 24 << "SABTU";
    // 52 Saturdays less four in each of 12 months leave 4: 30 March, 29 June, 31 August and 30
    // November.
    QTest::newRow("fifth Saturdays only") << 0 << 0 << "5" << 4 << "SABTU";
    // With all five weeks marked no Saturday is left out, so the three weekdays add up to 156. The
    // names differ, hence the empty description.
    QTest::newRow("every weekend day") << 1 << 1 << "12345" << 52 + 52 + 52 << "";
    QTest::newRow("nothing marked") << 0 << 0 << "" << 0 << "";
  }
  void selection() {
    QFETCH(int, fri);
    QFETCH(int, sun);
    QFETCH(QString, saturdays);
    QFETCH(int, expected);
    QFETCH(QString, description);
    THolidaySelection s;
    s.Year = 2024;
    s.Friday = fri;
    s.Sunday = sun;
    // Week digits count from 1 and the array from 0: "13" sets elements 0 and 2.
    for (QChar c : saturdays) s.SaturdayWeeks[c.digitValue() - 1] = true;
    const QList<THolidayDate> dates = SelectHolidayDates(s);
    QCOMPARE(dates.size(), expected);
    for (const THolidayDate& d : dates) {
      QCOMPARE(d.Date.year(), 2024);
      QCOMPARE(d.Description, MalayDayName(d.Date));
      if (!description.isEmpty()) QCOMPARE(d.Description, description);
      // The count alone would not notice a Saturday taken from an unmarked week, so each one's
      // week is looked up among the marked digits.
      if (d.Date.dayOfWeek() == Qt::Saturday) QVERIFY(saturdays.contains(QString::number(WeekOfMonth(d.Date))));
    }
    // Strictly ascending order also rules out a date listed twice, as could happen if the marks
    // were handled one after another. Lists of no or one date skip the loop.
    for (qsizetype i = 1; i < dates.size(); ++i) QVERIFY(dates[i - 1].Date < dates[i].Date);
  }

  void periodSelection() {
    // 1 March to 30 May 2024 is 90 days apart: every day, named after its weekday.
    const QList<THolidayDate> days = SelectHolidayDates(Period(QDate(2024, 3, 1), QDate(2024, 5, 30)));
    // Both end days count: 31 in March, 30 in April and 30 in May.
    QCOMPARE(days.size(), 91);
    QCOMPARE(days.first(), (THolidayDate{QDate(2024, 3, 1), QStringLiteral("JUMAAT")}));
    QCOMPARE(days.at(2).Description, QStringLiteral("AHAD"));
    QCOMPARE(days.at(3).Description, QStringLiteral("ISNIN"));
    QCOMPARE(days.at(4).Description, QStringLiteral("SELASA"));
    QCOMPARE(days.at(5).Description, QStringLiteral("RABU"));
    QCOMPARE(days.at(6).Description, QStringLiteral("KHAMIS"));
    // Index 8 is 9 March, the second Saturday of the period.
    QCOMPARE(days.at(8).Description, QStringLiteral("SABTU"));
    // A description is stored on every day.
    for (const THolidayDate& d : SelectHolidayDates(Period(QDate(2024, 8, 30), QDate(2024, 9, 2), "CUTI MERDEKA")))
      QCOMPARE(d.Description, QStringLiteral("CUTI MERDEKA"));
    // One day more is refused; an end before the start selects nothing.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, SelectHolidayDates(Period(QDate(2024, 3, 1), QDate(2024, 5, 31))));
    // The macro above checks only the exception's type, so the call is repeated to read its
    // message. No QFAIL is needed, as the macro has already proved that it throws.
    try {
      SelectHolidayDates(Period(QDate(2024, 3, 1), QDate(2024, 5, 31)));
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("The Period cannot exceed 90 days !"));
    }
    QVERIFY(SelectHolidayDates(Period(QDate(2024, 3, 2), QDate(2024, 3, 1))).isEmpty());
    // A description fills the column's 50 characters at most; a longer one is refused, not cut.
    QCOMPARE(SelectHolidayDates(Period(QDate(2024, 3, 1), QDate(2024, 3, 1), QString(50, u'\u00C9'))).first().Description,
             QString(50, u'\u00C9'));
    try {
      SelectHolidayDates(Period(QDate(2024, 3, 1), QDate(2024, 3, 1), QString(51, u'X')));
      QFAIL("a 51-character description was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Description is too long: 51 characters where at most 50 fit"));
    }
  }

  // ---- generator runs ----------------------------------------------------------------------
  void generateSundaysOnce() {
    // Generate returns the number of rows it added, which is why the repeated run below gives 0.
    QCOMPARE(dm_->Generate({QStringLiteral("1")}, Sundays(2024)), 52);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = '1' AND DateDesc = 'AHAD'")), 52);
    QCOMPARE(holidays(QStringLiteral("2")), 0);
    // A second run adds nothing; the main module's copy has seen the rows.
    QCOMPARE(dm_->Generate({QStringLiteral("1")}, Sundays(2024)), 0);
    QCOMPARE(holidays(QStringLiteral("1")), 52);
    QCOMPARE(main().tblHoliday->RecordCount(), 52);
  }

  // The same run on the embedded engine and through a server.
  void generateBothModes_data() { qvtest::AddDbModes(); }
  // Each data row makes its own school s in the mode under test; the school and module from init
  // are not used here.
  void generateBothModes() {
    QV_TEST_SCHOOL(s);
    s.main->Session.Supervisor = true;
    TdmHDay dm(*s.main);
    QCOMPARE(dm.Generate({QStringLiteral("1")}, Sundays(2024)), 52);
    QCOMPARE(dm.Generate({QStringLiteral("1")}, Sundays(2024)), 0);
    QVERIFY_THROWS_EXCEPTION(EQuorvelError,
                             dm.Generate({QStringLiteral("2")}, Period(QDate(2024, 3, 1), QDate(2024, 5, 31))));
    QCOMPARE(s.main->db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE DateDesc = 'AHAD' AND Standard = '1'")).toInt(),
             52);
    // Counted over all standards: the refused period for standard 2 has left no row behind.
    QCOMPARE(s.main->db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 52);
  }

  void storedRowsNeverChange() {
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', ?, 'HARI RAYA')"),
                         {QDate(2024, 4, 14)});  // a Sunday
    // Standard 1 already has 14 April, so it gains 51 of the 52 Sundays. Standard 0 has none and
    // gains all 52.
    QCOMPARE(dm_->Generate({QStringLiteral("1"), QStringLiteral("0")}, Sundays(2024)), 51 + 52);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE Standard = '1' AND HDate = ?"),
                         {QDate(2024, 4, 14)}).toString(),
             QStringLiteral("HARI RAYA"));
    QCOMPARE(holidays(QStringLiteral("0")), 52);
  }

  void periodLimit() {
    // The longest period accepted: 90 days apart is 91 dates, stored once for each standard.
    QCOMPARE(dm_->Generate({QStringLiteral("1"), QStringLiteral("2")}, Period(QDate(2024, 3, 1), QDate(2024, 5, 30))),
             2 * 91);
    // Emptied so that the final count of 0 speaks for the refused run alone.
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM Holiday"));
    // 91 days: refused before anything is written, for every standard of the run.
    try {
      dm_->Generate({QStringLiteral("1"), QStringLiteral("2")}, Period(QDate(2024, 3, 1), QDate(2024, 5, 31)));
      QFAIL("a 91-day period was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("The Period cannot exceed 90 days !"));
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Holiday")), 0);
  }

  void longDescriptionStoredWhole() {
    // The text before the filler has 14 characters, and 36 more make 50. The filler takes two
    // bytes each in UTF-8, 86 bytes in all, so a limit counted in bytes would show up here.
    const QString remark = QStringLiteral("CUTI PERAYAAN ") + QString(36, u'\u00C9');  // 50 characters
    QCOMPARE(dm_->Generate({QStringLiteral("1")}, Period(QDate(2024, 3, 1), QDate(2024, 3, 2), remark)), 2);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE HDate = ?"), {QDate(2024, 3, 2)}).toString(),
             remark);
  }

  void failedRunWritesNothing() {
    // A row the database refuses for the second standard undoes the first standard's rows too.
    db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_HOL 'refused'"));
    // The exception must exist before the trigger that names it. Only standard 2 is refused, so
    // rows for standard 1 are acceptable in themselves and can be missing only because the whole
    // run was undone.
    db().ExecuteNonQuery(QStringLiteral(
        "CREATE TRIGGER T_HOL FOR Holiday BEFORE INSERT AS BEGIN IF (NEW.Standard = '2') THEN EXCEPTION E_HOL; END"));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm_->Generate({QStringLiteral("1"), QStringLiteral("2")}, Sundays(2024)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Holiday")), 0);
  }

  void deleteRun() {
    dm_->Generate({QStringLiteral("1"), QStringLiteral("3")}, Sundays(2024));
    // 7 January is a Sunday, so this renames a row in both standards. The delete run must still
    // find it by its date.
    db().ExecuteNonQuery(QStringLiteral("UPDATE Holiday SET DateDesc = 'CUTI' WHERE HDate = ?"), {QDate(2024, 1, 7)});
    dm_->Generate({QStringLiteral("1")}, Period(QDate(2024, 6, 3), QDate(2024, 6, 5), "CUTI"));  // Monday to Wednesday
    // All 52 Sundays go, the renamed one included, while the three weekdays also described as CUTI
    // stay: the date decides, not the text.
    QCOMPARE(dm_->Delete({QStringLiteral("1")}, Sundays(2024)), 52);  // whatever the description
    QCOMPARE(holidays(QStringLiteral("1")), 3);
    QCOMPARE(holidays(QStringLiteral("3")), 52);
    // 3 rows of standard 1 and 52 of standard 3, as seen by the main module's own table after the
    // delete.
    QCOMPARE(main().tblHoliday->RecordCount(), 55);
    // The period rule holds for deletes too.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError,
                             dm_->Delete({QStringLiteral("3")}, Period(QDate(2024, 1, 1), QDate(2024, 12, 31))));
    QCOMPARE(holidays(QStringLiteral("3")), 52);
  }

  void generateRule_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("rights");  // -1: no rights row
    QTest::addColumn<bool>("allowed");
    QTest::newRow("supervisor") << true << false << -1 << true;
    QTest::newRow("service user") << false << true << -1 << true;
    QTest::newRow("no rights row") << false << false << -1 << false;
    // 0x0F sets the four lowest bits and 0x1F adds the fifth. Neither contains 0x20, the bit that
    // decides.
    QTest::newRow("add, edit, delete, print") << false << false << 0x0F << false;
    QTest::newRow("first extra right") << false << false << 0x1F << false;
    // 0x20 is enough by itself, with none of the lower bits set.
    QTest::newRow("second extra right") << false << false << 0x20 << true;
  }
  void generateRule() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(int, rights);
    QFETCH(bool, allowed);
    loginAs(QStringLiteral("T01"), supervisor, service);
    // A negative value means that no row is written, which is a different case from a row whose
    // rights are 0.
    if (rights >= 0)
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMHDAY', ?)"),
                           {rights});
    QCOMPARE(dm_->MayGenerate(), allowed);
    if (allowed) {
      QCOMPARE(dm_->Generate({QStringLiteral("1")}, Sundays(2024)), 52);
      QCOMPARE(dm_->Delete({QStringLiteral("1")}, Sundays(2024)), 52);
    } else {
      // Both runs check the right themselves, so a caller that did not ask MayGenerate first is
      // still stopped.
      QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->Generate({QStringLiteral("1")}, Sundays(2024)));
      QVERIFY_THROWS_EXCEPTION(ERightsError, dm_->Delete({QStringLiteral("1")}, Sundays(2024)));
    }
    // Holds for both outcomes: an allowed login has deleted what it generated, a refused one has
    // written nothing.
    QCOMPARE(holidays(QStringLiteral("1")), 0);
  }

  // ---- the table the window edits ----------------------------------------------------------
  void oneStandardAtATime() {
    dm_->Generate({QStringLiteral("1")}, Sundays(2024));
    dm_->Generate({QStringLiteral("2")}, Period(QDate(2024, 6, 3), QDate(2024, 6, 4)));
    SqlTable& t = *dm_->tblHoliday;
    dm_->SetStandard(QStringLiteral("2"));
    QCOMPARE(t.RecordCount(), 2);
    dm_->SetStandard(QStringLiteral("1"));
    QCOMPARE(t.RecordCount(), 52);
    // A new row takes the chosen standard; its date must be new for the standard.
    t.Append();
    QCOMPARE(t.FieldByName(QStringLiteral("STANDARD")).AsString(), QStringLiteral("1"));
    try {
      // The duplicate is refused as soon as the date is set, before Post. The new row stays open,
      // so another date can be entered.
      t.FieldByName(QStringLiteral("HDATE")).SetValue(QDate(2024, 1, 7));
      QFAIL("a stored holiday was entered again");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Record Already Exist !"));
    }
    t.FieldByName(QStringLiteral("HDATE")).SetValue(QDate(2024, 1, 8));
    // A refused Post keeps the row in edit, so the description can be added and the same row
    // posted again.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, t.Post());  // no description
    t.FieldByName(QStringLiteral("DATEDESC")).SetValue(QStringLiteral("CUTI"));
    t.Post();
    QCOMPARE(holidays(QStringLiteral("1")), 53);
    // 53 rows of standard 1 and 2 of standard 2: the main module's table is not limited to the
    // chosen standard.
    QCOMPARE(main().tblHoliday->RecordCount(), 55);
    // Without a standard nothing is stored.
    dm_->SetStandard(QString());
    t.Append();
    // With no standard chosen the date is accepted, and the refusal comes only at Post.
    t.FieldByName(QStringLiteral("HDATE")).SetValue(QDate(2024, 1, 9));
    t.FieldByName(QStringLiteral("DATEDESC")).SetValue(QStringLiteral("CUTI"));
    try {
      t.Post();
      QFAIL("a holiday without a standard was stored");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Standard must have a value !"));
    }
    // The refused row is still pending and has to be dropped; the table keeps its 55 rows.
    t.Cancel();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Holiday")), 55);
  }
};

QV_REGISTER_TEST(tst_kdHDayDm)
#include "tst_kdHDayDm.moc"
