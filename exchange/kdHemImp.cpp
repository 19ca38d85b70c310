#include "kdHemImp.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "framework/SqlFuc.h"

#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

namespace {

const QString kNotFound = QStringLiteral("ODBC User data source \"Hem\" not found !");

QString Text(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toString(); }

// A HEM date: a date or date-time value, or its text as the driver hands it over.
QVariant DateValue(const QVariant& v) {
  if (v.isNull()) return QVariant(QMetaType(QMetaType::QDate));
  if (v.metaType().id() == QMetaType::QDate) return v;
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return QVariant(QMetaType(QMetaType::QDate));
  for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy"})
    if (const QDate d = QDate::fromString(s.left(10), QLatin1String(f)); d.isValid()) return d;
  // A date that is no date (31/02/2016) is told, not dropped: the birth date would be lost.
  throw EQuorvelError(QStringLiteral("Tkhlahir %1 is not a valid date").arg(s));
}

// A yes/no column: a true value, a non-zero number, or "Y", "YES", "TRUE".
int Flag(const QVariant& v) {
  if (v.isNull()) return 0;
  const int type = v.metaType().id();
  if (type == QMetaType::Bool) return v.toBool() ? 1 : 0;
  const QString s = v.toString().trimmed().toUpper();
  bool number = false;
  const double d = s.toDouble(&number);
  if (number) return d != 0 ? 1 : 0;
  return s == u"Y" || s == u"YES" || s == u"TRUE" ? 1 : 0;
}

// What keeps a HEM text from being stored as it is: a NUL character (the database would cut the
// text there; cut tells that the data source already cut it at one), characters the data source
// could not decode (the replacement character, C1 controls), or more characters than the school's
// column holds. Empty when it fits.
QString TextFault(const QString& text, bool cut, const QString& field, const QString& column, int length) {
  if (cut || text.contains(QChar(0)))
    return QStringLiteral("%1 holds a NUL character, which would cut the text short. Mend it in HEM and import again.").arg(field);
  const bool undecoded = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
    return c == QChar(QChar::ReplacementCharacter) || (c.unicode() >= 0x80 && c.unicode() <= 0x9F);
  });
  if (undecoded)
    return QStringLiteral("%1 holds characters that are not text in the data source's encoding (\"%2\"). Mend it in HEM and "
                          "import again.")
        .arg(field, text.left(40));
  if (length > 0 && text.size() > length)
    return QStringLiteral("%1 is %2 characters long; the school keeps %3 in %4. Shorten it in HEM and import again.")
        .arg(field)
        .arg(text.size())
        .arg(length)
        .arg(column);
  return {};
}

// Letters that Malay, Chinese and Tamil names and addresses do not use, but which a data source
// gives for bytes it could not decode as its text (each such byte read as a Latin-1 letter): an
// import stores them as they came and tells the clerk which fields to check.
bool HasForeignLetters(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xA0 && c.unicode() <= 0x24F; });
}

QVariant Number(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant(0) : QVariant(v.toDouble()); }

// The parts of an address at its commas (a run of commas followed by a blank is one). Where some
// runs are followed by a blank and others are not, only those not followed by one part the
// address: the lines of the school's own HEM export are joined that way, a comma inside a line
// keeping its blank ("NO 1, JALAN MUTIARA 7,TAMAN MUTIARA" is two lines). A run without a blank
// after it parts off an empty part for each comma beyond its first, as the export writes an empty
// line between two ("NO 8,,IPOH": line 2 empty). A run at the end parts nothing off.
QStringList AddressParts(const QString& address) {
  struct Run {
    qsizetype from, to;
    bool tight;
  };
  QList<Run> runs;
  for (qsizetype i = 0; i < address.size();) {
    if (address.at(i) != u',') {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < address.size() && address.at(end) == u',') ++end;
    runs.push_back({i, end, end == address.size() || !address.at(end).isSpace()});
    i = end;
  }
  const bool anyTight = std::any_of(runs.cbegin(), runs.cend(), [](const Run& r) { return r.tight; });
  const bool anyLoose = std::any_of(runs.cbegin(), runs.cend(), [](const Run& r) { return !r.tight; });
  QStringList parts;
  qsizetype from = 0;
  for (const Run& r : runs) {
    if (anyTight && anyLoose && !r.tight) continue;
    parts << address.mid(from, r.from - from);
    if (r.tight && r.to < address.size())
      for (qsizetype extra = r.to - r.from - 1; extra > 0; --extra) parts << QString();
    from = r.to;
  }
  parts << address.mid(from);
  return parts;
}

}  // namespace

// The SQLite ODBC driver hands a text over only up to its first NUL character, so a cut text
// cannot be told from the value the program gets ("ALI\0ABU" comes as "ALI"). A SQLite source
// is therefore asked which fields of a row hold a NUL: TNulFields::Column() is one more column
// for "SELECT *" giving their positions, and Of() names them for a row read. Another source
// passes a NUL on, and the text check finds it there.
class TNulFields {
 public:
  TNulFields(QSqlDatabase db, const QString& table) {
    if (!QSqlQuery(db).exec(QStringLiteral("SELECT sqlite_version()"))) return;
    QSqlQuery layout(db);
    if (!layout.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) return;
    const QSqlRecord r = layout.record();
    QStringList tests;
    for (int i = 0; i < r.count(); ++i) {
      names_ << r.fieldName(i);
      QString name = r.fieldName(i);
      tests << QStringLiteral("CASE WHEN instr(\"%1\", char(0)) > 0 THEN '%2,' ELSE '' END")
                   .arg(name.replace(u'"', QStringLiteral("\"\"")), QString::number(i));
    }
    if (!tests.isEmpty()) column_ = QStringLiteral(", ") + tests.join(QStringLiteral(" || "));
  }
  // ", <the positions of the fields holding a NUL>", or nothing for a source that needs none.
  const QString& Column() const { return column_; }
  // The fields of a row read with Column() last that hold a NUL.
  QSet<QString> Of(const QSqlRecord& r) const {
    QSet<QString> fields;
    if (column_.isEmpty()) return fields;
    for (const QString& at : r.value(r.count() - 1).toString().split(u',', Qt::SkipEmptyParts))
      fields.insert(names_.value(at.toInt()));
    return fields;
  }

