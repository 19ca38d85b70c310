/*
 * Assembles the fee listing of a class range for one year in two in-memory tables, one row per
 * class and one per student, with the fee details packed into text as name=value lines. Build
 * clears the old results, checks the range and calls fill, which walks the classes, reopens the
 * detail query for each and adds up student, class and overall totals in the same pass. If fill
 * throws, the results are emptied again before the error reaches the caller.
 */
#include "FeeLsData.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Money.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
// "###0.##": no grouping, at most two decimals, no trailing zeros.
QString AmountText(double amount) {
  // 12.50 becomes "12.5"; 12.00 loses both zeros and then the bare point, giving "12".
  QString s = QString::number(amount, 'f', 2);
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  // A tiny negative such as -0.001 is formatted "-0.00" and stripped to "-0".
  if (s == u"-0") s = QStringLiteral("0");
  return s;
}
// "<fee>_A=<amount>" lines of a set of totals, and "TOTAL_A=" their sum.
QString TotalLines(const QMap<QString, Currency>& totals) {
  QStringList lines;
  Currency all;
  // The map iterates in key order, so the lines come out sorted by fee code with the total last.
  // An empty map gives the single line "TOTAL_A=0".
  for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
    lines << it.key() + QStringLiteral("_A=") + AmountText(it.value().ToDouble());
    all += it.value();
  }
  lines << QStringLiteral("TOTAL_A=") + AmountText(all.ToDouble());
  return lines.join(u'\n');
}
}  // namespace

TFeeLsData::TFeeLsData(TdmMain& main)
    : main_(main),
      master_(std::make_unique<SqlQuery>()),
      detail_(std::make_unique<SqlQuery>()),
      fee_(std::make_unique<MemDataset>()),
      feeD_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("sqlMaster");
  // The grouping reduces the StuFee rows of a class to one, so each class is visited once per run.
  master_->SetSQL(QStringLiteral("SELECT m.Class, m.TestYear FROM StuFee m WHERE Class >= :sFromClass AND "
                                 "Class <= :sToClass AND TestYear = :iFromYear GROUP BY m.Class, m.TestYear"));
  detail_->Name = QStringLiteral("sqlDetail");
  // The left join keeps fee rows whose student record is gone. The order by StuID is essential:
  // fill recognises a student by a run of neighbouring rows.
  detail_->SetSQL(QStringLiteral("SELECT m.*, s.Name, s.CName, s.Sex FROM StuFeeD m LEFT JOIN Student s ON "
                                 "m.StuID=s.Code WHERE m.Class=:Class AND m.TestYear=:TestYear ORDER BY m.StuID, m.Fees"));
  fee_->Name = QStringLiteral("tblFee");
  fee_->AddField(QStringLiteral("Standard"), FieldType::String, 1);
  fee_->AddField(QStringLiteral("Class"), FieldType::String, 2);
  fee_->AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  fee_->AddField(QStringLiteral("FormTch"), FieldType::String, 10);
  fee_->AddField(QStringLiteral("TchName"), FieldType::String, 70);
  fee_->AddField(QStringLiteral("TchCName"), FieldType::String, 30);
  fee_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  fee_->AddField(QStringLiteral("FeeTotStr"), FieldType::Memo);
  fee_->AddField(QStringLiteral("FeeTot"), FieldType::Float).DisplayFormat = MoneyFormat();
  // The master query sets no order, so the order of the class rows comes from this index.
  fee_->SetIndexFieldNames(QStringLiteral("Standard;Class"));
  fee_->CreateDataSet();
  feeD_->Name = QStringLiteral("tblFeeD");
  feeD_->AddField(QStringLiteral("Class"), FieldType::String, 2);
  feeD_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  feeD_->AddField(QStringLiteral("StuID"), FieldType::String, 10);
  feeD_->AddField(QStringLiteral("StuName"), FieldType::String, 70);
  feeD_->AddField(QStringLiteral("StuCName"), FieldType::String, 30);
  feeD_->AddField(QStringLiteral("Sex"), FieldType::String, 1);
  feeD_->AddField(QStringLiteral("SeqNo"), FieldType::Smallint);
  feeD_->AddField(QStringLiteral("FeeStr"), FieldType::Memo);
  feeD_->AddField(QStringLiteral("FeeTot"), FieldType::Float).DisplayFormat = MoneyFormat();
  // Students are read by StuID but listed by SeqNo within their class.
  feeD_->SetIndexFieldNames(QStringLiteral("Class;SeqNo"));
  feeD_->CreateDataSet();
}

TFeeLsData::~TFeeLsData() = default;

QString TFeeLsData::FeeTotals() const { return TotalLines(totals_); }

