/*
 * Moves report layouts between JSON files, the program's built-in resources and a school's store
 * (RB_Folder, RB_Item), and keeps the stored factory layouts current. Files pass through
 * ReadLayoutFile and ParseLayoutFile, which take a file whole or not at all; ImportLayouts and
 * ExportLayouts connect the entries with the store. RB_Factory notes, by item, the hash of the
 * factory text it was found to hold, and under Item_ID 0 the stamp of the whole factory set.
 * UpdateFactoryLayouts uses these notes to tell unedited layouts from those the school changed.
 * The window runs the same functions by hand.
 */
#include "RbRepIO.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "DBStructure.h"
#include "DBStructureUi.h"
#include "RbStore.h"
#include "RbReport.h"
#include "SysMems.h"
#include "kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportLayout.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/BusyCursor.h"

// The resources of a static library are kept only when something calls their initialiser.
static void InitFactoryLayoutResources() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, so this function is static at file scope
  // and does not stand in the unnamed namespace below.
  static const bool done = [] {
    Q_INIT_RESOURCE(reports);
    return true;
  }();
  Q_UNUSED(done);
}

namespace {
const QString kFormat = QStringLiteral("Quorvel report layouts");
// A file with a higher version is refused; an object without a version counts as 0 and is read.
constexpr int kVersion = 1;
// A layout file is read whole: at most 16 MB (every factory layout together is a fifth of that)
// and 5,000 layouts, which keeps reading it well under 500 MB of memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr qsizetype kMaxFileLayouts = 5000;

// Returns false so that a bool function can fail in one statement. A null error pointer means the
// caller does not want the text.
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}
}  // namespace

// All or nothing: the first bad row ends the parse with nullopt and an error that gives the row's
// number, counted from 1, so a caller never receives part of a file. The data is either an object
// with format, version and layouts, or a bare array of rows, for which there is no format or
// version to check.
std::optional<QVector<TRbLayoutEntry>> ParseLayoutFile(const QByteArray& data, QString* error) {
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
  if (doc.isNull()) {
    Fail(error, QStringLiteral("The file is not a report format file: %1").arg(pe.errorString()));
    return std::nullopt;
  }
  QJsonArray rows;
  if (doc.isArray()) {
    rows = doc.array();
  } else {
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("format")).toString() != kFormat) {
      Fail(error, QStringLiteral("The file is not a report format file."));
      return std::nullopt;
    }
    if (o.value(QLatin1String("version")).toInt(0) > kVersion) {
      Fail(error, QStringLiteral("The report format file was written by a newer program."));
      return std::nullopt;
    }
    rows = o.value(QLatin1String("layouts")).toArray();
  }
  if (rows.size() > kMaxFileLayouts) {
    Fail(error, QStringLiteral("The file holds %1 report formats; at most %2 are read from one file.").arg(rows.size()).arg(kMaxFileLayouts));
    return std::nullopt;
  }
  QVector<TRbLayoutEntry> out;
  out.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    // A row that is not an object becomes an empty one here and is refused below for its missing
    // folder and name.
    const QJsonObject r = rows[i].toObject();
    TRbLayoutEntry e;
    e.Folder = r.value(QLatin1String("folder")).toString().trimmed();
    e.Name = r.value(QLatin1String("name")).toString().trimmed();
    const auto where = [&](const QString& what) {
      return QStringLiteral("Report format %1 (%2): %3").arg(i + 1).arg(e.Name.isEmpty() ? QStringLiteral("?") : e.Name, what);
    };
    if (e.Folder.isEmpty() || e.Name.isEmpty()) {
      Fail(error, where(QStringLiteral("folder and name are required")));
      return std::nullopt;
    }
    if (e.Folder.size() > RbNameLength || e.Name.size() > RbNameLength) {
      Fail(error, where(QStringLiteral("folder and name may have at most %1 characters").arg(RbNameLength)));
      return std::nullopt;
    }
    const QJsonValue lv = r.value(QLatin1String("layout"));
    if (!lv.isObject()) {
      Fail(error, where(QStringLiteral("no layout")));
      return std::nullopt;
    }
    QString lerr;
    auto layout = qv::report::ReportLayout::fromJson(lv.toObject(), &lerr);
    if (!layout) {
      Fail(error, where(lerr));
      return std::nullopt;
    }
    // The entry's name goes into the layout before it is written out. The template is then the
    // engine's own text, not a copy of the file's, so spacing and key order in the file make no
    // difference to what is stored, compared and hashed.
    layout->name = e.Name;
    e.Template = layout->toJsonBytes();
    // Measured on the text just written, since that is what gets stored; the same layout may take
    // more or less room in the file.
    if (e.Template.size() > qv::report::kMaxLayoutBytes) {
      Fail(error, where(QStringLiteral("the layout is %1 bytes long; a print takes at most %2")
                            .arg(e.Template.size())
                            .arg(qv::report::kMaxLayoutBytes)));
      return std::nullopt;
    }
    // A missing or malformed date gives an invalid Modified; the row is accepted all the same.
    e.Modified = QDateTime::fromString(r.value(QLatin1String("modified")).toString(), Qt::ISODate);
    out.append(std::move(e));
  }
  return out;
}

