# Precompiled Qt headers. Parsing the Qt headers is about half of the compile time of every unit;
# each target that builds on Qt Widgets reads them instead from one precompiled header, made once
# for the whole build (a precompiled header per target would cost a compile of its own for each):
#   qv_pch_widgets  the libraries and programs on Qt Widgets
#   qv_pch_test     the test programs: the same headers and QtTest
# A precompiled header holds only Qt's own headers (never a header of this project), so a change
# to the project's sources never rebuilds it, and its compile is the same in every clone (the
# compiler cache serves it and every unit that uses it).

set(QUORVEL_PCH_HEADERS
  # QtCore
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QEvent> <QFile>
  <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QLocale> <QMap>
  <QObject> <QPair> <QPointer> <QProcess> <QRegularExpression> <QSaveFile> <QScopeGuard> <QSet>
  <QStandardPaths> <QString> <QStringList> <QTemporaryDir> <QTime> <QTimer> <QVariant>
  <QVariantList> <QVariantMap> <QVector>
  # QtGui
  <QCloseEvent> <QFocusEvent> <QGuiApplication> <QImage> <QKeyEvent> <QPainter> <QScreen>
  <QShowEvent>
  # QtWidgets
  <QAction> <QApplication> <QButtonGroup> <QCheckBox> <QComboBox> <QDateEdit> <QDialog>
  <QFileDialog> <QFormLayout> <QFrame> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView>
  <QInputDialog> <QLabel> <QLayout> <QLineEdit> <QListWidget> <QMenu> <QMenuBar> <QMessageBox>
  <QPlainTextEdit> <QPushButton> <QRadioButton> <QScrollArea> <QSpinBox> <QStyle> <QTabWidget>
  <QTableView> <QTextEdit> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>
  # QtSql
  <QSqlDatabase> <QSqlError> <QSqlField> <QSqlQuery> <QSqlRecord>
)

# A precompiled header is used only by a compile that defines the same macros on its command line
# as the header's own compile did: the header's target links only the Qt libraries every target
# that reuses it links (and so defines only their QT_<library>_LIB), and reads the headers of
# Qt SQL without linking it.
function(quorvel_pch_target name)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.cpp CONTENT "// The ${name} precompiled header's own unit.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(${name} PRIVATE ${QUORVEL_PCH_HEADERS})
endfunction()

# Whether a target's compile sees the usage requirements of `lib` (links it, or a library that
# passes it on). Sets <out> to TRUE or FALSE.
function(quorvel_uses target lib out)
  set(seen "")
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR t MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    get_target_property(next ${t} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND todo ${next})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

option(QUORVEL_PCH "Precompile the Qt headers" ON)

function(quorvel_precompile_qt_headers root)
  if(NOT QUORVEL_PCH)
    return()
  endif()
  quorvel_pch_target(qv_pch_widgets Qt6::Core Qt6::Gui Qt6::Widgets)
  quorvel_pch_target(qv_pch_test Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test)
  target_precompile_headers(qv_pch_test PRIVATE <QTest> <QSignalSpy>)
  # The test programs' optimisation level (the top CMakeLists): a precompiled header is used only
  # by a compile of the same level.
  target_compile_options(qv_pch_test PRIVATE ${QUORVEL_TEST_OPTIMIZATION})
  quorvel_targets_under(${root} targets)
  foreach(t ${targets})
    if(t MATCHES "^qv_pch_")
      continue()
    endif()
    quorvel_uses(${t} Qt6::Widgets widgets)
    if(NOT widgets)
      continue()
    endif()
    quorvel_uses(${t} Qt6::Test test)
    if(test)
      set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM qv_pch_test)
    else()
      set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM qv_pch_widgets)
    endif()
  endforeach()
endfunction()