 private:
  QStringList names_;
  QString column_;
};

QSqlDatabase OpenHemDataSource(const QString& connectionName, const QString& dataSource) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) throw EQuorvelError(kNotFound);
  QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
  if (db.isOpen()) return db;
  // The data source by its name: the driver manager connects to it as a connection string
  // "DSN=Hem" would (Qt's driver hands that string over in a form unixODBC does not resolve).
  // StepAPI=1 has the SQLite ODBC driver hand a query's rows over as it reads them; without it
  // the driver reads the whole result into memory before the first row (100,000 students with
  // long addresses took over 500 MB), whatever the data source's own setting. A driver that does
  // not take the option is connected without it.
  db.setDatabaseName(dataSource + QStringLiteral(";StepAPI=1"));
  if (db.open()) return db;
  db.setDatabaseName(dataSource);
  if (!db.open()) throw EQuorvelError(kNotFound);
  return db;
}

THemImport::THemImport(DbConnection& school, QSqlDatabase hem, TSessionInfo session)
    : db_(school), hem_(std::move(hem)), session_(std::move(session)) {}

QString THemImport::CheckClasses(const THemImportCriteria& c) {
  return CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class"));
}

QString THemImport::Check(const THemImportCriteria& c) {
  if (const QString fault = CheckClasses(c); !fault.isEmpty()) return fault;
  if (c.StartID.trimmed().isEmpty()) return QStringLiteral("You have not set the starting Student ID!");
  return {};
}

QString THemImport::OrderClause(const QString& fromClass) const {
  const int first = fromClass.left(1).toInt();
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Standard, ByGender FROM ResultDef ORDER BY Standard"));
  while (q.next()) {
    if (q.value(0).toString().trimmed().toInt() < first) continue;
    switch (q.value(1).toInt()) {
      case 0: return QStringLiteral(" ORDER BY Name");
      case 1: return QStringLiteral(" ORDER BY Sex DESC, Name");
      case 2: return QStringLiteral(" ORDER BY Sex, Name");
      default: return {};
    }
  }
  return {};
}

QString THemImport::Question(const THemImportCriteria& c) const {
  const QString order = OrderClause(c.FromClass);
  return QStringLiteral("Import HEM from Class ") + c.FromClass + QStringLiteral(" to ") + c.ToClass + QStringLiteral(" ?") +
         (order.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + order + QStringLiteral(" )"));
}

QString THemImport::Question(const THemImportCriteria& c, const THemPreview& p) const {
  QStringList lines{Question(c)};
  lines << QStringLiteral("HEM holds %1 pupils of these classes: %2 new, %3 already in the school (by IC or birth "
                          "certificate number)%4.")
               .arg(p.Rows - p.Repeated)
               .arg(p.New)
               .arg(p.There)
               .arg((p.There > 0 ? QStringLiteral(", %1 of them with data that differ from the school's").arg(p.Differ)
                                 : QString()) +
                    (p.NoClass.isEmpty() ? QString()
                                         : QStringLiteral(", %1 of a class the school does not have").arg(p.NoClass.size())));
  if (!p.NoClass.isEmpty()) lines << NoClassLine(p.NoClass);
  if (p.Repeated == 1) lines << QStringLiteral("1 row of HEM repeats a pupil of an earlier row: he is added once.");
  else if (p.Repeated > 1)
    lines << QStringLiteral("%1 rows of HEM repeat a pupil of an earlier row: he is added once.").arg(p.Repeated);
  if (p.ParentsDiffer > 0)
    lines << QStringLiteral("Parents on file whose data differ from HEM's (phone, income, employer ...): %1.")
                 .arg(p.ParentsDiffer);
  if (p.Differ > 0 || p.ParentsDiffer > 0)
    lines << QStringLiteral("Yes: add the new pupils and bring the pupils and parents already there up to HEM's data "
                            "(a field HEM leaves empty is kept). No: add the new pupils only and leave the others as "
                            "they are. Cancel: import nothing.");
  return lines.join(u'\n');
}

THemAddress THemImport::FitAddress(const QString& address, int width) {
  // A piece of the address, and whether it begins a comma part (joined with ", ") or goes on one.
  struct Piece {
    QString text;
    bool part;
  };
  QList<Piece> pieces;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList parts = AddressParts(address);
  // Three lines or fewer, each within a line: each keeps its place, an empty one too.
  if (parts.size() <= 3 && std::all_of(parts.cbegin(), parts.cend(), [width](const QString& p) { return p.simplified().size() <= width; })) {
    THemAddress out;
    for (qsizetype i = 0; i < 3; ++i) out.Lines << (i < parts.size() ? parts[i].simplified() : QString());
    return out;
  }
  for (const QString& raw : parts) {
    const QString part = raw.simplified();
    if (part.isEmpty()) continue;
    if (part.size() <= width) {
      pieces.push_back({part, true});
      continue;
    }
    // A part longer than a line goes on at its blanks; a word longer than a line at the line's end.
    QString line;
    bool first = true;
    const auto flush = [&] {
      if (line.isEmpty()) return;
      pieces.push_back({line, first});
      first = false;
      line.clear();
    };
    for (QString word : part.split(blanks, Qt::SkipEmptyParts)) {
      while (word.size() > width) {
        flush();
        line = word.left(width);
        flush();
        word = word.mid(width);
      }
      if (word.isEmpty()) continue;
      if (!line.isEmpty() && line.size() + 1 + word.size() > width) flush();
      line = line.isEmpty() ? word : line + u' ' + word;
    }
    flush();
  }
  const auto joined = [](const Piece& a, const Piece& b) {
    return a.text + (b.part ? QStringLiteral(", ") : QStringLiteral(" ")) + b.text;
  };
  // More pieces than lines: the two neighbours that make the shortest line are joined, while
  // they fit.
  while (pieces.size() > 3) {
    qsizetype best = -1;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
      const qsizetype size = joined(pieces[i], pieces[i + 1]).size();
      if (size <= width && (best < 0 || size < joined(pieces[best], pieces[best + 1]).size())) best = i;
    }
    if (best < 0) break;
    pieces[best].text = joined(pieces[best], pieces[best + 1]);
    pieces.removeAt(best + 1);
  }
  THemAddress out;
  for (qsizetype i = 0; i < 3; ++i) out.Lines << (i < pieces.size() ? pieces[i].text : QString());
  for (qsizetype i = 3; i < pieces.size(); ++i)
    out.Left = out.Left.isEmpty() ? pieces[i].text : joined({out.Left, true}, pieces[i]);
  return out;
}