std::optional<QVector<TRbLayoutEntry>> ReadLayoutFile(const QString& fileName, QString* error) {
  const QFileInfo info(fileName);
  if (!info.exists()) {
    Fail(error, QStringLiteral("File %1 Not Found !").arg(fileName));
    return std::nullopt;
  }
  // Only a regular file: a pipe or a device would keep the program waiting.
  if (!info.isFile()) {
    Fail(error, QStringLiteral("%1 is not a file.").arg(fileName));
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    Fail(error, QStringLiteral("File %1 is too large for a report format file (at most %2 MB).").arg(fileName).arg(kMaxFileSize / (1024 * 1024)));
    return std::nullopt;
  };
  // Spares opening a file already known to be too large. The size is tested again after the read,
  // because the file can change in between.
  if (info.size() > kMaxFileSize) return tooLarge();
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    Fail(error, QStringLiteral("File %1 Not Found !").arg(fileName));
    return std::nullopt;
  }
  // The extra byte tells the two cases apart: a file of exactly 16 MB returns 16,777,216 bytes and
  // passes, a longer one returns 16,777,217 and is refused.
  const QByteArray data = f.read(kMaxFileSize + 1);  // no more, whatever the file grew to
  if (data.size() > kMaxFileSize) return tooLarge();
  return ParseLayoutFile(data, error);
}

// Writes the object form that ParseLayoutFile reads. Templates are nested as JSON objects, not as
// strings, so each entry must hold a readable template: bytes that are no JSON object would become
// an empty layout. ExportLayouts sees to this by leaving out what the engine cannot read.
QByteArray LayoutFileBytes(const QVector<TRbLayoutEntry>& entries) {
  QJsonArray rows;
  for (const auto& e : entries) {
    QJsonObject r;
    r.insert(QLatin1String("folder"), e.Folder);
    r.insert(QLatin1String("name"), e.Name);
    if (e.Modified.isValid()) r.insert(QLatin1String("modified"), e.Modified.toString(Qt::ISODate));
    r.insert(QLatin1String("layout"), QJsonDocument::fromJson(e.Template).object());
    rows.append(r);
  }
  QJsonObject o;
  o.insert(QLatin1String("format"), kFormat);
  o.insert(QLatin1String("version"), kVersion);
  o.insert(QLatin1String("layouts"), rows);
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool WriteLayoutFile(const QString& fileName, const QVector<TRbLayoutEntry>& entries, QString* error) {
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export leaves
  // an existing file of that name as it was.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return Fail(error, QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
  // The result is not tested here, because commit fails when an earlier write has failed.
  f.write(LayoutFileBytes(entries));
  if (!f.commit()) return Fail(error, QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
  return true;
}

// Identifiers that no longer exist and layouts the engine cannot read are left out without an
// error, so the result may be shorter than itemIds. It follows the order of itemIds.
QVector<TRbLayoutEntry> ExportLayouts(DbConnection& db, const QList<int>& itemIds) {
  QVector<TRbLayoutEntry> out;
  for (int id : itemIds) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT f.Name, i.Name, i.Modified, i.Template FROM RB_Item i "
                                            "LEFT JOIN RB_Folder f ON f.Folder_ID = i.Folder_ID WHERE i.Item_ID = ?"),
                             {id});
    if (!q.next()) continue;
    TRbLayoutEntry e;
    e.Folder = q.value(0).toString();
    e.Name = q.value(1).toString();
    // The store keeps the time as a day number; LayoutFileBytes writes it as ISO text.
    e.Modified = DayNumberToDateTime(q.value(2).toDouble());
    e.Template = q.value(3).toByteArray();
    // A template the engine cannot read is not carried into a file.
    auto layout = qv::report::ReportLayout::fromJsonBytes(e.Template);
    if (!layout) continue;
    out.append(std::move(e));
  }
  return out;
}

