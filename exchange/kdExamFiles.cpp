/*
 * Fills six in-memory tables with fixed-width text and saves them as six files. The constructor
 * lays the tables out once; Build empties them, reads the school and its classes, then walks the
 * students class by class, and Write saves what the last Build left. With Tov off, the stored
 * marks give a student one record per test; with it on, one computed value per subject goes into
 * both the mark record and the take-off record. Pieces are fitted to byte widths that add up to
 * the column widths, so pieces, widths and encoding have to change together.
 */
#include "kdExamFiles.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <optional>

#include "exchange/Ex2TxtData.h"
#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {

constexpr auto S = FieldType::String;
constexpr int kSlots = 7;       // the slots the panel fills
constexpr int kColumns = 20;    // MP010 .. MP200

// Pads with blanks or cuts to the width, counted in characters, unlike the byte-counting B in
// Build.
QString P(const QString& s, int width) { return s.leftJustified(width, u' ', true); }
QString Str(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toString(); }

// The trailing 0 is part of the column name: k = 1 gives MP010 and k = 20 gives MP200, while
// SlotName(1) is MP01.
QString SlotColumn(int k) { return QStringLiteral("MP%1").arg(k, 2, 10, QLatin1Char('0')) + u'0'; }  // k 1-based
QString SlotLabel(int k) { return SlotColumn(k) + u' '; }
QString SlotName(int k) { return QStringLiteral("MP%1").arg(k, 2, 10, QLatin1Char('0')); }

// Leaves the name pointers null; Define sets them once the list of names is complete.
void DefineSlots(QList<TWorkColumn>& cols, QList<QByteArray>& names, int width) {
  for (int k = 1; k <= kColumns; ++k) {
    names << SlotColumn(k).toLatin1();
    cols.append({nullptr, S, width});
  }
}

// The header-less tables: fixed columns Column1.. then the slot columns.
void Define(MemDataset& t, const QList<int>& widths, int slotWidth) {
  QList<QByteArray> names;
  QList<TWorkColumn> cols;
  for (int i = 0; i < widths.size(); ++i) {
    names << QStringLiteral("Column%1").arg(i + 1).toLatin1();
    cols.append({nullptr, S, widths[i]});
  }
  if (slotWidth > 0) DefineSlots(cols, names, slotWidth);
  // The column names are made at run time, so the list of byte arrays owns the text these pointers
  // refer to and must outlive the call below.
  for (int i = 0; i < cols.size(); ++i) cols[i].Name = names[i].constData();
  DefineWorkTable(t, cols);
}

void Set(MemDataset& t, int column, const QString& value) { SetText(t, QStringLiteral("Column%1").arg(column), value); }

// Every slot column empty: blanks, then its label.
void ClearSlots(MemDataset& t, int width) {
  // The label takes six characters ("MP010 "), leaving 11 blanks of 17 or 13 of 19. Build writes a
  // mark in the same shape, so slots without one, and those past the seventh, still keep the
  // record's length.
  for (int k = 1; k <= kColumns; ++k) SetText(t, SlotColumn(k), P(QString(), width - 6) + SlotLabel(k));
}

}  // namespace

TExamFiles::TExamFiles(DbConnection& db)
    : db_(db), sek_(std::make_unique<MemDataset>()), subj_(std::make_unique<MemDataset>()),
      stuKel_(std::make_unique<MemDataset>()), stuRec_(std::make_unique<MemDataset>()),
      stuSap_(std::make_unique<MemDataset>()), stuTov_(std::make_unique<MemDataset>()) {
  sek_->setObjectName(QStringLiteral("tblSek"));
  subj_->setObjectName(QStringLiteral("tblSubj"));
  stuKel_->setObjectName(QStringLiteral("tblStuKel"));
  stuRec_->setObjectName(QStringLiteral("tblStuRec"));
  stuSap_->setObjectName(QStringLiteral("tblStuSap"));
  stuTov_->setObjectName(QStringLiteral("tblStuTov"));
  // Each width is the sum of the pieces Build puts in the column, with a four-digit year. Here 7 +
  // 50 + 20 = 77; the second subject column is "MP01" + paper + " 1 " + year, 4 + 3 + 3 + 4 = 14.
  Define(*sek_, {77}, 0);
  Define(*subj_, {19, 14}, 0);
  Define(*stuKel_, {25, 28, 80}, 0);
  Define(*stuRec_, {19, 9, 80, 26}, 0);
  Define(*stuSap_, {25, 25, 12, 80, 22}, 17);
  Define(*stuTov_, {33, 25, 39, 81, 21}, 19);
}

TExamFiles::~TExamFiles() = default;

