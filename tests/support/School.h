#pragma once
// A school for the tests: the settings object (its default drive a temporary folder), a school
// database with the whole schema, and the main data module connected to it with its session
// taken from the settings object. Optionally a MessageRecorder answering the message boxes.
//
//   qvtest::School school;                    // or School(qvtest::School::RecordMessages)
//   QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
//   TdmStu dm(*school.main);
//
// The schema is built once per test program, the first time a school is asked for, in a
// temporary folder that lives until the program ends; every school is a file copy of it (a
// school with the whole schema takes seconds to create, a copy a few milliseconds). In server
// mode the copy is opened through the loopback server; a server that cannot open it gets a
// school created through it instead.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"

namespace qvtest {

class School {
 public:
  enum Messages { LeaveMessages, RecordMessages };
  explicit School(Messages messages = LeaveMessages);
  ~School();
  School(const School&) = delete;
  School& operator=(const School&) = delete;

  // Makes the school's database (embedded) and connects the main data module; false when it
  // could not be made (FbTestDb::SkipReason says why, FbTestDb::LastFailed whether it is a fault).
  bool Create(const QString& fileName = QStringLiteral("school.fdb"));
  bool Create(FbTestDb::Mode mode, const QString& fileName = QStringLiteral("school.fdb"));
  // "embedded" or "server" (the column of AddDbModes).
  bool Create(const QString& mode, const QString& fileName);

  // Opens an existing school database (a path, or "host/port:path" on the loopback server) in
  // this process: for a child process that works on the database of its parent test.
  void Open(const QString& path);

  // Restores the school an earlier build of the program made (RestoreEarlierSchool) in the
  // settings' drive and opens it as the main window does, through the program's open of a school
  // (which brings it up to date); false, with why, when it could not.
  bool OpenEarlier(QString* why = nullptr);

  // The file every school of this program copies (made on the first call); empty when it could
  // not be made.
  static QString TemplateFile();

  QTemporaryDir folder;               // the settings object's default drive
  std::unique_ptr<TSysMem> sysMem;    // the global SysMem while the school lives
  std::unique_ptr<FbTestDb> db;       // the database (null after Open)
  std::unique_ptr<TdmMain> main;      // connected to db; Session from sysMem
  std::optional<MessageRecorder> msgs;  // with RecordMessages

 private:
  void MakeSettings();
  void ConnectMain();
};

// The school an earlier build of the program made and filled (tests/framework/fixtures/README.md
// says which and how), restored from its backup into the new database file `path` (embedded
// engine) as that build left it: "" when restored, else what went wrong.
QString RestoreEarlierSchool(const QString& path);
// That school's backup (the engine's backup file, as the earlier build made it) written to
// `backup`: "" when written, else what went wrong.
QString UnpackEarlierSchoolBackup(const QString& backup);

}  // namespace qvtest

// Creates the school of the current "mode" data row (AddDbModes), or skips the case with the
// reason (fails when the mode is available but the school cannot be made).
#define QV_TEST_SCHOOL(var)                                                                 \
  QFETCH(QString, mode);                                                                    \
  qvtest::School var;                                                                       \
  if (!var.Create(mode, QStringLiteral("school.fdb"))) {                                    \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));  \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                                      \
  }