// Stores the entries in their order within one transaction. A layout stored for an earlier entry
// is found again for a later one of the same folder and name, so without overwrite the first of
// them wins and with it the last. SeedReportLayouts relies on the first case.
TRbImportResult ImportLayouts(DbConnection& db, const QVector<TRbLayoutEntry>& entries, bool overwrite) {
  TRbImportResult res;
  TransactionGuard tx(db);
  for (const auto& e : entries) {
    // Looked for without regard to case first, so an entry for "invoices" joins an existing folder
    // "Invoices" and does not start a second one.
    int folder = RbFindFolderNoCase(db, e.Folder);
    if (folder < 0) folder = RbFolderFor(db, e.Folder);
    const int id = RbFindItem(db, folder, e.Name, true);
    if (id >= 0) {
      if (!overwrite) {
        ++res.Skipped;
        continue;
      }
      // The stored row keeps its own identifier and name; only the layout is taken.
      RbReplaceTemplate(db, id, e.Template);
      ++res.Replaced;
    } else {
      RbStoreLayout(db, folder, e.Name, e.Template, 0);
      ++res.Added;
    }
  }
  tx.Commit();
  return res;
}

// Reads the resource files in name order; one that cannot be parsed is logged and left out while
// the others still load. The caller gets a copy of the cached list, so FactoryLayouts can change
// its entries without changing what later callers see.
QVector<TRbLayoutEntry> BuiltInFactoryLayouts() {
  // The compiled-in texts do not change while the program runs: read and parsed once (a report
  // window whose folder the store lacks loads them; each read took every layout of the program).
  static const QVector<TRbLayoutEntry> layouts = [] {
    InitFactoryLayoutResources();
    QVector<TRbLayoutEntry> out;
    const QDir dir(QStringLiteral(":/reports"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
      QString err;
      auto rows = ReadLayoutFile(dir.filePath(f), &err);
      if (!rows) {
        qWarning("Factory report layouts %s: %s", qPrintable(f), qPrintable(err));
        continue;
      }
      out += *rows;
    }
    return out;
  }();
  return layouts;
}

// Lays the template file found for dataFolder over the built-in layouts. Entries of that file
// whose name starts with "*" replace the built-in template of the same folder and name or are
// appended; others are passed over. When the file cannot be read, the error is set and the
// built-in layouts are still returned, so a caller must not take an error to mean an empty result.
QVector<TRbLayoutEntry> FactoryLayouts(const QString& dataFolder, QString* error) {
  QVector<TRbLayoutEntry> out = BuiltInFactoryLayouts();
  const QString file = ReportTemplateFile(dataFolder);
  if (file.isEmpty()) return out;
  QString err;
  auto rows = ReadLayoutFile(file, &err);
  if (!rows) {
    if (error) *error = QStringLiteral("Default Report Format File %1: %2").arg(file, err);
    return out;
  }
  for (const auto& e : *rows) {
    if (!e.Name.startsWith(u'*')) continue;
    bool replaced = false;
    for (auto& o : out)
      if (o.Folder.compare(e.Folder, Qt::CaseInsensitive) == 0 && o.Name.compare(e.Name, Qt::CaseInsensitive) == 0) {
        // Just the template is taken over; folder and name keep the built-in spelling, which
        // RbLoadDefaultLayouts compares with case.
        o.Template = e.Template;
        replaced = true;
      }
    if (!replaced) out.append(e);
  }
  return out;
}

static void NoteFactoryHash(DbConnection& db, int itemId, const QString& hash);

// Fills a new school's store. The file's rows stand before the built-in ones and ImportLayouts
// runs without overwrite, so where both hold a layout the file's text is stored and the built-in
// one is skipped. A file that cannot be read is reported, and seeding goes on with the built-in
// layouts.
void SeedReportLayouts(DbConnection& db, const QString& fileName) {
  QVector<TRbLayoutEntry> rows;
  if (!fileName.isEmpty()) {
    QString err;
    auto fromFile = ReadLayoutFile(fileName, &err);
    if (!fromFile) {
      ShowError(QStringLiteral("Default Report Format File %1: %2").arg(fileName, err));
    } else {
      rows = *fromFile;
    }
  }
  const QVector<TRbLayoutEntry> factory = BuiltInFactoryLayouts();
  rows += factory;
  ImportLayouts(db, rows, false);
  // The notes come after the import, as they compare the stored texts with the factory ones. A
  // store without the table is left without notes.
  if (!TableExists(db, QStringLiteral("RB_Factory"))) return;
  TransactionGuard tx(db);
  RbNoteFactoryLayouts(db, factory);
  // Item 0 stands for the whole set: with this stamp the next opening sees that there is nothing
  // to update.
  NoteFactoryHash(db, 0, RbFactorySetStamp());
  tx.Commit();
}

// ----- a school's factory layouts and newer programs ------------------------------------------

namespace {
// The line break keeps the parts apart: folder "AB" with name "C" and folder "A" with name "BC"
// give different keys.
QString LayoutKey(const QString& folder, const QString& name) { return folder.toUpper() + u'\n' + name.toUpper(); }

struct TStoredLayout {
  int Id = -1;
  QByteArray Template;
};

// Every stored layout by folder and name (without regard to case; the first of equal names, as
// RbFindFolderNoCase and RbFindItem find it).
QHash<QString, TStoredLayout> StoredLayouts(DbConnection& db) {
  QHash<QString, TStoredLayout> out;
  // The inner join leaves out items whose folder does not exist, since a key needs both names.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT f.Name, i.Name, i.Item_ID, i.Template FROM RB_Item i JOIN RB_Folder f ON "
                                          "f.Folder_ID = i.Folder_ID WHERE i.Item_Type = 1 ORDER BY f.Parent_ID, "
                                          "f.Folder_ID, i.Item_ID"));
  while (q.next()) {
    const QString key = LayoutKey(q.value(0).toString(), q.value(1).toString());
    if (!out.contains(key)) out.insert(key, {q.value(2).toInt(), q.value(3).toByteArray()});
  }
  return out;
}

