// The modules' portal hooks once the exchange module is registered: a student and a teacher
// are sent at once; a register's absentees are read when asked and sent, marked deleted, when
// the caller runs the answer after its rows are gone; a failing upload reaches the caller.
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "framework/FormFuc.h"
#include "framework/PortalExport.h"
#include "platform/core/Errors.h"
#include "platform/settings/SettingsStore.h"
#include "tests/exchange/PortalFolder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_ExchangeForms : public QObject {
  Q_OBJECT
  qvtest::School school_;
  exchangetest::PortalFolder folder_;

  void Exec(const QString& sql, const QVariantList& params = {}) { school_.main->db->ExecuteNonQuery(sql, params); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* t : {"Company", "Class", "ClassD", "Student", "Teacher", "AbsentD"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    Exec("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'SAMPLE PRIMARY SCHOOL')");
    Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('1A', 'Satu A', '1', 0)");
    Exec("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'STUDENT ONE', '1A', 1, 0, 'M')");
    Exec("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0002', 'STUDENT TWO', '1A', 2, 0, 'F')");
    Exec("INSERT INTO Teacher (Code, Name, Tel, TchType) VALUES ('T001', 'TEACHER ONE', '0100000003', 'B')");
    folder_.Use();
    SetMainConnectionProvider([this] { return school_.main->db; });
    RegisterExchangeForms();
  }
  void cleanupTestCase() {
    exchangetest::ResetPortalHooks();
    SetMainConnectionProvider({});
    qv::settings::IniFile().EraseSection("Portal");
  }
  void init() {
    QFile::remove(folder_.filePath("log.txt"));
    folder_.Script("fs.appendFileSync('log.txt', process.argv.slice(2).join(' ') + ': ' + "
           "fs.readFileSync('uploadFolder/' + process.argv[3] + '.txt', 'utf8'));");
  }

  // A new student sends its class with that one student; the teacher is sent with his role.
  void studentAndTeacher() {
    QVERIFY(PortalExport().Available());
    PortalExport().ExportStudent("1A", "S0002", false);
    ExportTeacherToPortal("T001", true);
    QCOMPARE(folder_.Log(),
             QStringLiteral(
                 R"(-- Student: [{"class_id":"1A","school_id":"ABC1234","students":[{"id":"S0002","ref":"S0002","display_name":"STUDENT TWO","seat_number":"2"}]}])"
                 "\r\n"
                 R"(-- Teacher: [{"id":"T001","school_id":"ABC1234","name":"TEACHER ONE","mobileNumber":"0100000003","role":"guru besar","del":true,"classes":[{}]}])"
                 "\r\n"));
  }

  // The deleted register's absentees are read before its rows go and sent after.
  void registerDeletedAfterCommit() {
    const QDate day(2024, 3, 5);
    Exec("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('1A', ?, 1, 'S0002', 'S')", {day});
    const TPortalUpload upload = ExportAttendanceToPortal("1A", true, day);
    QVERIFY(upload);
    QCOMPARE(folder_.Log(), QString());  // nothing sent before the caller's commit
    Exec("DELETE FROM AbsentD");
    upload();
    QCOMPARE(folder_.Log(),
             QStringLiteral(
                 R"(-- Attendance: [{"schedule_id":"202403051A","school_id":"ABC1234","class_id":"1A","schedule_date":"20240305","absentees":[{"id":"S0002","del":true}]}])"
                 "\r\n"));
    QVERIFY(!ExportAttendanceToPortal("1A", true, day));  // nothing left: nothing to send
  }

  // A student and a teacher being deleted are read while their rows are there and sent, marked
  // deleted, once the caller runs the answer; a rollback that never runs it sends nothing.
  void deletionsAfterCommit() {
    const TPortalUpload student = PortalExport().StudentDeletion("1A", "S0001");
    const TPortalUpload teacher = TeacherDeletionToPortal("T001");
    QVERIFY(student && teacher);
    QVERIFY(!TeacherDeletionToPortal("T999"));  // no such teacher: nothing to send
    QCOMPARE(folder_.Log(), QString());
    Exec("DELETE FROM Student WHERE Code = 'S0001'");
    Exec("DELETE FROM Teacher WHERE Code = 'T001'");
    auto undo = qScopeGuard([this] {
      Exec("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'STUDENT ONE', '1A', 1, 0, 'M')");
      Exec("INSERT INTO Teacher (Code, Name, Tel, TchType) VALUES ('T001', 'TEACHER ONE', '0100000003', 'B')");
    });
    student();
    teacher();
    QCOMPARE(folder_.Log(),
             QStringLiteral(
                 R"(-- Student: [{"class_id":"1A","school_id":"ABC1234","students":[{"id":"S0001","ref":"S0001","display_name":"STUDENT ONE","seat_number":"1","del":true}]}])"
                 "\r\n"
                 R"(-- Teacher: [{"id":"T001","school_id":"ABC1234","name":"TEACHER ONE","mobileNumber":"0100000003","role":"guru besar","del":true,"classes":[{}]}])"
                 "\r\n"));
  }

  // A failing upload reaches the caller with the kind and the reason; the record stays.
  void failedUpload() {
    folder_.Script("process.exit(3);");
    try {
      PortalExport().ExportStudent("1A", "S0001", false);
      QFAIL("no error");
    } catch (const EQuorvelError& e) {
      const QString text = QString::fromUtf8(e.what());
      QVERIFY2(text.contains("Student") && text.contains("exit status 3"), qPrintable(text));
    }
    QCOMPARE(school_.main->db->Scalar("SELECT COUNT(*) FROM Student WHERE Code = 'S0001'").toInt(), 1);
  }
};
QV_REGISTER_TEST(tst_ExchangeForms)
#include "tst_ExchangeForms.moc"