QString THemImport::fitted(const QString& address, const QString& field, const QString& who, QStringList& lines) {
  const THemAddress a = FitAddress(address);
  lines = a.Lines;
  if (!a.Left.isEmpty())
    addressNotes_ << QStringLiteral("%1: %2 does not fit three lines of 35 characters; left out: \"%3\". Complete it in "
                                    "the school's record.")
                         .arg(who, field, a.Left);
  return a.Left;
}

QString THemImport::mapped(const QString& table, const QString& column, const QVariant& smm) {
  const QString value = smm.toString();
  if (value.trimmed().isEmpty()) return {};
  const QString code = db_.Scalar(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE SMM = ?").arg(column, table), {value}).toString();
  if (code.trimmed().isEmpty()) unmapped_[table].insert(value.trimmed());
  return code;
}

QString THemImport::IdKey(const QString& id) {
  QString key;
  for (const QChar ch : id)
    if (ch.isLetterOrNumber()) key += ch.toUpper();
  return key;
}

QStringList THemImport::UnmappedCodeNotes() const {
  static const QMap<QString, QString> words{{QStringLiteral("Race"), QStringLiteral("race")},
                                            {QStringLiteral("Religion"), QStringLiteral("religion")},
                                            {QStringLiteral("Nation"), QStringLiteral("nationality")},
                                            {QStringLiteral("GuardSta"), QStringLiteral("guardian")},
                                            {QStringLiteral("HosType"), QStringLiteral("hostel type")}};
  QStringList notes;
  for (auto it = unmapped_.cbegin(); it != unmapped_.cend(); ++it) {
    QStringList codes(it.value().cbegin(), it.value().cend());
    codes.sort();
    notes << QStringLiteral("HEM %1 codes the school has no code for (give them in the %1 table's HEM code): %2. Left empty "
                            "for new pupils; kept for pupils already in the school.")
                 .arg(words.value(it.key(), it.key()), codes.join(QStringLiteral(", ")));
  }
  return notes;
}

// The next temporary code no student holds: Z0001, Z0002 ...
QString THemImport::nextTempCode(QString& counter) {
  do counter = IncrementCode(counter, 1);
  while (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {counter}).toInt() > 0);
  return counter;
}

void THemImport::check(const QString& table, const QList<ColumnValue>& values) {
  auto known = lengths_.find(table);
  if (known == lengths_.end()) known = lengths_.insert(table, TextColumnLengths(db_, table));
  for (const ColumnValue& v : values) {
    const QString column = QLatin1String(v.column);
    if (!v.source.isEmpty() && v.value.metaType().id() == QMetaType::QString)
      if (const QString fault =
              TextFault(v.value.toString(), cutFields_.contains(v.source), v.source, column, known->value(column.toUpper()));
          !fault.isEmpty())
        throw EQuorvelError(fault);
    if (!v.source.isEmpty() && HasForeignLetters(v.value.toString()) && !rowSuspects_.contains(v.source))
      rowSuspects_ << v.source;
  }
}

void THemImport::insertChecked(const QString& table, const QList<ColumnValue>& values) {
  check(table, values);
  QStringList columns, marks;
  QVariantList params;
  for (const ColumnValue& v : values) {
    columns << QLatin1String(v.column);
    marks << QStringLiteral("?");
    params << v.value;
  }
  db_.ExecutePrepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                          marks.join(QStringLiteral(", "))),
                      params);
}

namespace {
// Whether the value the school holds is the one HEM gives: texts without their trailing blanks,
// numbers to four decimals, dates as dates.
bool SameValue(const QVariant& stored, const QVariant& given) {
  switch (given.metaType().id()) {
    case QMetaType::QDate: return stored.toDate() == given.toDate();
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::LongLong: return !stored.isNull() && std::abs(stored.toDouble() - given.toDouble()) < 0.00005;
    default: return stored.toString().trimmed() == given.toString().trimmed();
  }
}
}  // namespace

QList<THemImport::ColumnValue> THemImport::differing(const QString& table, const QString& keyColumn, const QString& key,
                                                     const QList<ColumnValue>& values) {
  QStringList columns;
  QList<ColumnValue> candidates;
  for (const ColumnValue& v : values)
    if (v.given && !v.keep) {
      columns << QLatin1String(v.column);
      candidates << v;
    }
  QList<ColumnValue> out;
  if (columns.isEmpty()) return out;
  QSqlQuery q = db_.Execute(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns.join(QStringLiteral(", ")), table, keyColumn), {key});
  if (!q.next()) return out;
  for (qsizetype i = 0; i < candidates.size(); ++i)
    if (!SameValue(q.value(int(i)), candidates[i].value)) out << candidates[i];
  return out;
}

void THemImport::update(const QString& table, const QString& keyColumn, const QString& key, const QList<ColumnValue>& values) {
  if (values.isEmpty()) return;
  check(table, values);
  QStringList sets;
  QVariantList params;
  for (const ColumnValue& v : values) {
    sets << QLatin1String(v.column) + QStringLiteral(" = ?");
    params << v.value;
  }
  params << key;
  db_.ExecutePrepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                      params);
}