// The hashes of the earlier factory texts, by LayoutKey.
const QHash<QString, QSet<QString>>& FactoryHistory() {
  static const QHash<QString, QSet<QString>> history = [] {
    InitFactoryLayoutResources();
    QHash<QString, QSet<QString>> h;
    QFile f(QStringLiteral(":/factory-history/FactoryHistory.txt"));
    // With an empty history, a layout without a note counts as unedited just when it equals the
    // present factory text in canonical form.
    if (!f.open(QIODevice::ReadOnly)) return h;
    for (const QByteArray& line : f.readAll().split('\n')) {
      // A line holds folder, name and hash, separated by tabs; blank lines, lines starting with
      // "#" and lines with another number of parts are passed over. Several lines for one layout
      // collect into its set, one hash for each earlier text.
      const QList<QByteArray> parts = line.split('\t');
      if (parts.size() != 3 || line.startsWith('#')) continue;
      h[LayoutKey(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]))].insert(QString::fromLatin1(parts[2].trimmed()));
    }
    return h;
  }();
  return history;
}
}  // namespace

// Keeps one row per item: MATCHING makes a second note replace the first. It opens no transaction
// itself; the calls in this file run inside their caller's.
static void NoteFactoryHash(DbConnection& db, int itemId, const QString& hash) {
  db.ExecuteNonQuery(QStringLiteral("UPDATE OR INSERT INTO RB_Factory (Item_ID, Hash) VALUES (?, ?) MATCHING (Item_ID)"),
                     {itemId, hash});
}

// Hashes the exact bytes, so a difference in spacing alone gives another hash. RbCanonicalHash is
// for comparing texts that different engines wrote.
QString RbTemplateHash(const QByteArray& templ) {
  return QString::fromLatin1(QCryptographicHash::hash(templ, QCryptographicHash::Sha256).toHex());
}

// Reads the template and writes it again with the present engine before hashing, so that
// differences of notation drop out. An unreadable template gives an empty string, which a caller
// must not treat as a match.
QString RbCanonicalHash(const QByteArray& templ) {
  const auto layout = qv::report::ReportLayout::fromJsonBytes(templ);
  return layout ? RbTemplateHash(layout->toJsonBytes()) : QString();
}

// Notes a layout just when its stored bytes equal the factory text, so a version edited by the
// school is not marked as a factory text here. Existing notes of other layouts stay as they are.
// Call it after the layouts have been written, inside a transaction.
void RbNoteFactoryLayouts(DbConnection& db, const QVector<TRbLayoutEntry>& factory) {
  if (!TableExists(db, QStringLiteral("RB_Factory"))) return;  // a store kept without notes
  const QHash<QString, TStoredLayout> stored = StoredLayouts(db);
  for (const auto& e : factory) {
    const auto it = stored.constFind(LayoutKey(e.Folder, e.Name));
    if (it != stored.constEnd() && it->Template == e.Template) NoteFactoryHash(db, it->Id, RbTemplateHash(e.Template));
  }
}

// One hash over the names and contents of the built-in layout files in name order, worked out once
// per run. Adding, removing, renaming or changing a file gives another stamp, and that is what
// sets off the update at opening. The history file is not part of it.
QString RbFactorySetStamp() {
  static const QString stamp = [] {
    InitFactoryLayoutResources();
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QDir dir(QStringLiteral(":/reports"));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(name));
      if (!f.open(QIODevice::ReadOnly)) continue;
      h.addData(name.toUtf8());
      h.addData(f.readAll());
    }
    return QString::fromLatin1(h.result().toHex());
  }();
  return stamp;
}

