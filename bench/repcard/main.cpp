// bench_repcard [--session] <students> [folder]
//
// The semester 2 report cards of every class of a generated school of <students> students
// (bench/SchoolGen.h) printed to a PDF file, as the report window prints them: "Print to file"
// with Print, TrepRepCrd building the cards a class at a time as its report walks them into the
// PDF file, the yearly grades written back once they are printed. The plain code does the same work straight: in one transaction every row of every table
// the cards read (the students, the year's marks, the ranking tables, the settings, the codes,
// the attendance and the honours) read with prepared statements, each card's subject lines
// figured from the marks, the yearly grades written, and each card drawn on its own page of a
// QPdfWriter as the card is laid out (the labels, lines and boxes every card shares, taken from
// the program's printed cards, and the card's own texts where a card prints its values, as many
// texts as the program's card page holds), text drawn at its place without a layout. Prints the
// RESULT line of path report-cards; peak_mb is the resident high-water mark of a program round.
// Given a folder, the school is created there and left. With --session it prints a clerk's
// session of report cards instead (PrintSession below), with --previews six previews of the whole
// school's cards (PreviewSession below).
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>

#include "bench/SchoolGen.h"
#include "framework/CodeCombo.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "results/kdRepCrd.h"

namespace {

// What one card page of the program holds: its counts, and the card's form (the labels, lines
// and boxes every card shares: the items of the first page that the second repeats) with the
// fonts they are printed in.
struct TPageShape {
  int Texts = 0, Lines = 0, Rects = 0;
  QVector<qv::report::Primitive> Form;     // the shared items
  QVector<qv::report::Primitive> Values;   // the first card's own texts, where a card prints its values
  QVector<qv::report::FontSpec> Fonts;
};

TPageShape ShapeOf(const qv::report::RenderedReport& out) {
  TPageShape s;
  if (out.pageCount() == 0) return s;
  s.Fonts = out.fonts;
  const auto same = [](const qv::report::Primitive& a, const qv::report::Primitive& b) {
    return a.kind == b.kind && a.rect == b.rect && a.text == b.text && a.font == b.font;
  };
  for (const qv::report::Primitive& p : out.pages.at(0).items) {
    if (p.kind == qv::report::Primitive::Text) ++s.Texts;
    else if (p.kind == qv::report::Primitive::Line) ++s.Lines;
    else if (p.kind == qv::report::Primitive::Rect) ++s.Rects;
    const bool shared = out.pageCount() < 2 || p.kind != qv::report::Primitive::Text ||
                        std::any_of(out.pages.at(1).items.begin(), out.pages.at(1).items.end(),
                                    [&](const qv::report::Primitive& q) { return same(p, q); });
    (shared ? s.Form : s.Values).push_back(p);
  }
  return s;
}

struct TCard {
  QString Code, Name, Class;
  std::array<std::array<double, 3>, bench::kSubjects> Marks{};  // tests 4-6 of each subject
  QStringList Honours;
};

// The cards, written straight.
int PlainCards(DbConnection& db, const QString& pdf, const TPageShape& shape) {
  QHash<QString, int> at;
  std::vector<TCard> cards;
  QHash<QString, int> subjectIndex;
  for (int s = 0; s < bench::kSubjects; ++s) subjectIndex.insert(bench::SubjectCode(s), s);
  {
    TransactionGuard trx(db);
    bench::ReadAll(db,
            QStringLiteral("SELECT ") + QLatin1String(kRepCrdStudentColumns) +
                QStringLiteral(" FROM Student WHERE Class >= '1A' AND Class <= '6Z' AND QDate IS NULL ORDER BY Class, SeqNo"),
            {}, [&](const QSqlQuery& q) {
              at.insert(q.value(QStringLiteral("Code")).toString().trimmed(), int(cards.size()));
              cards.push_back({q.value(QStringLiteral("Code")).toString().trimmed(), q.value(QStringLiteral("Name")).toString(),
                               q.value(QStringLiteral("Class")).toString(), {}, {}});
            });
    bench::ReadAll(db, QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD WHERE TestYear = ?"), {bench::kYear},
            [&](const QSqlQuery& q) {
              const auto it = at.constFind(q.value(0).toString().trimmed());
              const int t = q.value(2).toInt();
              if (it == at.cend() || t < 4) return;
              cards[size_t(*it)].Marks[size_t(subjectIndex.value(q.value(1).toString().trimmed()))][size_t(t - 4)] =
                  q.value(3).toDouble();
            });
    for (int t = 1; t <= 6; ++t) bench::ReadAll(db, QStringLiteral("SELECT * FROM StuTsRnk%1").arg(t));
    for (int p = 1; p <= 3; ++p) bench::ReadAll(db, QStringLiteral("SELECT * FROM StuRank%1").arg(p));
    for (const char* t : {"ResultDef", "StdSubj", "GradeTbl", "TestFile", "Class", "ClassD", "Teacher", "SysConfig", "Subject",
                          "Duty", "ExClass", "ExClassP", "ExTitle", "ExStage", "ExAchiv", "Comen", "Activity", "StuGrowD",
                          "StuComeD", "MarkCcD", "NilamDef", "ReadNm", "ReadNmH", "ReadBkH", "ReadRk", "Holiday"})
      bench::ReadAll(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
    bench::ReadAll(db, QStringLiteral("SELECT StuID, AbsDate FROM AbsentD WHERE AbsType NOT IN ('L','W','K')"));
    bench::ReadAll(db, QStringLiteral("SELECT * FROM HonourD WHERE ExRepCd = 1 ORDER BY StuID, ItemNo"), {}, [&](const QSqlQuery& q) {
      const auto it = at.constFind(q.value(QStringLiteral("StuID")).toString().trimmed());
      if (it != at.cend())
        cards[size_t(*it)].Honours << q.value(QStringLiteral("HnrDesc")).toString() + u' ' +
                                          q.value(QStringLiteral("AwdDesc")).toString();
    });
    // The yearly grades of MA01 and MA04 of standards 4-6 into the student records.
    for (const TCard& c : cards) {
      if (c.Class.left(1).toInt() < 4) continue;
      for (const int s : {2, 3}) {
        const double avg = (c.Marks[size_t(s)][0] + c.Marks[size_t(s)][1] + c.Marks[size_t(s)][2]) / 3;
        const QString column = (s == 2 ? QStringLiteral("M1Gred") : QStringLiteral("M4Gred")) + c.Class.left(1);
        bench::Run(db, QStringLiteral("UPDATE Student SET %1 = ? WHERE Code = ?").arg(column),
                   {avg >= 80 ? QStringLiteral("A") : avg >= 65 ? QStringLiteral("B") : avg >= 50 ? QStringLiteral("C") : QStringLiteral("D"), c.Code})
            .finish();
      }
    }
    trx.Commit();
  }
  // One page a card, drawn as the card is laid out: the shared labels, lines and boxes in their
  // fonts, and the card's own texts where the card prints its values (its name, code and class,
  // each subject's marks and average, its honours; the places left over get the first card's
  // texts, so that every card holds as many texts as the program's).
  QPdfWriter w(pdf);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  w.setResolution(254);  // a device pixel is the layout's 0.1 mm
  QPainter p(&w);
  std::vector<QFont> fonts;
  std::vector<double> ascents;
  for (const qv::report::FontSpec& f : shape.Fonts) {
    QFont font(f.family);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    fonts.push_back(font);
    ascents.push_back(QFontMetricsF(font, &w).ascent());
  }
  int current = -1;
  auto text = [&](const qv::report::Primitive& at, const QString& s) {
    const int f = at.font < int(fonts.size()) ? at.font : 0;
    if (f != current && !fonts.empty()) {
      p.setFont(fonts[size_t(f)]);
      current = f;
    }
    p.drawText(QPointF(at.rect.left(), at.rect.top() + (ascents.empty() ? 0 : ascents[size_t(f)])), s);
  };
  bool first = true;
  for (const TCard& c : cards) {
    if (!first) w.newPage();
    first = false;
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    int width = -1;
    auto pen = [&](const qv::report::Primitive& it) {
      if (it.penWidth == width) return;
      width = it.penWidth;
      p.setPen(QPen(Qt::black, std::max(0.5, double(it.penWidth)), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    };
    for (const qv::report::Primitive& it : shape.Form) {
      if (it.kind == qv::report::Primitive::Text) {
        text(it, it.text);
      } else if (it.kind == qv::report::Primitive::Line) {
        pen(it);
        p.drawLine(it.rect.topLeft(), QPoint(it.rect.left() + it.rect.width(), it.rect.top() + it.rect.height()));
      } else if (it.kind == qv::report::Primitive::Rect) {
        if (it.fill.isValid()) p.fillRect(it.rect, it.fill);
        if (it.penWidth > 0) {
          pen(it);
          p.drawRect(it.rect);
        }
      }
    }
    QStringList own{c.Name, c.Code, c.Class};
    for (int s = 0; s < bench::kSubjects; ++s) {
      const auto& m = c.Marks[size_t(s)];
      for (int t = 0; t < 3; ++t) own << QString::number(m[size_t(t)], 'f', 0);
      own << QString::number((m[0] + m[1] + m[2]) / 3, 'f', 2);
    }
    own << c.Honours;
    for (qsizetype i = 0; i < shape.Values.size(); ++i) text(shape.Values[i], i < own.size() ? own[i] : shape.Values[i].text);
  }
  p.end();
  return int(cards.size());
}

// "--session": the whole school's cards kept as one document (as the preview keeps them) and
// written to a PDF file, twice; then the cards of every class printed in turn, a class a print, as
// a clerk prints them class after class in one sitting (each print's document let go before the
// next is made), the first class once more, and the whole school written once more. Prints each print's time on the clock and in processor time (which a busy computer moves
// far less), and
//   SESSION students=<N> classes=<n> first_ms=<first class> last_ms=<last class> again_ms=<first class at the end>
//           last_x=<last / first> again_x=<again / first> first_cpu_ms=.. last_cpu_ms=.. again_cpu_ms=..
//           last_cpu_x=.. again_cpu_x=.. write_cpu_x=<the last whole-school write / the first>
struct TTimed {
  double Ms = 0, CpuMs = 0;
};

TTimed Timed(const std::function<void()>& f) {
  TTimed t;
  t.Ms = bench::TimeMs([&] { t.CpuMs = bench::CpuMs(f); });
  return t;
}

int PrintSession(bench::TBenchSchool& school, TrepRepCrd& window, const QString& pdf) {
  QStringList classes;
  {
    QSqlQuery& q = school.Db().RunRead(QStringLiteral("SELECT Code FROM Class ORDER BY Code"), {});
    while (q.next()) classes << q.value(0).toString().trimmed();
    q.finish();
  }
  if (classes.isEmpty()) return 1;
  auto range = [&](const QString& from, const QString& to) {
    window.findChild<TCodeCombo*>(QStringLiteral("cboFromClass"))->SetCode(from);
    window.findChild<TCodeCombo*>(QStringLiteral("cboToClass"))->SetCode(to);
  };
  auto print = [&](const QString& cls) {
    range(cls, cls);
    const TTimed t = Timed([&] { window.btnPrintClick(window.btnPrint); });
    const int pages = window.ppReport.LastOutput().pageCount();
    if (pages == 0 || !QFileInfo::exists(pdf)) {
      std::fprintf(stderr, "the cards of class %s could not be printed\n", qPrintable(cls));
      std::exit(1);
    }
    const int pupils = school.Db().ReadScalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Class = ? AND QDate IS NULL"), {cls}).toInt();
    std::printf("class %s: %d pupils' cards on %d pages, %.0f ms (processor %.0f ms)\n", qPrintable(cls), pupils, pages, t.Ms,
                t.CpuMs);
    std::fflush(stdout);
    return t;
  };
  // The whole school's cards kept as one document and written to a PDF file.
  auto write = [&] {
    window.chkPrnToFile->setChecked(false);
    window.ppReport.PreviewHook = [](const qv::report::RenderedReport&) {};
    range(classes.first(), classes.last());
    const TTimed built = Timed([&] { window.btnPrintClick(window.btnPreview); });
    QString error;
    const TTimed written = Timed([&] {
      if (!qv::report::ExportPdf(window.ppReport.LastOutput(), pdf, &error)) {
        std::fprintf(stderr, "the cards could not be written: %s\n", qPrintable(error));
        std::exit(1);
      }
    });
    std::printf("whole school: %d cards built in %.0f ms (processor %.0f ms), written in %.0f ms (processor %.0f ms)\n",
                window.ppReport.LastOutput().pageCount(), built.Ms, built.CpuMs, written.Ms, written.CpuMs);
    std::fflush(stdout);
    window.ppReport.PreviewHook = nullptr;
    window.chkPrnToFile->setChecked(true);
    return written;
  };
  std::vector<TTimed> writes;
  for (int round = 0; round < 2; ++round) writes.push_back(write());
  std::vector<TTimed> times;
  for (const QString& cls : classes) times.push_back(print(cls));
  const TTimed again = print(classes.first());
  writes.push_back(write());
  const TTimed &first = times.front(), &last = times.back();
  std::printf("SESSION students=%d classes=%lld first_ms=%.0f last_ms=%.0f again_ms=%.0f last_x=%.2f again_x=%.2f "
              "first_cpu_ms=%.0f last_cpu_ms=%.0f again_cpu_ms=%.0f last_cpu_x=%.2f again_cpu_x=%.2f write_cpu_x=%.2f\n",
              school.Students, qlonglong(classes.size()), first.Ms, last.Ms, again.Ms, last.Ms / first.Ms, again.Ms / first.Ms,
              first.CpuMs, last.CpuMs, again.CpuMs, last.CpuMs / first.CpuMs, again.CpuMs / first.CpuMs,
              writes.back().CpuMs / writes.front().CpuMs);
  return 0;
}

// "--previews": the whole school's cards previewed six times in one session, as a clerk opens
// the preview, looks and closes it: the preview window itself, closed as soon as it shows. Prints
// the resident memory while each preview is open and after it closed, and
//   PREVIEWS students=<N> open_mb=<each> closed_mb=<each> peak_mb=<highest resident> held_mb=<after the last close>
double ResidentMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

int PreviewSession(bench::TBenchSchool& school, TrepRepCrd& window) {
  window.chkPrnToFile->setChecked(false);
  QStringList open, closed;
  double openMb = 0;
  int pages = 0;
  QTimer closer;
  closer.setInterval(100);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg || dlg->objectName() != u"frmPreview") return;
    openMb = ResidentMb();
    pages = window.ppReport.LastOutput().pageCount();
    dlg->accept();
  });
  closer.start();
  bench::ResetPeak();
  for (int round = 1; round <= 6; ++round) {
    const double ms = bench::TimeMs([&] { window.btnPrintClick(window.btnPreview); });
    const double after = ResidentMb();
    std::printf("preview %d: %d cards in %.0f ms, %.0f MB open, %.0f MB closed\n", round, pages, ms, openMb, after);
    std::fflush(stdout);
    open << QString::number(openMb, 'f', 0);
    closed << QString::number(after, 'f', 0);
  }
  std::printf("PREVIEWS students=%d open_mb=%s closed_mb=%s peak_mb=%.0f held_mb=%s\n", school.Students,
              qPrintable(open.join(u',')), qPrintable(closed.join(u',')), bench::PeakMb(), qPrintable(closed.last()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  // The session mode: its flag taken out of the arguments the school reads.
  bool session = false, previews = false;
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "--session") == 0 || qstrcmp(argv[i], "--previews") == 0) {
      (qstrcmp(argv[i], "--session") == 0 ? session : previews) = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("repcard.fdb"))) return 1;
  school.Main->Session.DataPath = school.Root;
  TrepRepCrd window(*school.Main);
  window.findChild<TCodeCombo*>(QStringLiteral("cboFromClass"))->SetCode(QStringLiteral("1A"));
  window.findChild<TCodeCombo*>(QStringLiteral("cboToClass"))->SetCode(QStringLiteral("6H"));
  window.findChild<QComboBox*>(QStringLiteral("cboPeriod"))->setCurrentIndex(1);
  window.findChild<QSpinBox*>(QStringLiteral("spnYear"))->setValue(bench::kYear);
  const QString pdf = school.TempPath(QStringLiteral("cards.pdf")), plainPdf = school.TempPath(QStringLiteral("plain.pdf"));
  int pages = 0;
  // Printed as a clerk prints them: "Print to file" into a PDF file, the cards built a class at a
  // time while the report walks them.
  window.chkPrnToFile->setChecked(true);
  int pdfType = 0;
  while (TrepRbRep::SaveTypeExtension(pdfType) != u"pdf") ++pdfType;
  window.SaveDialogHook = [&](QString& file, int& type) {
    file = pdf;
    type = pdfType;
    return true;
  };
  if (session) return PrintSession(school, window, pdf);
  if (previews) return PreviewSession(school, window);
  auto path = [&] {
    bench::ResetPeak();
    window.btnPrintClick(window.btnPrint);
    pages = window.ppReport.LastOutput().pageCount();
    if (pages == 0 || !QFileInfo::exists(pdf)) {
      std::fprintf(stderr, "the cards could not be printed\n");
      std::exit(1);
    }
  };
  path();
  std::printf("first round: peak %.0f MB\n", bench::PeakMb());
  const TPageShape shape = ShapeOf(window.ppReport.LastOutput());
  int cards = 0;
  bench::Compare("report-cards", school.Students, 5, path, [&] { cards = PlainCards(school.Db(), plainPdf, shape); });
  std::printf("cards: %d; card page: %d texts, %d lines, %d boxes; pages kept in memory: %d; pdf %lld KB (plain %lld KB)\n",
              cards, shape.Texts, shape.Lines, shape.Rects, pages, QFileInfo(pdf).size() / 1024,
              QFileInfo(plainPdf).size() / 1024);
  return 0;
}
