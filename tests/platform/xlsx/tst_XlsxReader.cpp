// The workbook reader: a workbook written by XlsxWriter reads back cell for cell (shared strings,
// Chinese text, quotes, numbers, gaps, only the first sheet); a hand-made package with inline and
// rich-text strings and cells without references; a hand-made Excel 97-2003 workbook; CSV in the
// dataset export's form; and damaged,
// truncated, oversized or foreign files refused with a message naming the file.
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>

#include "platform/core/Errors.h"
#include "platform/xlsx/XlsxReader.h"
#include "platform/xlsx/XlsxWriter.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

// The peak resident size of this process in KB (VmHWM); with reset, the peak is first set back to
// what the process holds now.
qint64 PeakKb(bool reset) {
  if (reset) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  }
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// A zip package of the given parts (stored deflated).
bool WriteZip(const QString& path, const std::map<QString, QByteArray>& parts) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  for (const auto& [name, data] : parts) {
    // The source frees a copy of the bytes when the archive is written.
    void* copy = malloc(size_t(data.size()));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(src);
      zip_discard(z);
      return false;
    }
  }
  return zip_close(z) == 0;
}

const QByteArray kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"/xl/worksheets/data.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"strings.xml\"/></Relationships>";
const QByteArray kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Marks\" sheetId=\"3\" r:id=\"rId7\"/></sheets></workbook>";
const QByteArray kStrings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>Code</t></si>"
    "<si><r><t>Na</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">me </t></r><rPh><t>x</t></rPh></si>"
    "</sst>";
QByteArray Sheet(const QByteArray& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         rows + "</sheetData></worksheet>";
}
std::map<QString, QByteArray> Package(const QByteArray& rows) {
  return {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/strings.xml", kStrings},
          {"xl/worksheets/data.xml", Sheet(rows)}};
}

