# The day a build's sources are from, as YYYY-MM-DD, for the caption's release note, so that
# every build of one commit says the same day whenever and wherever it is made:
#   - in a git checkout of the sources, the date of its last commit, in the committer's own
#     time zone;
#   - otherwise (a source archive, or a checkout git cannot read), SOURCE_DATE_EPOCH when the
#     environment sets it, else the day of the configure; both in UTC.

# Whether source_dir is the top of a git work tree. A folder inside some other repository is
# not a checkout of the sources.
function(brisca_is_checkout out source_dir)
  set(${out} FALSE PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    return()
  endif()
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${source_dir}"
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed OR top STREQUAL "")
    return()
  endif()
  get_filename_component(top "${top}" REALPATH)
  get_filename_component(here "${source_dir}" REALPATH)
  if(top STREQUAL here)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(brisca_build_date out source_dir)
  set(day "")
  brisca_is_checkout(checkout "${source_dir}")
  if(checkout)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%cd --date=short
                    WORKING_DIRECTORY "${source_dir}"
                    OUTPUT_VARIABLE committed RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND committed MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
      set(day "${committed}")
    endif()
  endif()
  if(NOT day)
    # string(TIMESTAMP) takes SOURCE_DATE_EPOCH from the environment where it is set.
    string(TIMESTAMP day "%Y-%m-%d" UTC)
  endif()
  set(${out} "${day}" PARENT_SCOPE)
endfunction()

# Configures again when the checkout moves to another commit, so the day stays the commit's.
function(brisca_reconfigure_on_commit source_dir)
  brisca_is_checkout(checkout "${source_dir}")
  if(NOT checkout)
    return()
  endif()
  # The reflog grows with every commit, checkout and reset; HEAD alone where there is none.
  foreach(name logs/HEAD HEAD)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path ${name}
                    WORKING_DIRECTORY "${source_dir}"
                    OUTPUT_VARIABLE file RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed OR file STREQUAL "")
      continue()
    endif()
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${source_dir}")
    if(EXISTS "${file}")
      set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
      return()
    endif()
  endforeach()
endfunction()