// Compares each built-in "*" layout with the store: a missing one is added, an unedited one
// replaced, an edited one kept. Say the program now carries text B. A stored text A noted as A is
// unedited and becomes B, noted as B; a stored text C noted as A was changed by the school and
// stays.
TRbFactoryUpdate UpdateFactoryLayouts(DbConnection& db) {
  TRbFactoryUpdate res;
  const QVector<TRbLayoutEntry> factory = BuiltInFactoryLayouts();
  TransactionGuard tx(db);
  const QHash<QString, TStoredLayout> stored = StoredLayouts(db);
  QHash<int, QString> noted;
  {
    // Item 0 holds the stamp of the whole set and belongs to no layout.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Item_ID, Hash FROM RB_Factory WHERE Item_ID > 0"));
    while (q.next()) noted.insert(q.value(0).toInt(), q.value(1).toString());
  }
  for (const auto& e : factory) {
    // Built-in layouts without the leading "*" are stored when a school is seeded but are not
    // updated here.
    if (!e.Name.startsWith(u'*')) continue;
    const QString key = LayoutKey(e.Folder, e.Name);
    const QString where = e.Folder + QStringLiteral(": ") + e.Name;
    const QString current = RbTemplateHash(e.Template);
    const auto it = stored.constFind(key);
    if (it == stored.constEnd()) {
      // A report whose window never set up its layouts gets them all when it first does.
      const int folder = RbFindFolderNoCase(db, e.Folder);
      if (folder < 0) continue;
      // Noted at once, so that the next factory set can recognise the layout as unedited.
      NoteFactoryHash(db, RbStoreLayout(db, folder, e.Name, e.Template, -1), current);
      res.Added << where;
      continue;
    }
    const QString had = RbTemplateHash(it->Template);
    if (had == current) {
      // The stored text is already the present one but its note is missing or older. Without this
      // correction a later update would compare the text with the wrong hash and take it for
      // edited.
      if (noted.value(it->Id) != current) NoteFactoryHash(db, it->Id, current);
      continue;
    }
    // Unedited: the text it was written from, as noted; without a note, an earlier factory text
    // (or this one, written out by an older engine).
    bool unedited = false;
    if (noted.contains(it->Id)) {
      unedited = noted.value(it->Id) == had;
    } else {
      const QString canonical = RbCanonicalHash(it->Template);
      // The test for an empty hash makes a layout that has no note and cannot be read count as
      // edited, so it is kept.
      unedited = !canonical.isEmpty() &&
                 (FactoryHistory().value(key).contains(canonical) || canonical == RbCanonicalHash(e.Template));
    }
    if (!unedited) {
      res.Kept << where;
      continue;
    }
    RbReplaceTemplate(db, it->Id, e.Template);
    NoteFactoryHash(db, it->Id, current);
    res.Updated << where;
  }
  // Written even when some layouts were kept, and in the same transaction as the changes. The kept
  // ones are therefore reported once for each factory set and not at every opening.
  NoteFactoryHash(db, 0, RbFactorySetStamp());
  tx.Commit();
  return res;
}

// Gives an empty text when nothing was updated, added or kept, and the caller then shows no
// message. Updated layouts are counted one by one but named by folder: "Invoice: *A" and "Invoice:
// *B" are reported as (2), in: Invoice.
QString FactoryUpdateMessage(const TRbFactoryUpdate& update) {
  // The reports by name: a report window holds several formats.
  const auto reports = [](const QStringList& layouts) {
    QStringList names;
    for (const QString& l : layouts) {
      // The entries were put together as "Folder: Name" by UpdateFactoryLayouts; the folder is the
      // part before the first ": ".
      const QString folder = l.section(QStringLiteral(": "), 0, 0);
      if (!names.contains(folder)) names << folder;
    }
    names.sort(Qt::CaseInsensitive);
    return names.join(QStringLiteral(", "));
  };
  QStringList parts;
  if (!update.Updated.isEmpty())
    parts << QStringLiteral("Factory report formats brought up to this version of the program (%1), in: %2.")
                 .arg(update.Updated.size())
                 .arg(reports(update.Updated));
  if (!update.Added.isEmpty())
    parts << QStringLiteral("New factory report formats were added: %1.").arg(update.Added.join(QStringLiteral(", ")));
  if (!update.Kept.isEmpty())
    parts << QStringLiteral("These factory report formats were changed by the school and are kept as they are:\n%1\n"
                            "To take this version's factory format for one of them, open its report, press Setup and "
                            "Load Default (or Report > Import/Export Format > Update Default, which replaces every "
                            "factory format).")
                 .arg(update.Kept.join(u'\n'));
  return parts.join(QStringLiteral("\n\n"));
}