QList<THemImport::ColumnValue> THemImport::parentValues(const QSqlRecord& r, const QString& icNo, bool father) {
  const QString who = father ? QStringLiteral("Bapa") : QStringLiteral("Ibu");
  // The HEM field of this parent (NamaBapa, NamaIbu ...), and its text under that name.
  const auto f = [&](const char* stem) { return QLatin1String(stem) + who; };
  const auto t = [&](const char* column, const char* stem) {
    const QString text = r.value(f(stem)).toString();
    return ColumnValue{column, text, f(stem), !text.trimmed().isEmpty()};
  };
  const QString employer = r.value(f("AlamatMajikan")).toString();
  QStringList addr;
  fitted(employer, f("AlamatMajikan"), QStringLiteral("Parent %1 %2").arg(icNo, r.value(f("Nama")).toString().left(40)), addr);
  const bool addrGiven = !employer.trimmed().isEmpty();
  // A code the school has no code for leaves the parent's as it is.
  const QString parentNation = mapped(QStringLiteral("Nation"), QStringLiteral("Nation"), r.value(f("KodStatusKewarganegaraan")));
  const QString parentRace = mapped(QStringLiteral("Race"), QStringLiteral("Code"), r.value(f("KodKaum")));
  const QString parentReligion = mapped(QStringLiteral("Religion"), QStringLiteral("Code"), r.value(f("KodAgama")));
  const QVariant income = r.value(f("Pendapatan"));
  const QVariant dependants = r.value(QStringLiteral("Tanggungan"));
  return {{"IcNo", icNo, f("NoKP"), true, true},
          t("Name", "Nama"),
          {"Nation", parentNation, {}, !parentNation.isEmpty()},
          {"Race", parentRace, {}, !parentRace.isEmpty()},
          {"Religion", parentReligion, {}, !parentReligion.isEmpty()},
          t("Country", "KodNegaraAsal"),
          {"Relation", father ? QStringLiteral("F") : QStringLiteral("M"), {}, true, true},
          t("PStatus", "KodStatus"),
          t("EpName", "NamaMajikan"),
          {"EpAddr1", addr[0], f("AlamatMajikan"), addrGiven},
          {"EpAddr2", addr[1], f("AlamatMajikan"), addrGiven},
          {"EpAddr3", addr[2], f("AlamatMajikan"), addrGiven},
          t("EpPosCod", "PoskodMajikan"),
          t("EpState", "KodNegeriMajikan"),
          t("HTel", "NoTelRumah"),
          t("HPhone", "NoTelBimbit"),
          t("OTel", "NoTelPejabatMajikan"),
          t("Occup", "KodKerja"),
          {"Income", Number(income), {}, !income.toString().trimmed().isEmpty()},
          t("IncTaxNo", "NoCukai"),
          {"Tanggn", father ? dependants.toInt() : 0, {}, father && !dependants.toString().trimmed().isEmpty()}};
}

void THemImport::handleParent(const QSqlRecord& r, const QString& icNo, bool father, Mode mode, bool store,
                              THemPreview* preview) {
  // A parent met before in this pass (a second child's) is handled once.
  if (parentsSeen_.contains(icNo)) return;
  const QList<ColumnValue> values = parentValues(r, icNo, father);
  // Looked up in the database, so a second child of a parent this import added finds him.
  if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parent WHERE IcNo = ?"), {icNo}).toInt() == 0) {
    if (mode == Mode::Preview) {
      check(QStringLiteral("Parent"), values);
    } else {
      // The parent of a pupil left as he is stays out: no child of the school would name him.
      if (!store) return;
      insertChecked(QStringLiteral("Parent"), values);
      ++parentsAdded_;
    }
    parentsSeen_.insert(icNo);
    return;
  }
  parentsSeen_.insert(icNo);
  const QList<ColumnValue> changed = differing(QStringLiteral("Parent"), QStringLiteral("IcNo"), icNo, values);
  if (changed.isEmpty()) return;
  if (preview) ++preview->ParentsDiffer;
  if (mode == Mode::Update && store) {
    update(QStringLiteral("Parent"), QStringLiteral("IcNo"), icNo, changed);
    ++parentsUpdated_;
  }
}

QString THemImport::existingPupil(const QSqlRecord& r) const {
  for (const char* field : {"NoKP", "NoSijilLahir"})
    if (const QString id = IdKey(Text(r, field)); !id.isEmpty())
      if (const auto it = pupilById_.constFind(id); it != pupilById_.cend()) return *it;
  return {};
}

void THemImport::remember(const QSqlRecord& r, const QString& code) {
  for (const char* field : {"NoKP", "NoSijilLahir"})
    if (const QString id = IdKey(Text(r, field)); !id.isEmpty() && !pupilById_.contains(id)) pupilById_.insert(id, code);
}

QString THemImport::parentIc(const QString& hem) const {
  const QString key = IdKey(hem);
  if (key.isEmpty()) return hem;
  return parentByKey_.value(key, hem);
}

THemPreview THemImport::Preview(const THemImportCriteria& c) {
  THemPreview p;
  pass(c, Mode::Preview, &p);
  return p;
}

int THemImport::Run(const THemImportCriteria& c, THemExisting existing) {
  return pass(c, existing == THemExisting::Update ? Mode::Update : Mode::Leave, nullptr);
}

