/*
 * Checks how dataset records are written as delimited text, fixed-width text, XML, a workbook and
 * JSON. Single lines are compared directly as strings; whole files go to a temporary directory and
 * are read back. The format is a bare number throughout: 0 is fixed width, 1 tab-separated, 2
 * comma-separated, 3 a workbook and 4 XML. Each test fills its own in-memory datasets.
 */
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "platform/xlsx/XlsxReader.h"
#include "framework/kvExport.h"
#include "framework/kvJson.h"
#include "platform/data/Dataset.h"
#include "tests/support/TestRegistry.h"

namespace {
// Splits on CRLF only, so a bare LF stays inside its line and shows up in the comparison. One
// closing CRLF is dropped first, otherwise a terminated file would end in an extra empty entry. A
// file that can't be opened gives a single entry with its path, which makes the failed comparison
// explain itself.
QStringList ReadLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {"<missing " + path + ">"};
  QString s = QString::fromUtf8(f.readAll());
  if (s.endsWith("\r\n")) s.chop(2);
  return s.split("\r\n");
}
}  // namespace

class tst_Export : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void lines_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("csv") << 2 << "\"Pen\",12,TRUE,\"\",\"\",\"\"";
    // The three empty values at the end are joined with commas in this format too; only the fields
    // themselves are parted by tabs.
    QTest::newRow("tsv") << 1 << "Pen\t12\tTRUE,\"\",\"\",\"\"";
  }
  void lines() {
    QFETCH(int, format);
    QFETCH(QString, expected);
    MemDataset t;
    t.AddField("Name", FieldType::String, 10);
    t.AddField("Qty", FieldType::Integer);
    t.AddField("Ok", FieldType::Boolean);
    t.CreateDataSet();
    t.AppendRecord({"Pen", 12, true});
    QCOMPARE(ExportLine(t, format), expected);
  }

  // A text a spreadsheet would run as a formula is made inert by a leading apostrophe (a plain
  // number and a lone sign stay as they are); a tab, quote or line break in a tab-separated value
  // keeps it one column of one line.
  void spreadsheetSafeText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("tsv");
    QTest::newRow("equals") << "=1+2" << "\"'=1+2\"" << "'=1+2";
    // Quotes inside the text make the tab-separated value quoted as well, with each inner quote
    // doubled; the plain formula above needs only the apostrophe there.
    QTest::newRow("hyperlink") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"" << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+cmd" << "\"'+cmd\"" << "'+cmd";
    QTest::newRow("minus sum") << "-2+3" << "\"'-2+3\"" << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)" << "\"'@SUM(A1)\"" << "'@SUM(A1)";
    QTest::newRow("leading tab") << "\t=1" << "\"'\t=1\"" << "\"'\t=1\"";
    QTest::newRow("leading CR") << "\r=1" << "\"'\r=1\"" << "\"'\r=1\"";
    QTest::newRow("negative number") << "-12.5" << "\"-12.5\"" << "-12.5";
    QTest::newRow("lone minus") << "-" << "\"-\"" << "-";
    QTest::newRow("tab inside") << "Ali\tBaba" << "\"Ali\tBaba\"" << "\"Ali\tBaba\"";
    QTest::newRow("line break inside") << "Ali\nBaba" << "\"Ali\nBaba\"" << "\"Ali\nBaba\"";
    QTest::newRow("plain") << "O'Neil" << "\"O'Neil\"" << "O'Neil";
  }
  void spreadsheetSafeText() {
    QFETCH(QString, value);
    QFETCH(QString, csv);
    QFETCH(QString, tsv);
    MemDataset t;
    t.AddField("Name", FieldType::String, 20);
    t.AddField("Qty", FieldType::Integer);
    t.CreateDataSet();
    // The -3 sits in an integer field, so its minus sign must bring neither apostrophe nor quotes
    // in either format.
    t.AppendRecord({value, -3});
    const QString tail = QStringLiteral(",\"\",\"\",\"\"");
    QCOMPARE(ExportLine(t, 2), csv + QStringLiteral(",-3") + tail);
    QCOMPARE(ExportLine(t, 1), tsv + QStringLiteral("\t-3") + tail);
  }

  void fixedWidthAndQuotes() {
    MemDataset t;
    t.AddField("Name", FieldType::String, 5);
    t.AddField("Qty", FieldType::Integer);
    t.CreateDataSet();
    t.AppendRecord({"Penci", 7});
    // The name fills its 5 columns and the integer takes 15, left-aligned: the digit 7 and 14
    // spaces.
    QCOMPARE(ExportLine(t, 0), QString("Penci7") + QString(14, ' ') + ",\"\",\"\",\"\"");
    // An inner quote is doubled so the CSV column stays whole.
    t.AppendRecord({"5\" rl", 1});
    // The line now comes from the record just appended, not from the first one.
    QCOMPARE(ExportLine(t, 2), QString("\"5\"\" rl\",1,\"\",\"\",\"\""));
  }

  void files() {
    QTemporaryDir dir;
    MemDataset t;
    t.AddField("Code", FieldType::String, 4);
    t.AddField("Mark", FieldType::Float);
    t.AddField("D", FieldType::Date);
    t.CreateDataSet();
    // The dataset is still empty, yet the marks and the field names are written. The extension in
    // the given name gives way to the format's own, so out.dat becomes out.csv.
    ExportDataSet(t, dir.filePath("out.dat"), 2, true, true);
    QCOMPARE(ReadLines(dir.filePath("out.csv")), QStringList({"----- BEGIN -----", "Code,Mark,D", "----- END -----"}));
    t.AppendRecord({"A1", 39.5, QDate(2017, 3, 5)});
    t.AppendRecord({"A2", QVariant(), QVariant()});
    ExportDataSet(t, dir.filePath("out.dat"), 1, false, false);
    // With both flags off only the records remain. An empty number is written as 0, while an empty
    // date leaves its column blank.
    QCOMPARE(ReadLines(dir.filePath("out.tsv")),
             QStringList({"A1\t39.5\t05/03/2017,\"\",\"\",\"\"", "A2\t0\t,\"\",\"\",\"\""}));
    ExportDataSet(t, dir.filePath("out.dat"), 4, true, true);
    QFile x(dir.filePath("out.xml"));
    QVERIFY(x.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(x.readAll());
    QVERIFY(xml.contains("<FIELD attrname=\"Code\" fieldtype=\"string\" WIDTH=\"4\"/>"));
    // Dates are year, month, day without separators here, unlike the 05/03/2017 of the text
    // formats.
    QVERIFY(xml.contains("<ROW Code=\"A1\" Mark=\"39.5\" D=\"20170305\"/>"));
    // Empty fields are left out of the row altogether, so the missing mark does not turn into 0 as
    // it does in the tab-separated file.
    QVERIFY(xml.contains("<ROW Code=\"A2\"/>"));
    // Both flags were on for this export too, but the line of field names belongs to the text
    // formats and must not get into the XML.
    QVERIFY(!xml.contains("Code,Mark"));
    ExportDataSet(t, dir.filePath("book.xlsx"), 3, false, true);
    QFile b(dir.filePath("book.xlsx"));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.read(2), QByteArray("PK"));  // a zip package
    // A date is the workbook's own date (its day number), an empty one an empty cell.
    const SheetTable sheet = XlsxReader::ReadXlsx(dir.filePath("book.xlsx"));
    // Day numbers count from 30 December 1899, which makes 5 March 2017 day 42799. Row 0 is the
    // first record; the field names are not counted as a row.
    QCOMPARE(sheet.Value(0, "D"), QString::number(QDate(1899, 12, 30).daysTo(QDate(2017, 3, 5))));
    QCOMPARE(sheet.Value(1, "D"), QString());
    QCOMPARE(sheet.Value(0, "Code"), QStringLiteral("A1"));
  }

  void json() {
    QTemporaryDir dir;
    MemDataset m;
    m.AddField("Code", FieldType::String, 4);
    m.AddField("Description", FieldType::String, 20);
    m.CreateDataSet();
    // A master without records still produces a file, holding an empty array, and the .json
    // extension is replaced by .txt.
    ExportJsonTree(m, nullptr, nullptr, {}, {}, dir.filePath("School.json"), nullptr, {});
    QCOMPARE(ReadLines(dir.filePath("School.txt")), QStringList({"[]"}));
    m.AppendRecord({"P1", "First"});
    m.AppendRecord({"P2", "Second \"quoted\" \\"});
    MemDataset d;
    d.AddField("Code", FieldType::String, 4);
    d.AddField("Name", FieldType::String, 10);
    d.AddField("Active", FieldType::Boolean);
    d.AddField("Born", FieldType::Date);
    d.CreateDataSet();
    // Both detail records carry P1, which leaves P2 without any and covers the case of a master
    // with no details.
    d.AppendRecord({"P1", "Ali", true, QDate(2010, 1, 2)});
    d.AppendRecord({"P1", "Bala", false, QVariant()});
    // This resolves to School.txt again, so the earlier "[]" has to be replaced, not added to.
    ExportJsonTree(m, &d, nullptr, "kids", {}, dir.filePath("School"), nullptr, "2");
    const QStringList lines = ReadLines(dir.filePath("School.txt"));
    QCOMPARE(lines.size(), 1);
    // The nested records leave out Code, the field that ties them to their master. P2 has no
    // details and gets an array with one empty object, not an empty array. An empty date becomes
    // null, and quotes and backslashes are escaped.
    QCOMPARE(lines[0], QString("[{\"Code\":\"P1\",\"Description\":\"First\",\"kids\":[{\"Name\":\"Ali\",\"Active\":true,\"Born\":\"02/01/2010\",\"del\":true},"
                               "{\"Name\":\"Bala\",\"Active\":false,\"Born\":null,\"del\":true}]},"
                               "{\"Code\":\"P2\",\"Description\":\"Second \\\"quoted\\\" \\\\\",\"kids\":[{}]}]"));
    QJsonParseError err;
    // Parsing with Qt proves the text is valid JSON, which the comparison with a hand-written
    // string can't do.
    QJsonDocument::fromJson(lines[0].toUtf8(), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    // The nested object opens at the field the record set names, whatever its value.
    MemDataset r;
    for (auto n : {"Code", "Name", "Info", "Tel", "Note"}) r.AddField(n, FieldType::String, 10);
    r.CreateDataSet();
    r.AppendRecord({"S1", "Pen", "KEY", "012", "x"});
    // The named field's own value, KEY, is dropped and the fields after it move into the nested
    // object. That object is closed but the outer one is not: whoever calls this has to add the
    // last brace.
    QCOMPARE(RecordToJson(r, 0, "Info"), QString("{\"Code\":\"S1\",\"Name\":\"Pen\",\"Info\":{\"Tel\":\"012\",\"Note\":\"x\"}"));
    // Without a field name the record stays flat and KEY is kept, again with the closing brace
    // left to the caller.
    QCOMPARE(RecordToJson(r, 0), QString("{\"Code\":\"S1\",\"Name\":\"Pen\",\"Info\":\"KEY\",\"Tel\":\"012\",\"Note\":\"x\""));
  }
};

QV_REGISTER_TEST(tst_Export)
#include "tst_Export.moc"
