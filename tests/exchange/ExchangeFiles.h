#pragma once
// Reading back the text files of the exchange tests: the lines of a file (CR LF ends checked by
// the caller through Raw) and the values of a comma-separated line, quotes removed and doubled
// quotes made single again.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace exchangetest {

inline QByteArray Raw(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a UTF-8 file without their CR LF ends.
inline QStringList Lines(const QString& path) {
  QStringList lines = QString::fromUtf8(Raw(path)).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

inline QStringList CsvValues(const QString& line) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    if (quoted) {
      if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
        cur += u'"';
        ++i;
      } else if (ch == u'"') {
        quoted = false;
      } else {
        cur += ch;
      }
    } else if (ch == u'"') {
      quoted = true;
    } else if (ch == u',') {
      out << cur;
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out << cur;
  return out;
}

}  // namespace exchangetest
