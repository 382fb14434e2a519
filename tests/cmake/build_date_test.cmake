# The day the caption names, in each kind of source folder a build is made from:
#   cmake -DBRISCA_SOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -P build_date_test.cmake
# Prints SKIPPED when there is no git to make the checkouts with.
cmake_minimum_required(VERSION 3.22)
include(${BRISCA_SOURCE_DIR}/cmake/build_date.cmake)
find_package(Git QUIET)
if(NOT GIT_FOUND)
  message("SKIPPED: no git to make checkouts with")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(WORK_DIR "${WORK_DIR}" REALPATH)
# Git sees only the folders made here (the scratch folder may lie inside the checkout being
# built) and none of the user's or the system's settings.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK_DIR}")
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{HOME} "${WORK_DIR}")
set(ENV{XDG_CONFIG_HOME} "${WORK_DIR}")
foreach(who AUTHOR COMMITTER)
  set(ENV{GIT_${who}_NAME} "Brisca Test")
  set(ENV{GIT_${who}_EMAIL} "test@example.invalid")
endforeach()
# Twelve hours ahead of UTC: a day read in the local zone would differ from the commit's own
# and from UTC in the cases below.
set(ENV{TZ} "XXX-12")

function(git dir)
  execute_process(COMMAND "${GIT_EXECUTABLE}" ${ARGN} WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} in ${dir}: ${err}")
  endif()
endfunction()

# A commit at the given committer date in folder.
function(commit dir when)
  file(APPEND "${dir}/file.txt" "${when}\n")
  git("${dir}" add file.txt)
  set(ENV{GIT_AUTHOR_DATE} "${when}")
  set(ENV{GIT_COMMITTER_DATE} "${when}")
  git("${dir}" commit -q -m "at ${when}")
endfunction()

set(repo "${WORK_DIR}/repo")
file(MAKE_DIRECTORY "${repo}/sub")
git("${repo}" init -q)
# 23:30 on 3 February at UTC-5 is 4 February in UTC and twelve hours ahead.
commit("${repo}" "2001-02-03T23:30:00-0500")
git("${repo}" worktree add -q -b other "${WORK_DIR}/worktree")
commit("${WORK_DIR}/worktree" "2005-06-07T12:00:00+0000")
set(empty "${WORK_DIR}/empty")
file(MAKE_DIRECTORY "${empty}")
git("${empty}" init -q)
set(plain "${WORK_DIR}/plain")
file(MAKE_DIRECTORY "${plain}")

# 1234567890 is 2009-02-13 23:31:30 UTC, already 14 February twelve hours ahead.
set(epoch 1234567890)
set(failures 0)
function(expect name dir epoch_value expected)
  if(epoch_value STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch_value}")
  endif()
  brisca_build_date(day "${dir}")
  if(NOT day STREQUAL expected)
    message(SEND_ERROR "${name}: the day is '${day}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# name                                      folder        SOURCE_DATE_EPOCH  day
expect("checkout: the commit's own day"      "${repo}"     "${epoch}"   "2001-02-03")
expect("checkout without SOURCE_DATE_EPOCH"  "${repo}"     ""           "2001-02-03")
expect("linked work tree: its own commit"    "${WORK_DIR}/worktree" "${epoch}" "2005-06-07")
expect("folder inside another checkout"      "${repo}/sub" "${epoch}"   "2009-02-13")
expect("repository without a commit"         "${empty}"    "${epoch}"   "2009-02-13")
expect("not a checkout"                      "${plain}"    "${epoch}"   "2009-02-13")

# Neither a commit nor SOURCE_DATE_EPOCH: the day of the configure, in UTC (taken on either
# side, should midnight fall between).
string(TIMESTAMP before "%Y-%m-%d" UTC)
unset(ENV{SOURCE_DATE_EPOCH})
brisca_build_date(day "${plain}")
string(TIMESTAMP after "%Y-%m-%d" UTC)
if(NOT day STREQUAL before AND NOT day STREQUAL after)
  message(SEND_ERROR "not a checkout, no SOURCE_DATE_EPOCH: the day is '${day}', expected '${before}'")
  math(EXPR failures "${failures} + 1")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
