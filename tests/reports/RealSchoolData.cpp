#include "RealSchoolData.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/ReportPdf.h"

namespace reportstest {

namespace {

// The honour remark lines each holder of 4A has (the period "Tahunan" prints them all); A2 none.
const QMap<QString, QStringList>& HolderLines() {
  static const QMap<QString, QStringList> lines{
      {QStringLiteral("A1"), {QStringLiteral("Peringkat Daerah-Pertandingan Catur Antara Sekolah-Johan Keseluruhan"),
                              QStringLiteral("Peringkat Kebangsaan-Kejohanan Bola Sepak Bawah 12 Tahun-Johan Keseluruhan")}},
      {QStringLiteral("A2"), {}},
      // A holder of seven lines: a page may end among them.
      {QStringLiteral("A3"), {QStringLiteral("Peringkat Negeri-Olahraga Murid-Murid Sekolah Rendah-Naib Johan"),
                              QStringLiteral("Peringkat Zon-Pertandingan Bercerita Bahasa Melayu-Johan"),
                              QStringLiteral("Peringkat Daerah-Kuiz Matematik Antara Sekolah-Tempat Ketiga"),
                              QStringLiteral("Peringkat Negeri-Pertandingan Pidato Bahasa Inggeris-Naib Johan"),
                              QStringLiteral("Peringkat Daerah-Kejohanan Catur Bawah 12 Tahun-Johan"),
                              QStringLiteral("Peringkat Zon-Pertandingan Mewarna-Tempat Ketiga"),
                              QStringLiteral("Peringkat Kebangsaan-Pertandingan Sains Muda-Sijil Penyertaan")}},
      {QStringLiteral("A4"), {}},
      {QStringLiteral("A5"), {}},
      {QStringLiteral("A6"), {}},
  };
  return lines;
}

// The layouts whose total rows sum the rows above them.
const QSet<QString>& SummingFolders() {
  static const QSet<QString> folders{QStringLiteral("Reading Habit By Standard (Jauhari)"),
                                     QStringLiteral("Reading Habit By Standard (Rakan Pembaca)"),
                                     QStringLiteral("Nilam 2020 Standard Reading Record"),
                                     QStringLiteral("Nilam 2020 School Reading Record")};
  return folders;
}

bool IsTotalLabel(const QString& text) { return text.trimmed().compare(QStringLiteral("JUMLAH"), Qt::CaseInsensitive) == 0; }

int NumericCells(const qv::report::TextRow& row) {
  int n = 0;
  for (const qv::report::Primitive* p : row.cells) n += p->numeric ? 1 : 0;
  return n;
}

// The remark lines printed under each holder: the lines between his "Honour Remarks" and the
// next holder's particulars. A page that goes on with a holder's lines names him again above them.
QStringList HonourFaults(const qv::report::RenderedReport& out) {
  QStringList faults;
  QMap<QString, QStringList> printed;
  QString holder;
  bool remarks = false;
  for (int page = 0; page < out.pageCount(); ++page) {
    bool named = false;  // a holder's particulars printed on this page
    for (const qv::report::TextRow& row : qv::report::TextRows(out.pages.at(page))) {
      QStringList cells;
      for (const qv::report::Primitive* p : row.cells) cells << p->text;
      const QString line = cells.join(u' ');
      if (line.startsWith(QStringLiteral("Student ID"))) {
        const QString id = cells.value(cells.size() - 1).trimmed();
        // The particulars printed again over the lines that run on: the same holder, same lines.
        if (!(remarks && !named && id == holder)) {
          holder = id;
          printed[holder];
        }
        remarks = false;
        named = true;
        continue;
      }
      if (line.startsWith(QStringLiteral("Honour Remarks"))) {
        remarks = true;
        continue;
      }
      // A remark line (the generated ones name level, competition and achievement with dashes);
      // not the page's heading or number.
      if (remarks && !holder.isEmpty() && line.contains(u'-') && !line.contains(QStringLiteral("Co-Curriculum")) &&
          !line.startsWith(QStringLiteral("Page "))) {
        if (!named) faults << QStringLiteral("page %1: %2's remark lines run on without his particulars").arg(page + 1).arg(holder);
        named = true;  // said once a page
        printed[holder] << line.trimmed();
      }
    }
  }
  for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
    // A holder of two honours prints his lines under each.
    QStringList own = HolderLines().value(it.key());
    QStringList expected;
    for (int n = 0; n < it.value().size() / std::max<qsizetype>(1, own.size()) && !own.isEmpty(); ++n) expected << own;
    if (own.isEmpty() ? !it.value().isEmpty() : it.value() != expected)
      faults << QStringLiteral("honour holder %1 prints '%2', not his own '%3'")
                    .arg(it.key(), it.value().join(QStringLiteral(" | ")), own.join(QStringLiteral(" | ")));
  }
  return faults;
}

// A group that runs on to another page is headed there again: every page with pupil rows has its
// class heading and its column titles above the first of them.
QStringList ContinuedGroupFaults(const qv::report::RenderedReport& out) {
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page) {
    bool heading = false, titles = false;
    for (const qv::report::TextRow& row : qv::report::TextRows(out.pages.at(page))) {
      const QString first = row.cells.first()->text;
      if (first.startsWith(QStringLiteral("Class:"))) heading = true;
      if (first == u"No.") titles = true;
      if (row.cells.size() > 3 && row.cells.first()->numeric && !row.cells.first()->label) {
        if (!heading || !titles) faults << QStringLiteral("page %1: pupil rows without their class heading and column titles").arg(page + 1);
        break;
      }
    }
  }
  return faults;
}