void TFeeLsData::Build(const TFeeLsCriteria& c) {
  fee_->EmptyDataSet();
  feeD_->EmptyDataSet();
  codes_.clear();
  totals_.clear();
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty())
    throw EQuorvelError(e);
  try {
    fill(c);
  } catch (...) {
    fee_->EmptyDataSet();
    feeD_->EmptyDataSet();
    codes_.clear();
    totals_.clear();
    throw;
  }
  fee_->First();
  feeD_->First();
}

void TFeeLsData::fill(const TFeeLsCriteria& c) {
  DbConnection& db = *main_.db;
  // fees holds the codes defined in the Fees table, present those actually met in the rows read.
  QSet<QString> fees, present;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Fees"));
    while (q.next()) fees.insert(q.value(0).toString().trimmed());
  }
  master_->Close();
  master_->SetConnection(main_.db);
  master_->SetParam(QStringLiteral("sFromClass"), c.FromClass);
  master_->SetParam(QStringLiteral("sToClass"), c.ToClass);
  master_->SetParam(QStringLiteral("iFromYear"), c.Year);
  master_->Open();
  detail_->SetConnection(main_.db);
  for (master_->First(); !master_->Eof(); master_->Next()) {
    const QString cls = master_->FieldValue(QStringLiteral("Class")).toString().trimmed();
    const QVariant year = master_->FieldValue(QStringLiteral("TestYear"));
    // These stay null when the class or its teacher is not found. A teacher with a QDate counts as
    // not found, though the FormTch code is still kept.
    QVariant cdesc, formTch, tchName, tchCName;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT CDesc, FormTch FROM Class WHERE Code=?"), {cls});
      if (q.next()) {
        cdesc = q.value(0);
        formTch = q.value(1);
        QSqlQuery t = db.Execute(QStringLiteral("SELECT Name, CName FROM Teacher WHERE Code=? AND QDate IS NULL"),
                                 {formTch});
        if (t.next()) {
          tchName = t.value(0);
          tchCName = t.value(1);
        }
      }
    }
    // The class's students first, so that its row carries the class's totals.
    QList<QVariantList> students;
    QMap<QString, Currency> classTotals;
    Currency classTotal;
    detail_->Close();
    detail_->SetParam(QStringLiteral("Class"), cls);
    detail_->SetParam(QStringLiteral("TestYear"), year);
    detail_->Open();
    detail_->First();
    while (!detail_->Eof()) {
      const QString stu = detail_->FieldValue(QStringLiteral("StuID")).toString();
      // The item number, name and sex are taken from the student's first row, before the inner
      // loop moves on.
      const QVariant seq = detail_->FieldValue(QStringLiteral("ItemNo"));
      const QVariant name = detail_->FieldValue(QStringLiteral("Name"));
      const QVariant cname = detail_->FieldValue(QStringLiteral("CName"));
      // Anything but "M" becomes "P", including the null sex of a missing student.
      const QString sex = detail_->FieldValue(QStringLiteral("Sex")).toString() == u"M" ? QStringLiteral("L")
                                                                                       : QStringLiteral("P");
      QStringList lines;
      Currency total;
      // Consumes all the student's rows and stops on the next student's first, which is why the
      // outer loop has no Next of its own. The skip below still advances, since Next is in the
      // loop header.
      for (; !detail_->Eof() && detail_->FieldValue(QStringLiteral("StuID")).toString() == stu; detail_->Next()) {
        const QString fee = detail_->FieldValue(QStringLiteral("Fees")).toString().trimmed();
        // A code not in Fees adds neither lines nor amounts. A student with only such codes still
        // gets a row, with empty text and a total of 0.
        if (!fees.contains(fee)) continue;
        const Currency amount = Currency::FromDouble(detail_->FieldValue(QStringLiteral("Amount")).toDouble());
        lines << fee + QStringLiteral("_R=") + detail_->FieldValue(QStringLiteral("RecNo")).toString().trimmed()
              << fee + QStringLiteral("_A=") + AmountText(amount.ToDouble());
        total += amount;
        classTotals[fee] += amount;
        totals_[fee] += amount;
        present.insert(fee);
      }
      // Sorting as text puts a fee's "_A" line before its "_R" line.
      lines.sort();
      classTotal += total;
      // The values must follow the order in which the constructor added the fields of feeD_.
      students.append({cls, year, stu, name, cname, sex, seq, lines.join(u'\n'), total.ToDouble()});
    }
    // The standard is the first character of the class code, "3" for "3B". These values too go by
    // position, in the field order of fee_.
    fee_->AppendRecord({cls.left(1), cls, cdesc, formTch, tchName, tchCName, year, TotalLines(classTotals), classTotal.ToDouble()});
    for (const QVariantList& row : std::as_const(students)) feeD_->AppendRecord(row);
  }
  // A QSet has no defined order, hence the sort.
  codes_ = present.values();
  codes_.sort();
}
