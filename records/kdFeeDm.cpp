/*
 * Configures the shared batch document for fee collections and works out the receipts its
 * generation hands to new rows. Definition gives the base class the tables, the key and a set of
 * hooks. During generation startReceipts fills receipts_, then nextReceipt takes one from its
 * front for each row, so the two must run in that order. Before a post uniqueItemNumbers settles
 * repeated item numbers. ApplySessionList and ClassChoices narrow what is offered to the rights of
 * the session's user.
 */
#include "kdFeeDm.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <QSqlQuery>

#include "framework/SqlFuc.h"
#include "framework/SysSettings.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kListSQL = QStringLiteral(
    "SELECT m.CLASS, m.FEES, m.TESTYEAR, s.Description FROM StuFee m, Fees s WHERE m.Fees=s.Code "
    "ORDER BY m.CLASS, m.FEES, m.TESTYEAR");
// Answers the same columns in the same order as kListSQL, so either can feed the document list.
// ApplySessionList supplies the user code for :P0.
const QString kTeacherListSQL = QStringLiteral(
    "SELECT m.CLASS, m.FEES, m.TESTYEAR, s.Description FROM StuFee m JOIN Class d ON m.Class=d.Code, Fees s "
    "WHERE m.Fees=s.Code AND d.FormTch=:P0 ORDER BY m.CLASS, m.FEES, m.TESTYEAR");

// The trailing digits of a receipt (empty: none).
QString TrailingDigits(const QString& receipt) {
  // isDigit also accepts the digits of other scripts; the test below 128 keeps to 0-9, which is
  // what toULongLong is given later. "AB012" gives "012".
  qsizetype i = receipt.size();
  while (i > 0 && receipt[i - 1].isDigit() && receipt[i - 1].unicode() < 128) --i;
  return receipt.mid(i);
}

// Takes the first column of the first row. No matching row gives an empty string, so a caller's
// description is blanked and not left over from the previous key.
QString LookupText(DbConnection& db, const QString& sql, const QVariant& key) {
  QSqlQuery q = db.Execute(sql, {key});
  return q.next() ? q.value(0).toString() : QString();
}

void FillClass(TdmBatchDoc& dm, Dataset& h) {
  h.FieldByName(QStringLiteral("ClassDesc"))
      .SetValue(LookupText(*dm.Connection(), QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"),
                           h.FieldValue(QStringLiteral("Class"))));
}

// Both names start empty: a fee code without a Fees row clears them, where the previous fee's
// names would otherwise stay on the header.
void FillFee(TdmBatchDoc& dm, Dataset& h) {
  QString name, cname;
  QSqlQuery q = dm.Connection()->Execute(QStringLiteral("SELECT Description, CDesc FROM Fees WHERE Code=?"),
                                         {h.FieldValue(QStringLiteral("Fees"))});
  if (q.next()) {
    name = q.value(0).toString();
    cname = q.value(1).toString();
  }
  h.FieldByName(QStringLiteral("FeeName")).SetValue(name);
  h.FieldByName(QStringLiteral("FeeCName")).SetValue(cname);
}
}  // namespace

void CheckReceipt(const QString& receipt) {
  // Blanks around the receipt count neither towards its length nor as its ending. The length is
  // tested first, so a receipt that passes has at most ten digits.
  const QString text = receipt.trimmed();
  if (text.size() > TdmFees::RecNoSize)
    throw EQuorvelError(QStringLiteral("Rec No. %1 is longer than %2 characters !").arg(text).arg(TdmFees::RecNoSize));
  if (TrailingDigits(text).isEmpty())
    throw EQuorvelError(QStringLiteral("Rec No. %1 does not end with a number !").arg(text));
}

QString NextReceipt(const QString& receipt) {
  CheckReceipt(receipt);
  const QString text = receipt.trimmed();
  const QString digits = TrailingDigits(text);
  // " AB0099 " is trimmed to "AB0099" and split into "AB" and "0099"; 99 + 1 is padded back to
  // four places, giving "AB0100".
  const QString prefix = text.left(text.size() - digits.size());
  // Ten digits at most: the number fits an unsigned 64-bit integer.
  const QString next = prefix + QString::number(digits.toULongLong() + 1).rightJustified(digits.size(), u'0');
  // The text grows by one character when the digits are all nines: "R999999999" fills the ten
  // places, and its successor "R1000000000" has eleven and is refused.
  if (next.size() > TdmFees::RecNoSize)
    throw EQuorvelError(QStringLiteral("Rec No. %1 is longer than %2 characters !").arg(next).arg(TdmFees::RecNoSize));
  return next;
}

