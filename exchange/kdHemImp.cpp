#include "kdHemImp.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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

QString THemImport::Check(const THemImportCriteria& c) {
  if (const QString fault = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !fault.isEmpty()) return fault;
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
  return QStringLiteral("Import HEM from Class ") + c.FromClass + QStringLiteral(" to ") + c.ToClass +
         QStringLiteral(" ? (") + OrderClause(c.FromClass) + QStringLiteral(" )");
}

QStringList THemImport::SplitAddress(const QString& address) {
  static const QRegularExpression commas(QStringLiteral(",+"));
  const QStringList parts = address.split(commas);
  QStringList lines{parts.value(0), parts.value(1), parts.value(2)};
  if (parts.size() > 3) lines[2] += u' ' + parts[3];
  return lines;
}

QString THemImport::mapped(const QString& table, const QString& column, const QVariant& smm) {
  const QString value = smm.toString();
  if (value.isEmpty()) return {};
  return db_.Scalar(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE SMM = ?").arg(column, table), {value}).toString();
}

// The next temporary code no student holds: Z0001, Z0002 ...
QString THemImport::nextTempCode(QString& counter) {
  do counter = IncrementCode(counter, 1);
  while (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {counter}).toInt() > 0);
  return counter;
}

void THemImport::insertChecked(const QString& table, const QList<ColumnValue>& values) {
  auto known = lengths_.find(table);
  if (known == lengths_.end()) known = lengths_.insert(table, TextColumnLengths(db_, table));
  QStringList columns, marks;
  QVariantList params;
  for (const ColumnValue& v : values) {
    const QString column = QLatin1String(v.column);
    if (!v.source.isEmpty() && v.value.metaType().id() == QMetaType::QString)
      if (const QString fault =
              TextFault(v.value.toString(), cutFields_.contains(v.source), v.source, column, known->value(column.toUpper()));
          !fault.isEmpty())
        throw EQuorvelError(fault);
    if (!v.source.isEmpty() && HasForeignLetters(v.value.toString()) && !rowSuspects_.contains(v.source))
      rowSuspects_ << v.source;
    columns << column;
    marks << QStringLiteral("?");
    params << v.value;
  }
  db_.ExecutePrepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                          marks.join(QStringLiteral(", "))),
                      params);
}

void THemImport::insertParent(const QSqlRecord& r, const QString& icNo, bool father) {
  // Looked up in the database, so a second child of a parent this import added finds him.
  if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parent WHERE IcNo = ?"), {icNo}).toInt() > 0) return;
  const QString who = father ? QStringLiteral("Bapa") : QStringLiteral("Ibu");
  // The HEM field of this parent (NamaBapa, NamaIbu ...), and its text under that name.
  const auto f = [&](const char* stem) { return QLatin1String(stem) + who; };
  const auto t = [&](const char* column, const char* stem) { return ColumnValue{column, r.value(f(stem)).toString(), f(stem)}; };
  const QStringList addr = SplitAddress(r.value(f("AlamatMajikan")).toString());
  insertChecked(QStringLiteral("Parent"),
                {{"IcNo", icNo, f("NoKP")},
                 t("Name", "Nama"),
                 {"Nation", mapped(QStringLiteral("Nation"), QStringLiteral("Nation"), r.value(f("KodStatusKewarganegaraan")))},
                 t("Country", "KodNegaraAsal"),
                 {"Relation", father ? QStringLiteral("F") : QStringLiteral("M")},
                 t("PStatus", "KodStatus"),
                 t("EpName", "NamaMajikan"),
                 {"EpAddr1", addr[0], f("AlamatMajikan")},
                 {"EpAddr2", addr[1], f("AlamatMajikan")},
                 {"EpAddr3", addr[2], f("AlamatMajikan")},
                 t("EpPosCod", "PoskodMajikan"),
                 t("EpState", "KodNegeriMajikan"),
                 t("HTel", "NoTelRumah"),
                 t("HPhone", "NoTelBimbit"),
                 t("OTel", "NoTelPejabatMajikan"),
                 t("Occup", "KodKerja"),
                 {"Income", Number(r.value(f("Pendapatan")))},
                 t("IncTaxNo", "NoCukai"),
                 {"Tanggn", father ? r.value(QStringLiteral("Tanggungan")).toInt() : 0}});
}

