# Unity builds of the libraries and the test programs: their units are compiled in batches, each
# batch one unit that includes its files one after another, so the project's and Qt's headers are
# read once per batch instead of once per file, and the inline functions and templates they share
# are compiled once per batch: a batch of eight costs about half of its files compiled one by one. CMake's own UNITY_BUILD names the files by absolute paths,
# which would make every batch miss the compiler cache in a clone in another folder; these
# batches name them relative to the source folder (which is on every include path).
#
# The files of a batch share one unit: names local to a file (an anonymous namespace, `static`)
# must be unique within its program, as they would be in any one file.

option(QUORVEL_UNITY "Compile the libraries and test programs in batches (unity build)" ON)
set(QUORVEL_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build")

function(quorvel_unity_target target)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  get_target_property(srcs ${target} SOURCES)
  set(files "")
  foreach(s ${srcs})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${srcdir})
    get_source_file_property(skip ${abs} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(abs MATCHES "\\.cpp$" AND NOT skip AND abs MATCHES "^${CMAKE_SOURCE_DIR}/" AND EXISTS ${abs})
      list(APPEND files ${abs})
    endif()
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  set(batch "")
  set(n 0)
  set(unity_files "")
  foreach(f ${files} "")
    if(f)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      list(APPEND batch ${rel})
    endif()
    list(LENGTH batch size)
    if((size EQUAL QUORVEL_UNITY_BATCH OR NOT f) AND size GREATER 0)
      math(EXPR n "${n} + 1")
      set(content "// The unity build's batch ${n} of ${target} (cmake/QuorvelUnity.cmake).\n")
      foreach(r ${batch})
        string(APPEND content "#include \"${r}\"\n")
      endforeach()
      set(out ${bindir}/${target}_unity/unity_${n}.cpp)
      file(CONFIGURE OUTPUT ${out} CONTENT "${content}")
      list(APPEND unity_files ${out})
      set(batch "")
    endif()
  endforeach()
  # The files stay in the target (AUTOMOC reads them; the folder's source list names them) but
  # are compiled only through their batch.
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${unity_files})
  # GCC takes a file included by a batch for a header, and warns of a class there that holds a
  # type of its file's anonymous namespace, as it would in a header shared by several units.
  set_source_files_properties(${unity_files} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
endfunction()

# Every library and program of the tree under `dir` with two files or more.
function(quorvel_unity_build dir)
  if(NOT QUORVEL_UNITY)
    return()
  endif()
  quorvel_targets_under(${dir} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      quorvel_unity_target(${t})
    endif()
  endforeach()
endfunction()
