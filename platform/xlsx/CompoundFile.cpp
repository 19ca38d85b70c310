/*
 * Reads a named stream out of an OLE compound file held in memory. The constructor checks the
 * header, joins the scattered pieces of the allocation table into one list, then follows chains
 * through it to load the directory and the table of the 64-byte sectors. Stream looks a name up in
 * that directory and gathers its bytes through chain, the one routine that follows sector links.
 * Failures are kept as a text in fault_, not thrown.
 */
#include "CompoundFile.h"

#include <QList>
#include <QSet>
#include <QStringView>

namespace {

constexpr quint32 MaxRegularSector = 0xFFFFFFFA, EndOfChain = 0xFFFFFFFE, FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int EntrySize = 128;

// Little-endian: bytes 34 12 read as 0x1234. The uchar casts keep bytes from 0x80 up from turning
// negative. The caller must make sure that both bytes exist.
quint16 U16(const QByteArray& b, qint64 at) {
  return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}
quint32 U32(const QByteArray& b, qint64 at) { return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16; }

}  // namespace

CompoundFile::CompoundFile(QByteArray bytes) : bytes_(std::move(bytes)) {
  // With 512 bytes present every header read below stays inside the file: the last table slot,
  // 0x4C + 4 * 108, ends at byte 511.
  if (bytes_.size() < 512 || !bytes_.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
    fail(QStringLiteral("it is cut short before the end of its header"));
    return;
  }
  if (U16(bytes_, 0x1C) != 0xFFFE) {
    fail(QStringLiteral("its header is damaged"));
    return;
  }
  sectorShift_ = U16(bytes_, 0x1E);
  miniShift_ = U16(bytes_, 0x20);
  cutoff_ = U32(bytes_, 0x38);
  // Only shifts 9 (512 bytes) and 12 (4096 bytes) pass, so the shifts and divisions that follow
  // work on known sizes.
  if ((sectorShift_ != 9 && sectorShift_ != 12) || miniShift_ != 6) {
    fail(QStringLiteral("its header gives sectors of a size no such file has"));
    return;
  }
  const qint64 sectorSize = qint64(1) << sectorShift_;
  const qint64 sectors = bytes_.size() / sectorSize;  // an upper bound of every table and chain

  // The sectors holding the allocation table: 109 in the header, the rest in a chain of its own.
  QList<quint32> fatSectors;
  for (int i = 0; i < 109; ++i) fatSectors << U32(bytes_, 0x4C + 4 * i);
  quint32 next = U32(bytes_, 0x44);
  for (qint64 steps = 0; next < MaxRegularSector; ++steps) {
    // The header takes the place of one sector, so sector 0 starts at sectorSize: with 512-byte
    // sectors, sector 3 starts at 2048.
    const qint64 at = (qint64(next) + 1) * sectorSize;
    if (steps > sectors || at + sectorSize > bytes_.size()) {
      fail(QStringLiteral("the table of its sectors runs past the end of the file"));
      return;
    }
    // The last four bytes are the link to the next such sector, so a 512-byte sector lists 127
    // table sectors, not 128.
    for (qint64 i = 0; i + 1 < sectorSize / 4; ++i) fatSectors << U32(bytes_, at + 4 * i);
    next = U32(bytes_, at + sectorSize - 4);
  }
  for (quint32 s : std::as_const(fatSectors)) {
    if (s >= MaxRegularSector) continue;
    const qint64 at = (qint64(s) + 1) * sectorSize;
    // The size limit stops a list that names the same sectors over and over from growing the table
    // without end.
    if (at + sectorSize > bytes_.size() || fat_.size() > sectors + sectorSize / 4) {
      fail(QStringLiteral("the table of its sectors runs past the end of the file"));
      return;
    }
    for (qint64 i = 0; i < sectorSize / 4; ++i) fat_ << U32(bytes_, at + 4 * i);
  }

  const std::optional<QByteArray> dir = chain(fat_, U32(bytes_, 0x30), -1, sectorShift_, bytes_, sectorSize);
  if (!dir) return;
  directory_ = *dir;
  if (directory_.size() < EntrySize) {
    fail(QStringLiteral("it has no directory"));
    return;
  }
  if (U32(bytes_, 0x3C) < MaxRegularSector) {
    const std::optional<QByteArray> mini = chain(fat_, U32(bytes_, 0x3C), -1, sectorShift_, bytes_, sectorSize);
    if (!mini) return;
    for (qsizetype i = 0; i + 4 <= mini->size(); i += 4) miniFat_ << U32(*mini, i);
  }
}

