# Writes OUTPUT, the unit that holds the checkout's abbreviated revision, only when its text changes, so a
# build without a new commit recompiles nothing. Outside a git checkout the revision reads "0000000".
set(revision "0000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE top_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # Only the tree's own checkout counts, not one that merely encloses an unpacked source folder.
  if(top_result EQUAL 0 AND top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(top_result EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=7 HEAD
      OUTPUT_VARIABLE head RESULT_VARIABLE head_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_result EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
      string(SUBSTRING "${head}" 0 7 revision)
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "// Generated at build time; do not edit.
namespace ov::generated {
extern const char* const source_revision;
extern const char* const build_date;
extern const char* const build_time;
const char* const source_revision = \"${revision}\";
const char* const build_date = __DATE__;
const char* const build_time = __TIME__;
} // namespace ov::generated
")
