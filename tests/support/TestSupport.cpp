#include "TestSupport.h"

#include <QTemporaryDir>
#include <memory>

namespace qvtest {
namespace {
std::unique_ptr<QTemporaryDir>& configDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

void IsolateConfig() {
  configDir() = std::make_unique<QTemporaryDir>();
  qputenv("QUORVEL_CONFIG_DIR", configDir()->path().toLocal8Bit());
}

QString ConfigDir() { return configDir() ? configDir()->path() : QString(); }

}  // namespace qvtest
