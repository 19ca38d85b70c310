/*
 * Maps a code to its picture's path by probing the disk on each call, so a photo added or removed
 * meanwhile is seen at the next call.
 */
#include "PhotoFile.h"

#include <QDir>
#include <QFileInfo>

#include "framework/kvCalendar.h"

QString PhotoFilePath(const QString& dataPath, const QString& code) {
  const QString key = code.trimmed();
  if (key.isEmpty()) return {};
  const QDir images(QDir(dataPath).filePath(QStringLiteral("Image")));
  const QString base = CodeToFileName(key);
  const QString lower = images.filePath(base + QStringLiteral(".jpg"));
  if (QFileInfo::exists(lower)) return lower;
  const QString upper = images.filePath(base + QStringLiteral(".JPG"));
  if (QFileInfo::exists(upper)) return upper;
  // Not an existing file: callers that mean to read go through ExistingPhotoFile.
  return lower;
}

QString ExistingPhotoFile(const QString& dataPath, const QString& code) {
  const QString file = PhotoFilePath(dataPath, code);
  return !file.isEmpty() && QFileInfo::exists(file) ? file : QString();
}
