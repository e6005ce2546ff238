# Runs cmake/CheckIncludeGraph.cmake on a tree and holds it to what it must
# say: EXPECT is "pass" or "fail" (the check's exit status) and each of the
# "|"-separated texts of EXPECT_TEXT must be in its output, word for word.
#
#   cmake -DCHECK=<script> -DSOURCE_DIR=<src> [-DLIBRARY_MAP=<map>]
#         -DEXPECT=pass|fail -DEXPECT_TEXT=<text>[|<text>...] -P expect_layers_check.cmake

cmake_minimum_required(VERSION 3.25)

set(args "-DSOURCE_DIR=${SOURCE_DIR}")
if(LIBRARY_MAP)
  list(APPEND args "-DLIBRARY_MAP=${LIBRARY_MAP}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" ${args} -P "${CHECK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

if(EXPECT STREQUAL "pass" AND NOT status EQUAL 0)
  message(FATAL_ERROR "The check failed (${status}); it should pass")
elseif(EXPECT STREQUAL "fail" AND status EQUAL 0)
  message(FATAL_ERROR "The check passed; it should fail")
elseif(NOT EXPECT MATCHES "^(pass|fail)$")
  message(FATAL_ERROR "EXPECT must be pass or fail, not \"${EXPECT}\"")
endif()

string(REPLACE "|" ";" texts "${EXPECT_TEXT}")
foreach(text IN LISTS texts)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check's output does not say: ${text}")
  endif()
endforeach()