QString HighestReceipt(const QStringList& receipts) {
  QString best;
  qulonglong bestNo = 0;
  for (const QString& r : receipts) {
    const QString text = r.trimmed();
    const QString digits = TrailingDigits(text);
    // Stored text is not checked beforehand, so a run of more than ten digits is passed over here
    // before toULongLong could overflow on it.
    if (digits.isEmpty() || digits.size() > TdmFees::RecNoSize) continue;
    const qulonglong n = digits.toULongLong();
    // The empty test lets in a first receipt numbered 0. On equal numbers the greater text wins,
    // so "R010" and "R10" give "R10" in whichever order they come.
    if (best.isEmpty() || n > bestNo || (n == bestNo && text > best)) {
      best = text;
      bestNo = n;
    }
  }
  return best;
}

TBatchDocDef TdmFees::Definition() {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("StuFee");
  def.DetailTable = QStringLiteral("StuFeeD");
  def.KeyFields = {QStringLiteral("Class"), QStringLiteral("Fees"), QStringLiteral("TestYear")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Fees"), QStringLiteral("Year")};
  def.RequiredFields = {QStringLiteral("RecNo")};
  def.KeyCaption = QStringLiteral("Class, Year, Fees, Rec No.");
  def.ListSQL = kListSQL;
  def.CheckClassRights = true;
  def.DefineFields = [](TdmBatchDoc& dm) {
    dm.tblM->AddField(QStringLiteral("FeeName"), FieldType::String, 35).Tag = 99;
    dm.tblM->AddField(QStringLiteral("FeeCName"), FieldType::String, 40).Tag = 99;
    dm.tblM->AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    // The receipt is key-like: fixed once the document is stored.
    dm.tblM->FieldByName(QStringLiteral("RecNo")).Tag = 1;
    dm.tblM->FieldByName(QStringLiteral("Amount")).Tag = 1;
    // During a load the change hooks for class and fee stay quiet; AfterLoadHeader fills the
    // descriptions once the header is there.
    dm.tblM->FieldByName(QStringLiteral("Class")).OnChange = [&dm](Field&) {
      if (!dm.Loading()) FillClass(dm, *dm.tblM);
    };
    dm.tblM->FieldByName(QStringLiteral("Fees")).OnChange = [&dm](Field&) {
      if (!dm.Loading()) FillFee(dm, *dm.tblM);
    };
    // The header's receipt is required only while the header is being inserted; the detail rows
    // below require theirs in every state but loading.
    dm.tblM->FieldByName(QStringLiteral("RecNo")).OnValidate = [&dm](Field& f) {
      if (!dm.Loading() && dm.tblM->State() == DataSetState::Insert) RequireValue(f);
    };
    // Receipts are typed upper case.
    dm.tblD->FieldByName(QStringLiteral("RecNo")).OnSetText = [](Field& f, const QString& text) { f.SetValue(text.toUpper()); };
    dm.tblD->FieldByName(QStringLiteral("RecNo")).OnValidate = [&dm](Field& f) {
      if (!dm.Loading()) RequireValue(f);
    };
  };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = dm.Session.Today();
    h.FieldByName(QStringLiteral("TestYear")).SetValue(work.year());
    h.FieldByName(QStringLiteral("Amount")).SetValue(0.0);
  };
  // The receipt series lives in the fee module the definition is made for.
  def.BeforeGenerate = [](TdmBatchDoc& dm) { static_cast<TdmFees&>(dm).startReceipts(); };
  // The casts in these hooks hold because Definition is private and used only by the TdmFees
  // constructor, so the document passed in is a TdmFees.
  def.NewDetail = [](TdmBatchDoc& dm, Dataset& d, const TBatchStudent&) { static_cast<TdmFees&>(dm).nextReceipt(d); };
  def.BeforePostDocument = [](TdmBatchDoc& dm) {
    static_cast<TdmFees&>(dm).uniqueItemNumbers();
    return true;
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset& h) {
    FillClass(dm, h);
    FillFee(dm, h);
  };
  return def;
}

// Definition has to be static: it runs before the base class, and so the object, has been
// constructed.
TdmFees::TdmFees(DbConnection* connection, QObject* owner) : TdmBatchDoc(Definition(), connection, owner) {}

void TdmFees::ApplySessionList() {
  // The system setting is read only for a user who is not privileged. The list must be chosen
  // before RetrieveDocument reads.
  if (Session.Privileged() || TSysSettings::Read(*Connection()).SecuChk != 1) {
    SetListSQL(kListSQL);
  } else {
    SetListSQL(kTeacherListSQL, {Session.UserCode});
  }
  RetrieveDocument();
}

