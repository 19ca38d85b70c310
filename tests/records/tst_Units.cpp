// docs/units.md against the code: every unit listed exists and declares its classes, every header
// of framework/, shell/ and records/ is listed, every form name listed is registered and opens the
// class listed from the menu item listed, and every registered window and command is listed. And
// the units of each of those folders include one another without a cycle. And no data module
// reaches a widget or dialog header.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/PortalExport.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
struct UnitRow {
  QString unit;
  QStringList classes;
  QString form;
  QString menu;
};

QString sourceRoot() { return qvtest::SourceDir(); }

QString unquote(QString s) {
  s = s.trimmed();
  return s.remove(u'`');
}

// The menu path of an item: the captions from the menu bar down, without accelerators.
QString menuPath(const QString& item) {
  QStringList stack;
  for (const TMenuDef& d : MainMenuDefs()) {
    while (stack.size() > d.Level) stack.removeLast();
    stack << QString::fromUtf8(d.Caption).remove(u'&');
    if (QString::fromLatin1(d.Name) == item) return stack.join(QStringLiteral(" > "));
  }
  return {};
}

// The data modules' rule: a data module needs no screen. A data module is a unit (the header and
// source file of one name) of a module folder (framework/, shell/, records/ and every later module
// folder) that defines a class deriving from TDataModule or named Tdm..., or whose name ends in
// "Dm" or "Data" (kdStuDm, kvMainDm, StuByClassData), and the framework units every data module
// stands on. Neither of its files may include, directly or through the project headers it
// includes (followed to the end), a Qt Widgets header (or a print dialog's), a header of
// platform/widgets/, or a framework or shell window or dialog unit (Dialogs.h, ProgressDlg.h,
// FormFuc.h, kvFrm.h ..., whose headers all reach one of those).
class WidgetReach {
 public:
  explicit WidgetReach(QString root) : root_(std::move(root)) {}
  // A file's text as the check reads it: a fixture text stands in for the file of that path.
  QHash<QString, QString> Fixtures;

