#include "kdHemImp.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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

QVariant Number(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant(0) : QVariant(v.toDouble()); }

const QString kInsStudent = QStringLiteral(
    "INSERT INTO Student (Code, SeqNo, IcNo, Name, BCert, BDate, RegDate, RegStd, RegNo, HAddr1, HAddr2, HAddr3, "
    "PosCod, District, State, HTel, Class, Sex, Race, Religion, Nation, Country, Income, DistceKM, GuardType, GIcNo, "
    "FIcNo, MIcNo, ChildNo, Yatim, OKU, OKUCard, OKUCat, Behaviour, BloodType, JobType, HealthRem, Transport, "
    "Hos_Type, Hos_Name, Hos_Addr, UPSRNo, ExC1, ExC2, ExC3, ExC1P, ExC2P, ExC3P, ExC1C, ExC2C, ExC3C, DutyC1, "
    "DutyC2, GYear) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
const QString kInsParent = QStringLiteral(
    "INSERT INTO Parent (IcNo, Name, Nation, Country, Relation, PStatus, EpName, EpAddr1, EpAddr2, EpAddr3, "
    "EpPosCod, EpState, HTel, HPhone, OTel, Occup, Income, IncTaxNo, Tanggn) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsSupp = QStringLiteral(
    "INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2, SR3, SR4, SR5, SR6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

QSqlDatabase OpenHemDataSource(const QString& connectionName, const QString& dataSource) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) throw EQuorvelError(kNotFound);
  QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
  if (db.isOpen()) return db;
  // The data source by its name: the driver manager connects to it as a connection string
  // "DSN=Hem" would (Qt's driver hands that string over in a form unixODBC does not resolve).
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

void THemImport::insertParent(const QSqlRecord& r, const QString& icNo, bool father) {
  // Looked up in the database, so a second child of a parent this import added finds him.
  if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parent WHERE IcNo = ?"), {icNo}).toInt() > 0) return;
  const QString who = father ? QStringLiteral("Bapa") : QStringLiteral("Ibu");
  const auto v = [&](const char* stem) { return r.value(QLatin1String(stem) + who); };
  const QStringList addr = SplitAddress(v("AlamatMajikan").toString());
  db_.ExecutePrepared(kInsParent,
      {icNo, v("Nama").toString(), mapped(QStringLiteral("Nation"), QStringLiteral("Nation"), v("KodStatusKewarganegaraan")),
       v("KodNegaraAsal").toString(), father ? QStringLiteral("F") : QStringLiteral("M"), v("KodStatus").toString(),
       v("NamaMajikan").toString(), addr[0], addr[1], addr[2], v("PoskodMajikan").toString(),
       v("KodNegeriMajikan").toString(), v("NoTelRumah").toString(), v("NoTelBimbit").toString(),
       v("NoTelPejabatMajikan").toString(), v("KodKerja").toString(), Number(v("Pendapatan")), v("NoCukai").toString(),
       father ? r.value(QStringLiteral("Tanggungan")).toInt() : 0});
}

int THemImport::Run(const THemImportCriteria& c) {
  RequireProcessRight(db_, session_, QStringLiteral("frmEx2Txt"));
  if (const QString fault = Check(c); !fault.isEmpty()) throw EQuorvelError(fault);
  if (!hem_.isOpen()) throw EQuorvelError(kNotFound);
  newCodes_.clear();
  newClasses_.clear();
  const QVariant regDate = db_.Scalar(QStringLiteral("SELECT FIRST 1 StDate1 FROM SysConfig"));

  QSqlQuery murid(hem_);
  murid.setForwardOnly(true);
  const QString sql = QStringLiteral(
      "SELECT * FROM TMurid WHERE TMurid.\"KodTingkatan/Tahun\" >= ? AND TMurid.\"KodTingkatan/Tahun\" <= ?");
  if (!murid.prepare(sql)) throw EQuorvelError(QStringLiteral("Cannot read the HEM students: ") + murid.lastError().text());
  murid.addBindValue(u'D' + c.FromClass.left(1));
  murid.addBindValue(u'D' + c.ToClass.left(1));
  if (!murid.exec()) throw EQuorvelError(QStringLiteral("Cannot read the HEM students: ") + murid.lastError().text());
  QList<QSqlRecord> rows;
  while (murid.next()) rows << murid.record();
  murid.finish();

  QSqlQuery aid(hem_);
  if (!aid.prepare(QStringLiteral("SELECT * FROM TBantuan WHERE NoKP = ?")))
    throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aid.lastError().text());

  TransactionGuard tx(db_);
  QString counter = QStringLiteral("Z0000");
  QStringList imported;
  for (const QSqlRecord& r : rows) {
    // A row the school database refuses (a name longer than its column, a date that is no date)
    // stops the import with the HEM student named, so the clerk knows which row to mend there.
    try {
      imported << importRow(r, regDate, counter, aid);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      const auto* known = dynamic_cast<const EQuorvelError*>(&e);
      const QString message = known ? known->Message() : QString::fromUtf8(e.what());
      throw EQuorvelError(QStringLiteral("HEM student %1 %2: %3\nNothing was imported.")
                              .arg(Text(r, "NoKP"), Text(r, "Nama").left(40), message));
    }
  }
  renumber(c, imported);
  tx.Commit();
  return static_cast<int>(imported.size());
}