// ---- a small Excel 97-2003 workbook, made here (no writer of the format is at hand) ----------

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int(v >> 16));
}
void Record(QByteArray& stream, int type, const QByteArray& data) {
  Put16(stream, type);
  Put16(stream, int(data.size()));
  stream += data;
}
QByteArray Bof(int kind) {
  QByteArray d;
  Put16(d, 0x0600);  // BIFF8
  Put16(d, kind);    // 5 workbook globals, 0x10 worksheet
  Put16(d, 0x0DBB);
  Put16(d, 0x07CC);
  Put32(d, 0);
  Put32(d, 6);
  return d;
}
// One sheet's records: its cells are (row, column, text or number); texts index the SST.
struct XlsCell {
  int row, col;
  QVariant value;
};
QByteArray SheetRecords(const QList<XlsCell>& cells, QStringList& sst) {
  QByteArray s;
  Record(s, 0x0809, Bof(0x10));
  int rows = 0, cols = 0;
  for (const XlsCell& c : cells) {
    rows = std::max(rows, c.row + 1);
    cols = std::max(cols, c.col + 1);
  }
  QByteArray dim;
  Put32(dim, 0);
  Put32(dim, quint32(rows));
  Put16(dim, 0);
  Put16(dim, cols);
  Put16(dim, 0);
  Record(s, 0x0200, dim);
  for (const XlsCell& c : cells) {
    QByteArray d;
    Put16(d, c.row);
    Put16(d, c.col);
    Put16(d, 0);  // XF
    if (c.value.typeId() == QMetaType::QByteArray) {
      // A formula left for the spreadsheet to reckon: "nothing" an empty text and the flag asking
      // for it, "no text" a text result without the record that holds it.
      const bool nothing = c.value.toByteArray() == "nothing";
      Put16(d, nothing ? 3 : 0);
      Put16(d, 0);
      Put16(d, 0);
      Put16(d, 0xFFFF);
      Put16(d, nothing ? 0x0002 : 0);
      Put32(d, 0);
      const QByteArray tokens("\x1E\x05\x00", 3);  // the integer 5
      Put16(d, int(tokens.size()));
      d += tokens;
      Record(s, 0x0006, d);  // FORMULA
    } else if (c.value.typeId() == QMetaType::QString) {
      sst << c.value.toString();
      Put32(d, quint32(sst.size() - 1));
      Record(s, 0x00FD, d);  // LABELSST
    } else {
      const double v = c.value.toDouble();
      d.append(reinterpret_cast<const char*>(&v), 8);
      Record(s, 0x0203, d);  // NUMBER
    }
  }
  Record(s, 0x000A, {});
  return s;
}
// The Workbook stream of the sheets, in a compound file of one stream: each sheet in a state (0
// visible, 1 hidden, 2 very hidden; visible when not given), the workbook's window on the tab
// `active` (none when negative). A short stream lives in the root's short sectors, as a compound
// file keeps streams under 4096 bytes.
QByteArray XlsFile(const QList<QList<XlsCell>>& sheets, const QList<int>& states = {}, int active = -1, bool shortStream = false) {
  QStringList sst;
  QList<QByteArray> sheetStreams;
  for (const auto& cells : sheets) sheetStreams << SheetRecords(cells, sst);
  auto globals = [&](const QList<quint32>& offsets) {
    QByteArray g;
    Record(g, 0x0809, Bof(5));
    QByteArray cp;
    Put16(cp, 1200);
    Record(g, 0x0042, cp);
    if (active >= 0) {
      QByteArray w(10, '\0');
      Put16(w, active);
      w.append(QByteArray(6, '\0'));
      Record(g, 0x003D, w);
    }
    for (int i = 0; i < 16; ++i) Record(g, 0x00E0, QByteArray(20, '\0'));
    for (int i = 0; i < sheets.size(); ++i) {
      QByteArray b;
      Put32(b, offsets.value(i));
      b.append(char(states.value(i)));
      b.append('\0');
      const QByteArray name = QStringLiteral("Sheet%1").arg(i + 1).toLatin1();
      b.append(char(name.size()));
      b.append('\0');
      b += name;
      Record(g, 0x0085, b);
    }
    QByteArray t;
    Put32(t, quint32(sst.size()));
    Put32(t, quint32(sst.size()));
    for (const QString& str : sst) {
      Put16(t, int(str.size()));
      t.append(char(1));  // UTF-16
      for (QChar ch : str) Put16(t, ch.unicode());
    }
    Record(g, 0x00FC, t);
    Record(g, 0x000A, {});
    return g;
  };
  const int globalSize = int(globals(QList<quint32>(sheets.size(), 0)).size());
  QList<quint32> offsets;
  quint32 at = quint32(globalSize);
  for (const QByteArray& s : sheetStreams) {
    offsets << at;
    at += quint32(s.size());
  }
  QByteArray stream = globals(offsets);
  for (const QByteArray& s : sheetStreams) stream += s;
  const quint32 endOfChain = 0xFFFFFFFE, freeSect = 0xFFFFFFFF, fatSect = 0xFFFFFFFD;
  quint32 streamSize = 0, miniSectors = 0;
  if (shortStream) {
    streamSize = quint32(stream.size());
    if (streamSize >= 4096) return {};
    stream.append(QByteArray((64 - stream.size() % 64) % 64, '\0'));
    miniSectors = quint32(stream.size() / 64);
  } else if (stream.size() < 4096) {
    // At least the mini-stream cutoff, so the stream lives in ordinary sectors.
    stream.append(QByteArray(4096 - stream.size(), '\0'));
  }
  if (!shortStream) streamSize = quint32(stream.size());
  const quint32 rootSize = quint32(stream.size());
  stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
  const int streamSectors = int(stream.size() / 512);
  // Sectors: 0 the allocation table, 1 the directory, 2 the short sectors' table, 3... the data.
  QByteArray miniFat;
  for (quint32 i = 0; i < miniSectors; ++i) Put32(miniFat, i + 1 < miniSectors ? i + 1 : endOfChain);
  while (miniFat.size() < 512) Put32(miniFat, freeSect);

  QByteArray header;
  header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header += QByteArray(16, '\0');
  Put16(header, 0x003E);
  Put16(header, 0x0003);
  Put16(header, 0xFFFE);
  Put16(header, 9);
  Put16(header, 6);
  header += QByteArray(6, '\0');
  Put32(header, 0);  // directory sectors (version 3)
  Put32(header, 1);  // FAT sectors
  Put32(header, 1);  // first directory sector
  Put32(header, 0);
  Put32(header, 4096);
  Put32(header, shortStream ? 2 : endOfChain);  // the short sectors' table
  Put32(header, shortStream ? 1 : 0);
  Put32(header, endOfChain);
  Put32(header, 0);
  Put32(header, 0);  // DIFAT[0]: the FAT is sector 0
  for (int i = 1; i < 109; ++i) Put32(header, freeSect);

  QByteArray fat;
  Put32(fat, fatSect);
  Put32(fat, endOfChain);
  Put32(fat, shortStream ? endOfChain : freeSect);
  for (int i = 0; i < streamSectors; ++i) Put32(fat, i + 1 < streamSectors ? quint32(3 + i + 1) : endOfChain);
  while (fat.size() < 512) Put32(fat, freeSect);

  auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
    QByteArray e;
    for (QChar ch : name) Put16(e, ch.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    Put16(e, name.isEmpty() ? 0 : int((name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(1));
    Put32(e, 0xFFFFFFFF);
    Put32(e, 0xFFFFFFFF);
    Put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
  };
  QByteArray dir = shortStream ? entry(QStringLiteral("Root Entry"), 5, 1, 3, rootSize)
                               : entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
  dir += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, shortStream ? 0 : 3, streamSize);
  dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
  dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
  return header + fat + dir + miniFat + stream;
}

// Two sheets: the mark sheet's columns with a gap at C1, then one the reader leaves alone.
QByteArray ExampleXls() {
  const QList<XlsCell> first{{0, 0, QStringLiteral("Code")}, {0, 1, QStringLiteral("SeqNo")}, {0, 3, QStringLiteral("Mark")},
                             {1, 0, QStringLiteral("A001")}, {1, 1, 1.0}, {1, 2, QString::fromUtf8("陈大文")},
                             {1, 3, 55.5}, {2, 0, QStringLiteral("A002")}, {2, 1, 2.0}};
  const QList<XlsCell> second{{0, 0, QStringLiteral("not read")}};
  return XlsFile({first, second});
}

QString ErrorOf(const QString& path) {
  try {
    XlsxReader::ReadFile(path);
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
  return {};
}

}  // namespace

class TestXlsxReader : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }
  static QString fixture_(const QString& name) { return qvtest::SourceDir() + QStringLiteral("/tests/platform/xlsx/fixtures/") + name; }
  bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }

  // The sheet the mark export writes, through the program's workbook writer.
  QString writeMarkSheet() {
    const QString path = file(QStringLiteral("1ACH01-20051.xlsx"));
    XlsxWriter w;
    w.Open(path, QStringLiteral("1ACH01-20051"));
    const QStringList names{"TITLE", "SEQNO", "CODE", "CNAME", "Mark", "GRADE", "MARKS"};
    for (int c = 0; c < names.size(); ++c) w.WriteString(0, c, names[c]);
    struct Row {
      int seq;
      const char* code;
      const char* cname;
      const char* mark;
      const char* grade;
      double marks;
    };
    const Row rows[] = {{1, "A001", "陈大文", "55.5", "", 55.5}, {2, "A002", "Say \"hi\", o'k", "TH", "B", -1},
                        {3, "A003", "", "", "", 0}};
    int r = 1;
    for (const Row& row : rows) {
      w.WriteString(r, 0, QStringLiteral("1ACH01-20051"));
      w.WriteNumber(r, 1, row.seq);
      w.WriteString(r, 2, QLatin1String(row.code));
      w.WriteString(r, 3, QString::fromUtf8(row.cname));
      w.WriteString(r, 4, QLatin1String(row.mark));
      w.WriteString(r, 5, QLatin1String(row.grade));
      if (row.seq != 3) w.WriteNumber(r, 6, row.marks);
      ++r;
    }
    w.WriteBoolean(r, 0, true);
    w.AddSheet(QStringLiteral("Other"));
    w.WriteString(0, 0, QStringLiteral("not read"));
    w.Close();
    return path;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Every cell of the writer's workbook comes back: shared strings (the title repeats), Chinese
  // text and quotes, numbers in their shortest form, empty cells, a Boolean; names by any case;
  // the second sheet is not read.
  void workbookRoundTrip() {
    const SheetTable t = XlsxReader::ReadFile(writeMarkSheet());
    QCOMPARE(t.Columns, (QStringList{"TITLE", "SEQNO", "CODE", "CNAME", "Mark", "GRADE", "MARKS"}));
    QCOMPARE(t.RowCount(), 4);
    QCOMPARE(t.Rows[0], (QStringList{"1ACH01-20051", "1", "A001", QString::fromUtf8("陈大文"), "55.5", "", "55.5"}));
    QCOMPARE(t.Rows[1], (QStringList{"1ACH01-20051", "2", "A002", "Say \"hi\", o'k", "TH", "B", "-1"}));
    QCOMPARE(t.Rows[2], (QStringList{"1ACH01-20051", "3", "A003", "", "", "", ""}));
    QCOMPARE(t.Rows[3].first(), QStringLiteral("TRUE"));
    QCOMPARE(t.Value(1, QStringLiteral("code")), QStringLiteral("A002"));
    QCOMPARE(t.Value(1, QStringLiteral("SeqNo")), QStringLiteral("2"));
    QCOMPARE(t.Value(0, QStringLiteral("Nothing")), QString());
    QCOMPARE(t.Column(QStringLiteral("mark")), 4);
  }

  // A package of another writer: the sheet found through the workbook's relation (an absolute
  // target), rich-text shared strings without their phonetic runs, inline strings, cells without
  // a reference following the one before, gaps, blank rows left out, cells right of the last
  // name dropped; the export's ".xls" name on a workbook of the new kind reads all the same.
  void packageOfAnotherWriter() {
    const QString path = file(QStringLiteral("other.xls"));
    QVERIFY(WriteZip(path, Package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                   "<c r=\"C1\" t=\"inlineStr\"><is><t>Mark</t></is></c></row>"
                                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>B</t></r><r><t>7</t></r></is></c>"
                                   "<c r=\"C2\"><v>4.5E1</v></c><c r=\"E2\" t=\"str\"><f>X</f><v>far</v></c></row>"
                                   "<row r=\"4\"><c r=\"A4\" t=\"s\"/></row>"
                                   "<row><c t=\"b\"><v>0</v></c><c><v>3</v></c><c t=\"e\"><v>#N/A</v></c></row>")));
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Columns, (QStringList{"Code", "Name", "Mark"}));
    QCOMPARE(t.RowCount(), 2);
    QCOMPARE(t.Rows[0], (QStringList{"B7", "", "45"}));
    QCOMPARE(t.Rows[1], (QStringList{"FALSE", "3", "#N/A"}));
  }

  // An Excel 97-2003 workbook: its first sheet only, texts (Chinese too) and numbers, gaps empty.
  void excel97Workbook() {
    const QString path = file(QStringLiteral("sheet.xls"));
    QVERIFY(writeFile(path, ExampleXls()));
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Columns, (QStringList{"Code", "SeqNo", "", "Mark"}));
    QCOMPARE(t.RowCount(), 2);
    QCOMPARE(t.Rows[0], (QStringList{"A001", "1", QString::fromUtf8("陈大文"), "55.5"}));
    QCOMPARE(t.Rows[1], (QStringList{"A002", "2", "", ""}));
  }

  // The export's CSV: an unquoted header, text in quotes with commas, doubled quotes and line
  // breaks inside, numbers bare, CR LF line ends and three empty columns at every line's end.
  void csvOfTheExport() {
    const QString path = file(QStringLiteral("sheet.csv"));
    QVERIFY(writeFile(path, QString::fromUtf8("\xEF\xBB\xBFTITLE,SEQNO,CODE,NAME,Mark\r\n"
                                              "\"1ACH01-20051\",1,\"A001\",\"Tan, Ah \"\"Kow\"\"\",\"55\",\"\",\"\",\"\"\r\n"
                                              "\"1ACH01-20051\",2,\"A002\",\"陈\r\n大文\",\"\",\"\",\"\",\"\"\r\n"
                                              "\r\n"
                                              "\"1ACH01-20051\",3,\"A003\"")
                                .toUtf8()));
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Columns, (QStringList{"TITLE", "SEQNO", "CODE", "NAME", "Mark"}));
    QCOMPARE(t.RowCount(), 3);
    QCOMPARE(t.Rows[0], (QStringList{"1ACH01-20051", "1", "A001", "Tan, Ah \"Kow\"", "55"}));
    QCOMPARE(t.Rows[1], (QStringList{"1ACH01-20051", "2", "A002", QString::fromUtf8("陈\r\n大文"), ""}));
    QCOMPARE(t.Rows[2], (QStringList{"1ACH01-20051", "3", "A003", "", ""}));
  }

  // Files that cannot be read: each refused with a message that names the file.
  void damagedFilesAreRefused_data() {
    QTest::addColumn<QString>("name");
    // "truncate" / "corrupt": the writer's workbook cut or spoilt; "zip:..." a package lacking a
    // part or with a spoilt one; "xls:truncate" the Excel 97-2003 example cut short.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    QTest::newRow("truncated workbook") << "cut.xlsx" << QByteArray("truncate") << "not a readable workbook";
    QTest::newRow("spoilt compressed data") << "bad.xlsx" << QByteArray("corrupt") << "not a readable workbook";
    QTest::newRow("text named .xlsx") << "text.xlsx" << QByteArray("Code,Name\r\n") << "not an Excel workbook";
    QTest::newRow("empty .xlsx") << "empty.xlsx" << QByteArray() << "the file is empty";
    QTest::newRow("zip without workbook") << "nobook.xlsx" << QByteArray("zip:nobook") << "holds no workbook";
    QTest::newRow("sheet missing") << "nosheet.xlsx" << QByteArray("zip:nosheet") << "the part";
    QTest::newRow("bad shared string") << "sst.xlsx" << QByteArray("zip:sst") << "shared string 9";
    QTest::newRow("broken sheet xml") << "xml.xlsx" << QByteArray("zip:xml") << "data.xml";
    QTest::newRow("bad cell reference") << "ref.xlsx" << QByteArray("zip:ref") << "bad cell reference";
    QTest::newRow("garbage .xls") << "junk.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 junk", 13)
                                  << "Excel 97-2003";
    QTest::newRow("truncated .xls") << "cut.xls" << QByteArray("xls:truncate") << "Excel 97-2003";
    QTest::newRow("password-protected .xls") << "locked.xls" << QByteArray("xls:password") << "protected with a password";
    QTest::newRow("Excel 5.0 workbook stream") << "old.xls" << QByteArray("xls:book") << "Excel 5.0/95 format";
    QTest::newRow("older workbook records") << "biff5.xls" << QByteArray("xls:biff5") << "older than Excel 97-2003";
    QTest::newRow("unterminated quote") << "open.csv" << QByteArray("Code\r\n\"A001\r\n") << "does not end";
    QTest::newRow("quote left open in row 3") << "open3.csv" << QByteArray("Code\r\nA1\r\n\"A2\r\nA3\r\n")
                                              << "a value opened with a double quote in row 3 does not end";
    QTest::newRow("binary csv") << "bin.csv" << QByteArray("Code\0\1\2", 7) << "byte 5 is a NUL byte, which no text holds";
    QTest::newRow("missing file") << "absent.xlsx" << QByteArray("none") << "Cannot open";
  }
  void damagedFilesAreRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = file(name);
    if (bytes == "truncate" || bytes == "corrupt") {
      QFile src(writeMarkSheet());
      QVERIFY(src.open(QIODevice::ReadOnly));
      QByteArray whole = src.readAll();
      if (bytes == "truncate") {
        whole.truncate(whole.size() / 2);
      } else {
        // Spoil the deflated bytes of every entry, not the headers: the reader meets them in
        // the first part it inflates.
        for (qsizetype i = 0; (i = whole.indexOf("PK\x03\x04", i)) >= 0; i += 4) {
          const int nameLen = uchar(whole[i + 26]) | uchar(whole[i + 27]) << 8;
          const int extraLen = uchar(whole[i + 28]) | uchar(whole[i + 29]) << 8;
          const qsizetype data = i + 30 + nameLen + extraLen;
          for (int k = 2; k < 12 && data + k < whole.size(); ++k) whole[data + k] = char(whole[data + k] ^ 0x5A);
        }
      }
      QVERIFY(writeFile(path, whole));
    } else if (bytes.startsWith("zip:")) {
      auto parts = Package("<row><c t=\"s\"><v>0</v></c></row><row><c t=\"s\"><v>1</v></c></row>");
      if (bytes == "zip:nobook") parts.erase("xl/workbook.xml");
      if (bytes == "zip:nosheet") parts.erase("xl/worksheets/data.xml");
      if (bytes == "zip:sst") parts["xl/worksheets/data.xml"] = Sheet("<row><c t=\"s\"><v>9</v></c></row>");
      if (bytes == "zip:xml") parts["xl/worksheets/data.xml"] = Sheet("<row><c><v>1</v></row>");
      if (bytes == "zip:ref") parts["xl/worksheets/data.xml"] = Sheet("<row><c r=\"ZZZZ1\"><v>1</v></c></row>");
      QVERIFY(WriteZip(path, parts));
    } else if (bytes == "xls:truncate") {
      const QByteArray whole = ExampleXls();
      QVERIFY(writeFile(path, whole.left(512 * 4 + 300)));  // the stream cut inside its first sector
    } else if (bytes.startsWith("xls:")) {
      // The example changed where it matters: the record after the workbook's first (its code
      // page, 6 bytes) made the one saying it is encrypted; the stream named as Excel 5.0 named
      // it; the first record's version made Excel 5.0's.
      QByteArray whole = ExampleXls();
      const qsizetype stream = 512 * 4, directory = 512 * 2 + 128;
      QVERIFY(whole.mid(stream + 20, 2) == QByteArray("\x42\x00", 2));
      if (bytes == "xls:password") whole.replace(stream + 20, 6, QByteArray("\x2F\x00\x02\x00\x00\x00", 6));
      if (bytes == "xls:book") {
        whole.replace(directory, 18, QByteArray("B\0o\0o\0k\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 18));
        whole[directory + 64] = 10;
      }
      if (bytes == "xls:biff5") whole[stream + 5] = 0x05;
      QVERIFY(writeFile(path, whole));
    } else if (bytes != "none") {
      QVERIFY(writeFile(path, bytes));
    }
    const QString message = ErrorOf(path);
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY2(message.contains(name), qPrintable(message));
  }

  // Rows are kept as the cells they hold: cells far right of the last column name (column XFD,
  // the last a workbook has) are dropped as they are read, never padded to.
  void sparseRowsKeepTheirCells() {
    const QString path = file(QStringLiteral("sparse.xlsx"));
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>Mark</t></is></c></row>";
    for (int r = 2; r <= 201; ++r)
      rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"XFD%1\"><v>9</v></c></row>").arg(r).toUtf8();
    QVERIFY(WriteZip(path, Package(rows)));
    QVERIFY(QFileInfo(path).size() < 8 * 1024);
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Columns, (QStringList{"Code", "", "Mark"}));
    QCOMPARE(t.RowCount(), 200);
    QCOMPARE(t.Rows[0], (QStringList{"2", "", ""}));
    QCOMPARE(t.Rows[199], (QStringList{"201", "", ""}));
  }

  // Sheets beyond what a mark sheet can hold are refused as they are read, with a message naming
  // the file and what is too much: a first row naming a column past the limit, more cells under
  // the names than the limit, a cell longer than a workbook cell; workbook and CSV alike.
  void sheetsBeyondAMarkSheetRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // "zip:..." a crafted package, else the file's bytes
    QTest::addColumn<QString>("says");
    QTest::newRow("a name in column XFD") << "wide.xlsx" << QByteArray("zip:wide") << "more than 256 columns";
    QTest::newRow("too many cells") << "cells.xlsx" << QByteArray("zip:cells") << "more than 1000000 cells";
    QTest::newRow("too long a cell") << "long.xlsx" << QByteArray("zip:long") << "more than 32767 characters";
    QByteArray wideCsv = "Code";
    for (int i = 0; i < 300; ++i) wideCsv += ",C" + QByteArray::number(i);
    QTest::newRow("CSV: 301 names") << "wide.csv" << wideCsv + "\r\nA1\r\n" << "more than 256 columns";
    QTest::newRow("CSV: too long a cell") << "long.csv" << "Code,Name\r\nA1,\"" + QByteArray(40000, 'x') + "\"\r\n"
                                          << "more than 32767 characters";
    QByteArray manyCsv = "C0";
    for (int i = 1; i < 256; ++i) manyCsv += ",C" + QByteArray::number(i);
    manyCsv += "\r\n";
    for (int r = 0; r < 4000; ++r) manyCsv += "1\r\n";
    QTest::newRow("CSV: too many cells") << "cells.csv" << manyCsv << "more than 1000000 cells";
  }
  void sheetsBeyondAMarkSheetRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = file(name);
    if (bytes == "zip:wide") {
      QVERIFY(WriteZip(path, Package("<row><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c>"
                                     "<c r=\"XFD1\" t=\"inlineStr\"><is><t>Far</t></is></c></row>"
                                     "<row><c r=\"A2\"><v>1</v></c></row>")));
    } else if (bytes == "zip:cells") {
      QByteArray rows = "<row><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c>"
                        "<c r=\"IV1\" t=\"inlineStr\"><is><t>Last</t></is></c></row>";
      for (int r = 2; r <= 4000; ++r) rows += "<row><c><v>1</v></c></row>";
      QVERIFY(WriteZip(path, Package(rows)));
    } else if (bytes == "zip:long") {
      QVERIFY(WriteZip(path, Package("<row><c t=\"inlineStr\"><is><t>Code</t></is></c></row><row><c t=\"inlineStr\"><is><t>" +
                                     QByteArray(40000, 'x') + "</t></is></c></row>")));
    } else {
      QVERIFY(writeFile(path, bytes));
    }
    QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
    const QString message = ErrorOf(path);
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY2(message.contains(name), qPrintable(message));
  }

  // Only the columns asked for are kept, in the sheet's order, each name read from its first
  // column; the others are not in the table.
  void keptColumnsOnly() {
    const SheetTable t = XlsxReader::ReadFile(writeMarkSheet(), {QStringLiteral("mark"), QStringLiteral("Code"),
                                                                 QStringLiteral("Absent")});
    QCOMPARE(t.Columns, (QStringList{"CODE", "Mark"}));
    QCOMPARE(t.RowCount(), 3);  // the fourth holds only a title
    QCOMPARE(t.Rows[0], (QStringList{"A001", "55.5"}));
    QCOMPARE(t.Value(1, QStringLiteral("MARK")), QStringLiteral("TH"));
    const QString csv = file(QStringLiteral("kept.csv"));
    QVERIFY(writeFile(csv, "Code,Name,Code,Mark\r\nA1,Ali,X,50\r\n,Abu,,\r\n"));
    const SheetTable c = XlsxReader::ReadFile(csv, {QStringLiteral("Code"), QStringLiteral("Mark")});
    QCOMPARE(c.Columns, (QStringList{"Code", "Mark"}));
    QCOMPARE(c.Rows, (QList<QStringList>{{"A1", "50"}}));  // a row empty under the kept names is left out
  }

  // What a file claims beyond its named columns costs no memory: millions of empty cells after
  // the names, or in a record, quoted or bare, in a CSV file or a workbook's row. The peak of the
  // process while it reads stays far below what holding those cells would take (24 bytes and up
  // a cell: some 240 MB for the ten million of the first file).
  void claimedCellsCostNoMemory_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::newRow("CSV: commas after the names") << "commas.csv" << "Title,Code,SeqNo,Mark" + QByteArray(10'000'000, ',') + "\r\n1AX-20261,A1,1,5\r\n" << 1;
    QByteArray quoted = "Title,Code,SeqNo,Mark\r\n1AX-20261,A1,1,5";
    for (int i = 0; i < 5'000'000; ++i) quoted += ",\"\"";
    QTest::newRow("CSV: empty quoted cells in a record") << "quoted.csv" << quoted + "\r\n" << 1;
    QByteArray repeated = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c></row><row r=\"2\">";
    for (int i = 0; i < 2'000'000; ++i) repeated += "<c r=\"B2\"/>";
    QTest::newRow("workbook: one cell repeated in a row") << "repeated.xlsx" << "zip:" + repeated + "<c r=\"A2\"><v>7</v></c></row>" << 1;
  }
  void claimedCellsCostNoMemory() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    const QString path = file(name);
    if (bytes.startsWith("zip:")) QVERIFY(WriteZip(path, Package(bytes.mid(4))));
    else QVERIFY(writeFile(path, bytes));
    bytes.clear();
    bytes.squeeze();
    const qint64 before = PeakKb(true);
    const SheetTable t = XlsxReader::ReadFile(path, {QStringLiteral("Title"), QStringLiteral("Code"), QStringLiteral("Mark")});
    const qint64 grown = (PeakKb(false) - before) / 1024;
    QCOMPARE(t.RowCount(), rows);
    QVERIFY2(grown < 120, qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown)));
  }

  // A part larger than the bound is refused before it is inflated whole, however small it is
  // packed.
  void oversizedPartIsRefused() {
    const QString path = file(QStringLiteral("huge.xlsx"));
    auto parts = Package(QByteArray(XlsxReader::MaxPartSize + 1, ' '));
    QVERIFY(WriteZip(path, parts));
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    const QString message = ErrorOf(path);
    QVERIFY2(message.contains(QStringLiteral("too large")), qPrintable(message));
  }
  // The sheet read is the one the workbook opens on when it is visible, else the first visible
  // one; a workbook whose every sheet is hidden is refused, saying so.
  void sheetShownIsRead_data() {
    QTest::addColumn<QByteArray>("sheets");  // the <sheets> of the workbook
    QTest::addColumn<QByteArray>("views");   // its <bookViews>
    QTest::addColumn<QString>("read");       // the sheet read, or what the refusal says
    const QByteArray hidden = "<sheet name=\"Old\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>";
    const QByteArray veryHidden = "<sheet name=\"Old\" sheetId=\"1\" state=\"veryHidden\" r:id=\"rId1\"/>";
    const QByteArray shown = "<sheet name=\"Marks\" sheetId=\"2\" r:id=\"rId2\"/>";
    const QByteArray third = "<sheet name=\"Notes\" sheetId=\"3\" state=\"visible\" r:id=\"rId3\"/>";
    QTest::newRow("hidden first, second active") << hidden + shown << QByteArray("<workbookView activeTab=\"1\"/>") << "Marks";
    QTest::newRow("very hidden first, no view") << veryHidden + shown << QByteArray() << "Marks";
    QTest::newRow("hidden first, hidden active") << hidden + shown << QByteArray("<workbookView activeTab=\"0\"/>") << "Marks";
    QTest::newRow("third active") << hidden + shown + third << QByteArray("<workbookView activeTab=\"2\"/>") << "Notes";
    QTest::newRow("every sheet hidden") << hidden << QByteArray("<workbookView/>") << "every sheet of the workbook is hidden";
  }
  void sheetShownIsRead() {
    QFETCH(QByteArray, sheets);
    QFETCH(QByteArray, views);
    QFETCH(QString, read);
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::map<QString, QByteArray> parts;
    for (int i = 1; i <= 3; ++i) {
      const QByteArray n = QByteArray::number(i);
      rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/worksheet\" Target=\"worksheets/s" + n + ".xml\"/>";
      parts["xl/worksheets/s" + QString::number(i) + ".xml"] =
          Sheet("<row><c t=\"inlineStr\"><is><t>Code</t></is></c></row><row><c t=\"inlineStr\"><is><t>sheet " + n +
                "</t></is></c></row>");
    }
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    parts["xl/workbook.xml"] = "<workbook " + ns + "><bookViews>" + views + "</bookViews><sheets>" + sheets + "</sheets></workbook>";
    const QString path = file(QStringLiteral("views%1.xlsx").arg(QTest::currentDataTag()).remove(u' ').remove(u','));
    QVERIFY(WriteZip(path, parts));
    if (read.contains(u' ')) {
      const QString message = ErrorOf(path);
      QVERIFY2(message.contains(read) && message.contains(QFileInfo(path).fileName()), qPrintable(message));
      return;
    }
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Sheet, read);
    QCOMPARE(t.Rows, QList<QStringList>{{read == QLatin1StringView("Marks") ? "sheet 2" : "sheet 3"}});
  }

  // A formula's result is its value; a formula stored without one (no value, or an empty one
  // where only a text may be empty) comes back as "=" and its formula and is listed, never as
  // an empty cell. Rows keep the numbers the sheet gives them and columns their places.
  void formulasWithoutResults() {
    const QString path = file(QStringLiteral("formulas.xlsx"));
    QVERIFY(WriteZip(path, Package("<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>Code</t></is></c>"
                                   "<c r=\"C3\" t=\"inlineStr\"><is><t>Mark</t></is></c>"
                                   "<c r=\"D3\" t=\"inlineStr\"><is><t>Grade</t></is></c></row>"
                                   "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>A1</t></is></c><c r=\"C5\"><f>70+5</f></c>"
                                   "<c r=\"D5\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                                   "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>A2</t></is></c><c r=\"C6\"><f>C5-27</f><v>48</v></c>"
                                   "<c r=\"D6\"><f>SUM(1,2)</f><v></v></c></row>")));
    const SheetTable t = XlsxReader::ReadFile(path, {QStringLiteral("Code"), QStringLiteral("Mark"), QStringLiteral("Grade")});
    QCOMPARE(t.Columns, (QStringList{"Code", "Mark", "Grade"}));
    QCOMPARE(t.Rows, (QList<QStringList>{{"A1", "=70+5", ""}, {"A2", "48", "=SUM(1,2)"}}));
    QCOMPARE(t.NoResult, (QSet<std::pair<int, int>>{{0, 1}, {1, 2}}));
    QCOMPARE(t.RowNumbers, (QList<int>{5, 6}));
    QCOMPARE(t.ColumnNumbers, (QList<int>{1, 2, 3}));
    QCOMPARE(t.ColumnLetters(t.ColumnNumbers[2]), QStringLiteral("D"));
    QCOMPARE(t.ColumnLetters(27), QStringLiteral("AB"));
    QCOMPARE(t.Sheet, QStringLiteral("Marks"));
  }

  // An Excel 97-2003 workbook as a spreadsheet program saves it is read from the sheet it shows,
  // as a workbook of the newer kind: never a hidden or very hidden one, the active sheet when it
  // is visible, else the first visible one.
  void excel97SheetShownIsRead_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::newRow("hidden first, second active") << "hidden_first.xls" << "Marks" << "sheet 2";
    QTest::newRow("very hidden first, second active") << "very_hidden_first.xls" << "Marks" << "sheet 2";
    QTest::newRow("visible first, second active") << "second_active.xls" << "Marks" << "sheet 2";
    QTest::newRow("hidden first, third active") << "third_active.xls" << "Notes" << "sheet 3";
  }
  void excel97SheetShownIsRead() {
    QFETCH(QString, fixture);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    const SheetTable t = XlsxReader::ReadFile(fixture_(fixture));
    QCOMPARE(t.Sheet, sheet);
    QCOMPARE(t.Rows, QList<QStringList>{{cell}});
  }

  // Sheet states and windows a spreadsheet program may write but the one that made the fixtures
  // does not: a very hidden sheet, a hidden sheet the window opens on, no window at all, a window
  // on a tab there is not, every sheet hidden; and a workbook small enough to live in the compound
  // file's short sectors.
  void excel97SheetStates_data() {
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("shortStream");
    QTest::addColumn<QString>("read");  // the sheet read, or what the refusal says
    QTest::newRow("very hidden first") << QList<int>{2, 0} << 0 << false << "Sheet2";
    QTest::newRow("very hidden first, no window") << QList<int>{2, 0} << -1 << false << "Sheet2";
    QTest::newRow("hidden second active") << QList<int>{0, 1} << 1 << false << "Sheet1";
    QTest::newRow("active tab beyond the sheets") << QList<int>{1, 0} << 7 << false << "Sheet2";
    QTest::newRow("every sheet hidden") << QList<int>{1, 2} << 0 << false << "every sheet of the workbook is hidden";
    QTest::newRow("short stream, very hidden first") << QList<int>{2, 0} << 0 << true << "Sheet2";
    QTest::newRow("short stream, second active") << QList<int>{0, 0} << 1 << true << "Sheet2";
  }
  void excel97SheetStates() {
    QFETCH(QList<int>, states);
    QFETCH(int, active);
    QFETCH(bool, shortStream);
    QFETCH(QString, read);
    const QString path = file(QStringLiteral("states.xls"));
    const QByteArray bytes = XlsFile({{{0, 0, QStringLiteral("Code")}, {1, 0, QStringLiteral("sheet 1")}},
                                      {{0, 0, QStringLiteral("Code")}, {1, 0, QStringLiteral("sheet 2")}}},
                                     states, active, shortStream);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(writeFile(path, bytes));
    if (read.contains(u' ')) {
      const QString message = ErrorOf(path);
      QVERIFY2(message.contains(read) && message.contains(QStringLiteral("states.xls")), qPrintable(message));
      return;
    }
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Sheet, read);
    QCOMPARE(t.Rows, QList<QStringList>{{read == QLatin1StringView("Sheet1") ? "sheet 1" : "sheet 2"}});
  }

  // An Excel 97-2003 formula left for the spreadsheet to reckon (an empty text with the flag
  // asking for it, a text result without the record holding the text) is listed as without its
  // result, never an empty cell; a number beside it is read.
  void excel97FormulasWithoutResults() {
    const QString path = file(QStringLiteral("unreckoned.xls"));
    QVERIFY(writeFile(path, XlsFile({{{0, 0, QStringLiteral("Code")}, {0, 1, QStringLiteral("Mark")},
                                      {1, 0, QStringLiteral("A1")}, {1, 1, QByteArray("nothing")},
                                      {2, 0, QStringLiteral("A2")}, {2, 1, QByteArray("no text")},
                                      {3, 0, QStringLiteral("A3")}, {3, 1, 55.0}}})));
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Rows, (QList<QStringList>{{"A1", "=(formula)"}, {"A2", "=(formula)"}, {"A3", "55"}}));
    QCOMPARE(t.NoResult, (QSet<std::pair<int, int>>{{0, 1}, {1, 1}}));
  }

  // The stored result of an Excel 97-2003 formula is its value, whatever its kind: a number, a
  // text (in the record after it, a long one and Chinese ones too), a Boolean, an error, an empty
  // text.
  void excel97FormulaResults() {
    const SheetTable t = XlsxReader::ReadFile(fixture_(QStringLiteral("formula_results.xls")));
    QCOMPARE(t.Columns, (QStringList{"Code", "Mark", "Grade"}));
    QCOMPARE(t.Rows, (QList<QStringList>{{"A1", "75", "B"},
                                         {"A2", "37.5", "TRUE"},
                                         {"A3", "#DIV/0!", ""},
                                         {"A4", QString(300, u'x'), QString::fromUtf8("陈大文")}}));
    QVERIFY(t.NoResult.isEmpty());
    QVERIFY(t.Dates.isEmpty());
  }

  // A number whose cell has a date or time format is read as its number and as the spreadsheet
  // shows it, the same in both kinds of workbook (the built-in short date, dd/mm/yyyy, a time, a
  // date with a time in a locale's format, the day a spreadsheet counts in 1900); other formats
  // (an amount, a number followed by a quoted text holding "d") show no date.
  void numberFormatsReadAlike_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("xls") << "number_formats.xls";
    QTest::newRow("xlsx") << "number_formats.xlsx";
  }
  void numberFormatsReadAlike() {
    QFETCH(QString, fixture);
    const SheetTable t = XlsxReader::ReadFile(fixture_(fixture));
    QCOMPARE(t.Rows, (QList<QStringList>{{"date", "65"},
                                         {"ddmmyyyy", "46095"},
                                         {"time", "0.5"},
                                         {"amount", "1234.5"},
                                         {"datetime", "46095.75"},
                                         {"days", "3"},
                                         {"general", "45.5"},
                                         {"leap", "60"},
                                         {"march", "61"}}));
    const QHash<std::pair<int, int>, QString> shown{{{0, 1}, "05/03/1900"}, {{1, 1}, "14/03/2026"},
                                                    {{2, 1}, "12:00"},      {{4, 1}, "14/03/2026 18:00"},
                                                    {{7, 1}, "29/02/1900"}, {{8, 1}, "01/03/1900"}};
    QCOMPARE(t.Dates, shown);
  }

  // A date an .xlsx cell holds as such (its ISO text) reads as a number with a date format does.
  void isoDateCellsReadAsDates() {
    const QString path = file(QStringLiteral("isodates.xlsx"));
    QVERIFY(WriteZip(path, Package("<row><c t=\"inlineStr\"><is><t>Code</t></is></c><c t=\"inlineStr\"><is><t>Mark</t></is></c></row>"
                                   "<row><c t=\"inlineStr\"><is><t>A1</t></is></c><c t=\"d\"><v>2026-03-14T00:00:00</v></c></row>"
                                   "<row><c t=\"inlineStr\"><is><t>A2</t></is></c><c t=\"d\"><v>1900-03-05T06:30:00</v></c></row>")));
    const SheetTable t = XlsxReader::ReadFile(path);
    QCOMPARE(t.Rows, (QList<QStringList>{{"A1", "46095"}, {"A2", QString::number(65 + 6.5 / 24, 'g', QLocale::FloatingPointShortest)}}));
    QCOMPARE(t.Dates, (QHash<std::pair<int, int>, QString>{{{0, 1}, "14/03/2026"}, {{1, 1}, "05/03/1900 06:30"}}));
  }

  // A real workbook of several sheets saved as Excel 97-2003, far larger than the compound file's
  // short streams (its texts run over several records, Chinese ones among them), reads cell for
  // cell as the same workbook saved as .xlsx.
  void bigExcel97WorkbookReadsAsItsTwin() {
    const QString xls = fixture_(QStringLiteral("big_book.xls"));
    QVERIFY(QFileInfo(xls).size() > 8 * 1024);
    const SheetTable a = XlsxReader::ReadFile(xls), b = XlsxReader::ReadFile(fixture_(QStringLiteral("big_book.xlsx")));
    QCOMPARE(a.Sheet, QStringLiteral("Marks"));
    QCOMPARE(a.Sheet, b.Sheet);
    QCOMPARE(a.Columns, b.Columns);
    QCOMPARE(a.RowCount(), b.RowCount());
    for (int r = 0; r < a.RowCount(); ++r) QCOMPARE(a.Rows[r], b.Rows[r]);
    QCOMPARE(a.RowNumbers, b.RowNumbers);
    QVERIFY(a.RowCount() > 100);
  }

  // CSV files as spreadsheets save them read alike: UTF-8 with and without its mark,
  // Windows-1252 (any file that is not UTF-8), UTF-16 by its mark; "," or ";" as the row naming
  // the kept columns is split, or as a "sep=" line says; rows above that row passed over. Row
  // numbers are a spreadsheet's.
  void csvAsSpreadsheetsSaveIt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<int>>("rowNumbers");
    const QString text = QString::fromUtf8("Code,Name,Mark\r\nA1,\"JOSÉ O’BRIEN; Jr\",90\r\nA2,Tan,40\r\n");
    QByteArray cp1252 = text.toLatin1();
    cp1252.replace('?', '\x92');
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
      le += char(c.unicode() & 0xFF);
      le += char(c.unicode() >> 8);
      be += char(c.unicode() >> 8);
      be += char(c.unicode() & 0xFF);
    }
    QString semi = text;
    semi.replace(QStringLiteral(",\""), QStringLiteral(";\"")).replace(QStringLiteral("\","), QStringLiteral("\";"));
    semi.replace(QStringLiteral("Code,Name,Mark"), QStringLiteral("Code;Name;Mark")).replace(QStringLiteral("A2,Tan,40"),
                                                                                                QStringLiteral("A2;Tan;40"));
    QString tabs = QString::fromUtf8("Code\tName\tMark\r\nA1\tJOSÉ O’BRIEN; Jr\t90\r\nA2\tTan\t40\r\n");
    QByteArray tabs16("\xFF\xFE");
    for (QChar c : tabs) {
      tabs16 += char(c.unicode() & 0xFF);
      tabs16 += char(c.unicode() >> 8);
    }
    QTest::newRow("tabs") << tabs.toUtf8() << "UTF-8" << "\t" << QList<int>{2, 3};
    QTest::newRow("tabs, a comma in a name") << QString(tabs).replace(u';', u',').toUtf8() << "UTF-8" << "\t" << QList<int>{2, 3};
    QTest::newRow("unicode text (.txt)") << tabs16 << "UTF-16" << "\t" << QList<int>{2, 3};
    QTest::newRow("sep line naming a tab") << "sep=\t\r\n" + tabs.toUtf8() << "UTF-8" << "\t" << QList<int>{2, 3};
    QTest::newRow("utf-8") << text.toUtf8() << "UTF-8" << "," << QList<int>{2, 3};
    QTest::newRow("utf-8 with its mark") << "\xEF\xBB\xBF" + text.toUtf8() << "UTF-8" << "," << QList<int>{2, 3};
    QTest::newRow("windows-1252") << cp1252 << "Windows-1252" << "," << QList<int>{2, 3};
    QTest::newRow("utf-16 le") << le << "UTF-16" << "," << QList<int>{2, 3};
    QTest::newRow("utf-16 be") << be << "UTF-16" << "," << QList<int>{2, 3};
    QTest::newRow("semicolons") << semi.toUtf8() << "UTF-8" << ";" << QList<int>{2, 3};
    QTest::newRow("sep line") << "sep=;\r\n" + semi.toUtf8() << "UTF-8" << ";" << QList<int>{2, 3};
    QTest::newRow("title rows above") << "Marks of 1A;;\r\n\r\n" + semi.toUtf8() << "UTF-8" << ";" << QList<int>{4, 5};
  }
  void csvAsSpreadsheetsSaveIt() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, separator);
    QFETCH(QList<int>, rowNumbers);
    // A spreadsheet's "Unicode text" save ends in .txt.
    const QString path = file(QLatin1StringView(QTest::currentDataTag()).contains(QLatin1StringView(".txt"))
                                  ? QStringLiteral("saved.txt")
                                  : QStringLiteral("saved.csv"));
    QVERIFY(writeFile(path, bytes));
    const SheetTable t = XlsxReader::ReadFile(path, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Mark")});
    QCOMPARE(t.Columns, (QStringList{"Code", "Name", "Mark"}));
    QString name = QString::fromUtf8("JOSÉ O’BRIEN; Jr");
    if (QLatin1StringView(QTest::currentDataTag()).contains(QLatin1StringView("comma"))) name.replace(u';', u',');
    QCOMPARE(t.Rows, (QList<QStringList>{{"A1", name, "90"}, {"A2", "Tan", "40"}}));
    QCOMPARE(t.Encoding, encoding);
    QCOMPARE(QString(t.Separator), separator);
    QCOMPARE(t.RowNumbers, rowNumbers);
  }
};

QV_REGISTER_TEST(TestXlsxReader)
#include "tst_XlsxReader.moc"
