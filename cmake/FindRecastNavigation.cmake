# FindRecastNavigation: Recast (navigation meshes) and Detour/DetourCrowd
# (path finding and agents). Debian ships no pkg-config or CMake package for
# them, so this looks for the headers and libraries itself.
#
# Imported targets: RecastNavigation::Recast, RecastNavigation::Detour,
# RecastNavigation::DetourCrowd. A build that compiles Recast itself (the
# browser build) defines targets of these names before find_package, and
# this module then leaves them alone; RecastNavigation_INCLUDE_DIR and
# RecastNavigation_<Lib>_LIBRARY can also be set from outside.

set(_recast_libs Recast Detour DetourCrowd)
set(_recast_have_targets TRUE)
foreach(lib IN LISTS _recast_libs)
  if(NOT TARGET RecastNavigation::${lib})
    set(_recast_have_targets FALSE)
  endif()
endforeach()

if(_recast_have_targets)
  set(RecastNavigation_FOUND TRUE)
else()
  find_path(RecastNavigation_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation recast)
  set(_recast_vars RecastNavigation_INCLUDE_DIR)
  foreach(lib IN LISTS _recast_libs)
    find_library(RecastNavigation_${lib}_LIBRARY NAMES ${lib})
    list(APPEND _recast_vars RecastNavigation_${lib}_LIBRARY)
  endforeach()
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(RecastNavigation REQUIRED_VARS ${_recast_vars})
  if(RecastNavigation_FOUND)
    foreach(lib IN LISTS _recast_libs)
      if(NOT TARGET RecastNavigation::${lib})
        add_library(RecastNavigation::${lib} UNKNOWN IMPORTED)
        set_target_properties(RecastNavigation::${lib} PROPERTIES
          IMPORTED_LOCATION "${RecastNavigation_${lib}_LIBRARY}"
          INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}")
      endif()
    endforeach()
    # DetourCrowd builds on Detour.
    set_property(TARGET RecastNavigation::DetourCrowd APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
  endif()
endif()
