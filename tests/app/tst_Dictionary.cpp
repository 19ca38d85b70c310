// The dictionary that ships with the program (app/quorvel.dic) against the program's windows: the
// main window with its menu, every registered window and report window and the shell's dialogs.
// - Shown in English, no window adds a text to the dictionary, and every text it shows has its
//   Chinese and Malay (only the short list below is the same in every language).
// - Opened in Malay and in Chinese, no window shows a text of its English design.
// - Switching the language while they are all open retranslates them at once, to the very texts
//   a window opened in that language shows, and back to English restores every text.
//
// - Every translated text (a caption, a heading, a button, a tab's title) fits its place in every
//   window opened in Malay and in Chinese on a 1366 x 768 screen: nothing is cut.
// - A grid's headings follow the language the window is opened in, whatever language it was
//   closed in (its stored layout keeps the English titles).
//
// Set QUORVEL_DICTIONARY_OUT to a file name and run `tst_app coverage`: the English run writes
// the dictionary it grew there (the shipped rows and every text it found missing), and the texts
// it saw to the same name with ".seen" added; scripts/dictionary/build.py builds quorvel.dic from
// them (scripts/dictionary/regenerate.sh runs both).
#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAbstractSeries>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegendMarker>
#include <QStatusBar>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/LookDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/RbRepSel.h"
#include "framework/ReIndex.h"
#include "framework/Translat.h"
#include "framework/WaitDlg.h"
#include "framework/WinList.h"
#include "framework/DualLst.h"
#include "framework/SysMems.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "framework/kvRBRep.h"
#include "platform/settings/SettingsStore.h"
#include "platform/data/Field.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/Translatable.h"
#include "records/kdStu.h"
#include "results/ChartFrm.h"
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
#include "tests/support/Clerk.h"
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

// The windows are measured on a school office's screen (before the application object is made).
[[maybe_unused]] const bool officeScreen = (qvtest::clerk::UseOfficeScreen(), true);

// ----- texts cut short --------------------------------------------------------------------------

// The size a text takes on one line or several, its "&" an accelerator.
QSize textSize(const QFontMetrics& fm, const QString& text) { return fm.size(Qt::TextShowMnemonic, text); }

// Whether a text of a control is one the translator translates (not data it shows).
bool measured(const QString& text) { return !text.trimmed().isEmpty() && TTranslator::IsInterfaceText(bare(text)); }

// Each text of the controls shown in window that its place cannot show whole, as
// 'window: "text" needs N px, has M'. Measured: labels, buttons, check and radio boxes, group
// boxes' titles, the fixed items of combo boxes, tabs' titles and grids' headings.
QStringList cutTexts(const QString& name, QWidget* window) {
  QStringList out;
  const auto cut = [&](QWidget* w, const QString& text, int need, int has) {
    if (need > has + 1)
      out << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5").arg(name, w->objectName(), text).arg(need).arg(has);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->width() <= 0 || w->window() != window) continue;
    QStyle* st = w->style();
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString t = l->text();
      if (qv::widgets::GetTag(l) < 0 || !measured(t) || Qt::mightBeRichText(t) || !l->pixmap().isNull()) continue;
      const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
      if (l->wordWrap()) {
        cut(l, t, l->heightForWidth(l->width()), l->height());
      } else {
        const QSize need = textSize(fm, t);
        cut(l, t, need.width(), r.width());
        cut(l, t, need.height(), r.height());
      }
    } else if (auto* c = qobject_cast<QCheckBox*>(w); c && measured(c->text())) {
      cut(c, c->text(),
          st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) + st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c) +
              textSize(fm, c->text()).width(),
          c->width());
    } else if (auto* rb = qobject_cast<QRadioButton*>(w); rb && measured(rb->text())) {
      cut(rb, rb->text(),
          st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, rb) +
              st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, rb) + textSize(fm, rb->text()).width(),
          rb->width());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && measured(b->text())) {
      auto* tb = qobject_cast<QToolButton*>(b);
      if (tb && tb->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
      // (A tool button's icon stands beside its text only in that style, else above it or alone.)
      const bool beside = !tb || tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
      const int icon = b->icon().isNull() || !beside ? 0 : b->iconSize().width() + 4;
      cut(b, b->text(), textSize(fm, b->text()).width() + icon + 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b),
          b->width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w); g && measured(g->title())) {
      const int box = g->isCheckable() ? st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 6 : 0;
      cut(g, g->title(), textSize(fm, g->title()).width() + box + 8, g->width());
    } else if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable()) {
      // Each item that is a text of the program shows whole when chosen, in the field the box
      // draws its text in.
      QStyleOptionComboBox opt;
      opt.initFrom(box);
      opt.frame = box->hasFrame();
      const QRect field = st->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
      for (int i = 0; i < box->count(); ++i) {
        const QString t = box->itemText(i);
        if (qv::widgets::IsFixedItem(box, i) && measured(t)) cut(box, t, fm.horizontalAdvance(t), field.width());
      }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      // Every tab shows, with its whole title: no scroll arrows.
      QTabBar* bar = tabs->tabBar();
      if (bar->isHidden()) continue;
      const int need = bar->sizeHint().width();
      const QStringList titles = [&] {
        QStringList t;
        for (int i = 0; i < bar->count(); ++i) t << bar->tabText(i);
        return t;
      }();
      cut(tabs, titles.join(QStringLiteral(" | ")), need, tabs->width());
    } else if (auto* view = qobject_cast<QTableView*>(w)) {
      QHeaderView* h = view->horizontalHeader();
      if (!h || h->isHidden() || !view->model() || view->property("NoTranslate").toBool()) continue;
      const int margin = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      for (int i = 0; i < h->count(); ++i) {
        const QString t = view->model()->headerData(i, Qt::Horizontal).toString();
        if (h->isSectionHidden(i) || h->sectionSize(i) <= 0 || !measured(t)) continue;
        const QSize need = h->fontMetrics().size(0, t);
        cut(view, t, need.width() + margin, h->sectionSize(i));
        cut(view, t, need.height(), h->height());
      }
    }
  }
  return out;
}

// Every text of a window cut short, on each page of its tabs in turn.
QStringList cutTextsOnEveryPage(const QString& name, QWidget* window) {
  QStringList out = cutTexts(name, window);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    const int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || i == was) continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      out += cutTexts(name, window);
    }
    tabs->setCurrentIndex(was);
  }
  out.removeDuplicates();
  return out;
}

