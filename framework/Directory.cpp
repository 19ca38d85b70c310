/*
 * Lists a folder's entries by mask and keeps those that pass an attribute filter and an exclusion
 * list. ReadFiles starts from an empty list and queries the folder once per mask, so results are
 * sorted by name within each mask and an entry matching two masks appears twice.
 */
#include "Directory.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "General.h"

TDirectory::TDirectory(const QString& path, const QString& mask, FileTypes types) {
  ReadFiles(path, mask, types);
}

void TDirectory::ReadFiles(const QString& path, const QString& maskText, FileTypes types) {
  Clear();
  if (types == FileTypes{}) types = FileTypes(ReadOnly) | Directory | Archive | Normal;
  // Keeps the bits 0x01 to 0x20; Normal (0x80) is tested separately below.
  const int searchAttr = int(types) & 0x3F;

  QString masks = maskText, exclusions;
  // For "*.$$$;(LockAll.$$$)" p is 6, counted from 1: the exclusions start at 8 and the masks are
  // the first 5 characters.
  const int p = PosOf(QStringLiteral(";("), maskText);
  if (p > 0) {
    exclusions = RestFrom(maskText, p + 2);
    exclusions.chop(1);  // the closing bracket
    masks = LeftPart(maskText, p - 1);
  }

  // The hourglass from the hundredth entry on; the cursor before the call comes back at the end.
  bool busy = false;
  struct CursorGuard {
    bool& busy;
    // Runs on exceptions too. Override cursors stack, so it restores one only if the loop set one.
    ~CursorGuard() {
      if (busy && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
    }
  } guard{busy};

  const QDir dir(path);
  TToken tok(masks, QStringLiteral(";"));
  for (int i = 0; i < tok.TokenCount(); ++i) {
    const QString mask = tok.GetToken(i).trimmed();
    if (mask.isEmpty()) continue;
    const QFileInfoList found = dir.entryInfoList(QStringList{mask},
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : found) {
      int attr = 0;
      if (!fi.isWritable()) attr |= ReadOnly;
      if (fi.isHidden()) attr |= Hidden;
      if (fi.isDir()) attr |= Directory;
      else attr |= Archive;
      // Without Normal an entry needs a requested bit: a writable, visible file has 0x20, so
      // asking for Directory (0x10) alone drops it.
      if (!types.testFlag(Normal) && (attr & searchAttr) == 0) continue;
      if (IsExcluded(fi.fileName(), exclusions)) continue;
      AddFile(TFileInfo{fi.fileName(), fi.lastModified(), fi.size(), attr});
      if (items_.size() == 100 && !busy && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy = true;
      }
    }
  }
}

void TDirectory::AddFile(const TFileInfo& info) {
  const QString text = (info.Attr & Directory) ? u'[' + info.Name + u']' : info.Name;
  items_.emplace_back(text, info);
}

// Compares by substring, ignoring case: the token "tmp" excludes "MyTmp.txt".
bool TDirectory::IsExcluded(const QString& name, const QString& exclusions) {
  if (exclusions.isEmpty()) return false;
  const QString upper = name.toUpper();
  TToken tok(exclusions, QStringLiteral(";"));
  for (int i = 0; i < tok.TokenCount(); ++i) {
    QString t = tok.GetToken(i).toUpper();
    if (t.isEmpty()) continue;
    if (t.contains(u'*')) {
      const qsizetype dot = t.indexOf(u'.');
      // "*.TMP" becomes ".TMP" and "*." becomes ".", which stands for names without a dot; a
      // starred token with no dot is skipped.
      t = dot >= 0 ? t.mid(dot) : QString();
      if (t.isEmpty()) continue;
    }
    if (t == u".") {
      if (!upper.contains(u'.')) return true;
    } else if (upper.contains(t)) {
      return true;
    }
  }
  return false;
}
