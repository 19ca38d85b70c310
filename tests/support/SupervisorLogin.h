#pragma once
// A supervisor's login, for the work that needs the rights of a process.
#include <QString>

#include "framework/Session.h"

namespace qvtest {

inline TSessionInfo SupervisorSession(const QString& code = QStringLiteral("SUP")) {
  TSessionInfo s;
  s.UserCode = code;
  s.Supervisor = true;
  return s;
}

}  // namespace qvtest