// The headings a window's grid shows, and the grid.
qv::widgets::DBGrid* firstGrid(QWidget* window) {
  for (auto* g : window->findChildren<qv::widgets::DBGrid*>())
    if (qv::widgets::GetTag(g) != 99) return g;
  return nullptr;
}
// The texts a chart window draws (not walked as controls): each chart's title lines, its axes'
// titles, its legend and its footer lines. The school's name and the texts without letters are
// data.
QStringList chartTexts(QWidget* window) {
  QStringList out;
  const auto add = [&out](const QString& text) {
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("<br>|\\n"))))
      if (TTranslator::IsInterfaceText(line) && (!SysMem || line.trimmed() != SysMem->CompanyInfo.Name.trimmed()))
        out << line.trimmed();
  };
  for (auto* view : window->findChildren<QChartView*>()) {
    QChart* c = view->chart();
    add(c->title());
    for (QAbstractAxis* a : c->axes()) add(a->titleText());
    for (QLegendMarker* m : c->legend()->markers()) add(m->label());
  }
  for (auto* footer : window->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblFooter")))) add(footer->text());
  return out;
}

// Every chart window draws its chart, as its Run button does.
void runCharts(const std::vector<Window>& windows) {
  for (const Window& w : windows)
    if (w.widget && !w.widget->findChildren<QChartView*>().isEmpty())
      if (auto* run = w.widget->findChild<QPushButton*>(QStringLiteral("btnRun"))) run->click();
  QApplication::processEvents();
}

QStringList headings(QWidget* window) {
  QStringList out;
  if (auto* g = firstGrid(window))
    for (int i = 0; i < g->ColumnCount(); ++i) out << g->ColumnTitle(i);
  return out;
}


// ----- windows within reach -----------------------------------------------------------------------

// A control one clicks or types into (not a part of a grid, a list or a composite control).
bool clickable(QWidget* w, QWidget* window) {
  if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
      !qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QTextEdit*>(w) &&
      !qobject_cast<QPlainTextEdit*>(w))
    return false;
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
        qobject_cast<QTabBar*>(p) || qobject_cast<QCalendarWidget*>(p) || qobject_cast<QToolBar*>(p) ||
        qobject_cast<QScrollBar*>(p))
      return false;
  return true;
}

// Each control of a window shown that cannot be brought into sight on the screen's free part
// (scrolled to, where the window scrolls), as 'window: control (class) at x,y wxh'.
QStringList outOfReach(const QString& name, QWidget* window, const QRect& screen) {
  QStringList out;
  const QRect frame = window->frameGeometry();
  if (!screen.contains(frame))
    out << QStringLiteral("%1: the window %2x%3 at %4,%5 on a free screen of %6x%7")
               .arg(name)
               .arg(frame.width())
               .arg(frame.height())
               .arg(frame.x())
               .arg(frame.y())
               .arg(screen.width())
               .arg(screen.height());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->window() != window || w->width() <= 0 || w->height() <= 0 || !clickable(w, window)) continue;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w, 0, 0);
    // The part of it the screen holds, inside its window and the scrolled boxes around it.
    QRect seen(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && !qobject_cast<QAbstractItemView*>(area))
        seen &= QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    seen &= QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) & screen;
    // A button shows whole; a box to type into at least a line of its text (a part of a box a
    // little taller or wider than its place clicks and scrolls as well); a grid or a memo larger
    // than its place a part, and scrolls itself.
    const QSize least = qobject_cast<QAbstractButton*>(w) ? w->size()
                        : qobject_cast<QAbstractScrollArea*>(w)
                            ? QSize(16, 16)
                            : QSize(std::min(w->width(), 20), std::min(w->height(), w->fontMetrics().height()));
    if (seen.width() < least.width() || seen.height() < least.height())
      out << QStringLiteral("%1: %2 (%3) %4x%5, in sight %6x%7")
                 .arg(name, w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                 .arg(w->width())
                 .arg(w->height())
                 .arg(seen.width())
                 .arg(seen.height());
  }
  return out;
}

