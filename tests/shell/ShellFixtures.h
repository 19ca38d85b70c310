#pragma once
// Fixtures of the shell tests, begun by a test class's init() and ended by its cleanup(): the
// settings of one case, and one school per case with a connection of its own.
#include <QDir>
#include <memory>
#include <optional>

#include "ShellTestUtil.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"

namespace shelltest {

// The settings of one case: an empty ini file and registry file, and a settings object (the
// global SysMem) whose default drive is `folder`.
class CaseSettings {
 public:
  void Begin(const QString& folder = QDir::tempPath()) {
    ResetSettings();
    mem_ = MakeSysMem(folder);
  }
  void End() {
    SysMem = nullptr;
    mem_.reset();
  }

 private:
  std::unique_ptr<TSysMem> mem_;
};

// The school of one case, made after the settings are emptied, and a connection of its own to
// its database. Begin() is false when the school could not be made (FbTestDb::SkipReason says
// why).
struct CaseSchool {
  std::optional<qvtest::School> school;
  std::unique_ptr<DbConnection> db;

  bool Begin() {
    ResetSettings();
    school.emplace();
    if (!school->Create()) return false;
    db = school->db->Connect();
    return true;
  }
  void End() {
    db.reset();
    school.reset();
  }
};

}  // namespace shelltest