// The lines a pupil has under his row ("Aid: ..."): a page that goes on with them prints his row
// again above them, so that no line is read as another pupil's.
QStringList PupilLinesFaults(const qv::report::RenderedReport& out, const QString& linePrefix) {
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page)
    for (const qv::report::TextRow& row : qv::report::TextRows(out.pages.at(page))) {
      if (row.cells.size() > 3 && row.cells.first()->numeric && !row.cells.first()->label) break;  // a pupil's row
      if (row.cells.first()->text.startsWith(linePrefix)) {
        faults << QStringLiteral("page %1: '%2' lines without their pupil's row above them").arg(page + 1).arg(linePrefix);
        break;
      }
    }
  return faults;
}

// 4B's description, as long as the class table holds, prints whole wherever it prints: in one
// line, or wrapped on to the next.
QStringList ClassDescriptionFaults(const qv::report::RenderedReport& out) {
  static const QString full = QStringLiteral("Empat Bestari Cemerlang Gemilang Terbilang Dinamik");
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page) {
    const auto& items = out.pages.at(page).items;
    for (const qv::report::Primitive& p : items) {
      const qsizetype at = p.text.indexOf(QStringLiteral("Empat Bestari"));
      if (p.kind != qv::report::Primitive::Text || at < 0) continue;
      const QString after = p.text.mid(at).trimmed();
      if (after.startsWith(full)) continue;
      if (full.startsWith(after)) {
        const QString rest = full.mid(after.size()).trimmed();
        const bool wrapped = std::any_of(items.begin(), items.end(), [&rest](const qv::report::Primitive& q) {
          return q.continued && !q.text.trimmed().isEmpty() && rest.startsWith(q.text.trimmed().left(rest.size()));
        });
        if (wrapped) continue;
      }
      faults << QStringLiteral("page %1: the class description prints as '%2'").arg(page + 1).arg(p.text.trimmed());
    }
  }
  faults.removeDuplicates();
  return faults;
}

