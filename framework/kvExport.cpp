/*
 * Writes the rows of a dataset to a file in one of five formats: 0 fixed-width text, 1
 * tab-separated, 2 comma-separated, 3 an Excel worksheet, 4 an XML packet. For the text formats
 * each row goes through ExportLine and FieldText into a list of lines that is saved at the end;
 * the worksheet gets typed cells and the XML one attribute for each value. Text and XML files
 * replace their target only at a successful commit. The walk moves the caller's own dataset and
 * leaves it at its end.
 */
#include "kvExport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <memory>

#include "General.h"
#include "ProgressDlg.h"
#include "platform/core/SpreadsheetText.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/data/Dataset.h"
#include "platform/xlsx/XlsxWriter.h"

namespace {

// Only the last suffix is exchanged: "marks.2025.dat" with ".csv" loses 4 characters, "dat" and
// its dot, and becomes "marks.2025.csv". A name without a suffix gets the extension appended,
// "marks" to "marks.csv".
QString WithExtension(const QString& fileName, const QString& ext) {
  const QFileInfo fi(fileName);
  const QString base = fi.completeSuffix().isEmpty() ? fileName : fileName.left(fileName.size() - fi.suffix().size() - 1);
  return base + ext;
}

// The last argument makes leftJustified cut as well as pad, so a column keeps its width: at width
// 5, "AB" gains three spaces and "ABCDEFG" becomes "ABCDE".
QString Fixed(const QString& s, int width) { return s.leftJustified(width, u' ', true); }

QString GeneralFloat(double v) { return FloatToStrGeneral(v); }

QString FieldText(const Field& f, int format, bool nullsEmpty = false, bool inert = true) {
  const FieldType t = f.DataType();
  const bool isNull = f.IsNull();
  // With nullsEmpty a null number, boolean or date becomes an empty column, 15 spaces in
  // fixed-width text; without it a null integer or float is written as 0. Text and memo nulls skip
  // this and go on to AsString.
  if (isNull && nullsEmpty && !IsTextType(t) && !IsMemoType(t)) return format == 0 ? Fixed(QString(), 15) : QString();
  if (IsTextType(t) || IsMemoType(t)) {
    const QString s = f.AsString();
    if (format == 0) return Fixed(s, f.Size() > 0 ? f.Size() : static_cast<int>(s.size()));
    // Tab- and comma-separated text: a value a spreadsheet would run as a formula is made inert
    // (unless the file is for a program that reads it as text); a tab, quote or line break keeps
    // its value one column of one line.
    if (format == 1) return qv::spreadsheet::SeparatedValue(s, u'\t', false, inert);
    return qv::spreadsheet::SeparatedValue(s, u',', true, inert);
  }
  if (t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Word || t == FieldType::AutoInc) {
    const QString s = isNull ? QStringLiteral("0") : QString::number(f.AsInteger());
    return format == 0 ? Fixed(s, 15) : s;
  }
  if (t == FieldType::Boolean) {
    const bool b = f.AsBoolean();
    if (format == 0) return b ? QStringLiteral("TRUE ") : QStringLiteral("FALSE");
    return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  }
  if (IsFloatType(t)) {
    const QString s = GeneralFloat(isNull ? 0.0 : f.AsFloat());
    return format == 0 ? Fixed(s, 15) : s;
  }
  if (t == FieldType::Date || t == FieldType::DateTime)
    return isNull ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
  return {};
}

const char* XmlType(FieldType t) {
  if (IsTextType(t)) return "string";
  if (IsMemoType(t)) return "bin.hex";
  switch (t) {
    case FieldType::Smallint: return "i2";
    case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc: return "i4";
    case FieldType::Largeint: return "i8";
    case FieldType::Boolean: return "boolean";
    case FieldType::Float: return "r8";
    case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd: return "fixed";
    case FieldType::Date: return "date";
    case FieldType::Time: return "time";
    case FieldType::DateTime: return "dateTime";
    default: return "bin.hex";
  }
}

// The values go into XML attributes, so binary data is turned into base64 characters. Dates have
// no separators, 5 March 2026 being "20260305", and milliseconds follow the seconds directly,
// 08:05:30 being "08:05:30000". The row loop of ExportDataSet skips null fields before calling
// this.
QString XmlValue(const Field& f) {
  switch (f.DataType()) {
    case FieldType::Date: return f.AsDate().toString(QStringLiteral("yyyyMMdd"));
    case FieldType::DateTime: return f.AsDateTime().toString(QStringLiteral("yyyyMMddTHH:mm:sszzz"));
    case FieldType::Time: return f.AsTime().toString(QStringLiteral("HH:mm:sszzz"));
    case FieldType::Boolean: return f.AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Blob: case FieldType::Graphic: case FieldType::Bytes: case FieldType::VarBytes:
      return QString::fromLatin1(f.Value().toByteArray().toBase64());
    default: return f.AsString();
  }
}

}  // namespace

