/*
 * Keeps a locked mark file for as long as a process works and later turns the marks left behind
 * into messages. The constructor creates and locks the file, each commit or StepDone rewrites it
 * with a higher count, and the destructor removes it. When the program dies the system drops the
 * lock but the file stays, so InterruptedProcesses takes a mark it can lock as an interrupted one
 * and compares its committed and expected counts to choose the words.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>

#include "framework/SharedFiles.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"

namespace {
const QString kSuffix = QStringLiteral(".run");
const QString kTime = QStringLiteral("yyyyMMddHHmmsszzz");
}  // namespace

TProcessRun::TProcessRun(DbConnection& db, const TSessionInfo& session, const QString& caption, int transactions)
    : caption_(caption), user_(session.UserCode), expected_(transactions) {
  // Each early return leaves fd_ at -1 and no connection made, so StepDone and the destructor then
  // do nothing and the process runs unmarked.
  if (session.DataPath.isEmpty() || !db.Connected()) return;
  const QString folder = MakeLockFolder(session.DataPath, db.Target().path);
  if (folder.isEmpty()) return;
  const QDateTime now = QDateTime::currentDateTime();
  started_ = now.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
  file_ = QDir(folder).filePath(QStringLiteral("Process-%1-%2%3")
                                   .arg(now.toString(kTime))
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(kSuffix));
  // Locked before anything is in it, so no other program takes it for an interrupted one.
  fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kSharedFileMode);
  if (fd_ < 0) {
    file_.clear();
    return;
  }
  MakeSharedFile(fd_);  // another user of the school reports it when it is left behind
  ::flock(fd_, LOCK_EX | LOCK_NB);
  write();
  // Counts each commit on this connection while the object lives, whoever began it; a rollback
  // leaves the count as it was.
  watch_ = QObject::connect(&db, &DbConnection::TransactionEnded, [this](bool committed) {
    if (!committed) return;
    ++committed_;
    write();
  });
}

// The delegated constructor has already written a mark without names, as steps_ was still empty;
// the second write adds them.
TProcessRun::TProcessRun(DbConnection& db, const TSessionInfo& session, const QString& caption, const QStringList& steps)
    : TProcessRun(db, session, caption, int(std::max<qsizetype>(1, steps.size()))) {
  steps_ = steps;
  if (fd_ >= 0) write();
}

// Rewrites the whole mark through the locked descriptor. The lock belongs to this open file, so
// putting a new file in its place would leave an unlocked mark under the name.
void TProcessRun::write() {
  const auto line = [](const char* key, const QString& value) {
    QString v = value;
    // Backslashes go first, else those added before the quotes would be doubled.
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QString::fromLatin1(key) + QStringLiteral("=\"") + v + QStringLiteral("\"\n");
  };
  QString text = line("Caption", caption_) + line("User", user_) + line("Started", started_) +
                 line("Transactions", QString::number(expected_)) + line("Committed", QString::number(committed_));
  for (int i = 0; i < steps_.size(); ++i) text += line(QStringLiteral("Step%1").arg(i + 1).toLatin1().constData(), steps_[i]);
  const QByteArray content = text.toUtf8();
  // Written in place, in one call: a mark cut short still says that a process was interrupted.
  if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, content.constData(), size_t(content.size()), 0) != content.size()) {
    // the mark stays as it was
  }
}

void TProcessRun::StepDone() {
  if (fd_ < 0) return;
  ++committed_;
  write();
}

TProcessRun::~TProcessRun() {
  QObject::disconnect(watch_);
  // Removed while still locked: closing first would let a scan find an unlocked mark and report a
  // finished process.
  if (!file_.isEmpty()) QFile::remove(file_);
  if (fd_ >= 0) ::close(fd_);
}

QStringList InterruptedProcesses(const QString& lockFolder) {
  QStringList found;
  if (lockFolder.isEmpty()) return found;
  const QDir dir(lockFolder);
  QStringList names = dir.entryList({QStringLiteral("Process-*") + kSuffix}, QDir::Files);
  // The names begin with the start time, year first, so text order is the order of starting.
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    const QString file = dir.filePath(name);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Failing to get the lock means a holder is alive. Once gained, it is kept until the close
    // below, so another scan meanwhile skips this mark.
    const bool running = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!running) {
      const QSettings mark(file, QSettings::IniFormat);
      const int committed = mark.value(QStringLiteral("Committed")).toInt();
      // A mark cut short before its counts reads as 0 of 1.
      const int expected = std::max(1, mark.value(QStringLiteral("Transactions"), 1).toInt());
      QStringList written, notWritten;
      for (int i = 1; i <= expected; ++i) {
        const QString step = mark.value(QStringLiteral("Step%1").arg(i)).toString();
        if (!step.isEmpty()) (i <= committed ? written : notWritten) << step;
      }
      // True when each expected step has a name: with 1 of 3 committed, one written and two not.
      // Together with the range test below it also keeps empty lists from list(), whose takeLast
      // needs an item.
      const bool named = written.size() == std::min(committed, expected) && notWritten.size() == expected - std::min(committed, expected);
      const auto list = [](QStringList items) {
        const QString last = items.takeLast();
        return items.isEmpty() ? last : items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
      };
      const QString what =
          named && committed > 0 && committed < expected
              ? QStringLiteral("was ended after it had finished %1 but not %2: check what it wrote and run it again for "
                               "the rest.")
                    .arg(list(written), list(notWritten))
          : committed == 0 ? QStringLiteral("did not finish: the program was ended while it worked. Its changes are written "
                                          "all at once, so none of them were kept and the school is as it was before it. "
                                          "Run it again.")
          : committed >= expected
              ? QStringLiteral("was ended after it had written its changes: they are kept, and the school is as after it.")
              : QStringLiteral("was ended after %1 of its %2 steps were written: check its results and run it again.")
                    .arg(committed)
                    .arg(expected);
      found << QStringLiteral("%1, begun %2 by %3, %4")
                   .arg(mark.value(QStringLiteral("Caption")).toString(), mark.value(QStringLiteral("Started")).toString(),
                        mark.value(QStringLiteral("User")).toString(), what);
      QFile::remove(file);
    }
    ::close(fd);
  }
  return found;
}