// A pupil's name prints whole, in one line or wrapped on to the next: the legibility school's
// names end in the pupil's code ("... Al-Haj bin A3", "Murid Empat Cemerlang C20 ... Mokhtar C20"),
// so that a name cut anywhere, by its place or by a work table narrower than the name, shows.
QStringList PupilNameFaults(const qv::report::RenderedReport& out) {
  static const QRegularExpression ending(QStringLiteral("[A-Za-z-]+ ([A-C][0-9]{1,2}T?)\\b"));
  // A pupil not in the register (a new pupil's intake record) keeps the 70-character name itself.
  static const QString whole = QStringLiteral("Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim Shah");
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page) {
    const auto& items = out.pages.at(page).items;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const qv::report::Primitive& p = items[i];
      if (p.kind != qv::report::Primitive::Text || p.continued) continue;
      qsizetype at = p.text.indexOf(QStringLiteral("Nur Aisyah Humaira"));
      if (at < 0) at = p.text.indexOf(QStringLiteral("Murid Empat Cemerlang"));
      if (at < 0) continue;
      QString name = p.text.mid(at);
      for (qsizetype k = i + 1; k < items.size() && items[k].continued; ++k) name += items[k].joint + items[k].text;
      // "Murid Empat Cemerlang C20" holds its code once before the end that shows it whole.
      const int need = name.startsWith(QStringLiteral("Murid")) ? 2 : 1;
      int found = 0;
      for (auto m = ending.globalMatch(name); m.hasNext(); m.next()) ++found;
      if (found < need && !name.startsWith(whole)) faults << QStringLiteral("page %1: a pupil's name prints as '%2'").arg(page + 1).arg(name.trimmed());
    }
  }
  faults.removeDuplicates();
  return faults;
}

// The tests of standard 4 as schools name them, alike but for their number.
const QStringList& TestNames() {
  static const QStringList names{QStringLiteral("PEPERIKSAAN 1"), QStringLiteral("PEPERIKSAAN 2")};
  return names;
}

// The report card heads each test's column with its name: the names of neighbouring columns (or
// the parts they wrap into) stand apart and do not read as one ("PEPERIKS PEPERIKS").
QStringList TestHeadingFaults(const qv::report::RenderedReport& out) {
  QStringList pieces;
  for (const qv::report::RenderedPage& page : out.pages)
    for (const qv::report::Primitive& p : page.items) {
      const QString t = p.text.trimmed();
      if (p.kind == qv::report::Primitive::Text && t.size() > 2 &&
          std::any_of(TestNames().cbegin(), TestNames().cend(), [&t](const QString& n) { return n.contains(t); }))
        pieces << t;
    }
  if (pieces.isEmpty()) return {QStringLiteral("the tests' names are not printed")};
  return qvtest::TextsRunTogether(out, pieces);
}

}  // namespace

QStringList PageFlowFaults(const qv::report::RenderedReport& out, bool everyPagePupils) {
  QStringList faults;
  const auto isPupil = [](const qv::report::Primitive& p) {
    return p.kind == qv::report::Primitive::Text && !p.label &&
           (p.text.startsWith(QStringLiteral("Nur Aisyah Humaira")) || p.text.startsWith(QStringLiteral("Murid Empat Cemerlang")) ||
            p.text.startsWith(QStringLiteral("Muhammad Hafiz Iskandar")));
  };
  const auto isNameTitle = [](const qv::report::Primitive& p) {
    return p.kind == qv::report::Primitive::Text && p.label && (p.text == u"Name" || p.text == u"Student Name");
  };
  // The texts of the data a page prints: what every page prints (the school, the range) is none.
  QVector<QSet<QString>> texts(out.pageCount());
  for (int page = 0; page < out.pageCount(); ++page)
    for (const qv::report::Primitive& p : out.pages.at(page).items)
      if (p.kind == qv::report::Primitive::Text && !p.label && !p.text.trimmed().isEmpty() && !p.text.startsWith(QStringLiteral("Page ")))
        texts[page].insert(p.text.trimmed());
  QSet<QString> everyPage = texts.value(0);
  for (const QSet<QString>& t : texts) everyPage &= t;
  bool titled = false;  // the pupils' rows print under the column titles of their names
  for (int page = 0; page < out.pageCount(); ++page) {
    // A page that prints nothing the page before did not (its headings again, blank lines).
    if (everyPagePupils && page > 0 && (texts[page] - everyPage - texts[page - 1]).isEmpty())
      faults << QStringLiteral("page %1 holds only headings").arg(page + 1);
    int firstPupil = std::numeric_limits<int>::max();
    for (const qv::report::Primitive& p : out.pages.at(page).items)
      if (isPupil(p)) firstPupil = std::min(firstPupil, p.rect.top());
    if (firstPupil == std::numeric_limits<int>::max()) continue;
    const auto& items = out.pages.at(page).items;
    const bool titlesHere =
        std::any_of(items.begin(), items.end(), [&](const qv::report::Primitive& p) { return isNameTitle(p) && p.rect.top() < firstPupil; });
    if (titled && !titlesHere) faults << QStringLiteral("page %1: pupils' rows run on without their column titles").arg(page + 1);
    titled = titled || titlesHere;
  }
  return faults;
}