// Compares the stamps before anything else, so nobody is asked to log in when the store is
// current. An empty authorize counts as permission. After a refusal the old stamp stays, so the
// next opening asks again.
void UpdateReportLayoutsAtOpen(DbConnection& db, const std::function<bool()>& authorize) {
  try {
    if (db.Scalar(QStringLiteral("SELECT Hash FROM RB_Factory WHERE Item_ID = 0")).toString() == RbFactorySetStamp()) return;
    // Rewritten only for a supervisor, who logs in first; anyone else works with the formats the
    // school has until a supervisor opens it.
    if (authorize && !authorize()) return;
    const QString text = FactoryUpdateMessage(UpdateFactoryLayouts(db));
    if (!text.isEmpty()) DbInformation(text);
  } catch (const EDatabaseError& e) {
    // The school opens with the formats it has; the next open tries again.
    DbInformation(QStringLiteral("The factory report formats could not be brought up to date:\n") + e.Message());
  }
}

// ----- the window -------------------------------------------------------------------------------

namespace {
QString ModifiedText(const QDateTime& when) { return when.isValid() ? when.toString(ShortDateTimeFormat) : QString(); }

void SetupGrid(QTableWidget* g) {
  g->setColumnCount(3);
  g->setHorizontalHeaderLabels({QStringLiteral("Report Name"), QStringLiteral("Modified"), QStringLiteral("Folder")});
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A click selects its row alone (Ctrl and Shift add rows), so what is highlighted is what is
  // selected, also for rows scrolled out of sight.
  g->setSelectionMode(QAbstractItemView::ExtendedSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSortingEnabled(true);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->hide();
  g->setColumnWidth(0, 240);
  g->setColumnWidth(1, 140);
}

// The key is the item's identifier in the export grid and the index into fileRows_ in the import
// grid. It sits in the first cell so that it moves with the row when the user sorts. Sorting must
// be off during the call: otherwise setting the first cell can move the row, and the other two
// cells would land in whichever row then stands at r.
void AddRow(QTableWidget* g, int key, const QString& name, const QDateTime& modified, const QString& folder) {
  const int r = g->rowCount();
  g->insertRow(r);
  auto* n = new QTableWidgetItem(name);
  n->setData(Qt::UserRole, key);
  g->setItem(r, 0, n);
  g->setItem(r, 1, new QTableWidgetItem(ModifiedText(modified)));
  g->setItem(r, 2, new QTableWidgetItem(folder));
}

QList<int> SelectedKeys(QTableWidget* g) {
  QList<int> keys;
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->item(r, 0) && g->item(r, 0)->isSelected()) keys << g->item(r, 0)->data(Qt::UserRole).toInt();
  // Puts the keys in file or identifier order, whatever column the grid is sorted by, so imports
  // and exports do not depend on the display.
  std::sort(keys.begin(), keys.end());
  return keys;
}
}  // namespace

