# Fails when the add-on can reach the host layer past its platform headers.
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... [-DINCLUDE_DIRS=a|b|...] -P CheckAddOnIncludes.cmake
# Every #include of Sources/AddOn is resolved as the compiler would (a quoted one first beside the
# including file, then in the allowed folders) and must land in Sources/AddOn, Sources/Host/Platform
# or the generated resources; a quoted one that lands nowhere is refused too, since only a folder
# outside those could supply it. <...> includes found in none of them are system or third-party
# headers. INCLUDE_DIRS, the add-on target's include directories, may name no other folder of the
# tree but third_party/.
cmake_minimum_required(VERSION 3.20)

foreach(var SOURCE_DIR BINARY_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckAddOnIncludes.cmake needs -D${var}=...")
  endif()
endforeach()

# Real paths, so that a link or a "../" cannot make a path look as if it lay inside a root.
function(real_path out path)
  get_filename_component(real "${path}" REALPATH)
  set(${out} "${real}" PARENT_SCOPE)
endfunction()

real_path(source_root "${SOURCE_DIR}")
real_path(binary_root "${BINARY_DIR}")
set(addon_dir "${source_root}/Sources/AddOn")
set(platform_dir "${source_root}/Sources/Host/Platform")
set(generated_dir "${binary_root}/generated")
set(allowed_roots "${addon_dir}" "${platform_dir}" "${generated_dir}")

function(under_any out path)
  set(${out} FALSE PARENT_SCOPE)
  foreach(root IN LISTS ARGN)
    cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
    if(inside)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(relative out path)
  cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${source_root}" OUTPUT_VARIABLE rel)
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

set(faults "")

file(GLOB_RECURSE addon_files LIST_DIRECTORIES false
  "${addon_dir}/*.cpp" "${addon_dir}/*.hpp" "${addon_dir}/*.h" "${addon_dir}/*.inl")
if(NOT addon_files)
  message(FATAL_ERROR "no add-on sources under ${addon_dir}")
endif()

foreach(file IN LISTS addon_files)
  get_filename_component(file_dir "${file}" DIRECTORY)
  relative(file_rel "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
    endif()
    set(name "${CMAKE_MATCH_2}")
    set(spelled "${CMAKE_MATCH_1}${name}")
    if(quoted)
      string(APPEND spelled "\"")
      set(candidates "${file_dir}" ${allowed_roots})
    else()
      string(APPEND spelled ">")
      set(candidates ${allowed_roots})
    endif()

    set(found "")
    foreach(dir IN LISTS candidates)
      if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
        real_path(found "${dir}/${name}")
        break()
      endif()
    endforeach()

    if(found)
      under_any(inside "${found}" ${allowed_roots})
      if(NOT inside)
        relative(found_rel "${found}")
        list(APPEND faults "${file_rel}: #include ${spelled} reaches ${found_rel}, outside the add-on and the platform headers")
      endif()
    elseif(quoted)
      list(APPEND faults "${file_rel}: #include ${spelled} is neither an add-on nor a platform header")
    endif()
  endforeach()
endforeach()

if(DEFINED INCLUDE_DIRS)
  string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
  foreach(dir IN LISTS include_dirs)
    if(dir STREQUAL "")
      continue()
    endif()
    real_path(dir_real "${dir}")
    under_any(in_tree "${dir_real}" "${source_root}" "${binary_root}")
    if(NOT in_tree)
      continue()  # a system or installed package's folder
    endif()
    under_any(ok "${dir_real}" ${allowed_roots} "${source_root}/third_party")
    if(NOT ok)
      list(APPEND faults "the add-on target has the include directory ${dir}, outside the add-on and the platform headers")
    endif()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
