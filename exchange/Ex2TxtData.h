#pragma once
// The text files the office exchanges with other school systems, free of windows:
//   - the students chosen for an export (a class range, or the codes picked one by one), current
//     students only, in class and sequence order;
//   - the encoding of the files (setting [Exchange] Encoding: UTF-8, or Latin-1 for 8-bit readers);
//   - writing work tables under the exporter's names and then putting each in place under its
//     final ".TXT" name, with a message naming the files left behind when that fails;
//   - THemFiles: the HEM student files (TMURID, TBantu, TTang), one main row per student with its
//     parents' columns, one aid row per SuppTrx row and one dependant row per DepdTrx row.
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/data/FieldType.h"

class Dataset;
class DbConnection;
class MemDataset;
class TProgressDlg;

struct TEx2TxtSelection {
  QString FromClass, ToClass;  // the class range (class mode)
  bool MultiSel = false;       // students picked one by one
  QStringList Codes;           // the picked codes, in pick order (duplicates allowed)
};

// The selected current students, each row a Student row (every column) in class and sequence
// order. Class mode checks the range first (its message as EQuorvelError); a pick with no code
// gives "No Record to print !!!". The picked codes are bound values.
QList<QSqlRecord> ReadEx2TxtSelection(DbConnection& db, const TEx2TxtSelection& sel);

// [Exchange] Encoding: "Latin-1" (also "Latin1", "ISO-8859-1") gives Latin-1, anything else UTF-8.
QStringConverter::Encoding ExchangeEncoding();

// One file of an export: the table, the final name (".TXT") and how the exporter writes it.
struct TExchangeFile {
  Dataset* Table = nullptr;
  QString FinalName;
  int Format = 2;       // 0 fixed width, 2 comma-separated
  bool Header = true;   // the column-name line
};
// A text that fills `width` bytes of the encoding: cut at the last whole character that fits
// (never inside a letter and its marks), then blanks to the width.
QString FitBytes(const QString& text, int width, QStringConverter::Encoding encoding);

// The name the exporter writes a file under: the final name with ".csv" (format 2) or ".txt".
QString ExchangeTempName(const TExchangeFile& file);
// Writes every table under its exporter's name, then replaces each final file by it, in order.
// A fixed-width file (format 0) fills each column's width in bytes of the encoding, so a reader
// counting bytes finds every column in its place whatever letters a name holds.
// A file that cannot be put in place stops the run with a message naming the final file and the
// written files left under their exporter's names.
void WriteExchangeFiles(const QList<TExchangeFile>& files, QStringConverter::Encoding encoding,
                        TProgressDlg* progress = nullptr);

// A work table of named, typed columns (change logging off, empty). Text values set through
// SetText are cut to their column's width.
struct TWorkColumn {
  const char* Name;
  FieldType Type;
  int Size = 0;
};
void DefineWorkTable(MemDataset& table, const QList<TWorkColumn>& columns);
void SetText(Dataset& table, const QString& field, const QString& value);

class THemFiles {
 public:
  explicit THemFiles(DbConnection& db);
  ~THemFiles();

  struct TOptions {
    bool ClassDesc = false;  // "Use Class Desc.": NamaKelas from the class table
    QDate WorkDate;          // TkhKemaskini
  };
  // Empties and fills the three tables from the selected students.
  void Build(const QList<QSqlRecord>& students, const TOptions& options);
  // The three files in the folder: TMURID.TXT, TBantu.TXT, TTang.TXT.
  void Write(const QString& folder, QStringConverter::Encoding encoding, TProgressDlg* progress = nullptr);

  MemDataset& StuHem() const { return *stuHem_; }
  MemDataset& StuTam() const { return *stuTam_; }
  MemDataset& StuTan() const { return *stuTan_; }

 private:
  void loadCodes();
  QString smm(const QString& table, const QString& key) const;
  DbConnection& db_;
  std::unique_ptr<MemDataset> stuHem_, stuTam_, stuTan_;
  QHash<QString, QString> codes_;  // "TABLE\tkey" -> SMM
  QHash<QString, QString> classDesc_;
};