// Keeps the first reason only, so a later failure does not hide the cause.
bool CompoundFile::fail(const QString& why) {
  if (fault_.isEmpty()) fault_ = why;
  return false;
}

// A negative size reads up to the end mark; otherwise reading stops once size bytes are in, and
// size 0 gives an empty result without looking at start.
std::optional<QByteArray> CompoundFile::chain(const QList<quint32>& table, quint32 start, qint64 size, int shift,
                                              const QByteArray& source, qint64 sourceOffset) {
  const qint64 sectorSize = qint64(1) << shift;
  QByteArray out;
  if (size > 0) out.reserve(size);
  quint32 s = start;
  for (qint64 steps = 0; size < 0 || out.size() < size; ++steps) {
    if (s == EndOfChain) {
      if (size < 0) break;
      fail(QStringLiteral("a stream ends before its stated length (the file is cut short or damaged)"));
      return std::nullopt;
    }
    // Other marks are large numbers and fail the first test; a chain that loops fails the second.
    if (s >= quint32(table.size()) || steps > table.size()) {
      fail(QStringLiteral("a chain of its sectors is broken (the file is cut short or damaged)"));
      return std::nullopt;
    }
    const qint64 at = sourceOffset + qint64(s) * sectorSize;
    // The last sector of the file may be stored short; any other must be whole.
    const qint64 take = std::min(sectorSize, source.size() - at);
    // For a 700-byte stream in 512-byte sectors, the second may be short if it still holds 188
    // bytes.
    if (at >= source.size() || (take < sectorSize && (size < 0 || out.size() + take < size))) {
      fail(QStringLiteral("a stream runs past the end of the file (the file is cut short)"));
      return std::nullopt;
    }
    out.append(source.constData() + at, take);
    s = table[s];
  }
  if (size >= 0) out.truncate(size);
  return out;
}

std::optional<QByteArray> CompoundFile::Stream(const QString& name) {
  if (!Valid()) return std::nullopt;
  const qint64 entries = directory_.size() / EntrySize;
  auto entryName = [&](qint64 i) {
    const qint64 at = i * EntrySize;
    const int bytes = std::min<int>(U16(directory_, at + 64), 64);
    QString n;
    for (int k = 0; k + 1 < bytes; k += 2) {
      const char16_t c = U16(directory_, at + k);
      if (c == 0) break;
      n += QChar(c);
    }
    return n;
  };
  // The root storage's children: a tree of siblings under its child, walked with a bound.
  QList<quint32> todo{U32(directory_, 76)};
  QSet<quint32> seen;
  while (!todo.isEmpty()) {
    const quint32 i = todo.takeLast();
    if (i == NoStream) continue;
    // An entry met twice means the links loop, which would otherwise keep the walk going forever.
    if (qint64(i) >= entries || seen.contains(i)) {
      fail(QStringLiteral("its directory is damaged"));
      return std::nullopt;
    }
    seen.insert(i);
    const qint64 at = qint64(i) * EntrySize;
    // Both siblings are queued before the entry is tested, so the walk goes on past a mismatch and
    // does not rely on the tree's order.
    todo << U32(directory_, at + 68) << U32(directory_, at + 72);
    if (uchar(directory_[at + 66]) != 2 || entryName(i).compare(name, Qt::CaseInsensitive) != 0) continue;
    const quint32 start = U32(directory_, at + 116);
    const qint64 size = U32(directory_, at + 120);
    if (size > bytes_.size()) {
      fail(QStringLiteral("the stream %1 claims to be larger than the file").arg(name));
      return std::nullopt;
    }
    if (size >= cutoff_) return chain(fat_, start, size, sectorShift_, bytes_, qint64(1) << sectorShift_);
    // A short stream lives in the root's own stream, in sectors of 64 bytes.
    const std::optional<QByteArray> mini =
        chain(fat_, U32(directory_, 116), U32(directory_, 120), sectorShift_, bytes_, qint64(1) << sectorShift_);
    if (!mini) return std::nullopt;
    return chain(miniFat_, start, size, miniShift_, *mini, 0);
  }
  // A name not found leaves no fault, unlike a damaged file.
  return std::nullopt;
}
