// A form teacher under the class check prints only her own class, from every report window: each
// factory layout printed through its window as teacher T1, form teacher of 4A alone, on a school
// whose other classes' pupils and their parents carry a name of their own. Nothing of another
// class reaches the pages, whatever the window's criteria (parents by IC number, pupils by code,
// names, dates); what is hers still prints. Nor does a figure: with every pupil of another class
// doubled (a twin with all his attendance, marks, reading, co-curriculum and fees), every layout
// she prints reads as it read before, so every count, sum, average and chart of hers is of her
// class alone.
#include <QRegularExpression>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ModuleForms.h"
#include "framework/CodeRange.h"
#include "framework/LookCboDlg.h"
#include "framework/LookDlg.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "platform/data/Dataset.h"
#include "platform/report/RenderedReport.h"
#include "shell/FormRegistry.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/RealSchoolData.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

Q_DECLARE_METATYPE(TRbLayoutEntry)

namespace {
// A report's text with the time of day it was printed at taken out: the prints compared are
// minutes apart in a busy test run.
QString WithoutClock(const QString& text) {
  static const QRegularExpression clock(QStringLiteral("\\b\\d{1,2}:\\d{2}(:\\d{2})?( ?[AP]M)?\\b"));
  return QString(text).replace(clock, QStringLiteral("hh:mm"));
}
// The name every pupil of another class, and every parent with no child in 4A, carries.
const QString kOther = QStringLiteral("Zzlain");
}  // namespace