TfrmRbRepIO::TfrmRbRepIO(DbConnection* connection, QWidget* owner) : QDialog(owner), db_(connection) {
  setObjectName(QStringLiteral("frmRbRepIO"));
  setWindowTitle(QStringLiteral("Import/Export Report Format"));
  resize(640, 460);
  auto* lay = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  grdRepIn = new QTableWidget(this);
  grdRepIn->setObjectName(QStringLiteral("grdRepIn"));
  grdRepOut = new QTableWidget(this);
  grdRepOut->setObjectName(QStringLiteral("grdRepOut"));
  SetupGrid(grdRepIn);
  SetupGrid(grdRepOut);
  PageControl1->addTab(grdRepIn, QStringLiteral("Import"));
  PageControl1->addTab(grdRepOut, QStringLiteral("Export"));
  lay->addWidget(PageControl1, 1);
  chkOverwrite = new QCheckBox(QStringLiteral("Overwrite Existing"), this);
  lay->addWidget(chkOverwrite);
  auto* row = new QHBoxLayout;
  lay->addLayout(row);
  auto button = [&](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then start an
    // import by accident.
    b->setAutoDefault(false);
    row->addWidget(b);
  };
  button(btnSelectAll, "btnSelectAll", QStringLiteral("&Select All"));
  button(btnClearAll, "btnClearAll", QStringLiteral("&Clear All"));
  button(btnExecute, "btnExecute", QStringLiteral("Import"));
  button(btnLoad, "btnLoad", QStringLiteral("&Load From File"));
  button(btnDefault, "btnDefault", QStringLiteral("&Update Default"));
  btnDefault->setToolTip(QStringLiteral("Updates the factory report formats"));
  button(btnClose, "btnClose", QStringLiteral("Close"));
  // Connected after the check box and the buttons have been made, because pageChanged uses them,
  // while adding the first tab already changes the current page.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { selectAll(true); });
  connect(btnClearAll, &QPushButton::clicked, this, [this] { selectAll(false); });
  connect(btnExecute, &QPushButton::clicked, this, [this] { execute(); });
  connect(btnLoad, &QPushButton::clicked, this, [this] {
    // OpenFileHook, when set, supplies the file name in place of the dialog; an empty name means
    // cancelled.
    const QString f = OpenFileHook ? OpenFileHook()
                                   : QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                                  QStringLiteral("Report Format (*.dat)"));
    if (!f.isEmpty()) LoadFile(f);
  });
  connect(btnDefault, &QPushButton::clicked, this, [this] { UpdateDefault(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  RefreshStore();
  // The signal was not yet connected when the first tab became current, so the controls are
  // matched to the page here.
  pageChanged();
}

QTableWidget* TfrmRbRepIO::activeGrid() const { return PageControl1->currentIndex() == 0 ? grdRepIn : grdRepOut; }

// Page 0 is the import and page 1 the export. The tab's text is also the caption of the execute
// button and the word used in the question that execute asks, so renaming a tab changes all three.
void TfrmRbRepIO::pageChanged() {
  const bool import = PageControl1->currentIndex() == 0;
  chkOverwrite->setVisible(import);
  btnLoad->setEnabled(import);
  btnExecute->setText(PageControl1->tabText(PageControl1->currentIndex()));
}

void TfrmRbRepIO::selectAll(bool on) {
  QTableWidget* g = activeGrid();
  if (on)
    g->selectAll();
  else
    g->clearSelection();
}

void TfrmRbRepIO::RefreshStore() {
  // Sorting stays off while the rows go in, as AddRow requires.
  grdRepOut->setSortingEnabled(false);
  grdRepOut->setRowCount(0);
  storeIds_.clear();
  if (!db_ || !db_->Connected()) return;
  QSqlQuery q = db_->Execute(QStringLiteral("SELECT i.Item_ID, i.Name, i.Modified, f.Name FROM RB_Item i "
                                            "LEFT JOIN RB_Folder f ON f.Folder_ID = i.Folder_ID ORDER BY i.Name"));
  while (q.next()) {
    storeIds_ << q.value(0).toInt();
    AddRow(grdRepOut, q.value(0).toInt(), q.value(1).toString(), DayNumberToDateTime(q.value(2).toDouble()),
           q.value(3).toString());
  }
  grdRepOut->setSortingEnabled(true);
}

bool TfrmRbRepIO::LoadFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) {
    ShowError(QStringLiteral("File %1 Not Found !").arg(fileName));
    return false;
  }
  QString err;
  auto rows = ReadLayoutFile(fileName, &err);
  if (!rows) {
    ShowError(err);
    return false;
  }
  // Replaced after the file has been read whole, so a failed load leaves the earlier rows in
  // place. The grid's keys are indexes into fileRows_, so the two must be refilled together.
  fileRows_ = *rows;
  loadedFile_ = fileName;
  grdRepIn->setSortingEnabled(false);
  grdRepIn->setRowCount(0);
  for (int i = 0; i < fileRows_.size(); ++i)
    AddRow(grdRepIn, i, fileRows_[i].Name, fileRows_[i].Modified, fileRows_[i].Folder);
  grdRepIn->setSortingEnabled(true);
  grdRepIn->sortItems(0);
  return true;
}

// Needs a connected database, which execute and UpdateDefault check before they call it. The keys
// come from the grid and are valid indexes as long as the grid was filled from the present
// fileRows_.
void TfrmRbRepIO::Import() {
  QVector<TRbLayoutEntry> rows;
  for (int key : SelectedKeys(grdRepIn)) rows.append(fileRows_.at(key));
  // isVisibleTo tells whether the box is shown within this window, even while the window itself is
  // not on screen. A hidden box counts as off, whatever its tick.
  const bool overwrite = chkOverwrite->isVisibleTo(this) && chkOverwrite->isChecked();
  ImportLayouts(*db_, rows, overwrite);
  RefreshStore();
  grdRepIn->clearSelection();
  ShowInfo(QStringLiteral("Successfully import from file %1").arg(loadedFile_));
}

namespace {
QString NothingToExport() {
  return QStringLiteral("No report format is selected: click the report formats to export (Ctrl or Shift adds "
                        "more), or Select All.");
}
}  // namespace

bool TfrmRbRepIO::ExportTo(const QString& fileName) {
  const QList<int> keys = SelectedKeys(grdRepOut);
  if (keys.isEmpty()) {
    ShowWarning(NothingToExport());
    return false;
  }
  const QVector<TRbLayoutEntry> rows = ExportLayouts(*db_, keys);
  QString err;
  if (!WriteLayoutFile(fileName, rows, &err)) {
    ShowError(err);
    return false;
  }
  grdRepOut->clearSelection();
  // Lists what was written, not what was selected, since ExportLayouts may have left some of the
  // selected layouts out.
  QStringList held;
  for (const TRbLayoutEntry& r : rows) held << QStringLiteral("%1 (%2)").arg(r.Name, r.Folder);
  ShowInfo(QStringLiteral("Successfully export to file %1\n\nThe file holds %2 report format(s):\n%3")
               .arg(fileName)
               .arg(rows.size())
               .arg(held.join(u'\n')));
  return true;
}

