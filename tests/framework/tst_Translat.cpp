#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "framework/DualLst.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/data/DataSource.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/framework/FrmTestSupport.h"

namespace {
void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}
// A dataset that makes its fields when it opens and drops them when it closes, as a query does.
class FreshFields : public MemDataset {
 public:
  using MemDataset::MemDataset;

 protected:
  void DoOpen() override {
    AddField(QStringLiteral("STU_NAME"), FieldType::String, 40);
    SetAutoFields(true);
  }
};

void setStoredLanguage(int id) {
  qv::settings::RegistryKey reg;
  reg.WriteInteger(QStringLiteral("Default"), QStringLiteral("LanguageID"), id);
}
}  // namespace

class tst_Translat : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  std::unique_ptr<TSysMem> sysMem_;
  QString dic(const QString& name) { return dir_.filePath(name); }

 private Q_SLOTS:
  void initTestCase() {
    sysMem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = sysMem_.get();
  }
  void cleanupTestCase() {
    SysMem = nullptr;
    sysMem_.reset();
  }
  void init() {
    setStoredLanguage(0);
    SysMem->Supervisor = false;
    SysMem->ServiceUser = false;
  }

  // In English "&Save" is looked up as "Save"; in Malay it shows "(&S) M"; switching back to
  // English looks "M" up in the Malay column and gives "&Save" again.
  void saveRoundTrip() {
    const QString path = dic(QStringLiteral("rt.dic"));
    QVERIFY(TTranslator::SaveFile(path, {TDictionaryRow{{"Save", "C-Save", "M"}}}));
    TTranslator tr(nullptr, path);
    QWidget form;
    form.setObjectName(QStringLiteral("frmTest"));
    auto* btn = new QPushButton(QStringLiteral("&Save"), &form);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(btn->text(), QStringLiteral("&Save"));
    tr.SetLanguageID(TTranslator::Malay);
    QCOMPARE(btn->text(), QStringLiteral("(&S) M"));
    tr.SetLanguageID(TTranslator::Chinese);
    QCOMPARE(btn->text(), QStringLiteral("(&S) C-Save"));
    tr.SetLanguageID(TTranslator::English);
    QCOMPARE(btn->text(), QStringLiteral("&Save"));
  }

  void translateText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dots kept") << "Print..." << 2 << "Cetak...";
    QTest::newRow("accelerator in the middle") << "Pr&int" << 2 << "(&I) Cetak";
    QTest::newRow("accelerator back in English") << "Pr&int" << 0 << "Pr&int";
    QTest::newRow("doubled ampersand") << "&&Save" << 2 << "&&Save";
    QTest::newRow("ampersand at the end") << "Save&" << 2 << "Save&";
    QTest::newRow("separator") << "-" << 2 << "-";
    QTest::newRow("blanks trimmed") << "  Print  " << 2 << "Cetak";
    QTest::newRow("case ignored") << "PRINT" << 2 << "Cetak";
    QTest::newRow("unknown") << "Nothing Here" << 2 << "Nothing Here";
    QTest::newRow("empty target is not found") << "Close" << 2 << "Close";
  }
  void translateText() {
    QFETCH(QString, text);
    QFETCH(int, to);
    QFETCH(QString, expected);
    TTranslator tr(nullptr, dic(QStringLiteral("none.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Print", "P-zh", "Cetak"}}, TDictionaryRow{{"Close", "", ""}}};
    tr.SetLanguageID(to);
    QCOMPARE(tr.TranslateText(text, TTranslator::English, to), expected);
  }

  // Shown in English a window adds its texts to the dictionary (without accelerator and dots);
  // shown in Chinese it adds nothing. Labels with a negative Tag show data and are left alone.
  void englishGrowsDictionary() {
    TTranslator tr(nullptr, dic(QStringLiteral("grow.dic")));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Student Maintenance"));
    auto* lbl = new QLabel(QStringLiteral("Name"), &form);
    auto* data = new QLabel(QStringLiteral("Ali bin Abu"), &form);
    qv::widgets::SetTag(data, -1);
    auto* box = new QGroupBox(QStringLiteral("Address"), &form);
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, QStringLiteral("Detail"));
    auto* menu = new QMenu(&form);
    menu->addAction(QStringLiteral("&Open..."));
    lbl->setToolTip(QStringLiteral("The name"));
    Q_UNUSED(box);
    tr.TranslateComponent(&form, TTranslator::English);
    for (const char* t : {"Student Maintenance", "Name", "Address", "Detail", "Open", "The name"})
      QVERIFY2(tr.FindRow(0, QString::fromLatin1(t)) >= 0, t);
    QCOMPARE(tr.FindRow(0, QStringLiteral("Ali bin Abu")), -1);
    QVERIFY(tr.Modified());

    TTranslator zh(nullptr, dic(QStringLiteral("grow2.dic")));
    zh.SetLanguageID(TTranslator::Chinese);
    zh.TranslateComponent(&form, TTranslator::English);
    QVERIFY(zh.Rows().empty());
  }

  // Only interface texts are collected: what a control shows as data (numbers, dates, times,
  // paths, addresses, codes) never enters the dictionary.
  void interfaceText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("collected");
    QTest::newRow("caption") << "Student Maintenance" << true;
    QTest::newRow("label with a number") << "Semester 1" << true;
    QTest::newRow("question") << "Save Changes ?" << true;
    QTest::newRow("choice") << "Yes/No" << true;
    QTest::newRow("short word") << "No" << true;
    QTest::newRow("date") << "14/12/2026" << false;
    QTest::newRow("date and time") << "14/12/2026 08:15" << false;
    QTest::newRow("number") << "1,234.50" << false;
    QTest::newRow("per cent") << "35 %" << false;
    QTest::newRow("amount with unit") << "2,097,152 KB" << false;
    QTest::newRow("class code") << "1A" << false;
    QTest::newRow("absolute path") << "/home/office/schools/sk.fdb" << false;
    QTest::newRow("home path") << "~/schools" << false;
    QTest::newRow("drive path") << "C:\\Quorvel\\Data" << false;
    QTest::newRow("share") << "\\\\server\\data" << false;
    QTest::newRow("relative path") << "schools/sk/sk.fdb" << false;
    QTest::newRow("address") << "https://portal.example/upload" << false;
    QTest::newRow("e-mail") << "office@school.example" << false;
  }
  void interfaceText() {
    QFETCH(QString, text);
    QFETCH(bool, collected);
    QCOMPARE(TTranslator::IsInterfaceText(text), collected);
    // A window showing the text in a label: shown in English, the dictionary takes it or not.
    TTranslator tr(nullptr, dic(QStringLiteral("data.dic")));
    QWidget form;
    auto* lbl = new QLabel(text, &form);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(lbl->text(), text);
    QCOMPARE(tr.FindRow(0, text) >= 0, collected);
  }

  // A dictionary that an older run filled with data keeps its interface texts and translations
  // and drops the untranslated data rows when it is loaded.
  void dataRowsDropped() {
    const QString path = dic(QStringLiteral("junk.dic"));
    QVERIFY(TTranslator::SaveFile(path, {TDictionaryRow{{"Name", "zh", "Nama"}},
                                         TDictionaryRow{{"/home/office/sk", "/home/office/sk", "/home/office/sk"}},
                                         TDictionaryRow{{"14/12/2026", "14/12/2026", "14/12/2026"}},
                                         TDictionaryRow{{"Close", "Close", "Close"}},
                                         TDictionaryRow{{"2026", "", "Tahun 2026"}}}));
    TTranslator tr(nullptr, path);
    QStringList english;
    for (const auto& r : tr.Rows()) english << r.Col[0];
    english.sort();
    QCOMPARE(english, QStringList({"2026", "Close", "Name"}));
    QVERIFY(tr.Modified());
  }

  // Field labels: underscores become blanks, proper case, then the translation; a dataset with a
  // negative Tag and calculated fields are left alone.
  void fieldLabels() {
    TTranslator tr(nullptr, dic(QStringLiteral("labels.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Stu Name", "zh", "Nama Murid"}}};
    QWidget form;
    auto* ds = new MemDataset(&form);
    ds->AddField(QStringLiteral("STU_NAME"), FieldType::String, 40);
    ds->AddField(QStringLiteral("CLASS_CODE"), FieldType::String, 2);
    ds->AddCalcField(QStringLiteral("TOTAL_MARK"), FieldType::Float);
    auto* hidden = new MemDataset(&form);
    hidden->Tag = -1;
    hidden->AddField(QStringLiteral("STU_NAME"), FieldType::String, 40);
    tr.SetLanguageID(TTranslator::Malay);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(ds->FieldByName(QStringLiteral("STU_NAME")).DisplayLabel(), QStringLiteral("Nama Murid"));
    QCOMPARE(ds->FieldByName(QStringLiteral("CLASS_CODE")).DisplayLabel(), QStringLiteral("Class Code"));
    QCOMPARE(ds->FieldByName(QStringLiteral("TOTAL_MARK")).DisplayLabel(), QStringLiteral("TOTAL_MARK"));
    QCOMPARE(hidden->FieldByName(QStringLiteral("STU_NAME")).DisplayLabel(), QStringLiteral("STU_NAME"));
  }

  // A label with an "&" (a caption "Class Monitor (1&&2)" given to a field) is no accelerator:
  // it is found as written and keeps its "&".
  void fieldLabelWithAmpersand() {
    TTranslator tr(nullptr, dic(QStringLiteral("amp.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Class Monitor (1&&2)", "zh", "Ketua Kelas (1&&2)"}}};
    QWidget form;
    auto* ds = new MemDataset(&form);
    ds->AddField(QStringLiteral("MONITOR"), FieldType::String, 40).SetDisplayLabel(QStringLiteral("Class Monitor (1&2)"));
    tr.SetLanguageID(TTranslator::Malay);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(ds->FieldByName(QStringLiteral("MONITOR")).DisplayLabel(), QStringLiteral("Ketua Kelas (1&2)"));
    tr.SetLanguageID(TTranslator::English);
    tr.TranslateComponent(&form, TTranslator::Malay);
    QCOMPARE(ds->FieldByName(QStringLiteral("MONITOR")).DisplayLabel(), QStringLiteral("Class Monitor (1&2)"));
  }

  // A query that opens after its window was translated, or opens again (its fields made anew in
  // English), shows its labels in the current language.
  void fieldsMadeAfterShow() {
    TTranslator tr(nullptr, dic(QStringLiteral("fresh.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Stu Name", "zh", "Nama Murid"}}};
    QWidget form;
    auto* ds = new FreshFields(&form);
    tr.SetLanguageID(TTranslator::Malay);
    tr.TranslateComponent(&form, TTranslator::English);
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("STU_NAME")).DisplayLabel(), QStringLiteral("Nama Murid"));
    ds->Close();
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("STU_NAME")).DisplayLabel(), QStringLiteral("Nama Murid"));
    tr.SetLanguageID(TTranslator::English);
    ds->Close();
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("STU_NAME")).DisplayLabel(), QStringLiteral("Stu Name"));
  }

  // Every window of the program translates itself when shown, a plain dialog too; a message box
  // keeps its texts.
  void windowsTranslatedOnShow() {
    TTranslator tr(nullptr, dic(QStringLiteral("show.dic")));
    QVERIFY(Translator == &tr);
    tr.MutableRows() = {TDictionaryRow{{"Progress", "zh", "Kemajuan"}}, TDictionaryRow{{"Cancel", "zh", "Batal"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Progress"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
    // A page in a scroll area is walked too.
    auto* area = new QScrollArea(&dlg);
    auto* scrolled = new QLabel(QStringLiteral("Progress"));
    area->setWidget(scrolled);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Kemajuan"));
    QCOMPARE(cancel->text(), QStringLiteral("Batal"));
    QCOMPARE(scrolled->text(), QStringLiteral("Kemajuan"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Progress"), QStringLiteral("Cancel"));
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(box.text(), QStringLiteral("Cancel"));
    dlg.hide();
    box.hide();
  }

  void mainWindowKeepsTitle() {
    TTranslator tr(nullptr, dic(QStringLiteral("main.dic")));
    tr.MutableRows() = {TDictionaryRow{{"School", "zh", "Sekolah"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QWidget mainForm;
    mainForm.setObjectName(QStringLiteral("FRMMAIN"));
    mainForm.setWindowTitle(QStringLiteral("School"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("School"));
    tr.TranslateComponent(&mainForm, 0);
    tr.TranslateComponent(&other, 0);
    QCOMPARE(mainForm.windowTitle(), QStringLiteral("School"));
    QCOMPARE(other.windowTitle(), QStringLiteral("Sekolah"));
  }

  // A control placed by hand grows to show a longer translation; one in a layout is left to it.
  void controlsGrow() {
    TTranslator tr(nullptr, dic(QStringLiteral("grow3.dic")));
    tr.MutableRows() = {TDictionaryRow{{"OK", "zh", "Baiklah, teruskan sekarang"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QWidget form;
    auto* btn = new QPushButton(QStringLiteral("OK"), &form);
    btn->setGeometry(10, 10, 40, 25);
    tr.TranslateComponent(&form, 0);
    QCOMPARE(btn->text(), QStringLiteral("Baiklah, teruskan sekarang"));
    QVERIFY(btn->width() > 40);
  }

  void dualListCaptions() {
    TTranslator tr(nullptr, dic(QStringLiteral("dual.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Available Rights", "zh", "Hak Tersedia"}},
                        TDictionaryRow{{"Granted Rights", "zh", "Hak Diberi"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QWidget form;
    auto* dual = new TDualLst(&form);
    dual->SetSourceCaption(QStringLiteral("Available Rights"));
    dual->SetTargetCaption(QStringLiteral("Granted Rights"));
    tr.TranslateComponent(&form, 0);
    QCOMPARE(dual->SourceCaption(), QStringLiteral("Hak Tersedia"));
    QCOMPARE(dual->TargetCaption(), QStringLiteral("Hak Diberi"));
  }

  // A grid's fixed drop-down list (a type, a status) shows in the language of the interface, in
  // its cells and its editor, and stores the same codes; so do columns and a list given while the
  // window is up (an attendance register loaded after the window opened), and a language
  // switched while it is open. A list of data stays as it is given.
  void gridListsInLanguage() {
    TTranslator tr(nullptr, dic(QStringLiteral("gridlists.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Uniform Troop", "制服团体", "Badan Beruniform"}},
                        TDictionaryRow{{"Club / Society", "学会 / 协会", "Kelab / Persatuan"}},
                        TDictionaryRow{{"Type", "类型", "Jenis"}}, TDictionaryRow{{"Hadir", "出席", "Hadir"}},
                        TDictionaryRow{{"Code", "代码", "Kod"}}};
    tr.SetLanguageID(TTranslator::Chinese);
    MemDataset ds;
    DataSource src;
    QWidget form;  // goes first, with its grid
    ds.AddField(QStringLiteral("CODE"), FieldType::String, 4);
    ds.AddField(QStringLiteral("EXTYPE"), FieldType::String, 1);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("PKBM"));
    ds.FieldByName(QStringLiteral("EXTYPE")).SetValue(QStringLiteral("C"));
    ds.Post();
    src.SetDataSet(&ds);
    auto* grid = new qv::widgets::DBGrid(&form);
    grid->SetDataSource(&src);
    grid->SetColumns({{QStringLiteral("CODE"), 6, QStringLiteral("Code")}, {QStringLiteral("EXTYPE"), 16, QStringLiteral("Type")}});
    grid->SetFixedComboMap(QStringLiteral("EXTYPE"), {{QStringLiteral("Uniform Troop"), QStringLiteral("U")},
                                                       {QStringLiteral("Club / Society"), QStringLiteral("C")}});
    form.show();
    const auto cell = [grid](int col) { return grid->model()->index(0, col).data().toString(); };
    const auto items = [grid] {
      QStringList out;
      for (const auto& [text, value] : grid->ComboMapOf(QStringLiteral("EXTYPE"))) out << text + u'=' + value;
      return out;
    };
    QCOMPARE(cell(1), QStringLiteral("学会 / 协会"));
    QCOMPARE(items(), (QStringList{"制服团体=U", "学会 / 协会=C"}));
    QCOMPARE(grid->ColumnTitle(1), QStringLiteral("类型"));
    // Given again while the window is up, and a list of data beside it.
    grid->SetColumns({{QStringLiteral("EXTYPE"), 16, QStringLiteral("Type")}, {QStringLiteral("CODE"), 6, QStringLiteral("Code")}});
    grid->SetFixedComboMap(QStringLiteral("EXTYPE"), {{QStringLiteral("Uniform Troop"), QStringLiteral("U")},
                                                       {QStringLiteral("Club / Society"), QStringLiteral("C")},
                                                       {QStringLiteral("Hadir"), QStringLiteral("H")}});
    grid->SetComboMap(QStringLiteral("CODE"), {{QStringLiteral("Uniform Troop"), QStringLiteral("PKBM")}});
    QCOMPARE(grid->ColumnTitle(0), QStringLiteral("类型"));
    QCOMPARE(grid->ColumnTitle(1), QStringLiteral("代码"));
    QCOMPARE(items(), (QStringList{"制服团体=U", "学会 / 协会=C", "出席=H"}));
    QCOMPARE(cell(1), QStringLiteral("Uniform Troop"));
    tr.SetLanguageID(TTranslator::Malay);
    QCOMPARE(items(), (QStringList{"Badan Beruniform=U", "Kelab / Persatuan=C", "Hadir=H"}));
    QCOMPARE(cell(0), QStringLiteral("Kelab / Persatuan"));
    tr.SetLanguageID(TTranslator::English);
    QCOMPARE(items(), (QStringList{"Uniform Troop=U", "Club / Society=C", "Hadir=H"}));
    QCOMPARE(grid->ColumnTitle(0), QStringLiteral("Type"));
    // A column given in Chinese, gone while the language changed, given again: in the language now.
    tr.SetLanguageID(TTranslator::Chinese);
    grid->SetColumns({{QStringLiteral("EXTYPE"), 16, QStringLiteral("Type")}});
    tr.SetLanguageID(TTranslator::Malay);
    grid->SetColumns({{QStringLiteral("EXTYPE"), 16, QStringLiteral("Type")}, {QStringLiteral("CODE"), 6, QStringLiteral("Code")}});
    QCOMPARE(grid->ColumnTitle(1), QStringLiteral("Kod"));
  }

  // The installed dictionary fills the user's rows that hold only English and adds the rows his
  // copy lacks; his own translations stay. Read alone while he has no copy.
  void installedMerged() {
    const QString mine = dic(QStringLiteral("mine.dic")), shipped = dic(QStringLiteral("shipped.dic"));
    writeFile(shipped, "QUORVEL DICTIONARY 1\nSave\t保存\tSimpan\nPrint\t打印\tCetak\nClose\t关闭\tTutup\n");
    {
      TTranslator tr(nullptr, mine, shipped);
      QCOMPARE(tr.Rows().size(), size_t(3));
      QVERIFY(!tr.Modified());
    }
    writeFile(mine, "QUORVEL DICTIONARY 1\nSave\tSave\tSave\nPrint\t印\tCetakkan\nStudent\tStudent\tStudent\n");
    TTranslator tr(nullptr, mine, shipped);
    QVERIFY(tr.Modified());
    tr.SetLanguageID(TTranslator::Malay);
    QCOMPARE(tr.Tr(QStringLiteral("Save")), QStringLiteral("Simpan"));
    QCOMPARE(tr.Tr(QStringLiteral("Print")), QStringLiteral("Cetakkan"));
    QCOMPARE(tr.Tr(QStringLiteral("Close")), QStringLiteral("Tutup"));
    QCOMPARE(tr.Tr(QStringLiteral("Student")), QStringLiteral("Student"));
    tr.SetLanguageID(TTranslator::Chinese);
    QCOMPARE(tr.Tr(QStringLiteral("Save")), QStringLiteral("保存"));
    QCOMPARE(tr.Tr(QStringLiteral("Print")), QStringLiteral("印"));
    tr.SetLanguageID(TTranslator::English);
  }

  // A user's copy was written with the rows of the dictionary installed at the time. A word the
  // program has corrected since ("Post" taken for a job title, where it saves) is replaced by the
  // installed one at the next start; a word the user changed himself stays, also beside a column
  // of the same row he left as it came; the copy is saved with the corrected words.
  void earlierWordsCorrected() {
    const QString mine = dic(QStringLiteral("older.dic"));
    const QString shipped = qvtest::SourceDir() + QStringLiteral("/app/quorvel.dic");
    writeFile(mine,
              "QUORVEL DICTIONARY 1\n"
              "Post\t\xE8\x81\x8C\xE4\xBD\x8D\tJawatan\n"                         // as an earlier program gave it
              "Nationality\t\xE5\x9B\xBD\xE7\xB1\x8D\tRakyat\n"                  // Malay: the user's own
              "Below Satisfy\tBelow Satisfy\tBawah Memuaskan\n"                        // Chinese never translated
              "Close\tClose Window\tTutup Tetingkap\n"                                 // the user's own
              "Student Spirit\tStudent Spirit\tSemangat Murid\n");                     // a row of his own only
    SysMem->Supervisor = true;
    {
      TTranslator tr(nullptr, mine, shipped);
      QVERIFY(!tr.LoadFailed());
      tr.SetLanguageID(TTranslator::Malay);
      QCOMPARE(tr.Tr(QStringLiteral("&Post")), QStringLiteral("(&P) Simpan"));
      QCOMPARE(tr.Tr(QStringLiteral("Nationality")), QStringLiteral("Rakyat"));
      QCOMPARE(tr.Tr(QStringLiteral("Below Satisfy")), QStringLiteral("Kurang Memuaskan"));
      QCOMPARE(tr.Tr(QStringLiteral("Hide All")), QStringLiteral("Sembunyikan Semua"));
      QCOMPARE(tr.Tr(QStringLiteral("Close")), QStringLiteral("Tutup Tetingkap"));
      QCOMPARE(tr.Tr(QStringLiteral("Student Spirit")), QStringLiteral("Semangat Murid"));
      tr.SetLanguageID(TTranslator::Chinese);
      QCOMPARE(tr.Tr(QStringLiteral("&Post")), QStringLiteral("(&P) 保存"));
      QCOMPARE(tr.Tr(QStringLiteral("Nationality")), QStringLiteral("国籍"));
      QCOMPARE(tr.Tr(QStringLiteral("Below Satisfy")), QStringLiteral("欠佳"));
      QCOMPARE(tr.Tr(QStringLiteral("Close")), QStringLiteral("Close Window"));
      tr.SetLanguageID(TTranslator::English);
    }
    std::vector<TDictionaryRow> saved;
    QCOMPARE(TTranslator::LoadFile(mine, saved), QString());
    const auto row = [&saved](const QString& english) {
      for (const TDictionaryRow& r : saved)
        if (r.Col[0] == english) return QStringList{r.Col[1], r.Col[2]};
      return QStringList();
    };
    QCOMPARE(row(QStringLiteral("Post")), QStringList({QStringLiteral("保存"), QStringLiteral("Simpan")}));
    QCOMPARE(row(QStringLiteral("Close")), QStringList({QStringLiteral("Close Window"), QStringLiteral("Tutup Tetingkap")}));
    // The history holds no word the installed dictionary gives now.
    std::vector<TDictionaryRow> current;
    QCOMPARE(TTranslator::LoadFile(shipped, current), QString());
    QVERIFY(TTranslator::EarlierTranslations().size() > 100);
    QHash<QString, TDictionaryRow> now;
    for (const TDictionaryRow& r : current) now.insert(r.Col[0].toCaseFolded(), r);
    for (const TDictionaryRow& r : TTranslator::EarlierTranslations())
      if (const auto it = now.constFind(r.Col[0].toCaseFolded()); it != now.constEnd())
        QVERIFY2(it->Col[1] != r.Col[1] || it->Col[2] != r.Col[2], qPrintable(r.Col[0]));
  }

  // Two English texts may share a translation: each control goes back to its own English, also
  // through the other language, and a text the program sets meanwhile is taken as it is.
  void sharedTranslation() {
    TTranslator tr(nullptr, dic(QStringLiteral("shared.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Process", "处理", "Proses"}},
                        TDictionaryRow{{"Processing", "处理", "Proses"}},
                        TDictionaryRow{{"Ready", "就绪", "Sedia"}}};
    QWidget form;
    auto* a = new QPushButton(QStringLiteral("&Processing"), &form);
    auto* b = new QPushButton(QStringLiteral("Process..."), &form);
    auto* c = new QLabel(QStringLiteral("Process"), &form);
    tr.TranslateComponent(&form, TTranslator::English);
    tr.SetLanguageID(TTranslator::Malay);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(a->text(), QStringLiteral("(&P) Proses"));
    QCOMPARE(b->text(), QStringLiteral("Proses..."));
    tr.TranslateComponent(&form, TTranslator::English);  // shown again
    QCOMPARE(a->text(), QStringLiteral("(&P) Proses"));
    c->setText(QStringLiteral("Sedia"));  // set by the program in the language shown
    tr.SetLanguageID(TTranslator::Chinese);
    tr.TranslateComponent(&form, TTranslator::Malay);
    QCOMPARE(a->text(), QStringLiteral("(&P) 处理"));
    QCOMPARE(c->text(), QStringLiteral("就绪"));
    tr.SetLanguageID(TTranslator::English);
    tr.TranslateComponent(&form, TTranslator::Chinese);
    QCOMPARE(a->text(), QStringLiteral("&Processing"));
    QCOMPARE(b->text(), QStringLiteral("Process..."));
    QCOMPARE(c->text(), QStringLiteral("Ready"));
  }

  // A navigator's buttons show glyphs, left alone; their hints are translated and come back.
  void navigatorHints() {
    TTranslator tr(nullptr, dic(QStringLiteral("nav.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Next record", "下一条记录", "Rekod seterusnya"}}};
    QWidget form;
    auto* nav = new qv::widgets::DBNavigator(&form);
    auto* next = nav->findChild<QToolButton*>(QStringLiteral("nbNext"));
    QVERIFY(next);
    const QString glyph = next->text();
    tr.SetLanguageID(TTranslator::Malay);
    tr.TranslateComponent(&form, TTranslator::English);
    QCOMPARE(next->toolTip(), QStringLiteral("Rekod seterusnya"));
    QCOMPARE(next->text(), glyph);
    tr.TranslateComponent(&form, TTranslator::English);  // shown again: stays
    QCOMPARE(next->toolTip(), QStringLiteral("Rekod seterusnya"));
    tr.SetLanguageID(TTranslator::English);
    tr.TranslateComponent(&form, TTranslator::Malay);
    QCOMPARE(next->toolTip(), QStringLiteral("Next record"));
    QCOMPARE(tr.InterfaceTexts(&form), QStringList({"First record", "Prior record", "Next record", "Last record",
                                                    "Insert record", "Delete record", "Edit record", "Post edit",
                                                    "Cancel edit", "Refresh data"}));
  }

  void fileRoundTrip() {
    const QString path = dic(QStringLiteral("file.dic"));
    std::vector<TDictionaryRow> rows = {TDictionaryRow{{"Tab\there", "Line\nbreak", "Back\\slash"}},
                                        TDictionaryRow{{"Alpha", "", "Alfa"}}};
    QVERIFY(TTranslator::SaveFile(path, rows));
    std::vector<TDictionaryRow> back;
    QCOMPARE(TTranslator::LoadFile(path, back), QString());
    QCOMPARE(back.size(), size_t(2));
    QCOMPARE(back[0].Col[0], QStringLiteral("Alpha"));  // sorted by English
    QCOMPARE(back[1].Col[0], QStringLiteral("Tab\there"));
    QCOMPARE(back[1].Col[1], QStringLiteral("Line\nbreak"));
    QCOMPARE(back[1].Col[2], QStringLiteral("Back\\slash"));
  }

  void badFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("size");  // 0: the content's own
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe garbage", 13) << qint64(0);
    QTest::newRow("no header") << QByteArray("Save\tS\tM\n") << qint64(0);
    QTest::newRow("two columns") << QByteArray("QUORVEL DICTIONARY 1\nSave\tM\n") << qint64(0);
    QTest::newRow("too long") << QByteArray("QUORVEL DICTIONARY 1\n") + QByteArray(300, 'a') + "\tb\tc\n" << qint64(0);
    QTest::newRow("not utf-8") << QByteArray("QUORVEL DICTIONARY 1\nSave\t\xc3\x28\tM\n") << qint64(0);
    // An oversized file is refused before it is read (300 MB once aborted the start).
    QTest::newRow("300 MB") << QByteArray("QUORVEL DICTIONARY 1\nSave\tS\tM\n") << qint64(300) * 1024 * 1024;
    // A well-formed dictionary, only too large.
    QByteArray large("QUORVEL DICTIONARY 1\n");
    while (large.size() <= TTranslator::MaxFileBytes) large += "Save\tS\tM\n";
    QTest::newRow("well-formed, over the limit") << large << qint64(0);
  }
  // An unreadable dictionary gives a warning and an empty dictionary in English; the start goes
  // on, and the file is not overwritten at the end even by a supervisor.
  void badFiles() {
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    const QString path = dic(QStringLiteral("bad.dic"));
    writeFile(path, content);
    if (size > 0) QVERIFY(QFile::resize(path, size));  // the rest a hole: nothing written
    setStoredLanguage(TTranslator::Malay);
    SysMem->Supervisor = true;
    QStringList shown;
    qvtest::MessageHookGuard guard([&](TMsgKind kind, const QString& msg, QMessageBox::StandardButtons) {
      if (kind == TMsgKind::Warning) shown << msg;
      return QMessageBox::Ok;
    });
    {
      TTranslator tr(nullptr, path);
      QVERIFY(tr.LoadFailed());
      QCOMPARE(tr.LanguageID(), int(TTranslator::English));
      QCOMPARE(shown.size(), 1);
      QVERIFY(shown[0].contains(QStringLiteral("bad.dic")));
      QCOMPARE(tr.TranslateText(QStringLiteral("&Save"), 0, 0), QStringLiteral("&Save"));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), size > 0 ? size : qint64(content.size()));
    QCOMPARE(f.read(content.size()), content);  // never overwritten
    f.close();
    if (size > 0) QFile::remove(path);
    qv::settings::RegistryKey reg;
    QCOMPARE(reg.ReadInteger(QStringLiteral("Default"), QStringLiteral("LanguageID"), 0), int(TTranslator::Malay));
  }

  // New English texts reach the file when a supervisor (or the service user) ends the run; an
  // ordinary user never writes it by running the program.
  void savedOnlyByPrivilegedUsers_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("saved");
    QTest::newRow("user") << false << false << false;
    QTest::newRow("supervisor") << true << false << true;
    QTest::newRow("service") << false << true << true;
  }
  void savedOnlyByPrivilegedUsers() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(bool, saved);
    const QString path = dic(QStringLiteral("priv_%1%2.dic").arg(supervisor).arg(service));
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = service;
    {
      TTranslator tr(nullptr, path);
      tr.TranslateText(QStringLiteral("Brand New"), 0, 0);
    }
    QCOMPARE(QFile::exists(path), saved);
  }

  void languageStored() {
    const QString path = dic(QStringLiteral("lang.dic"));
    {
      TTranslator tr(nullptr, path);
      tr.SetLanguageID(TTranslator::Chinese);
    }
    TTranslator again(nullptr, path);
    QCOMPARE(again.LanguageID(), int(TTranslator::Chinese));
  }

  // Editing is refused outside English; closing the editor saves, whoever the user is.
  void dictionaryEditor() {
    const QString path = dic(QStringLiteral("edit.dic"));
    TTranslator tr(nullptr, path);
    tr.MutableRows() = {TDictionaryRow{{"Save", "S", "Simpan"}}};
    tr.SetLanguageID(TTranslator::Malay);
    QStringList shown;
    qvtest::MessageHookGuard guard([&](TMsgKind, const QString& msg, QMessageBox::StandardButtons) {
      shown << msg;
      return QMessageBox::Ok;
    });
    {
      TfrmEdtDic dlg(&tr, path);
      dlg.sBtnEdit->click();
      QVERIFY(!dlg.sBtnEdit->isChecked());
      QCOMPARE(shown.value(0), QStringLiteral("Only allow edit when current selected language is english !"));
      tr.SetLanguageID(TTranslator::English);
      dlg.sBtnEdit->click();
      QVERIFY(dlg.sBtnEdit->isChecked());
      QVERIFY(dlg.Model()->setData(dlg.Model()->index(0, 2), QStringLiteral("Simpan Rekod"), Qt::EditRole));
      QVERIFY(dlg.Model()->insertRows(1, 1));
      QVERIFY(dlg.Model()->setData(dlg.Model()->index(1, 0), QStringLiteral("Abort"), Qt::EditRole));
      // A second row with the same English text is refused.
      QVERIFY(!dlg.Model()->setData(dlg.Model()->index(1, 0), QStringLiteral("SAVE"), Qt::EditRole));
      QVERIFY(dlg.ListingHtml().contains(QStringLiteral("Dictionary Listing")));
      dlg.btnClose->click();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    std::vector<TDictionaryRow> back;
    QCOMPARE(TTranslator::LoadFile(path, back), QString());
    QCOMPARE(back.size(), size_t(2));
    QCOMPARE(back[0].Col[0], QStringLiteral("Abort"));
    QCOMPARE(back[1].Col[2], QStringLiteral("Simpan Rekod"));
  }
};

QV_REGISTER_TEST(tst_Translat)
#include "tst_Translat.moc"