class tst_ClassLimitedPrint : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> formOfFolder_;
  QSet<QString> walked_;  // the report windows a layout was printed from
  qsizetype printed_ = 0;  // the layouts printed
  QHash<QString, QString> before_;  // what each layout printed for her, before the twins came
  bool twinned_ = false;

  void limit(bool on) {
    SysMem->ServiceUser = s_.main().Session.ServiceUser = false;
    SysMem->Supervisor = s_.main().Session.Supervisor = !on;
    SysMem->UserCode = s_.main().Session.UserCode = on ? QStringLiteral("T1") : QStringLiteral("SUPER");
  }

  // Every pupil of another class gets a twin in his class: his row with an "X" before his code,
  // and a copy of each row of every table that is his (StuID), with the items of a register or
  // sheet numbered after the others'. Every count, sum and average of another class, of a
  // standard or of the school changes with them; hers do not.
  void twinOtherClasses() {
    if (twinned_) return;
    twinned_ = true;
    auto columns = [&](const QString& table) {
      QStringList out;
      QSqlQuery q = s_.db().Execute(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                                   "ORDER BY RDB$FIELD_POSITION"),
                                    {table});
      while (q.next()) out << q.value(0).toString();
      return out;
    };
    auto copy = [&](const QString& table, const QString& key, const QString& where) {
      QStringList cols = columns(table), values;
      for (const QString& c : cols)
        values << (c == key ? QStringLiteral("'X' || ") + c : c == u"ITEMNO" ? c + QStringLiteral(" + 500") : c);
      s_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4").arg(table, cols.join(u','), values.join(u','), where));
    };
    copy(QStringLiteral("STUDENT"), QStringLiteral("CODE"), QStringLiteral("Class <> '4A' AND Code NOT STARTING WITH 'X'"));
    QStringList tables;
    QSqlQuery q = s_.db().Execute(QStringLiteral("SELECT TRIM(f.RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS f JOIN RDB$RELATIONS r ON "
                                                 "r.RDB$RELATION_NAME = f.RDB$RELATION_NAME WHERE f.RDB$FIELD_NAME = 'STUID' AND "
                                                 "r.RDB$VIEW_BLR IS NULL AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next()) tables << q.value(0).toString();
    for (const QString& t : tables)
      copy(t, QStringLiteral("STUID"),
           QStringLiteral("StuID IN (SELECT Code FROM Student WHERE Class <> '4A' AND Code NOT STARTING WITH 'X')"));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Cikgu Aminah')");
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try {
      reportstest::SeedResultData(s_);
      reportstest::SeedRealSchoolData(s_);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    s_.exec("UPDATE ResultDef SET PassGrd = 'ABC' WHERE COALESCE(TRIM(PassGrd), '') = ''");
    // T1 is the form teacher of 4A alone; every other class is T2's.
    s_.exec("UPDATE Class SET FormTch = CASE WHEN Code = '4A' THEN 'T1' ELSE 'T2' END");
    s_.exec("UPDATE Student SET Name = ? || ' ' || Code, CName = ? WHERE Class <> '4A'", {kOther, kOther});
    // A parent of pupils of 4A alone keeps his name; one with a child elsewhere, or none, is marked.
    s_.exec("UPDATE Parent p SET Name = ? || ' ' || p.IcNo WHERE NOT EXISTS (SELECT 1 FROM Student s WHERE s.Class = '4A' AND "
            "(s.FIcNo = p.IcNo OR s.MIcNo = p.IcNo OR s.GIcNo = p.IcNo))",
            {kOther});
    s_.exec("UPDATE SysConfig SET SecuChk = 1");
    formOfFolder_ = qvtest::ReportWindowsByFolder(s_.main());
  }
  void cleanupTestCase() {
    limit(false);
    // Every report window of the registry printed at least one layout (when every layout was).
    if (printed_ < BuiltInFactoryLayouts().size()) return;
    QStringList missed;
    qvtest::MessageRecorder quiet;
    for (const QString& form : RegisteredFormClasses())
      if (qvtest::OpenReportWindow(form, s_.main()) && !walked_.contains(form.toUpper())) missed << form;
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u' ')));
  }

  void printsOnlyHerClass_data() {
    QTest::addColumn<TRbLayoutEntry>("layout");
    QTest::addColumn<bool>("hers");
    // Windows whose criteria are no class range: they print her pupils (and their parents), and
    // only hers.
    const QStringList printHers = {QStringLiteral("Parent Report"), QStringLiteral("Student In/Out Listing"),
                                   QStringLiteral("Student Listing By Print Check"), QStringLiteral("Student Listing By Standard"),
                                   QStringLiteral("Student Master List"), QStringLiteral("Report Card"),
                                   QStringLiteral("Attendance Sheet")};
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      QTest::newRow(qPrintable(e.Folder + QStringLiteral(" / ") + e.Name)) << e << printHers.contains(e.Folder.trimmed());
  }
  void printsOnlyHerClass() {
    QFETCH(TRbLayoutEntry, layout);
    QFETCH(bool, hers);
    limit(true);
    QTemporaryDir dir;
    // Her window as she sees it: the class choices hers, every other criterion as the window
    // offers it.
    const qvtest::PrintedLayout printed = qvtest::PrintThroughWindow(
        s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")), [](TrepRbRep& rep) { rep.LimitClassChoices(); });
    limit(false);
    ++printed_;
    if (printed.Rep) walked_ << printed.Rep->objectName().toUpper();
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    const QString text = WithoutClock(qvtest::RenderedText(printed.Rep->ppReport.LastOutput()));
    before_.insert(QString::fromLatin1(QTest::currentDataTag()), text);
    const qsizetype at = text.indexOf(kOther);
    QVERIFY2(at < 0, qPrintable(QStringLiteral("prints another class's: ") + text.mid(std::max<qsizetype>(0, at - 300), 600)));
    // 4A's pupils are "Murid A1" to "Murid A6".
    if (hers) QVERIFY2(text.contains(QStringLiteral("Murid A")), qPrintable(printed.Messages.join(u'|') + u'\n' + text.left(600)));
  }

  void figuresOnlyOfHerClass_data() { printsOnlyHerClass_data(); }
  void figuresOnlyOfHerClass() {
    QFETCH(TRbLayoutEntry, layout);
    const auto seen = before_.constFind(QString::fromLatin1(QTest::currentDataTag()));
    if (seen == before_.cend()) QSKIP("not printed before the twins came");
    try {
      twinOtherClasses();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    limit(true);
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed = qvtest::PrintThroughWindow(
        s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")), [](TrepRbRep& rep) { rep.LimitClassChoices(); });
    limit(false);
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    const QString text = WithoutClock(qvtest::RenderedText(printed.Rep->ppReport.LastOutput()));
    qsizetype at = 0;
    while (at < text.size() && at < seen->size() && text[at] == (*seen)[at]) ++at;
    QVERIFY2(text == *seen, qPrintable(QStringLiteral("another class's pupils change what she prints:\nbefore: ") +
                                       seen->mid(std::max<qsizetype>(0, at - 200), 400) + QStringLiteral("\nafter:  ") +
                                       text.mid(std::max<qsizetype>(0, at - 200), 400)));
  }

  // The pupil and parent choices of every report window of the registry, as she opens it: the
  // codes its "Student ID" and "Parent I/C" ranges list, and the rows of every search dialog
  // it opens from them, are her pupils' and their parents' alone.
  void searchListsOnlyHers() {
    QSet<QString> pupils, parents;
    {
      QSqlQuery q = s_.db().Execute(QStringLiteral("SELECT Code, FIcNo, MIcNo, GIcNo FROM Student WHERE Class = '4A'"));
      while (q.next()) {
        pupils << q.value(0).toString().trimmed();
        for (int i = 1; i <= 3; ++i) parents << q.value(i).toString().trimmed();
      }
    }
    QStringList offered;  // what a window offers that is not hers
    int lists = 0, dialogs = 0;
    for (const QString& form : RegisteredFormClasses()) {
      limit(true);
      qvtest::MessageRecorder quiet;
      std::unique_ptr<TrepRbRep> rep = qvtest::OpenReportWindow(form, s_.main());
      if (!rep) continue;
      rep->show();
      for (TCodeRange* r : rep->findChildren<TCodeRange*>()) {
        const bool ofPupils = r->Caption() == u"Student ID", ofParents = r->Caption().startsWith(u"Parent");
        if (!ofPupils && !ofParents) continue;
        const QSet<QString>& hers = ofPupils ? pupils : parents;
        ++lists;
        for (const QString& code : r->Codes())
          if (!hers.contains(code.trimmed())) offered << form + QStringLiteral(" list: ") + code;
      }
      for (TLookupComboDlg* l : rep->findChildren<TLookupComboDlg*>()) {
        if (l->Caption != u"Student ID" || !l->LookupTable()) continue;
        ++lists;
        Dataset* t = l->LookupTable();
        for (t->First(); !t->Eof(); t->Next())
          if (const QString code = t->FieldByName(QStringLiteral("Code")).AsString().trimmed(); !pupils.contains(code))
            offered << form + QStringLiteral(" search: ") + code;
        if (!l->Text().trimmed().isEmpty() && !pupils.contains(l->Text().trimmed()))
          offered << form + QStringLiteral(" box: ") + l->Text();
      }
      QList<QPushButton*> pickers = rep->findChildren<QPushButton*>(QStringLiteral("btnPick"));
      for (QPushButton* pick : pickers) {
        if (!pick->isEnabled()) continue;
        QStringList rows;
        bool opened = false;
        QTimer::singleShot(0, [&] {
          auto* d = qobject_cast<TfrmLookupDlg*>(QApplication::activeModalWidget());
          if (!d) return;
          opened = true;
          Dataset* ds = d->DataSet();
          for (ds->First(); !ds->Eof(); ds->Next()) rows << ds->Fields(0).AsString().trimmed();
          d->reject();
        });
        pick->click();
        if (!opened) continue;
        ++dialogs;
        const QString caption = pick->parentWidget() && qobject_cast<TCodeRange*>(pick->parentWidget())
                                    ? qobject_cast<TCodeRange*>(pick->parentWidget())->Caption()
                                    : QStringLiteral("Student ID");
        if (caption != u"Student ID" && !caption.startsWith(u"Parent")) continue;  // teachers: nobody's
        const QSet<QString>& hers = caption == u"Student ID" ? pupils : parents;
        for (const QString& code : rows)
          if (!hers.contains(code)) offered << form + QStringLiteral(" search: ") + code;
      }
      limit(false);
    }
    QVERIFY2(offered.isEmpty(), qPrintable(offered.join(u'\n')));
    // The walk met the windows that choose pupils and parents.
    QVERIFY(lists >= 3);
    QVERIFY(dialogs >= 3);
  }

  // A parent range that holds no parent of hers prints nothing and says so; the supervisor's
  // print of the same range holds him.
  void parentRangeOfNoneOfHers() {
    const QString ic = QStringLiteral("990909-09-9999");
    s_.exec("INSERT INTO Parent (IcNo, Name, Relation) VALUES (?, ?, 'F')", {ic, kOther + QStringLiteral(" Tanpa Anak")});
    for (const bool limited : {true, false}) {
      limit(limited);
      std::unique_ptr<TrepRbRep> rep = qvtest::OpenReportWindow(QStringLiteral("repPrtLs"), s_.main());
      QVERIFY(rep);
      auto* range = rep->findChild<TCodeRange*>();
      QVERIFY(range);
      range->SetRange(ic, ic);
      QTemporaryDir dir;
      const QString pdf = dir.filePath(QStringLiteral("parent.pdf"));
      rep->chkPrnToFile->setChecked(true);
      int asked = 0;
      rep->SaveDialogHook = [&](QString& file, int& type) {
        ++asked;
        file = pdf;
        type = 5;  // Portable Document Format
        return true;
      };
      qvtest::MessageRecorder msgs;
      rep->btnPrint->click();
      limit(false);
      if (limited) {
        QCOMPARE(msgs.Texts, QStringList{QStringLiteral("No record to print !")});
        QCOMPARE(asked, 0);
        QVERIFY(!QFile::exists(pdf));
      } else {
        QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
        QVERIFY(qvtest::RenderedText(rep->ppReport.LastOutput()).contains(ic));
      }
    }
  }
};

QV_REGISTER_TEST(tst_ClassLimitedPrint)
#include "tst_ClassLimitedPrint.moc"
