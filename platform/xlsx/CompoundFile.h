#pragma once
// Reads a stream of a compound file (the container of Excel 97-2003 workbooks and other older
// office documents): its header, the sector allocation table (and its extension), the directory,
// and the short-stream table for streams under the cutoff. Every chain is followed with a bound on
// its length, so a damaged file (a loop, a sector past the end) is refused, never read forever.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class CompoundFile {
 public:
  // The file's bytes; Fault() says what is wrong when Valid() is false.
  explicit CompoundFile(QByteArray bytes);
  bool Valid() const { return fault_.isEmpty(); }
  // What makes the file unreadable, in words for the person holding it.
  QString Fault() const { return fault_; }
  // The stream of that name in the root storage (matched without regard to case); none when the
  // file has none. A stream the file cannot give whole sets Fault() and gives none.
  std::optional<QByteArray> Stream(const QString& name);

 private:
  bool fail(const QString& why);
  // The sectors of a chain, from start, in a table of `count` entries; empty (and a fault) when it
  // is broken.
  std::optional<QByteArray> chain(const QList<quint32>& table, quint32 start, qint64 size, int shift,
                                  const QByteArray& source, qint64 sourceOffset);

  QByteArray bytes_;
  QString fault_;
  int sectorShift_ = 9, miniShift_ = 6;
  quint32 cutoff_ = 4096;
  QList<quint32> fat_, miniFat_;
  QByteArray directory_;
};
