# Checks that the source folders and the libraries stack one way:
#
#   cmake -DSOURCE_DIR=<src> [-DLIBRARY_MAP=<build>/corvane_libraries.txt] [-DCIRCLES=OFF]
#         -P cmake/CheckIncludeGraph.cmake
#
# A node is the folder of a file relative to SOURCE_DIR (src/app/core/x.h is
# "app/core", src/main.cpp is "."); a file of folder a that includes
# "path", naming a file under SOURCE_DIR in folder b, makes an edge a -> b.
# The folder graph must have no circle: every circle is printed with its
# folders and, for each edge inside it, the count and a few of its includes.
#
# With LIBRARY_MAP (written when configuring, one line per corvane_library:
# "<target> DIRS <folders>... DEPS <targets>...", in the order they are
# declared), a file of a library may include only headers of the library's
# own folders and of the libraries it links, directly or through their DEPS;
# and a library may link only libraries declared above it.
#
# CIRCLES=OFF leaves out the search for circles: the libraries' rule alone.
# Exits with an error when a rule is broken.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the source folder (src), not \"${SOURCE_DIR}\"")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(examples_per_edge 3)
if(NOT DEFINED CIRCLES)
  set(CIRCLES ON)
endif()

# --- The includes -----------------------------------------------------------

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.inc")
list(SORT files)

set(nodes)           # folder names; a folder's index is its node
set(cross_includes)  # "<from>|<to>|<file> -> <include>" for every include between folders

