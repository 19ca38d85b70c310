#include "TestRegistry.h"

#include <QApplication>
#include <QTest>

#include "TestSupport.h"

namespace qvtest {
std::vector<std::pair<const char*, Factory>>& registry() {
  static std::vector<std::pair<const char*, Factory>> r;
  return r;
}
}  // namespace qvtest

// Runs every registered test class. "-only Name" (repeatable) limits the run to some classes;
// the remaining arguments go to QtTest (test function names, -v2, ...).
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  qvtest::IsolateConfig();
  QStringList args = app.arguments();
  QStringList only;
  for (int i = 1; i + 1 < args.size();) {
    if (args[i] == "-only") {
      only << args[i + 1];
      args.remove(i, 2);
    } else {
      ++i;
    }
  }
  int failed = 0;
  for (auto& [name, factory] : qvtest::registry()) {
    if (!only.isEmpty() && !only.contains(QString::fromLatin1(name))) continue;
    auto obj = factory();
    failed += QTest::qExec(obj.get(), args) != 0 ? 1 : 0;
  }
  return failed == 0 ? 0 : 1;
}
