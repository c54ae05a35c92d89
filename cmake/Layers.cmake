# Each layer compiles against an include root of its own that holds links to
# just the source folders it may see. An #include against the direction
# app -> content -> game subsystems -> platform (render reads platform only)
# therefore fails to compile instead of slipping through code review.

set(OREWORKS_SRC ${CMAKE_SOURCE_DIR}/src)
# The game subsystems are every folder of src/ that is not one of the other
# layers, so a new subsystem folder joins the game layer by existing.
set(OREWORKS_NON_GAME_FOLDERS platform render content app)
file(GLOB _src_entries LIST_DIRECTORIES true RELATIVE ${OREWORKS_SRC} CONFIGURE_DEPENDS ${OREWORKS_SRC}/*)
set(OREWORKS_GAME_FOLDERS)
foreach(entry IN LISTS _src_entries)
  if(IS_DIRECTORY ${OREWORKS_SRC}/${entry} AND NOT entry IN_LIST OREWORKS_NON_GAME_FOLDERS)
    list(APPEND OREWORKS_GAME_FOLDERS ${entry})
  endif()
endforeach()
list(SORT OREWORKS_GAME_FOLDERS)

# oreworks_include_root(<root-name> <folder>...) makes build/include/<root-name>/<folder> links.
function(oreworks_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${OREWORKS_SRC}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

oreworks_include_root(platform platform)
oreworks_include_root(render platform render)
oreworks_include_root(game platform ${OREWORKS_GAME_FOLDERS})
oreworks_include_root(content platform ${OREWORKS_GAME_FOLDERS} content)
oreworks_include_root(app platform render ${OREWORKS_GAME_FOLDERS} content app)

# oreworks_layer_sources(<var> <folder>) collects a folder's sources.
function(oreworks_layer_sources var folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${OREWORKS_SRC}/${folder}/*.cpp)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()