QString TfrmRbRepIO::ProposedExportFile() const {
  return QDir(ReportSaveFolder()).filePath(QStringLiteral("RbReport.dat"));
}

void TfrmRbRepIO::execute() {
  if (!db_ || !db_->Connected()) return;
  const QString caption = PageControl1->tabText(PageControl1->currentIndex());
  // Tested before the question and the file dialog, so the user does not choose a file name for
  // nothing.
  if (PageControl1->currentIndex() == 1 && SelectedKeys(grdRepOut).isEmpty()) {
    ShowWarning(NothingToExport());
    return;
  }
  if (!AskYesNo(QStringLiteral("Start %1 Report Format ?").arg(caption))) return;
  QString file;
  if (PageControl1->currentIndex() == 1) {
    file = SaveFileHook ? SaveFileHook(ProposedExportFile())
                        : QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), ProposedExportFile(),
                                                       QStringLiteral("Report Format (*.dat)"));
    if (file.isEmpty()) return;
    RememberReportSaveFolder(file);
    // A name without a suffix gets one, so "Formats" is written as "Formats.dat" and shows up
    // under the filter of the open dialog.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".dat");
  }
  qv::widgets::Guarded([&] {
    qv::widgets::BusyCursor busy;
    if (PageControl1->currentIndex() == 0)
      Import();
    else
      ExportTo(file);
  });
}

// Puts the factory layouts into the import grid as if they had been loaded from a file, selects
// them all and runs the ordinary import. If the template file in the data folder cannot be read,
// that is reported and the built-in layouts are used.
void TfrmRbRepIO::UpdateDefault() {
  if (!db_ || !db_->Connected()) return;
  if (!AskYesNo(QStringLiteral("This will update the factory report formats, proceed ?"))) return;
  QString err;
  fileRows_ = FactoryLayouts(SysMem ? SysMem->DataPath : QString(), &err);
  if (!err.isEmpty()) ShowError(err);
  loadedFile_ = QStringLiteral("RbReport.dat");
  grdRepIn->setSortingEnabled(false);
  grdRepIn->setRowCount(0);
  for (int i = 0; i < fileRows_.size(); ++i)
    AddRow(grdRepIn, i, fileRows_[i].Name, fileRows_[i].Modified, fileRows_[i].Folder);
  grdRepIn->setSortingEnabled(true);
  grdRepIn->selectAll();
  if (chkOverwrite->isVisibleTo(this)) chkOverwrite->setChecked(true);
  qv::widgets::Guarded([&] {
    qv::widgets::BusyCursor busy;
    Import();
    TransactionGuard tx(*db_);
    // Compared with the built-in texts and not with fileRows_: where the data folder's file
    // supplied another text, the stored one differs and is not noted as a factory text.
    RbNoteFactoryLayouts(*db_, BuiltInFactoryLayouts());
    tx.Commit();
  });
}

void ShowReportFormatIO(DbConnection* connection) {
  if (!connection || !connection->Connected()) return;
  TfrmRbRepIO dlg(connection, QApplication::activeWindow());
  dlg.exec();
}

// Stores the "*" layouts of one folder, writing over those already there even if the school edited
// them. Returned are the names of the newly stored ones, without those replaced. folderName is
// compared with case, so it must be spelt as in the factory layouts.
QStringList RbLoadDefaultLayouts(DbConnection& db, int folderId, const QString& folderName) {
  QString error;
  const QVector<TRbLayoutEntry> factory = FactoryLayouts(SysMem ? SysMem->DataPath : QString(), &error);
  if (!error.isEmpty()) ShowError(error);
  QStringList added;
  TransactionGuard tx(db);
  for (const auto& e : factory) {
    if (e.Folder != folderName || !e.Name.startsWith(u'*')) continue;
    const int id = RbFindItem(db, folderId, e.Name, true);
    if (id >= 0) {
      RbReplaceTemplate(db, id, e.Template);
    } else {
      RbStoreLayout(db, folderId, e.Name, e.Template, -1);
      added << e.Name;
    }
  }
  // Runs after the writes and in the same transaction. It goes through every built-in layout, so
  // unchanged factory texts in other folders are noted as well.
  RbNoteFactoryLayouts(db, BuiltInFactoryLayouts());
  tx.Commit();
  return added;
}