// Format 3 keeps the name as given, matching the branch of ExportDataSet that opens fileName
// unchanged. The XML branch there builds its name separately, so its extension has to be changed
// in both places.
QString ExportedFileName(const QString& fileName, int format) {
  static const char* ext[] = {".txt", ".tsv", ".csv"};
  if (format >= 0 && format <= 2) return WithExtension(fileName, QLatin1String(ext[format]));
  if (format == 4) return WithExtension(fileName, QStringLiteral(".xml"));
  return fileName;
}

// Reads the dataset's current row without moving the cursor and adds no line end. Format 0 gets no
// separator because the padding marks its columns. With emptyTail three empty quoted columns
// follow, whatever the format.
QString ExportLine(const Dataset& ds, int format, bool emptyTail, bool nullsEmpty, bool inertText) {
  QString line;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    if (i > 0 && format == 1) line += u'\t';
    if (i > 0 && format == 2) line += u',';
    line += FieldText(ds.Fields(i), format, nullsEmpty, inertText);
  }
  return emptyTail ? line + QStringLiteral(",\"\",\"\",\"\"") : line;
}

void ExportDataSet(Dataset& ds, const QString& fileName, int format, bool beginEndTag, bool includeHeader,
                   TProgressDlg* progress, QStringConverter::Encoding encoding, bool byteOrderMark, bool emptyTail,
                   const QStringList& headings, bool nullsEmpty, bool inertText) {
  // Checked before the dialog or the cursor is touched. The code below relies on the range: it
  // indexes status by format and takes whatever is left after format 3 as XML.
  if (format < 0 || format > 4) throw EQuorvelError(QStringLiteral("Unknown export format %1").arg(format));
  std::unique_ptr<TProgressDlg> own;
  if (!progress) {
    own = std::make_unique<TProgressDlg>();
    own->SetCaption(QStringLiteral("Export Data"));
    own->SetLabel1(QStringLiteral("Writing ") + fileName + QStringLiteral(", Please wait..."));
    own->Show(false);
    progress = own.get();
  }
  const bool hadCursor = QApplication::instance() != nullptr;
  if (hadCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  // Runs on every way out, a throw included. It is declared after own and so destroyed before it,
  // while the dialog still exists. Qt keeps override cursors on a stack, so each one set needs one
  // restore.
  struct Cleanup {
    bool cursor;
    std::unique_ptr<TProgressDlg>& own;
    ~Cleanup() {
      if (own) own->Close();
      if (cursor) QApplication::restoreOverrideCursor();
    }
  } cleanup{hadCursor, own};

  // The extra 1 keeps the division valid for an empty dataset and the bar below 100 while rows are
  // written: 3 rows give 25, 50 and 75. The 100LL below makes the product 64 bits wide, so that it
  // cannot overflow an int.
  const int total = ds.RecordCount() + 1;
  int counter = 0;
  QStringList lines;
  if (beginEndTag && format <= 2) lines << QStringLiteral("----- BEGIN -----");
  if (includeHeader && format <= 3) lines << ds.FieldNames().join(format == 1 ? QStringLiteral("\t") : QStringLiteral(","));

  auto step = [&] {
    ++counter;
    progress->SetStatus(QString(), static_cast<int>(counter * 100LL / total));
  };

  ds.DisableControls();
  struct Enable {
    Dataset& ds;
    ~Enable() { ds.EnableControls(); }
  } enable{ds};

  if (format <= 2) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      step();
      lines << ExportLine(ds, format, emptyTail, nullsEmpty, inertText);
    }
    if (beginEndTag) lines << QStringLiteral("----- END -----");
    static const char* status[] = {"Saving to Txt file...", "Saving to TSV file...", "Saving to CSV file..."};
    progress->SetStatus(QLatin1String(status[format]), static_cast<int>(counter * 100LL / total));
    QSaveFile f(ExportedFileName(fileName, format));
    if (!f.open(QIODevice::WriteOnly)) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
    // One encoder serves all the lines because it remembers that the byte order mark was written;
    // a new one for each line would repeat the mark.
    QStringEncoder encoder(encoding, byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    for (const QString& l : lines) f.write(encoder.encode(l + QStringLiteral("\r\n")));
    // commit also fails when an earlier write did, so errors of the unchecked writes above surface
    // here.
    if (!f.commit()) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
    return;
  }

  if (format == 3) {
    progress->SetStatus(QStringLiteral("Saving as Excel worksheet..."), 0);
    // An EQuorvelError in this branch is shown to the user and the function then returns normally,
    // while the text and XML branches let theirs reach the caller.
    try {
      XlsxWriter x;
      x.Open(fileName, QFileInfo(fileName).completeBaseName());
      int row = 0;
      if (includeHeader) {
        // A workbook a person opens may be headed in words (one for each field); else the names.
        const bool worded = headings.size() == ds.FieldCount();
        for (int c = 0; c < ds.FieldCount(); ++c) x.WriteString(row, c, worded ? headings[c] : ds.Fields(c).FieldName());
        ++row;
      }
      for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        step();
        for (int c = 0; c < ds.FieldCount(); ++c) {
          const Field& f = ds.Fields(c);
          const FieldType t = f.DataType();
          // A null number, boolean or date leaves its cell unwritten, whatever nullsEmpty says, so
          // it cannot be taken for a 0.
          if (f.IsNull() && !IsTextType(t) && !IsMemoType(t)) continue;
          if (IsIntegerType(t) && t != FieldType::Largeint) x.WriteNumber(row, c, f.AsInteger());
          else if (IsFloatType(t)) x.WriteNumber(row, c, f.AsFloat());
          else if (t == FieldType::Boolean) x.WriteString(row, c, f.AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
          // A workbook cell holds its text as it is: a name with a quote, a comma or a tab is no
          // separated value to quote, and a string cell is never run as a formula.
          else if (IsTextType(t) || IsMemoType(t)) x.WriteString(row, c, f.AsString());
          // A date is the spreadsheet's own date, to sort and reckon with; a time of day shows
          // beside a date only where there is one.
          else if (t == FieldType::Date) x.WriteDate(row, c, QDateTime(f.AsDate(), QTime(0, 0)));
          else if (t == FieldType::DateTime) {
            const QDateTime at = f.AsDateTime();
            x.WriteDate(row, c, at, at.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
          } else x.WriteString(row, c, FieldText(f, 1));
        }
      }
      x.Close();
    } catch (const EQuorvelError&) {
      ShowError(QStringLiteral("Error writing Excel worksheet !"));
    }
    return;
  }

  // Format 4: the XML data packet (field definitions and every row).
  QSaveFile f(WithExtension(fileName, QStringLiteral(".xml")));
  if (!f.open(QIODevice::WriteOnly)) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
  QXmlStreamWriter w(&f);
  w.writeStartDocument(QStringLiteral("1.0"), true);
  w.writeStartElement(QStringLiteral("DATAPACKET"));
  w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  w.writeStartElement(QStringLiteral("METADATA"));
  w.writeStartElement(QStringLiteral("FIELDS"));
  for (int c = 0; c < ds.FieldCount(); ++c) {
    const Field& fd = ds.Fields(c);
    // The attributes written next belong to this empty element until another is started, and it
    // needs no writeEndElement of its own.
    w.writeEmptyElement(QStringLiteral("FIELD"));
    w.writeAttribute(QStringLiteral("attrname"), fd.FieldName());
    w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(XmlType(fd.DataType())));
    if (IsTextType(fd.DataType())) w.writeAttribute(QStringLiteral("WIDTH"), QString::number(fd.Size()));
    if (IsMemoType(fd.DataType())) w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Text"));
    if (fd.Required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
  }
  w.writeEndElement();  // FIELDS
  w.writeEmptyElement(QStringLiteral("PARAMS"));
  w.writeEndElement();  // METADATA
  w.writeStartElement(QStringLiteral("ROWDATA"));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    step();
    w.writeEmptyElement(QStringLiteral("ROW"));
    for (int c = 0; c < ds.FieldCount(); ++c) {
      const Field& fd = ds.Fields(c);
      // A null value leaves its attribute out, which tells it apart from an empty text. The field
      // name serves as the attribute name and so has to be a valid XML name.
      if (!fd.IsNull()) w.writeAttribute(fd.FieldName(), XmlValue(fd));
    }
  }
  w.writeEndElement();  // ROWDATA
  w.writeEndElement();  // DATAPACKET
  w.writeEndDocument();
  if (!f.commit()) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
}
