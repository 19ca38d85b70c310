// The former students' data module on a real school database: only former students are shown,
// their narrower field checks, the family derived before a save, an emptied quit year making a
// current student again, the library list, and the return to a class (seat, remark history,
// quit data emptied, rights, one transaction, quotes kept as typed).
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "records/kdStuHDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

// Each test opens a TdmStuH on a fresh set of students, works on tblStu or calls ReturnToClass,
// and reads the result back with SQL. The database, its classes and its parents are made once and
// shared, while init renews the students, loans, session and message recorder. Refusals arrive as
// exceptions, which the refusal helper turns into text. Since cleanup fails on any recorded
// message, every test also checks that the module stays silent.
class tst_StuHDm : public QObject {
  Q_OBJECT
  recordstest::School school_;
  // Built on school_.main, so it has to be destroyed before the school is closed.
  std::unique_ptr<TdmStuH> dm_;
  // Lives for one test: init creates it and cleanup reads it and ends it, so messages cannot carry
  // over into the next test.
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  TSessionInfo& session() { return school_.main->Session; }
  // Works on the current row of tblStu, so openModule has to come first, with a code or followed
  // by a Locate.
  Field& fld(const char* name) { return dm_->tblStu->FieldByName(QString::fromLatin1(name)); }
  // A gYear of 0 makes a current student with no quit date; any other year adds the quit date 3
  // March 2023 and the school moved to. The fixed start date, standard 1 and reason Pindah are
  // what the remark history in returnToClass_data is built from. A remark left out is stored as
  // NULL, not as empty text.
  void addStudent(const QString& code, const QString& cls, int seq, int gYear, const QString& remark = {}) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, RegDate, RegStd, QDate, QuitTo, QRem, Remark, "
                        "GuardType) VALUES (?, ?, ?, ?, 'M', ?, ?, '1', ?, ?, 'Pindah', ?, 'B')"),
         {code, QStringLiteral("NAME ") + code, cls, seq, gYear, QDate(2020, 1, 2), gYear ? QVariant(QDate(2023, 3, 3)) : QVariant(),
          gYear ? QStringLiteral("SJK Lain") : QString(), remark.isNull() ? QVariant() : QVariant(remark)});
  }
  void openModule(const QString& code = {}) {
    // Without this reset the new module would be built while the old one is still alive, because
    // the assignment destroys the old one only afterwards.
    dm_.reset();
    dm_ = std::make_unique<TdmStuH>(*school_.main);
    if (!code.isEmpty()) QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), code));
  }
  // Returns the message of an EQuorvelError, or a null string when the action passes. Other kinds
  // of exception are not caught and fail the test.
  QString refusal(const std::function<void()>& action) {
    try {
      action();
    } catch (const EQuorvelError& e) {
      return e.Message();
    }
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stuh.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 0)"));
    // The first character of the code serves as the standard, so 4B is stored with standard 4.
    for (const char* c : {"4B", "5A", "5B"})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, 1, 0)"),
           {QString::fromLatin1(c), QString::fromLatin1(c), QString::fromLatin1(c).left(1)});
    // The two incomes differ, so the income saved with a student tells which parent it was taken
    // from.
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P1', 'FATHER', 1000)"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Income) VALUES ('P2', 'MOTHER', 500)"));
  }
  void cleanupTestCase() {
    // The module goes first because it works on the main module that CloseSchool takes down.
    dm_.reset();
    recordstest::CloseSchool(school_);
  }
  void init() {
    msgs_.emplace();
    // Resets the whole session, so the flags set by returnRights, ServiceUser among them, do not
    // reach the next test.
    session() = {};
    session().WorkDate = QDate::currentDate();
    session().Supervisor = true;
    session().UserCode = QStringLiteral("SUP");
    for (const char* t : {"Student", "BkTrx", "Book"}) exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Seats 1 to 28 are filled without a gap, which makes 29 the next seat in 5A.
    for (int seat = 1; seat <= 28; ++seat) addStudent(QStringLiteral("C5A%1").arg(seat), QStringLiteral("5A"), seat, 0);
    addStudent(QStringLiteral("EX1"), QStringLiteral("4B"), 12, 2023, QStringLiteral("Baik"));
    // EX2 is the only student in 5B, so that class has a taken seat but no current student. It
    // also has no remark. The cases of returnToClass use both facts.
    addStudent(QStringLiteral("EX2"), QStringLiteral("5B"), 3, 2024);
  }
  void cleanup() {
    // Destroying the module before the check means that a message shown while it closes is counted
    // too.
    dm_.reset();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));  // the module opens no box
    msgs_.reset();
  }

  void showsOnlyFormerStudents() {
    openModule();
    QStringList codes;
    for (dm_->tblStu->First(); !dm_->tblStu->Eof(); dm_->tblStu->Next()) codes << dm_->tblStu->FieldValue(QStringLiteral("CODE")).toString();
    QCOMPARE(codes, (QStringList{QStringLiteral("EX1"), QStringLiteral("EX2")}));
    // Thirty students are in the table, so the count and the lookup list must leave out the 28
    // current ones, just as tblStu does.
    QCOMPARE(dm_->CountExStudents(), 2);
    QCOMPARE(dm_->sqlLookup->RecordCount(), 2);
  }

  // ---- The field checks of a former student: narrower than those of a current one.
  void fieldRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");  // empty: accepted
    // The two grade lists differ: the UPSR fields also take T and R, while the interest and yearly
    // grades end at E. F is in neither.
    const QString upsr = QStringLiteral("UPSR Grade should be A, B, C, D, E, T or R only ! ");
    const QString grade = QStringLiteral("Grade should be A, B, C, D, or E only ! ");
    QTest::newRow("UPSR T") << "UPSRC1" << QVariant("T") << QString();
    QTest::newRow("UPSR F refused") << "UPSRM" << QVariant("F") << upsr;
    QTest::newRow("PAFA G") << "UPSRP" << QVariant("G") << QString();
    QTest::newRow("PAFA X") << "UPSRP" << QVariant("X") << QStringLiteral("UPSR PAFA should be L or G only ! ");
    QTest::newRow("PEKA III") << "UPSRSP" << QVariant("III") << QString();
    QTest::newRow("PEKA V") << "UPSRSP" << QVariant("V") << QStringLiteral("UPSR PEKA should be I,II,III or IV only ! ");
    QTest::newRow("interest E") << "SPORINT" << QVariant("E") << QString();
    QTest::newRow("interest F refused") << "UNIFINT" << QVariant("F") << grade;
    QTest::newRow("Malay year 6 F refused") << "M4GRED6" << QVariant("F") << grade;
    // Only the end of the message is compared, so the text in front of the leading space is left
    // open.
    QTest::newRow("name blank") << "NAME" << QVariant("") << QStringLiteral(" Cannot Be Blank !");
    // EX1 started on 2 January 2020, so the last day of 2019 is two days too early. The message
    // repeats the date as day, month and year.
    QTest::newRow("quit date below start")
        << "QDATE" << QVariant(QDate(2019, 12, 31)) << QStringLiteral("Invalid Date ! 31/12/2019 Below Starting Date.");
    QTest::newRow("forward birth date") << "BDATE" << QVariant(QDate::currentDate().addDays(1)) << QStringLiteral("Forward Date Not Allowed !");
    QTest::newRow("race may be blank") << "RACE" << QVariant("") << QString();
  }
  void fieldRules() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    openModule(QStringLiteral("EX1"));
    QV_GUARD(dm_->tblStu->Edit());
    // Setting the value and posting are guarded together, so a rule may refuse at either step and
    // the case still holds.
    const QString refused = refusal([&] {
      dm_->tblStu->FieldByName(field).SetValue(value);
      dm_->tblStu->Post();
    });
    if (message.isEmpty()) {
      QCOMPARE(refused, QString());
    } else {
      QVERIFY2(refused.contains(message), qPrintable(refused));
      // A refusal leaves the row in edit state with the module still usable; Cancel then drops the
      // attempt.
      QVERIFY(dm_->tblStu->IsEditing());
      dm_->tblStu->Cancel();
    }
  }

  // ---- The family derived before a save, as for the current students; a quit year emptied.
  void familyAndQuitYear() {
    openModule(QStringLiteral("EX1"));
    QV_GUARD(dm_->tblStu->Edit());
    // The guardian type changes from B to M while both parents are blank and the guardian is P2.
    // Saving has to copy P2 into the mother's number, leave the father's empty and take over P2's
    // income of 500.
    fld("GUARDTYPE").SetValue(QStringLiteral("M"));
    fld("FICNO").SetValue(QString());
    fld("MICNO").SetValue(QString());
    fld("GICNO").SetValue(QStringLiteral("P2"));
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery q = db().Execute(QStringLiteral("SELECT FIcNo, MIcNo, GIcNo, Income FROM Student WHERE Code='EX1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString());
    QCOMPARE(q.value(1).toString(), QStringLiteral("P2"));
    QCOMPARE(q.value(3).toDouble(), 500.0);

    // Emptying the quit year stores 0: a current student again in his old class and seat.
    school_.main->OpenOrRefresh({school_.main->sqlStu});
    // Checked before the quit year is emptied, so that finding EX1 in the same list at the end
    // proves a change. The test does not refresh the list in between; the save has to bring that
    // about.
    QVERIFY(!school_.main->sqlStu->Locate(QStringLiteral("CODE"), QStringLiteral("EX1")));
    QVERIFY(dm_->tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("EX1")));
    QV_GUARD(dm_->tblStu->Edit());
    fld("GYEAR").SetValue(QVariant());
    QV_GUARD(dm_->tblStu->Post());
    QSqlQuery g = db().Execute(QStringLiteral("SELECT GYear, Class, SeqNo FROM Student WHERE Code='EX1'"));
    QVERIFY(g.next());
    QCOMPARE(g.value(0).toInt(), 0);
    // Only the quit year was edited, so the class and seat stay as seeded. Unlike ReturnToClass,
    // this way back assigns no new seat.
    QCOMPARE(g.value(1).toString(), QStringLiteral("4B"));
    QCOMPARE(g.value(2).toInt(), 12);
    QVERIFY(school_.main->sqlStu->Locate(QStringLiteral("CODE"), QStringLiteral("EX1")));
  }

  // ---- Loans not returned, and returned loans paid above their fine.
  void library() {
    exec(QStringLiteral("INSERT INTO Book (Code, Name) VALUES ('B1', 'Buku Satu')"));
    const QDateTime out(QDate(2024, 1, 5), QTime(9, 0));
    // The day offset gives each loan its own time out, since student and book are the same in all
    // three.
    auto loan = [&](int day, const QVariant& ret, double pay, double fine) {
      exec(QStringLiteral("INSERT INTO BkTrx (StuID, BookID, DateOut, DateRet, Payment, Penalty) VALUES ('EX1', 'B1', ?, ?, ?, ?)"),
           {out.addDays(day), ret, pay, fine});
    };
    loan(0, QVariant(), 0, 0);                                           // not returned: listed
    loan(1, QDateTime(QDate(2024, 2, 1), QTime(9, 0)), 5, 3);             // paid above the fine: listed
    loan(2, QDateTime(QDate(2024, 2, 2), QTime(9, 0)), 3, 3);             // paid its fine: not listed
    openModule();
    dm_->OpenLibrary(QStringLiteral("EX1"));
    // Two of three: the open loan, and the one with 5 paid on a fine of 3. Paying exactly 3 on 3
    // keeps a returned loan off the list.
    QCOMPARE(dm_->sqlLibrary->RecordCount(), 2);
    // Opening the list for another student replaces the previous rows; EX2 has no loans.
    dm_->OpenLibrary(QStringLiteral("EX2"));
    QCOMPARE(dm_->sqlLibrary->RecordCount(), 0);
  }

  // ---- The return to a class.
  void returnToClass_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("remark");
    // Every part comes from the seeded row: start date, standard, quit date, school, reason and
    // old class. ReturnToClass overwrites or empties these same columns, so the text has to be
    // built from their old values.
    const QString history = QStringLiteral("Previous Record: Enroll on 02/01/2020 in Standard 1; Have been quit on 03/03/2023 to "
                                           "SJK Lain because Pindah; Last Class: 4B");
    QTest::newRow("to 5A after seat 28") << "EX1" << "5A" << 29 << QStringLiteral("Baik\n") + history;
    // EX2 holds seat 3 in 5B but is a former student. Seats are counted among current students
    // only, so EX1 gets 1 and not 4.
    QTest::newRow("to a class without current students")
        << "EX1" << "5B" << 1 << QStringLiteral("Baik\n") + history;
    // The line feed that divides the old remark from the history is written even when there is no
    // old remark.
    QTest::newRow("no remark begins with the line feed")
        << "EX2" << "5A" << 29
        << QStringLiteral("\nPrevious Record: Enroll on 02/01/2020 in Standard 1; Have been quit on 03/03/2023 to SJK Lain because "
                          "Pindah; Last Class: 5B");
  }
  void returnToClass() {
    QFETCH(QString, code);
    QFETCH(QString, cls);
    QFETCH(int, seat);
    QFETCH(QString, remark);
    openModule(code);
    int got = 0;
    QV_GUARD(got = dm_->ReturnToClass(code, cls, QDate(2025, 1, 6)));
    // The returned number must match the seat that was stored, which is checked again below.
    QCOMPARE(got, seat);
    QSqlQuery q = db().Execute(
        QStringLiteral("SELECT Class, SeqNo, RegDate, RegStd, GYear, QDate, QuitTo, QRem, Remark, Name FROM Student WHERE Code=?"), {code});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), cls);
    QCOMPARE(q.value(1).toInt(), seat);
    QCOMPARE(q.value(2).toDate(), QDate(2025, 1, 6));
    // The whole class code is stored here, such as 5A, although the seeded rows hold just the
    // digit 1.
    QCOMPARE(q.value(3).toString(), cls);
    QCOMPARE(q.value(4).toInt(), 0);
    QVERIFY(q.value(5).isNull());
    QCOMPARE(q.value(6).toString(), QString());
    QCOMPARE(q.value(7).toString(), QString());
    QCOMPARE(q.value(8).toString(), remark);
    QCOMPARE(q.value(9).toString(), QStringLiteral("NAME ") + code);  // every other column kept
    // The list and the main module's current students are read again at once.
    QVERIFY(!dm_->tblStu->Locate(QStringLiteral("CODE"), code));
    // Of the two former students only the other one is left, without the module being opened
    // again.
    QCOMPARE(dm_->CountExStudents(), 1);
  }

  // Quotes in the stored values and the class are kept as typed (every value is bound).
  void returnKeepsQuotes() {
    exec(QStringLiteral("UPDATE Student SET QuitTo = ?, Remark = ? WHERE Code = 'EX1'"),
         {QStringLiteral("SK O'Brien"), QStringLiteral("it's fine")});
    // The doubled quote is SQL's way to write one quote, so the class code is 5 followed by a
    // single quote.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5''', 'quote', '5', 9, 0)"));
    openModule();
    QV_GUARD(dm_->ReturnToClass(QStringLiteral("EX1"), QStringLiteral("5'"), QDate(2025, 1, 6)));
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Class, Remark FROM Student WHERE Code='EX1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("5'"));
    QVERIFY(q.value(1).toString().startsWith(QStringLiteral("it's fine\n")));
    QVERIFY(q.value(1).toString().contains(QStringLiteral("to SK O'Brien because")));
    // The classes are made once for all tests and init does not renew them, so this one has to be
    // removed here.
    exec(QStringLiteral("DELETE FROM Class WHERE Code = '5'''"));
  }

  // Only the second extra right, a supervisor or the service user may return a student; a
  // refusal changes nothing.
  void returnRights_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("allowed");
    // The value 0x1F sets the five lowest bits and leaves out 0x20, so none of the lower rights is
    // enough.
    QTest::newRow("teacher without the right") << false << false << 0x1F << false;
    QTest::newRow("teacher with the right") << false << false << 0x20 << true;
    // The rights are 0 here and in the next case, so the flag alone has to allow the return.
    QTest::newRow("supervisor") << true << false << 0 << true;
    QTest::newRow("service user") << false << true << 0 << true;
  }
  void returnRights() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(int, rights);
    QFETCH(bool, allowed);
    session().Supervisor = supervisor;
    session().ServiceUser = service;
    openModule();
    // Hands the table the rights of the case directly, so no rights row is needed in the database.
    dm_->tblStu->SetRightsProvider([rights] { return rights; });
    // MayReturn and ReturnToClass are tested side by side: they must agree, and the second must
    // throw by itself even if a caller has not asked the first.
    QCOMPARE(dm_->MayReturn(), allowed);
    bool rightsError = false;
    try {
      dm_->ReturnToClass(QStringLiteral("EX1"), QStringLiteral("5A"), QDate(2025, 1, 6));
    } catch (const ERightsError&) {
      rightsError = true;
    }
    QCOMPARE(rightsError, !allowed);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT GYear FROM Student WHERE Code='EX1'")).toInt(), allowed ? 0 : 2023);
  }

  // A current student or an unknown code is not "returned"; nothing changes.
  void returnNeedsFormerStudent() {
    openModule();
    // C5A1 exists but is a current student, and is answered as if not found. The session is a
    // supervisor's, so the refusal cannot come from missing rights.
    QVERIFY(refusal([&] { dm_->ReturnToClass(QStringLiteral("C5A1"), QStringLiteral("5B"), QDate(2025, 1, 6)); })
                .contains(QStringLiteral("Not Found")));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code='C5A1'")).toString(), QStringLiteral("5A"));
    // The blank class is refused although EX1 could be returned, so the message comes from the
    // class check alone.
    QCOMPARE(refusal([&] { dm_->ReturnToClass(QStringLiteral("EX1"), QString(), QDate(2025, 1, 6)); }),
             QStringLiteral("Class Cannot Be Blank !"));
  }
};

QV_REGISTER_TEST(tst_StuHDm)
#include "tst_StuHDm.moc"
