/*
 * Writes a master dataset, with up to two levels of detail rows nested in its records, as one JSON
 * array to a text file. RecordToJson builds a record's object but leaves its last brace open, so
 * that ExportJsonTree can add the delete mark and the detail lists before closing it. The whole
 * text is gathered in memory and saved at the end.
 */
#include "kvJson.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <memory>

#include "General.h"
#include "ProgressDlg.h"
#include "platform/data/Dataset.h"

namespace {
// The text travels in an array of one, whose brackets are then cut off: a"b gives the 8 bytes
// ["a\"b"], of which the middle 6 stay.
QString JsonString(const QString& s) {
  // QJsonDocument escapes quotes, backslashes and control characters.
  const QByteArray a = QJsonDocument(QJsonArray{QJsonValue(s)}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString JsonValue(const class Field& f) {
  const FieldType t = f.DataType();
  if (f.IsNull()) return QStringLiteral("null");
  if (IsTextType(t) || IsMemoType(t)) return JsonString(f.AsString());
  if (t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Word || t == FieldType::AutoInc ||
      t == FieldType::Largeint)
    return QString::number(f.AsLargeInt());
  if (t == FieldType::Boolean) return f.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
  if (IsFloatType(t)) return FloatToStrGeneral(f.AsFloat());
  // A DateTime loses its time of day here: 5 March 2024 at 14:30 becomes "05/03/2024".
  if (t == FieldType::Date || t == FieldType::DateTime) return JsonString(f.AsDate().toString(QStringLiteral("dd/MM/yyyy")));
  return QStringLiteral("null");
}
}  // namespace

// From nestedField on, the fields go into an inner object, and that field's own value is left out.
// Code A1, Info and Name Bo with nestedField "info" give {"Code":"A1","Info":{"Name":"Bo"}, which
// still lacks the outer brace.
QString RecordToJson(const Dataset& ds, int startIndex, const QString& nestedField) {
  QString s = QStringLiteral("{");
  bool nested = false;
  bool first = true;
  for (int i = startIndex; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (!first) s += u',';
    first = false;
    s += JsonString(f.FieldName()) + u':';
    if (!nested && !nestedField.isEmpty() && f.FieldName().compare(nestedField, Qt::CaseInsensitive) == 0) {
      s += u'{';
      nested = true;
      first = true;
      continue;
    }
    s += JsonValue(f);
  }
  if (nested) s += u'}';
  return s;
}

void ExportJsonTree(Dataset& master, Dataset* detail1, Dataset* detail2, const QString& detail1Name,
                    const QString& detail2Name, const QString& fileName, TProgressDlg* progress,
                    const QString& delLevel, const QString& nestedField, bool emptyList) {
  std::unique_ptr<TProgressDlg> own;
  if (!progress) {
    own = std::make_unique<TProgressDlg>();
    own->SetCaption(QStringLiteral("Export Data"));
    own->SetLabel1(QStringLiteral("Writing ") + fileName + QStringLiteral(", Please wait..."));
    own->Show(false);
    progress = own.get();
  }
  // Closes the exporter's own window on every way out, exceptions included; a caller's window
  // stays open.
  struct Cleanup {
    std::unique_ptr<TProgressDlg>& own;
    ~Cleanup() {
      if (own) own->Close();
    }
  } cleanup{own};
  // The extra 1 keeps the divisor above zero for empty datasets; 9 master rows alone give a total
  // of 10 and end at 90 percent.
  int total = master.RecordCount() + 1 + (detail1 ? detail1->RecordCount() : 0) + (detail2 ? detail2->RecordCount() : 0);
  int counter = 0;
  auto step = [&] { progress->SetStatus(QString(), static_cast<int>(++counter * 100LL / total)); };
  const QString del = QStringLiteral(",\"del\":true");

  // The detail rows of one parent: located by "Code", then onward while the first field keeps
  // the located value.
  auto children = [&](Dataset& d, const QVariant& key, const std::function<void()>& each) -> int {
    // Relies on the detail rows being sorted by their first field, as the walk stops at the first
    // other value.
    if (!d.Locate(QStringLiteral("Code"), key.toString())) return 0;
    const QVariant group = d.Fields(0).Value();
    int n = 0;
    while (!d.Eof() && d.Fields(0).Value() == group) {
      each();
      ++n;
      d.Next();
    }
    return n;
  };

  QString text = QStringLiteral("[");
  master.DisableControls();
  struct Enable {
    Dataset& d;
    ~Enable() { d.EnableControls(); }
  } enable{master};
  bool firstMaster = true;
  for (master.First(); !master.Eof(); master.Next()) {
    step();
    if (!firstMaster) text += u',';
    firstMaster = false;
    text += RecordToJson(master, 0, nestedField);
    if (delLevel == u"1") text += del;
    if (detail1) {
      text += u',' + JsonString(detail1Name) + QStringLiteral(":[");
      bool first1 = true;
      const int n1 = children(*detail1, master.Fields(0).Value(), [&] {
        step();
        if (!first1) text += u',';
        first1 = false;
        text += RecordToJson(*detail1, 1, nestedField);
        if (delLevel == u"2") text += del;
        if (detail2) {
          text += u',' + JsonString(detail2Name) + QStringLiteral(":[");
          bool first2 = true;
          // The second field of a detail1 row is the key to its detail2 rows. Only detail2 moves
          // in here, so detail1 keeps its place.
          const int n2 = children(*detail2, detail1->FieldCount() > 1 ? detail1->Fields(1).Value() : QVariant(), [&] {
            step();
            if (!first2) text += u',';
            first2 = false;
            text += RecordToJson(*detail2, 1, nestedField);
            if (delLevel == u"3") text += del;
            text += u'}';
          });
          // A parent without rows gets [{}] here, or [] with emptyList.
          if (n2 == 0 && !emptyList) text += QStringLiteral("{}");
          text += u']';
        }
        text += u'}';
      });
      if (n1 == 0 && !emptyList) text += QStringLiteral("{}");
      text += u']';
    }
    text += u'}';
  }
  text += u']';
  progress->SetStatus(QStringLiteral("Saving to Txt file..."), static_cast<int>(counter * 100LL / total));
  const QFileInfo fi(fileName);
  // Both "stock.json" and "stock" give "stock.txt"; the dot is kept from the name when there is a
  // suffix.
  const QString out = fi.suffix().isEmpty() ? fileName + QStringLiteral(".txt")
                                            : fileName.left(fileName.size() - fi.suffix().size()) + QStringLiteral("txt");
  // QSaveFile replaces the target only at commit, which also reports an earlier failed write, so
  // an existing file survives an error.
  QSaveFile f(out);
  if (!f.open(QIODevice::WriteOnly)) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(out));
  f.write((text + QStringLiteral("\r\n")).toUtf8());
  if (!f.commit()) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(out));
}