  static bool IsDataModule(const QString& unit, const QString& text) {
    static const QRegularExpression name(QStringLiteral("(Dm|Data)$"));
    static const QRegularExpression derived(
        QStringLiteral("^\\s*class\\s+\\w+\\s*(final\\s*)?:\\s*(public\\s+)?TDataModule\\b"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression tdm(QStringLiteral("^\\s*class\\s+Tdm\\w+\\s*(final\\s*)?[:{]"),
                                        QRegularExpression::MultilineOption);
    return name.match(unit).hasMatch() || derived.match(text).hasMatch() || tdm.match(text).hasMatch();
  }

  // The module folders: every folder of the tree with its own CMakeLists.txt, but the layers
  // below the framework, the program, the tests and the benchmarks.
  QStringList ModuleFolders() const {
    QStringList out;
    for (const QString& d : QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (QStringList{"platform", "app", "tests", "bench"}.contains(d)) continue;
      const QDir dir(root_ + u'/' + d);
      if (dir.exists(QStringLiteral("CMakeLists.txt")) && !dir.exists(QStringLiteral("CMakeCache.txt"))) out << d;
    }
    return out;
  }

  // The files ("folder/name.h", "folder/name.cpp") of every data module.
  QStringList DataModuleFiles() const {
    QStringList files;
    for (const QString& folder : ModuleFolders()) {
      const QDir dir(root_ + u'/' + folder);
      QStringList units;
      for (const QString& f : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files))
        if (!units.contains(QFileInfo(f).completeBaseName())) units << QFileInfo(f).completeBaseName();
      for (const QString& unit : units) {
        QStringList own;
        for (const char* ext : {".h", ".cpp"})
          if (dir.exists(unit + QLatin1String(ext))) own << folder + u'/' + unit + QLatin1String(ext);
        QString text;
        for (const QString& f : own) text += Text(f);
        if (IsDataModule(unit, text)) files += own;
      }
    }
    for (const char* n : {"DataModule", "LoggedTable", "TrxLog", "WhereUsed", "SysSettings", "Session"})
      for (const char* ext : {".h", ".cpp"})
        if (QFileInfo::exists(root_ + QStringLiteral("/framework/") + QLatin1String(n) + QLatin1String(ext)))
          files << QStringLiteral("framework/") + QLatin1String(n) + QLatin1String(ext);
    return files;
  }

  // The widget and dialog headers the file (a path below the root) reaches, each with the chain
  // of includes that reaches it ("kdStuDm.cpp -> SqlFuc.h -> <QMessageBox>").
  QStringList Reached(const QString& file) const {
    QSet<QString> seen;
    return reached(file, seen);
  }

 private:
  QString Text(const QString& file) const {
    if (Fixtures.contains(file)) return Fixtures.value(file);
    QFile f(root_ + u'/' + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  bool Exists(const QString& file) const { return Fixtures.contains(file) || QFileInfo::exists(root_ + u'/' + file); }

  QStringList reached(const QString& file, QSet<QString>& seen) const {
    QStringList found;
    if (seen.contains(file)) return found;
    seen.insert(file);
    static const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
    static const QStringList printDialogs{"QPrintDialog", "QPrintPreviewDialog", "QPrintPreviewWidget", "QPageSetupDialog"};
    static const QRegularExpression inc(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
                                        QRegularExpression::MultilineOption);
    const QString name = QFileInfo(file).fileName();
    for (auto it = inc.globalMatch(Text(file)); it.hasNext();) {
      const auto m = it.next();
      const QString used = m.captured(2);
      if (m.captured(1) == u"<") {
        const QString base = used.section(u'/', -1);
        if (used.startsWith(QStringLiteral("QtWidgets/")) || printDialogs.contains(base) ||
            QFileInfo::exists(widgets + base))
          found << name + QStringLiteral(" -> <") + used + u'>';
        continue;
      }
      if (used.startsWith(QStringLiteral("platform/widgets/"))) {
        found << name + QStringLiteral(" -> ") + used;
        continue;
      }
      // A project header: from the root, else beside the including file.
      const QString folder = QFileInfo(file).path();
      for (const QString& candidate : {QDir::cleanPath(used), QDir::cleanPath(folder + u'/' + used)}) {
        if (!Exists(candidate)) continue;
        for (const QString& w : reached(candidate, seen)) found << name + QStringLiteral(" -> ") + w;
        break;
      }
    }
    return found;
  }

  QString root_;
};
}  // namespace

class tst_Units : public QObject {
  Q_OBJECT
  QList<UnitRow> rows_;

  static QString readSource(const QString& file) {
    QFile f(sourceRoot() + u'/' + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private Q_SLOTS:
  void initTestCase() {
    QFile f(sourceRoot() + QStringLiteral("/docs/units.md"));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
      if (!line.startsWith(QStringLiteral("| `"))) continue;
      const QStringList cells = line.split(u'|');
      QVERIFY2(cells.size() >= 6, qPrintable(line));
      UnitRow r;
      r.unit = unquote(cells[1]);
      for (const QString& c : cells[2].split(u',', Qt::SkipEmptyParts))
        if (!unquote(c).isEmpty()) r.classes << unquote(c);
      r.form = unquote(cells[3]);
      r.menu = cells[4].trimmed();
      rows_ << r;
    }
    QVERIFY(rows_.size() > 50);
  }

  // Each unit's header exists and declares the classes listed; each header is listed.
  void unitsAndClasses() {
    QSet<QString> listed;
    for (const UnitRow& r : rows_) {
      listed << r.unit;
      QFile h(sourceRoot() + u'/' + r.unit + QStringLiteral(".h"));
      QVERIFY2(h.open(QIODevice::ReadOnly), qPrintable(r.unit));
      const QString text = QString::fromUtf8(h.readAll());
      for (const QString& c : r.classes)
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^(class|struct) %1\\b").arg(c),
                                                  QRegularExpression::MultilineOption)),
                 qPrintable(r.unit + u' ' + c));
    }
    for (const char* folder : {"framework", "shell", "records", "marks", "attendance", "results", "listings", "headcount",
                               "reading", "cocurricular", "exchange"}) {
      const QDir dir(sourceRoot() + u'/' + QLatin1String(folder));
      for (const QString& h : dir.entryList({QStringLiteral("*.h")}, QDir::Files)) {
        const QString unit = QLatin1String(folder) + u'/' + QFileInfo(h).completeBaseName();
        QVERIFY2(listed.contains(unit), qPrintable(unit + QStringLiteral(" is not in docs/units.md")));
      }
    }
  }