QStringList TdmFees::ClassChoices() const {
  QStringList open;
  // A class whose Closed is null counts as open.
  QSqlQuery q = Connection()->Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"));
  while (q.next()) open << q.value(0).toString().trimmed();
  if (Session.Privileged() || TSysSettings::Read(*Connection()).SecuChk != 1) return open;
  QStringList form, subject;
  for (const QString& c : open) {
    // A class goes into one list only, the form classes being tried first. With 1A, 1B and 2A
    // open, a form teacher of 2A who teaches subjects in 1A and 2A gets 2A, 1A.
    if (!Connection()->Scalar(QStringLiteral("SELECT Code FROM Class WHERE Code=? AND FormTch=?"), {c, Session.UserCode}).isNull())
      form << c;
    else if (!Connection()->Scalar(QStringLiteral("SELECT FIRST 1 Code FROM ClassD WHERE Code=? AND SubjTch=?"),
                                   {c, Session.UserCode}).isNull())
      subject << c;
  }
  return form + subject;
}

void TdmFees::startReceipts() {
  // The values stand in the order of the question marks in the query below: year, fee, class.
  const QVariantList key{tblM->FieldValue(QStringLiteral("TestYear")), tblM->FieldValue(QStringLiteral("Fees")),
                         tblM->FieldValue(QStringLiteral("Class"))};
  // The collection's receipts: those of its stored rows and of the rows in the document.
  QStringList receipts;
  QSqlQuery q = Connection()->Execute(
      QStringLiteral("SELECT RecNo FROM StuFeeD WHERE TestYear=? AND Fees=? AND Class=?"), key);
  while (q.next())
    if (!q.value(0).toString().trimmed().isEmpty()) receipts << q.value(0).toString();
  // Rows of the document may hold receipts that are not stored yet. A receipt met in both places
  // does no harm, since only the highest counts.
  for (tblD->First(); !tblD->Eof(); tblD->Next()) {
    const QString r = tblD->FieldByName(QStringLiteral("RecNo")).AsString().trimmed();
    if (!r.isEmpty()) receipts << r;
  }
  // A receipt for each student the generation gives a row.
  const qsizetype count = Newcomers().size();

  // The whole series is worked out before the first row is added: a refused receipt adds none.
  receipts_.clear();
  if (count == 0) return;
  QString receipt;
  // The header's receipt is itself the first one given out, so it is checked but not advanced.
  // With R0001 in the header, three new students get R0001 to R0003; with R0007 the highest in use
  // they get R0008 to R0010.
  if (receipts.isEmpty()) {
    receipt = tblM->FieldByName(QStringLiteral("RecNo")).AsString().trimmed();
    CheckReceipt(receipt);
  } else {
    const QString highest = HighestReceipt(receipts);
    // Receipts none of which is numbered cannot be continued: NextReceipt refuses the first.
    receipt = NextReceipt(highest.isEmpty() ? receipts.first().trimmed() : highest);
  }
  receipts_ << receipt;
  while (receipts_.size() < count) receipts_ << NextReceipt(receipts_.last());
}

void TdmFees::nextReceipt(Dataset& detail) {
  // Taking from the front keeps the receipts in the order the rows are added. With none left the
  // field is not touched.
  if (!receipts_.isEmpty()) detail.FieldByName(QStringLiteral("RecNo")).SetValue(receipts_.takeFirst());
  detail.FieldByName(QStringLiteral("Amount")).SetValue(tblM->FieldValue(QStringLiteral("Amount")));
}

void TdmFees::uniqueItemNumbers() {
  // A row's number is its student's seat; rows of students no longer in the class all have 0
  // (and a seat can be given twice). The number is part of the stored row's key: a number
  // another row has already is replaced by one after the highest.
  QSet<int> seen;
  // Rows are only marked in the first pass, because the highest number is not known until its end.
  // Numbers 0, 0, 3, 3 mark the second 0 and the second 3, which become 4 and 5.
  QList<Dataset::Bookmark> again;
  int highest = 0;
  for (tblD->First(); !tblD->Eof(); tblD->Next()) {
    const int n = tblD->FieldByName(QStringLiteral("ItemNo")).AsInteger();
    highest = std::max(highest, n);
    if (seen.contains(n))
      again << tblD->GetBookmark();
    else
      seen.insert(n);
  }
  for (Dataset::Bookmark b : again) {
    tblD->GotoBookmark(b);
    tblD->Edit();
    tblD->FieldByName(QStringLiteral("ItemNo")).SetValue(++highest);
    tblD->Post();
  }
}
