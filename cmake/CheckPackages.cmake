# Checks that every file outside the source tree that configuring the project
# read (package configuration files of Qt, GoogleTest and the rest, CMake's own
# modules) belongs to a Debian package that scripts/setup.sh installs, or to a
# package those pull in without their recommendations. A machine that has a
# package from earlier work builds green while a fresh one stops at
# configuring; this check fails on the first kind of machine as well.
#
#   cmake -DBUILD_DIR=<build> -DPACKAGES="<pkg>;<pkg>..." -P cmake/CheckPackages.cmake
#
# BUILD_DIR must have been configured with the file API's query
# .cmake/api/v1/query/cmakeFiles-v1 (scripts/build.sh places it).

cmake_minimum_required(VERSION 3.25)

if(NOT BUILD_DIR OR NOT PACKAGES)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=<build> -DPACKAGES=<list> -P CheckPackages.cmake")
endif()

# The file API's answer: the index names the current cmakeFiles reply.
set(reply_dir "${BUILD_DIR}/.cmake/api/v1/reply")
file(GLOB indexes "${reply_dir}/index-*.json")
if(NOT indexes)
  message(FATAL_ERROR "package check: ${BUILD_DIR} has no file API reply (configure it with the query "
                      ".cmake/api/v1/query/cmakeFiles-v1 in place)")
endif()
list(SORT indexes)
list(GET indexes -1 index)
file(READ "${index}" index_json)
string(JSON files_reply ERROR_VARIABLE missing GET "${index_json}" reply "cmakeFiles-v1" jsonFile)
if(missing)
  message(FATAL_ERROR "package check: the reply ${index} holds no cmakeFiles answer")
endif()
file(READ "${reply_dir}/${files_reply}" files_json)

# The files read from outside the source tree, less those the build wrote.
set(external)
string(JSON count LENGTH "${files_json}" inputs)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON is_external ERROR_VARIABLE no_flag GET "${files_json}" inputs ${i} isExternal)
  string(JSON is_generated ERROR_VARIABLE no_generated GET "${files_json}" inputs ${i} isGenerated)
  if(no_flag OR NOT is_external OR (NOT no_generated AND is_generated))
    continue()
  endif()
  string(JSON path GET "${files_json}" inputs ${i} path)
  list(APPEND external "${path}")
endforeach()
list(REMOVE_DUPLICATES external)
list(LENGTH external external_count)

# Every package the setup list installs, with what they depend on (alternatives
# included, recommendations and suggestions not).
execute_process(
  COMMAND apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks
          --no-replaces --no-enhances ${PACKAGES}
  OUTPUT_VARIABLE depends_out ERROR_VARIABLE depends_err RESULT_VARIABLE depends_rc)
if(NOT depends_rc EQUAL 0)
  message(FATAL_ERROR "package check: apt-cache depends failed: ${depends_err}")
endif()
string(REPLACE "\n" ";" depends_lines "${depends_out}")
set(installed_closure)
foreach(line IN LISTS depends_lines)
  # A package stands at the start of a line; its dependencies are indented.
  if(line MATCHES "^<?([a-z0-9][a-z0-9.+-]*)(:[a-z0-9]+)?>?$")
    list(APPEND installed_closure "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES installed_closure)

# The owners of files, as dpkg knows them, asked in one call (dpkg reads its
# whole file list on every call). Sets owners_<md5 of path> for each path found.
macro(read_owners paths)
  execute_process(COMMAND dpkg-query -S ${paths} OUTPUT_VARIABLE owners_out ERROR_QUIET)
  string(REPLACE "\n" ";" owners_lines "${owners_out}")
  foreach(line IN LISTS owners_lines)
    # "pkg1:arch, pkg2: /path"; a diversion's line names no owner.
    if(line MATCHES "^diversion" OR NOT line MATCHES "^([^ :]+(:[a-z0-9]+)?(, [^ :]+(:[a-z0-9]+)?)*): (/.*)$")
      continue()
    endif()
    set(owned_path "${CMAKE_MATCH_5}")
    string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
    set(owners)
    foreach(name IN LISTS names)
      string(REGEX REPLACE ":.*$" "" name "${name}")
      list(APPEND owners "${name}")
    endforeach()
    string(MD5 key "${owned_path}")
    set(owners_${key} "${owners}")
  endforeach()
endmacro()

# Each path with the other forms dpkg may know it by: through links, and with
# or without the merged /usr.
set(all_forms)
foreach(path IN LISTS external)
  file(REAL_PATH "${path}" real)
  set(forms "${path}" "${real}")
  foreach(p IN ITEMS "${path}" "${real}")
    if(p MATCHES "^/usr(/(lib|lib64|bin|sbin)/.*)$")
      list(APPEND forms "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES forms)
  string(MD5 key "${path}")
  set(forms_${key} "${forms}")
  list(APPEND all_forms ${forms})
endforeach()
list(REMOVE_DUPLICATES all_forms)
read_owners("${all_forms}")

set(faults)
foreach(path IN LISTS external)
  if(NOT EXISTS "${path}")
    continue()
  endif()
  string(MD5 key "${path}")
  set(owners)
  foreach(form IN LISTS forms_${key})
    string(MD5 form_key "${form}")
    if(DEFINED owners_${form_key})
      set(owners "${owners_${form_key}}")
      break()
    endif()
  endforeach()
  if(NOT owners)
    list(APPEND faults "${path}: no Debian package holds it (a file installed by hand)")
    continue()
  endif()
  set(covered FALSE)
  foreach(owner IN LISTS owners)
    if(owner IN_LIST installed_closure)
      set(covered TRUE)
    endif()
  endforeach()
  if(NOT covered)
    list(JOIN owners " or " named)
    list(APPEND faults "${path}: from ${named}, which scripts/setup.sh does not install")
  endif()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "package check: configuring read files that a fresh machine would not have:\n  ${listed}\n"
                      "Add the package to the list in scripts/setup.sh.")
endif()
message(STATUS "package check: the ${external_count} files configuring read from outside the tree all come "
               "from packages scripts/setup.sh installs")
