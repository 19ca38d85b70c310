# The libraries and programs the project builds (static libraries, object libraries and
# executables) in the folder `dir` and below it, into <out>: what the build settings of
# cmake/Quorvel*.cmake apply to once every folder has made its targets.
function(quorvel_targets_under dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sd ${subdirs})
    quorvel_targets_under(${sd} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
