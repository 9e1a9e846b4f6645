# The plug-in side (framework, effect, editor, adapters, their stand-ins, the installer) links no Qt and goes into
# shared modules loaded by foreign hosts. Every library of it is built position-independent with hidden symbols, so
# a module exports only what it marks (OV1_EXPORT) and two modules in one process keep their own singletons.
function(vexora_plugin_side target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  # Function-local statics of inline code would otherwise become process-wide unique symbols that pin a module.
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
endfunction()

# A loadable plug-in module with its deliverable's file name, e.g.
#   vexora_plugin_module(vexora_aex FILE_NAME Vexora.aex SOURCES ... LIBRARIES ov1_framework ...)
# Static libraries' symbols stay inside, and every symbol the module uses must be resolved when it is linked.
function(vexora_plugin_module target)
  cmake_parse_arguments(ARG "" "FILE_NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  vexora_plugin_side(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE_NAME})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
endfunction()