int THemImport::Run(const THemImportCriteria& c) {
  RequireProcessRight(db_, session_, QStringLiteral("frmEx2Txt"));
  if (const QString fault = Check(c); !fault.isEmpty()) throw EQuorvelError(fault);
  if (!hem_.isOpen()) throw EQuorvelError(kNotFound);
  newCodes_.clear();
  newClasses_.clear();
  lengths_.clear();
  suspects_.clear();
  finalCode_.clear();
  // A new pupil starts with the first semester; a school without that date yet gives him the work
  // date, as Student Maintenance does, so he counts in the month-end statistics all the same.
  QVariant regDate = db_.Scalar(QStringLiteral("SELECT FIRST 1 StDate1 FROM SysConfig"));
  regDateNote_.clear();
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
  // Row by row: a student is read, checked and inserted before the next is read, so a large HEM
  // file is never held whole and a row the school cannot store stops the import at once.
  while (murid.next()) {
    const QSqlRecord r = murid.record();
    // A row the school database refuses (a name longer than its column, a date that is no date)
    // stops the import with the HEM student named, so the clerk knows which row to mend there.
    try {
      rowSuspects_.clear();
      cutFields_ = muridNuls.Of(r);
      imported << importRow(r, regDate, counter, aid, aidNuls);
      if (!rowSuspects_.isEmpty()) suspects_ << std::pair{imported.last(), rowSuspects_};
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      const auto* known = dynamic_cast<const EQuorvelError*>(&e);
      const QString message = known ? known->Message() : QString::fromUtf8(e.what());
      QString name = Text(r, "Nama").left(40);
      name.replace(QChar(0), u' ');
      throw EQuorvelError(QStringLiteral("HEM student %1 %2 (row %3): %4\nNothing was imported.")
                              .arg(Text(r, "NoKP").left(40), name)
                              .arg(imported.size() + 1)
                              .arg(message));
    }
  }
  if (murid.lastError().isValid())
    throw EQuorvelError(QStringLiteral("Cannot read the HEM students: ") + murid.lastError().text() +
                        QStringLiteral("\nNothing was imported."));
  murid.finish();
  renumber(c, imported);
  tx.Commit();
  return static_cast<int>(imported.size());
}

