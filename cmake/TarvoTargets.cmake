# Target helpers shared by every folder, and the layering they enforce.
#
# Headless libraries, bottom to top; each may use only those before it.
set(TARVO_HEADLESS_ORDER core tables comm hart devices files controls windows echomap app)
# Window libraries (<folder>_ui), bottom to top; each may use every headless
# library it declares and the window libraries before it.
set(TARVO_UI_ORDER comm controls windows files echomap devices app)
set(TARVO_UI_REGEX "(Form|Frame|Dialog|Window|Windows|View)\\.(cpp|h)$")

# tarvo_subsystem(<folder> [USES folders...] [UI_USES folders...]
#                 [LIBS libs...] [UI_LIBS libs...])
#   tarvo_<folder>: the folder's headless sources; links the headless
#     libraries of USES and LIBS.
#   tarvo_<folder>_ui (folders of TARVO_UI_ORDER): the window sources (files
#     ending in Form, Frame, Dialog, Window or View); links its own headless
#     library and, for each folder of UI_USES, that folder's window library
#     when it has one, else its headless one.
#   A folder without sources of a kind gets an interface target, so every
#   name can be linked before the folder that defines it is read.
#   main.cpp is left out: executables are declared by the folder itself.
function(tarvo_subsystem folder)
  cmake_parse_arguments(ARG "" "" "USES;UI_USES;LIBS;UI_LIBS" ${ARGN})
  tarvo_check_uses(${folder} "${ARG_USES}" TARVO_HEADLESS_ORDER "headless")
  tarvo_check_uses(${folder} "${ARG_UI_USES}" TARVO_UI_ORDER "window")

  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER all_sources EXCLUDE REGEX "/main\\.cpp$")
  set(ui_sources ${all_sources})
  list(FILTER ui_sources INCLUDE REGEX "${TARVO_UI_REGEX}")
  set(headless_sources ${all_sources})
  list(FILTER headless_sources EXCLUDE REGEX "${TARVO_UI_REGEX}")
  file(GLOB qrc_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)

  set(lib tarvo_${folder})
  set(deps)
  foreach(use IN LISTS ARG_USES)
    list(APPEND deps tarvo_${use})
  endforeach()
  set(headless_cpp ${headless_sources})
  list(FILTER headless_cpp INCLUDE REGEX "\\.cpp$")
  if(headless_cpp)
    add_library(${lib} STATIC ${headless_sources} ${qrc_files})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${lib} PUBLIC Qt6::Core Qt6::Network PkgConfig::PUGIXML ${deps} ${ARG_LIBS})
    tarvo_precompile(${lib} headless)
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${lib} INTERFACE Qt6::Core Qt6::Network PkgConfig::PUGIXML ${deps} ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVO_HEADLESS_LIBS ${lib})
  tarvo_record_layer(${folder} "${ARG_USES}" "${ARG_UI_USES}")

  if(TARVO_HEADLESS_ONLY OR NOT folder IN_LIST TARVO_UI_ORDER)
    if(ui_sources AND NOT TARVO_HEADLESS_ONLY)
      message(FATAL_ERROR "${folder}/ holds windows but has no window layer: ${ui_sources}")
    endif()
    return()
  endif()
  set(ui_deps ${lib})
  foreach(use IN LISTS ARG_UI_USES)
    list(APPEND ui_deps tarvo_${use}_ui)
  endforeach()
  if(ui_sources)
    add_library(${lib}_ui STATIC ${ui_sources})
    target_link_libraries(${lib}_ui PUBLIC ${ui_deps} Qt6::Widgets Qt6::Gui ${ARG_UI_LIBS})
    tarvo_precompile(${lib}_ui ui)
  else()
    add_library(${lib}_ui INTERFACE)
    target_link_libraries(${lib}_ui INTERFACE ${ui_deps} Qt6::Widgets Qt6::Gui ${ARG_UI_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVO_UI_LIBS ${lib}_ui)
endfunction()

# Fails the configuration when a folder declares a use that is not below it.
function(tarvo_check_uses folder uses order_var kind)
  set(order ${${order_var}})
  list(FIND order ${folder} own)
  foreach(use IN LISTS uses)
    list(FIND order ${use} pos)
    if(pos EQUAL -1)
      message(FATAL_ERROR "${folder}/ uses ${use}/, which has no ${kind} layer")
    endif()
    if(NOT own EQUAL -1 AND pos GREATER_EQUAL own)
      message(FATAL_ERROR "${folder}/ may not use ${use}/: the ${kind} layers run ${order}")
    endif()
  endforeach()
endfunction()

# The declared uses, for the include check (scripts/check_layers.py).
function(tarvo_record_layer folder uses ui_uses)
  string(REPLACE ";" " " uses "${uses}")
  string(REPLACE ";" " " ui_uses "${ui_uses}")
  set_property(GLOBAL APPEND_STRING PROPERTY TARVO_LAYER_LINES "${folder}|${uses}|${ui_uses}\n")
endfunction()

function(tarvo_write_layers file)
  string(REPLACE ";" " " headless "${TARVO_HEADLESS_ORDER}")
  string(REPLACE ";" " " ui "${TARVO_UI_ORDER}")
  get_property(lines GLOBAL PROPERTY TARVO_LAYER_LINES)
  file(WRITE ${file} "# folder|uses|window uses\n@headless|${headless}|\n@ui|${ui}|\n${lines}")
endfunction()

# Precompiled Qt and standard headers: most of each file's compile time.
function(tarvo_precompile target kind)
  if(NOT TARVO_PCH)
    return()
  endif()
  set(headers <QObject> <QString> <QByteArray> <QList> <QHash> <QMap> <QVariant> <QTimer> <QDateTime>
              <functional> <memory> <vector> <map> <algorithm> <cstdint>)
  if(kind STREQUAL "ui")
    list(APPEND headers <QWidget> <QDialog> <QLabel> <QPushButton> <QLayout> <QBoxLayout> <QLineEdit> <QComboBox>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Libraries in reverse layering order, for executables that take them all.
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

# The executable's link date (GetProgramLinkDateTime): written and compiled by
# each link of the target, just before the linker, into an object the link
# takes. A configure or a build that links nothing leaves it (and the target)
# alone; an executable without it has no link date.
function(tarvo_link_date target)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_link_date.o)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DOBJECT=${object}
            -P ${PROJECT_SOURCE_DIR}/cmake/LinkStamp.cmake
    VERBATIM)
  target_link_options(${target} PRIVATE ${object})
endfunction()