int THemImport::pass(const THemImportCriteria& c, Mode mode, THemPreview* preview) {
  RequireProcessRight(db_, session_, QStringLiteral("frmEx2Txt"));
  // The starting ID is needed only to add pupils: HEM is counted without it, and a run that adds
  // none (the same file again) runs without it.
  if (const QString fault = CheckClasses(c); !fault.isEmpty()) throw EQuorvelError(fault);
  if (!hem_.isOpen()) throw EQuorvelError(kNotFound);
  newCodes_.clear();
  newClasses_.clear();
  lengths_.clear();
  suspects_.clear();
  finalCode_.clear();
  updated_.clear();
  leftLeavers_.clear();
  noClass_.clear();
  openClass_.clear();
  repeated_ = 0;
  left_ = 0;
  parentsUpdated_ = 0;
  parentsAdded_ = 0;
  addressNotes_.clear();
  parentsSeen_.clear();
  newPupils_.clear();
  // The pupils the school holds, by IC and birth-certificate number; a pupil on the roll before
  // one who has left.
  pupilById_.clear();
  pupilIds_.clear();
  unmapped_.clear();
  leavers_.clear();
  {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, IcNo, BCert, QDate, GYear FROM Student "
                                             "ORDER BY GYear, QDate DESC NULLS FIRST, Code"));
    while (q.next()) {
      const QString code = q.value(0).toString().trimmed();
      if (!q.value(3).isNull() || q.value(4).toInt() != 0) leavers_.insert(code);
      pupilIds_.insert(code, {q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
      for (int i : {1, 2})
        if (const QString id = IdKey(q.value(i).toString()); !id.isEmpty() && !pupilById_.contains(id))
          pupilById_.insert(id, code);
    }
  }
  // The parents the school holds, by their IC number however it is written.
  parentByKey_.clear();
  {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT IcNo FROM Parent"));
    while (q.next()) {
      const QString ic = q.value(0).toString().trimmed();
      if (const QString key = IdKey(ic); !key.isEmpty() && !parentByKey_.contains(key)) parentByKey_.insert(key, ic);
    }
  }
  // A new pupil starts with the first semester; a school without that date yet gives him the work
  // date, as Student Maintenance does, so he counts in the month-end statistics all the same.
  QVariant regDate = db_.Scalar(QStringLiteral("SELECT FIRST 1 StDate1 FROM SysConfig"));
  regDateNote_.clear();
  workDateGiven_ = false;
  if (regDate.isNull() || !regDate.isValid()) {
    const QDate work = session_.Today();
    regDate = work;
    regDateNote_ = QStringLiteral("The school has no start date for semester 1 (Setup > System Configuration), so the "
                                  "imported pupils start on %1.")
                       .arg(work.toString(QStringLiteral("dd/MM/yyyy")));
  }

  // The aid entries are read on a connection of their own while the students are read row by row
  // (a data source may allow one open statement a connection).
  const QString aidName = hem_.connectionName() + QStringLiteral("_aid");
  struct AidConnection {
    QString name;
    ~AidConnection() {
      if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
      }
    }
  } aidConnection{aidName};
  QSqlDatabase aidDb = QSqlDatabase::cloneDatabase(hem_, aidName);
  if (!aidDb.open()) throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aidDb.lastError().text());

  const TNulFields muridNuls(hem_, QStringLiteral("TMurid"));
  const TNulFields aidNuls(aidDb, QStringLiteral("TBantuan"));
  QSqlQuery murid(hem_);
  murid.setForwardOnly(true);
  // The standards go into the statement's text: the SQLite ODBC driver reads the whole result of
  // a statement with parameters before its first row, even with StepAPI.
  const QString sql = QStringLiteral("SELECT *%1 FROM TMurid WHERE TMurid.\"KodTingkatan/Tahun\" >= %2 AND "
                                     "TMurid.\"KodTingkatan/Tahun\" <= %3")
                          .arg(muridNuls.Column(), QuotedSQL(u'D' + c.FromClass.left(1)), QuotedSQL(u'D' + c.ToClass.left(1)));
  if (!murid.exec(sql)) throw EQuorvelError(QStringLiteral("Cannot read the HEM students: ") + murid.lastError().text());

  QSqlQuery aid(aidDb);
  if (!aid.prepare(QStringLiteral("SELECT *%1 FROM TBantuan WHERE NoKP = ?").arg(aidNuls.Column())))
    throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aid.lastError().text());

  TransactionGuard tx(db_);
  QString counter = QStringLiteral("Z0000");
  QStringList imported;
  int row = 0;
  // Row by row: a student is read, checked and stored before the next is read, so a large HEM
  // file is never held whole and a row the school cannot store stops the import at once.
  while (murid.next()) {
    const QSqlRecord r = murid.record();
    ++row;
    if (preview) ++preview->Rows;
    // A row the school database refuses (a name longer than its column, a date that is no date)
    // stops the import with the HEM student named, so the clerk knows which row to mend there.
    try {
      rowSuspects_.clear();
      cutFields_ = muridNuls.Of(r);
      const QString code = importRow(r, regDate, counter, aid, aidNuls, mode, preview);
      if (!code.isEmpty()) {
        imported << code;
        if (!rowSuspects_.isEmpty()) suspects_ << std::pair{code, rowSuspects_};
      }
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      const auto* known = dynamic_cast<const EQuorvelError*>(&e);
      const QString message = known ? known->Message() : QString::fromUtf8(e.what());
      QString name = Text(r, "Nama").left(40);
      name.replace(QChar(0), u' ');
      throw EQuorvelError(QStringLiteral("HEM student %1 %2 (row %3): %4\nNothing was imported.")
                              .arg(Text(r, "NoKP").left(40), name)
                              .arg(row)
                              .arg(message));
    }
  }
  if (murid.lastError().isValid())
    throw EQuorvelError(QStringLiteral("Cannot read the HEM students: ") + murid.lastError().text() +
                        QStringLiteral("\nNothing was imported."));
  murid.finish();
  if (mode == Mode::Preview) return static_cast<int>(imported.size());  // the guard rolls back: nothing stored
  renumber(c, imported);
  tx.Commit();
  return static_cast<int>(imported.size());
}

