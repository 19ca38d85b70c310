// The dictionary that ships with the program (app/quorvel.dic) against the program's windows: the
// main window with its menu, every registered window and report window and the shell's dialogs.
// - Shown in English, no window adds a text to the dictionary, and every text it shows has its
//   Chinese and Malay (only the short list below is the same in every language).
// - Opened in Malay and in Chinese, no window shows a text of its English design.
// - Switching the language while they are all open retranslates them at once, to the very texts
//   a window opened in that language shows, and back to English restores every text.
//
// Set QUORVEL_DICTIONARY_OUT to a file name and run `tst_app coverage`: the English run writes
// the dictionary it grew there (the shipped rows and every text it found missing), and the texts
// it saw to the same name with ".seen" added; scripts/dictionary/build.py builds quorvel.dic from
// them (scripts/dictionary/regenerate.sh runs both).
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/ReIndex.h"
#include "framework/Translat.h"
#include "framework/WaitDlg.h"
#include "framework/WinList.h"
#include "framework/kvSchema.h"
#include "shell/ChgPass.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "shell/Login.h"
#include "shell/MenuRights.h"
#include "shell/TrxLogFm.h"
#include "shell/User.h"
#include "shell/UsrRight.h"
#include "shell/kdCnf.h"
#include "shell/kdMain.h"
#include "shell/kvAbout.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

// The texts a window may show alike in every language: codes, abbreviations and names.
const QStringList kSameEverywhere = {
#include "SameEverywhere.inc"
};

// A text as the dictionary holds it: without blanks around it, a trailing "..." or an
// accelerator (an "&" in English, the prefix "(&X) " in Chinese and Malay).
QString bare(QString text) {
  text = text.trimmed();
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  static const QRegularExpression prefix(QStringLiteral(R"(^\(&.\) )"));
  text.remove(prefix);
  const qsizetype amp = text.indexOf(u'&');
  if (amp >= 0 && amp < text.size() - 1 && text[amp + 1] != u' ' && text[amp + 1] != u'&') text.remove(amp, 1);
  return text.trimmed();
}

struct Window {
  QString name;
  QPointer<QWidget> widget;
  std::unique_ptr<QWidget> owned;  // the test's own window (the main window is the menu's)
};

// Fails with every line of a list (a test message alone is cut short).
bool listed(const QStringList& lines) {
  for (const QString& l : lines) qWarning().noquote() << l;
  return lines.isEmpty();
}

}  // namespace

