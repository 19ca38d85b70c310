#pragma once
// TSessionInfo: who works on the open school, as the data modules see it. The main window copies
// it from the login into the main data module after every login (TdmMain::Session); a data module
// reads it from there, never from the program's settings object, and a test sets it directly.
#include <QDate>
#include <QString>

struct TSessionInfo {
  QString UserCode;      // the login (upper case); empty before the first login
  bool Supervisor = false;
  bool ServiceUser = false;
  QDate WorkDate;        // the working date chosen at the login
  QString DataPath;      // the folder of the open school (photos, exports)

  // The office's day: the work date chosen at the login, the computer's date without one. Every
  // date a window or a rule proposes (a new record's date, a report's date or month) is this.
  QDate Today() const { return WorkDate.isValid() ? WorkDate : QDate::currentDate(); }

  // A supervisor or the service user: sees and changes everything.
  bool Privileged() const { return Supervisor || ServiceUser; }
};