QStringList SplitRowFaults(const qv::report::RenderedReport& out) {
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page) {
    const auto& items = out.pages.at(page).items;
    for (const qv::report::Primitive& p : items) {
      if (p.kind != qv::report::Primitive::Text || !p.continued) continue;
      // The line above it in the same text: right on top of it (or as many lines higher as the text
      // has empty lines between), in its place and font, of the data as it is (a column's title
      // printed above the rest is no line of it).
      const int lines = int(std::max<qsizetype>(1, p.joint.count(u'\n')));
      const bool begun = std::any_of(items.begin(), items.end(), [&p, lines](const qv::report::Primitive& q) {
        return q.kind == qv::report::Primitive::Text && q.rect.left() == p.rect.left() && q.rect.width() == p.rect.width() &&
               q.rect.top() + lines * q.rect.height() == p.rect.top() && q.font == p.font && q.label == p.label;
      });
      if (!begun) {
        faults << QStringLiteral("page %1 opens with '%2', the end of a text begun on page %3").arg(page + 1).arg(p.text).arg(page);
        break;
      }
    }
  }
  return faults;
}

QStringList CutTexts(const qv::report::RenderedReport& out) {
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page)
    for (const qv::report::Primitive& p : out.pages.at(page).items)
      if (p.kind == qv::report::Primitive::Text && p.cut) faults << QStringLiteral("page %1: '%2' cut short").arg(page + 1).arg(p.text);
  return faults;
}

