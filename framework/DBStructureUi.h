#pragma once
// The structure engine: its questions and messages.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>


class DbConnection;

// ---------------------------------------------------------------------------------------------
// Questions and messages of the engine and of the open routine, answered by callbacks the caller
// supplies. The engine shows nothing itself: its own defaults answer No and write to the log;
// the open routine (kvOpenDb) installs message boxes as the program's defaults; tests replace
// them.

struct TDbUi {
  std::function<bool(const QString& caption, const QString& text)> Confirm;  // Yes/No, default No
  std::function<void(const QString& text)> Information;
  std::function<void(const QString& text)> Error;
  // Whether progress windows are shown (needs a QApplication).
  bool ShowProgress = true;
};
TDbUi& DbUi();
void ResetDbUi();  // back to the defaults
// The defaults ResetDbUi goes back to (nullptr: the engine's own).
void SetDefaultDbUi(std::function<TDbUi()> factory);

bool DbConfirm(const QString& caption, const QString& text);
void DbInformation(const QString& text);
void DbError(const QString& text);
