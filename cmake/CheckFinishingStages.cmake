# Fails when a stage folder of zone finishing includes a stage above it in the run's order, or
# the run itself.
#   cmake -DSOURCE_DIR=... -P CheckFinishingStages.cmake
# The folders under Sources/AddOn/roombook follow the run from the bottom up: a stage may use the
# ones below it, never the ones above, so that each can be read, and tested, without the later
# ones. RoomBook.cpp at the top drives them all.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "CheckFinishingStages.cmake needs -DSOURCE_DIR=...")
endif()

set(roombook_dir "${SOURCE_DIR}/Sources/AddOn/roombook")
set(stages records materials collect calculate results draw)

set(faults "")
set(checked 0)
foreach(stage IN LISTS stages)
  list(FIND stages "${stage}" level)
  file(GLOB files "${roombook_dir}/${stage}/*.hpp" "${roombook_dir}/${stage}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    get_filename_component(file_name "${file}" NAME)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"roombook/")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"roombook/([^\"]+)\"")
        continue()
      endif()
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "^([^/]+)/")
        list(FIND stages "${CMAKE_MATCH_1}" included_level)
      else()
        set(included_level 99)  # the run itself
      endif()
      if(included_level GREATER level)
        list(APPEND faults "the ${stage} stage includes a later one: ${stage}/${file_name} -> roombook/${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no stage folders under ${roombook_dir}")
endif()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
