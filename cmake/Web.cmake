# The browser build (Emscripten): the same targets as the desktop build, with
# the libraries taken from the wasm prefix that scripts/build-web-libs fills,
# and the header-only ones (GLM, nlohmann-json, stb) from the installed
# Debian -dev packages through a folder of links (the host's /usr/include as a
# whole must stay out of a wasm build).
set(OREWORKS_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs/prefix" CACHE PATH
    "prefix holding bullet, sqlite3 (and recastnavigation) built for wasm")
if(NOT EXISTS ${OREWORKS_WEB_LIBS}/lib/libsqlite3.a)
  message(FATAL_ERROR "no wasm libraries in ${OREWORKS_WEB_LIBS}: run scripts/build-web-libs first (make web does)")
endif()

set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  if(NOT EXISTS ${host_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
  endif()
endforeach()

# oreworks_web_target(<name> <include dirs> <libraries>)
function(oreworks_web_target name includes libs)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}")
  if(libs)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
  endif()
endfunction()

set(lib ${OREWORKS_WEB_LIBS}/lib)
oreworks_web_target(PkgConfig::BULLET ${OREWORKS_WEB_LIBS}/include/bullet
  "${lib}/libBulletDynamics.a;${lib}/libBulletCollision.a;${lib}/libLinearMath.a")
oreworks_web_target(PkgConfig::SQLITE3 ${OREWORKS_WEB_LIBS}/include "${lib}/libsqlite3.a")
# WebGL 2 under the desktop's GL header name (cmake/web/include/epoxy/gl.h).
oreworks_web_target(PkgConfig::EPOXY ${CMAKE_SOURCE_DIR}/cmake/web/include "")
oreworks_web_target(glm::glm ${host_include} "")
oreworks_web_target(nlohmann_json::nlohmann_json ${host_include} "")
# No threads in a page without cross-origin isolation (see platform/threads.cpp).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Recast/Detour for wasm when scripts/build-web-libs could build them from
# their source package; without them the engine's own navigation backend is
# linked (see the top CMakeLists.txt).
if(EXISTS ${lib}/libDetour.a)
  foreach(part Recast Detour DetourCrowd)
    add_library(RecastNavigation::${part} STATIC IMPORTED GLOBAL)
    set_target_properties(RecastNavigation::${part} PROPERTIES IMPORTED_LOCATION ${lib}/lib${part}.a
      INTERFACE_INCLUDE_DIRECTORIES ${OREWORKS_WEB_LIBS}/include/recastnavigation)
  endforeach()
  set_property(TARGET RecastNavigation::DetourCrowd APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
else()
  set(CMAKE_DISABLE_FIND_PACKAGE_RecastNavigation TRUE)
endif()

# Every source file sees the C++20 pieces the browser's libc++ lacks.
# (clang 14 takes <experimental/coroutine> for C++20 coroutines with a warning that it is going.)
add_compile_options(-include ${CMAKE_SOURCE_DIR}/src/platform/compat/cxx20.h -fexceptions
  -Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/compat)

# The packed file system holds the assets at /assets.
set(OREWORKS_ASSET_DIR "/assets")