void SeedRealSchoolData(qvtest::FirstTermSchool& s) {
  // Several holders of each honour, each with his own remark lines, or none.
  s.exec("UPDATE Student SET ExRem = NULL, ExRem1 = NULL, ExRemUd = NULL, ExRem1Ud = NULL WHERE Class = '4A'");
  for (auto it = HolderLines().cbegin(); it != HolderLines().cend(); ++it)
    if (!it.value().isEmpty())
      s.exec("UPDATE Student SET ExRem1 = ? WHERE Code = ?", {it.value().join(u'\n') + u'\n', it.key()});

  // Second-semester tests 4 to 6 of 4A in BM: averages with a fraction (50.83, 66.83 ...).
  for (int test = 4; test <= 6; ++test) {
    s.exec("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2026, ?)", {test});
    for (int p = 1; p <= 6; ++p)
      s.exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('4A', 'BM', 2026, ?, ?, ?, ?, '')",
             {test, p, QStringLiteral("A%1").arg(p), 44 + 8 * p + (test - 4) + (test == 6 ? 0.5 : 0)});
  }

  // Mixed UPSR grades of 4A in the papers standard 4 follows (B1, E, M), one of them empty.
  const char* const grades[6][3] = {{"A", "D", "B+"}, {"B", "A", "C"}, {"D", "", "A"},
                                    {"C", "B", "E"},  {"A", "A", "D"}, {"E", "C", "B"}};
  for (int p = 0; p < 6; ++p)
    s.exec("UPDATE Student SET UPSRB1 = ?, UPSRE = ?, UPSRM = ? WHERE Code = ?",
           {QLatin1String(grades[p][0]), QLatin1String(grades[p][1]), QLatin1String(grades[p][2]), QStringLiteral("A%1").arg(p + 1)});

  // B4 moved from 4B to 4A on 8 December: the copy left in 4B has left on that day.
  const QDate moved(2026, 12, 8);
  s.exec("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, RegDate, OldCode, QDate) "
         "SELECT 'B4T', Name, CName, Class, Sex, SeqNo, GYear, RegDate, Code, ? FROM Student WHERE Code = 'B4'",
         {moved});
  s.exec("UPDATE Student SET Class = '4A', TDate = ?, TfFrom = '4B', SeqNo = 7 WHERE Code = 'B4'", {moved});

  // Reading settings of standards 1 to 4: standard 6's pupils read, but the total of the
  // standards counts only the standards printed.
  s.exec("DELETE FROM NilamDef WHERE Standard > '4'");
  for (const char* standard : {"1", "2", "3", "4"})
    s.exec("UPDATE OR INSERT INTO NilamDef (Standard, CntPage, PageTot, ImpLib, BlwSatfy, QlfyMem) VALUES (?, 0, 0, 0, 0, 0) "
           "MATCHING (Standard)",
           {QLatin1String(standard)});

  // Pupils of 4C with seven aid entries each: a page ends among a pupil's lines.
  for (int a = 1; a <= 7; ++a)
    s.exec("UPDATE OR INSERT INTO SuppTbl (Code, Description) VALUES (?, ?) MATCHING (Code)",
           {QStringLiteral("BT%1").arg(a), QStringLiteral("Bantuan Tambahan Jenis %1").arg(a)});

  // A class of 48 pupils, their BM marks of test 1: a group that runs on to a second page.
  s.exec("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Session) VALUES ('4C', 'Empat Cemerlang', 'T1', '4', 3, 'M')");
  s.exec("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4C', 'BM', 2026, 1)");
  for (int p = 1; p <= 48; ++p) {
    const QString code = QStringLiteral("C%1").arg(p, 2, 10, QLatin1Char('0'));
    s.exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, RegDate, Race, Religion, Nation) "
           "VALUES (?, ?, '4C', ?, ?, 0, ?, 'M', 'I', 'MALAYSIA')",
           {code, QStringLiteral("Murid Empat Cemerlang ") + code, p % 2 ? "M" : "F", p, QDate(2026, 1, 5)});
    s.exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('4C', 'BM', 2026, 1, ?, ?, ?, '')",
           {p, code, 30 + p});
    if (p >= 20 && p < 30)
      for (int a = 1; a <= 7; ++a)
        s.exec("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2, SR3, SR4) VALUES (?, ?, 0, 1, 1, 0, 1)", {code, QStringLiteral("BT%1").arg(a)});
  }

  // SEGAK scores of 4A's pupils in the first semester, each with its grade beside it.
  for (const char* test : {"NTB", "TKT", "RTS", "JKM"})
    s.exec("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES (?, '4', 'D', 0, 99, 0, 99)",
           {QLatin1String(test)});
  s.exec("INSERT INTO StuSegk (Class, SmesYear, SmesNo) VALUES ('4A', 2026, 1)");
  for (int p = 1; p <= 6; ++p)
    s.exec("INSERT INTO StuSegkD (Class, SmesYear, SmesNo, ItemNo, StuID, NTB, TKT, RTS, JKM) VALUES ('4A', 2026, 1, ?, ?, 8, 18, 28, 38)",
           {p, QStringLiteral("A%1").arg(p)});

  for (int test = 1; test <= 2; ++test)
    s.exec("UPDATE TestFile SET TDesc = ? WHERE Standard = '4' AND TestNo = ?", {TestNames().at(test - 1), test});

  // A class description as long as the class table holds.
  s.exec("UPDATE Class SET CDesc = 'Empat Bestari Cemerlang Gemilang Terbilang Dinamik' WHERE Code = '4B'");

  // Names of 60 to 70 characters in every class, alike up to their last word (cut short, two
  // pupils would print the same), and a class teacher's as long.
  s.exec("UPDATE Student SET Name = TRIM(LEFT(Name || ' bin Abdul Rahman Al-Haj Syed Mokhtar Shah Wan', 62)) || ' ' || Code");
  s.exec("UPDATE Teacher SET Name = LEFT(Name || ' binti Dato Haji Mokhtar Shah Al-Haj', 66) WHERE Code = 'T1'");
}