QList<THemImport::ColumnValue> THemImport::studentValues(const QSqlRecord& r, const QString& code, const QVariant& regDate,
                                                         const QString& cls) {
  const QString fatherIc = parentIc(Text(r, "NoKPBapa"));
  const QString motherIc = parentIc(Text(r, "NoKPIbu"));
  const QVariant guardCode = r.value(QStringLiteral("KodPenjaga"));
  const QString guard = mapped(QStringLiteral("GuardSta"), QStringLiteral("Code"), guardCode);
  QString guardIc;
  if (guard == u"B" || guard == u"F") guardIc = fatherIc;
  else if (guard == u"M") guardIc = motherIc;
  const QString okuFlag = Text(r, "StatusOKU");
  const bool oku = okuFlag == u"Y";
  const auto given = [&](const char* field) { return !r.value(QLatin1String(field)).toString().trimmed().isEmpty(); };
  // A text of the row under its own field name.
  const auto t = [&](const char* column, const char* field) {
    return ColumnValue{column, Text(r, field), QLatin1String(field), given(field)};
  };
  // A code of HEM's the school has no code for is no value: a pupil already there keeps his.
  const auto m = [&](const char* column, const char* table, const char* result, const char* field) {
    const QString code = mapped(QLatin1String(table), QLatin1String(result), r.value(QLatin1String(field)));
    return ColumnValue{column, code, {}, !code.trimmed().isEmpty()};
  };
  // "P00" is HEM's code for no duty (the school's export writes it for none).
  const auto duty = [&](const char* column, const char* field) {
    ColumnValue v = t(column, field);
    if (v.value.toString().trimmed() == u"P00") v.value = QStringLiteral("");
    return v;
  };
  const QString address = Text(r, "Alamat");
  QStringList addr;
  fitted(address, QStringLiteral("Alamat"), QStringLiteral("HEM student %1 %2").arg(Text(r, "NoKP").left(40), Text(r, "Nama").left(40)),
         addr);
  const bool addrGiven = !address.trimmed().isEmpty();
  const QVariant birth = DateValue(r.value(QStringLiteral("Tkhlahir")));
  // The day the pupil entered the school, where HEM has it (the school's own export writes it);
  // else the start of the school year. Day zero of a date format is no date.
  QVariant entered = regDate;
  try {
    if (const QVariant d = DateValue(r.value(QStringLiteral("TkhMasukSekolah"))); d.toDate().isValid() && d.toDate().year() > 1900)
      entered = d;
  } catch (const EQuorvelError&) {
  }
  // A pupil without an IC is known to HEM by his birth-certificate number in NoKP (the school's
  // own export writes it so): that number is no IC.
  ColumnValue icNo = t("IcNo", "NoKP");
  if (const QString key = IdKey(Text(r, "NoKP")); !key.isEmpty() && key == IdKey(Text(r, "NoSijilLahir"))) {
    icNo.value = QStringLiteral("");
    icNo.given = false;
  }
  return {{"Code", code, {}, true, true},
          {"SeqNo", 0, {}, true, true},
          icNo,
          t("Name", "Nama"),
          t("BCert", "NoSijilLahir"),
          {"BDate", birth, {}, !birth.isNull()},
          {"RegDate", entered, {}, true, true},
          {"RegStd", cls, "NamaKelas", true, true},
          {"RegNo", Text(r, "NoPendaftaran"), QStringLiteral("NoPendaftaran"), true, true},
          {"HAddr1", addr[0], "Alamat", addrGiven},
          {"HAddr2", addr[1], "Alamat", addrGiven},
          {"HAddr3", addr[2], "Alamat", addrGiven},
          t("PosCod", "Poskod"),
          {"District", QVariant(QMetaType(QMetaType::QString)), {}, false},
          t("State", "KodNegeri"),
          t("HTel", "NoTelRumahMurid"),
          {"Class", cls, "NamaKelas", true, true},
          {"Sex", Text(r, "KodJantina") == u"L" ? QStringLiteral("M") : QStringLiteral("F"), {}, given("KodJantina")},
          m("Race", "Race", "Code", "KodKaum"),
          m("Religion", "Religion", "Code", "KodAgama"),
          m("Nation", "Nation", "Nation", "KodStatusKewarganegaraan"),
          t("Country", "KodNegaraAsal"),
          {"Income", Number(r.value(QStringLiteral("AmnSetahun"))), {}, given("AmnSetahun")},
          {"DistceKM", Number(r.value(QStringLiteral("JarakKeSekolah"))), {}, given("JarakKeSekolah")},
          {"GuardType", guard, {}, !guard.trimmed().isEmpty()},
          {"GIcNo", guardIc, "KodPenjaga", !guard.trimmed().isEmpty()},
          {"FIcNo", fatherIc, "NoKPBapa", !fatherIc.trimmed().isEmpty()},
          {"MIcNo", motherIc, "NoKPIbu", !motherIc.trimmed().isEmpty()},
          {"ChildNo", r.value(QStringLiteral("AnakKeBerapa")).toInt(), {}, given("AnakKeBerapa")},
          {"Yatim", Text(r, "StatusYatim") == u"Y" ? 1 : 0, {}, given("StatusYatim")},
          {"OKU", oku ? 1 : 0, {}, !okuFlag.trimmed().isEmpty()},
          {"OKUCard", oku ? Text(r, "NoOKU") : QString(), "NoOKU", !okuFlag.trimmed().isEmpty()},
          {"OKUCat", oku ? Text(r, "KodJenisOKU") : QString(), "KodJenisOKU", !okuFlag.trimmed().isEmpty()},
          t("Behaviour", "KodKelakuan"),
          t("BloodType", "KodJenisDarah"),
          t("JobType", "KodBidangCitaCita"),
          t("HealthRem", "KodPenyakit"),
          t("Transport", "KodKenderaanKeSekolah"),
          m("Hos_Type", "HosType", "Code", "KodJenisAsrama"),
          t("Hos_Name", "NamaAsrama"),
          t("Hos_Addr", "AlamatAsrama"),
          t("UPSRNo", "AngkaGiliran"),
          t("ExC1", "KodUniform"),
          t("ExC2", "KodKelab"),
          t("ExC3", "KodSukan"),
          t("ExC1P", "KodJawatanUniform"),
          t("ExC2P", "KodJawatanKelab"),
          t("ExC3P", "KodJawatanSukan"),
          t("ExC1C", "PeringkatPenglibatanUniform"),
          t("ExC2C", "PeringkatPenglibatanKelab"),
          t("ExC3C", "PeringkatPenglibatanSukan"),
          duty("DutyC1", "KodKhidmat1"),
          duty("DutyC2", "KodKhidmat2"),
          {"GYear", 0, {}, true, true}};
}

