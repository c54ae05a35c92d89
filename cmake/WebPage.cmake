# The browser build's page: oreworks.js/.wasm/.data beside the shell files of
# web/ in OREWORKS_WEB_OUT (build/web). Included by src/CMakeLists.txt.
set(OREWORKS_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "folder the page is written to")
set(web_src ${CMAKE_SOURCE_DIR}/src/platform/web)
set(fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(oreworks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OREWORKS_WEB_OUT} SUFFIX ".js")
target_link_options(oreworks PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sDISABLE_EXCEPTION_CATCHING=0
  -sENVIRONMENT=web
  # One loop for desktop and page: Swap and WaitForEvent sleep through Asyncify.
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['oreworks_wait_frame','oreworks_wait_event']"
  "-sEXPORTED_FUNCTIONS=['_main','_oreworks_state_json']"
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  -lidbfs.js
  "SHELL:--js-library ${web_src}/library_window.js"
  "SHELL:--pre-js ${web_src}/pre.js"
  # (SHELL: keeps each option with its file: CMake folds repeated options otherwise)
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
file(GLOB_RECURSE packed_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET oreworks APPEND PROPERTY LINK_DEPENDS
  ${web_src}/library_window.js ${web_src}/pre.js ${packed_assets})

# The shell: copied on every build (they are small), so an edit shows at once.
file(GLOB web_shell CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_target(web_shell ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OREWORKS_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_shell} ${OREWORKS_WEB_OUT}/
  DEPENDS ${web_shell})

# The loop's path to its sleeps (main -> RunWindowed -> platform::Window::Swap/WaitForEvent)
# must be plain calls for Asyncify to see it: with exceptions on, calls in
# scopes with destructors go through JS trampolines it cannot follow. Nothing
# on that path catches, so it is compiled without them.
set_source_files_properties(${OREWORKS_SRC}/app/main.cpp ${OREWORKS_SRC}/app/WindowRunner.cpp
  ${OREWORKS_SRC}/platform/window_web.cpp PROPERTIES COMPILE_OPTIONS "-fno-exceptions")

# The sizes of the downloads, for the page's loading bar (the server may send them compressed).
add_custom_command(TARGET oreworks POST_BUILD
  COMMAND python3 -c "import json,os,sys; d=sys.argv[1]; json.dump({f: os.path.getsize(os.path.join(d, f)) for f in ('oreworks.wasm', 'oreworks.data')}, open(os.path.join(d, 'files.json'), 'w'))" ${OREWORKS_WEB_OUT}
  VERBATIM)
