#pragma once
// TDirectory: the files of one folder that match a set of masks, minus an exclusion list.
// The program counts user lock files with it.
#include <QDateTime>
#include <QFlags>
#include <QString>
#include <vector>

struct TFileInfo {
  QString Name;    // without folder
  QDateTime Time;  // last modification
  qint64 Size = 0;
  int Attr = 0;    // TDirectory::Attribute bits
};

class TDirectory {
 public:
  enum FileType {
    ReadOnly = 0x01,
    Hidden = 0x02,
    System = 0x04,
    VolumeID = 0x08,
    Directory = 0x10,
    Archive = 0x20,
    Normal = 0x80,  // no attribute of its own: accepts any entry found
  };
  Q_DECLARE_FLAGS(FileTypes, FileType)

  // Mask: masks separated by ";", optionally followed by ";(" exclusions ")", e.g.
  // "*.$$$;(LockAll.$$$)". An empty set of types means ReadOnly, Directory, Archive, Normal.
  TDirectory(const QString& path, const QString& mask, FileTypes types = {});

  void ReadFiles(const QString& path, const QString& mask, FileTypes types = {});
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  // Item text: the file name, or "[" + name + "]" for a folder.
  const QString& Item(int i) const { return items_[std::size_t(i)].first; }
  const TFileInfo& Info(int i) const { return items_[std::size_t(i)].second; }

  static bool IsExcluded(const QString& name, const QString& exclusions);

 private:
  void AddFile(const TFileInfo& info);
  std::vector<std::pair<QString, TFileInfo>> items_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TDirectory::FileTypes)