QString THemImport::importRow(const QSqlRecord& r, const QVariant& regDate, QString& counter, QSqlQuery& aid,
                              const TNulFields& aidNuls, Mode mode, THemPreview* preview) {
  const QString level = Text(r, "KodTingkatan/Tahun");
  const QString room = Text(r, "NamaKelas");
  // "4 Mawar" and "Mawar" both give M: the first letter after the standard's digit.
  qsizetype at = 0;
  while (at < room.size() && (IsNumericText(room.mid(at, 1)) || room.at(at).isSpace())) ++at;
  const QString letter = room.mid(at, 1).toUpper();
  const QString cls = level.right(1) + letter;
  const QString fatherIc = parentIc(Text(r, "NoKPBapa"));
  const QString motherIc = parentIc(Text(r, "NoKPIbu"));
  const QSet<QString> rowCut = cutFields_;  // the fields of the row the data source cut at a NUL
  const QString existing = existingPupil(r);
  // A pupil an earlier row of this HEM file gave (a new one) is not added twice.
  if (!existing.isEmpty() && newPupils_.contains(existing)) {
    if (preview) ++preview->Repeated;
    else ++repeated_;
    return {};
  }
  // A new pupil goes into an open class of the school or not at all: a class the school does not
  // have would hold him on no class list.
  if (existing.isEmpty()) {
    auto open = openClass_.constFind(cls);
    if (open == openClass_.cend())
      open = openClass_.insert(
          cls, db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Code = ? AND COALESCE(Closed, 0) = 0"), {cls}).toInt() > 0);
    if (!*open) {
      QString name = Text(r, "Nama").left(40);
      name.replace(QChar(0), u' ');
      const QString id = Text(r, "NoKP").trimmed().isEmpty() ? Text(r, "NoSijilLahir") : Text(r, "NoKP");
      const QString pupil = QStringLiteral("%1 %2 in %3 (HEM: %4 %5)")
                                .arg(id.left(25).trimmed(), name.trimmed(), cls, level.trimmed(), room.trimmed());
      QStringList& named = preview ? preview->NoClass : noClass_;
      // A second row of the same pupil repeats him, as for a pupil added.
      if (named.contains(pupil)) {
        if (preview) ++preview->Repeated;
        else ++repeated_;
      } else {
        named << pupil;
      }
      return {};
    }
  }
  const QString code = existing.isEmpty() ? nextTempCode(counter) : existing;
  // The note on an address that does not fit is kept only for a pupil whose record gets it.
  const qsizetype notesBefore = addressNotes_.size();
  QList<ColumnValue> values = studentValues(r, code, regDate, cls);
  // The numbers that are the pupil's own as the school keeps them, separators or none.
  if (!existing.isEmpty()) {
    const QPair<QString, QString> kept = pupilIds_.value(existing);
    for (ColumnValue& v : values) {
      const QString column = QLatin1String(v.column);
      const QString& own = column == u"IcNo" ? kept.first : column == u"BCert" ? kept.second : QString();
      if (!own.isEmpty() && IdKey(v.value.toString()) == IdKey(own)) v.value = own;
    }
  }
  const qsizetype ownNotes = addressNotes_.size() - notesBefore;
  // A new pupil's parents are stored; those of a pupil already there only when he is brought up to
  // HEM's data (never those of a pupil who has left).
  const bool store = existing.isEmpty() || (mode == Mode::Update && !leavers_.contains(existing));
  if (!fatherIc.isEmpty()) handleParent(r, fatherIc, true, mode, store, preview);
  if (!motherIc.isEmpty()) handleParent(r, motherIc, false, mode, store, preview);
  // The aid entries HEM gives the pupil.
  QList<QList<ColumnValue>> aids;
  aid.bindValue(0, Text(r, "NoKP"));
  if (!aid.exec()) throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aid.lastError().text());
  while (aid.next()) {
    const QSqlRecord a = aid.record();
    cutFields_ = aidNuls.Of(a);
    QList<ColumnValue> v{{"StuID", code}, {"SuppID", Text(a, "KodJenisBantuanKPM"), QStringLiteral("KodJenisBantuanKPM")}};
    for (const char* f : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"}) v.append({f, Flag(a.value(QLatin1String(f)))});
    check(QStringLiteral("SuppTrx"), v);
    aids << v;
  }
  aid.finish();
  cutFields_ = rowCut;

  if (existing.isEmpty()) {
    // A new pupil.
    newPupils_.insert(code);
    remember(r, code);
    if (preview) {
      ++preview->New;
      check(QStringLiteral("Student"), values);
      return code;
    }
    insertChecked(QStringLiteral("Student"), values);
    for (const QList<ColumnValue>& v : aids) insertChecked(QStringLiteral("SuppTrx"), v);
    for (const ColumnValue& v : values)
      if (QLatin1String(v.column) == QLatin1String("RegDate") && v.value == regDate) workDateGiven_ = true;
    return code;
  }

  // A pupil the school holds: his own data, then his aid entries, against HEM's.
  const QList<ColumnValue> changed = differing(QStringLiteral("Student"), QStringLiteral("Code"), code, values);
  QList<QList<ColumnValue>> aidChanged;
  for (const QList<ColumnValue>& v : aids) {
    const QString supp = v[1].value.toString();
    QSqlQuery s = db_.Execute(QStringLiteral("SELECT SRP, SR1, SR2, SR3, SR4, SR5, SR6 FROM SuppTrx WHERE StuID = ? AND "
                                             "SuppID = ?"),
                              {code, supp});
    bool same = s.next();
    for (int i = 0; same && i < 7; ++i) same = s.value(i).toInt() == v[2 + i].value.toInt();
    if (!same) aidChanged << v;
  }
  if (preview) {
    ++preview->There;
    if (!changed.isEmpty() || !aidChanged.isEmpty()) ++preview->Differ;  // his parents are counted on their own
    return {};
  }
  // A pupil who has left is never brought back nor changed: the clerk is told.
  if (leavers_.contains(code)) {
    leftLeavers_ << QStringLiteral("%1 %2").arg(code, Text(r, "Nama").left(40));
    ++left_;
    addressNotes_.remove(notesBefore, ownNotes);
    return {};
  }
  const bool addressChanged = std::any_of(changed.cbegin(), changed.cend(), [](const ColumnValue& v) {
    return QLatin1String(v.column).startsWith(QLatin1String("HAddr"));
  });
  if (!(mode == Mode::Update && addressChanged)) addressNotes_.remove(notesBefore, ownNotes);
  if (mode == Mode::Update && (!changed.isEmpty() || !aidChanged.isEmpty())) {
    update(QStringLiteral("Student"), QStringLiteral("Code"), code, changed);
    for (const QList<ColumnValue>& v : aidChanged) {
      db_.ExecutePrepared(QStringLiteral("DELETE FROM SuppTrx WHERE StuID = ? AND SuppID = ?"), {code, v[1].value});
      insertChecked(QStringLiteral("SuppTrx"), v);
    }
    updated_ << code;
  } else {
    ++left_;
  }
  return {};
}

QStringList THemImport::Summary() const {
  QStringList lines;
  const auto codes = [](const QStringList& list) { return FirstOfList(list, 20); };
  lines << (newCodes_.isEmpty() ? QStringLiteral("Pupils added: 0.")
                                : QStringLiteral("Pupils added: %1 (%2).").arg(newCodes_.size()).arg(codes(newCodes_)));
  lines << (updated_.isEmpty() ? QStringLiteral("Pupils already in the school brought up to HEM's data: 0.")
                               : QStringLiteral("Pupils already in the school brought up to HEM's data: %1 (%2).")
                                     .arg(updated_.size())
                                     .arg(codes(updated_)));
  lines << QStringLiteral("Pupils already in the school left as they were: %1.").arg(left_);
  if (!leftLeavers_.isEmpty())
    lines << QStringLiteral("Of them, pupils who have left the school (not brought back): %1.").arg(codes(leftLeavers_));
  if (repeated_ == 1) lines << QStringLiteral("1 row of HEM repeated a pupil of an earlier row: he was added once.");
  else if (repeated_ > 1)
    lines << QStringLiteral("%1 rows of HEM repeated a pupil of an earlier row: he was added once.").arg(repeated_);
  if (parentsAdded_ > 0) lines << QStringLiteral("Parents added: %1.").arg(parentsAdded_);
  if (parentsUpdated_ > 0) lines << QStringLiteral("Parents brought up to HEM's data: %1.").arg(parentsUpdated_);
  return lines;
}

QString THemImport::NoClassLine(const QStringList& pupils) {
  return QStringLiteral("Not added, as the school has no class of theirs (open the class, or mend the class in HEM, and "
                        "import again): %1.")
      .arg(FirstOfList(pupils, 10));
}

QStringList THemImport::UnknownClassNotes() const {
  if (noClass_.isEmpty()) return {};
  return {NoClassLine(noClass_)};
}

void THemImport::renumber(const THemImportCriteria& c, const QStringList& imported) {
  if (imported.isEmpty()) return;
  const QSet<QString> ours(imported.begin(), imported.end());
  const QString order = OrderClause(c.FromClass);
  // The open classes of the standards in the range, in class-position order, then any other
  // class an imported student was put in.
  QStringList classes;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code FROM Class WHERE ClassStd >= ? AND ClassStd <= ? AND COALESCE(Closed, 0) = 0 "
                                           "ORDER BY ClassStd, ClassPos, Code"),
                            {c.FromClass.left(1), c.ToClass.left(1)});
  while (q.next()) classes << q.value(0).toString();
  QSqlQuery other = db_.Execute(QStringLiteral("SELECT DISTINCT Class FROM Student WHERE QDate IS NULL AND GYear = 0 "
                                               "ORDER BY Class"));
  while (other.next())
    if (!classes.contains(other.value(0).toString())) classes << other.value(0).toString();

  // The code given last: the next is counted from it only when a student needs one, so the last
  // code of its digits (S9999) can be given.
  QString code;
  QSet<QString> done;
  const auto give = [&](const QString& old, int seq) {
    if (code.isEmpty())
      if (const QString fault = Check(c); !fault.isEmpty()) throw EQuorvelError(fault);
    code = code.isEmpty() ? c.StartID.trimmed() : IncrementCode(code, 1);
    if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0)
      throw EQuorvelError(QStringLiteral("Student ID %1 is already in use. Nothing was imported; "
                                         "set a starting Student ID above the codes on file.")
                              .arg(code));
    db_.ExecutePrepared(QStringLiteral("UPDATE Student SET SeqNo = ?, Code = ? WHERE Code = ?"), {seq, code, old});
    db_.ExecutePrepared(QStringLiteral("UPDATE SuppTrx SET StuID = ? WHERE StuID = ?"), {code, old});
    newCodes_ << code;
    finalCode_.insert(old, code);
    newClasses_ << db_.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code = ?"), {code}).toString();
    done.insert(old);
  };
  for (const QString& cls : classes) {
    QSqlQuery s = db_.Execute(QStringLiteral("SELECT Code, SeqNo FROM Student WHERE QDate IS NULL AND GYear = 0 AND Class = ?") +
                                  order,
                              {cls});
    QStringList mine;
    int seq = 0;
    while (s.next()) {
      const QString old = s.value(0).toString();
      if (ours.contains(old)) mine << old;
      else seq = std::max(seq, s.value(1).toInt());
    }
    for (const QString& old : mine) give(old, ++seq);
  }
  // A student without a class of the school keeps no temporary code either: numbered last, in
  // the order HEM gave.
  for (const QString& old : imported)
    if (!done.contains(old)) give(old, 0);
  // The notes name the pupils by the codes they were given.
  for (auto& [code, fields] : suspects_) code = finalCode_.value(code, code);
}

QStringList THemImport::TextNotes() const {
  QStringList notes;
  for (const auto& [code, fields] : suspects_) {
    if (notes.size() == 10) {
      notes << QStringLiteral("... and %1 more pupils.").arg(suspects_.size() - 10);
      break;
    }
    const QString name = db_.Scalar(QStringLiteral("SELECT Name FROM Student WHERE Code = ?"), {code}).toString();
    notes << QStringLiteral("Student %1 %2: %3 holds letters that Malay, Chinese and Tamil writing do not use, as HEM gives "
                            "for text it keeps in another encoding. Check it in Student Maintenance.")
                 .arg(code, name, fields.join(QStringLiteral(", ")));
  }
  return notes;
}