QString THemImport::importRow(const QSqlRecord& r, const QVariant& regDate, QString& counter, QSqlQuery& aid,
                              const TNulFields& aidNuls) {
  const QString temp = nextTempCode(counter);
  const QString level = Text(r, "KodTingkatan/Tahun");
  const QString room = Text(r, "NamaKelas");
  // "4 Mawar" and "Mawar" both give M: the first letter after the standard's digit.
  qsizetype at = 0;
  while (at < room.size() && (IsNumericText(room.mid(at, 1)) || room.at(at).isSpace())) ++at;
  const QString letter = room.mid(at, 1).toUpper();
  const QString cls = level.right(1) + letter;
  const QStringList addr = SplitAddress(Text(r, "Alamat"));
  const QString fatherIc = Text(r, "NoKPBapa");
  const QString motherIc = Text(r, "NoKPIbu");
  if (!fatherIc.isEmpty()) insertParent(r, fatherIc, true);
  if (!motherIc.isEmpty()) insertParent(r, motherIc, false);
  const QString guard = mapped(QStringLiteral("GuardSta"), QStringLiteral("Code"), r.value(QStringLiteral("KodPenjaga")));
  QString guardIc;
  if (guard == u"B" || guard == u"F") guardIc = fatherIc;
  else if (guard == u"M") guardIc = motherIc;
  const bool oku = Text(r, "StatusOKU") == u"Y";
  // A text of the row under its own field name.
  const auto t = [&](const char* column, const char* field) {
    return ColumnValue{column, Text(r, field), QLatin1String(field)};
  };
  insertChecked(
      QStringLiteral("Student"),
      {{"Code", temp},
       {"SeqNo", 0},
       t("IcNo", "NoKP"),
       t("Name", "Nama"),
       t("BCert", "NoSijilLahir"),
       {"BDate", DateValue(r.value(QStringLiteral("Tkhlahir")))},
       {"RegDate", regDate},
       {"RegStd", cls, "NamaKelas"},
       t("RegNo", "NoPendaftaran"),
       {"HAddr1", addr[0], "Alamat"},
       {"HAddr2", addr[1], "Alamat"},
       {"HAddr3", addr[2], "Alamat"},
       t("PosCod", "Poskod"),
       {"District", QVariant(QMetaType(QMetaType::QString))},
       t("State", "KodNegeri"),
       t("HTel", "NoTelRumahMurid"),
       {"Class", cls, "NamaKelas"},
       {"Sex", Text(r, "KodJantina") == u"L" ? QStringLiteral("M") : QStringLiteral("F")},
       {"Race", mapped(QStringLiteral("Race"), QStringLiteral("Code"), r.value(QStringLiteral("KodKaum")))},
       {"Religion", mapped(QStringLiteral("Religion"), QStringLiteral("Code"), r.value(QStringLiteral("KodAgama")))},
       {"Nation", mapped(QStringLiteral("Nation"), QStringLiteral("Nation"), r.value(QStringLiteral("KodStatusKewarganegaraan")))},
       t("Country", "KodNegaraAsal"),
       {"Income", Number(r.value(QStringLiteral("AmnSetahun")))},
       {"DistceKM", Number(r.value(QStringLiteral("JarakKeSekolah")))},
       {"GuardType", guard},
       {"GIcNo", guardIc, "KodPenjaga"},
       {"FIcNo", fatherIc, "NoKPBapa"},
       {"MIcNo", motherIc, "NoKPIbu"},
       {"ChildNo", r.value(QStringLiteral("AnakKeBerapa")).toInt()},
       {"Yatim", Text(r, "StatusYatim") == u"Y" ? 1 : 0},
       {"OKU", oku ? 1 : 0},
       {"OKUCard", oku ? Text(r, "NoOKU") : QString(), "NoOKU"},
       {"OKUCat", oku ? Text(r, "KodJenisOKU") : QString(), "KodJenisOKU"},
       t("Behaviour", "KodKelakuan"),
       t("BloodType", "KodJenisDarah"),
       t("JobType", "KodBidangCitaCita"),
       t("HealthRem", "KodPenyakit"),
       t("Transport", "KodKenderaanKeSekolah"),
       {"Hos_Type", mapped(QStringLiteral("HosType"), QStringLiteral("Code"), r.value(QStringLiteral("KodJenisAsrama")))},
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
       t("DutyC1", "KodKhidmat1"),
       t("DutyC2", "KodKhidmat2"),
       {"GYear", 0}});
  aid.bindValue(0, Text(r, "NoKP"));
  if (!aid.exec()) throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aid.lastError().text());
  while (aid.next()) {
    const QSqlRecord a = aid.record();
    cutFields_ = aidNuls.Of(a);
    QList<ColumnValue> v{{"StuID", temp}, {"SuppID", Text(a, "KodJenisBantuanKPM"), QStringLiteral("KodJenisBantuanKPM")}};
    for (const char* f : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"}) v.append({f, Flag(a.value(QLatin1String(f)))});
    insertChecked(QStringLiteral("SuppTrx"), v);
  }
  aid.finish();
  return temp;
}

QStringList THemImport::UnknownClassNotes() const {
  QStringList notes;
  QMap<QString, QStringList> byClass;
  for (int i = 0; i < newCodes_.size(); ++i) byClass[newClasses_.value(i)] << newCodes_[i];
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
    if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Code = ? AND COALESCE(Closed, 0) = 0"), {it.key()}).toInt() == 0)
      notes << QStringLiteral("Class %1 is not a class of the school: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
  return notes;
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