const QList<QPair<QString, QString>>& TExamFiles::Papers() {
  static const QList<QPair<QString, QString>> papers = {
      {"MA01", "022"}, {"MA02", "021"}, {"CH01", "027"}, {"CH02", "026"},   {"ING01", "024"},
      {"ING02", "024"}, {"MATH", "015"}, {"MATHI", "015"}, {"SAINS", "018"}, {"SAINSI", "018"}};
  return papers;
}

// Gives an empty string for a subject that is not in the list.
QString TExamFiles::PaperOf(const QString& subject) {
  for (const auto& p : Papers())
    if (p.first == subject) return p.second;
  return {};
}

const std::array<QString, 7>& TExamFiles::DefaultSlots() {
  static const std::array<QString, 7> defaults = {"MA01", "MA02", "ING02", "MATH", "SAINS", "CH01", "CH02"};
  return defaults;
}

QString TExamFiles::MarkText(double mark) {
  if (mark < 0) return QStringLiteral("T");
  // Held to four decimals first, as marks are, so 72.49999 stays 72 and 72.5 becomes 73.
  const double held = std::round(mark * 10000.0) / 10000.0;
  return QString::number(static_cast<qint64>(std::round(held)));
}

// Expects the students sorted by class: a class is taken as one unbroken run, and a second run of
// it would write its class and subject records again.
void TExamFiles::Build(const QList<QSqlRecord>& students, const TExamCriteria& c) {
  for (MemDataset* t : {sek_.get(), subj_.get(), stuKel_.get(), stuRec_.get(), stuSap_.get(), stuTov_.get()})
    t->EmptyDataSet();
  skipped_.clear();
  // A piece of a column, filled to its width in bytes of the files' encoding.
  const auto B = [&c](const QString& s, int width) { return FitBytes(s, width, c.Encoding); };

  const QString year = QString::number(c.Year);
  // A test number outside 1 to 7 gives a blank piece, so the pieces after it keep their place.
  const auto month = [&c, &B](int t) { return B(t >= 1 && t <= 7 ? c.Month[t - 1] : QString(), 2); };
  const auto code = [&c, &B](int t) { return B(t >= 1 && t <= 7 ? c.Code[t - 1] : QString(), 2); };
  // Without a month for the take-off row no DataTOV records are made, and with Tov on no class,
  // subject or mark records either; the student records are still written.
  const bool tovRow = !c.Month[6].trimmed().isEmpty();

  // The school.
  QString school;
  {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT FIRST 1 Roc_No, Name, District FROM Company"));
    sek_->Append();
    if (q.next()) {
      school = q.value(0).toString().trimmed();
      Set(*sek_, 1, B(school, 7) + B(q.value(1).toString(), 50) + B(q.value(2).toString(), 20));
    } else {
      // Without a company row the school table still gets its one record, and the school code in
      // the other tables is blank.
      Set(*sek_, 1, QString());
    }
    sek_->Post();
  }
  const QString sch = B(school, 7);

  // The classes: description and form teacher.
  QHash<QString, QPair<QString, QString>> classes;
  {
    // The outer join keeps a class without a form teacher, with an empty name.
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT c.Code, c.CDesc, t.Name FROM Class c "
                                             "LEFT JOIN Teacher t ON t.Code = c.FormTch"));
    while (q.next()) classes.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
  }

  // The marks of the year of the classes the students are in, for the take-off values.
  QString lowClass, highClass;
  // Only the lowest and highest class code are kept, so the marks are loaded for a range, whatever
  // order the students come in.
  for (const QSqlRecord& s : students) {
    const QString cls = Str(s, "Class");
    if (lowClass.isEmpty() || cls < lowClass) lowClass = cls;
    if (cls > highClass) highClass = cls;
  }
  MemDataset marks;
  LoadYearMarksOfClasses(marks, db_, c.Year, lowClass, highClass);
  const TYearMarkIndex index(marks);

  for (qsizetype at = 0; at < students.size();) {
    const QString cls = Str(students[at], "Class");
    qsizetype end = at;
    while (end < students.size() && Str(students[end], "Class") == cls) ++end;
    // The first character of the class code is the standard, the key to the settings, percentages
    // and grade bands below.
    const QString std = cls.left(1);
    const QString shown = c.ClassDesc ? classes.value(cls).first : cls;

    QSqlQuery hc = db_.Execute(QStringLiteral("SELECT UseCurY, LastYear, TestNo FROM HeadCDef WHERE Standard = ?"), {std});
    // Without head-count settings the whole class is passed over, its student records included.
    // The standard is noted once, however many of its classes are skipped.
    if (!hc.next()) {
      if (!skipped_.contains(std)) skipped_ << std;
      at = end;
      continue;
    }
    const int useCurY = hc.value(0).toInt();
    const int lastYear = hc.value(1).toInt();
    const QString testNo = hc.value(2).toString().trimmed();
    const TResultDef def = TResultDef::Load(db_, std);
    const std::array<double, 6> percents = LoadTestPercents(db_, std);
    const QList<TGradeBand> bands = LoadGradeBands(db_, QStringLiteral("GradeTbl"), std);

    const QString subjColumn1 = sch + u'D' + std + B(shown, 10);
    // Writes one class record for test t; t = 7 stands for the take-off row.
    const auto kelRecord = [&](int t) {
      stuKel_->Append();
      Set(*stuKel_, 1, sch + year + code(t) + u'D' + std + B(shown, 10));
      Set(*stuKel_, 2, month(t) + u' ' + sch + year + code(t) + month(t) + u'D' + std + B(shown, 8));
      Set(*stuKel_, 3, classes.value(cls).second);
      stuKel_->Post();
    };

    if (!c.Tov) {
      QSqlQuery subjects = db_.Execute(
          QStringLiteral("SELECT DISTINCT Subject FROM MarkSh WHERE Class = ? AND TestYear = ? ORDER BY Subject"),
          {cls, c.Year});
      while (subjects.next()) {
        const QString subject = subjects.value(0).toString();
        // A subject set in several slots gets one record here, naming the last of them: in slots 3
        // and 5 it is written as MP05. A subject in no slot gets none.
        int last = 0;
        for (int k = 1; k <= kSlots; ++k)
          if (c.SlotSubject[k - 1] == subject) last = k;
        if (last == 0) continue;
        subj_->Append();
        Set(*subj_, 1, subjColumn1);
        Set(*subj_, 2, SlotName(last) + c.SlotPaper[last - 1] + QStringLiteral(" 1 ") + year);
        subj_->Post();
      }
      QSqlQuery tests = db_.Execute(
          QStringLiteral("SELECT DISTINCT TestNo FROM MarkSh WHERE Class = ? AND TestYear = ? ORDER BY TestNo"),
          {cls, c.Year});
      while (tests.next()) {
        const int t = tests.value(0).toInt();
        if (t >= 1 && t <= 7) kelRecord(t);
      }
    }

    for (qsizetype i = at; i < end; ++i) {
      const QSqlRecord& s = students[i];
      // With Tov on, the class and subject records are written along with the first student, so
      // they appear once per class.
      const bool first = i == at;
      const QString stuCode = Str(s, "Code");
      const QString name = Str(s, "Name");
      // The birth certificate number stands in when the IC number is blank.
      const QString identity = B(Str(s, "IcNo").trimmed().isEmpty() ? Str(s, "BCert").trimmed() : Str(s, "IcNo").trimmed(), 14);
      const QString sex = Str(s, "Sex") == u"M" ? QStringLiteral("L") : QStringLiteral("P");
      const QString race = Str(s, "Race");
      const QString raceCode = race == u"M" ? QStringLiteral("01")
                               : race == u"C" ? QStringLiteral("02")
                               : race == u"I" ? QStringLiteral("03")
                                              : QStringLiteral("29");

      stuRec_->Append();
      Set(*stuRec_, 1, sch + u'D' + std + B(shown, 10));
      Set(*stuRec_, 2, u'Y' + B(stuCode, 8));
      Set(*stuRec_, 3, name);
      Set(*stuRec_, 4, identity + sex + raceCode + QStringLiteral(" 0 0 ") + year);
      stuRec_->Post();

      // Appends the record and fills all but the marks, leaving it open: the caller sets the slots
      // and must post it.
      const auto sapRecord = [&](int t) {
        stuSap_->Append();
        Set(*stuSap_, 1, sch + year + code(t) + u'D' + std + B(shown, 10));
        Set(*stuSap_, 2, sch + year + code(t) + month(t) + u'D' + std + B(shown, 8));
        Set(*stuSap_, 3, month(t) + QStringLiteral(" Y") + B(stuCode, 8));
        Set(*stuSap_, 4, name);
        Set(*stuSap_, 5, identity + sex + raceCode + QStringLiteral(" 0 0 "));
        ClearSlots(*stuSap_, 17);
      };

      if (!c.Tov) {
        // The marks of each test, one record per test; a test outside 1 to 7 has no month or
        // exam code and is left out.
        QSqlQuery q = db_.Execute(QStringLiteral("SELECT TestNo, Subject, Mark FROM MarkShD WHERE StuID = ? AND TestYear = ? "
                                                 "AND (Grade = '' OR Grade IS NULL) ORDER BY TestNo, Subject"),
                                  {stuCode, c.Year});
        int open = 0;
        while (q.next()) {
          const int t = q.value(0).toInt();
          if (t < 1 || t > 7) continue;
          // Rows for tests 1, 1, 2 open record 1, add to it, then post it and open record 2; the
          // last one is posted after the loop. A student without rows gets no record.
          if (t != open) {
            if (open) stuSap_->Post();
            sapRecord(t);
            open = t;
          }
          const QString subject = q.value(1).toString();
          const QString text = MarkText(q.value(2).toDouble());
          for (int k = 1; k <= kSlots; ++k)
            if (c.SlotSubject[k - 1] == subject) SetText(*stuSap_, SlotColumn(k), B(text, 11) + SlotLabel(k));
        }
        if (open) stuSap_->Post();
      }

      if (!tovRow) continue;
      if (c.Tov) {
        if (first) kelRecord(7);
        // Stays open across the slot loop, which fills it beside the take-off record; it is posted
        // after that loop.
        sapRecord(7);
      }
      stuTov_->Append();
      Set(*stuTov_, 1, QStringLiteral("1  ") + sch + u'D' + std + B(shown, 21));
      Set(*stuTov_, 2, sch + year + u'D' + std + u'D' + std + B(shown, 10));
      Set(*stuTov_, 3, sch + year + code(7) + month(7) + u'D' + std + B(shown, 22));
      Set(*stuTov_, 4, sex + B(name, 80));
      Set(*stuTov_, 5, identity + raceCode + QStringLiteral(" 0 0 "));
      ClearSlots(*stuTov_, 19);
      for (int slot = 1; slot <= kSlots; ++slot) {
        const QString subject = c.SlotSubject[slot - 1];
        if (subject.isEmpty()) continue;
        if (c.Tov && first) {
          subj_->Append();
          Set(*subj_, 1, subjColumn1);
        }
        const THeldTestMarks& held = index.Of(stuCode, subject);
        // Stays -1 when the settings name no usable test or period, and is then written as "T"
        // with a blank grade.
        double m = -1;
        // Zero takes the stored result of the year the settings name; the branches below work from
        // this year's marks.
        if (useCurY == 0) {
          m = LookupStoredMark(db_, stuCode, subject, testNo, lastYear);
        } else if (testNo.startsWith(u'T')) {
          // "T3" is test 3 with the first semester's definition, "T4" test 4 with the second's.
          const int n = testNo.mid(1, 1).toInt();
          if (n >= 1 && n <= 6) m = GetPeriodTestMark(def, n, held.Marks, n <= 3 ? perSem1 : perSem2);
        } else if (const QChar p = testNo.size() > 1 ? testNo.at(1) : QChar(); p >= u'1' && p <= u'3') {
          m = CalcPeriodAverage(def, subject, held.Marks, p.digitValue() - 1, percents);
        }
        const QString text = MarkText(m);
        const QString grade = m < 0 ? QStringLiteral("  ") : B(GradeFromTable(bands, m), 2);
        for (int k = 1; k <= kSlots; ++k) {
          if (c.SlotSubject[k - 1] != subject) continue;
          if (c.Tov && first) Set(*subj_, 2, SlotName(k) + c.SlotPaper[k - 1] + QStringLiteral(" 1 ") + year);
          if (c.Tov) SetText(*stuSap_, SlotColumn(k), B(text, 11) + SlotLabel(k));
          // The mark takes 11 bytes, the grade 2 and the label 6, which makes the 19 of this
          // table's slots; the mark record has no grade, hence its 17.
          SetText(*stuTov_, SlotColumn(k), B(text, 11) + grade + SlotLabel(k));
        }
        if (c.Tov && first) subj_->Post();
      }
      if (c.Tov) stuSap_->Post();
      stuTov_->Post();
    }
    at = end;
  }
  // Puts each table back on its first record after the appends.
  for (MemDataset* t : {sek_.get(), subj_.get(), stuKel_.get(), stuRec_.get(), stuSap_.get(), stuTov_.get()}) t->First();
}

// Pass the encoding Build was given: the pieces were filled to byte widths in it, and another
// could shift the columns of text outside ASCII.
void TExamFiles::Write(const QString& folder, QStringConverter::Encoding encoding, TProgressDlg* progress) {
  const QDir dir(folder);
  WriteExchangeFiles({{stuSap_.get(), dir.filePath(QStringLiteral("DPelPep.TXT")), 0, false},
                      {sek_.get(), dir.filePath(QStringLiteral("TSekolah.TXT")), 0, false},
                      {subj_.get(), dir.filePath(QStringLiteral("TblMpAmb.TXT")), 0, false},
                      {stuKel_.get(), dir.filePath(QStringLiteral("DKelas.TXT")), 0, false},
                      {stuRec_.get(), dir.filePath(QStringLiteral("DPInduk.TXT")), 0, false},
                      {stuTov_.get(), dir.filePath(QStringLiteral("DataTOV.TXT")), 0, false}},
                     encoding, progress);
}