function(folder_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  if(dir STREQUAL "")
    set(dir ".")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

macro(node_of folder out)
  list(FIND nodes "${folder}" ${out})
  if(${out} EQUAL -1)
    list(LENGTH nodes ${out})
    list(APPEND nodes "${folder}")
    set(succ_${${out}})
  endif()
endmacro()

# Everything reachable from start along the edges held in the variables
# <prefix><node> (a list of nodes each), start itself only through a circle.
function(reachable_from prefix start out)
  set(seen)
  set(queue ${${prefix}${start}})
  list(LENGTH queue pending)
  while(pending GREATER 0)
    list(POP_FRONT queue node)
    if(NOT node IN_LIST seen)
      list(APPEND seen ${node})
      list(APPEND queue ${${prefix}${node}})
    endif()
    list(LENGTH queue pending)
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(include_line "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
foreach(file IN LISTS files)
  folder_of("${file}" from_folder)
  node_of("${from_folder}" from)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${include_line}" _ "${line}")
    set(include "${CMAKE_MATCH_1}")
    # As the compiler looks: beside the including file first, then in src/.
    if(NOT from_folder STREQUAL "." AND EXISTS "${SOURCE_DIR}/${from_folder}/${include}"
       AND NOT IS_DIRECTORY "${SOURCE_DIR}/${from_folder}/${include}")
      set(target "${from_folder}/${include}")
    elseif(EXISTS "${SOURCE_DIR}/${include}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${include}")
      set(target "${include}")
    else()
      continue() # a system, Qt or generated header
    endif()
    cmake_path(NORMAL_PATH target)
    if(target MATCHES "^\\.\\./")
      continue() # outside the source folder
    endif()
    folder_of("${target}" to_folder)
    if(to_folder STREQUAL from_folder)
      continue()
    endif()
    node_of("${to_folder}" to)
    set(edge "${from}_${to}")
    if(NOT DEFINED count_${edge})
      set(count_${edge} 0)
      set(examples_${edge})
      list(APPEND succ_${from} ${to})
    endif()
    math(EXPR count_${edge} "${count_${edge}} + 1")
    if(count_${edge} LESS_EQUAL examples_per_edge)
      list(APPEND examples_${edge} "${file} -> ${include}")
    endif()
    list(APPEND cross_includes "${from}|${to}|${file} -> ${include}")
  endforeach()
endforeach()

# --- Circles between folders ------------------------------------------------

list(LENGTH nodes node_count)
set(failures 0)
set(report "")

if(CIRCLES AND node_count GREATER 0)
  math(EXPR last_node "${node_count} - 1")
  # The folders each folder reaches.
  foreach(start RANGE ${last_node})
    reachable_from(succ_ ${start} reach_${start})
  endforeach()

  # A circle is a set of two or more folders that all reach each other.
  set(placed)
  foreach(start RANGE ${last_node})
    if(start IN_LIST placed OR NOT start IN_LIST reach_${start})
      continue()
    endif()
    set(members)
    foreach(node IN LISTS reach_${start})
      if(start IN_LIST reach_${node})
        list(APPEND members ${node})
      endif()
    endforeach()
    list(APPEND placed ${members})
    set(names)
    foreach(node IN LISTS members)
      list(GET nodes ${node} name)
      list(APPEND names "${name}")
    endforeach()
    list(SORT names)
    list(JOIN names ", " joined)
    string(APPEND report "Include circle between folders {${joined}}:\n")
    math(EXPR failures "${failures} + 1")
    set(edge_lines)
    foreach(from IN LISTS members)
      list(GET nodes ${from} from_name)
      foreach(to IN LISTS succ_${from})
        if(NOT to IN_LIST members)
          continue()
        endif()
        list(GET nodes ${to} to_name)
        set(edge "${from}_${to}")
        if(count_${edge} EQUAL 1)
          set(text "  ${from_name} -> ${to_name}: 1 include\n")
        else()
          set(text "  ${from_name} -> ${to_name}: ${count_${edge}} includes\n")
        endif()
        foreach(example IN LISTS examples_${edge})
          string(APPEND text "      ${example}\n")
        endforeach()
        if(count_${edge} GREATER examples_per_edge)
          string(APPEND text "      ...\n")
        endif()
        list(APPEND edge_lines "${text}")
      endforeach()
    endforeach()
    list(SORT edge_lines)
    foreach(text IN LISTS edge_lines)
      string(APPEND report "${text}")
    endforeach()
  endforeach()
endif()

# --- Libraries and the direction of their links -----------------------------

set(upward 0)
if(LIBRARY_MAP)
  if(NOT EXISTS "${LIBRARY_MAP}")
    message(FATAL_ERROR "No library map at ${LIBRARY_MAP}: configure the build first")
  endif()
  file(STRINGS "${LIBRARY_MAP}" map_lines)
  set(libraries)
  foreach(line IN LISTS map_lines)
    string(REPLACE " " ";" words "${line}")
    list(POP_FRONT words library)
    if(NOT library)
      continue()
    endif()
    list(APPEND libraries ${library})
    set(dirs_${library})
    set(deps_${library})
    set(section)
    foreach(word IN LISTS words)
      if(word STREQUAL "DIRS" OR word STREQUAL "DEPS")
        set(section ${word})
      elseif(section STREQUAL "DIRS")
        list(APPEND dirs_${library} "${word}")
      elseif(section STREQUAL "DEPS")
        list(APPEND deps_${library} "${word}")
      endif()
    endforeach()
  endforeach()

  # Each folder's library; each library's links, listed first, then below it.
  set(declared)
  foreach(library IN LISTS libraries)
    foreach(dir IN LISTS dirs_${library})
      list(FIND nodes "${dir}" node)
      if(node EQUAL -1)
        continue() # a folder with no file that includes or is included
      endif()
      if(DEFINED owner_${node})
        string(APPEND report "Folder ${dir} belongs to two libraries: ${owner_${node}} and ${library}\n")
        math(EXPR upward "${upward} + 1")
      endif()
      set(owner_${node} ${library})
    endforeach()
    foreach(dep IN LISTS deps_${library})
      if(dep IN_LIST libraries AND NOT dep IN_LIST declared)
        string(APPEND report "Library ${library} links ${dep}, which is declared below it: declare ${dep} first\n")
        math(EXPR upward "${upward} + 1")
      endif()
    endforeach()
    list(APPEND declared ${library})
  endforeach()

  foreach(library IN LISTS libraries)
    reachable_from(deps_ ${library} links_${library})
  endforeach()

  foreach(entry IN LISTS cross_includes)
    string(REGEX MATCH "^([0-9]+)\\|([0-9]+)\\|(.*)$" _ "${entry}")
    set(from ${CMAKE_MATCH_1})
    set(to ${CMAKE_MATCH_2})
    set(include_text "${CMAKE_MATCH_3}")
    if(NOT DEFINED owner_${from})
      continue() # the program's own folder: it links everything
    endif()
    set(from_library ${owner_${from}})
    if(DEFINED owner_${to})
      set(to_library ${owner_${to}})
    else()
      set(to_library "no library")
    endif()
    if(to_library STREQUAL from_library OR to_library IN_LIST links_${from_library})
      continue()
    endif()
    string(APPEND report "Upward or sideways include: ${include_text} (${from_library} does not link ${to_library})\n")
    math(EXPR upward "${upward} + 1")
  endforeach()
endif()

if(failures GREATER 0 OR upward GREATER 0)
  message("${report}")
  message(FATAL_ERROR
    "The folders and libraries do not stack one way: ${failures} include circle(s), ${upward} include(s) or link(s) against the direction")
endif()
list(LENGTH cross_includes include_count)
set(verdict)
if(CIRCLES)
  list(APPEND verdict "no circle")
endif()
if(LIBRARY_MAP)
  list(APPEND verdict "every include downward")
endif()
list(JOIN verdict ", " verdict)
message(STATUS "One way: ${node_count} folders, ${include_count} includes between them, ${verdict}")
