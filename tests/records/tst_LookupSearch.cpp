// The search windows of the student, teacher and parent modules typed into on a real school
// database: one character, then texts longer than the searched code (11 characters for the
// teacher's 10, 26 for the parent's 25-character IC). Each key press shows the rows found or
// none, and never ends in a database error.
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/LookDlg.h"
#include "records/kdPrtDm.h"
#include "records/kdStuDm.h"
#include "records/kdTchDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

class tst_LookupSearch : public QObject {
  Q_OBJECT
  recordstest::School school_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql) { db().ExecuteNonQuery(sql); }

  // Types text into the search window over the lookup query, one key at a time; answers the rows
  // shown after the last key (-1 when the list is not open).
  static int TypeInto(SqlQuery* lookup, const QString& text, QStringList& messages) {
    qvtest::MessageRecorder msgs;
    TfrmLookupDlg dlg(lookup, {});
    dlg.show();
    QTest::keyClicks(dlg.edtSearchChr, text);
    messages = msgs.Texts;
    const int rows = lookup->Active() ? lookup->RecordCount() : -1;
    dlg.reject();
    return rows;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("lookup.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->Supervisor = true;
    SysMem->UserCode = QStringLiteral("SUP");
    school_.main->Session = SysMem->Session();  // the login the data modules see
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 1)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S001', 'ALI', '3A', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S002', 'BADRUL', '3A', 2, 0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T000000001', 'CIK SITI')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('1234567890123456789012345', 'ENCIK ABU')"));
  }
  void cleanupTestCase() {
    school_.main.reset();
    school_.db.reset();
    SysMem = nullptr;
    school_.sysMem.reset();
  }

  void search_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("student, one character") << "stu" << "S" << 2;
    QTest::newRow("student, lower case") << "stu" << "s00" << 2;
    QTest::newRow("student, 11 characters") << "stu" << "S0010000000" << 0;
    QTest::newRow("student, 26 characters") << "stu" << QString(26, u'S') << 0;
    QTest::newRow("teacher, one character") << "tch" << "T" << 1;
    QTest::newRow("teacher, the whole code") << "tch" << "T000000001" << 1;
    QTest::newRow("teacher, 11 characters") << "tch" << "T0000000011" << 0;
    QTest::newRow("teacher, 26 characters") << "tch" << QString(26, u'T') << 0;
    QTest::newRow("parent, one character") << "prt" << "1" << 1;
    QTest::newRow("parent, the whole IC") << "prt" << "1234567890123456789012345" << 1;
    QTest::newRow("parent, 26 characters") << "prt" << "12345678901234567890123456" << 0;
    QTest::newRow("parent, quote and wildcards") << "prt" << "1'%_\\" << 0;
  }
  void search() {
    QFETCH(QString, module);
    QFETCH(QString, text);
    QFETCH(int, rows);
    std::unique_ptr<QObject> dm;
    SqlQuery* lookup = nullptr;
    if (module == u"stu") {
      auto m = std::make_unique<TdmStu>(*school_.main);
      lookup = m->sqlLookup;
      dm = std::move(m);
    } else if (module == u"tch") {
      auto m = std::make_unique<TdmTch>(*school_.main);
      lookup = m->sqlLookup;
      dm = std::move(m);
    } else {
      auto m = std::make_unique<TdmPrt>(*school_.main);
      lookup = m->sqlLookup;
      dm = std::move(m);
    }
    QVERIFY(lookup);
    lookup->Open();
    QStringList messages;
    QCOMPARE(TypeInto(lookup, text, messages), rows);
    QCOMPARE(messages, QStringList());
  }
};

QV_REGISTER_TEST(tst_LookupSearch)
#include "tst_LookupSearch.moc"
