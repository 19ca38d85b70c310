# AUTOMOC runs moc on every file with a Q_OBJECT (about 600 of them) with the target's include
# folders, and moc then reads every header the file includes, and the headers those include, for
# their macros: a second of work per file, a third of a clean build on two cores. The meta-object
# code depends on the file itself (this project declares its classes, signals and properties for
# moc without macros of its own), so moc runs here without the include folders: a few milliseconds
# per file. The code it writes is the same but for two details, both without effect: it no longer
# repeats Qt's own include of <QTextCursor> for the classes of QTextEdit's headers, and for a slot
# that takes a QWidget* it leaves the argument's type to the meta-type table the compiler fills
# (QWidget is complete there) instead of naming it a second time.
# -DQUORVEL_MOC_INCLUDES=ON gives moc the include folders again.
option(QUORVEL_MOC_INCLUDES "Let moc read the headers that files include" OFF)

function(quorvel_moc_own_file root)
  if(QUORVEL_MOC_INCLUDES)
    return()
  endif()
  get_target_property(moc Qt6::moc LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/moc-own-file)
  file(CONFIGURE OUTPUT ${wrapper}.in CONTENT [[#!/bin/sh
# moc without the include folders (cmake/QuorvelMoc.cmake).
for a do
  shift
  case $a in
    -I*) ;;
    *) set -- "$@" "$a" ;;
  esac
done
exec "@moc@" "$@"
]] @ONLY)
  file(COPY_FILE ${wrapper}.in ${wrapper} ONLY_IF_DIFFERENT)
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  quorvel_targets_under(${root} targets)
  foreach(t ${targets})
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