// Each control out of reach on any page of a window's tabs.
QStringList outOfReachOnEveryPage(const QString& name, QWidget* window, const QRect& screen) {
  QStringList out = outOfReach(name, window, screen);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    const int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || i == was || !tabs->isVisible()) continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      out += outOfReach(name, window, screen);
    }
    tabs->setCurrentIndex(was);
  }
  out.removeDuplicates();
  return out;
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
  std::map<QString, QStringList> englishCharts;  // each chart window's drawn texts in English
  TDBTableList tables;                      // the tables the index rebuild lists
  TRbReport chooserReport;                  // the report the Report Format chooser serves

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
    add(QStringLiteral("frmRbRepSel"), new TfrmRbRepSel(db, chooserReport, 0, QString(), 0));
    add(QStringLiteral("frmProgress"), new TfrmProgress);
    add(QStringLiteral("frmSchPro"), NewSchoolProfile(db));
    add(QStringLiteral("frmSeleDrv"), NewDefaultDriveDialog(dir.path()));
    // The search dialog of every window that has one, with the columns and caption the window
    // gives it.
    const size_t windows = out.size();
    for (size_t i = 0; i < windows; ++i) {
      if (!out[i].widget) continue;
      for (TLookupDialog* d : out[i].widget->findChildren<TLookupDialog*>()) {
        if (!d->LookupTable()) continue;
        auto* dlg = new TfrmLookupDlg(d->LookupTable(), d->Selected);
        if (!d->Caption.isEmpty()) dlg->setWindowTitle(d->Caption);
        add(out[i].name + QStringLiteral("/") + (d->objectName().isEmpty() ? QStringLiteral("search") : d->objectName()), dlg);
      }
    }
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
      if (w.widget && QStringList({"frmMain", "frmStu", "frmStuH", "frmMark", "repMarkLs", "repStuByClass", "frmTblDuty", "frmTblRank",
                                                 "frmUser", "barClassStu", "frmSchPro", "frmSeleDrv", "frmComNew", "frmStdSub", "frmStdNlm", "frmEx2exc",
                                                 "repTchCard", "frmRbRepSel", "repRepCrd"}).contains(w.name, Qt::CaseInsensitive)) {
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

  // The translated row that gives a text the program composed: its own, or the row of a text with
  // places ("Total Students : %1") it was filled from; -1 when there is none.
  int composedRow(const QString& text) const {
    const int row = dict->FindRow(TTranslator::English, bare(text));
    if (translated(row)) return row;
    static const QRegularExpression place(QStringLiteral("%[0-9]"));
    for (size_t r = 0; r < dict->Rows().size(); ++r) {
      const QString& en = dict->Rows()[r].Col[0];
      if (!en.contains(place)) continue;
      QStringList parts = en.split(place);
      for (QString& part : parts) part = QRegularExpression::escape(part);
      const QString pattern = parts.join(QStringLiteral(".*"));
      if (QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch() && translated(int(r)))
        return int(r);
    }
    return -1;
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
    // The texts the chart windows draw, each from a row of its own or a row with places.
    runCharts(windows);
    for (const Window& w : windows)
      if (w.widget)
        if (const QStringList drawn = chartTexts(w.widget); !drawn.isEmpty()) {
          englishCharts[w.name] = drawn;
          for (const QString& t : drawn)
            if (composedRow(t) < 0) missing << w.name + QStringLiteral(" (chart): ") + t;
        }
    QVERIFY(std::any_of(englishCharts.begin(), englishCharts.end(), [](const auto& chart) {
      return chart.first.compare(QStringLiteral("barClassStu"), Qt::CaseInsensitive) == 0;
    }));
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

  // Every window opened in Malay, then in Chinese, shows each of its texts whole, on every page.
  void fitsItsPlace_data() { inLanguage_data(); }
  void fitsItsPlace() {
    QFETCH(int, language);
    dict->SetLanguageID(language);
    const auto english = qScopeGuard([this] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
    });
    std::map<QString, QStringList> opened;
    std::vector<Window> windows = openAll(opened);
    QApplication::processEvents();
    QStringList cut;
    for (Window& w : windows)
      if (w.widget) cut += cutTextsOnEveryPage(w.name, w.widget);
    QVERIFY2(listed(cut), qPrintable(QStringLiteral("Cut short:\n") + cut.join(u'\n')));
  }

  // Standard Maintenance opens as wide as its grids' columns where the screen has room, in every
  // language (in Chinese its subject grid scrolled sideways while the screen had room to spare).
  void standardMaintenanceShowsItsColumns_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << int(TTranslator::English);
    QTest::newRow("Malay") << int(TTranslator::Malay);
    QTest::newRow("Chinese") << int(TTranslator::Chinese);
  }
  void standardMaintenanceShowsItsColumns() {
    QFETCH(int, language);
    dict->SetLanguageID(language);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    std::unique_ptr<QWidget> w(FindFormClass(QStringLiteral("frmStdSub"), *school->main)(nullptr));
    QVERIFY(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::processEvents();
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(free.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      for (auto* g : w->findChildren<qv::widgets::DBGrid*>())
        if (g->isVisible() && g->window() == w.get())
          QVERIFY2(g->horizontalScrollBar()->maximum() == 0,
                   qPrintable(QStringLiteral("%1 on %2 scrolls %3 px sideways in a window %4 px wide on a free screen of %5")
                                  .arg(g->objectName(), tabs->tabText(page))
                                  .arg(g->horizontalScrollBar()->maximum())
                                  .arg(w->frameGeometry().width())
                                  .arg(free.width())));
    }
  }

  // A date box keeps the width of a whole date when the language is switched with its window
  // open: Attendance's search date, squeezed by the longer texts of its tool bar, showed "26".
  void dateBoxKeepsWholeDateOnSwitch_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("Attendance") << "frmAbsent";
    QTest::newRow("Teacher Absent") << "frmTchAbs";
    QTest::newRow("Daily Log") << "frmTchLog";
  }
  void dateBoxKeepsWholeDateOnSwitch() {
    QFETCH(QString, form);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    const FormFactory make = FindFormClass(form, *school->main);
    QVERIFY2(make, qPrintable(form));
    std::unique_ptr<QWidget> w(make(nullptr));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::processEvents();
    // The room a line edit has for its text: inside its frame, less its buttons (the calendar).
    const auto room = [](QLineEdit* e) {
      int buttons = 0;
      for (auto* b : e->findChildren<QToolButton*>())
        if (b->isVisibleTo(e)) buttons += b->width() + 2;
      return e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4 - buttons;
    };
    QStringList cut;
    for (int language : {int(TTranslator::Malay), int(TTranslator::Chinese), int(TTranslator::English)}) {
      dict->SetLanguageID(language);
      QApplication::processEvents();
      for (auto* e : w->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || !e->inputMask().startsWith(QStringLiteral("00/00/0000")) || qobject_cast<QAbstractItemView*>(e->parentWidget()))
          continue;
        const int need = e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000"));
        if (room(e) < need)
          cut << QStringLiteral("%1 in %2: %3 shows %4 px of a date of %5 px")
                     .arg(form, TTranslator::ColumnName(language), e->objectName())
                     .arg(room(e))
                     .arg(need);
      }
    }
    QVERIFY2(listed(cut), qPrintable(cut.join(u'\n')));
  }

  // The texts the program puts together or keeps outside the controls show in the language of the
  // interface: the first login's hint (with its password), the rights of User Account (the
  // windows' captions) and the status bar's hint of the moment after a switch.
  void filledTextsInLanguage_data() { inLanguage_data(); }
  void filledTextsInLanguage() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
    });
    const auto inLanguage = [&](const QString& text) { return dict->TranslateText(text, TTranslator::English, language); };
    dict->SetLanguageID(TTranslator::English);
    TfrmLogin login;
    const QString hint = FirstLoginHintText(FirstSupervisorPassword());
    dict->SetLanguageID(language);
    login.SetFirstLoginHint(hint);
    const QString shown = login.findChild<QLabel*>(QStringLiteral("lblFirstLogin"))->text();
    QVERIFY2(shown != hint && shown.contains(FirstSupervisorPassword()), qPrintable(shown));

    QMenuBar bar;
    BuildMainMenu(&bar, {});
    const QList<TFormRights> rights = CollectFormRights(&bar);
    QVERIFY(rights.size() > 100);
    TfrmUser user(*school->main->db, rights);
    user.show();
    QApplication::processEvents();
    QStringList left;
    const auto items = [](QListWidget* list) {
      QStringList out;
      for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
      return out;
    };
    const QStringList listed = items(user.Rights->DualLst->SourceList()) + items(user.Rights->DualLst->TargetList());
    QCOMPARE(listed.size(), rights.size());
    for (const TFormRights& r : rights)
      if (!listed.contains(inLanguage(r.Caption)) ||
          (inLanguage(r.Caption) == r.Caption && !translated(dict->FindRow(TTranslator::English, r.Caption))))
        left << r.Text;
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("Rights in English: ") + left.join(QStringLiteral(" | "))));
    // Switched while the window is open, the list follows.
    const int other = language == TTranslator::Malay ? TTranslator::Chinese : TTranslator::Malay;
    dict->SetLanguageID(other);
    const QStringList switched = items(user.Rights->DualLst->SourceList());
    QVERIFY(!switched.isEmpty());
    QVERIFY2(switched.contains(dict->TranslateText(rights.first().Caption, TTranslator::English, other)),
             qPrintable(switched.join(QStringLiteral(" | "))));
    user.close();

    // The status bar's hint of a menu item shown before the switch, in the language after it.
    dict->SetLanguageID(other);
    QWidget* item = nullptr;  // a tool button of the main window's bar
    for (QWidget* w : menu->Main().findChildren<QWidget*>())
      if (!w->statusTip().isEmpty()) {
        item = w;
        break;
      }
    QVERIFY(item);
    menu->Main().statusBar()->showMessage(item->statusTip());
    dict->SetLanguageID(language);
    QCOMPARE(menu->Main().statusBar()->currentMessage(), item->statusTip());
    QCOMPARE(menu->Main().findChild<QLabel*>(QStringLiteral("statHint"))->text(), item->statusTip());
    menu->Main().statusBar()->clearMessage();
  }

  // One English word with two meanings: the Tessarine export's "Title" is a sheet's heading, the
  // co-curriculum's "Title" a post; each shows its own word, and English again after a switch.
  void oneWordTwoMeanings_data() { inLanguage_data(); }
  void oneWordTwoMeanings() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    dict->SetLanguageID(language);
    auto w = qvtest::OpenForm<QWidget>(*school->main, QStringLiteral("frmEx2Arr"));
    QVERIFY(w);
    w->show();
    QApplication::processEvents();
    QLabel* title = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->buddy() && l->buddy()->objectName() == QStringLiteral("edtTitle")) title = l;
    QVERIFY(title);
    const QString heading = dict->TranslateText(QStringLiteral("Title (heading)"), TTranslator::English, language);
    QCOMPARE(title->text(), heading);
    QVERIFY(heading != dict->TranslateText(QStringLiteral("Title"), TTranslator::English, language));
    dict->SetLanguageID(TTranslator::English);
    QCOMPARE(title->text(), QStringLiteral("Title"));
  }

  // A teacher's "Position" is his post, a pupil's a rank (or, in the fast edit's CHILDNO column,
  // his place among his brothers and sisters): the teacher window's caption and its lookup's title
  // read as a post in Malay and Chinese, the empty list's hint says where positions are made in
  // the language, the rank keeps its word, and English is "Position" again after a switch.
  void teacherPositionIsAPost_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("rank");
    QTest::addColumn<QString>("childNo");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Chinese") << int(TTranslator::Chinese) << QStringLiteral("职位") << QStringLiteral("名次")
                             << QStringLiteral("家中排行") << QStringLiteral("教师称谓");
    QTest::newRow("Malay") << int(TTranslator::Malay) << QStringLiteral("Jawatan") << QStringLiteral("Kedudukan")
                           << QStringLiteral("Kedudukan dalam keluarga") << QStringLiteral("Gelaran Guru");
  }
  void teacherPositionIsAPost() {
    QFETCH(int, language);
    QFETCH(QString, post);
    QFETCH(QString, rank);
    QFETCH(QString, childNo);
    QFETCH(QString, hint);
    DbConnection& db = *school->main->db;
    const auto english = qScopeGuard([this, &db] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM Teacher WHERE Code = 'TQ1'"));
      db.ExecuteNonQuery(QStringLiteral("DELETE FROM TchPos WHERE Code = 'GB'"));
    });
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo) VALUES ('TQ1', 'Ahmad', 'M', '1')"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM TchPos")).toInt(), 0);
    dict->SetLanguageID(language);
    QCOMPARE(dict->TranslateText(QStringLiteral("Position"), TTranslator::English, language), rank);

    auto w = qvtest::OpenForm<QWidget>(*school->main, QStringLiteral("frmTch"));
    QVERIFY(w);
    w->show();
    QApplication::processEvents();
    auto* combo = w->findChild<TLookupComboDlg*>(QStringLiteral("cboPosition"));
    QVERIFY(combo);
    QLabel* caption = nullptr;
    for (QFormLayout* form : w->findChildren<QFormLayout*>())
      for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole); field && field->layout() &&
                                                                           field->layout()->indexOf(combo) >= 0)
          caption = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    QVERIFY(caption);
    QCOMPARE(caption->text(), post);

    // Opened on a new school's empty list: where positions are made, in the language.
    Dataset* teacher = combo->Link().DataSet();
    teacher->Edit();
    school->msgs->Texts.clear();
    combo->Button()->click();
    QCOMPARE(school->msgs->Texts.size(), 1);
    const QString said = school->msgs->Texts.first();
    QVERIFY2(said.startsWith(QStringLiteral("No Record Found !\n\n")) && said.contains(hint) &&
                 !said.contains(QStringLiteral("No positions")),
             qPrintable(said));
    // With a position made, the lookup's title names the post.
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GB', 'Guru Besar', 1)"));
    QString title;
    QTimer::singleShot(0, [&title] {
      if (auto* dlg = qobject_cast<TfrmLookupDlg*>(QApplication::activeModalWidget())) {
        title = dlg->windowTitle();
        dlg->reject();
      }
    });
    combo->Button()->click();
    QCOMPARE(title, post);
    teacher->Cancel();

    // Student Maintenance's fast edit: the pupil's place among his brothers and sisters.
    auto stu = qvtest::OpenForm<TfrmStu>(*school->main, QStringLiteral("frmStu"));
    QVERIFY(stu);
    stu->show();
    stu->mniPersonalClick(1);
    auto* grid = stu->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdFastEdit"));
    QVERIFY(grid);
    const auto childTitle = [grid] {
      for (int c = 0; c < grid->ColumnCount(); ++c)
        if (Field* f = grid->ColumnField(c); f && f->FieldName().compare(QStringLiteral("CHILDNO"), Qt::CaseInsensitive) == 0)
          return grid->ColumnTitle(c);
      return QString();
    };
    QCOMPARE(childTitle(), childNo);

    dict->SetLanguageID(TTranslator::English);
    QCOMPARE(caption->text(), QStringLiteral("Position"));
    QCOMPARE(childTitle(), QStringLiteral("Position"));
  }

  // A grid's Chinese-name column titled "Name" beside "Student Name" reads as the Chinese name in
  // Malay and Chinese, and "Name" again in English; a column of a name in the Latin alphabet
  // titled "Name" (the teachers' side list) keeps the word "Name".
  void chineseNameColumns_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("chineseName");
    QTest::newRow("Chinese") << int(TTranslator::Chinese) << QStringLiteral("华文姓名");
    QTest::newRow("Malay") << int(TTranslator::Malay) << QStringLiteral("Nama Cina");
  }
  void chineseNameColumns() {
    QFETCH(int, language);
    QFETCH(QString, chineseName);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    const auto titles = [this](const QString& form, const QString& grid) {
      QMap<QString, QString> byField;
      auto w = qvtest::OpenForm<QWidget>(*school->main, form);
      if (!w) return byField;
      w->show();
      QApplication::processEvents();
      if (auto* g = w->findChild<qv::widgets::DBGrid*>(grid))
        for (int c = 0; c < g->ColumnCount(); ++c)
          if (Field* f = g->ColumnField(c)) byField.insert(f->FieldName().toUpper(), g->ColumnTitle(c));
      return byField;
    };
    dict->SetLanguageID(language);
    const QString name = dict->TranslateText(QStringLiteral("Name"), TTranslator::English, language);
    QVERIFY(name != chineseName);
    for (const char* form : {"frmFees", "frmMark"}) {
      const QMap<QString, QString> t = titles(QLatin1String(form), QStringLiteral("grdDetail"));
      QVERIFY2(t.contains(QStringLiteral("STUCNAME")), form);
      QCOMPARE(t.value(QStringLiteral("STUCNAME")), chineseName);
      QCOMPARE(t.value(QStringLiteral("STUNAME")), dict->TranslateText(QStringLiteral("Student Name"), TTranslator::English, language));
    }
    const QMap<QString, QString> teachers = titles(QStringLiteral("frmTch"), QStringLiteral("grdSide"));
    QCOMPARE(teachers.value(QStringLiteral("NAME")), name);
    dict->SetLanguageID(TTranslator::English);
    QCOMPARE(titles(QStringLiteral("frmFees"), QStringLiteral("grdDetail")).value(QStringLiteral("STUCNAME")), QStringLiteral("Name"));
  }

  // A heading the languages write alike keeps its capitals ("SMM" of the code tables), and the
  // count of the Honour window is in the language of the interface.
  void wordsAlikeAndCountsInLanguage_data() { inLanguage_data(); }
  void wordsAlikeAndCountsInLanguage() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    dict->SetLanguageID(language);
    for (const char* form : {"frmTblNat", "frmTblRace", "frmTblReli", "frmTblHost", "frmTblGuard", "frmTblRela"}) {
      auto w = qvtest::OpenForm<QWidget>(*school->main, QLatin1String(form));
      QVERIFY2(w, form);
      w->show();
      QApplication::processEvents();
      auto* g = firstGrid(w.get());
      QVERIFY2(g, form);
      QString smm;
      for (int c = 0; c < g->ColumnCount(); ++c)
        if (Field* f = g->ColumnField(c); f && f->FieldName().compare(QStringLiteral("SMM"), Qt::CaseInsensitive) == 0) smm = g->ColumnTitle(c);
      QVERIFY2(smm == QStringLiteral("SMM"), qPrintable(QStringLiteral("%1: \"%2\"").arg(QLatin1String(form), smm)));
    }
    auto honour = qvtest::OpenForm<QWidget>(*school->main, QStringLiteral("frmCcHnr"));
    QVERIFY(honour);
    honour->show();
    QApplication::processEvents();
    auto* count = honour->findChild<QLabel*>(QStringLiteral("lblCount"));
    QVERIFY(count);
    const QString shown = dict->TranslateText(QStringLiteral("Record Count:"), TTranslator::English, language);
    QVERIFY(shown != QStringLiteral("Record Count:"));
    QVERIFY2(count->text().startsWith(shown), qPrintable(count->text()));
  }

  // A window closed in one language shows its grid's headings in the language it is opened in
  // next, also after a switch back to English; the stored layout keeps them in English. A layout
  // an older program stored with Malay titles is read the same way, and written back in English.
  void headingsFollowLanguage_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("olderLayout");
    QTest::newRow("Duty Maintenance") << QStringLiteral("frmTblDuty") << false;
    QTest::newRow("Exclude Ranking") << QStringLiteral("frmTblRank") << false;
    QTest::newRow("stored in Malay") << QStringLiteral("frmTblDuty") << true;
  }
  void headingsFollowLanguage() {
    QFETCH(QString, form);
    QFETCH(bool, olderLayout);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    const auto open = [&] {
      auto w = qvtest::OpenForm<QWidget>(*school->main, form);
      if (w) {
        w->show();
        QApplication::processEvents();
      }
      return w;
    };
    dict->SetLanguageID(TTranslator::English);
    QString section;
    QStringList design;
    {
      auto w = open();
      QVERIFY(w);
      QVERIFY(firstGrid(w.get()));
      section = form + QStringLiteral("\\") + firstGrid(w.get())->objectName();
    }
    qv::settings::RegistryKey reg;
    reg.EraseSection(section);
    {
      auto w = open();
      design = headings(w.get());
    }
    QVERIFY(design.size() >= 2);
    const auto in = [&](int language) {
      QStringList out;
      for (const QString& t : design) out << dict->TranslateText(t, TTranslator::English, language);
      return out;
    };
    QVERIFY(in(TTranslator::Malay) != design);
    QVERIFY(in(TTranslator::Chinese) != in(TTranslator::Malay));
    if (olderLayout) {
      const QStringList malay = in(TTranslator::Malay);
      const int n = reg.ReadInteger(section, QStringLiteral("Columns"));
      QCOMPARE(n, design.size());
      for (int i = 1; i <= n; ++i) {
        QStringList parts = reg.ReadString(section, QStringLiteral("Column%1").arg(i)).split(u'\t');
        parts[2] = malay[i - 1];
        reg.WriteString(section, QStringLiteral("Column%1").arg(i), parts.join(u'\t'));
      }
    } else {
      dict->SetLanguageID(TTranslator::Malay);
      auto w = open();
      QCOMPARE(headings(w.get()), in(TTranslator::Malay));
    }  // closed in Malay
    for (int language : {int(TTranslator::Chinese), int(TTranslator::English), int(TTranslator::Malay)}) {
      dict->SetLanguageID(language);
      {
        auto w = open();
        QCOMPARE(headings(w.get()), in(language));
      }
      QStringList stored;
      for (int i = 1; i <= reg.ReadInteger(section, QStringLiteral("Columns")); ++i)
        stored << reg.ReadString(section, QStringLiteral("Column%1").arg(i)).section(u'\t', 2, 2);
      QCOMPARE(stored, design);
    }
  }

  // A report window's report types show in the language, while the report key (the stored
  // layout and printer settings) keeps the English type; back in English the items are English.
  void fixedItemsKeepTheirEnglish_data() { inLanguage_data(); }
  void fixedItemsKeepTheirEnglish() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    dict->SetLanguageID(language);
    auto w = qvtest::OpenForm<TrepRbRep>(*school->main, QStringLiteral("repUPSRAchie"));
    QVERIFY(w);
    w->show();
    QApplication::processEvents();
    auto* type = w->findChild<QComboBox*>(QStringLiteral("cboRepType"));
    QVERIFY(type && type->count() > 1);
    const QString design = qv::widgets::ItemDesignText(type, 1);
    QCOMPARE(type->itemText(1), dict->TranslateText(design, TTranslator::English, language));
    QVERIFY(type->itemText(1) != design);
    QVERIFY(type->currentIndex() >= 0);
    QVERIFY2(w->ReportKey.endsWith(qv::widgets::ItemDesignText(type, type->currentIndex())), qPrintable(w->ReportKey));
    dict->SetLanguageID(TTranslator::English);
    QCOMPARE(type->itemText(1), design);
  }

  // The class chart's axis titles show whole in the language (the vertical one stands rotated
  // beside the counts): each drawn title item holds its whole text, on screen and in the picture
  // the chart saves, opened in the language and switched to it.
  void chartAxisTitlesWhole_data() { inLanguage_data(); }
  void chartAxisTitlesWhole() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] { dict->SetLanguageID(TTranslator::English); });
    // The texts drawn in the chart's scene, with where each stands in the view.
    const auto drawnTitles = [](QChartView* view) {
      std::map<QString, QRect> out;
      for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->isVisible()) continue;
        const QRect at = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) out[text->toPlainText()] = at;
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) out[simple->text()] = at;
      }
      return out;
    };
    for (const bool switched : {false, true}) {
      dict->SetLanguageID(switched ? TTranslator::English : language);
      auto w = qvtest::OpenForm<QWidget>(*school->main, QStringLiteral("barClassStu"));
      QVERIFY(w);
      w->resize(1024, 700);
      w->show();
      QApplication::processEvents();
      if (switched) dict->SetLanguageID(language);
      w->findChild<QPushButton*>(QStringLiteral("btnRun"))->click();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the axes drawn before
      QApplication::processEvents();
      auto* view = w->findChild<QChartView*>(QStringLiteral("chart1"));
      QVERIFY(view);
      const std::map<QString, QRect> drawn = drawnTitles(view);
      QStringList shown;
      for (const auto& [text, at] : drawn) shown << text;
      const QList<QAbstractAxis*> axes = view->chart()->axes();
      QCOMPARE(axes.size(), 2);
      // The picture Save writes (and Print prints) shows the titles: ink where each stands.
      const QString file = dir.filePath(QStringLiteral("chart.png"));
      QVERIFY(static_cast<TfrmChart*>(w.get())->SaveChart(file));
      const QImage picture(file);
      if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
        picture.save(QStringLiteral("%1/barClassStu-saved-%2%3.png")
                         .arg(folder, TTranslator::ColumnName(language), switched ? QStringLiteral("-switched") : QString()));
      const QPoint offset = view->mapTo(view->parentWidget(), QPoint(0, 0));
      for (QAbstractAxis* a : axes) {
        QVERIFY(!a->titleText().isEmpty());
        QVERIFY2(dict->FindRow(language, a->titleText()) >= 0, qPrintable(a->titleText()));
        QVERIFY2(drawn.count(a->titleText()), qPrintable(a->titleText() + QStringLiteral(" drawn as: ") + shown.join(u'|')));
        const QRect at = drawn.at(a->titleText()).translated(offset);
        const bool upright = a->orientation() == Qt::Vertical;
        QVERIFY2(upright ? at.height() > at.width() : at.width() > at.height(), qPrintable(a->titleText()));
        // Beside the counts, under the classes (also with no class to show).
        const QRect plot = view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea())).boundingRect().translated(offset);
        QVERIFY2(upright ? at.right() < plot.left() && at.center().y() > plot.top() && at.center().y() < plot.bottom()
                         : at.top() > plot.bottom() && at.center().x() > plot.left() && at.center().x() < plot.right(),
                 qPrintable(a->titleText()));
        int ink = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
          for (int x = at.left(); x <= at.right(); ++x)
            if (picture.valid(x, y) && qGray(picture.pixel(x, y)) < 128) ++ink;
        QVERIFY2(ink > 4 * a->titleText().size(), qPrintable(a->titleText() + QStringLiteral(": %1 dark pixels").arg(ink)));
      }
    }
  }

  // The Teacher window opens, in Malay and in Chinese, as wide as its pages of fields need on an
  // office screen: its Contact page shows its address lines (some 30 characters each), session,
  // postcode, town and state without scrolling sideways.
  void teacherWindowWideEnough_data() { inLanguage_data(); }
  void teacherWindowWideEnough() {
    QFETCH(int, language);
    const auto english = qScopeGuard([this] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
    });
    dict->SetLanguageID(language);
    auto w = qvtest::OpenForm<QWidget>(*school->main, QStringLiteral("frmTch"));
    QVERIFY(w);
    w->show();
    QApplication::processEvents();
    auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    auto* contact = w->findChild<QScrollArea*>(QStringLiteral("tsContact"));
    QVERIFY(pages && contact);
    pages->setCurrentWidget(contact);
    QApplication::processEvents();
    if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
      w->grab().save(QStringLiteral("%1/frmTch-contact-%2.png").arg(folder, TTranslator::ColumnName(language)));
    QVERIFY2(!contact->horizontalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("window %1 px, page %2 px, fields need %3 px")
                            .arg(w->width()).arg(contact->viewport()->width()).arg(contact->widget()->sizeHint().width())));
    QVERIFY(w->frameGeometry().width() <= w->screen()->availableGeometry().width());
    for (QLineEdit* e : contact->widget()->findChildren<QLineEdit*>())
      if (auto* d = qobject_cast<qv::widgets::DBEdit*>(e); d && d->Link().DataField().startsWith(QStringLiteral("ADDR")))
        QVERIFY2(e->width() >= e->fontMetrics().averageCharWidth() * 30, qPrintable(QString::number(e->width())));
  }

  // A grid's column reads in words, not as the name of the field it shows ("Stgcode", "Cdesc",
  // "Stuid"): a title that is its field's name is a plain word of the language ("Code", "Name").
  void gridTitlesInWords() {
    dict->SetLanguageID(TTranslator::English);
    const auto close = qScopeGuard([] { CloseAllForms(false); });
    std::map<QString, QStringList> opened;
    std::vector<Window> windows = openAll(opened);
    QApplication::processEvents();
    static const QStringList words = {"Address", "Age", "Amount", "Class", "Code", "Date", "Day", "Description", "Grade",
                                      "Mark", "Marks", "Month", "Name", "Position", "Race", "Religion", "Remark", "Remarks",
                                      "Semester", "Sex", "Status", "Subject", "Teacher", "Time", "Title", "Total", "Type",
                                      "Year", "Session", "Standard", "Activity", "Event", "Stage", "Achievement", "Reason",
                                      "Student", "Relation", "Occupation", "Country", "State", "Town", "Postcode", "Phone",
                                      "Hostel", "Duty", "Sickness", "Transport", "Fees", "Period", "Rank", "Points", "Level",
                                      "Percent", "Average", "Result", "Comment", "Note", "Notes", "Nationality", "Email",
                                      "Bonus", "Prize", "Payment", "Closed", "Listener", "Digital", "Source", "Calc"};
    QStringList asFields;
    for (const Window& w : windows) {
      if (!w.widget) continue;
      for (auto* g : w.widget->findChildren<qv::widgets::DBGrid*>())
        for (int c = 0; c < g->ColumnCount(); ++c) {
          Field* f = g->ColumnField(c);
          const QString title = g->ColumnTitle(c);
          // A code of the school ("TOV", "SR1", "G1") reads as it is.
          static const QRegularExpression code(QStringLiteral("^[A-Z]+[0-9]*$|^[A-Z][0-9]+$"));
          if (f && title.compare(f->FieldName(), Qt::CaseInsensitive) == 0 && !words.contains(title, Qt::CaseInsensitive) &&
              !kSameEverywhere.contains(title) && !code.match(title).hasMatch())
            asFields << QStringLiteral("%1/%2: %3").arg(w.name, g->objectName(), title);
        }
    }
    asFields.removeDuplicates();
    QVERIFY2(listed(asFields), qPrintable(QStringLiteral("Titled by a field's name:\n") + asFields.join(u'\n')));
  }

  // The lists a window offers (the items of its combo boxes) read in the language it is opened
  // in: no item is a text the dictionary gives another word in that language (a Malay "Penggal 1"
  // in Chinese, an English "Sport / Games" in Malay).
  void listsInLanguage_data() { inLanguage_data(); }
  void listsInLanguage() {
    QFETCH(int, language);
    dict->SetLanguageID(language);
    const auto english = qScopeGuard([this] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
    });
    std::map<QString, QStringList> opened;
    std::vector<Window> windows = openAll(opened);
    QApplication::processEvents();
    QStringList left;
    const auto check = [&](const QString& where, const QString& text) {
      const QString shown = bare(text);
      if (shown.isEmpty() || kSameEverywhere.contains(shown)) return;
      for (int column = 0; column < 3; ++column) {
        if (column == language) continue;
        // A code or a name of the school's tables ("SAINS") is data, not a text of the program.
        const int row = dict->FindRow(column, shown);
        if (row < 0 || !translated(row) || bare(dict->Rows()[size_t(row)].Col[column]) != shown) continue;
        const QString there = bare(dict->Rows()[size_t(row)].Col[language]);
        if (there.compare(shown, Qt::CaseInsensitive) != 0) {
          left << QStringLiteral("%1: \"%2\" (\"%3\")").arg(where, shown, there);
          return;
        }
      }
    };
    for (const Window& w : windows) {
      if (!w.widget) continue;
      for (QComboBox* box : w.widget->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) check(w.name + u'/' + box->objectName(), box->itemText(i));
      // A grid's drop-down list (a code table's type, a pupil's behaviour) and the cells showing it.
      for (auto* g : w.widget->findChildren<qv::widgets::DBGrid*>())
        for (int c = 0; c < g->ColumnCount(); ++c)
          if (Field* f = g->ColumnField(c))
            for (const auto& [text, value] : g->ComboMapOf(f->FieldName()))
              check(QStringLiteral("%1/%2/%3").arg(w.name, g->objectName(), f->FieldName()), text);
    }
    left.removeDuplicates();
    QVERIFY2(listed(left), qPrintable(QStringLiteral("Lists in another language:\n") + left.join(u'\n')));
  }


  // Every window, opened on a laptop's screen (1024 x 768, and 1366 x 768 scaled to 125 % and
  // 150 %) in English and in Malay, lies on the screen's free part with each of its controls in
  // reach: whole on the screen, or brought into sight by scrolling the window. Each screen is a
  // run of this program of its own (the screen and the scale are set before it starts); the three
  // run side by side.
  void withinReach() {
    const struct {
      QSize screen;
      QString scale, name;
    } screens[] = {{QSize(1024, 768), QStringLiteral("1"), QStringLiteral("1024x768")},
                   {QSize(1366, 768), QStringLiteral("1.25"), QStringLiteral("1366x768 at 125%")},
                   {QSize(1366, 768), QStringLiteral("1.5"), QStringLiteral("1366x768 at 150%")}};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const auto& s : screens) {
      const QString config = dir.filePath(QStringLiteral("screen-%1x%2.json").arg(s.screen.width()).arg(s.screen.height()));
      QFile f(config);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QStringLiteral("{\"synchronousWindowSystemEvents\": true, \"windowFrameMargins\": false, \"screens\": "
                             "[{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                             "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                  .arg(s.screen.width())
                  .arg(s.screen.height())
                  .toUtf8());
      f.close();
      auto child = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
      env.insert(QStringLiteral("QT_SCALE_FACTOR"), s.scale);
      env.insert(QStringLiteral("QUORVEL_REACH"), QStringLiteral("1"));
      env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QStringLiteral("1800000"));  // every window, twice
      child->setProcessEnvironment(env);
      child->setProcessChannelMode(QProcess::MergedChannels);
      child->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("-only"), QStringLiteral("tst_Dictionary"), QStringLiteral("reachableOnThisScreen")});
      QVERIFY2(child->waitForStarted(), qPrintable(s.name));
      children.push_back(std::move(child));
    }
    QStringList failed;
    for (size_t i = 0; i < children.size(); ++i) {
      QProcess& child = *children[i];
      const bool ended = child.waitForFinished(15 * 60 * 1000);
      const QString output = QString::fromLocal8Bit(child.readAll());
      if (!ended) child.kill();
      QStringList lines;
      for (const QString& l : output.split(u'\n'))
        if ((l.contains(QStringLiteral("QWARN")) && !l.contains(QStringLiteral("propagateSizeHints"))) ||
            l.contains(QStringLiteral("FAIL")) || l.contains(QStringLiteral("SKIP")))
          lines << screens[i].name + QStringLiteral(": ") + l;
      if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        failed << lines << QStringLiteral("%1: exit %2%3").arg(screens[i].name).arg(child.exitCode()).arg(ended ? "" : " (not ended)");
      else if (!output.contains(QStringLiteral("PASS   : tst_Dictionary::reachableOnThisScreen(Malay)")))
        failed << screens[i].name + QStringLiteral(": ") + output.right(2000);
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
  }
  // The run of withinReach on one screen: every window opened in English, then in Malay, each
  // looked at alone (shown, measured on every page, hidden again before the next is shown).
  void reachableOnThisScreen_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << int(TTranslator::English);
    QTest::newRow("Malay") << int(TTranslator::Malay);
    QTest::newRow("Chinese") << int(TTranslator::Chinese);
  }
  void reachableOnThisScreen() {
    QFETCH(int, language);
    if (!qEnvironmentVariableIsSet("QUORVEL_REACH")) QSKIP("run by withinReach on a screen of its own");
    // QUORVEL_REACH_LANGUAGES=English,Malay,Chinese: the languages looked at (English and Malay
    // unless it is set).
    const QStringList languages =
        qEnvironmentVariable("QUORVEL_REACH_LANGUAGES", QStringLiteral("English,Malay")).split(u',', Qt::SkipEmptyParts);
    if (!languages.contains(QString::fromLatin1(QTest::currentDataTag()), Qt::CaseInsensitive)) QSKIP("not asked for");
    dict->SetLanguageID(language);
    const auto english = qScopeGuard([this] {
      dict->SetLanguageID(TTranslator::English);
      CloseAllForms(false);
    });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const bool windowManager = QGuiApplication::platformName() == QLatin1String("xcb");
    std::vector<Window> windows = makeWindows();
    // QUORVEL_REACH_ONLY=FRMSTU,frmUser looks at those windows alone (to mend one).
    const QStringList only = qEnvironmentVariable("QUORVEL_REACH_ONLY").split(u',', Qt::SkipEmptyParts);
    QStringList out;
    int looked = 0;
    for (Window& w : windows) {
      if (!w.widget || (!only.isEmpty() && !only.contains(w.name, Qt::CaseInsensitive))) continue;
      w.widget->show();
      // Settled as a clerk sees it: what its first events laid out and loaded, laid out again.
      for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
      }
      // Under a window manager: framed (a moment after the show), and fitted again as it is then.
      if (windowManager && w.widget && w.widget->isVisible()) {
        (void)QTest::qWaitFor([&w] { return !w.widget || w.widget->frameGeometry() != w.widget->geometry(); }, 2000);
        QTest::qWait(300);
      }
      if (w.widget && w.widget->isVisible()) {
        out += outOfReachOnEveryPage(w.name, w.widget, screen);
        ++looked;
        // With QUORVEL_SCREENSHOTS set to a folder and windows named: the whole screen with each.
        if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty() && !only.isEmpty())
          QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/%2-%3-%4.png")
                                                                   .arg(folder, w.name, QString::fromLatin1(QTest::currentDataTag()),
                                                                        qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))));
      }
      if (w.widget && w.owned) w.widget->hide();  // (the main window stays up, as it does for a clerk)
    }
    QVERIFY(looked > (only.isEmpty() ? 150 : 0));
    QVERIFY2(listed(out), qPrintable(QStringLiteral("Out of reach:\n") + out.join(u'\n')));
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
    // The charts draw their texts in the language too.
    runCharts(windows);
    for (const Window& w : windows)
      if (w.widget && englishCharts.count(w.name))
        for (const QString& t : chartTexts(w.widget))
          if (englishCharts.at(w.name).contains(t)) {
            const int row = composedRow(t);
            if (row < 0 || dict->TranslateText(dict->Rows()[size_t(row)].Col[0], TTranslator::English, language) !=
                               dict->Rows()[size_t(row)].Col[0])
              left << w.name + QStringLiteral(" (chart): ") + t;
          }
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
