# The plug-in side (framework, effect, editor, adapters, their stand-ins, the installer) links no Qt and goes into
# shared modules loaded by foreign hosts. Every library of it is built position-independent with hidden symbols, so
# a module exports only what it marks (OV1_EXPORT) and two modules in one process keep their own singletons.
function(vexora_plugin_side target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  # Function-local statics of inline code would otherwise become process-wide unique symbols that pin a module
  # (GCC's; clang makes no such symbols and has no such switch).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# A loadable plug-in module with its deliverable's file name, e.g.
#   vexora_plugin_module(vexora_aex FILE_NAME Vexora.aex SOURCES ... LIBRARIES ov1_framework ...)
# Static libraries' symbols stay inside, and every symbol the module uses must be resolved when it is linked.
function(vexora_plugin_module target)
  cmake_parse_arguments(ARG "" "FILE_NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  vexora_plugin_side(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE_NAME})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # clang puts the sanitizer and coverage runtimes into executables only (GCC's are shared libraries): a module
  # then takes them from its host, so there the check stays with the builds without them.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (VEXORA_SANITIZE OR VEXORA_FUZZ)))
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
endfunction()

# Embeds files (PNG pictures) into a target as the editor kit's named resources, e.g.
#   vexora_embed_resources(vexora_aex FILES ${CMAKE_BINARY_DIR}/art/cone.png ...)
# The files may be made by the build (name their targets in DEPENDS); each is found by its file name.
set(VEXORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake)
function(vexora_embed_resources target)
  cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  # A list would split into several command arguments.
  string(REPLACE ";" "|" files "${ARG_FILES}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} "-DFILES=${files}" -P ${VEXORA_EMBED_SCRIPT}
    DEPENDS ${ARG_FILES} ${VEXORA_EMBED_SCRIPT} ${ARG_DEPENDS}
    COMMENT "Embedding the resources of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
