# Target helpers shared by every folder.
#
# tarvo_subsystem(<folder> [DEPS libs...] [UI_DEPS libs...])
#   Builds tarvo_<folder> from the folder's headless sources and, when the
#   folder has window sources (…Form, …Frame, …Dialog, …Window, …View),
#   tarvo_<folder>_ui from those. Headless code never links QtWidgets.
#   main.cpp is left out: executables are declared by the folder itself.

set(TARVO_UI_REGEX "(Form|Frame|Dialog|Window|View)\\.(cpp|h)$")

function(tarvo_subsystem folder)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER all_sources EXCLUDE REGEX "/main\\.cpp$")
  set(ui_sources ${all_sources})
  list(FILTER ui_sources INCLUDE REGEX "${TARVO_UI_REGEX}")
  set(headless_sources ${all_sources})
  list(FILTER headless_sources EXCLUDE REGEX "${TARVO_UI_REGEX}")
  file(GLOB qrc_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)

  set(lib tarvo_${folder})
  add_library(${lib} STATIC ${headless_sources} ${qrc_files})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${lib} PUBLIC Qt6::Core Qt6::Network PkgConfig::PUGIXML ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TARVO_HEADLESS_LIBS ${lib})

  if(ui_sources AND NOT TARVO_HEADLESS_ONLY)
    add_library(${lib}_ui STATIC ${ui_sources})
    target_link_libraries(${lib}_ui PUBLIC ${lib} Qt6::Widgets Qt6::Gui ${ARG_UI_DEPS})
    set_property(GLOBAL APPEND PROPERTY TARVO_UI_LIBS ${lib}_ui)
  endif()
endfunction()

# Libraries in reverse layering order, so static linking resolves upwards.
function(tarvo_all_libs out_var with_ui)
  get_property(headless GLOBAL PROPERTY TARVO_HEADLESS_LIBS)
  set(libs ${headless})
  if(with_ui)
    get_property(ui GLOBAL PROPERTY TARVO_UI_LIBS)
    list(APPEND libs ${ui})
  endif()
  list(REVERSE libs)
  set(${out_var} ${libs} PARENT_SCOPE)
endfunction()