QStringList TotalRowFaults(const qv::report::RenderedReport& out) {
  QStringList faults;
  for (int page = 0; page < out.pageCount(); ++page) {
    const QVector<qv::report::TextRow> rows = qv::report::TextRows(out.pages.at(page));
    for (qsizetype r = 0; r < rows.size(); ++r) {
      if (rows[r].cells.isEmpty() || !IsTotalLabel(rows[r].cells.first()->text)) continue;
      // The rows it totals: the rows of figures right above it.
      qsizetype first = r;
      while (first > 0 && NumericCells(rows[first - 1]) >= 2 && !IsTotalLabel(rows[first - 1].cells.first()->text)) --first;
      for (const qv::report::Primitive* total : rows[r].cells) {
        // Whole counts only: an average or a percentage is not a sum.
        if (!total->numeric || total->text.contains(u'.') || total->text.contains(u'%')) continue;
        double sum = 0;
        int figures = 0;
        for (qsizetype k = first; k < r; ++k)
          for (const qv::report::Primitive* cell : rows[k].cells)
            if (cell->numeric && std::abs(cell->rect.right() - total->rect.right()) <= 10) {
              sum += cell->number;
              ++figures;
            }
        if (figures > 0 && std::abs(sum - total->number) > 0.005)
          faults << QStringLiteral("page %1: total %2 under %3 rows that sum to %4")
                        .arg(page + 1)
                        .arg(total->text)
                        .arg(r - first)
                        .arg(sum);
      }
    }
  }
  return faults;
}

QStringList RealSchoolFaults(const QString& folder, const qv::report::RenderedReport& out) {
  // The listings that pad their groups with blank lines print pupils on every page.
  static const QSet<QString> padded{QStringLiteral("Student Listing By Religion"), QStringLiteral("Student Listing By Sport Group"),
                                    QStringLiteral("Student Listing By Print Check"), QStringLiteral("Student Listing By Standard"),
                                    QStringLiteral("Student Listing By Secondary School"), QStringLiteral("Student Listing By Next Year Class"),
                                    QStringLiteral("New Student Listing")};
  QStringList faults = PageFlowFaults(out, padded.contains(folder)) + CutTexts(out) + ClassDescriptionFaults(out) + SplitRowFaults(out);
  // (The transaction log prints what a change stored then, a name of its time among them.)
  if (folder != u"Print Transaction Log") faults << PupilNameFaults(out);
  if (SummingFolders().contains(folder)) faults << TotalRowFaults(out);
  if (folder == u"Co-Curriculum Honour Report") {
    faults << HonourFaults(out);
    // The race by its whole description ("Melayu (Bumiputera Semenanjung Mala", as the table keeps it).
    if (!qvtest::RenderedText(out).contains(QStringLiteral("Melayu (Bumiputera Semenanjung"))) faults << QStringLiteral("the race is not printed whole");
  }
  if (folder == u"Mark Analyse By Test") faults << ContinuedGroupFaults(out);
  if (folder == u"Student Listing By Class") faults << PupilLinesFaults(out, QStringLiteral("Aid:"));
  if (folder == u"Report Card") faults << TestHeadingFaults(out);
  // A SEGAK score and the grade beside it read as two ("8 D", not "8D").
  if (folder == u"Segak Skor Report") {
    if (!qvtest::RenderedText(out).contains(QStringLiteral(" D "))) faults << QStringLiteral("no SEGAK grade printed");
    faults << qvtest::TextsRunTogether(out, {QStringLiteral("D")});
  }
  // The head counts track A1's second-semester average in BM (52, 53 and 54.5) as a mark.
  if (folder == u"Head Count (4)" || folder == u"Head Count (2,3)") {
    bool printed = false;
    for (int page = 0; page < out.pageCount() && !printed; ++page)
      for (const qv::report::Primitive& p : out.pages.at(page).items) printed = printed || p.text == u"53.17";
    if (!printed) faults << QStringLiteral("A1's second-semester average in BM, 53.17, is not printed");
  }
  return faults;
}

}  // namespace reportstest
