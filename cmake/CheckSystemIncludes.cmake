# Run as a script (cmake -P): refuses a system-library header in the layers
# that must reach the machine through the engine. Only the platform and
# render layers include SDL, OpenGL, SQLite, Bullet or Recast; the game
# subsystems, the content and the app may include the C++ standard library,
# GLM and nlohmann/json only. The compiler's default search path holds all of
# them, so the include roots alone cannot tell them apart; this check can.
#
#   -DOREWORKS_SRC=<src dir>      where the layer folders are
#   -DFOLDERS=<a;b;...>           the folders to check
cmake_minimum_required(VERSION 3.25)

set(allowed_prefixes "glm/" "nlohmann/")
set(allowed_headers "cxxabi.h")  # the C++ runtime's demangler
set(offences "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files RELATIVE ${OREWORKS_SRC} ${OREWORKS_SRC}/${folder}/*.h ${OREWORKS_SRC}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${OREWORKS_SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*$" "\\1" header "${line}")
      set(ok FALSE)
      # Standard headers: <vector>, <cstdio>, ... (no extension, no folder).
      if(NOT header MATCHES "[./]")
        set(ok TRUE)
      endif()
      if(header IN_LIST allowed_headers)
        set(ok TRUE)
      endif()
      foreach(prefix IN LISTS allowed_prefixes)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND offences "\n  ${file}: <${header}>")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "system headers outside the platform and render layers (reach them through src/platform/):${offences}")
endif()
