#pragma once
// Shared pieces of the schema, structure and open-database tests: recorded message hooks and a
// settings object for the open school.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "framework/SysMems.h"

namespace qvtest {

// Replaces the engine's questions and messages for one test: Confirm answers `answer` and every
// text is kept. The defaults come back at the end.
struct DbUiRecorder {
  explicit DbUiRecorder(bool answer = true) {
    DbUi().Confirm = [this](const QString& caption, const QString& text) {
      confirms << caption + QStringLiteral(": ") + text;
      return this->answer;
    };
    DbUi().Information = [this](const QString& text) { infos << text; };
    DbUi().Error = [this](const QString& text) { errors << text; };
    DbUi().ShowProgress = false;
    this->answer = answer;
  }
  ~DbUiRecorder() { ResetDbUi(); }
  QString All() const { return (confirms + infos + errors).join(QStringLiteral("\n---\n")); }
  bool answer = true;
  QStringList confirms, infos, errors;
};

// A settings object for the test's school (the global SysMem while it lives).
struct TestSysMem {
  TestSysMem() {
    mem = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return drive.path(); });
    SysMem = mem.get();
    mem->CompanyName = QStringLiteral("Test School %1").arg(++counter());
  }
  ~TestSysMem() {
    if (SysMem == mem.get()) SysMem = nullptr;
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  QTemporaryDir drive;
  std::unique_ptr<TSysMem> mem;
};

}  // namespace qvtest