  // Every form name listed is registered and reached from its menu item; every registered window
  // and command is listed; a window opens as the class listed, under its form name.
  void formsAndMenu() {
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("units.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    RegisterModuleForms();
    const auto noPortal = qScopeGuard([] {  // the portal hooks stay off for the other tests
      PortalExport() = {};
      SetTeacherPortalExport({});
      SetAttendancePortalExport({});
      SetTeacherPortalDeletion({});
    });
    QStringList documented;
    TdmMain& main = *school.main;  // the windows are only made and named, on the school's main module
    // What the main window provides: the open school, for windows that read it before their data
    // module exists.
    SetMainConnectionProvider([&school] { return school.main ? school.main->db : nullptr; });
    const auto noProvider = qScopeGuard([] { SetMainConnectionProvider({}); });
    for (const UnitRow& r : rows_) {
      if (r.form.isEmpty()) continue;
      documented << r.form;
      QCOMPARE(menuPath(r.form), r.menu);
      if (FindMenuCommand(r.form)) continue;
      const FormFactory make = FindFormClass(r.form, main);
      QVERIFY2(make, qPrintable(r.form + QStringLiteral(" is not registered")));
      std::unique_ptr<QWidget> w(make(nullptr));
      QVERIFY(w);
      QCOMPARE(w->objectName(), r.form);
      QVERIFY2(r.classes.contains(QString::fromLatin1(w->metaObject()->className())),
               qPrintable(r.form + u' ' + QString::fromLatin1(w->metaObject()->className())));
    }
    for (const QString& name : RegisteredFormClasses())  // the registry keeps names in upper case
      QVERIFY2(documented.contains(name, Qt::CaseInsensitive), qPrintable(name + QStringLiteral(" is not in docs/units.md")));
    for (const char* command : {"frmRbRepIO", "mniAuditLog"}) QVERIFY(documented.contains(QLatin1String(command)));
    school.main.reset();
    SysMem = nullptr;
  }

  // Every data module of the tree is clean; the rule knows a data module and sees a widget or
  // dialog header however it is reached (fixture texts stand in for the files named).
  void dataModulesIncludeNoWidgets() {
    WidgetReach check(sourceRoot());
    const QStringList files = check.DataModuleFiles();
    for (const char* expected : {"framework/kvMainDm.cpp", "framework/kvBatchDoc.h", "framework/UserLsData.cpp",
                                 "shell/kdUserDm.cpp", "shell/kdCnfDm.cpp", "records/kdStuDm.cpp",
                                 "records/kdTchDm.cpp", "records/StuByClassData.cpp", "framework/DataModule.h"})
      QVERIFY2(files.contains(QLatin1String(expected)), qPrintable(QLatin1String(expected)));
    QVERIFY(!files.contains(QStringLiteral("records/kdStu.cpp")));  // the window
    QVERIFY(!files.contains(QStringLiteral("shell/kdMain.cpp")));   // names TdmMain, defines none
    QStringList bad;
    for (const QString& f : files) bad += check.Reached(f);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
  }

  void widgetReachSeesFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reached");  // the first chain reported; empty: clean
    const QString stuDm = readSource(QStringLiteral("records/kdStuDm.cpp"));
    QTest::newRow("today's kdStuDm") << "records/kdStuDm.cpp" << stuDm << "";
    QTest::newRow("kdStuDm with a message box")
        << "records/kdStuDm.cpp" << stuDm + QStringLiteral("\n#include <QMessageBox>\n") << "kdStuDm.cpp -> <QMessageBox>";
    QTest::newRow("a module header of Qt Widgets")
        << "records/kdStuDm.cpp" << QStringLiteral("#include <QtWidgets/QDialog>\n") << "kdStuDm.cpp -> <QtWidgets/QDialog>";
    QTest::newRow("the message boxes")
        << "records/kdStuDm.cpp" << QStringLiteral("#include \"platform/widgets/MsgDlg.h\"\n")
        << "kdStuDm.cpp -> platform/widgets/MsgDlg.h";
    QTest::newRow("a framework window unit")
        << "records/kdStuDm.cpp" << QStringLiteral("#include \"framework/FormFuc.h\"\n") << "kdStuDm.cpp -> FormFuc.h -> <QWidget>";
    QTest::newRow("the progress window, beside the file")
        << "framework/kvMainDm.cpp" << QStringLiteral("#include \"ProgressDlg.h\"\n") << "kvMainDm.cpp -> ProgressDlg.h";
    QTest::newRow("a window base through its own header")
        << "records/kdStuDm.cpp" << QStringLiteral("#include \"kdStuDm.h\"\n") << "kdStuDm.cpp -> kdStuDm.h -> kvFrm.h";
    QTest::newRow("a print dialog") << "shell/kdCnfDm.cpp" << QStringLiteral("#include <QPrintDialog>\n")
                                    << "kdCnfDm.cpp -> <QPrintDialog>";
    QTest::newRow("commented out") << "shell/kdCnfDm.cpp" << QStringLiteral("// #include <QDialog> is not wanted\n") << "";
  }
  // The check reports what today's code would hide: a message box typed into the student data
  // module, however it comes in.
  void widgetReachSeesFixtures() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, reached);
    WidgetReach check(sourceRoot());
    check.Fixtures.insert(file, text);
    if (QTest::currentDataTag() == QByteArray("a window base through its own header"))
      check.Fixtures.insert(QStringLiteral("records/kdStuDm.h"), QStringLiteral("#pragma once\n#include \"framework/kvFrm.h\"\n"));
    const QStringList found = check.Reached(file);
    if (reached.isEmpty()) QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    else QVERIFY2(!found.isEmpty() && found.first().startsWith(reached), qPrintable(found.join(u'\n')));
  }

  void dataModulesAreKnown_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dataModule");
    QTest::newRow("kd*Dm") << "kdStuDm" << "" << true;
    QTest::newRow("data builder") << "StuByClassData" << "" << true;
    QTest::newRow("TDataModule") << "Marks" << "class TMarks : public TDataModule {" << true;
    QTest::newRow("Tdm class") << "kvBatchDoc" << "class TdmBatchDoc : public QObject {" << true;
    QTest::newRow("a window naming one") << "kdStu" << "class TdmStu;\nclass TfrmStu : public TfrmDB {" << false;
    QTest::newRow("a window") << "kdCnf" << "class TfrmCnf : public QDialog {" << false;
  }
  void dataModulesAreKnown() {
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(bool, dataModule);
    QCOMPARE(WidgetReach::IsDataModule(unit, text), dataModule);
  }

  // No unit of a folder reaches itself again through the folder's includes (a unit is its header
  // and its source file).
  void noIncludeCycles() {
    const QRegularExpression include(QStringLiteral("^#include \"([a-z]+/)?([A-Za-z0-9_]+)\\.h\""),
                                     QRegularExpression::MultilineOption);
    for (const char* folder : {"framework", "shell", "records", "marks", "attendance", "results", "listings", "headcount",
                               "reading", "cocurricular", "exchange"}) {
      const QDir dir(sourceRoot() + u'/' + QLatin1String(folder));
      QHash<QString, QSet<QString>> uses;
      for (const QString& file : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString unit = QFileInfo(file).completeBaseName();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
          const QRegularExpressionMatch m = it.next();
          const QString used = m.captured(2);
          const bool here = m.captured(1).isEmpty() || m.captured(1) == QLatin1String(folder) + u'/';
          if (here && used != unit && dir.exists(used + QStringLiteral(".h"))) uses[unit].insert(used);
        }
      }
      // Depth-first search; a unit met again on the current path closes a cycle.
      QHash<QString, int> state;  // 1 on the path, 2 done
      QStringList path;
      std::function<QString(const QString&)> visit = [&](const QString& u) -> QString {
        state[u] = 1;
        path << u;
        for (const QString& v : uses.value(u)) {
          if (state.value(v) == 1) return (path.mid(path.indexOf(v)) << v).join(QStringLiteral(" -> "));
          if (state.value(v) == 0)
            if (const QString c = visit(v); !c.isEmpty()) return c;
        }
        path.removeLast();
        state[u] = 2;
        return {};
      };
      for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (state.value(it.key()) == 0) {
          const QString cycle = visit(it.key());
          QVERIFY2(cycle.isEmpty(), qPrintable(QLatin1String(folder) + QStringLiteral(": ") + cycle));
        }
    }
  }
};

QV_REGISTER_TEST(tst_Units)
#include "tst_Units.moc"