QString THemImport::importRow(const QSqlRecord& r, const QVariant& regDate, QString& counter, QSqlQuery& aid) {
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
  db_.ExecutePrepared(kInsStudent,
        {temp, 0, Text(r, "NoKP"), Text(r, "Nama"), Text(r, "NoSijilLahir"), DateValue(r.value(QStringLiteral("Tkhlahir"))),
         regDate, cls, Text(r, "NoPendaftaran"), addr[0], addr[1], addr[2], Text(r, "Poskod"),
         QVariant(QMetaType(QMetaType::QString)), Text(r, "KodNegeri"), Text(r, "NoTelRumahMurid"), cls,
         Text(r, "KodJantina") == u"L" ? QStringLiteral("M") : QStringLiteral("F"),
         mapped(QStringLiteral("Race"), QStringLiteral("Code"), r.value(QStringLiteral("KodKaum"))),
         mapped(QStringLiteral("Religion"), QStringLiteral("Code"), r.value(QStringLiteral("KodAgama"))),
         mapped(QStringLiteral("Nation"), QStringLiteral("Nation"), r.value(QStringLiteral("KodStatusKewarganegaraan"))),
         Text(r, "KodNegaraAsal"), Number(r.value(QStringLiteral("AmnSetahun"))),
         Number(r.value(QStringLiteral("JarakKeSekolah"))), guard, guardIc, fatherIc, motherIc,
         r.value(QStringLiteral("AnakKeBerapa")).toInt(), Text(r, "StatusYatim") == u"Y" ? 1 : 0, oku ? 1 : 0,
         oku ? Text(r, "NoOKU") : QString(), oku ? Text(r, "KodJenisOKU") : QString(), Text(r, "KodKelakuan"),
         Text(r, "KodJenisDarah"), Text(r, "KodBidangCitaCita"), Text(r, "KodPenyakit"),
         Text(r, "KodKenderaanKeSekolah"),
         mapped(QStringLiteral("HosType"), QStringLiteral("Code"), r.value(QStringLiteral("KodJenisAsrama"))),
         Text(r, "NamaAsrama"), Text(r, "AlamatAsrama"), Text(r, "AngkaGiliran"), Text(r, "KodUniform"),
         Text(r, "KodKelab"), Text(r, "KodSukan"), Text(r, "KodJawatanUniform"), Text(r, "KodJawatanKelab"),
         Text(r, "KodJawatanSukan"), Text(r, "PeringkatPenglibatanUniform"), Text(r, "PeringkatPenglibatanKelab"),
         Text(r, "PeringkatPenglibatanSukan"), Text(r, "KodKhidmat1"), Text(r, "KodKhidmat2")});
  aid.bindValue(0, Text(r, "NoKP"));
  if (!aid.exec()) throw EQuorvelError(QStringLiteral("Cannot read the HEM aid entries: ") + aid.lastError().text());
  while (aid.next()) {
    const QSqlRecord a = aid.record();
    QVariantList v{temp, Text(a, "KodJenisBantuanKPM")};
    for (const char* f : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"}) v << Flag(a.value(QLatin1String(f)));
    db_.ExecutePrepared(kInsSupp, v);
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

  QString code = c.StartID.trimmed();
  QSet<QString> done;
  const auto give = [&](const QString& old, int seq) {
    if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0)
      throw EQuorvelError(QStringLiteral("Student ID %1 is already in use. Nothing was imported; "
                                         "set a starting Student ID above the codes on file.")
                              .arg(code));
    db_.ExecutePrepared(QStringLiteral("UPDATE Student SET SeqNo = ?, Code = ? WHERE Code = ?"), {seq, code, old});
    db_.ExecutePrepared(QStringLiteral("UPDATE SuppTrx SET StuID = ? WHERE StuID = ?"), {code, old});
    newCodes_ << code;
    newClasses_ << db_.Scalar(QStringLiteral("SELECT Class FROM Student WHERE Code = ?"), {code}).toString();
    done.insert(old);
    code = IncrementCode(code, 1);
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
}