class tst_Dictionary : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<qvtest::School> school;
  std::unique_ptr<qvtest::MenuWindow> menu;
  std::unique_ptr<TTranslator> dict;
  QTemporaryDir dir;
  std::map<QString, QStringList> english;  // each window's texts as shown in English
  TDBTableList tables;                      // the tables the index rebuild lists

  // The windows of the program, each made (not shown yet), named as the registry or the class.
  std::vector<Window> makeWindows() {
    std::vector<Window> out;
    auto add = [&out](const QString& name, QWidget* w) {
      if (!w) return;
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      out.push_back(Window{name, w, std::unique_ptr<QWidget>(w)});
    };
    out.push_back(Window{QStringLiteral("frmMain"), &menu->Main(), nullptr});
    QStringList names = RegisteredFormClasses();
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names) add(name, FindFormClass(name, *school->main)(nullptr));
    DbConnection& db = *school->main->db;
    add(QStringLiteral("frmLogin"), new TfrmLogin);
    add(QStringLiteral("frmChgPass"), new TfrmChgPass(db));
    add(QStringLiteral("frmComNew"), new TfrmComNew);
    add(QStringLiteral("frmComOpen"), new TfrmComOpen);
    add(QStringLiteral("frmSetPath"), new TfrmSetPath(dir.path(), QStringLiteral("school.fdb")));
    QMenuBar bar;
    BuildMainMenu(&bar, {});
    add(QStringLiteral("frmUser"), new TfrmUser(db, CollectFormRights(&bar)));
    add(QStringLiteral("frmUsrRights"), new TfrmUsrRights(db, QStringLiteral("frmStu")));
    add(QStringLiteral("frmTrxLog"), new TfrmTrxLog(db));
    add(QStringLiteral("frmWaitDlg"), new TfrmWaitDlg);
    add(QStringLiteral("frmWinList"), new TfrmWinList);
    add(QStringLiteral("frmEdtDic"), new TfrmEdtDic(dict.get(), dict->FileName()));
    add(QStringLiteral("frmCnf"), new TfrmCnf(db));
    add(QStringLiteral("frmAbout"), new TfrmAbout);
    add(QStringLiteral("frmRbRepIO"), new TfrmRbRepIO(&db));
    add(QStringLiteral("frmReIndex"), new TfrmReIndex(db, tables));
    add(QStringLiteral("frmProgress"), new TfrmProgress);
    return out;
  }

  // A window's interface texts (data a control shows, a date or a number, left out).
  QStringList interfaceTexts(QWidget* w) {
    QStringList out = dict->InterfaceTexts(w);
    out.removeIf([](const QString& t) { return !TTranslator::IsInterfaceText(bare(t)); });
    return out;
  }

  // Makes and shows every window in the current language; texts := each one's texts by name.
  std::vector<Window> openAll(std::map<QString, QStringList>& texts) {
    std::vector<Window> windows = makeWindows();
    for (Window& w : windows) {
      w.widget->show();
      QApplication::processEvents();
      if (w.widget) texts[w.name] = interfaceTexts(w.widget);
    }
    return windows;
  }

  // With QUORVEL_SCREENSHOTS set to a folder: pictures of a few windows for a look at their
  // layouts in the language (run under a real display, such as Xvfb at 1366x768).
  static void screenshots(const std::vector<Window>& windows, const QString& language) {
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    for (const Window& w : windows)
      if (w.widget && QStringList({"frmMain", "frmStu", "frmMark", "repMarkLs", "repStuByClass"}).contains(w.name, Qt::CaseInsensitive)) {
        w.widget->raise();
        QApplication::processEvents();
        w.widget->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, w.name, language));
      }
  }

  std::map<QString, QStringList> textsOf(const std::vector<Window>& windows) {
    std::map<QString, QStringList> out;
    for (const Window& w : windows)
      if (w.widget) out[w.name] = interfaceTexts(w.widget);
    return out;
  }

  // Each text of a window that differs between two looks at it: 'window: "before" became "now"'.
  static QStringList differences(const std::map<QString, QStringList>& before,
                                 const std::map<QString, QStringList>& after) {
    QStringList out;
    for (const auto& [name, texts] : before) {
      const QStringList now = after.count(name) ? after.at(name) : QStringList();
      for (qsizetype i = 0; i < std::max(texts.size(), now.size()); ++i)
        if (texts.value(i) != now.value(i))
          out << QStringLiteral("%1: \"%2\" became \"%3\"").arg(name, texts.value(i), now.value(i));
    }
    return out;
  }

  // A dictionary row that holds a translation (not the English text in all three columns, unless
  // it is one of the texts the same everywhere).
  bool translated(int row) const {
    if (row < 0) return false;
    const TDictionaryRow& r = dict->Rows()[size_t(row)];
    if (r.Col[1].isEmpty() || r.Col[2].isEmpty()) return false;
    return r.Col[1] != r.Col[0] || r.Col[2] != r.Col[0] || kSameEverywhere.contains(r.Col[0]);
  }

  // The texts of a window shown in language that are still its English design texts.
  QStringList leftInEnglish(const QString& window, const QStringList& shown, int language) const {
    QSet<QString> design;
    for (const QString& t : english.at(window)) design.insert(bare(t).toCaseFolded());
    QStringList out;
    for (const QString& t : shown) {
      const QString k = bare(t);
      if (k.isEmpty() || !design.contains(k.toCaseFolded()) || kSameEverywhere.contains(k)) continue;
      const int row = dict->FindRow(TTranslator::English, k);
      // A row may keep the English word in one language (a loanword) when it holds a translation.
      if (translated(row) && bare(dict->Rows()[size_t(row)].Col[language]).compare(k, Qt::CaseInsensitive) == 0)
        continue;
      out << window + QStringLiteral(": ") + t;
    }
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterModuleForms();
    school = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school->Create(QStringLiteral("dictionary.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    menu = std::make_unique<qvtest::MenuWindow>(*school);
    // The shipped dictionary, in a copy the run may grow.
    const QString file = dir.filePath(QStringLiteral("quorvel.dic"));
    QVERIFY(QFile::copy(qvtest::SourceDir() + QStringLiteral("/app/quorvel.dic"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    dict = std::make_unique<TTranslator>(nullptr, file);
    QVERIFY(!dict->LoadFailed());
    school->main->DefineTables(tables);
    AddSystemTables(tables);
    dict->SetLanguageID(TTranslator::English);
  }

  void cleanupTestCase() {
    CloseAllForms(false);
    menu.reset();
    dict.reset();
    school.reset();
  }

  // Every text of every window shown in English is in the dictionary with its translations; then,
  // with every window open, Malay, Chinese and English again retranslate them all at once.
  void coverage() {
    const size_t before = dict->Rows().size();
    std::vector<Window> windows = openAll(english);
    QApplication::processEvents();
    for (auto& [name, texts] : textsOf(windows)) english[name] = texts;  // with what they made once up
    QVERIFY(english.size() > 150);
    screenshots(windows, QStringLiteral("English"));

    QStringList missing, untranslated;
    QSet<QString> seen;
    for (const auto& [name, texts] : english)
      for (const QString& t : texts) {
        const QString k = bare(t);
        if (k.isEmpty() || seen.contains(k)) continue;
        seen.insert(k);
        const int row = dict->FindRow(TTranslator::English, k);
        if (row < 0 || size_t(row) >= before) missing << name + QStringLiteral(": ") + k;
        else if (!translated(row)) untranslated << name + QStringLiteral(": ") + k;
      }
    if (const QByteArray out = qgetenv("QUORVEL_DICTIONARY_OUT"); !out.isEmpty()) {
      QVERIFY(TTranslator::SaveFile(QString::fromLocal8Bit(out), dict->Rows()));
      QFile f(QString::fromLocal8Bit(out) + QStringLiteral(".seen"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      QStringList all(seen.begin(), seen.end());
      all.sort(Qt::CaseInsensitive);
      for (const QString& t : all)
        f.write(QString(t).replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).toUtf8() + '\n');
    }
    QVERIFY2(listed(missing), qPrintable(QStringLiteral("Not in the dictionary:\n") + missing.join(u'\n')));
    QVERIFY2(listed(untranslated),
             qPrintable(QStringLiteral("Without Chinese or Malay:\n") + untranslated.join(u'\n')));

    // Switching the language while they are open.
    for (int language : {int(TTranslator::Malay), int(TTranslator::Chinese)}) {
      dict->SetLanguageID(language);
      QStringList left;
      for (const auto& [name, texts] : textsOf(windows)) left += leftInEnglish(name, texts, language);
      QVERIFY2(listed(left), qPrintable(TTranslator::ColumnName(language) + QStringLiteral(", still English:\n") +
                                          left.join(u'\n')));
    }
    dict->SetLanguageID(TTranslator::English);
    const QStringList changed = differences(english, textsOf(windows));
    QVERIFY2(listed(changed), qPrintable(QStringLiteral("Not restored in English:\n") + changed.join(u'\n')));
    CloseAllForms(false);
  }

  // Every window opened in Malay, then in Chinese, shows no English design text, and the very
  // texts it shows when the language is switched while it is open.
  void inLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Malay") << int(TTranslator::Malay);
    QTest::newRow("Chinese") << int(TTranslator::Chinese);
  }
  void inLanguage() {
    QFETCH(int, language);
    if (english.empty()) QSKIP("needs the English run of coverage");
    // Chosen as a clerk chooses it: the language item of the main menu.
    menu->Main().RunMenuItem(language == TTranslator::Malay ? QStringLiteral("mniMalay") : QStringLiteral("mniChinese"));
    QCOMPARE(dict->LanguageID(), language);
    menu->Main().hide();
    std::map<QString, QStringList> opened;
    std::vector<Window> windows = openAll(opened);
    // Once all are up (a window fills pages and re-reads its details as it is activated): the
    // texts they show, also those made after they were shown.
    QApplication::processEvents();
    for (auto& [name, texts] : textsOf(windows)) opened[name] = texts;
    const auto& shown = opened;
    screenshots(windows, TTranslator::ColumnName(language));
    QStringList left;
    for (const auto& [name, texts] : shown) left += leftInEnglish(name, texts, language);
    QVERIFY2(listed(left), qPrintable(QStringLiteral("Still English:\n") + left.join(u'\n')));
    // Switched to English, to the other language and back while open: the texts it opened with.
    dict->SetLanguageID(TTranslator::English);
    dict->SetLanguageID(language == TTranslator::Malay ? TTranslator::Chinese : TTranslator::Malay);
    dict->SetLanguageID(language);
    const QStringList changed = differences(shown, textsOf(windows));
    QVERIFY2(listed(changed), qPrintable(QStringLiteral("Switched differently:\n") + changed.join(u'\n')));
    dict->SetLanguageID(TTranslator::English);
    CloseAllForms(false);
  }
};

QV_REGISTER_TEST(tst_Dictionary)
#include "tst_Dictionary.moc"
